// The line-font converter's join and sort machinery: the working state of the simplification
// (which entities are left, each spline's points in a deque, the hash of the ends done), the
// reversal and spline merge on that state, the search for the earlier entities that can join
// one, and the sort by keys. bspline_linef.h says how the search and the sort keep the order of
// the pairwise rules.

#include "bspline_linef.h"

#include <cstdlib>
#include <utility>

#include "ent2d.h"

namespace bspline_internal {

// ---------------------------------------------------------------------------------------------
// The simplification's state

void LineF_WorkFree(LineF_Work *w)
{
    if (w->points != nullptr)
        for (int i = 0; i < w->count; i++)
            PointDequeFree(&w->points[i]);
    std::free(w->points);
    std::free(w->alive);
    EndHashFree(&w->index);
}

bool LineF_WorkInit(LineF_Work *w, int count, P_Pro2dEntdef *ents)
{
    *w = LineF_Work{count, nullptr, nullptr, {nullptr, 0, nullptr, 0}};
    w->alive = (char *)std::malloc((size_t)count + 1);
    w->points = (PointDeque *)std::calloc((size_t)count + 1, sizeof(PointDeque));
    const bool hashed = EndHashInit(&w->index, 2 * count);
    if (w->alive == nullptr || w->points == nullptr || !hashed) {
        LineF_WorkFree(w);
        *w = LineF_Work{0, nullptr, nullptr, {nullptr, 0, nullptr, 0}};
        return false;
    }
    for (int i = 0; i < count; i++) {
        w->alive[i] = 1;
        if (ents[i]->type == ENTTYPE_SPLINE) {
            Pro2dSplinedef *s = (Pro2dSplinedef *)ents[i];
            w->points[i] = PointDequeTake(s->point_arr, s->n_points > 0 ? s->n_points : 0);
            s->point_arr = nullptr;
            s->n_points = 0;
        }
    }
    return true;
}

void LineF_WorkRestore(LineF_Work *w, P_Pro2dEntdef *ents)
{
    for (int i = 0; i < w->count; i++)
        if (w->alive[i] && ents[i]->type == ENTTYPE_SPLINE) {
            Pro2dSplinedef *s = (Pro2dSplinedef *)ents[i];
            PointDequeRelease(&w->points[i], &s->point_arr, &s->n_points);
        }
}

// ---------------------------------------------------------------------------------------------
// Reversal and merge

namespace {

// A spline reversed as ZOK_Pro2dSplinedefReverse does it, its points by their direction only.
void SplineReverse(Pro2dSplinedef *spline, PointDeque *p)
{
    PointDequeReverse(p);
    if (spline->tangency_type == TANGENCY_START)
        spline->tangency_type = TANGENCY_END;
    else if (spline->tangency_type == TANGENCY_END)
        spline->tangency_type = TANGENCY_START;
    std::swap(spline->start_tang_angle, spline->end_tang_angle);
}

}  // namespace

void LineF_Reverse(LineF_Work *w, P_Pro2dEntdef *ents, LineF_TanData *tan, int k)
{
    if (ents[k]->type == ENTTYPE_SPLINE)
        SplineReverse((Pro2dSplinedef *)ents[k], &w->points[k]);
    else
        ZOK_Pro2dLinedefReverse((Pro2dLinedef *)ents[k]);
    LineF_TanDataReverse(&tan[k]);
}

ProError SplineMerge(Pro2dSplinedef *a, PointDeque *pa, const Pro2dSplinedef *b, PointDeque *pb)
{
    if (!PointDequeJoin(pa, pb))
        return PRO_TK_OUT_OF_MEMORY;
    a->end_tang_angle = b->end_tang_angle;
    a->tangency_type = (a->tangency_type & TANGENCY_START) | (b->tangency_type & TANGENCY_END);
    return PRO_TK_NO_ERROR;
}

// ---------------------------------------------------------------------------------------------
// The search for joints

int LineF_JoinCursorsOpen(EndHash *index, const LineF_TanData *t, EndCursor cursors[kEndCursorsMax])
{
    const double *const pts[2] = {t->start, t->end};
    const double *const inner[2] = {t->after_start, t->before_end};
    return EndCursorsOpen(index, pts, inner, cursors);
}

void LineF_EndsInsert(EndHash *index, const LineF_TanData *t, int x)
{
    EndHashInsert(index, x, t->start, t->start[0] - t->after_start[0], t->start[1] - t->after_start[1]);
    EndHashInsert(index, x, t->end, t->end[0] - t->before_end[0], t->end[1] - t->before_end[1]);
}

// ---------------------------------------------------------------------------------------------
// The sort

namespace {

// The sort key of an entity with its end data: smaller stands first. sp holds the end points
// of all entities.
int64_t LineF_SortKey(const LineF_TanData *t, const Pro2dEntdef *e, const SortedPoints *sp)
{
    int64_t kind = e->type == ENTTYPE_LINE ? 0 : 1;
    int64_t rank = t->flags == TANGENCY_BOTH ? 0 : t->flags == 0 ? 2 : 1;
    int64_t on = 0;
    if (rank == 1 && kind == 0) {
        const double *p = t->flags == TANGENCY_START ? ZOK_Pro2dEntdefStartPoint(e) : ZOK_Pro2dEntdefEndPoint(e);
        on = SortedPointsOn(sp, p);
    }
    return ((kind * 3 + rank) << 32) + (0xFFFFFFFFLL - on);
}

}  // namespace

bool LineF_SortByKeys(LineF_TanData *tan, P_Pro2dEntdef *ents, int count)
{
    if (count < 2)
        return true;
    SortedPoints sp;
    LeastKeyTree tree;
    const bool have_points = SortedPointsInit(&sp, 2 * count);
    const bool have_tree = LeastKeyTreeInit(&tree, count);
    if (have_points && have_tree) {
        for (int i = 0; i < count; i++) {
            SortedPointsAdd(&sp, ZOK_Pro2dEntdefStartPoint(ents[i]));
            SortedPointsAdd(&sp, ZOK_Pro2dEntdefEndPoint(ents[i]));
        }
        SortedPointsSort(&sp);
        for (int i = 0; i < count; i++)
            tree.key[i] = LineF_SortKey(&tan[i], ents[i], &sp);
        LeastKeyTreeBuild(&tree);
        for (int i = 0; i < count - 1; i++) {
            int best = LeastKeyTreeLeastFrom(&tree, i);
            if (best != i && tree.key[best] < tree.key[i]) {
                std::swap(tan[i], tan[best]);
                std::swap(ents[i], ents[best]);
                LeastKeyTreeSwap(&tree, i, best);
            }
            // Place i is settled: it takes part in no later range.
            LeastKeyTreeSettle(&tree, i);
        }
    }
    SortedPointsFree(&sp);
    LeastKeyTreeFree(&tree);
    return have_points && have_tree;
}

}  // namespace bspline_internal
