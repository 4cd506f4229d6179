// Sketch entity records and arrays of them: the deformation helpers (a point onto its circle,
// the angle of a unit vector) and the minor arc; each kind's allocation, copy, reversal and
// merge; the end points, the exact horizontal and vertical line tests, the moves, transforms,
// rotations and the deformation of one record; and the copy, release and whole-array moves of
// the entity arrays. ent2d.h says who owns what.

#include "ent2d.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "status.h"
#include "transform.h"

// ---------------------------------------------------------------------------------------------
// Deformation helpers
// ---------------------------------------------------------------------------------------------

// Moves p vertically onto the circle about the origin of radius |y|, on the same side of the x
// axis (y = 0 counts as below). Returns 1 when p lay inside the domain |x| <= |y|. A point
// outside it has no place with its own x on that circle: it is clamped onto the circle's
// nearest point, (sign(x) * |y|, 0), and 0 is returned, so no NaN ever comes out.
int Pnt2dToCircle(double p[2])
{
    double x = p[0];
    double y = p[1];
    double r2 = y * y - x * x;
    if (!std::isfinite(r2) && std::fabs(x) <= std::fabs(y) && std::isfinite(y)) {
        // The squares overflow: the same root taken in proportion to |y|, so that a finite
        // point never becomes an infinite one.
        double q = x / y;
        double root = std::fabs(y) * std::sqrt((1.0 - q) * (1.0 + q));
        p[1] = (y > 0.0) ? root : -root;
        return 1;
    }
    if (r2 < 0.0 || std::isnan(r2)) {
        double r = std::fabs(y);
        p[0] = (x < 0.0) ? -r : r;
        p[1] = (y > 0.0) ? 0.0 : -0.0;
        return 0;
    }
    p[1] = (y > 0.0) ? std::sqrt(r2) : -std::sqrt(r2);
    return 1;
}

// Polar angle of a unit vector in (0, 6.28318530718]. The cosine is kept within [-1, 1] so
// that rounding in the caller's division never yields NaN.
double Vec2dAngle(const double v[2])
{
    double c = v[0];
    if (c > 1.0)
        c = 1.0;
    else if (c < -1.0)
        c = -1.0;
    if (v[1] > 0.0)
        return std::acos(c);
    return GEOM_FULL_TURN - std::acos(c);
}

int ZOK_Pro2dArcdefMinorArc(Pro2dEntdef *ent)
{
    int exchanged = 0;
    if (ent != nullptr && ent->type == ENTTYPE_ARC) {
        Pro2dArcdef *arc = (Pro2dArcdef *)ent;
        double *angles[2] = {&arc->start_angle, &arc->end_angle};
        for (double *a : angles) {
            if (*a < 0.0)
                *a += GEOM_FULL_TURN;
            if (*a >= GEOM_FULL_TURN)
                *a -= GEOM_FULL_TURN;
        }
        double diff = arc->end_angle - arc->start_angle;
        if ((diff > 0.0 && diff >= GEOM_HALF_TURN) || (diff <= 0.0 && -diff <= GEOM_HALF_TURN)) {
            double t = arc->start_angle;
            arc->start_angle = arc->end_angle;
            arc->end_angle = t;
            exchanged = 1;
        }
    }
    return exchanged;
}

// ---------------------------------------------------------------------------------------------
// Single records
// ---------------------------------------------------------------------------------------------

// A new record of size bytes of the given type, every other field zero; null when the heap is
// exhausted.
static void *RecordAlloc(size_t size, int type)
{
    Pro2dEntdef *record = (Pro2dEntdef *)std::malloc(size);
    if (record != nullptr) {
        std::memset(record, 0, size);
        record->type = type;
    }
    return record;
}

