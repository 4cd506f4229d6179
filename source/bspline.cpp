#include "bspline.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "status.h"
#include "transform.h"

// Smooth joints turn by less than 5 degrees, collinear lines by less than 4.
static double SmoothJointCos()
{
    static const double c = std::cos(0.0872664625997);
    return c;
}

static double CollinearCos()
{
    static const double c = std::cos(0.06981317007976);
    return c;
}

// ---------------------------------------------------------------------------------------------
// Quadratic sampling
// ---------------------------------------------------------------------------------------------

void QuadBezierSample(const double piece[3][2], double out[][2], int P)
{
    const double *S = piece[0];
    const double *C = piece[1];
    const double *E = piece[2];
    double step = 1.0 / (P + 1);
    double t = step;
    for (int i = 0; i < P; i++) {
        double a = (1.0 - t) * (1.0 - t);
        double b = (2.0 * t) * (1.0 - t);
        double c = t * t;
        out[i][0] = a * S[0] + b * C[0] + c * E[0];
        out[i][1] = a * S[1] + b * C[1] + c * E[1];
        t = t + step;
    }
    Pnt2dCopy(out[P], E);
}

void QuadSplineSample(const double run[][2], int n, double out[][2], int P)
{
    Pnt2dCopy(out[0], run[0]);
    int pos = 1;
    for (int m = 1; m <= n - 2; m++) {
        double piece[3][2];
        if (m == 1) {
            Pnt2dCopy(piece[0], run[0]);
        } else {
            piece[0][0] = (run[m - 1][0] + run[m][0]) * 0.5;
            piece[0][1] = (run[m - 1][1] + run[m][1]) * 0.5;
        }
        Pnt2dCopy(piece[1], run[m]);
        if (m == n - 2) {
            Pnt2dCopy(piece[2], run[n - 1]);
        } else {
            piece[2][0] = (run[m][0] + run[m + 1][0]) * 0.5;
            piece[2][1] = (run[m][1] + run[m + 1][1]) * 0.5;
        }
        QuadBezierSample(piece, out + pos, P);
        pos += P + 1;
    }
}

// ---------------------------------------------------------------------------------------------
// Joint tests
// ---------------------------------------------------------------------------------------------

// 1 when direction u continues into direction w turning by less than the angle whose cosine is
// limit; both are normalised first (a vector shorter than the tolerance stays as it is).
static int TurnsLessThan(double u[2], double w[2], double limit)
{
    Vec2dNormalize(u);
    Vec2dNormalize(w);
    return (u[0] * w[0] + u[1] * w[1]) > limit ? 1 : 0;
}

int TTF_IsSmoothJoint(const TTF_POINT *prev, const TTF_POINT *joint, const TTF_POINT *next)
{
    // Differences in 64 bits: font coordinates are 32-bit sums and may lie far apart.
    double u[2] = {(double)((int64_t)joint->x - prev->x), (double)((int64_t)joint->y - prev->y)};
    double w[2] = {(double)((int64_t)next->x - joint->x), (double)((int64_t)next->y - joint->y)};
    return TurnsLessThan(u, w, SmoothJointCos());
}

int ZOK_Pro2dLinedefCollinear(const Pro2dLinedef *a, const Pro2dLinedef *b)
{
    double u[2];
    double w[2];
    Pnt2dDiff(u, a->end2, a->end1);
    Pnt2dDiff(w, b->end2, b->end1);
    return TurnsLessThan(u, w, CollinearCos());
}

// ---------------------------------------------------------------------------------------------
// Shared pieces of both converters
// ---------------------------------------------------------------------------------------------

// Frees the first n entities of an entity array and empties it. Each slot is cleared before the
// removal, so that an array whose removal fails holds no pointer to a freed record.
static void EntArrayRelease(ProArray *array, int n)
{
    P_Pro2dEntdef *ents = (P_Pro2dEntdef *)*array;
    for (int i = 0; i < n; i++) {
        ZOK_Pro2dEntdefFree(ents[i]);
        ents[i] = nullptr;
    }
    if (n > 0)
        STATUS_CHECK(ProArrayObjectRemove( array, PRO_VALUE_UNUSED, n ));
}

static int PointCount(const TTF_GlyphData *g)
{
    if (g == nullptr || g->numEndPts <= 0 || g->endPts == nullptr || g->points == nullptr)
        return 0;
    int last = g->endPts[g->numEndPts - 1];
    return last >= 0 ? last + 1 : 0;
}

// Where contour c lies and how many entities the TrueType conversion makes of it.
struct ContourPlan {
    int first;     // first point
    int last;      // last point
    int k;         // first on-curve point, -1 when there is none
    int count;     // entities made: its on-curve points; 1 for a contour of control points only
    bool implied;  // no on-curve point: starts at the midpoint of its first two control points
};

static ContourPlan TTF_ContourPlanGet(const TTF_GlyphData *g, int c, int total)
{
    ContourPlan plan = {0, -1, -1, 0, false};
    int64_t first = (c == 0) ? 0 : (int64_t)g->endPts[c - 1] + 1;
    int64_t last = g->endPts[c];
    if (first < 0 || last < first || last >= total)
        return plan;  // an end index out of order or out of range: the contour makes nothing
    plan.first = (int)first;
    plan.last = (int)last;
    for (int i = plan.first; i <= plan.last; i++) {
        if (g->points[i].onCurve) {
            if (plan.k < 0)
                plan.k = i;
            plan.count++;
        }
    }
    int length = plan.last - plan.first + 1;
    if (length < 2)
        plan.count = 0;  // a single point closes onto itself: nothing to draw
    else if (plan.count == 0) {
        plan.implied = true;
        plan.count = 1;
    }
    return plan;
}

// Writes the outline's points from .. to as doubles into polygon from index n on; returns the
// new count.
static int PolygonAppend(double polygon[][2], int n, const TTF_POINT *pts, int from, int to)
{
    for (int i = from; i <= to; i++, n++) {
        polygon[n][0] = (double)pts[i].x;
        polygon[n][1] = (double)pts[i].y;
    }
    return n;
}

// Makes the entity of a run of n points held in polygon (a line of two points, else a spline
// sampled on the run) and appends it to the array. On failure nothing is left allocated and the
// status is returned.
static ProError RunEntityMake(double polygon[][2], int n, int P, ProArray *array)
{
    if (n == 2) {
        Pro2dLinedef *linedef = nullptr;
        STATUS_CHECK(ZOK_Pro2dLinedefAlloc( polygon, &linedef));
        if (last_status != PRO_TK_NO_ERROR)
            return last_status;
        STATUS_CHECK(ProArrayObjectAdd( array, PRO_VALUE_UNUSED, 1, &linedef ));
        if (last_status != PRO_TK_NO_ERROR) {
            ZOK_Pro2dEntdefFree((Pro2dEntdef *)linedef);
            return last_status;
        }
        return PRO_TK_NO_ERROR;
    }
    int np = (P + 1) * (n - 2) + 1;
    Pro2dSplinedef *splinedef = nullptr;
    STATUS_CHECK(ZOK_Pro2dSplinedefAlloc( np, &splinedef));
    if (last_status != PRO_TK_NO_ERROR)
        return last_status;
    QuadSplineSample(polygon, n, splinedef->point_arr, P);
    STATUS_CHECK(ProArrayObjectAdd( array, PRO_VALUE_UNUSED, 1, &splinedef ));
    if (last_status != PRO_TK_NO_ERROR) {
        ZOK_Pro2dEntdefFree((Pro2dEntdef *)splinedef);
        return last_status;
    }
    return PRO_TK_NO_ERROR;
}

