#pragma once

// The TrueType converter's own pieces (TTF_GlyphData_to_Pro2dEntdefArray and
// TTF_Pro2dEntdefArray_Simplify in bspline.cpp): where each contour lies in the outline and how
// many entities the conversion makes of it (ContourPlan), and the in-place compaction through
// which the simplification keeps the entities it has not merged away (TTF_Compaction).

#include "ProToolkit.h"
#include "fontlib/ttf.h"

namespace bspline_internal {

// Where contour c lies and how many entities the TrueType conversion makes of it.
struct ContourPlan {
    int first;     // first point
    int last;      // last point
    int k;         // first on-curve point, -1 when there is none
    int count;     // entities made: its on-curve points; 1 for a contour of control points only
    bool implied;  // no on-curve point: starts at the midpoint of its first two control points
};

// The plan of contour c of an outline of total points. A contour whose end index lies out of
// order or out of range, and one of a single point, make nothing (count 0).
ContourPlan TTF_ContourPlanGet(const TTF_GlyphData *g, int c, int total);

// The TrueType simplification works on the array in place and in one pass. The entities kept
// so far stand compacted at the front (ents[0 .. kept)); the cursor entity of the contour being
// simplified is the last of them, and the next one to look at is ents[next]. A merge frees the
// entity merged away and leaves its slot empty instead of removing it from the array, which
// would move every entity behind it: the kept entities followed by those not yet looked at are,
// at every step, what the removals would have left. The host array then gives up one slot for
// each merge, from its end, in the order of the merges (the same removals, none of them moving
// anything).

// Which joint a removal belongs to: the log names each removal by the call of its joint.
enum TTF_Removal : unsigned char { TTF_REMOVAL_INNER, TTF_REMOVAL_CLOSING };

struct TTF_Compaction {
    P_Pro2dEntdef *ents;
    int kept;                 // entities at the front, in their final order
    int next;                 // the next entity not yet looked at
    unsigned char *removals;  // one TTF_Removal per merge, in the order of the merges
    int removed;
};

// The next entity joins the kept ones; its slot is left empty.
void TTF_Keep(TTF_Compaction *c);

// The entity at place `at` has been merged into another one and freed: the kept entities
// behind it move forward by one place (they are of one contour, so each contour moves its own
// once).
void TTF_DropKept(TTF_Compaction *c, int at);

}  // namespace bspline_internal
