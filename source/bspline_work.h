#pragma once

// The generic working structures of the outline converters (bspline.cpp). None of them knows
// of glyphs, entities or host arrays:
//
// - PointDeque: a buffer of 2-D points with room at both ends and a reading direction, so that
//   a spline's points are reversed for nothing and two splines' points are joined by copying
//   the shorter part only.
// - EndHash: the ends of numbered strokes (a point and the direction pointing out of the
//   stroke), kept by the cell of the point and the sector of the direction, each key with the
//   list of its strokes in the order they were added; EndCursor walks one key's list and drops
//   the strokes that have gone. It finds the ends that can join a given end without looking at
//   every other one.
// - SortedPoints: points sorted by x, then y, asked how many of them equal a point within the
//   tolerance.
// - LeastKeyTree: a tree over places 0 .. count - 1, each holding a 64-bit key, that gives the
//   place of the least key from a place on (the earliest place among equal keys), while keys
//   are swapped and places settled.
//
// Every buffer lives on the C heap. A function that allocates says so and reports a failure;
// after one, nothing is left half made, and the structure's release is still safe.

#include <cstdint>

#include "ProToolkit.h"

namespace bspline_internal {

// ---------------------------------------------------------------------------------------------
// PointDeque

struct PointDeque {
    Pro2dPnt *buf;
    int cap;
    int lo, hi;     // the points are buf[lo .. hi)
    bool reversed;  // read from hi - 1 down to lo
};

inline int PointDequeLength(const PointDeque *p)
{
    return p->hi - p->lo;
}

// Point k in reading order.
inline double *PointDequeAt(PointDeque *p, int k)
{
    return p->reversed ? p->buf[p->hi - 1 - k] : p->buf[p->lo + k];
}

// A deque that takes over the n points of buf (a block of the C heap, or null when n is 0).
inline PointDeque PointDequeTake(Pro2dPnt *buf, int n)
{
    return PointDeque{buf, n, 0, n, false};
}

// The points in reading order from then on run the other way.
inline void PointDequeReverse(PointDeque *p)
{
    p->reversed = !p->reversed;
}

// Joins b's points to a's, as a spline merge joins them: all of a's, then b's after its first
// (which is a's last). The result stays in the longer buffer, *a receives it and b is left
// empty, its buffer released; a b without points is left as it is. False when out of memory:
// both still hold their buffers, and are only fit to be released.
bool PointDequeJoin(PointDeque *a, PointDeque *b);

// Hands back the points in reading order at the start of the buffer: *buf receives the buffer
// (owned by the caller from then on) and *n the count; p is left empty.
void PointDequeRelease(PointDeque *p, Pro2dPnt **buf, int *n);

// Releases the buffer; p is left empty.
void PointDequeFree(PointDeque *p);

// ---------------------------------------------------------------------------------------------
// EndHash

// The most cursors EndCursorsOpen opens: for each of the two ends two cells across, two cells
// up and two sectors.
constexpr int kEndCursorsMax = 16;

struct EndKey {
    int64_t cx, cy;
    int sector;
};

struct EndSlot {
    EndKey key;
    int head, tail;  // the slot's list of entries; head and tail -1: the slot is free
};

struct EndEntry {
    int stroke;
    int next;
};

struct EndHash {
    EndSlot *slots;
    int mask;
    EndEntry *entries;
    int used;
};

// A walk through one slot's list.
struct EndCursor {
    int slot;
    int prev, cur;
};

// Room for ends entries (every stroke has two ends); false when out of memory (nothing is then
// held).
bool EndHashInit(EndHash *hash, int ends);
void EndHashFree(EndHash *hash);

// The end of stroke at point pt, pointing out of the stroke along (dx, dy). An end whose
// direction is shorter than the tolerance, or not finite, can join nothing and is not kept.
void EndHashInsert(EndHash *hash, int stroke, const double pt[2], double dx, double dy);

// The cursors of the slots where an end that joins one of the two given ends can lie: the
// cells within the tolerance of the end's point, and the sectors within the joint limit (5
// degrees and a margin) of the direction pointing into the stroke, which is the outward
// direction of an end that continues the stroke. pts[e] is end e's point, inner[e] the stroke's next point inward from it.
// Returns how many cursors it opened, each slot once.
int EndCursorsOpen(EndHash *hash, const double *const pts[2], const double *const inner[2],
                   EndCursor cursors[kEndCursorsMax]);

// The first stroke after `after` on any of the n cursors, -1 when there is none; the cursors
// move up to it, dropping the strokes for which alive is 0.
int EndCursorsNext(EndHash *hash, EndCursor *cursors, int n, const char *alive, int after);

// ---------------------------------------------------------------------------------------------
// SortedPoints

struct SortedPoints {
    Pro2dPnt *pts;
    int n;
};

// Room for capacity points; false when out of memory (nothing is then held).
bool SortedPointsInit(SortedPoints *sp, int capacity);
void SortedPointsFree(SortedPoints *sp);
// Adds a point; the set holds at most its capacity.
void SortedPointsAdd(SortedPoints *sp, const double p[2]);
// Sorts the points added; the count below needs it.
void SortedPointsSort(SortedPoints *sp);
// How many of the points equal p within the tolerance (Pnt2dEqual).
int SortedPointsOn(const SortedPoints *sp, const double p[2]);

// ---------------------------------------------------------------------------------------------
// LeastKeyTree

struct LeastKeyTree {
    int64_t *key;  // the key at each place, set by the caller before LeastKeyTreeBuild
    int *node;     // node[n]: the place of the least key below node n; the leaves from `leaves` on
    int leaves;    // a power of two, at least count
    int count;
};

// Room for count places; false when out of memory (nothing is then held).
bool LeastKeyTreeInit(LeastKeyTree *tree, int count);
void LeastKeyTreeFree(LeastKeyTree *tree);
// Builds the tree over the keys set.
void LeastKeyTreeBuild(LeastKeyTree *tree);
// The place of the least key among the places from `from` on that are not settled; the
// earliest place among equal keys; -1 when there is none.
int LeastKeyTreeLeastFrom(const LeastKeyTree *tree, int from);
// The keys of places a and b change places.
void LeastKeyTreeSwap(LeastKeyTree *tree, int a, int b);
// Place `place` takes part in no later look-up.
void LeastKeyTreeSettle(LeastKeyTree *tree, int place);

}  // namespace bspline_internal