// ---------------------------------------------------------------------------------------------
// TrueType outlines
// ---------------------------------------------------------------------------------------------

ProError TTF_GlyphData_to_Pro2dEntdefArray(const TTF_GlyphData *glyphdata, int P, ProArray *array)
{
    int total = PointCount(glyphdata);  // 0 for a glyph without contours
    if (total <= 0)
        return PRO_TK_NO_ERROR;
    P = P < 0 ? 0 : P;

    // One run holds at most a contour's points and two more (the closing point again, or the
    // implied start point at both ends).
    double(*polygon)[2] = (double(*)[2])std::malloc(sizeof(double[2]) * ((size_t)total + 2));
    if (polygon == nullptr)
        return PRO_TK_OUT_OF_MEMORY;

    const TTF_POINT *pts = glyphdata->points;
    int made = 0;
    // Makes and appends the entity of the run of n points in polygon, then logs its letter.
    auto make = [&](int n) {
        if (RunEntityMake(polygon, n, P, array) != PRO_TK_NO_ERROR)
            return false;
        made++;
        LogPrint(n == 2 ? "l " : "s ");
        return true;
    };
    for (int c = 0; c < glyphdata->numEndPts; c++) {
        ContourPlan plan = TTF_ContourPlanGet(glyphdata, c, total);
        LogPrint("\n%d ", c);
        if (plan.count == 0)
            continue;

        int first = plan.first;
        int last = plan.last;
        int k = plan.implied ? last + 1 : plan.k;
        for (int i = first; i < k; i++)
            LogPrint("! ");

        if (plan.implied) {
            // Control points only: the curve passes through the midpoints of neighbouring
            // control points; start at the one between the first two.
            polygon[0][0] = ((double)pts[first].x + (double)pts[first + 1].x) * 0.5;
            polygon[0][1] = ((double)pts[first].y + (double)pts[first + 1].y) * 0.5;
            int n = PolygonAppend(polygon, 1, pts, first + 1, last);
            n = PolygonAppend(polygon, n, pts, first, first);
            Pnt2dCopy(polygon[n], polygon[0]);
            n++;
            if (!make(n))
                goto fail;
            continue;
        }

        int s = k;
        for (int e = k + 1; e <= last; e++) {
            if (!pts[e].onCurve)
                continue;
            int n = PolygonAppend(polygon, 0, pts, s, e);
            if (!make(n))
                goto fail;
            s = e;
        }
        // Closing run: from the last run start through the contour's end, then on from its
        // first point up to the first on-curve point.
        int n = PolygonAppend(polygon, 0, pts, s, last);
        n = PolygonAppend(polygon, n, pts, first, k);
        if (!make(n))
            goto fail;
    }

    std::free(polygon);
    LogPrint("\n");
    STATUS_CHECK(TTF_Pro2dEntdefArray_Simplify( glyphdata, (P_P_Pro2dEntdef *)array ));
    return last_status == PRO_TK_NO_ERROR ? PRO_TK_NO_ERROR : PRO_TK_OUT_OF_MEMORY;

fail:
    std::free(polygon);
    LogPrint("\n");
    EntArrayRelease(array, made);
    return PRO_TK_OUT_OF_MEMORY;
}

// The TrueType simplification works on the array in place and in one pass. The entities kept
// so far stand compacted at the front (ents[0 .. kept)); the cursor entity of the contour being
// simplified is the last of them, and the next one to look at is ents[next]. A merge frees the
// entity merged away and leaves its slot empty instead of removing it from the array, which
// would move every entity behind it: the kept entities followed by those not yet looked at are,
// at every step, what the removals would have left. The host array then gives up one slot for
// each merge, from its end, in the order of the merges (the same removals, none of them moving
// anything).
namespace {

// Which joint a removal belongs to: the log names each removal by the call of its joint.
enum TTF_Removal : unsigned char { TTF_REMOVAL_INNER, TTF_REMOVAL_CLOSING };

struct TTF_Compaction {
    P_Pro2dEntdef *ents;
    int kept;   // entities at the front, in their final order
    int next;   // the next entity not yet looked at
    unsigned char *removals;   // one TTF_Removal per merge, in the order of the merges
    int removed;
};

// The next entity joins the kept ones; its slot is left empty.
void TTF_Keep(TTF_Compaction *c)
{
    P_Pro2dEntdef e = c->ents[c->next];
    c->ents[c->next++] = nullptr;
    c->ents[c->kept++] = e;
}

// The entity at place `at` has been merged into another one and freed: the kept entities
// behind it move forward by one place (they are of one contour, so each contour moves its own
// once).
void TTF_DropKept(TTF_Compaction *c, int at)
{
    for (int i = at; i + 1 < c->kept; i++)
        c->ents[i] = c->ents[i + 1];
    c->ents[--c->kept] = nullptr;
}

}  // namespace

