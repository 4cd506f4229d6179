// The outline converters: every function of bspline.h, in this order:
//
// - the quadratic sampling that both converters share (QuadBezierSample, QuadSplineSample);
// - the joint tests (TTF_IsSmoothJoint, ZOK_Pro2dLinedefCollinear);
// - the steps both converters take: copying a run of outline points, making a run's entity
//   and appending it, releasing what was made when a step fails;
// - the TrueType converter: the conversion of each contour (TTF_GlyphData_to_Pro2dEntdefArray),
//   the simplification of its joints in place (TTF_Pro2dEntdefArray_Simplify), and the dump of
//   an outline (GlyphDataPrint);
// - the line-font converter: the joint test of two ends and the join flags of two entities,
//   the changes of an entity's end data (LineF_TanDataFlagSet, LineF_TanDataReverse,
//   LineF_TanDataJoin), the simplification that joins every pair that continues each other
//   (LineF_Pro2dEntdefArray_Simplify), the sort (LineF_SortBefore, LineF_Pro2dEntdefArray_Sort)
//   and the conversion of each stroke (LineF_GlyphData_to_Pro2dEntdefArray).
//
// Every host call and every step whose failure the log is to show is made here, through the
// status check, with the call text the log quotes. The machinery without host calls stands
// beside this file: the TrueType contour plan and compaction in bspline_ttf, the line-font
// join and sort state in bspline_linef, and the generic structures in bspline_work.
//
// A conversion that cannot allocate, append, merge or remove leaves its array empty and returns
// PRO_TK_OUT_OF_MEMORY: the simplifications find their entities by the outline's counts, so
// they never go on with an array that no longer matches it.

#include "bspline.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "bspline_linef.h"
#include "bspline_ttf.h"
#include "bspline_work.h"
#include "status.h"
#include "transform.h"

using namespace bspline_internal;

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
// Steps of both converters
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

// The points of the outline; 0 for a glyph without contours.
static int PointCount(const TTF_GlyphData *g)
{
    if (g == nullptr || g->numEndPts <= 0 || g->endPts == nullptr || g->points == nullptr)
        return 0;
    int last = g->endPts[g->numEndPts - 1];
    return last >= 0 ? last + 1 : 0;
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
    Pro2dEntdef *made = nullptr;
    ProError st = PRO_TK_NO_ERROR;
    if (n == 2) {
        Pro2dLinedef *linedef = nullptr;
        st = STATUS_CHECK(ZOK_Pro2dLinedefAlloc( polygon, &linedef));
        if (st == PRO_TK_NO_ERROR) {
            made = (Pro2dEntdef *)linedef;
            st = STATUS_CHECK(ProArrayObjectAdd( array, PRO_VALUE_UNUSED, 1, &linedef ));
        }
    } else {
        int np = (P + 1) * (n - 2) + 1;
        Pro2dSplinedef *splinedef = nullptr;
        st = STATUS_CHECK(ZOK_Pro2dSplinedefAlloc( np, &splinedef));
        if (st == PRO_TK_NO_ERROR) {
            made = (Pro2dEntdef *)splinedef;
            QuadSplineSample(polygon, n, splinedef->point_arr, P);
            st = STATUS_CHECK(ProArrayObjectAdd( array, PRO_VALUE_UNUSED, 1, &splinedef ));
        }
    }
    // An entity that the array did not take is the caller's no longer.
    if (st != PRO_TK_NO_ERROR)
        ZOK_Pro2dEntdefFree(made);
    return st;
}

// ---------------------------------------------------------------------------------------------
// TrueType outlines
// ---------------------------------------------------------------------------------------------

// Makes and appends the entity of the run of n points in polygon, then logs its letter and
// counts it in *made.
static ProError TTF_RunAppend(double polygon[][2], int n, int P, ProArray *array, int *made)
{
    ProError st = RunEntityMake(polygon, n, P, array);
    if (st == PRO_TK_NO_ERROR) {
        (*made)++;
        LogPrint(n == 2 ? "l " : "s ");
    }
    return st;
}