ProError ZOK_Pro2dLinedefAlloc(const double polygon[][2], Pro2dLinedef **linedef)
{
    Pro2dLinedef *line = (Pro2dLinedef *)RecordAlloc(sizeof(Pro2dLinedef), ENTTYPE_LINE);
    if (line != nullptr) {
        Pnt2dCopy(line->end1, polygon[0]);
        Pnt2dCopy(line->end2, polygon[1]);
        *linedef = line;
    }
    return line != nullptr ? PRO_TK_NO_ERROR : PRO_TK_OUT_OF_MEMORY;
}

ProError ZOK_Pro2dLinedefCopy(Pro2dEntdef **newent, const Pro2dEntdef *ent)
{
    const Pro2dLinedef *src = (const Pro2dLinedef *)ent;
    const double ends[2][2] = {{src->end1[0], src->end1[1]}, {src->end2[0], src->end2[1]}};
    Pro2dLinedef *line = nullptr;
    ProError status = ZOK_Pro2dLinedefAlloc(ends, &line);
    if (status == PRO_TK_NO_ERROR)
        *newent = (Pro2dEntdef *)line;
    return status;
}

void ZOK_Pro2dLinedefReverse(Pro2dLinedef *line)
{
    std::swap(line->end1, line->end2);
}

int ZOK_Pro2dLinedefMerge(Pro2dLinedef *a, const Pro2dLinedef *b)
{
    Pnt2dCopy(a->end2, b->end2);
    return 0;
}

ProError ZOK_Pro2dArcdefAlloc(Pro2dArcdef **arcdef)
{
    Pro2dArcdef *arc = (Pro2dArcdef *)RecordAlloc(sizeof(Pro2dArcdef), ENTTYPE_ARC);
    if (arc != nullptr)
        *arcdef = arc;
    return arc != nullptr ? PRO_TK_NO_ERROR : PRO_TK_OUT_OF_MEMORY;
}

ProError ZOK_Pro2dArcdefCopy(Pro2dEntdef **newent, const Pro2dEntdef *ent)
{
    const Pro2dArcdef *src = (const Pro2dArcdef *)ent;
    Pro2dArcdef *arc = nullptr;
    ProError st = ZOK_Pro2dArcdefAlloc(&arc);
    if (st == PRO_TK_NO_ERROR) {
        Pnt2dCopy(arc->center, src->center);
        arc->start_angle = src->start_angle;
        arc->end_angle = src->end_angle;
        arc->radius = src->radius;
        *newent = (Pro2dEntdef *)arc;
    }
    return st;
}

// A spline record (type 8) with room for n points (at least one), every other field zero:
// PRO_TK_NO_ERROR with *spline set; PRO_TK_OUT_OF_MEMORY when the record cannot be had, or
// PRO_TK_GENERAL_ERROR when its points cannot, nothing then being held.
static ProError SplineRecordAlloc(unsigned n, Pro2dSplinedef **spline)
{
    ProError st = PRO_TK_NO_ERROR;
    Pro2dSplinedef *record = (Pro2dSplinedef *)RecordAlloc(sizeof(Pro2dSplinedef), ENTTYPE_SPLINE);
    if (record == nullptr) {
        st = PRO_TK_OUT_OF_MEMORY;
    } else {
        record->point_arr = (Pro2dPnt *)std::malloc(sizeof(Pro2dPnt) * (n > 0 ? n : 1));
        if (record->point_arr == nullptr) {
            std::free(record);
            st = PRO_TK_GENERAL_ERROR;
        } else {
            *spline = record;
        }
    }
    return st;
}

ProError ZOK_Pro2dSplinedefAlloc(int np, Pro2dSplinedef **splinedef)
{
    Pro2dSplinedef *spline = nullptr;
    ProError st = np < 0 ? PRO_TK_BAD_INPUTS : SplineRecordAlloc((unsigned)np, &spline);
    if (st == PRO_TK_NO_ERROR) {
        spline->tangency_type = 0;
        spline->n_points = np;
        spline->start_tang_angle = 0.0;
        spline->end_tang_angle = 0.0;
        *splinedef = spline;
    }
    return st;
}

