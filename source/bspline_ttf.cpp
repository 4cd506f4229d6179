// The TrueType converter's own pieces: the plan of a contour (its points, its first on-curve
// point and the count of entities made of it) and the compaction steps of the in-place
// simplification. bspline_ttf.h says how the compaction works.

#include "bspline_ttf.h"

#include <cstdint>

namespace bspline_internal {

ContourPlan TTF_ContourPlanGet(const TTF_GlyphData *g, int c, int total)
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

void TTF_Keep(TTF_Compaction *c)
{
    P_Pro2dEntdef e = c->ents[c->next];
    c->ents[c->next++] = nullptr;
    c->ents[c->kept++] = e;
}

void TTF_DropKept(TTF_Compaction *c, int at)
{
    for (int i = at; i + 1 < c->kept; i++)
        c->ents[i] = c->ents[i + 1];
    c->ents[--c->kept] = nullptr;
}

}  // namespace bspline_internal
