// The generic working structures of the outline converters: the two-ended point buffer
// (PointDeque), the hash of stroke ends by point cell and direction sector with its cursors
// (EndHash), the sorted point set that counts the points on a point (SortedPoints), and the
// tree of least keys over ranges of places (LeastKeyTree). bspline_work.h says what each is for.

#include "bspline_work.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "transform.h"

namespace bspline_internal {

// ---------------------------------------------------------------------------------------------
// PointDeque

namespace {

// Room for front more points before lo and back more after hi; false when out of memory.
bool PointDequeRoom(PointDeque *p, int front, int back)
{
    if (p->lo >= front && p->cap - p->hi >= back)
        return true;
    const int n = PointDequeLength(p);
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
bool PointDequeAppend(PointDeque *p, PointDeque *q, int from, int to)
{
    const int m = to - from;
    if (m <= 0)
        return true;
    if (!PointDequeRoom(p, p->reversed ? m : 0, p->reversed ? 0 : m))
        return false;
    for (int k = from; k < to; k++)
        Pnt2dCopy(p->reversed ? p->buf[--p->lo] : p->buf[p->hi++], PointDequeAt(q, k));
    return true;
}

// Puts points from .. to - 1 of q, in q's order, in front of the first point of p.
bool PointDequePrepend(PointDeque *p, PointDeque *q, int from, int to)
{
    const int m = to - from;
    if (m <= 0)
        return true;
    if (!PointDequeRoom(p, p->reversed ? 0 : m, p->reversed ? m : 0))
        return false;
    for (int k = to - 1; k >= from; k--)
        Pnt2dCopy(p->reversed ? p->buf[p->hi++] : p->buf[--p->lo], PointDequeAt(q, k));
    return true;
}

void PointDequeClear(PointDeque *p)
{
    p->buf = nullptr;
    p->cap = p->lo = p->hi = 0;
}

}  // namespace

bool PointDequeJoin(PointDeque *a, PointDeque *b)
{
    const int na = PointDequeLength(a);
    const int nb = PointDequeLength(b);
    if (nb == 0)
        return true;
    if (na >= nb) {
        if (!PointDequeAppend(a, b, 1, nb))
            return false;
        std::free(b->buf);
    } else {
        // b's first point becomes a's last one, then a's others go in front.
        if (na == 0) {
            if (b->reversed)
                b->hi--;
            else
                b->lo++;
        } else {
            Pnt2dCopy(PointDequeAt(b, 0), PointDequeAt(a, na - 1));
            if (!PointDequePrepend(b, a, 0, na - 1))
                return false;
        }
        std::free(a->buf);
        *a = *b;
    }
    PointDequeClear(b);
    return true;
}

void PointDequeRelease(PointDeque *p, Pro2dPnt **buf, int *n)
{
    const int length = PointDequeLength(p);
    if (p->reversed)
        for (int k = 0; k < length / 2; k++)
            std::swap(p->buf[p->lo + k], p->buf[p->hi - 1 - k]);
    if (p->lo > 0 && length > 0)
        std::memmove(p->buf, p->buf + p->lo, sizeof(Pro2dPnt) * (size_t)length);
    *buf = p->buf;
    *n = length;
    PointDequeClear(p);
}

void PointDequeFree(PointDeque *p)
{
    std::free(p->buf);
    PointDequeClear(p);
}

// ---------------------------------------------------------------------------------------------
// EndHash
//
// Cells are one font unit wide around each whole number, so that the points of an outline lie
// in the middle of theirs; sectors are 12 degrees wide, so that the directions within 5 degrees
// of one direction (a range narrower than a sector) lie in at most two neighbouring sectors.

namespace {

const int kSectors = 30;
const double kJointTurn = 5.1 / 360;       // the 5-degree limit and a margin for rounding, in turns
const double kCellMargin = 2 * GEOM_EPS;   // the tolerance and a margin

// The cell of coordinate v.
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
int SlotOf(EndHash *hash, const EndKey &k, bool create)
{
    int i = (int)(KeyHash(k) & (uint64_t)hash->mask);
    while (hash->slots[i].head != -1 || hash->slots[i].tail != -1) {
        const EndKey &o = hash->slots[i].key;
        if (o.cx == k.cx && o.cy == k.cy && o.sector == k.sector)
            return i;
        i = (i + 1) & hash->mask;
    }
    if (!create)
        return -1;
    hash->slots[i].key = k;
    return i;
}

// Moves the cursor to the first stroke after `after` on its list, dropping the strokes that
// have gone from the list on the way.
void CursorSkip(EndHash *hash, EndCursor *c, const char *alive, int after)
{
    while (c->cur >= 0) {
        const EndEntry &e = hash->entries[c->cur];
        if (!alive[e.stroke]) {
            EndSlot &s = hash->slots[c->slot];
            if (c->prev < 0)
                s.head = e.next;
            else
                hash->entries[c->prev].next = e.next;
            if (s.tail == c->cur)
                s.tail = c->prev;
            if (s.head < 0 && s.tail < 0)
                s.tail = -2;  // stays taken, so that the probe sequences stay whole
            c->cur = e.next;
            continue;
        }
        if (e.stroke > after)
            return;
        c->prev = c->cur;
        c->cur = e.next;
    }
}

}  // namespace

bool EndHashInit(EndHash *hash, int ends)
{
    *hash = EndHash{nullptr, 0, nullptr, 0};
    int slots = 16;
    while (slots < 2 * ends + 16)
        slots *= 2;
    hash->slots = (EndSlot *)std::malloc(sizeof(EndSlot) * (size_t)slots);
    hash->entries = (EndEntry *)std::malloc(sizeof(EndEntry) * ((size_t)ends + 1));
    if (hash->slots == nullptr || hash->entries == nullptr) {
        EndHashFree(hash);
        return false;
    }
    hash->mask = slots - 1;
    for (int i = 0; i < slots; i++)
        hash->slots[i].head = hash->slots[i].tail = -1;
    return true;
}

void EndHashFree(EndHash *hash)
{
    std::free(hash->slots);
    std::free(hash->entries);
    *hash = EndHash{nullptr, 0, nullptr, 0};
}

void EndHashInsert(EndHash *hash, int stroke, const double pt[2], double dx, double dy)
{
    double turn = TurnOf(dx, dy);
    if (turn < 0)
        return;
    int sector = SectorOfTurn(turn);
    int slot = SlotOf(hash, {CellOf(pt[0]), CellOf(pt[1]), sector}, true);
    int e = hash->used++;
    hash->entries[e] = {stroke, -1};
    EndSlot &s = hash->slots[slot];
    if (s.tail < 0)
        s.head = e;
    else
        hash->entries[s.tail].next = e;
    s.tail = e;
}

int EndCursorsOpen(EndHash *hash, const double *const pts[2], const double *const inner[2],
                   EndCursor cursors[kEndCursorsMax])
{
    int n = 0;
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
                    int slot = SlotOf(hash, {cx, cy, sector}, false);
                    if (slot < 0 || hash->slots[slot].head < 0)
                        continue;
                    bool seen = false;
                    for (int k = 0; k < n && !seen; k++)
                        seen = cursors[k].slot == slot;
                    if (!seen)
                        cursors[n++] = {slot, -1, hash->slots[slot].head};
                }
    }
    return n;
}