ProError ZOK_Pro2dSplinedefCopy(Pro2dEntdef **newent, const Pro2dEntdef *ent)
{
    const Pro2dSplinedef *src = (const Pro2dSplinedef *)ent;
    unsigned n = (unsigned)src->n_points;
    Pro2dSplinedef *spline = nullptr;
    ProError st = SplineRecordAlloc(n, &spline);
    if (st == PRO_TK_NO_ERROR) {
        if (n > 0)
            std::memcpy(spline->point_arr, src->point_arr, sizeof(Pro2dPnt) * n);
        spline->tangency_type = src->tangency_type;
        spline->n_points = src->n_points;
        spline->start_tang_angle = src->start_tang_angle;
        spline->end_tang_angle = src->end_tang_angle;
        *newent = (Pro2dEntdef *)spline;
    } else {
        st = PRO_TK_OUT_OF_MEMORY;  // the copy tells no record from its points
    }
    return st;
}

void ZOK_Pro2dSplinedefReverse(Pro2dSplinedef *spline)
{
    unsigned n = (unsigned)spline->n_points;
    for (unsigned i = 0; i < n / 2; i++)
        std::swap(spline->point_arr[i], spline->point_arr[n - 1 - i]);
    if (spline->tangency_type == TANGENCY_START)
        spline->tangency_type = TANGENCY_END;
    else if (spline->tangency_type == TANGENCY_END)
        spline->tangency_type = TANGENCY_START;
    std::swap(spline->start_tang_angle, spline->end_tang_angle);
}

void ZOK_Pro2dSplinedefTangencySet(Pro2dEntdef *ent, int bits)
{
    if (ent != nullptr && ent->type == ENTTYPE_SPLINE)
        ((Pro2dSplinedef *)ent)->tangency_type |= bits;
}

ProError ZOK_Pro2dSplinedefMerge(Pro2dSplinedef *a, const Pro2dSplinedef *b)
{
    unsigned na = (unsigned)a->n_points;
    unsigned nb = (unsigned)b->n_points;
    unsigned add = nb > 0 ? nb - 1 : 0;  // b's first point is a's last one
    unsigned m = na + add;
    Pro2dPnt *pts = (Pro2dPnt *)std::realloc(a->point_arr, sizeof(Pro2dPnt) * (m > 0 ? m : 1));
    if (pts != nullptr) {
        a->point_arr = pts;
        if (add > 0)
            std::memcpy(pts + na, b->point_arr + 1, sizeof(Pro2dPnt) * add);
        a->n_points = (int)m;
        a->end_tang_angle = b->end_tang_angle;
        a->tangency_type = (a->tangency_type & TANGENCY_START) | (b->tangency_type & TANGENCY_END);
    }
    return pts != nullptr ? PRO_TK_NO_ERROR : PRO_TK_OUT_OF_MEMORY;
}

void ZOK_Pro2dEntdefFree(Pro2dEntdef *ent)
{
    if (ent != nullptr && ent->type == ENTTYPE_SPLINE)
        std::free(((Pro2dSplinedef *)ent)->point_arr);
    std::free(ent);
}

ProError ZOK_Pro2dEntdefCopy(Pro2dEntdef **newent, const Pro2dEntdef *ent)
{
    ProError st = PRO_TK_NO_ERROR;  // a kind that is not copied
    switch (ent->type) {
    case ENTTYPE_LINE:
        st = STATUS_CHECK(ZOK_Pro2dLinedefCopy( newent, ent ));
        break;
    case ENTTYPE_ARC:
        st = STATUS_CHECK(ZOK_Pro2dArcdefCopy( newent, ent ));
        break;
    case ENTTYPE_SPLINE:
        st = STATUS_CHECK(ZOK_Pro2dSplinedefCopy( newent, ent ));
        break;
    default:
        break;
    }
    return st;
}

// The point an arc's end gives, and what any record without end points gives: one for each
// end, so that a caller may hold the start point and the end point of one record at once.
static double arc_start_point[2];
static double arc_end_point[2];