// The entities of every contour of the outline (total points), in contour order; *made counts
// those appended. Stops at the first run whose entity cannot be made.
static ProError TTF_ContoursConvert(const TTF_GlyphData *glyphdata, int total, int P, double polygon[][2],
                                    ProArray *array, int *made)
{
    const TTF_POINT *pts = glyphdata->points;
    ProError st = PRO_TK_NO_ERROR;
    for (int c = 0; c < glyphdata->numEndPts && st == PRO_TK_NO_ERROR; c++) {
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
            st = TTF_RunAppend(polygon, n, P, array, made);
            continue;
        }

        int s = k;
        for (int e = k + 1; e <= last && st == PRO_TK_NO_ERROR; e++) {
            if (!pts[e].onCurve)
                continue;
            int n = PolygonAppend(polygon, 0, pts, s, e);
            st = TTF_RunAppend(polygon, n, P, array, made);
            s = e;
        }
        if (st == PRO_TK_NO_ERROR) {
            // Closing run: from the last run start through the contour's end, then on from its
            // first point up to the first on-curve point.
            int n = PolygonAppend(polygon, 0, pts, s, last);
            n = PolygonAppend(polygon, n, pts, first, k);
            st = TTF_RunAppend(polygon, n, P, array, made);
        }
    }
    return st;
}

ProError TTF_GlyphData_to_Pro2dEntdefArray(const TTF_GlyphData *glyphdata, int P, ProArray *array)
{
    const int total = PointCount(glyphdata);  // 0 for a glyph without contours
    ProError result = PRO_TK_NO_ERROR;
    double(*polygon)[2] = nullptr;
    if (total > 0) {
        // One run holds at most a contour's points and two more (the closing point again, or
        // the implied start point at both ends).
        polygon = (double(*)[2])std::malloc(sizeof(double[2]) * ((size_t)total + 2));
        if (polygon == nullptr)
            result = PRO_TK_OUT_OF_MEMORY;
    }
    if (polygon != nullptr) {
        int made = 0;
        result = TTF_ContoursConvert(glyphdata, total, P < 0 ? 0 : P, polygon, array, &made);
        std::free(polygon);
        LogPrint("\n");
        if (result != PRO_TK_NO_ERROR) {
            EntArrayRelease(array, made);
            result = PRO_TK_OUT_OF_MEMORY;
        } else if (STATUS_CHECK(TTF_Pro2dEntdefArray_Simplify( glyphdata, (P_P_Pro2dEntdef *)array )) != PRO_TK_NO_ERROR) {
            result = PRO_TK_OUT_OF_MEMORY;  // the simplification has emptied the array
        }
    }
    return result;
}

// The joints of contour c after its first on-curve point k (plan), each between the cursor,
// the last entity kept, and the next one; *count is the contour's entity count, lowered by
// every merge, and *two_splines is set when a smooth joint of two splines is kept because the
// contour holds no more than two entities.
static ProError TTF_InnerJointsSimplify(const TTF_GlyphData *glyphdata, const ContourPlan &plan,
                                        TTF_Compaction *w, P_P_Pro2dEntdef *entity, int *count,
                                        bool *two_splines)
{
    const TTF_POINT *pts = glyphdata->points;
    ProError st = PRO_TK_NO_ERROR;
    for (int j = plan.k + 1; j <= plan.last && st == PRO_TK_NO_ERROR; j++) {
        if (!pts[j].onCurve)
            continue;
        int next = (j == plan.last) ? plan.first : j + 1;
        if (!TTF_IsSmoothJoint(&pts[j - 1], &pts[j], &pts[next])) {
            TTF_Keep(w);
            continue;
        }
        Pro2dEntdef *a = w->ents[w->kept - 1];
        Pro2dEntdef *b = w->ents[w->next];
        bool splines = a->type == ENTTYPE_SPLINE && b->type == ENTTYPE_SPLINE;
        bool lines = a->type == ENTTYPE_LINE && b->type == ENTTYPE_LINE;
        if (splines && *count <= 2) {
            *two_splines = true;
            TTF_Keep(w);
        } else if (splines || (lines && ZOK_Pro2dLinedefCollinear((Pro2dLinedef *)a, (Pro2dLinedef *)b))) {
            // The second joins the first; the cursor stays on the merged entity. The second
            // stands right behind the cursor while they merge (the slot there is empty, or
            // its own).
            w->ents[w->next] = nullptr;
            w->ents[w->kept] = b;
            const int entindex = w->kept - 1;
            if (splines)
                st = STATUS_CHECK(ZOK_Pro2dSplinedefMerge( (Pro2dSplinedef *)((*entity)[entindex]), (Pro2dSplinedef *)((*entity)[entindex+1]) ));
            else
                st = STATUS_CHECK(ZOK_Pro2dLinedefMerge( (Pro2dLinedef *)((*entity)[entindex]), (Pro2dLinedef *)((*entity)[entindex+1]) ));
            if (st == PRO_TK_NO_ERROR) {
                ZOK_Pro2dEntdefFree(b);
                w->ents[w->kept] = nullptr;
                w->next++;
                w->removals[w->removed++] = TTF_REMOVAL_INNER;
                (*count)--;
            }
        } else if (lines) {
            TTF_Keep(w);
        } else {
            ZOK_Pro2dSplinedefTangencySet(a, TANGENCY_END);
            TTF_Keep(w);
            ZOK_Pro2dSplinedefTangencySet(w->ents[w->kept - 1], TANGENCY_START);
        }
    }
    return st;
}

