#pragma once

// The line-font converter's join and sort machinery (LineF_Pro2dEntdefArray_Simplify and
// LineF_Pro2dEntdefArray_Sort in bspline.cpp).
//
// The simplification compares each entity with the entities before it, in their order, and a
// joint needs two ends on one point (within the tolerance) whose directions continue each other
// (within 5 degrees). So instead of every pair, each entity is compared only with the earlier
// ones that have an end near one of its ends pointing the opposite way: the ends of the entities
// already done are kept in an EndHash, and only the cells and sectors within the tolerance and
// the joint limit are looked at. The candidates are taken in their order, exactly as the pairs
// were; a merge changes the entity's ends, and the search starts again after the merged one. A
// merged entity keeps its place, and the arrays are compacted once at the end. A spline's
// points stay in a PointDeque while the simplification runs, so that a reversal costs nothing
// and a merge copies the shorter part only. LineF_Work holds this state.
//
// LineF_SortBefore is a strict order by a key of each entity: lines before splines; tangency
// both ends, then one end, then none; for lines with one tangent end, more entity end points on
// that end first. The keys do not change while the entities are sorted, so the selection sort
// (each place takes the earliest of the best entities after it, and the entity there moves to
// where that one was) runs on the keys in a LeastKeyTree: LineF_SortByKeys.

#include "bspline.h"
#include "bspline_work.h"

namespace bspline_internal {

// The working state of one simplification; every buffer is released by LineF_WorkFree.
struct LineF_Work {
    int count;
    char *alive;         // 0 for an entity merged away
    PointDeque *points;  // of each spline; unused for lines
    EndHash index;       // the ends of the entities done so far
};

// Allocates the state for count entities and takes each spline's points into its deque; false
// when out of memory (nothing taken then).
bool LineF_WorkInit(LineF_Work *w, int count, P_Pro2dEntdef *ents);
void LineF_WorkFree(LineF_Work *w);
// The splines that are left take their points back.
void LineF_WorkRestore(LineF_Work *w, P_Pro2dEntdef *ents);

// Entity k and its end data reversed.
void LineF_Reverse(LineF_Work *w, P_Pro2dEntdef *ents, LineF_TanData *tan, int k);
// What ZOK_Pro2dSplinedefMerge does, with the points in their deques: a takes b's points after
// its first, b's end angle and b's end tangency. PRO_TK_OUT_OF_MEMORY when the points cannot be
// joined.
ProError SplineMerge(Pro2dSplinedef *a, PointDeque *pa, const Pro2dSplinedef *b, PointDeque *pb);

// The cursors of the earlier entities that can join entity t (see EndCursorsOpen).
int LineF_JoinCursorsOpen(EndHash *index, const LineF_TanData *t, EndCursor cursors[kEndCursorsMax]);
// Both ends of entity x into the index, pointing outwards.
void LineF_EndsInsert(EndHash *index, const LineF_TanData *t, int x);

// The selection sort of the count entities and their end data by LineF_SortBefore's order.
// False when its working memory cannot be had: nothing is then changed.
bool LineF_SortByKeys(LineF_TanData *tan, P_Pro2dEntdef *ents, int count);

}  // namespace bspline_internal