// The point at one end of a record (at_end: its end, else its start): a line's or a spline's
// own point, or an arc's end computed into arc_point, which also stands for a record without
// end points.
static double *EntdefEndPoint(const Pro2dEntdef *ent, bool at_end, double arc_point[2])
{
    double *p = arc_point;
    switch (ent->type) {
    case ENTTYPE_LINE: {
        const Pro2dLinedef *l = (const Pro2dLinedef *)ent;
        p = (double *)(at_end ? l->end2 : l->end1);
        break;
    }
    case ENTTYPE_SPLINE: {
        const Pro2dSplinedef *s = (const Pro2dSplinedef *)ent;
        if (s->n_points > 0)
            p = (double *)s->point_arr[at_end ? s->n_points - 1 : 0];
        break;
    }
    case ENTTYPE_ARC: {
        const Pro2dArcdef *arc = (const Pro2dArcdef *)ent;
        const double angle = at_end ? arc->end_angle : arc->start_angle;
        arc_point[0] = arc->center[0] + arc->radius * std::cos(angle);
        arc_point[1] = arc->center[1] + arc->radius * std::sin(angle);
        break;
    }
    default:
        break;
    }
    return p;
}

double *ZOK_Pro2dEntdefStartPoint(const Pro2dEntdef *ent)
{
    return EntdefEndPoint(ent, false, arc_start_point);
}

double *ZOK_Pro2dEntdefEndPoint(const Pro2dEntdef *ent)
{
    return EntdefEndPoint(ent, true, arc_end_point);
}

// 1 when the record is a line whose two ends have exactly the same coordinate on the axis
// (0 x, 1 y).
static int LineEndsLevel(const Pro2dEntdef *ent, int axis)
{
    const Pro2dLinedef *l = (const Pro2dLinedef *)ent;
    return ent->type == ENTTYPE_LINE && l->end1[axis] == l->end2[axis] ? 1 : 0;
}

int ZOK_Pro2dLinedefIsHorizontal(const Pro2dEntdef *ent)
{
    return LineEndsLevel(ent, 1);
}

int ZOK_Pro2dLinedefIsVertical(const Pro2dEntdef *ent)
{
    return LineEndsLevel(ent, 0);
}

// Calls f on every point of a polyline or a spline; other kinds have none.
template <class F> static void ForEachListPoint(Pro2dEntdef *ent, F f)
{
    Pro2dPnt *pts = nullptr;
    unsigned n = 0;
    if (ent->type == ENTTYPE_POLYLINE) {
        pts = ((Pro2dPolylinedef *)ent)->point_arr;
        n = (unsigned)((Pro2dPolylinedef *)ent)->n_points;
    } else if (ent->type == ENTTYPE_SPLINE) {
        pts = ((Pro2dSplinedef *)ent)->point_arr;
        n = (unsigned)((Pro2dSplinedef *)ent)->n_points;
    }
    for (unsigned i = 0; i < n; i++)
        f(pts[i]);
}

// Calls f on every point by which a record lies: a line's two ends, an arc's centre (its
// radius and angles are no points), each point of a polyline or a spline, and with
// point_records a point record's own point, which only a move touches.
template <class F> static void ForEachEntityPoint(Pro2dEntdef *ent, bool point_records, F f)
{
    switch (ent->type) {
    case ENTTYPE_POINT:
    case ENTTYPE_POINT_ALT:
        if (point_records)
            f(((Pro2dPointdef *)ent)->pnt);
        break;
    case ENTTYPE_LINE:
        f(((Pro2dLinedef *)ent)->end1);
        f(((Pro2dLinedef *)ent)->end2);
        break;
    case ENTTYPE_ARC:
        f(((Pro2dArcdef *)ent)->center);
        break;
    default:
        ForEachListPoint(ent, f);
        break;
    }
}

void ZOK_Pro2dEntdefTranslate(Pro2dEntdef *ent, const double v[2])
{
    ForEachEntityPoint(ent, true, [v](double *p) { Pnt2dAddTo(p, v); });
}

