// Properties of the converted entities on every glyph of real fonts: TrueType contours stay
// closed, splines pass exactly through their runs' on-curve and implied points, no entity is
// degenerate, no contour yields more entities than on-curve points, every line-font stroke end
// that no other stroke shares stays an entity end, and no coordinate is NaN.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "../fontlib/sfnt_builder.h"
#include "bspline.h"
#include "source_test_util.h"
#include "transform.h"

#ifndef VYX_SOURCE_ROOT
#define VYX_SOURCE_ROOT "."
#endif

namespace {

using vyxtest::EntArray;

// Sends standard output (the converters' log, the font library's component lists) to
// /dev/null while it lives.
class StdoutSilence {
public:
    StdoutSilence()
    {
        std::fflush(stdout);
        saved_ = dup(1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~StdoutSilence()
    {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }

private:
    int saved_;
};

bool FileExists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

using vyxtest::Outline;

// The contours of a cleaned outline, each as a glyph of its own.
std::vector<Outline> Contours(const TTF_GlyphData &o)
{
    std::vector<Outline> list;
    int first = 0;
    for (int c = 0; c < o.numEndPts; c++) {
        Outline one{};
        one.points.assign(o.points + first, o.points + o.endPts[c] + 1);
        one.ends.push_back((int32_t)one.points.size() - 1);
        list.push_back(std::move(one));
        first = o.endPts[c] + 1;
    }
    return list;
}

bool Same(const double *a, const double *b)
{
    return a[0] == b[0] && a[1] == b[1];
}

// Every entity point is finite and lies within the box of the outline's points (the samples of
// a quadratic lie within the hull of its controls); no line has equal ends; no spline has
// fewer than two points.
std::string CheckEntities(const EntArray &a, const std::vector<TTF_POINT> &pts)
{
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (auto &p : pts) {
        lo[0] = std::min(lo[0], (double)p.x);
        lo[1] = std::min(lo[1], (double)p.y);
        hi[0] = std::max(hi[0], (double)p.x);
        hi[1] = std::max(hi[1], (double)p.y);
    }
    auto inside = [&](const double *q) {
        return std::isfinite(q[0]) && std::isfinite(q[1]) && q[0] >= lo[0] - 1e-9 && q[0] <= hi[0] + 1e-9 &&
               q[1] >= lo[1] - 1e-9 && q[1] <= hi[1] + 1e-9;
    };
    for (int i = 0; i < a.Size(); i++) {
        const Pro2dEntdef *e = a[i];
        if (e == nullptr)
            return "null entity " + std::to_string(i);
        if (e->type == ENTTYPE_LINE) {
            auto *l = (const Pro2dLinedef *)e;
            if (!inside(l->end1) || !inside(l->end2))
                return "line " + std::to_string(i) + " leaves the outline's box or is not finite";
            if (Pnt2dEqual(l->end1, l->end2))
                return "zero-length line " + std::to_string(i);
        } else if (e->type == ENTTYPE_SPLINE) {
            auto *s = (const Pro2dSplinedef *)e;
            if (s->n_points < 2)
                return "spline " + std::to_string(i) + " of fewer than two points";
            for (int k = 0; k < s->n_points; k++)
                if (!inside(s->point_arr[k]))
                    return "spline " + std::to_string(i) + " point " + std::to_string(k) + " off the box";
        } else {
            return "entity of type " + std::to_string(e->type);
        }
    }
    return "";
}

// The properties of one TrueType contour converted on its own.
std::string CheckTrueTypeContour(Outline &contour, const EntArray &a)
{
    const std::vector<TTF_POINT> &pts = contour.points;
    const int n = (int)pts.size();
    int on = 0;
    for (auto &p : pts)
        on += p.onCurve ? 1 : 0;
    const int count = a.Size();
    if (count < 1)
        return "no entity";
    if (count > std::max(on, 1))
        return std::to_string(count) + " entities from " + std::to_string(on) + " on-curve points";
    std::string bad = CheckEntities(a, pts);
    if (!bad.empty())
        return bad;
    for (int i = 0; i < count; i++) {
        const double *end = ZOK_Pro2dEntdefEndPoint(a[i]);
        double e[2] = {end[0], end[1]};
        const double *start = ZOK_Pro2dEntdefStartPoint(a[(i + 1) % count]);
        if (!Same(e, start))
            return "entity " + std::to_string(i) + " does not end where the next starts";
    }
    // The points a spline must pass through: on-curve points and the implied points between
    // neighbouring control points.
    std::vector<std::array<double, 2>> knots;
    for (int i = 0; i < n; i++) {
        const TTF_POINT &p = pts[i], &q = pts[(i + 1) % n];
        if (p.onCurve)
            knots.push_back({(double)p.x, (double)p.y});
        if (!p.onCurve && !q.onCurve)
            knots.push_back({((double)p.x + (double)q.x) * 0.5, ((double)p.y + (double)q.y) * 0.5});
    }
    auto isKnot = [&](const double *q) {
        for (auto &k : knots)
            if (k[0] == q[0] && k[1] == q[1])
                return true;
        return false;
    };
    std::vector<std::array<double, 2>> reached;
    for (int i = 0; i < count; i++) {
        const Pro2dEntdef *e = a[i];
        if (e->type == ENTTYPE_LINE) {
            auto *l = (const Pro2dLinedef *)e;
            if (!isKnot(l->end1) || !isKnot(l->end2))
                return "line " + std::to_string(i) + " ends off the outline's points";
            reached.push_back({l->end1[0], l->end1[1]});
            continue;
        }
        auto *s = (const Pro2dSplinedef *)e;
        if ((s->n_points - 1) % (B_SPLINE_PRESNOST + 1) != 0)
            return "spline " + std::to_string(i) + " has " + std::to_string(s->n_points) + " points";
        for (int k = 0; k < s->n_points; k += B_SPLINE_PRESNOST + 1) {
            if (!isKnot(s->point_arr[k]))
                return "spline " + std::to_string(i) + " misses its run's point at " + std::to_string(k);
            reached.push_back({s->point_arr[k][0], s->point_arr[k][1]});
        }
    }
    // Every on-curve point of the contour stays on it, except the joint of two lines that were
    // merged (both its neighbours on-curve).
    for (int i = 0; i < n; i++) {
        const TTF_POINT &p = pts[i];
        if (!p.onCurve)
            continue;
        bool found = false;
        for (auto &r : reached)
            found = found || (r[0] == p.x && r[1] == p.y);
        if (!found && pts[(i + n - 1) % n].onCurve && pts[(i + 1) % n].onCurve)
            continue;
        if (!found)
            return "on-curve point (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") lost";
    }
    return "";
}

// The properties of a converted line-font glyph.
std::string CheckLineFontGlyph(Outline &glyph, const EntArray &a)
{
    const TTF_GlyphData *g = glyph.g();
    std::string bad = CheckEntities(a, glyph.points);
    if (!bad.empty())
        return bad;
    // Runs and stroke ends as the conversion sees them.
    int runs = 0;
    std::vector<std::array<double, 2>> run_ends;  // both ends of every run
    std::vector<std::array<double, 2>> stroke_ends;
    int first = 0;
    for (int c = 0; c < g->numEndPts; c++) {
        int last = g->endPts[c];
        int s = first, last_on = -1;
        for (int e = first + 1; e <= last; e++) {
            if (!g->points[e].onCurve)
                continue;
            runs++;
            run_ends.push_back({(double)g->points[s].x, (double)g->points[s].y});
            run_ends.push_back({(double)g->points[e].x, (double)g->points[e].y});
            s = e;
            last_on = e;
        }
        if (last_on >= 0) {
            stroke_ends.push_back({(double)g->points[first].x, (double)g->points[first].y});
            stroke_ends.push_back({(double)g->points[last_on].x, (double)g->points[last_on].y});
        }
        first = last + 1;
    }
    if (a.Size() > runs)
        return std::to_string(a.Size()) + " entities from " + std::to_string(runs) + " runs";
    if (runs > 0 && a.Size() == 0)
        return "no entity from " + std::to_string(runs) + " runs";
    // Lines stand before splines.
    for (int i = 1; i < a.Size(); i++)
        if (a[i - 1]->type == ENTTYPE_SPLINE && a[i]->type == ENTTYPE_LINE)
            return "a line after a spline at " + std::to_string(i);
    for (auto &end : stroke_ends) {
        int shared = 0;
        for (auto &r : run_ends)
            shared += Pnt2dEqual(r.data(), end.data());
        bool found = false;
        for (int i = 0; i < a.Size() && !found; i++) {
            double s[2], e[2];
            Pnt2dCopy(s, ZOK_Pro2dEntdefStartPoint(a[i]));
            Pnt2dCopy(e, ZOK_Pro2dEntdefEndPoint(a[i]));
            found = Pnt2dEqual(s, end.data()) || Pnt2dEqual(e, end.data());
        }
        // Only where two run ends meet can a joint be merged away.
        if (!found && shared == 1)
            return "stroke end (" + std::to_string(end[0]) + ", " + std::to_string(end[1]) + ") is no entity end";
    }
    return "";
}

struct FontCase {
    const char *path;
    bool truetype;
};

void PrintTo(const FontCase &fc, std::ostream *os)
{
    *os << fc.path;
}

class FontProperties : public testing::TestWithParam<FontCase> {};

// A small font written by the test, the case without a path: glyphs whose handling only the
// large installed fonts showed before, so that a machine without them checks it too.
// Glyph 1: two contours. The first one's last point joins two splines at a corner of 45
// degrees with the control point at the contour's start, while the second contour's first
// point lies straight on from it. Glyph 2: a ring of two closed splines.
class BuiltFont {
public:
    BuiltFont()
    {
        sfnt::FontBuilder b;
        b.addGlyph(sfnt::simpleGlyph({{{-100, 100, false}, {0, 0}, {100, 0, false}, {100, 100}, {50, 200, false},
                                       {0, 200}},
                                      {{-200, 200}, {-300, 200}, {-300, 300}}}),
                   400, 0);
        b.addGlyph(sfnt::simpleGlyph({{{100, 0}, {100, 100, false}, {-100, 100, false}, {-100, 0},
                                       {-100, -100, false}, {100, -100, false}},
                                      {{50, 0}, {50, -50, false}, {-50, -50, false}, {-50, 0}, {-50, 50, false},
                                       {50, 50, false}}}),
                   300, 0);
        path_ = (std::filesystem::temp_directory_path() / ("vyx_built_font_" + std::to_string(getpid()) + ".ttf"))
                    .string();
        b.write(path_);
    }
    ~BuiltFont() { std::remove(path_.c_str()); }
    const std::string &Path() const { return path_; }

private:
    std::string path_;
};

TEST_P(FontProperties, EveryGlyph)
{
    const FontCase fc = GetParam();
    std::string path = fc.path;
    std::optional<BuiltFont> built;
    if (path.empty())
        path = built.emplace().Path();
    else if (path[0] != '/')
        path = std::string(VYX_SOURCE_ROOT) + "/" + path;
    if (!FileExists(path))
        GTEST_SKIP() << path << " is not installed (or not yet built)";

    std::vector<std::string> failures;
    int glyphs = 0, entities = 0, contours = 0;
    {
        StdoutSilence silence;
        TTF_Font font{};
        ASSERT_TRUE(TTF_initialize(&font, path.c_str()));
        const int n = TTF_getNumGlyphs(&font);
        for (int gi = 0; gi < n; gi++) {
            TTF_GlyphData raw{};
            if (!TTF_getGlyphByIndex(&font, (uint16_t)gi, &raw)) {
                failures.push_back("glyph " + std::to_string(gi) + " cannot be read");
                continue;
            }
            Outline o(raw);
            TTF_freeGlyphData(&raw);
            glyphs++;
            o.Clean(fc.truetype);

            EntArray whole;
            ProError status = fc.truetype
                                  ? TTF_GlyphData_to_Pro2dEntdefArray(o.g(), B_SPLINE_PRESNOST, &whole.array)
                                  : LineF_GlyphData_to_Pro2dEntdefArray(o.g(), B_SPLINE_PRESNOST, &whole.array);
            if (status != PRO_TK_NO_ERROR) {
                failures.push_back("glyph " + std::to_string(gi) + ": status " + std::to_string(status));
                continue;
            }
            entities += whole.Size();
            std::string bad;
            if (fc.truetype) {
                // Each contour converts on its own exactly as within the glyph.
                int at = 0;
                for (auto &contour : Contours(*o.g())) {
                    contours++;
                    EntArray one;
                    TTF_GlyphData_to_Pro2dEntdefArray(contour.g(), B_SPLINE_PRESNOST, &one.array);
                    bad = CheckTrueTypeContour(contour, one);
                    for (int i = 0; bad.empty() && i < one.Size(); i++, at++) {
                        if (at >= whole.Size() || whole[at]->type != one[i]->type ||
                            !Same(ZOK_Pro2dEntdefStartPoint(whole[at]), ZOK_Pro2dEntdefStartPoint(one[i])))
                            bad = "the glyph's entities differ from its contours' own";
                    }
                    if (!bad.empty()) {
                        bad = "contour " + std::to_string(contours) + ": " + bad;
                        break;
                    }
                }
                if (bad.empty() && at != whole.Size())
                    bad = "more entities than its contours make";
            } else {
                contours += o.glyph.numEndPts;
                bad = CheckLineFontGlyph(o, whole);
            }
            if (!bad.empty())
                failures.push_back("glyph " + std::to_string(gi) + ": " + bad);
        }
        TTF_done(&font);
    }
    for (size_t i = 0; i < failures.size() && i < 20; i++)
        ADD_FAILURE() << path << ": " << failures[i];
    EXPECT_TRUE(failures.empty()) << failures.size() << " glyphs fail";
    EXPECT_GT(glyphs, 0);
    EXPECT_GT(entities, 0);
    std::printf("%s: %d glyphs, %d contours or strokes, %d entities\n", path.c_str(), glyphs, contours, entities);
}

const FontCase kFonts[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", true},
    {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", true},
    {"/usr/share/fonts/truetype/freefont/FreeSerif.ttf", true},
    {"fonts/csnn.nlf", false},
    {"fonts/hershey-simplex.nlf", false},
    {"", true},
};

std::string FontName(const testing::TestParamInfo<FontCase> &info)
{
    static const char *const names[] = {"DejaVuSans", "LiberationSans", "FreeSerif", "csnn", "HersheySimplex", "Built"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontProperties, testing::ValuesIn(kFonts), FontName);

}  // namespace