ProError TTF_Pro2dEntdefArray_Simplify(const TTF_GlyphData *glyphdata, P_P_Pro2dEntdef *entity)
{
    int total = PointCount(glyphdata);
    const TTF_POINT *pts = glyphdata->points;
    // Entities the array holds: what the conversion made of this outline.
    int nent = 0;
    for (int c = 0; c < glyphdata->numEndPts && total > 0; c++)
        nent += TTF_ContourPlanGet(glyphdata, c, total).count;

    TTF_Compaction w = {*entity, 0, 0, nullptr, 0};
    if (nent > 1) {
        w.removals = (unsigned char *)std::malloc((size_t)nent);
        if (w.removals == nullptr)
            goto fail;
    }

    for (int c = 0; c < glyphdata->numEndPts && total > 0; c++) {
        ContourPlan plan = TTF_ContourPlanGet(glyphdata, c, total);
        int count = plan.count;
        const int firstent = w.kept;
        if (count < 2 || plan.implied) {
            // A single entity has no joint with another one.
            for (int i = 0; i < count; i++)
                TTF_Keep(&w);
            continue;
        }
        int first = plan.first;
        int last = plan.last;
        int k = plan.k;
        bool two_splines = false;
        TTF_Keep(&w);  // the cursor: the entity that starts at k

        // Inner joints: between the cursor (the last kept entity) and the next one.
        for (int j = k + 1; j <= last; j++) {
            if (!pts[j].onCurve)
                continue;
            int next = (j == last) ? first : j + 1;
            if (!TTF_IsSmoothJoint(&pts[j - 1], &pts[j], &pts[next])) {
                TTF_Keep(&w);
                continue;
            }
            Pro2dEntdef *a = w.ents[w.kept - 1];
            Pro2dEntdef *b = w.ents[w.next];
            bool splines = a->type == ENTTYPE_SPLINE && b->type == ENTTYPE_SPLINE;
            bool lines = a->type == ENTTYPE_LINE && b->type == ENTTYPE_LINE;
            if (splines && count <= 2) {
                two_splines = true;
                TTF_Keep(&w);
            } else if (splines || (lines && ZOK_Pro2dLinedefCollinear((Pro2dLinedef *)a, (Pro2dLinedef *)b))) {
                // The second joins the first; the cursor stays on the merged entity. The second
                // stands right behind the cursor while they merge (the slot there is empty, or
                // its own).
                w.ents[w.next] = nullptr;
                w.ents[w.kept] = b;
                const int entindex = w.kept - 1;
                if (splines)
                    STATUS_CHECK(ZOK_Pro2dSplinedefMerge( (Pro2dSplinedef *)((*entity)[entindex]), (Pro2dSplinedef *)((*entity)[entindex+1]) ));
                else
                    STATUS_CHECK(ZOK_Pro2dLinedefMerge( (Pro2dLinedef *)((*entity)[entindex]), (Pro2dLinedef *)((*entity)[entindex+1]) ));
                if (last_status != PRO_TK_NO_ERROR)
                    goto fail;
                ZOK_Pro2dEntdefFree(b);
                w.ents[w.kept] = nullptr;
                w.next++;
                w.removals[w.removed++] = TTF_REMOVAL_INNER;
                count--;
            } else if (lines) {
                TTF_Keep(&w);
            } else {
                ZOK_Pro2dSplinedefTangencySet(a, 2);
                TTF_Keep(&w);
                ZOK_Pro2dSplinedefTangencySet(w.ents[w.kept - 1], 1);
            }
        }

        // Closing joint at the first on-curve point: the last entity ends there, the first
        // starts there.
        {
            int prev = (k == first) ? last : k - 1;
            int next = (k == last) ? first : k + 1;
            if (count >= 2 && TTF_IsSmoothJoint(&pts[prev], &pts[k], &pts[next])) {
                Pro2dEntdef *lastent = w.ents[w.kept - 1];
                Pro2dEntdef *firstentity = w.ents[firstent];
                bool splines = lastent->type == ENTTYPE_SPLINE && firstentity->type == ENTTYPE_SPLINE;
                bool lines = lastent->type == ENTTYPE_LINE && firstentity->type == ENTTYPE_LINE;
                if (two_splines || (count > 2 && splines) ||
                    (lines && ZOK_Pro2dLinedefCollinear((Pro2dLinedef *)lastent, (Pro2dLinedef *)firstentity))) {
                    const int entindex = w.kept - 1;
                    if (splines)
                        STATUS_CHECK(ZOK_Pro2dSplinedefMerge( (Pro2dSplinedef *)((*entity)[entindex]), (Pro2dSplinedef *)((*entity)[firstent]) ));
                    else
                        STATUS_CHECK(ZOK_Pro2dLinedefMerge( (Pro2dLinedef *)((*entity)[entindex]), (Pro2dLinedef *)((*entity)[firstent]) ));
                    if (last_status != PRO_TK_NO_ERROR)
                        goto fail;
                    if (two_splines)
                        ((Pro2dSplinedef *)lastent)->tangency_type = 4;
                    ZOK_Pro2dEntdefFree(firstentity);
                    w.ents[firstent] = nullptr;
                    TTF_DropKept(&w, firstent);
                    w.removals[w.removed++] = TTF_REMOVAL_CLOSING;
                    count--;
                } else if (!splines && !lines) {
                    ZOK_Pro2dSplinedefTangencySet(firstentity, 1);
                    ZOK_Pro2dSplinedefTangencySet(lastent, 2);
                }
            }
        }
    }

    // The slots of the merged entities leave the array from its end, one for each merge.
    for (int r = 0; r < w.removed; r++) {
        const int size = nent - r;
        if (w.removals[r] == TTF_REMOVAL_INNER) {
            const int entindex = size - 2;
            STATUS_CHECK(ProArrayObjectRemove( (ProArray *)entity, entindex+1, 1 ));
        } else {
            const int firstent = size - 1;
            STATUS_CHECK(ProArrayObjectRemove( (ProArray *)entity, firstent, 1 ));
        }
        if (last_status != PRO_TK_NO_ERROR) {
            nent = size;
            goto fail;
        }
    }
    std::free(w.removals);

    {
        int count = 0;
        STATUS_CHECK(ProArraySizeGet( (ProArray)*entity, &count ));
        if (last_status != PRO_TK_NO_ERROR || count < 0)
            count = 0;
        LogPrint("After Simplify: ");
        for (int i = 0; i < count; i++) {
            Pro2dEntdef *e = (*entity)[i];
            if (e != nullptr && e->type == ENTTYPE_SPLINE)
                LogPrint("s%d ", ((Pro2dSplinedef *)e)->tangency_type);
            else
                LogPrint("l ");
        }
        LogPrint("\n");
    }
    return PRO_TK_NO_ERROR;

fail:
    // Every entity still held (kept, or not yet looked at) is freed; empty slots are skipped.
    std::free(w.removals);
    EntArrayRelease((ProArray *)entity, nent);
    return PRO_TK_OUT_OF_MEMORY;
}

void GlyphDataPrint(const TTF_GlyphData *glyphdata)
{
    int total = PointCount(glyphdata);
    LogPrint("Glyph: %d contours, %d points\n", glyphdata->numEndPts, total);
    for (int c = 0; c < glyphdata->numEndPts && total > 0; c++) {
        int64_t first = (c == 0) ? 0 : (int64_t)glyphdata->endPts[c - 1] + 1;
        int64_t last = glyphdata->endPts[c];
        LogPrint("contour %d: points %lld .. %lld\n", c, (long long)first, (long long)last);
        if (first < 0 || last >= total)
            continue;
        for (int i = (int)first; i <= (int)last; i++)
            LogPrint("  %3d: ( %5d, %5d ) %s\n", i, glyphdata->points[i].x, glyphdata->points[i].y,
                     glyphdata->points[i].onCurve ? "on" : "off");
    }
}

// ---------------------------------------------------------------------------------------------
// Line fonts
// ---------------------------------------------------------------------------------------------

int LineF_EndsJoinSmoothly(const double a[2], const double b[2], const double c[2], const double d[2])
{
    if (!Pnt2dEqual(b, c))
        return 0;
    double u[2];
    double w[2];
    Pnt2dDiff(u, b, a);
    Pnt2dDiff(w, d, c);
    return TurnsLessThan(u, w, SmoothJointCos());
}

