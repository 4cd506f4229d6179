// entsheet: the glyph sheet with each glyph's sketch entities, as the add-in converts the
// outline (cleaned as the text data cleans it) into lines and splines.
//
//   entsheet [--columns N] [--em PIXELS] [--glyphs FIRST-LAST] [--text CHARS] [--png]
//            <font file> <out.svg>
//
// A font whose name ends in .ttf (any case) is converted as TrueType, any other as a line font.
// --glyphs draws only the glyph indexes FIRST to LAST; --text only the glyphs of the characters
// of CHARS (UTF-8), in that order.
//
// In each cell: the outline's points (faint); lines in blue and splines in red, neighbouring
// entities alternating between a dark and a light shade, so that a merged entity shows as one
// run of one shade; a short bar across every entity end; the spline's points as dots (its
// run's on-curve and implied points larger); a green wedge at a spline end that is tangent to
// its neighbour (TANGENCY_START, TANGENCY_END), a green ring at the start of a closed spline
// (TANGENCY_CLOSED); the entity count and the spline count under the cell's label.
#include "bspline.h"
#include "fontlib/ttf.h"
#include "sheet.h"
#include "sheetfont.h"
#include "utf8.h"
#include "vy_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

bool endsWithTtf(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".TTF";
}

// The converted entities of one glyph; the array owns them.
struct Entities {
    ProArray array = nullptr;
    ProError status = PRO_TK_NO_ERROR;
    Entities(const sheet::Glyph& g, bool truetype) {
        std::vector<int32_t> ends;
        std::vector<TTF_POINT> points;
        for (const auto& contour : g.contours) {
            for (const auto& p : contour) points.push_back({p.x, p.y, p.on ? 1 : 0});
            ends.push_back(static_cast<int32_t>(points.size()) - 1);
        }
        TTF_GlyphData o{};
        o.numEndPts = static_cast<int32_t>(ends.size());
        o.endPts = ends.empty() ? nullptr : ends.data();
        o.points = points.empty() ? nullptr : points.data();
        if (o.numEndPts > 0) {
            if (truetype) TTFOutlineClean(&o);
            else LineFontOutlineClean(&o);
        }
        ProArrayAlloc(0, sizeof(P_Pro2dEntdef), 1, &array);
        status = truetype ? TTF_GlyphData_to_Pro2dEntdefArray(&o, B_SPLINE_PRESNOST, &array)
                          : LineF_GlyphData_to_Pro2dEntdefArray(&o, B_SPLINE_PRESNOST, &array);
    }
    ~Entities() {
        for (int i = 0; i < size(); ++i) ZOK_Pro2dEntdefFree((*this)[i]);
        ProArrayFree(&array);
    }
    int size() const {
        int n = 0;
        if (ProArraySizeGet(array, &n) != PRO_TK_NO_ERROR) return 0;
        return n;
    }
    Pro2dEntdef* operator[](int i) const { return static_cast<P_Pro2dEntdef*>(array)[i]; }
};

std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

// A smooth curve through the points (Catmull-Rom as cubic pieces), as a CAD spline interpolates.
std::string splinePath(const Pro2dSplinedef* s, const sheet::Cell& c) {
    const int n = s->n_points;
    auto P = [&](int i, int k) {
        i = std::clamp(i, 0, n - 1);
        return k == 0 ? c.px(s->point_arr[i][0]) : c.py(s->point_arr[i][1]);
    };
    std::string d = "M" + num(P(0, 0)) + "," + num(P(0, 1));
    for (int i = 0; i + 1 < n; ++i) {
        double c1x = P(i, 0) + (P(i + 1, 0) - P(i - 1, 0)) / 6, c1y = P(i, 1) + (P(i + 1, 1) - P(i - 1, 1)) / 6;
        double c2x = P(i + 1, 0) - (P(i + 2, 0) - P(i, 0)) / 6, c2y = P(i + 1, 1) - (P(i + 2, 1) - P(i, 1)) / 6;
        d += " C" + num(c1x) + "," + num(c1y) + " " + num(c2x) + "," + num(c2y) + " " + num(P(i + 1, 0)) + "," +
             num(P(i + 1, 1));
    }
    return d;
}

