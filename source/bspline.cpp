#include "bspline.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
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

ProError TTF_Pro2dEntdefArray_Simplify(const TTF_GlyphData *glyphdata, P_P_Pro2dEntdef *entity)
{
    int total = PointCount(glyphdata);
    const TTF_POINT *pts = glyphdata->points;
    // Entities the array holds: what the conversion made of this outline, less the removals.
    int nent = 0;
    for (int c = 0; c < glyphdata->numEndPts && total > 0; c++)
        nent += TTF_ContourPlanGet(glyphdata, c, total).count;

    int firstent = 0;
    for (int c = 0; c < glyphdata->numEndPts && total > 0; c++) {
        ContourPlan plan = TTF_ContourPlanGet(glyphdata, c, total);
        int count = plan.count;
        if (count < 2 || plan.implied) {
            firstent += count;  // a single entity has no joint with another one
            continue;
        }
        int first = plan.first;
        int last = plan.last;
        int k = plan.k;
        int entindex = firstent;
        bool two_splines = false;

        // Inner joints
        for (int j = k + 1; j <= last; j++) {
            if (!pts[j].onCurve)
                continue;
            int next = (j == last) ? first : j + 1;
            if (!TTF_IsSmoothJoint(&pts[j - 1], &pts[j], &pts[next])) {
                entindex++;
                continue;
            }
            Pro2dEntdef *a = (*entity)[entindex];
            Pro2dEntdef *b = (*entity)[entindex + 1];
            bool splines = a->type == ENTTYPE_SPLINE && b->type == ENTTYPE_SPLINE;
            bool lines = a->type == ENTTYPE_LINE && b->type == ENTTYPE_LINE;
            if (splines && count <= 2) {
                two_splines = true;
                entindex++;
            } else if (splines || (lines && ZOK_Pro2dLinedefCollinear((Pro2dLinedef *)a, (Pro2dLinedef *)b))) {
                // The second joins the first; the cursor stays on the merged entity.
                if (splines)
                    STATUS_CHECK(ZOK_Pro2dSplinedefMerge( (Pro2dSplinedef *)((*entity)[entindex]), (Pro2dSplinedef *)((*entity)[entindex+1]) ));
                else
                    STATUS_CHECK(ZOK_Pro2dLinedefMerge( (Pro2dLinedef *)((*entity)[entindex]), (Pro2dLinedef *)((*entity)[entindex+1]) ));
                if (last_status != PRO_TK_NO_ERROR)
                    goto fail;
                ZOK_Pro2dEntdefFree((*entity)[entindex + 1]);
                (*entity)[entindex + 1] = nullptr;
                STATUS_CHECK(ProArrayObjectRemove( (ProArray *)entity, entindex+1, 1 ));
                if (last_status != PRO_TK_NO_ERROR)
                    goto fail;
                nent--;
                count--;
            } else if (lines) {
                entindex++;
            } else {
                ZOK_Pro2dSplinedefTangencySet((*entity)[entindex], 2);
                entindex++;
                ZOK_Pro2dSplinedefTangencySet((*entity)[entindex], 1);
            }
        }

        // Closing joint at the first on-curve point: the last entity ends there, the first
        // starts there.
        {
            int prev = (k == first) ? last : k - 1;
            int next = (k == last) ? first : k + 1;
            if (count >= 2 && TTF_IsSmoothJoint(&pts[prev], &pts[k], &pts[next])) {
                entindex = firstent + count - 1;
                Pro2dEntdef *lastent = (*entity)[entindex];
                Pro2dEntdef *firstentity = (*entity)[firstent];
                bool splines = lastent->type == ENTTYPE_SPLINE && firstentity->type == ENTTYPE_SPLINE;
                bool lines = lastent->type == ENTTYPE_LINE && firstentity->type == ENTTYPE_LINE;
                if (two_splines || (count > 2 && splines) ||
                    (lines && ZOK_Pro2dLinedefCollinear((Pro2dLinedef *)lastent, (Pro2dLinedef *)firstentity))) {
                    if (splines)
                        STATUS_CHECK(ZOK_Pro2dSplinedefMerge( (Pro2dSplinedef *)((*entity)[entindex]), (Pro2dSplinedef *)((*entity)[firstent]) ));
                    else
                        STATUS_CHECK(ZOK_Pro2dLinedefMerge( (Pro2dLinedef *)((*entity)[entindex]), (Pro2dLinedef *)((*entity)[firstent]) ));
                    if (last_status != PRO_TK_NO_ERROR)
                        goto fail;
                    if (two_splines)
                        ((Pro2dSplinedef *)(*entity)[entindex])->tangency_type = 4;
                    ZOK_Pro2dEntdefFree((*entity)[firstent]);
                    (*entity)[firstent] = nullptr;
                    STATUS_CHECK(ProArrayObjectRemove( (ProArray *)entity, firstent, 1 ));
                    if (last_status != PRO_TK_NO_ERROR)
                        goto fail;
                    nent--;
                    count--;
                } else if (!splines && !lines) {
                    ZOK_Pro2dSplinedefTangencySet((*entity)[firstent], 1);
                    ZOK_Pro2dSplinedefTangencySet((*entity)[entindex], 2);
                }
            }
        }
        firstent += count;
    }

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

// The simplification proper; *nent receives the entity array's length and is kept up to date,
// so that a failure can release exactly what the array holds.
static ProError LineF_SimplifyArrays(LineF_TanData **tandata_array, P_P_Pro2dEntdef *entity, int *nent)
{
    int count = 0;
    STATUS_CHECK(ProArraySizeGet( (ProArray)(*tandata_array), &count ));
    if (last_status != PRO_TK_NO_ERROR || count < 0)
        count = 0;  // unknown size: nothing is joined
    // Both arrays are made element for element together, so they are equally long here.
    *nent = count;

    for (int i = 1; i < count; i++) {
        for (int j = 0; j < i; j++) {
            int f = LineF_TanDataJoinFlags(&(*tandata_array)[i], &(*tandata_array)[j]);
            if (f == 0)
                continue;
            Pro2dEntdef *ei = (*entity)[i];
            Pro2dEntdef *ej = (*entity)[j];
            if (ei->type == ej->type) {
                bool spline = ei->type == ENTTYPE_SPLINE;
                if (f & 1) {
                    if (spline)
                        ZOK_Pro2dSplinedefReverse((Pro2dSplinedef *)ei);
                    else
                        ZOK_Pro2dLinedefReverse((Pro2dLinedef *)ei);
                    LineF_TanDataReverse(&(*tandata_array)[i]);
                }
                if (f & 8) {
                    if (spline)
                        ZOK_Pro2dSplinedefReverse((Pro2dSplinedef *)ej);
                    else
                        ZOK_Pro2dLinedefReverse((Pro2dLinedef *)ej);
                    LineF_TanDataReverse(&(*tandata_array)[j]);
                }
                if (spline)
                    STATUS_CHECK(ZOK_Pro2dSplinedefMerge( (Pro2dSplinedef *)((*entity)[i]), (Pro2dSplinedef *)((*entity)[j]) ));
                else
                    STATUS_CHECK(ZOK_Pro2dLinedefMerge( (Pro2dLinedef *)((*entity)[i]), (Pro2dLinedef *)((*entity)[j]) ));
                if (last_status != PRO_TK_NO_ERROR)
                    return PRO_TK_OUT_OF_MEMORY;
                ZOK_Pro2dEntdefFree((*entity)[j]);
                (*entity)[j] = nullptr;
                STATUS_CHECK(ProArrayObjectRemove( (ProArray *)entity, j, 1 ));
                if (last_status != PRO_TK_NO_ERROR)
                    return PRO_TK_OUT_OF_MEMORY;
                (*nent)--;
                LineF_TanDataJoin(&(*tandata_array)[i], &(*tandata_array)[j]);
                STATUS_CHECK(ProArrayObjectRemove( (ProArray *)tandata_array, j, 1 ));
                if (last_status != PRO_TK_NO_ERROR)
                    return PRO_TK_OUT_OF_MEMORY;
                i--;
                j--;
                count--;
            } else {
                LineF_TanData *ti = &(*tandata_array)[i];
                LineF_TanData *tj = &(*tandata_array)[j];
                if (f & (1 | 16))
                    LineF_TangencyMark(ei, ti, 1);
                if (f & (2 | 16))
                    LineF_TangencyMark(ei, ti, 2);
                if (f & (4 | 16))
                    LineF_TangencyMark(ej, tj, 1);
                if (f & (8 | 16))
                    LineF_TangencyMark(ej, tj, 2);
            }
        }
    }
    return PRO_TK_NO_ERROR;
}

ProError LineF_Pro2dEntdefArray_Simplify(LineF_TanData **tandata_array, P_P_Pro2dEntdef *entity)
{
    int nent = 0;
    ProError status = LineF_SimplifyArrays(tandata_array, entity, &nent);
    if (status != PRO_TK_NO_ERROR)
        EntArrayRelease((ProArray *)entity, nent);
    return status;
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

void LineF_Pro2dEntdefArray_Sort(LineF_TanData *tandata_array, P_Pro2dEntdef *entities)
{
    int count = 0;
    STATUS_CHECK(ProArraySizeGet( (ProArray)tandata_array, &count ));
    if (last_status != PRO_TK_NO_ERROR || count < 0)
        count = 0;  // unknown size: the order stays
    for (int i = 0; i < count - 1; i++) {
        int best = i;
        for (int j = i + 1; j < count; j++)
            if (LineF_SortBefore(j, best, tandata_array, entities))
                best = j;
        if (best != i) {
            LineF_TanData t = tandata_array[i];
            tandata_array[i] = tandata_array[best];
            tandata_array[best] = t;
            Pro2dEntdef *e = entities[i];
            entities[i] = entities[best];
            entities[best] = e;
        }
    }
    LogPrint("After Simplify & Sort: ");
    for (int i = 0; i < count; i++)
        LogPrint("%s%d ", entities[i]->type == ENTTYPE_SPLINE ? "s" : "l", tandata_array[i].flags);
    LogPrint("\n");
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
        else
            LineF_Pro2dEntdefArray_Sort(tandata_array, *(P_P_Pro2dEntdef *)array);
    } else {
        EntArrayRelease(array, made);
    }
    STATUS_CHECK(ProArrayFree( (ProArray*)&tandata_array ));
    return result;
}