// The closing joint of a contour at its first on-curve point k: the last entity kept ends there
// and the contour's first one, at firstent, starts there.
static ProError TTF_ClosingJointSimplify(const TTF_GlyphData *glyphdata, const ContourPlan &plan, int firstent,
                                         TTF_Compaction *w, P_P_Pro2dEntdef *entity, int count,
                                         bool two_splines)
{
    const TTF_POINT *pts = glyphdata->points;
    const int k = plan.k;
    const int prev = (k == plan.first) ? plan.last : k - 1;
    const int next = (k == plan.last) ? plan.first : k + 1;
    ProError st = PRO_TK_NO_ERROR;
    if (count >= 2 && TTF_IsSmoothJoint(&pts[prev], &pts[k], &pts[next])) {
        Pro2dEntdef *lastent = w->ents[w->kept - 1];
        Pro2dEntdef *firstentity = w->ents[firstent];
        bool splines = lastent->type == ENTTYPE_SPLINE && firstentity->type == ENTTYPE_SPLINE;
        bool lines = lastent->type == ENTTYPE_LINE && firstentity->type == ENTTYPE_LINE;
        if (two_splines || (count > 2 && splines) ||
            (lines && ZOK_Pro2dLinedefCollinear((Pro2dLinedef *)lastent, (Pro2dLinedef *)firstentity))) {
            const int entindex = w->kept - 1;
            if (splines)
                st = STATUS_CHECK(ZOK_Pro2dSplinedefMerge( (Pro2dSplinedef *)((*entity)[entindex]), (Pro2dSplinedef *)((*entity)[firstent]) ));
            else
                st = STATUS_CHECK(ZOK_Pro2dLinedefMerge( (Pro2dLinedef *)((*entity)[entindex]), (Pro2dLinedef *)((*entity)[firstent]) ));
            if (st == PRO_TK_NO_ERROR) {
                // Two splines that close the contour between them become one closed spline.
                if (two_splines)
                    ((Pro2dSplinedef *)lastent)->tangency_type = TANGENCY_CLOSED;
                ZOK_Pro2dEntdefFree(firstentity);
                w->ents[firstent] = nullptr;
                TTF_DropKept(w, firstent);
                w->removals[w->removed++] = TTF_REMOVAL_CLOSING;
            }
        } else if (!splines && !lines) {
            ZOK_Pro2dSplinedefTangencySet(firstentity, TANGENCY_START);
            ZOK_Pro2dSplinedefTangencySet(lastent, TANGENCY_END);
        }
    }
    return st;
}

// The entities of contour c (total points in the outline), from the compaction's next one on.
static ProError TTF_ContourSimplify(const TTF_GlyphData *glyphdata, int c, int total, TTF_Compaction *w,
                                    P_P_Pro2dEntdef *entity)
{
    const ContourPlan plan = TTF_ContourPlanGet(glyphdata, c, total);
    ProError st = PRO_TK_NO_ERROR;
    if (plan.count < 2 || plan.implied) {
        // A single entity has no joint with another one.
        for (int i = 0; i < plan.count; i++)
            TTF_Keep(w);
    } else {
        const int firstent = w->kept;
        int count = plan.count;
        bool two_splines = false;
        TTF_Keep(w);  // the cursor: the entity that starts at k
        st = TTF_InnerJointsSimplify(glyphdata, plan, w, entity, &count, &two_splines);
        if (st == PRO_TK_NO_ERROR)
            st = TTF_ClosingJointSimplify(glyphdata, plan, firstent, w, entity, count, two_splines);
    }
    return st;
}