int LineF_TanDataJoinFlags(const LineF_TanData *ti, const LineF_TanData *tj)
{
    if (LineF_EndsJoinSmoothly(ti->after_start, ti->start, tj->start, tj->after_start)) {
        if (LineF_EndsJoinSmoothly(ti->before_end, ti->end, tj->end, tj->before_end))
            return 21;
        return 5;
    }
    if (LineF_EndsJoinSmoothly(ti->after_start, ti->start, tj->end, tj->before_end)) {
        if (LineF_EndsJoinSmoothly(ti->before_end, ti->end, tj->start, tj->after_start))
            return 25;
        return 9;
    }
    if (LineF_EndsJoinSmoothly(ti->before_end, ti->end, tj->start, tj->after_start))
        return 6;
    if (LineF_EndsJoinSmoothly(ti->before_end, ti->end, tj->end, tj->before_end))
        return 10;
    return 0;
}

void LineF_TanDataFlagSet(LineF_TanData *t, int bits)
{
    t->flags |= bits;
}

void LineF_TanDataReverse(LineF_TanData *t)
{
    std::swap(t->start, t->end);
    std::swap(t->after_start, t->before_end);
    if (t->flags == 1)
        t->flags = 2;
    else if (t->flags == 2)
        t->flags = 1;
}

void LineF_TanDataJoin(LineF_TanData *ti, const LineF_TanData *tj)
{
    Pnt2dCopy(ti->before_end, tj->before_end);
    Pnt2dCopy(ti->end, tj->end);
    if (tj->flags & 2)
        ti->flags |= 2;
    else
        ti->flags &= ~2;
}

// A tangent end: the bit on the entity (which changes a spline only) and on its end data.
static void LineF_TangencyMark(Pro2dEntdef *ent, LineF_TanData *t, int bit)
{
    ZOK_Pro2dSplinedefTangencySet(ent, bit);
    LineF_TanDataFlagSet(t, bit);
}

// ---------------------------------------------------------------------------------------------
// Line-font simplification: working state
//
// The simplification compares each entity with the entities before it, in their order, and a
// joint needs two ends on one point (within the tolerance) whose directions continue each other
// (within 5 degrees). So instead of every pair, each entity is compared only with the earlier
// ones that have an end near one of its ends pointing the opposite way: the ends of the entities
// already done are kept in a hash of (cell of the point, sector of the direction), the cells one
// font unit wide and the sectors 12 degrees, and only the cells and sectors within the tolerance
// and the joint limit are looked at. The candidates are taken in their order, exactly as the pairs
// were; a merge changes the entity's ends, and the search starts again after the merged one.
// A merged entity keeps its place, and the arrays are compacted once at the end.
//
// A spline's points stay in a buffer with room at both ends and a direction while the
// simplification runs, so that a reversal costs nothing and a merge copies the shorter part only.
// ---------------------------------------------------------------------------------------------

