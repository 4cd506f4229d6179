#pragma once

// Small helpers for the add-in's unit tests: entity records, an owning entity array, and a
// capture of the log (standard output).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>

#include "ProToolkit.h"
#include "ent2d.h"
#include "fontlib/ttf.h"
#include "vy_text.h"
#include <vector>

namespace vyxtest {

inline Pro2dLinedef *MakeLine(double x1, double y1, double x2, double y2)
{
    const double polygon[2][2] = {{x1, y1}, {x2, y2}};
    Pro2dLinedef *l = nullptr;
    EXPECT_EQ(ZOK_Pro2dLinedefAlloc(polygon, &l), PRO_TK_NO_ERROR);
    return l;
}

inline Pro2dSplinedef *MakeSpline(std::initializer_list<std::pair<double, double>> points)
{
    Pro2dSplinedef *s = nullptr;
    EXPECT_EQ(ZOK_Pro2dSplinedefAlloc((int)points.size(), &s), PRO_TK_NO_ERROR);
    int i = 0;
    for (auto &p : points) {
        s->point_arr[i][0] = p.first;
        s->point_arr[i][1] = p.second;
        i++;
    }
    return s;
}

// A host array of entity pointers that owns its entities.
struct EntArray {
    ProArray array = nullptr;
    EntArray() { EXPECT_EQ(ProArrayAlloc(0, sizeof(P_Pro2dEntdef), 1, &array), PRO_TK_NO_ERROR); }
    ~EntArray()
    {
        if (array == nullptr)
            return;
        int n = 0;
        ProArraySizeGet(array, &n);
        for (int i = 0; i < n; i++)
            ZOK_Pro2dEntdefFree(((P_Pro2dEntdef *)array)[i]);
        ProArrayFree(&array);
    }
    EntArray(const EntArray &) = delete;
    EntArray &operator=(const EntArray &) = delete;
    void Add(Pro2dEntdef *e) { EXPECT_EQ(ProArrayObjectAdd(&array, PRO_VALUE_UNUSED, 1, &e), PRO_TK_NO_ERROR); }
    int Size() const
    {
        int n = -1;
        EXPECT_EQ(ProArraySizeGet(array, &n), PRO_TK_NO_ERROR);
        return n;
    }
    Pro2dEntdef *operator[](int i) const { return ((P_Pro2dEntdef *)array)[i]; }
};

// Captures what the log (standard output) receives while it lives.
class LogCapture {
public:
    LogCapture()
    {
        std::fflush(stdout);
        testing::internal::CaptureStdout();
    }
    ~LogCapture()
    {
        if (!done_)
            Text();
    }
    std::string Text()
    {
        if (!done_) {
            std::fflush(stdout);
            text_ = testing::internal::GetCapturedStdout();
            done_ = true;
        }
        return text_;
    }

private:
    bool done_ = false;
    std::string text_;
};

// An outline built point by point: each contour a list of (x, y, on-curve).
struct OutlinePoint {
    int x, y, on;
};

struct Outline {
    std::vector<int32_t> ends;
    std::vector<TTF_POINT> points;
    TTF_GlyphData glyph{};

    Outline(std::initializer_list<std::vector<OutlinePoint>> contours)
    {
        for (auto &c : contours) {
            for (auto &p : c)
                points.push_back(TTF_POINT{p.x, p.y, p.on});
            ends.push_back((int32_t)points.size() - 1);
        }
        glyph.numEndPts = (int32_t)ends.size();
        glyph.endPts = ends.empty() ? nullptr : ends.data();
        glyph.points = points.empty() ? nullptr : points.data();
    }
    // A copy of an outline read from a font, with its other fields.
    explicit Outline(const TTF_GlyphData &o) : glyph(o)
    {
        if (o.numEndPts > 0) {
            ends.assign(o.endPts, o.endPts + o.numEndPts);
            points.assign(o.points, o.points + o.endPts[o.numEndPts - 1] + 1);
        }
    }
    // The outline's arrays point into this record's own vectors; it has as many contours as
    // ends holds.
    TTF_GlyphData *g()
    {
        glyph.numEndPts = (int32_t)ends.size();
        glyph.endPts = ends.empty() ? nullptr : ends.data();
        glyph.points = points.empty() ? nullptr : points.data();
        return &glyph;
    }
    // Cleans the outline with the text data's clean-up for its font kind; the contours that it
    // drops leave ends too.
    void Clean(bool truetype)
    {
        if (g()->numEndPts == 0)
            return;
        if (truetype)
            TTFOutlineClean(&glyph);
        else
            LineFontOutlineClean(&glyph);
        ends.resize(glyph.numEndPts);
    }
};

// "l" for a line, "s<tangency>" for a spline, one blank after each.
inline std::string Summary(const EntArray &a)
{
    std::string s;
    for (int i = 0; i < a.Size(); i++) {
        const Pro2dEntdef *e = a[i];
        if (e->type == ENTTYPE_SPLINE)
            s += "s" + std::to_string(((const Pro2dSplinedef *)e)->tangency_type) + " ";
        else if (e->type == ENTTYPE_LINE)
            s += "l ";
        else
            s += "? ";
    }
    return s;
}

}  // namespace vyxtest