ProError TTF_Pro2dEntdefArray_Simplify(const TTF_GlyphData *glyphdata, P_P_Pro2dEntdef *entity)
{
    int total = PointCount(glyphdata);
    // Entities the array holds: what the conversion made of this outline.
    int nent = 0;
    for (int c = 0; c < glyphdata->numEndPts && total > 0; c++)
        nent += TTF_ContourPlanGet(glyphdata, c, total).count;

    ProError st = PRO_TK_NO_ERROR;
    TTF_Compaction w = {*entity, 0, 0, nullptr, 0};
    if (nent > 1) {
        w.removals = (unsigned char *)std::malloc((size_t)nent);
        if (w.removals == nullptr)
            st = PRO_TK_OUT_OF_MEMORY;
    }
    for (int c = 0; c < glyphdata->numEndPts && total > 0 && st == PRO_TK_NO_ERROR; c++)
        st = TTF_ContourSimplify(glyphdata, c, total, &w, entity);

    // The slots of the merged entities leave the array from its end, one for each merge.
    for (int r = 0; r < w.removed && st == PRO_TK_NO_ERROR; r++) {
        const int size = nent - r;
        if (w.removals[r] == TTF_REMOVAL_INNER) {
            const int entindex = size - 2;
            st = STATUS_CHECK(ProArrayObjectRemove( (ProArray *)entity, entindex+1, 1 ));
        } else {
            const int firstent = size - 1;
            st = STATUS_CHECK(ProArrayObjectRemove( (ProArray *)entity, firstent, 1 ));
        }
        if (st != PRO_TK_NO_ERROR)
            nent = size;
    }
    std::free(w.removals);

    if (st == PRO_TK_NO_ERROR) {
        int count = 0;
        if (STATUS_CHECK(ProArraySizeGet( (ProArray)*entity, &count )) != PRO_TK_NO_ERROR || count < 0)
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
    } else {
        // Every entity still held (kept, or not yet looked at) is freed; empty slots are skipped.
        EntArrayRelease((ProArray *)entity, nent);
        st = PRO_TK_OUT_OF_MEMORY;
    }
    return st;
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
// Line fonts: end data and join flags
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
            return LINEF_JOIN_I_START | LINEF_JOIN_J_START | LINEF_JOIN_LOOP;
        return LINEF_JOIN_I_START | LINEF_JOIN_J_START;
    }
    if (LineF_EndsJoinSmoothly(ti->after_start, ti->start, tj->end, tj->before_end)) {
        if (LineF_EndsJoinSmoothly(ti->before_end, ti->end, tj->start, tj->after_start))
            return LINEF_JOIN_I_START | LINEF_JOIN_J_END | LINEF_JOIN_LOOP;
        return LINEF_JOIN_I_START | LINEF_JOIN_J_END;
    }
    if (LineF_EndsJoinSmoothly(ti->before_end, ti->end, tj->start, tj->after_start))
        return LINEF_JOIN_I_END | LINEF_JOIN_J_START;
    if (LineF_EndsJoinSmoothly(ti->before_end, ti->end, tj->end, tj->before_end))
        return LINEF_JOIN_I_END | LINEF_JOIN_J_END;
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
    if (t->flags == TANGENCY_START)
        t->flags = TANGENCY_END;
    else if (t->flags == TANGENCY_END)
        t->flags = TANGENCY_START;
}

void LineF_TanDataJoin(LineF_TanData *ti, const LineF_TanData *tj)
{
    Pnt2dCopy(ti->before_end, tj->before_end);
    Pnt2dCopy(ti->end, tj->end);
    if (tj->flags & TANGENCY_END)
        ti->flags |= TANGENCY_END;
    else
        ti->flags &= ~TANGENCY_END;
}

// ---------------------------------------------------------------------------------------------
// Line fonts: simplification
// ---------------------------------------------------------------------------------------------

// A tangent end: the bit on the entity (which changes a spline only) and on its end data.
static void LineF_TangencyMark(Pro2dEntdef *ent, LineF_TanData *t, int bit)
{
    ZOK_Pro2dSplinedefTangencySet(ent, bit);
    LineF_TanDataFlagSet(t, bit);
}

