// Outlines for the converter benchmarks and the entity dump: every glyph of a font file
// (cleaned for its kind, as the text data cleans it) and big synthetic glyphs of up to 65535
// points, each shaped to stress one part of the conversion: long runs that all merge, strokes
// that meet in one point, lines meeting splines tangentially (marks and the sort), strokes that
// join out of their order, random strokes, and one TrueType contour of many points.
#pragma once

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fontlib/ttf.h"
#include "vy_text.h"

namespace bench_glyphs {

struct Outline {
    std::string name;
    std::vector<int32_t> ends;
    std::vector<TTF_POINT> points;
    TTF_GlyphData glyph{};
    TTF_GlyphData *g()
    {
        glyph.numEndPts = (int32_t)ends.size();
        glyph.endPts = ends.data();
        glyph.points = points.data();
        return &glyph;
    }
    void point(double x, double y, bool on) { points.push_back({(int32_t)std::lround(x), (int32_t)std::lround(y), on ? 1 : 0}); }
    void end() { ends.push_back((int32_t)points.size() - 1); }
};

// Every glyph of the font that has an outline, cleaned for its font kind.
inline std::vector<Outline> FontOutlines(const std::string &path, bool truetype)
{
    std::vector<Outline> list;
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return list;
    TTF_Font font{};
    if (!TTF_initialize(&font, path.c_str()))
        return list;
    const int n = TTF_getNumGlyphs(&font);
    for (int i = 0; i < n; i++) {
        TTF_GlyphData raw{};
        if (!TTF_getGlyphByIndex(&font, (uint16_t)i, &raw))
            continue;
        if (raw.numEndPts > 0) {
            Outline o;
            o.name = "glyph " + std::to_string(i);
            o.glyph = raw;
            o.ends.assign(raw.endPts, raw.endPts + raw.numEndPts);
            o.points.assign(raw.points, raw.points + raw.endPts[raw.numEndPts - 1] + 1);
            if (truetype)
                TTFOutlineClean(o.g());
            else
                LineFontOutlineClean(o.g());
            o.ends.resize(o.glyph.numEndPts);
            if (!o.ends.empty())
                list.push_back(std::move(o));
        }
        TTF_freeGlyphData(&raw);
    }
    TTF_done(&font);
    return list;
}

// The shapes of the synthetic glyphs.
enum Shape {
    LINE_RUN,      // one stroke of collinear on-curve points: every line merges into one
    CURVE_RUN,     // one stroke of on, off, on ... on a wide arc: every spline merges into one
    STAR,          // two-point strokes from one centre in distinct directions: nothing merges
    TANGENT_CHAIN, // one stroke of a line, a spline, a line ... each continuing the other: marks
    SHUFFLED,      // two-point strokes of one straight line, given in a scrambled order
    RANDOM,        // strokes of random points on a small grid, on and off the curve
    TRUETYPE_RING, // one closed TrueType contour of on and off points on a circle
};
inline const char *ShapeName(int shape)
{
    static const char *names[] = {"line_run", "curve_run", "star", "tangent_chain", "shuffled", "random", "truetype_ring"};
    return names[shape];
}
inline bool ShapeIsTrueType(int shape) { return shape == TRUETYPE_RING; }

// A synthetic glyph of about n points (at most n, n <= 65535), cleaned for its kind.
inline Outline Synthetic(int shape, int n)
{
    Outline o;
    o.name = std::string(ShapeName(shape)) + " " + std::to_string(n);
    const double pi = 3.14159265358979323846;
    switch (shape) {
    case LINE_RUN:
        for (int i = 0; i < n; i++)
            o.point(3 * i, 2 * i, true);
        o.end();
        break;
    case CURVE_RUN: {
        // Points on a circle so wide that neighbouring pieces turn by far less than 5 degrees.
        const double r = 1.0e6, step = 1.0 / r * 50;
        for (int i = 0; i < n - (n + 1) % 2; i++)
            o.point(r * std::cos(i * step), r * std::sin(i * step), i % 2 == 0);
        o.end();
        break;
    }
    case STAR:
        for (int i = 0; i + 1 < n; i += 2) {
            const double a = 2 * pi * i / n;
            o.point(0, 0, true);
            o.point(20000 * std::cos(a), 20000 * std::sin(a), true);
            o.end();
        }
        break;
    case TANGENT_CHAIN:
        // Along the x axis: a line of 2 units, then a spline whose control point lies on the
        // axis too, so every joint continues straight on.
        for (int i = 0, x = 0; i + 3 <= n; i += 3, x += 6) {
            if (i == 0)
                o.point(x, 0, true);
            o.point(x + 2, 0, true);
            o.point(x + 4, 0, false);
            o.point(x + 6, 0, true);
        }
        o.end();
        break;
    case SHUFFLED: {
        const int m = n / 2;
        uint32_t state = 12345;
        std::vector<int> order(m);
        for (int i = 0; i < m; i++)
            order[i] = i;
        for (int i = m - 1; i > 0; i--) {
            state = state * 1664525u + 1013904223u;
            std::swap(order[i], order[state % (uint32_t)(i + 1)]);
        }
        for (int k : order) {
            o.point(5 * k, 0, true);
            o.point(5 * k + 5, 0, true);
            o.end();
        }
        break;
    }
    case RANDOM: {
        uint32_t state = 987654321u;
        auto next = [&]() { return state = state * 1103515245u + 12345u, (state >> 8) % 64; };
        int left = n;
        while (left >= 2) {
            int len = 2 + (int)(next() % 6);
            if (len > left)
                len = left;
            for (int k = 0; k < len; k++)
                o.point(next() * 10, next() * 10, k == 0 || k == len - 1 || next() % 3 != 0);
            o.end();
            left -= len;
        }
        break;
    }
    case TRUETYPE_RING:
        for (int i = 0; i < n; i++) {
            const double a = 2 * pi * i / n;
            o.point(1.0e6 * std::cos(a), 1.0e6 * std::sin(a), i % 2 == 0);
        }
        o.end();
        break;
    }
    if (ShapeIsTrueType(shape))
        TTFOutlineClean(o.g());
    else
        LineFontOutlineClean(o.g());
    o.ends.resize(o.glyph.numEndPts);
    return o;
}

}  // namespace bench_glyphs
