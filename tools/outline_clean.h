// The clean-up that the text data applies to a glyph outline before it is converted into sketch
// entities, for the tools and tests that convert outlines on their own: repeated points
// collapse to their first (which becomes on-curve); a TrueType contour loses a last point equal
// to its first, and contours of fewer than three points go; a line-font stroke of a single
// point goes. Works in place; the point array keeps its size.
#pragma once

#include "fontlib/ttf.h"

namespace outline_clean {

inline bool equal(const TTF_POINT& a, const TTF_POINT& b) { return a.x == b.x && a.y == b.y; }

inline int contourFirst(const TTF_GlyphData* g, int c) { return c == 0 ? 0 : g->endPts[c - 1] + 1; }

// Removes point k: the points after it move down, every contour end at or after it falls by 1.
inline void removePoint(TTF_GlyphData* g, int k) {
    const int last = g->endPts[g->numEndPts - 1];
    for (int i = k; i < last; ++i) g->points[i] = g->points[i + 1];
    for (int c = 0; c < g->numEndPts; ++c)
        if (g->endPts[c] >= k) --g->endPts[c];
}

inline void removeContour(TTF_GlyphData* g, int c) {
    const int first = contourFirst(g, c);
    for (int n = g->endPts[c] - first + 1; n > 0; --n) removePoint(g, first);
    for (int k = c; k + 1 < g->numEndPts; ++k) g->endPts[k] = g->endPts[k + 1];
    --g->numEndPts;
}

inline void collapseRepeats(TTF_GlyphData* g, int c) {
    int i = contourFirst(g, c) + 1;
    while (i <= g->endPts[c]) {
        if (equal(g->points[i - 1], g->points[i])) {
            g->points[i - 1].onCurve = 1;
            removePoint(g, i);
        } else {
            ++i;
        }
    }
}

inline void trueType(TTF_GlyphData* g) {
    for (int c = 0; c < g->numEndPts; ++c) {
        collapseRepeats(g, c);
        const int first = contourFirst(g, c);
        if (g->endPts[c] >= first && equal(g->points[first], g->points[g->endPts[c]])) removePoint(g, g->endPts[c]);
    }
    int c = 0;
    while (c < g->numEndPts) {
        if (g->endPts[c] - contourFirst(g, c) >= 2) ++c;
        else removeContour(g, c);
    }
}

inline void lineFont(TTF_GlyphData* g) {
    for (int c = 0; c < g->numEndPts; ++c) collapseRepeats(g, c);
    int c = 0;
    while (c < g->numEndPts) {
        if (g->endPts[c] == contourFirst(g, c)) removeContour(g, c);
        else ++c;
    }
}

}  // namespace outline_clean