// A bar across the entity at p, whose direction there is (dx, dy) in pixels.
void endBar(sheet::Svg& svg, double x, double y, double dx, double dy, double half) {
    double len = std::hypot(dx, dy);
    if (len < 1e-9) return;
    double nx = -dy / len * half, ny = dx / len * half;
    svg.line(x - nx, y - ny, x + nx, y + ny, "#222222", 1.0);
}

// A wedge pointing from p into the entity along (dx, dy).
void tangentMark(sheet::Svg& svg, double x, double y, double dx, double dy, double size) {
    double len = std::hypot(dx, dy);
    if (len < 1e-9) return;
    double ux = dx / len, uy = dy / len;
    std::string d = "M" + num(x) + "," + num(y) + " L" + num(x + ux * size * 2 - uy * size) + "," +
                    num(y + uy * size * 2 + ux * size) + " L" + num(x + ux * size * 2 + uy * size) + "," +
                    num(y + uy * size * 2 - ux * size) + " Z";
    svg.path(d, "#1a9a3a", 1.4);
}

class EntityLayer : public sheet::Layer {
public:
    explicit EntityLayer(bool truetype) : truetype_(truetype) {}
    void draw(const sheet::Font&, const sheet::Glyph& g, const sheet::Cell& c, sheet::Svg& svg) const override {
        Entities ents(g, truetype_);
        const int n = ents.size();
        // Thin enough at any size that the spline points stay visible on the curve.
        const double width = std::clamp(c.scale * 14, 1.2, 2.2);
        int splines = 0;
        for (int i = 0; i < n; ++i) {
            const Pro2dEntdef* e = ents[i];
            const bool dark = i % 2 == 0;
            if (e->type == ENTTYPE_LINE) {
                auto* l = reinterpret_cast<const Pro2dLinedef*>(e);
                double x1 = c.px(l->end1[0]), y1 = c.py(l->end1[1]), x2 = c.px(l->end2[0]), y2 = c.py(l->end2[1]);
                svg.line(x1, y1, x2, y2, dark ? "#1548b0" : "#6aa0ee", width);
                endBar(svg, x1, y1, x2 - x1, y2 - y1, 3);
                endBar(svg, x2, y2, x2 - x1, y2 - y1, 3);
            } else if (e->type == ENTTYPE_SPLINE) {
                auto* s = reinterpret_cast<const Pro2dSplinedef*>(e);
                ++splines;
                if (s->n_points < 2) continue;
                svg.path(splinePath(s, c), dark ? "#b02020" : "#f08a7a", width);
                for (int k = 0; k < s->n_points; ++k) {
                    bool knot = k % (B_SPLINE_PRESNOST + 1) == 0;
                    svg.circle(c.px(s->point_arr[k][0]), c.py(s->point_arr[k][1]), knot ? width * 0.8 + 0.4 : width * 0.45 + 0.25,
                               knot ? "#5a0000" : "#ffffff", "#5a0000");
                }
                const int m = s->n_points - 1;
                double sx = c.px(s->point_arr[0][0]), sy = c.py(s->point_arr[0][1]);
                double ex = c.px(s->point_arr[m][0]), ey = c.py(s->point_arr[m][1]);
                double sdx = c.px(s->point_arr[1][0]) - sx, sdy = c.py(s->point_arr[1][1]) - sy;
                double edx = ex - c.px(s->point_arr[m - 1][0]), edy = ey - c.py(s->point_arr[m - 1][1]);
                endBar(svg, sx, sy, sdx, sdy, 3);
                endBar(svg, ex, ey, edx, edy, 3);
                if (s->tangency_type == TANGENCY_CLOSED) {
                    svg.circle(sx, sy, 3.2, "none", "#1a9a3a");
                } else {
                    if (s->tangency_type & TANGENCY_START) tangentMark(svg, sx, sy, sdx, sdy, 2.5);
                    if (s->tangency_type & TANGENCY_END) tangentMark(svg, ex, ey, -edx, -edy, 2.5);
                }
            }
        }
        std::string note = std::to_string(n) + " ent, " + std::to_string(splines) + " spl";
        if (ents.status != PRO_TK_NO_ERROR) note += " status " + std::to_string(ents.status);
        svg.text(c.left + 3, c.top + c.height - 3, note, 7, ents.status ? "#d00000" : "#555555");
    }

private:
    bool truetype_;
};