namespace {

// Sectors of 12 degrees: the directions within 5 degrees of one direction (a range narrower
// than a sector) lie in at most two neighbouring sectors.
const int kSectors = 30;
const double kJointTurn = 5.1 / 360;  // the 5-degree limit and a margin for rounding, in turns
const double kCellMargin = 2 * GEOM_EPS;  // the tolerance and a margin

struct LineF_Points {
    Pro2dPnt *buf;
    int cap;
    int lo, hi;     // the points are buf[lo .. hi)
    bool reversed;  // read from hi - 1 down to lo
};

int PointsLength(const LineF_Points *p)
{
    return p->hi - p->lo;
}

double *PointsAt(LineF_Points *p, int k)
{
    return p->reversed ? p->buf[p->hi - 1 - k] : p->buf[p->lo + k];
}

// Room for front more points before lo and back more after hi; false when out of memory.
bool PointsRoom(LineF_Points *p, int front, int back)
{
    if (p->lo >= front && p->cap - p->hi >= back)
        return true;
    const int n = PointsLength(p);
    const long cap = 2L * n + front + back + 8;
    if (cap > 0x3FFFFFFF)
        return false;
    Pro2dPnt *buf = (Pro2dPnt *)std::malloc(sizeof(Pro2dPnt) * (size_t)cap);
    if (buf == nullptr)
        return false;
    const int lo = front + (int)((cap - n - front - back) / 2);
    if (n > 0)
        std::memcpy(buf + lo, p->buf + p->lo, sizeof(Pro2dPnt) * (size_t)n);
    std::free(p->buf);
    p->buf = buf;
    p->cap = (int)cap;
    p->lo = lo;
    p->hi = lo + n;
    return true;
}

// Appends points from .. to - 1 of q, in q's order, after the last point of p.
bool PointsAppend(LineF_Points *p, LineF_Points *q, int from, int to)
{
    const int m = to - from;
    if (m <= 0)
        return true;
    if (!PointsRoom(p, p->reversed ? m : 0, p->reversed ? 0 : m))
        return false;
    for (int k = from; k < to; k++)
        Pnt2dCopy(p->reversed ? p->buf[--p->lo] : p->buf[p->hi++], PointsAt(q, k));
    return true;
}

// Puts points from .. to - 1 of q, in q's order, in front of the first point of p.
bool PointsPrepend(LineF_Points *p, LineF_Points *q, int from, int to)
{
    const int m = to - from;
    if (m <= 0)
        return true;
    if (!PointsRoom(p, p->reversed ? 0 : m, p->reversed ? m : 0))
        return false;
    for (int k = to - 1; k >= from; k--)
        Pnt2dCopy(p->reversed ? p->buf[p->hi++] : p->buf[--p->lo], PointsAt(q, k));
    return true;
}

// The points of a merged spline, as ZOK_Pro2dSplinedefMerge makes them: all of a's, then b's
// after its first (which is a's last). The result goes into the longer buffer; *a receives it
// and b's buffer is released.
ProError PointsMerge(LineF_Points *a, LineF_Points *b)
{
    const int na = PointsLength(a);
    const int nb = PointsLength(b);
    if (nb == 0)
        return PRO_TK_NO_ERROR;
    if (na >= nb) {
        if (!PointsAppend(a, b, 1, nb))
            return PRO_TK_OUT_OF_MEMORY;
        std::free(b->buf);
    } else {
        // b's first point becomes a's last one, then a's others go in front.
        if (na == 0) {
            if (b->reversed)
                b->hi--;
            else
                b->lo++;
        } else {
            Pnt2dCopy(PointsAt(b, 0), PointsAt(a, na - 1));
            if (!PointsPrepend(b, a, 0, na - 1))
                return PRO_TK_OUT_OF_MEMORY;
        }
        std::free(a->buf);
        *a = *b;
    }
    b->buf = nullptr;
    b->cap = b->lo = b->hi = 0;
    return PRO_TK_NO_ERROR;
}

// The spline record takes its points back, in their order.
void PointsRestore(Pro2dSplinedef *spline, LineF_Points *p)
{
    const int n = PointsLength(p);
    if (p->reversed)
        for (int k = 0; k < n / 2; k++)
            std::swap(p->buf[p->lo + k], p->buf[p->hi - 1 - k]);
    if (p->lo > 0 && n > 0)
        std::memmove(p->buf, p->buf + p->lo, sizeof(Pro2dPnt) * (size_t)n);
    spline->point_arr = p->buf;
    spline->n_points = n;
    p->buf = nullptr;
    p->cap = p->lo = p->hi = 0;
}

// A spline reversed as ZOK_Pro2dSplinedefReverse does it, its points by their direction only.
void SplineReverse(Pro2dSplinedef *spline, LineF_Points *p)
{
    p->reversed = !p->reversed;
    if (spline->tangency_type == 1)
        spline->tangency_type = 2;
    else if (spline->tangency_type == 2)
        spline->tangency_type = 1;
    std::swap(spline->start_tang_angle, spline->end_tang_angle);
}

// The rest of a spline merge: what ZOK_Pro2dSplinedefMerge does beside the points.
ProError SplineMerge(Pro2dSplinedef *a, LineF_Points *pa, const Pro2dSplinedef *b, LineF_Points *pb)
{
    if (PointsMerge(pa, pb) != PRO_TK_NO_ERROR)
        return PRO_TK_OUT_OF_MEMORY;
    a->end_tang_angle = b->end_tang_angle;
    a->tangency_type = (a->tangency_type & 1) | (b->tangency_type & 2);
    return PRO_TK_NO_ERROR;
}

// The ends of the entities done so far, by (cell, sector); each key holds a list of entries in
// the order of the entities.
struct EndKey {
    int64_t cx, cy;
    int sector;
};

struct EndSlot {
    EndKey key;
    int head, tail;  // entries; head -1: the slot is free
};

struct EndEntry {
    int ent;
    int next;
};

struct EndIndex {
    EndSlot *slots;
    int mask;
    EndEntry *entries;
    int used;
};

// The cell of coordinate v: cells are one font unit wide around each whole number, so that the
// points of an outline lie in the middle of theirs.
int64_t CellOf(double v)
{
    // Far out (or not a number) all points share a cell: they are compared exactly anyway.
    if (!(v > -1e15))
        return -1000000000000000LL;
    if (!(v < 1e15))
        return 1000000000000000LL;
    return (int64_t)std::floor(v + 0.5);
}

// The angle of direction (dx, dy) in turns from 0 to 1; -1 for a direction that can make no
// joint (shorter than the tolerance, or not finite): such a vector is not normalised, and no dot
// product with it reaches the limit.
double TurnOf(double dx, double dy)
{
    double len = std::sqrt(dx * dx + dy * dy);
    if (!(len >= GEOM_EPS) || !std::isfinite(len))
        return -1;
    return (std::atan2(dy, dx) + M_PI) / (2 * M_PI);
}

int SectorOfTurn(double turn)
{
    int s = (int)std::floor(turn * kSectors);
    return ((s % kSectors) + kSectors) % kSectors;
}

uint64_t Mix(uint64_t x)
{
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

uint64_t KeyHash(const EndKey &k)
{
    return Mix(Mix(Mix((uint64_t)k.cx) ^ (uint64_t)k.cy) ^ (uint64_t)k.sector);
}

// The slot of key; created when create is set, else -1 when there is none.
int SlotOf(EndIndex *index, const EndKey &k, bool create)
{
    int i = (int)(KeyHash(k) & (uint64_t)index->mask);
    while (index->slots[i].head != -1 || index->slots[i].tail != -1) {
        const EndKey &o = index->slots[i].key;
        if (o.cx == k.cx && o.cy == k.cy && o.sector == k.sector)
            return i;
        i = (i + 1) & index->mask;
    }
    if (!create)
        return -1;
    index->slots[i].key = k;
    return i;
}

// The end of entity ent at point pt, pointing outwards along (dx, dy), into the index.
void EndInsert(EndIndex *index, int ent, const double pt[2], double dx, double dy)
{
    double turn = TurnOf(dx, dy);
    if (turn < 0)
        return;
    int sector = SectorOfTurn(turn);
    int slot = SlotOf(index, {CellOf(pt[0]), CellOf(pt[1]), sector}, true);
    int e = index->used++;
    index->entries[e] = {ent, -1};
    EndSlot &s = index->slots[slot];
    if (s.tail < 0)
        s.head = e;
    else
        index->entries[s.tail].next = e;
    s.tail = e;
}

// A walk through one slot's list, dropping the entries of entities merged away.
struct EndCursor {
    int slot;
    int prev, cur;
};

void CursorSkip(EndIndex *index, EndCursor *c, const char *alive, int after)
{
    while (c->cur >= 0) {
        const EndEntry &e = index->entries[c->cur];
        if (!alive[e.ent]) {
            EndSlot &s = index->slots[c->slot];
            if (c->prev < 0)
                s.head = e.next;
            else
                index->entries[c->prev].next = e.next;
            if (s.tail == c->cur)
                s.tail = c->prev;
            if (s.head < 0 && s.tail < 0)
                s.tail = -2;  // stays taken, so that the probe sequences stay whole
            c->cur = e.next;
            continue;
        }
        if (e.ent > after)
            return;
        c->prev = c->cur;
        c->cur = e.next;
    }
}

// The cursors of the slots where an end joining an end of t can lie: the cells within the
// tolerance of each end point (mostly its own), and the sectors within the joint limit of the
// direction opposite to its outward one. Returns how many, each slot once.
int CursorsOpen(EndIndex *index, const LineF_TanData *t, EndCursor cursors[16])
{
    int n = 0;
    const double *pts[2] = {t->start, t->end};
    const double *inner[2] = {t->after_start, t->before_end};
    for (int end = 0; end < 2; end++) {
        // The joining end points the other way: along the inward direction of this one.
        double turn = TurnOf(inner[end][0] - pts[end][0], inner[end][1] - pts[end][1]);
        if (turn < 0)
            continue;
        const double *p = pts[end];
        int64_t x0 = CellOf(p[0] - kCellMargin), x1 = CellOf(p[0] + kCellMargin);
        int64_t y0 = CellOf(p[1] - kCellMargin), y1 = CellOf(p[1] + kCellMargin);
        int s0 = SectorOfTurn(turn - kJointTurn + 1), s1 = SectorOfTurn(turn + kJointTurn);
        for (int64_t cx = x0; cx <= x1; cx++)
            for (int64_t cy = y0; cy <= y1; cy++)
                for (int sector : {s0, s1}) {
                    int slot = SlotOf(index, {cx, cy, sector}, false);
                    if (slot < 0 || index->slots[slot].head < 0)
                        continue;
                    bool seen = false;
                    for (int k = 0; k < n && !seen; k++)
                        seen = cursors[k].slot == slot;
                    if (!seen)
                        cursors[n++] = {slot, -1, index->slots[slot].head};
                }
    }
    return n;
}

// The first entity after `after` on any of the cursors, -1 when there is none; the cursors
// move past it.
int CursorsNext(EndIndex *index, EndCursor *cursors, int n, const char *alive, int after)
{
    int best = -1;
    for (int k = 0; k < n; k++) {
        CursorSkip(index, &cursors[k], alive, after);
        if (cursors[k].cur >= 0) {
            int ent = index->entries[cursors[k].cur].ent;
            if (best < 0 || ent < best)
                best = ent;
        }
    }
    return best;
}

// The working state of one simplification; every buffer is released by LineF_WorkFree.
struct LineF_Work {
    int count;
    char *alive;
    LineF_Points *points;  // of each spline; unused for lines
    EndIndex index;
};

void LineF_WorkFree(LineF_Work *w)
{
    if (w->points != nullptr)
        for (int i = 0; i < w->count; i++)
            std::free(w->points[i].buf);
    std::free(w->points);
    std::free(w->alive);
    std::free(w->index.slots);
    std::free(w->index.entries);
}

// Allocates the state for count entities and takes each spline's points; false when out of
// memory (nothing taken then).
bool LineF_WorkInit(LineF_Work *w, int count, P_Pro2dEntdef *ents)
{
    *w = LineF_Work{count, nullptr, nullptr, {nullptr, 0, nullptr, 0}};
    int slots = 16;
    while (slots < 4 * count + 16)
        slots *= 2;
    w->alive = (char *)std::malloc((size_t)count + 1);
    w->points = (LineF_Points *)std::calloc((size_t)count + 1, sizeof(LineF_Points));
    w->index.slots = (EndSlot *)std::malloc(sizeof(EndSlot) * (size_t)slots);
    w->index.entries = (EndEntry *)std::malloc(sizeof(EndEntry) * (2 * (size_t)count + 1));
    if (w->alive == nullptr || w->points == nullptr || w->index.slots == nullptr || w->index.entries == nullptr) {
        LineF_WorkFree(w);
        *w = LineF_Work{0, nullptr, nullptr, {nullptr, 0, nullptr, 0}};
        return false;
    }
    w->index.mask = slots - 1;
    for (int i = 0; i < slots; i++)
        w->index.slots[i].head = w->index.slots[i].tail = -1;
    for (int i = 0; i < count; i++) {
        w->alive[i] = 1;
        if (ents[i]->type == ENTTYPE_SPLINE) {
            Pro2dSplinedef *s = (Pro2dSplinedef *)ents[i];
            int n = s->n_points > 0 ? s->n_points : 0;
            w->points[i] = {s->point_arr, n, 0, n, false};
            s->point_arr = nullptr;
            s->n_points = 0;
        }
    }
    return true;
}

// The splines that are left take their points back.
void LineF_WorkRestore(LineF_Work *w, P_Pro2dEntdef *ents)
{
    for (int i = 0; i < w->count; i++)
        if (w->alive[i] && ents[i]->type == ENTTYPE_SPLINE)
            PointsRestore((Pro2dSplinedef *)ents[i], &w->points[i]);
}

// Entity k and its end data reversed.
void LineF_Reverse(LineF_Work *w, P_Pro2dEntdef *ents, LineF_TanData *tan, int k)
{
    if (ents[k]->type == ENTTYPE_SPLINE)
        SplineReverse((Pro2dSplinedef *)ents[k], &w->points[k]);
    else
        ZOK_Pro2dLinedefReverse((Pro2dLinedef *)ents[k]);
    LineF_TanDataReverse(&tan[k]);
}

// Entity x takes entity y (of the same kind) after itself, as the join flags f say: the ends at
// the joint are turned to meet first.
ProError LineF_MergeInto(LineF_Work *w, P_Pro2dEntdef *ents, LineF_TanData *tan, int x, int y, int f)
{
    bool spline = ents[x]->type == ENTTYPE_SPLINE;
    if (f & 1)
        LineF_Reverse(w, ents, tan, x);
    if (f & 8)
        LineF_Reverse(w, ents, tan, y);
    if (spline)
        STATUS_CHECK(SplineMerge( (Pro2dSplinedef *)ents[x], &w->points[x], (Pro2dSplinedef *)ents[y], &w->points[y] ));
    else
        STATUS_CHECK(ZOK_Pro2dLinedefMerge( (Pro2dLinedef *)ents[x], (Pro2dLinedef *)ents[y] ));
    if (last_status != PRO_TK_NO_ERROR)
        return PRO_TK_OUT_OF_MEMORY;
    ZOK_Pro2dEntdefFree(ents[y]);
    ents[y] = nullptr;
    w->alive[y] = 0;
    LineF_TanDataJoin(&tan[x], &tan[y]);
    return PRO_TK_NO_ERROR;
}

// Entity x compared with the entities before it that it can join, in their order.
ProError LineF_JoinEarlier(LineF_Work *w, P_Pro2dEntdef *ents, LineF_TanData *tan, int x)
{
    EndCursor cursors[16];
    int after = -1;
    int open = CursorsOpen(&w->index, &tan[x], cursors);
    for (;;) {
        int y = CursorsNext(&w->index, cursors, open, w->alive, after);
        if (y < 0)
            return PRO_TK_NO_ERROR;
        after = y;
        int f = LineF_TanDataJoinFlags(&tan[x], &tan[y]);
        if (f == 0)
            continue;
        Pro2dEntdef *ei = ents[x];
        Pro2dEntdef *ej = ents[y];
        if (ei->type == ej->type) {
            if (LineF_MergeInto(w, ents, tan, x, y, f) != PRO_TK_NO_ERROR)
                return PRO_TK_OUT_OF_MEMORY;
            // New ends: the search goes on after y from the slots of the new ends.
            open = CursorsOpen(&w->index, &tan[x], cursors);
        } else {
            if (f & (1 | 16))
                LineF_TangencyMark(ei, &tan[x], 1);
            if (f & (2 | 16))
                LineF_TangencyMark(ei, &tan[x], 2);
            if (f & (4 | 16))
                LineF_TangencyMark(ej, &tan[y], 1);
            if (f & (8 | 16))
                LineF_TangencyMark(ej, &tan[y], 2);
        }
    }
}

// Both ends of entity x into the index, pointing outwards.
void LineF_EndsInsert(EndIndex *index, const LineF_TanData *t, int x)
{
    EndInsert(index, x, t->start, t->start[0] - t->after_start[0], t->start[1] - t->after_start[1]);
    EndInsert(index, x, t->end, t->end[0] - t->before_end[0], t->end[1] - t->before_end[1]);
}

}  // namespace

// The simplification proper. On any failure the entity array is emptied (every entity freed).
static ProError LineF_SimplifyArrays(LineF_TanData **tandata_array, P_P_Pro2dEntdef *entity)
{
    int count = 0;
    STATUS_CHECK(ProArraySizeGet( (ProArray)(*tandata_array), &count ));
    if (last_status != PRO_TK_NO_ERROR || count < 0)
        count = 0;  // unknown size: nothing is joined
    // Both arrays are made element for element together, so they are equally long here.
    if (count < 2)
        return PRO_TK_NO_ERROR;  // no pair to join
    P_Pro2dEntdef *ents = *entity;
    LineF_TanData *tan = *tandata_array;

    LineF_Work w;
    if (!LineF_WorkInit(&w, count, ents)) {
        EntArrayRelease((ProArray *)entity, count);
        return PRO_TK_OUT_OF_MEMORY;
    }
    ProError result = PRO_TK_NO_ERROR;
    for (int x = 0; x < count && result == PRO_TK_NO_ERROR; x++) {
        result = LineF_JoinEarlier(&w, ents, tan, x);
        LineF_EndsInsert(&w.index, &tan[x], x);
    }
    LineF_WorkRestore(&w, ents);

    // The entities left move to the front in their order; the merged ones leave the arrays
    // from the end, one pair for each merge.
    int left = 0;
    for (int i = 0; i < count; i++)
        if (w.alive[i]) {
            ents[left] = ents[i];
            tan[left] = tan[i];
            left++;
        }
    for (int i = left; i < count; i++)
        ents[i] = nullptr;
    LineF_WorkFree(&w);
    int size = count;
    for (int j = count - 1; j >= left && result == PRO_TK_NO_ERROR; j--) {
        STATUS_CHECK(ProArrayObjectRemove( (ProArray *)entity, j, 1 ));
        if (last_status != PRO_TK_NO_ERROR) {
            result = PRO_TK_OUT_OF_MEMORY;
            break;
        }
        size--;
        STATUS_CHECK(ProArrayObjectRemove( (ProArray *)tandata_array, j, 1 ));
        if (last_status != PRO_TK_NO_ERROR)
            result = PRO_TK_OUT_OF_MEMORY;
    }
    if (result != PRO_TK_NO_ERROR)
        EntArrayRelease((ProArray *)entity, size);
    return result;
}

ProError LineF_Pro2dEntdefArray_Simplify(LineF_TanData **tandata_array, P_P_Pro2dEntdef *entity)
{
    return LineF_SimplifyArrays(tandata_array, entity);
}

int LineF_SortBefore(int a, int b, LineF_TanData *tandata_array, P_Pro2dEntdef *entities)
{
    Pro2dEntdef *ea = entities[a];
    Pro2dEntdef *eb = entities[b];
    const LineF_TanData *ta = &tandata_array[a];
    const LineF_TanData *tb = &tandata_array[b];
    if (ea->type != eb->type)
        return ea->type == ENTTYPE_LINE ? 1 : 0;
    if (tb->flags == 3)
        return 0;
    if (ta->flags == 3)
        return 1;
    if (ta->flags == 0)
        return 0;
    if (tb->flags == 0)
        return 1;
    if (ea->type == ENTTYPE_SPLINE)
        return 0;

    double pa[2];
    double pb[2];
    Pnt2dCopy(pa, ta->flags == 1 ? ZOK_Pro2dEntdefStartPoint(ea) : ZOK_Pro2dEntdefEndPoint(ea));
    Pnt2dCopy(pb, tb->flags == 1 ? ZOK_Pro2dEntdefStartPoint(eb) : ZOK_Pro2dEntdefEndPoint(eb));
    int count = 0;
    STATUS_CHECK(ProArraySizeGet( (ProArray)tandata_array, &count ));
    if (last_status != PRO_TK_NO_ERROR || count < 0)
        count = 0;
    int na = 0;
    int nb = 0;
    for (int i = 0; i < count; i++) {
        if (entities[i] == nullptr)
            continue;
        const double *s = ZOK_Pro2dEntdefStartPoint(entities[i]);
        na += Pnt2dEqual(s, pa);
        nb += Pnt2dEqual(s, pb);
        const double *e = ZOK_Pro2dEntdefEndPoint(entities[i]);
        na += Pnt2dEqual(e, pa);
        nb += Pnt2dEqual(e, pb);
    }
    return na > nb ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Line-font sort
//
// LineF_SortBefore is a strict order by a key of each entity: lines before splines; flags 3,
// then 1 or 2, then 0; for lines with one flagged end, more entity end points on that end first.
// The keys do not change while the entities are sorted, so the selection sort (each place takes
// the earliest of the best entities after it, and the entity there moves to where that one was)
// runs on the keys, with a tree of the least key in each range of places.
// ---------------------------------------------------------------------------------------------

namespace {

// All entity end points, sorted, to count those on a point.
struct SortedPoints {
    Pro2dPnt *pts;
    int n;
};

bool PointLess(const double *a, const double *b)
{
    return a[0] < b[0] || (a[0] == b[0] && a[1] < b[1]);
}

// How many of the end points equal p within the tolerance.
int PointsOn(const SortedPoints *sp, const double p[2])
{
    // Every point within the tolerance lies in this window of x; the equality is tested exactly.
    const double x0 = p[0] - 2 * GEOM_EPS;
    const double x1 = p[0] + 2 * GEOM_EPS;
    int lo = 0;
    int hi = sp->n;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (sp->pts[mid][0] < x0)
            lo = mid + 1;
        else
            hi = mid;
    }
    int found = 0;
    int i = lo;
    while (i < sp->n && sp->pts[i][0] <= x1) {
        // One run of equal x: its points are sorted by y.
        const double x = sp->pts[i][0];
        int end = i;
        while (end < sp->n && sp->pts[end][0] == x)
            end++;
        int a = i;
        int b = end;
        while (a < b) {
            int mid = a + (b - a) / 2;
            if (sp->pts[mid][1] < p[1] - 2 * GEOM_EPS)
                a = mid + 1;
            else
                b = mid;
        }
        for (int k = a; k < end && sp->pts[k][1] <= p[1] + 2 * GEOM_EPS; k++)
            found += Pnt2dEqual(sp->pts[k], p);
        i = end;
    }
    return found;
}

int PointCompare(const void *a, const void *b)
{
    const double *pa = (const double *)a;
    const double *pb = (const double *)b;
    return PointLess(pa, pb) ? -1 : PointLess(pb, pa) ? 1 : 0;
}

// The sort key of entity i: smaller stands first.
int64_t LineF_SortKey(const LineF_TanData *t, const Pro2dEntdef *e, const SortedPoints *sp)
{
    int64_t kind = e->type == ENTTYPE_LINE ? 0 : 1;
    int64_t rank = t->flags == 3 ? 0 : t->flags == 0 ? 2 : 1;
    int64_t on = 0;
    if (rank == 1 && kind == 0) {
        const double *p = t->flags == 1 ? ZOK_Pro2dEntdefStartPoint(e) : ZOK_Pro2dEntdefEndPoint(e);
        on = PointsOn(sp, p);
    }
    return ((kind * 3 + rank) << 32) + (0xFFFFFFFFLL - on);
}

}  // namespace

// The sort proper. When its working memory cannot be had, it fails with PRO_TK_OUT_OF_MEMORY
// before it changes or logs anything if may_fail is set, else it sorts by comparing pairs (the
// same order, in quadratic time). *sorted receives how many entities the array holds.
static ProError LineF_SortArrays(LineF_TanData *tandata_array, P_Pro2dEntdef *entities, bool may_fail, int *sorted)
{
    int count = 0;
    STATUS_CHECK(ProArraySizeGet( (ProArray)tandata_array, &count ));
    if (last_status != PRO_TK_NO_ERROR || count < 0)
        count = 0;  // unknown size: the order stays
    int leaves = 1;
    while (leaves < count)
        leaves *= 2;
    *sorted = count;
    SortedPoints sp = {nullptr, 0};
    int64_t *key = nullptr;
    int *tree = nullptr;
    if (count > 1) {
        sp.pts = (Pro2dPnt *)std::malloc(sizeof(Pro2dPnt) * 2 * (size_t)count);
        key = (int64_t *)std::malloc(sizeof(int64_t) * (size_t)count);
        tree = (int *)std::malloc(sizeof(int) * 2 * (size_t)leaves);
    }
    const bool have = count < 2 || (sp.pts != nullptr && key != nullptr && tree != nullptr);
    if (!have && may_fail) {
        std::free(sp.pts);
        std::free(key);
        std::free(tree);
        return PRO_TK_OUT_OF_MEMORY;
    }
    if (count > 1 && have) {
        for (int i = 0; i < count; i++) {
            Pnt2dCopy(sp.pts[sp.n++], ZOK_Pro2dEntdefStartPoint(entities[i]));
            Pnt2dCopy(sp.pts[sp.n++], ZOK_Pro2dEntdefEndPoint(entities[i]));
        }
        std::qsort(sp.pts, (size_t)sp.n, sizeof(Pro2dPnt), PointCompare);
        for (int i = 0; i < count; i++)
            key[i] = LineF_SortKey(&tandata_array[i], entities[i], &sp);
        // tree[node]: the place of the least key under it, the earliest place among equal keys;
        // -1 under leaves beyond the end.
        auto better = [&](int a, int b) {
            if (a < 0)
                return b;
            if (b < 0)
                return a;
            return key[b] < key[a] || (key[b] == key[a] && b < a) ? b : a;
        };
        for (int i = 0; i < leaves; i++)
            tree[leaves + i] = i < count ? i : -1;
        for (int node = leaves - 1; node >= 1; node--)
            tree[node] = better(tree[2 * node], tree[2 * node + 1]);
        auto update = [&](int place) {
            for (int node = (leaves + place) / 2; node >= 1; node /= 2)
                tree[node] = better(tree[2 * node], tree[2 * node + 1]);
        };
        auto leastFrom = [&](int from) {
            int best = -1;
            int lo = from + leaves;
            int hi = count - 1 + leaves;
            while (lo <= hi) {
                if (lo % 2 == 1)
                    best = better(best, tree[lo++]);
                if (hi % 2 == 0)
                    best = better(best, tree[hi--]);
                lo /= 2;
                hi /= 2;
            }
            return best;
        };
        for (int i = 0; i < count - 1; i++) {
            int best = leastFrom(i);
            if (best != i && key[best] < key[i]) {
                LineF_TanData t = tandata_array[i];
                tandata_array[i] = tandata_array[best];
                tandata_array[best] = t;
                Pro2dEntdef *e = entities[i];
                entities[i] = entities[best];
                entities[best] = e;
                std::swap(key[i], key[best]);
                update(best);
            }
            // Place i is settled: it takes part in no later range.
            tree[leaves + i] = -1;
            update(i);
        }
    } else {
        // Short of memory: the same order, by comparing pairs.
        for (int i = 0; i < count - 1; i++) {
            int best = i;
            for (int j = i + 1; j < count; j++)
                if (LineF_SortBefore(j, best, tandata_array, entities))
                    best = j;
            if (best != i) {
                std::swap(tandata_array[i], tandata_array[best]);
                std::swap(entities[i], entities[best]);
            }
        }
    }
    std::free(sp.pts);
    std::free(key);
    std::free(tree);
    LogPrint("After Simplify & Sort: ");
    for (int i = 0; i < count; i++)
        LogPrint("%s%d ", entities[i]->type == ENTTYPE_SPLINE ? "s" : "l", tandata_array[i].flags);
    LogPrint("\n");
    return PRO_TK_NO_ERROR;
}

void LineF_Pro2dEntdefArray_Sort(LineF_TanData *tandata_array, P_Pro2dEntdef *entities)
{
    int sorted = 0;
    LineF_SortArrays(tandata_array, entities, false, &sorted);
}

ProError LineF_GlyphData_to_Pro2dEntdefArray(const TTF_GlyphData *glyphdata, int P, ProArray *array)
{
    int total = PointCount(glyphdata);  // 0 for a glyph without contours
    if (total <= 0)
        return PRO_TK_NO_ERROR;
    P = P < 0 ? 0 : P;

    double(*polygon)[2] = (double(*)[2])std::malloc(sizeof(double[2]) * (size_t)total);
    if (polygon == nullptr)
        return PRO_TK_OUT_OF_MEMORY;

    LineF_TanData *tandata_array = nullptr;
    STATUS_CHECK(ProArrayAlloc(0, sizeof(LineF_TanData), 1, (ProArray *)&tandata_array));
    if (last_status != PRO_TK_NO_ERROR) {
        std::free(polygon);
        return PRO_TK_OUT_OF_MEMORY;
    }

    const TTF_POINT *pts = glyphdata->points;
    ProError result = PRO_TK_NO_ERROR;
    int made = 0;
    for (int c = 0; c < glyphdata->numEndPts && result == PRO_TK_NO_ERROR; c++) {
        int64_t first = (c == 0) ? 0 : (int64_t)glyphdata->endPts[c - 1] + 1;
        int64_t last = glyphdata->endPts[c];
        if (first < 0 || last < first || last >= total)
            continue;  // an end index out of order or out of range: the stroke makes nothing
        int s = (int)first;
        for (int e = s + 1; e <= (int)last; e++) {
            if (!pts[e].onCurve)
                continue;
            int n = PolygonAppend(polygon, 0, pts, s, e);
            LogPrint(n == 2 ? "l " : "s ");
            if (RunEntityMake(polygon, n, P, array) != PRO_TK_NO_ERROR) {
                result = PRO_TK_OUT_OF_MEMORY;
                break;
            }
            made++;
            LineF_TanData tandata;
            Pnt2dCopy(tandata.start, polygon[0]);
            Pnt2dCopy(tandata.after_start, polygon[1]);
            Pnt2dCopy(tandata.before_end, polygon[n - 2]);
            Pnt2dCopy(tandata.end, polygon[n - 1]);
            tandata.flags = 0;
            STATUS_CHECK(ProArrayObjectAdd( (ProArray*)&tandata_array, PRO_VALUE_UNUSED, 1, &tandata ));
            if (last_status != PRO_TK_NO_ERROR) {
                result = PRO_TK_OUT_OF_MEMORY;
                break;
            }
            s = e;
        }
    }

    std::free(polygon);
    LogPrint("\n");
    if (result == PRO_TK_NO_ERROR) {
        STATUS_CHECK(LineF_Pro2dEntdefArray_Simplify( &tandata_array, (P_P_Pro2dEntdef *)array ));
        // A failed simplification has already emptied the entity array.
        if (last_status != PRO_TK_NO_ERROR)
            result = PRO_TK_OUT_OF_MEMORY;
        else {
            int sorted = 0;
            if (LineF_SortArrays(tandata_array, *(P_P_Pro2dEntdef *)array, true, &sorted) != PRO_TK_NO_ERROR) {
                EntArrayRelease(array, sorted);
                result = PRO_TK_OUT_OF_MEMORY;
            }
        }
    } else {
        EntArrayRelease(array, made);
    }
    STATUS_CHECK(ProArrayFree( (ProArray*)&tandata_array ));
    return result;
}