// Entity x takes the earlier entity y (of the same kind) after itself, as their join flags f
// say (x is entity i of the flags, y entity j): the ends at the joint are turned to meet first.
static ProError LineF_MergeInto(LineF_Work *w, P_Pro2dEntdef *ents, LineF_TanData *tan, int x, int y, int f)
{
    bool spline = ents[x]->type == ENTTYPE_SPLINE;
    if (f & LINEF_JOIN_I_START)
        LineF_Reverse(w, ents, tan, x);
    if (f & LINEF_JOIN_J_END)
        LineF_Reverse(w, ents, tan, y);
    ProError st = PRO_TK_NO_ERROR;
    if (spline)
        st = STATUS_CHECK(SplineMerge( (Pro2dSplinedef *)ents[x], &w->points[x], (Pro2dSplinedef *)ents[y], &w->points[y] ));
    else
        st = STATUS_CHECK(ZOK_Pro2dLinedefMerge( (Pro2dLinedef *)ents[x], (Pro2dLinedef *)ents[y] ));
    if (st == PRO_TK_NO_ERROR) {
        ZOK_Pro2dEntdefFree(ents[y]);
        ents[y] = nullptr;
        w->alive[y] = 0;
        LineF_TanDataJoin(&tan[x], &tan[y]);
    } else {
        st = PRO_TK_OUT_OF_MEMORY;
    }
    return st;
}

// Entity x compared with the entities before it that it can join, in their order.
static ProError LineF_JoinEarlier(LineF_Work *w, P_Pro2dEntdef *ents, LineF_TanData *tan, int x)
{
    EndCursor cursors[kEndCursorsMax];
    int open = LineF_JoinCursorsOpen(&w->index, &tan[x], cursors);
    ProError st = PRO_TK_NO_ERROR;
    int y = EndCursorsNext(&w->index, cursors, open, w->alive, -1);
    while (y >= 0) {
        int f = LineF_TanDataJoinFlags(&tan[x], &tan[y]);
        if (f != 0 && ents[x]->type == ents[y]->type) {
            st = LineF_MergeInto(w, ents, tan, x, y, f);
            // New ends: the search goes on after y from the slots of the new ends.
            if (st == PRO_TK_NO_ERROR)
                open = LineF_JoinCursorsOpen(&w->index, &tan[x], cursors);
        } else if (f != 0) {
            if (f & (LINEF_JOIN_I_START | LINEF_JOIN_LOOP))
                LineF_TangencyMark(ents[x], &tan[x], TANGENCY_START);
            if (f & (LINEF_JOIN_I_END | LINEF_JOIN_LOOP))
                LineF_TangencyMark(ents[x], &tan[x], TANGENCY_END);
            if (f & (LINEF_JOIN_J_START | LINEF_JOIN_LOOP))
                LineF_TangencyMark(ents[y], &tan[y], TANGENCY_START);
            if (f & (LINEF_JOIN_J_END | LINEF_JOIN_LOOP))
                LineF_TangencyMark(ents[y], &tan[y], TANGENCY_END);
        }
        y = st == PRO_TK_NO_ERROR ? EndCursorsNext(&w->index, cursors, open, w->alive, y) : -1;
    }
    return st;
}

// The joins of the count entities with the state w, then the entities left moved to the front
// in their order and the merged ones removed from both arrays, from the end, one pair for each
// merge. Releases w; on any failure the entity array is emptied (every entity freed).
static ProError LineF_JoinAll(LineF_Work *w, LineF_TanData **tandata_array, P_P_Pro2dEntdef *entity, int count)
{
    P_Pro2dEntdef *ents = *entity;
    LineF_TanData *tan = *tandata_array;
    ProError result = PRO_TK_NO_ERROR;
    for (int x = 0; x < count && result == PRO_TK_NO_ERROR; x++) {
        result = LineF_JoinEarlier(w, ents, tan, x);
        LineF_EndsInsert(&w->index, &tan[x], x);
    }
    LineF_WorkRestore(w, ents);

    int left = 0;
    for (int i = 0; i < count; i++)
        if (w->alive[i]) {
            ents[left] = ents[i];
            tan[left] = tan[i];
            left++;
        }
    for (int i = left; i < count; i++)
        ents[i] = nullptr;
    LineF_WorkFree(w);
    int size = count;
    for (int j = count - 1; j >= left && result == PRO_TK_NO_ERROR; j--) {
        if (STATUS_CHECK(ProArrayObjectRemove( (ProArray *)entity, j, 1 )) != PRO_TK_NO_ERROR) {
            result = PRO_TK_OUT_OF_MEMORY;
        } else {
            size--;
            if (STATUS_CHECK(ProArrayObjectRemove( (ProArray *)tandata_array, j, 1 )) != PRO_TK_NO_ERROR)
                result = PRO_TK_OUT_OF_MEMORY;
        }
    }
    if (result != PRO_TK_NO_ERROR)
        EntArrayRelease((ProArray *)entity, size);
    return result;
}