void ZOK_Pro2dEntdefTransform(Pro2dEntdef *ent, const double M[3][3])
{
    ForEachEntityPoint(ent, false, [M](double *p) { Pnt2dTransform(p, M); });
}

void ZOK_Pro2dEntdefRotate(Pro2dEntdef *ent, double angle, const double M[3][3])
{
    if (ent->type == ENTTYPE_ARC) {
        Pro2dArcdef *arc = (Pro2dArcdef *)ent;
        arc->start_angle += angle;
        arc->end_angle += angle;
    } else {
        ZOK_Pro2dEntdefTransform(ent, M);
    }
}

// A horizontal line bent onto its circle, which becomes an arc of that circle (*ent replaced).
// Its points are moved onto the circle in any case, *inside as Pnt2dToCircle tells. Without
// memory for the arc the line is kept, bent point by point like any other line so that its ends
// still meet the entities around it: PRO_TK_OUT_OF_MEMORY. A line on the centre's own
// horizontal has no circle: it stays a line (its points clamped onto the centre), and the
// caller is told with PRO_TK_BAD_INPUTS.
static ProError HorizontalLineDeform(Pro2dEntdef **ent, int *inside)
{
    Pro2dLinedef *line = (Pro2dLinedef *)*ent;
    Pro2dArcdef *arcdef = nullptr;
    LogPrint("Deform LINE -> ARC\n");
    ProError st = STATUS_CHECK(ZOK_Pro2dArcdefAlloc( &arcdef ));
    if (st != PRO_TK_NO_ERROR)
        ErrorPrint("Error: Out of MEMORY !\n");
    double r = std::fabs(line->end1[1]);
    *inside &= Pnt2dToCircle(line->end1);
    *inside &= Pnt2dToCircle(line->end2);
    if (st != PRO_TK_NO_ERROR) {
        st = PRO_TK_OUT_OF_MEMORY;
    } else if (r == 0.0) {
        ZOK_Pro2dEntdefFree((Pro2dEntdef *)arcdef);
        st = PRO_TK_BAD_INPUTS;
    } else {
        double u1[2] = {line->end1[0] / r, line->end1[1] / r};
        double u2[2] = {line->end2[0] / r, line->end2[1] / r};
        arcdef->radius = r;
        arcdef->start_angle = Vec2dAngle(u1);
        arcdef->end_angle = Vec2dAngle(u2);
        ZOK_Pro2dEntdefFree(*ent);
        *ent = (Pro2dEntdef *)arcdef;
    }
    return st;
}

ProError ZOK_Pro2dEntdefDeform(Pro2dEntdef **ent)
{
    Pro2dEntdef *e = *ent;
    int inside = 1;
    ProError st = PRO_TK_NO_ERROR;
    if (e->type == ENTTYPE_LINE && ZOK_Pro2dLinedefIsHorizontal(e)) {
        st = HorizontalLineDeform(ent, &inside);
    } else if (e->type == ENTTYPE_LINE) {
        Pro2dLinedef *line = (Pro2dLinedef *)e;
        inside &= Pnt2dToCircle(line->end1);
        inside &= Pnt2dToCircle(line->end2);
    } else {
        // Splines and polylines point by point; arcs and points stay as they are.
        ForEachListPoint(e, [&inside](double *p) { inside &= Pnt2dToCircle(p); });
    }
    if (st == PRO_TK_NO_ERROR && !inside)
        st = PRO_TK_BAD_INPUTS;
    return st;
}

// ---------------------------------------------------------------------------------------------
// Entity arrays
// ---------------------------------------------------------------------------------------------

// Element count of an entity array into *count; a failed query is logged, its status returned
// and the array taken as empty.
static ProError EntArraySize(ProArray array, int *count)
{
    int n = 0;
    ProError st = STATUS_CHECK(ProArraySizeGet( array, &n ));
    if (st != PRO_TK_NO_ERROR || n < 0)
        n = 0;
    *count = n;
    return st;
}