class FaintPointLayer : public sheet::Layer {
public:
    void draw(const sheet::Font&, const sheet::Glyph& g, const sheet::Cell& c, sheet::Svg& svg) const override {
        for (const auto& contour : g.contours)
            for (const auto& p : contour)
                svg.circle(c.px(p.x), c.py(p.y), 1.6, p.on ? "#c8c8c8" : "none", "#c0c0c0");
    }
};

// The glyphs to draw: those of the index range, or those of the characters of text in order.
void selectGlyphs(sheet::Font& font, int first, int last, const std::string& text) {
    std::vector<sheet::Glyph> chosen;
    if (!text.empty()) {
        for (uint32_t ch : tools::utf8CodePoints(text))
            for (const auto& g : font.glyphs)
                if (std::find(g.codes.begin(), g.codes.end(), ch) != g.codes.end()) {
                    chosen.push_back(g);
                    break;
                }
    } else {
        for (const auto& g : font.glyphs)
            if (g.index >= first && g.index <= last) chosen.push_back(g);
    }
    font.glyphs = std::move(chosen);
}

int bad(const std::string& what, const std::string& given) { return sheet::optionFault("entsheet", what, given); }

int usage() {
    std::cerr << "usage: entsheet [--columns N] [--em PIXELS] [--glyphs FIRST-LAST] [--text CHARS] [--png]\n"
                 "                <font file> <out.svg>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    sheet::Options options;
    bool png = false;
    int first = 0, last = 1 << 30;
    std::string text;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const bool value = i + 1 < argc;
        if (a == "--png") png = true;
        else if (a == "--columns" && value) {
            if (!sheet::parseCount(argv[++i], 1, 1000, options.columns)) return bad("--columns takes a whole number from 1 to 1000", argv[i]);
        } else if (a == "--em" && value) {
            if (!sheet::parsePixels(argv[++i], options.emPixels)) return bad("--em takes pixels above 0 up to 10000", argv[i]);
        } else if (a == "--text" && value) {
            text = argv[++i];
            const std::string problem = sheet::utf8Problem("--text", text);
            if (!problem.empty()) return bad(problem, "");
        } else if (a == "--glyphs" && value) {
            if (!sheet::parseGlyphRange(argv[++i], first, last))
                return bad("--glyphs takes FIRST-LAST, glyph indexes from 0 to 65535", argv[i]);
        } else if (a.rfind("--", 0) == 0) return usage();
        else args.push_back(a);
    }
    if (args.size() != 2) return usage();

    sheet::Font font;
    sheet::loadFont(args[0], font, "entsheet");
    if (font.glyphs.empty()) {
        std::cerr << "entsheet: cannot read '" << args[0] << "'\n";
        return 1;
    }
    font.title += "  converted into sketch entities";
    selectGlyphs(font, first, last, text);

    // The converters write their log to standard output.
    std::fflush(stdout);
    int saved = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    std::vector<std::unique_ptr<sheet::Layer>> layers;
    layers.push_back(std::make_unique<sheet::MetricsLayer>());
    layers.push_back(std::make_unique<FaintPointLayer>());
    layers.push_back(std::make_unique<EntityLayer>(endsWithTtf(args[0])));
    layers.push_back(std::make_unique<sheet::LabelLayer>());
    std::string document = sheet::render(font, layers, options);
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);

    std::ofstream f(args[1], std::ios::binary | std::ios::trunc);
    f << document;
    f.close();
    if (!f) {
        std::cerr << "entsheet: cannot write '" << args[1] << "'\n";
        return 1;
    }
    if (png) {
        std::string out = args[1];
        if (out.size() > 4 && out.substr(out.size() - 4) == ".svg") out.resize(out.size() - 4);
        out += ".png";
        if (!sheet::svgToPng(args[1], out)) std::cerr << "entsheet: no PNG (rsvg-convert failed or is not installed)\n";
    }
    return 0;
}
