// textsheet: a whole line of lettering built and placed by the add-in's text data and text
// transformation, drawn in one panel per setting: straight, on a positive and a negative radius,
// deformed onto both, sheared +30 and -30, rotated, justified left, centre and right, spacing
// -50 and 100. Writes SVG, and PNG when rsvg-convert is installed.
//
//   textsheet FONT_FILE OUT.svg [TEXT]
//
// The font file may lie anywhere; its directory stands in for the fonts directory.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ProToolkit.h"
#include "ent2d.h"
#include "host.h"
#include "sheet.h"
#include "sheetfont.h"
#include "status.h"
#include "transform.h"
#include "vy_text.h"

namespace {

// The table in main fills this by position, so the member order is part of its meaning: in
// {"spacing -50", 0, 0, 0, 0, -50, ...} the sixth value lands in spacing, after caption, radius,
// shear, rotation and deform.
struct Setting {
    std::string caption;
    // A radius of 0 means a straight line; its sign is kept for the transformation, while the
    // panel's guide circle uses the absolute value. The rotation is in degrees.
    double radius = 0, shear = 0, rotation = 0;
    int deform = 0, spacing = 0, justify = TEXT_JUSTIFY_LEFT;
    double size = 5.0;
    std::string text;  // the sheet's text when empty
};

// The placed entities of the text data as polylines in sketch coordinates.
std::vector<std::vector<std::pair<double, double>>> Polylines()
{
    std::vector<std::vector<std::pair<double, double>>> out;
    P_Pro2dEntdef e = nullptr;
    // The first status other than PRO_TK_NO_ERROR ends the walk, so it serves as the end-of-list
    // mark.
    for (int k = 0; ZOK_TextDataEntityGet(&Textdata, k, &e) == PRO_TK_NO_ERROR; k++) {
        std::vector<std::pair<double, double>> pl;
        if (e->type == ENTTYPE_LINE) {
            auto *l = (Pro2dLinedef *)e;
            pl = {{l->end1[0], l->end1[1]}, {l->end2[0], l->end2[1]}};
        } else if (e->type == ENTTYPE_SPLINE) {
            auto *s = (Pro2dSplinedef *)e;
            // The spline is drawn as straight pieces through its own points, so curves look only
            // as smooth as the points are dense.
            for (int i = 0; i < s->n_points; i++)
                pl.push_back({s->point_arr[i][0], s->point_arr[i][1]});
        } else if (e->type == ENTTYPE_ARC) {
            ZOK_Pro2dArcdefMinorArc(e);  // as the section receives it: counter-clockwise start to end
            auto *a = (Pro2dArcdef *)e;
            double sweep = a->end_angle - a->start_angle;
            // An arc that passes angle 0 ends at a smaller angle than it starts: from 5.5 to 0.5
            // the difference is -5.0, and a full turn added gives the real sweep of about 1.28.
            if (sweep < 0)
                sweep += 6.28318530718;
            // 25 points make 24 chords with both ends included, so the arc meets its neighbours
            // exactly.
            for (int i = 0; i <= 24; i++) {
                double t = a->start_angle + sweep * i / 24;
                pl.push_back({a->center[0] + a->radius * std::cos(t), a->center[1] + a->radius * std::sin(t)});
            }
        }
        // An entity of another type still adds an empty polyline, which the drawing has to skip.
        out.push_back(pl);
    }
    return out;
}

bool WriteSvg(const std::string &path, const std::string &doc)
{
    std::FILE *f = std::fopen(path.c_str(), "w");
    if (f == nullptr) {
        std::fprintf(stderr, "textsheet: cannot write %s\n", path.c_str());
        return false;
    }
    std::fwrite(doc.data(), 1, doc.size(), f);
    // Buffered data may reach the disk only on closing, so a full disk can show up here rather
    // than at the write.
    return std::fclose(f) == 0;
}

}  // namespace