ProError ZOK_Pro2dEntdefArrayCopy(ProArray *newarray, ProArray array)
{
    int n = 0;
    ProError status = EntArraySize(array, &n);  // the result when there is nothing to copy
    P_Pro2dEntdef *src = (P_Pro2dEntdef *)array;
    bool failed = false;
    for (int i = 0; i < n && !failed; i++) {
        if (src[i] == nullptr)
            continue;
        Pro2dEntdef *newent = nullptr;
        status = STATUS_CHECK(ZOK_Pro2dEntdefCopy( &newent, src[i] ));
        if (status == PRO_TK_NO_ERROR && newent != nullptr) {
            status = STATUS_CHECK(ProArrayObjectAdd( newarray, PRO_VALUE_UNUSED, 1, &newent ));
            if (status != PRO_TK_NO_ERROR)
                ZOK_Pro2dEntdefFree(newent);
        }
        failed = status != PRO_TK_NO_ERROR;
    }
    if (failed) {
        ErrorPrint(" Error: array copy ( Pro2dEntdef )\n");
        STATUS_CHECK(ZOK_Pro2dEntdefArrayFlush( newarray ));
        status = PRO_TK_OUT_OF_MEMORY;
    }
    return status;
}

ProError ZOK_Pro2dEntdefArrayFlush(ProArray *array)
{
    // The records can only be reached through the array's size: a query that fails is asked
    // once more before they are given up, so that one failing call does not leak a whole
    // character's entities.
    int n = 0;
    ProError st = STATUS_CHECK(ProArraySizeGet( *array, &n ));
    if (st != PRO_TK_NO_ERROR) {
        n = 0;
        st = STATUS_CHECK(ProArraySizeGet( *array, &n ));
    }
    if (st != PRO_TK_NO_ERROR || n < 0)
        n = 0;
    P_Pro2dEntdef *ents = (P_Pro2dEntdef *)*array;
    LogPrint("Free :");
    for (int i = 0; i < n; i++) {
        LogPrint(" %d", i);
        ZOK_Pro2dEntdefFree(ents[i]);
        ents[i] = nullptr;
    }
    if (n > 0)
        st = STATUS_CHECK(ProArrayObjectRemove( array, PRO_VALUE_UNUSED, n ));
    LogPrint("\n");
    return st;
}

void ZOK_Pro2dEntdefArrayTransform(ProArray entity, const double M[3][3])
{
    int n = 0;
    EntArraySize(entity, &n);
    P_Pro2dEntdef *ents = (P_Pro2dEntdef *)entity;
    for (int i = 0; i < n; i++)
        if (ents[i] != nullptr)
            ZOK_Pro2dEntdefTransform(ents[i], M);
}

void ZOK_Pro2dEntdefArrayTranslate(ProArray entity, const double v[2])
{
    int n = 0;
    EntArraySize(entity, &n);
    P_Pro2dEntdef *ents = (P_Pro2dEntdef *)entity;
    for (int i = 0; i < n; i++)
        if (ents[i] != nullptr)
            ZOK_Pro2dEntdefTranslate(ents[i], v);
}

void ZOK_Pro2dEntdefArrayRotate(ProArray entity, double angle)
{
    double M[3][3];
    Mat3Rotation(M, angle);
    int n = 0;
    EntArraySize(entity, &n);
    P_Pro2dEntdef *ents = (P_Pro2dEntdef *)entity;
    for (int i = 0; i < n; i++)
        if (ents[i] != nullptr)
            ZOK_Pro2dEntdefRotate(ents[i], angle, M);
}

ProError ZOK_Pro2dEntdefArrayDeform(ProArray entity)
{
    int n = 0;
    EntArraySize(entity, &n);
    P_Pro2dEntdef *ents = (P_Pro2dEntdef *)entity;
    ProError result = PRO_TK_NO_ERROR;
    for (int i = 0; i < n; i++) {
        if (ents[i] == nullptr)
            continue;
        ProError s = ZOK_Pro2dEntdefDeform(&ents[i]);
        if (result == PRO_TK_NO_ERROR)
            result = s;
    }
    return result;
}