ProError LineF_Pro2dEntdefArray_Simplify(LineF_TanData **tandata_array, P_P_Pro2dEntdef *entity)
{
    int count = 0;
    if (STATUS_CHECK(ProArraySizeGet( (ProArray)(*tandata_array), &count )) != PRO_TK_NO_ERROR || count < 0)
        count = 0;  // unknown size: nothing is joined
    // Both arrays are made element for element together, so they are equally long here; fewer
    // than two entities hold no pair to join.
    ProError result = PRO_TK_NO_ERROR;
    if (count >= 2) {
        LineF_Work w;
        if (LineF_WorkInit(&w, count, *entity)) {
            result = LineF_JoinAll(&w, tandata_array, entity, count);
        } else {
            EntArrayRelease((ProArray *)entity, count);
            result = PRO_TK_OUT_OF_MEMORY;
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Line fonts: sort
// ---------------------------------------------------------------------------------------------

int LineF_SortBefore(int a, int b, LineF_TanData *tandata_array, P_Pro2dEntdef *entities)
{
    Pro2dEntdef *ea = entities[a];
    Pro2dEntdef *eb = entities[b];
    const LineF_TanData *ta = &tandata_array[a];
    const LineF_TanData *tb = &tandata_array[b];
    // The rules in their order; the first that tells the two apart decides.
    if (ea->type != eb->type)
        return ea->type == ENTTYPE_LINE ? 1 : 0;
    if (tb->flags == TANGENCY_BOTH)
        return 0;
    if (ta->flags == TANGENCY_BOTH)
        return 1;
    if (ta->flags == 0)
        return 0;
    if (tb->flags == 0)
        return 1;
    if (ea->type == ENTTYPE_SPLINE)
        return 0;

    double pa[2];
    double pb[2];
    Pnt2dCopy(pa, ta->flags == TANGENCY_START ? ZOK_Pro2dEntdefStartPoint(ea) : ZOK_Pro2dEntdefEndPoint(ea));
    Pnt2dCopy(pb, tb->flags == TANGENCY_START ? ZOK_Pro2dEntdefStartPoint(eb) : ZOK_Pro2dEntdefEndPoint(eb));
    int count = 0;
    if (STATUS_CHECK(ProArraySizeGet( (ProArray)tandata_array, &count )) != PRO_TK_NO_ERROR || count < 0)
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

// The sort, by the keys of bspline_linef (the order of LineF_SortBefore), and its log line.
// *sorted receives how many entities the array holds; PRO_TK_OUT_OF_MEMORY when the keys'
// memory cannot be had, before anything is changed or logged.
static ProError LineF_SortArrays(LineF_TanData *tandata_array, P_Pro2dEntdef *entities, int *sorted)
{
    int count = 0;
    if (STATUS_CHECK(ProArraySizeGet( (ProArray)tandata_array, &count )) != PRO_TK_NO_ERROR || count < 0)
        count = 0;  // unknown size: the order stays
    *sorted = count;
    ProError st = LineF_SortByKeys(tandata_array, entities, count) ? PRO_TK_NO_ERROR : PRO_TK_OUT_OF_MEMORY;
    if (st == PRO_TK_NO_ERROR) {
        LogPrint("After Simplify & Sort: ");
        for (int i = 0; i < count; i++)
            LogPrint("%s%d ", entities[i]->type == ENTTYPE_SPLINE ? "s" : "l", tandata_array[i].flags);
        LogPrint("\n");
    }
    return st;
}

ProError LineF_Pro2dEntdefArray_Sort(LineF_TanData *tandata_array, P_Pro2dEntdef *entities)
{
    int sorted = 0;
    return LineF_SortArrays(tandata_array, entities, &sorted);
}

// ---------------------------------------------------------------------------------------------
// Line fonts: conversion
// ---------------------------------------------------------------------------------------------

// The runs of every stroke of the outline (total points): one entity each into the array, and
// its end data into tandata_array; *made counts the entities appended. Stops at the first run
// whose entity or end data cannot be appended.
static ProError LineF_StrokesConvert(const TTF_GlyphData *glyphdata, int total, int P, double polygon[][2],
                                     ProArray *array, LineF_TanData *&tandata_array, int *made)
{
    const TTF_POINT *pts = glyphdata->points;
    ProError result = PRO_TK_NO_ERROR;
    for (int c = 0; c < glyphdata->numEndPts && result == PRO_TK_NO_ERROR; c++) {
        int64_t first = (c == 0) ? 0 : (int64_t)glyphdata->endPts[c - 1] + 1;
        int64_t last = glyphdata->endPts[c];
        if (first < 0 || last < first || last >= total)
            continue;  // an end index out of order or out of range: the stroke makes nothing
        int s = (int)first;
        for (int e = s + 1; e <= (int)last && result == PRO_TK_NO_ERROR; e++) {
            if (!pts[e].onCurve)
                continue;
            int n = PolygonAppend(polygon, 0, pts, s, e);
            LogPrint(n == 2 ? "l " : "s ");
            if (RunEntityMake(polygon, n, P, array) != PRO_TK_NO_ERROR) {
                result = PRO_TK_OUT_OF_MEMORY;
            } else {
                (*made)++;
                LineF_TanData tandata;
                Pnt2dCopy(tandata.start, polygon[0]);
                Pnt2dCopy(tandata.after_start, polygon[1]);
                Pnt2dCopy(tandata.before_end, polygon[n - 2]);
                Pnt2dCopy(tandata.end, polygon[n - 1]);
                tandata.flags = 0;
                if (STATUS_CHECK(ProArrayObjectAdd( (ProArray*)&tandata_array, PRO_VALUE_UNUSED, 1, &tandata )) != PRO_TK_NO_ERROR)
                    result = PRO_TK_OUT_OF_MEMORY;
            }
            s = e;
        }
    }
    return result;
}

ProError LineF_GlyphData_to_Pro2dEntdefArray(const TTF_GlyphData *glyphdata, int P, ProArray *array)
{
    const int total = PointCount(glyphdata);  // 0 for a glyph without contours
    ProError result = PRO_TK_NO_ERROR;
    double(*polygon)[2] = nullptr;
    LineF_TanData *tandata_array = nullptr;
    bool ready = false;
    if (total > 0) {
        polygon = (double(*)[2])std::malloc(sizeof(double[2]) * (size_t)total);
        ready = polygon != nullptr &&
                STATUS_CHECK(ProArrayAlloc(0, sizeof(LineF_TanData), 1, (ProArray *)&tandata_array)) == PRO_TK_NO_ERROR;
        if (!ready) {
            std::free(polygon);
            result = PRO_TK_OUT_OF_MEMORY;
        }
    }
    if (ready) {
        int made = 0;
        result = LineF_StrokesConvert(glyphdata, total, P < 0 ? 0 : P, polygon, array, tandata_array, &made);
        std::free(polygon);
        LogPrint("\n");
        if (result != PRO_TK_NO_ERROR) {
            EntArrayRelease(array, made);
        } else if (STATUS_CHECK(LineF_Pro2dEntdefArray_Simplify( &tandata_array, (P_P_Pro2dEntdef *)array )) != PRO_TK_NO_ERROR) {
            result = PRO_TK_OUT_OF_MEMORY;  // the simplification has emptied the entity array
        } else {
            int sorted = 0;
            if (LineF_SortArrays(tandata_array, *(P_P_Pro2dEntdef *)array, &sorted) != PRO_TK_NO_ERROR) {
                EntArrayRelease(array, sorted);
                result = PRO_TK_OUT_OF_MEMORY;
            }
        }
        STATUS_CHECK(ProArrayFree( (ProArray*)&tandata_array ));
    }
    return result;
}