// Exit status: 0 when the sheet is written, 1 when a step fails, 2 for wrong arguments or text, 3
// when the sheet is written but at least one panel's deform was refused. A failure inside the loop
// leaves the panel files written so far.
int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: textsheet FONT_FILE OUT.svg [TEXT]\n");
        return 2;
    }
    namespace fs = std::filesystem;
    // Made absolute so that a bare "a.ttf" still has a parent directory; with an empty one
    // fonts_dir would become "/".
    const fs::path font = fs::absolute(argv[1]);
    const std::string out = argv[2];
    const std::string text = argc > 3 ? argv[3] : "Lettering on a circle";
    const std::string problem = sheet::utf8Problem("the text", text);
    if (!problem.empty()) {
        std::fprintf(stderr, "textsheet: %s\n", problem.c_str());
        return 2;
    }

    // The add-in's log goes to standard output; keep it out of the way.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 1;
    vyx::host::reset();
    TextInitDefaults();
    std::snprintf(fonts_dir, sizeof fonts_dir, "%s/", font.parent_path().c_str());
    // snprintf returns the length it wanted to write, so a result equal to the buffer size already
    // means a cut name, the terminator needing one place.
    if (std::snprintf(TTF_s_f.file, sizeof TTF_s_f.file, "%s", font.filename().c_str()) >= (int)sizeof TTF_s_f.file) {
        std::fprintf(stderr, "textsheet: font file name too long\n");
        return 1;
    }

    const double R = 30.0;
    // The order here gives the panel files their numbers, _00 to _15; a row put in the middle
    // renumbers those after it.
    const std::vector<Setting> settings = {
        {"straight", 0, 0, 0, 0, 0, TEXT_JUSTIFY_LEFT, 5.0, ""},
        {"radius +30", R, 0, 0, 0, 0, TEXT_JUSTIFY_CENTER, 8.0, ""},
        {"radius -30", -R, 0, 0, 0, 0, TEXT_JUSTIFY_CENTER, 8.0, ""},
        {"radius +30, deformed", R, 0, 0, 1, 0, TEXT_JUSTIFY_CENTER, 8.0, ""},
        {"radius -30, deformed", -R, 0, 0, 1, 0, TEXT_JUSTIFY_CENTER, 8.0, ""},
        {"radius +30, large", R, 0, 0, 0, 0, TEXT_JUSTIFY_CENTER, 16.0, "HELLO"},
        {"radius +30, large, deformed", R, 0, 0, 1, 0, TEXT_JUSTIFY_CENTER, 16.0, "HELLO"},
        {"radius -30, large, deformed", -R, 0, 0, 1, 0, TEXT_JUSTIFY_CENTER, 9.0, "HELLO"},
        {"shear +30", 0, 30, 0, 0, 0, TEXT_JUSTIFY_LEFT, 5.0, ""},
        {"shear -30", 0, -30, 0, 0, 0, TEXT_JUSTIFY_LEFT, 5.0, ""},
        {"rotated 20", 0, 0, 20, 0, 0, TEXT_JUSTIFY_LEFT, 5.0, ""},
        {"justified left", 0, 0, 0, 0, 0, TEXT_JUSTIFY_LEFT, 5.0, ""},
        {"justified center", 0, 0, 0, 0, 0, TEXT_JUSTIFY_CENTER, 5.0, ""},
        {"justified right", 0, 0, 0, 0, 0, TEXT_JUSTIFY_RIGHT, 5.0, ""},
        {"spacing -50", 0, 0, 0, 0, -50, TEXT_JUSTIFY_LEFT, 5.0, ""},
        {"spacing 100", 0, 0, 0, 0, 100, TEXT_JUSTIFY_LEFT, 5.0, ""},
    };

    // "dir/a.svg" gives "dir/a"; a name without that exact ending is kept whole, so "a" leads to
    // "a_00.svg" and "a.png".
    const std::string stem = out.size() > 4 && out.substr(out.size() - 4) == ".svg" ? out.substr(0, out.size() - 4) : out;
    int panel = 0;
    const double panel_w = 900, straight_h = 150, circle_h = 420, margin = 20;
    sheet::Svg svg;
    double top = 50;
    int failures = 0;
    svg.text(margin, 30, font.filename().string() + ": \"" + text + "\", size 5 (8 on the circle)", 18, "#202020");
    for (const Setting &s : settings) {
        const std::string &line = s.text.empty() ? text : s.text;
        // The text line takes 99 characters (UTF-16 units), as the input field does.
        std::u16string wide = vyx::host::to_u16(line).substr(0, VY_MAX_LINE_LEN - 1);
        // The buffer is shared by all panels. Without the fill, HELLO copied over the default text
        // would read "HELLOring on a circle".
        std::fill(std::begin(TTF_s_f.str), std::end(TTF_s_f.str), u'\0');
        std::copy(wide.begin(), wide.end(), TTF_s_f.str);
        // Paired with the Init below on each pass; the call after the loop ends the last panel's
        // data.
        ZOK_TextDataDone(&Textdata);
        if (ZOK_TextDataInit(&Textdata) != PRO_TK_NO_ERROR) {
            std::fprintf(stderr, "textsheet: the text data cannot be built from %s\n", font.c_str());
            return 1;
        }
        // transform is shared state, so every pass sets all of these fields, zeros included, lest
        // a panel inherit its predecessor's shear or radius.
        transform.size = s.size;
        transform.radius = s.radius;
        transform.shearx = s.shear;
        transform.rotation = s.rotation;
        transform.spacing = s.spacing;
        transform.deform = s.deform;  // set after the build: a line font switches it off
        transform.origin[0] = transform.origin[1] = 0;
        Textdata.justify = s.justify;
        std::string caption = s.caption;
        if (s.deform && !FontIsTrueType())
            caption += " (the add-in keeps deform off for a line font)";
        // Needs the fields set above. A refused panel is still transformed and drawn; the caption
        // and the exit status tell of it.
        if (!TransformDeformCheck()) {
            caption += "  (refused: cannot deform)";
            failures++;
        }
        ZOK_TextDataTransform(&Textdata);
        auto lines = Polylines();

        // The panel's extent: the lettering, the origin and, on a circle, the whole circle.
        double minx = 0, maxx = 0, miny = 0, maxy = 0;
        // The bounds start at 0, so the origin is always inside the box, even with no lettering at
        // all.
        auto grow = [&](double x, double y) {
            minx = std::min(minx, x), maxx = std::max(maxx, x), miny = std::min(miny, y), maxy = std::max(maxy, y);
        };
        for (auto &pl : lines)
            for (auto &p : pl) {
                // Tested before grow, because std::min and std::max would quietly drop a NaN here
                // and it would surface only in the drawn path.
                if (!std::isfinite(p.first) || !std::isfinite(p.second)) {
                    std::fprintf(stderr, "textsheet: %s: a coordinate is not finite\n", s.caption.c_str());
                    return 1;
                }
                grow(p.first, p.second);
            }
        const bool circle = s.radius != 0;
        if (circle) {
            double r = std::fabs(s.radius);
            grow(-r - 8, -r - 8);
            grow(r + 8, r + 8);
        }
        const double h = circle ? circle_h : straight_h;
        const double pad = 10;
        // The tighter direction decides, with 20 kept for the caption; 1e-9 avoids dividing by
        // zero for an empty box. If the lettering stays within the radius 30 box of 76 by 76, the
        // width allows 880 / 76 = 11.6 and the height 380 / 76 = 5, so 5 is used.
        double scale = std::min((panel_w - 2 * pad) / (maxx - minx + 1e-9), (h - 2 * pad - 20) / (maxy - miny + 1e-9));
        auto draw = [&](sheet::Svg &svg, double top) {
            // Half the unused width goes to the left, then minx is shifted onto that edge. For the
            // same box at scale 5, 500 is unused, the left edge lies at 280 and the origin at 470.
            const double ox = margin + pad + (panel_w - 2 * pad - (maxx - minx) * scale) / 2 - minx * scale;
            const double oy = top + 20 + pad + maxy * scale;
            auto px = [&](double x) { return ox + x * scale; };
            // Sketch y grows upwards and SVG y downwards, hence the minus; maxy lands just below
            // the caption strip.
            auto py = [&](double y) { return oy - y * scale; };
            svg.rect(margin, top, panel_w, h, "none", "#c8c8c8");
            char sz[32];
            std::snprintf(sz, sizeof sz, ", size %g", s.size);
            std::string title = caption;
            if (!s.text.empty())
                title += ": \"" + s.text + "\"";
            svg.text(margin + 6, top + 16, title + sz, 13, "#404040");
            // The baseline (straight) or the baseline circle, and the origin point.
            if (circle) {
                svg.circle(px(0), py(0), std::fabs(s.radius) * scale, "none", "#b0c8e8");
            } else {
                // The baseline across the lettering: the box corners projected onto its direction.
                double a = s.rotation * 0.01745329251994, c = std::cos(a), sn = std::sin(a);
                // With rotation 0 the projection is x alone, so the line runs from minx to maxx at
                // y = 0.
                double t0 = 0, t1 = 0;
                for (double x : {minx, maxx})
                    for (double y : {miny, maxy})
                        t0 = std::min(t0, x * c + y * sn), t1 = std::max(t1, x * c + y * sn);
                svg.line(px(t0 * c), py(t0 * sn), px(t1 * c), py(t1 * sn), "#b0c8e8", 0.8, "4 3");
            }
            svg.line(px(0) - 6, py(0), px(0) + 6, py(0), "#d1261f", 1);
            svg.line(px(0), py(0) - 6, px(0), py(0) + 6, "#d1261f", 1);
            for (auto &pl : lines) {
                if (pl.empty())
                    continue;
                std::string d;
                char buf[64];
                for (size_t i = 0; i < pl.size(); i++) {
                    std::snprintf(buf, sizeof buf, "%c%.2f %.2f ", i == 0 ? 'M' : 'L', px(pl[i].first), py(pl[i].second));
                    d += buf;
                }
                svg.path(d, "#1f2f80", 1.1);
            }
        };
        draw(svg, top);
        // Each panel also on its own, for a closer look.
        sheet::Svg one;
        draw(one, margin);
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "_%02d", panel++);
        const std::string one_svg = stem + suffix + ".svg";
        // Written and closed before svgToPng, which reads it from disk.
        WriteSvg(one_svg, one.document(panel_w + 2 * margin, h + 2 * margin));
        sheet::svgToPng(one_svg, stem + suffix + ".png");
        top += h + 12;
    }
    ZOK_TextDataDone(&Textdata);

    // The page height is known only after the last panel: 50 + 7 circle panels of 432 + 9 straight
    // ones of 162 = 4532, plus 10 below.
    if (!WriteSvg(out, svg.document(panel_w + 2 * margin, top + 10)))
        return 1;
    const std::string png = stem + ".png";
    // A missing PNG changes the message, not the exit status.
    if (sheet::svgToPng(out, png))
        std::fprintf(stderr, "textsheet: wrote %s and %s\n", out.c_str(), png.c_str());
    else
        std::fprintf(stderr, "textsheet: wrote %s (no PNG: rsvg-convert failed or is missing)\n", out.c_str());
    return failures == 0 ? 0 : 3;
}