int EndCursorsNext(EndHash *hash, EndCursor *cursors, int n, const char *alive, int after)
{
    int best = -1;
    for (int k = 0; k < n; k++) {
        CursorSkip(hash, &cursors[k], alive, after);
        if (cursors[k].cur >= 0) {
            int stroke = hash->entries[cursors[k].cur].stroke;
            if (best < 0 || stroke < best)
                best = stroke;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------------
// SortedPoints

namespace {

bool PointLess(const double *a, const double *b)
{
    return a[0] < b[0] || (a[0] == b[0] && a[1] < b[1]);
}

int PointCompare(const void *a, const void *b)
{
    const double *pa = (const double *)a;
    const double *pb = (const double *)b;
    return PointLess(pa, pb) ? -1 : PointLess(pb, pa) ? 1 : 0;
}

}  // namespace

bool SortedPointsInit(SortedPoints *sp, int capacity)
{
    sp->n = 0;
    sp->pts = (Pro2dPnt *)std::malloc(sizeof(Pro2dPnt) * (size_t)capacity);
    return sp->pts != nullptr;
}

void SortedPointsFree(SortedPoints *sp)
{
    std::free(sp->pts);
    *sp = SortedPoints{nullptr, 0};
}

void SortedPointsAdd(SortedPoints *sp, const double p[2])
{
    Pnt2dCopy(sp->pts[sp->n++], p);
}

void SortedPointsSort(SortedPoints *sp)
{
    std::qsort(sp->pts, (size_t)sp->n, sizeof(Pro2dPnt), PointCompare);
}

int SortedPointsOn(const SortedPoints *sp, const double p[2])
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

// ---------------------------------------------------------------------------------------------
// LeastKeyTree
//
// node[1] is the root, node[n]'s children are node[2n] and node[2n + 1], and the leaf of place
// i is node[leaves + i]: i itself, or -1 once the place is settled and for the leaves beyond
// the last place.

namespace {

// The better of two places: the one of the smaller key, the earlier one of equal keys; -1 is
// no place.
int Better(const LeastKeyTree *tree, int a, int b)
{
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return tree->key[b] < tree->key[a] || (tree->key[b] == tree->key[a] && b < a) ? b : a;
}

// The nodes above the leaf of place, after it or its key changed.
void Update(LeastKeyTree *tree, int place)
{
    for (int n = (tree->leaves + place) / 2; n >= 1; n /= 2)
        tree->node[n] = Better(tree, tree->node[2 * n], tree->node[2 * n + 1]);
}

}  // namespace

bool LeastKeyTreeInit(LeastKeyTree *tree, int count)
{
    *tree = LeastKeyTree{nullptr, nullptr, 1, count};
    while (tree->leaves < count)
        tree->leaves *= 2;
    tree->key = (int64_t *)std::malloc(sizeof(int64_t) * (size_t)count);
    tree->node = (int *)std::malloc(sizeof(int) * 2 * (size_t)tree->leaves);
    if (tree->key == nullptr || tree->node == nullptr) {
        LeastKeyTreeFree(tree);
        return false;
    }
    return true;
}

void LeastKeyTreeFree(LeastKeyTree *tree)
{
    std::free(tree->key);
    std::free(tree->node);
    *tree = LeastKeyTree{nullptr, nullptr, 1, 0};
}

void LeastKeyTreeBuild(LeastKeyTree *tree)
{
    for (int i = 0; i < tree->leaves; i++)
        tree->node[tree->leaves + i] = i < tree->count ? i : -1;
    for (int n = tree->leaves - 1; n >= 1; n--)
        tree->node[n] = Better(tree, tree->node[2 * n], tree->node[2 * n + 1]);
}

int LeastKeyTreeLeastFrom(const LeastKeyTree *tree, int from)
{
    int best = -1;
    int lo = from + tree->leaves;
    int hi = tree->count - 1 + tree->leaves;
    while (lo <= hi) {
        if (lo % 2 == 1)
            best = Better(tree, best, tree->node[lo++]);
        if (hi % 2 == 0)
            best = Better(tree, best, tree->node[hi--]);
        lo /= 2;
        hi /= 2;
    }
    return best;
}

void LeastKeyTreeSwap(LeastKeyTree *tree, int a, int b)
{
    std::swap(tree->key[a], tree->key[b]);
    Update(tree, a);
    Update(tree, b);
}

void LeastKeyTreeSettle(LeastKeyTree *tree, int place)
{
    tree->node[tree->leaves + place] = -1;
    Update(tree, place);
}

}  // namespace bspline_internal
