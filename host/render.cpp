// Pictures of the model for a person to look at: every section in its sketch coordinates
// (entities, the origin point, the reference lines, the dimensions with their measured
// values) and the current display objects (the direction sample, the preview), as SVG, and as
// PNG as well where rsvg-convert is installed.

#include "render.h"

#include "display.h"
#include "elemtree.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

// Turns a model and the current display objects into one SVG picture, a stack of panels, and tries
// to convert it to PNG. build_panels gathers strokes, dots and labels in plane coordinates: first
// the features that have a section, then the display objects that no section's plane held.
// render_svg scales each panel and writes it below the previous one. render_file saves the text
// and runs the converter, and the render command registered at the end calls it. The display list
// is shared state read by index, so it must not change while panels are built.
extern char **environ;

namespace vyx::host {

namespace {

struct P2 {
    double x, y;
};

// A plane to draw in: origin and two axes, in model coordinates.
struct Frame {
    // z is the plane's normal, needed only to tell how far a point lies off it. Positions are
    // found by plain dot products, so the axes must be of unit length and at right angles.
    double o[3], x[3], y[3], z[3];
};

struct Stroke {
    std::vector<P2> pts;
    // Both the CSS class in the SVG and a switch in render_svg, which leaves "ref" strokes out
    // when it works out the margin. It is written unescaped, so only fixed names belong here.
    std::string cls;
    std::string label;   // a reference line's name, drawn at its end
};

struct Label {
    P2 at;
    std::string text;
    std::string cls;
};

// One titled box of the picture. Strokes are painted first, then dots, then labels, so lettering
// ends up on top.
struct Panel {
    std::string title;
    std::vector<Stroke> strokes;
    std::vector<Label> labels;
    std::vector<P2> dots;   // origin points
};

// Makes text fit for XML content and quoted attributes. Control characters other than tab become
// spaces, a line break included, since most of them are not allowed in XML 1.0 even when escaped.
std::string esc(const std::string &s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // The cast matters where char is signed: bytes of UTF-8 letters would be negative
            // there, pass for control characters and turn into spaces.
            out += (static_cast<unsigned char>(c) < 0x20 && c != '\t') ? ' ' : c;
        }
    }
    return out;
}

// Three decimals at most, without trailing zeros: 2.500 gives "2.5" and 100.000 gives "100", as
// the decimal point stops the trimming. -0.0001 prints as "-0.000", shrinks to "-0" and is
// returned as "0".
std::string fmt(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

// Measures the point from the origin along x and y. A distance off the plane is lost, so a curve
// outside the plane is drawn as its shadow on it.
P2 to_frame(const Frame &f, const double p[3])
{
    double d[3] = {p[0] - f.o[0], p[1] - f.o[1], p[2] - f.o[2]};
    return {d[0] * f.x[0] + d[1] * f.x[1] + d[2] * f.x[2], d[0] * f.y[0] + d[1] * f.y[1] + d[2] * f.y[2]};
}

double off_plane(const Frame &f, const double p[3])
{
    double d[3] = {p[0] - f.o[0], p[1] - f.o[1], p[2] - f.o[2]};
    return d[0] * f.z[0] + d[1] * f.z[1] + d[2] * f.z[2];
}

// The curves of a display object as polylines in model coordinates.
std::vector<std::vector<std::array<double, 3>>> object_curves(const DispData &d)
{
    std::vector<std::vector<std::array<double, 3>>> out;
    for (const ProCurvedata &c : d.curves) {
        std::vector<std::array<double, 3>> pl;
        auto add = [&](const double q[3]) {
            std::array<double, 3> m{};
            object_to_model(d, q, m.data());
            pl.push_back(m);
        };
        if (c.type == PRO_ENT_LINE) {
            add(c.line.end1);
            add(c.line.end2);
        } else if (c.type == PRO_ENT_ARC) {
            const ProArcdata &a = c.arc;
            double sweep = a.end_angle - a.start_angle;
            // About 24 segments per radian, from 2 up to 400: a full circle has 6.283 * 24 = 150
            // after truncation, plus 2, so 152 segments and 153 points. fabs lets an arc run
            // backwards.
            int n = std::max(2, std::min(400, static_cast<int>(std::fabs(sweep) * 24) + 2));
            for (int k = 0; k <= n; ++k) {
                double t = a.start_angle + sweep * k / n;
                double q[3];
                for (int i = 0; i < 3; ++i)
                    q[i] = a.origin[i] + a.radius * (std::cos(t) * a.vector1[i] + std::sin(t) * a.vector2[i]);
                add(q);
            }
        } else if (c.type == PRO_ENT_POINT) {
            add(c.point.position);
        }
        out.push_back(pl);
    }
    return out;
}

// The matrix keeps its axes in rows 0 to 2 and its origin in row 3. Call it only when frame.set is
// true, as build_panels does.
Frame section_frame(const Section &s)
{
    Frame f;
    for (int k = 0; k < 3; ++k) {
        f.x[k] = s.frame.matrix[0][k];
        f.y[k] = s.frame.matrix[1][k];
        f.z[k] = s.frame.matrix[2][k];
        f.o[k] = s.frame.matrix[3][k];
    }
    return f;
}

// Whether an object lies in a frame's plane.
bool lies_in(const Frame &f, const DispData &d)
{
    // An object without points gives false, or it would count as lying in whichever plane is tried
    // first.
    bool any = false;
    for (auto &pl : object_curves(d))
        for (auto &p : pl) {
            any = true;
            // The tolerance grows with the coordinates, because rounding does: at (300, 200, 0) it
            // is 1e-6 * 500 = 0.0005, and near the origin it stays 1e-6. One point off the plane
            // rejects the object.
            if (std::fabs(off_plane(f, p.data())) > 1e-6 * std::max(1.0, std::fabs(p[0]) + std::fabs(p[1]) + std::fabs(p[2])))
                return false;
        }
    return any;
}

void add_object(Panel &panel, const Frame &f, const ExtObject &o)
{
    for (auto &pl : object_curves(o.data)) {
        Stroke s;
        s.cls = "obj";
        for (auto &p : pl)
            s.pts.push_back(to_frame(f, p.data()));
        if (s.pts.size() == 1)
            panel.dots.push_back(s.pts[0]);
        else
            panel.strokes.push_back(s);
    }
}

void add_entity(Panel &panel, const Section &sec, const SecEntity &e, Model &m)
{
    Stroke s;
    switch (e.type()) {
    case PRO_2D_POINT:
    case PRO_2D_COORD_POINT:
        if (std::isfinite(e.rec.point.pnt[0]) && std::isfinite(e.rec.point.pnt[1])) {
            panel.dots.push_back({e.rec.point.pnt[0], e.rec.point.pnt[1]});
            panel.labels.push_back({{e.rec.point.pnt[0], e.rec.point.pnt[1]}, "origin " + std::to_string(e.id), "org"});
        }
        return;
    case PRO_2D_LINE:
        s.pts = {{e.rec.line.end1[0], e.rec.line.end1[1]}, {e.rec.line.end2[0], e.rec.line.end2[1]}};
        // A line with projection_of set is a reference: drawn dashed and named after the surface
        // it comes from, or "reference" if the model has no such surface.
        s.cls = e.projection_of != 0 ? "ref" : "ent";
        if (e.projection_of != 0) {
            Surface *r = m.surface(e.projection_of);
            s.label = (r != nullptr ? r->name : std::string("reference")) + " (" + std::to_string(e.id) + ")";
        }
        break;
    default: {
        if (e.type() != PRO_2D_ARC && e.n_points() < 2)
            return;
        // Arcs get 48 steps. Other curves get 8 per point, kept between 2 and 2000: 10 points give
        // 80 steps and 81 samples over the parameter range 0 to 1.
        int n = e.type() == PRO_2D_ARC ? 48 : std::max(2, std::min(2000, e.n_points() * 8));
        for (int k = 0; k <= n; ++k) {
            double p[2], d1[2], d2[2];
            if (entity_eval(e, static_cast<double>(k) / n, p, d1, d2))
                s.pts.push_back({p[0], p[1]});
        }
        s.cls = "ent";
    }
    }
    for (auto &p : s.pts)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;   // the solver reports it; nothing to draw
    (void)sec;
    panel.strokes.push_back(s);
}

// Puts the measured value, or a red "?" if measuring fails, at the dimension's place, then adds
// guide lines for the types handled below; other types get the value alone.
void add_dimension(Panel &panel, const Section &sec, const SecDimension &d)
{
    double value = 0;
    std::string why;
    bool ok = measure(sec, d, value, why);
    P2 place{d.place[0], d.place[1]};
    panel.labels.push_back({place, ok ? fmt(value) : "?", ok ? "dim" : "baddim"});
    if (!ok)
        return;
    auto point = [&](size_t k, P2 &out) {
        const SecEntity *e = sec.entity(d.refs[k].entity);
        double p[2];
        if (e == nullptr || !entity_point(*e, d.refs[k].point, p))
            return false;
        out = {p[0], p[1]};
        return true;
    };
    P2 a, b;
    if ((d.type == PRO_TK_DIM_PNT_PNT_HORIZ || d.type == PRO_TK_DIM_PNT_PNT_VERT) && point(0, a) && point(1, b)) {
        bool horiz = d.type == PRO_TK_DIM_PNT_PNT_HORIZ;
        // The dimension line runs through place. For a horizontal one from (0, 0) to (10, 5)
        // placed at y = 8, a2 is (0, 8) and b2 is (10, 8), with witness lines up from a and b.
        P2 a2 = horiz ? P2{a.x, place.y} : P2{place.x, a.y};
        P2 b2 = horiz ? P2{b.x, place.y} : P2{place.x, b.y};
        panel.strokes.push_back({{a, a2}, "wit", ""});
        panel.strokes.push_back({{b, b2}, "wit", ""});
        panel.strokes.push_back({{a2, b2}, "dimline", ""});
    } else if (d.type == PRO_TK_DIM_LINE_POINT && d.refs.size() == 2) {
        // The two references may come in either order; the one marked SECPNT_WHOLE is the line and
        // the other the point.
        size_t li = d.refs[0].point == SECPNT_WHOLE ? 0 : 1;
        const SecEntity *l = sec.entity(d.refs[li].entity);
        if (l != nullptr && point(1 - li, a)) {
            const auto &ln = l->rec.line;
            double dx = ln.end2[0] - ln.end1[0], dy = ln.end2[1] - ln.end1[1];
            // t is the position of the perpendicular's foot along the line, 0 at end1 and 1 at
            // end2. For the line (0, 0) to (10, 0) and the point (4, 3), t = 40 / 100 = 0.4 and
            // the foot is (4, 0). It is not clamped, so the foot may lie beyond an end.
            double t = ((a.x - ln.end1[0]) * dx + (a.y - ln.end1[1]) * dy) / (dx * dx + dy * dy);
            P2 foot{ln.end1[0] + t * dx, ln.end1[1] + t * dy};
            panel.strokes.push_back({{a, foot}, "dimline", ""});
        }
    }
}

std::string model_label(Model &m, const Feature &f)
{
    std::string name = f.name.empty() ? f.type_name : to_utf8(f.name);
    return "feature " + std::to_string(f.id) + " " + name + (f.complete ? "" : " (incomplete)");
    (void)m;
}

// A frame for a display object lying on no section: the plane of the model it lies on (so that
// a flip shows as a mirror), or the object's own plane.
Frame object_frame(Model &m, const ExtObject &o, std::string &where, const Surface *&face)
{
    const DispData &d = o.data;
    // The first plane that holds the whole object wins. face is set only then, so the caller must
    // start it at null; it points into m.surfaces and lasts no longer than that entry.
    for (auto &kv : m.surfaces) {
        const Surface &s = kv.second;
        if (s.type != PRO_SRF_PLANE)
            continue;
        Frame f;
        for (int k = 0; k < 3; ++k) {
            f.o[k] = s.origin[k];
            f.x[k] = s.e1[k];
            f.y[k] = s.e2[k];
            f.z[k] = s.e3[k];
        }
        if (s.orient == PRO_SURF_ORIENT_IN)   // seen from outside the material
            for (int k = 0; k < 3; ++k) {
                // Turning x and z together while y stays keeps the axes' handedness and swaps left
                // and right, as walking round to the other side does.
                f.x[k] = -f.x[k];
                f.z[k] = -f.z[k];
            }
        if (lies_in(f, d)) {
            where = "on " + s.name + " (seen from outside)";
            face = &s;
            return f;
        }
    }
    Frame f;
    for (int k = 0; k < 3; ++k) {
        f.o[k] = d.trf[3][k];
        f.x[k] = d.trf[0][k];
        f.y[k] = d.trf[1][k];
        f.z[k] = d.trf[2][k];
    }
    where = "in its own plane";
    return f;
}

std::vector<Panel> build_panels(Model &m, bool dims)
{
    std::vector<Panel> panels;
    // One flag per display object, by index, so that an object lying in several planes is drawn
    // only once.
    std::vector<bool> placed(display().objects.size(), false);
    for (auto &fp : m.features) {
        const Feature &f = *fp;
        if (!f.section)
            continue;
        const Section &sec = *f.section;
        Panel p;
        p.title = model_label(m, f) + ": section, " + std::to_string(sec.entities.size()) + " entities, " +
                  std::to_string(sec.dims.size()) + " dimensions, " + (sec.solved ? "solved" : "not solved");
        for (auto &e : sec.entities)
            add_entity(p, sec, *e, m);
        if (dims)
            for (auto &d : sec.dims)
                add_dimension(p, sec, d);
        if (sec.frame.set) {
            Frame fr = section_frame(sec);
            for (size_t i = 0; i < display().objects.size(); ++i) {
                const ExtObject &o = display().objects[i];
                if (!placed[i] && o.has_data && lies_in(fr, o.data)) {
                    add_object(p, fr, o);
                    placed[i] = true;
                }
            }
        }
        panels.push_back(std::move(p));
    }
    for (size_t i = 0; i < display().objects.size(); ++i) {
        const ExtObject &o = display().objects[i];
        if (placed[i] || !o.has_data)
            continue;
        std::string where;
        const Surface *face = nullptr;
        Frame fr = object_frame(m, o, where, face);
        Panel p;
        p.title = "display objects " + where;
        if (face != nullptr) {   // the face's outline, for scale
            Stroke outline;
            outline.cls = "face";
            const double corners[5][2] = {{face->uv[0], face->uv[1]}, {face->uv[2], face->uv[1]}, {face->uv[2], face->uv[3]},
                                          {face->uv[0], face->uv[3]}, {face->uv[0], face->uv[1]}};
            for (auto &c : corners) {
                double q[3];
                for (int k = 0; k < 3; ++k)
                    q[k] = face->origin[k] + c[0] * face->e1[k] + c[1] * face->e2[k];
                outline.pts.push_back(to_frame(fr, q));
            }
            // Added before the objects because SVG paints in document order and the face is
            // filled.
            p.strokes.push_back(outline);
        }
        // Gathers the other unplaced objects in the same plane, so that they share a panel.
        // Starting at i is enough: earlier ones are placed or have no data.
        for (size_t j = i; j < display().objects.size(); ++j) {
            const ExtObject &q = display().objects[j];
            if (!placed[j] && q.has_data && lies_in(fr, q.data)) {
                add_object(p, fr, q);
                placed[j] = true;
                p.title += (j == i ? ": " : ", ") + q.cls + " " + std::to_string(q.id);
            }
        }
        if (!placed[i]) {   // not even in its own plane (a curve off it): draw it there anyway
            add_object(p, fr, o);
            placed[i] = true;
            p.title += ": " + o.cls + " " + std::to_string(o.id);
        }
        panels.push_back(std::move(p));
    }
    if (panels.empty()) {
        Panel p;
        p.title = "model " + m.name + ": no sections and no display objects";
        panels.push_back(std::move(p));
    }
    return panels;
}

}  // namespace

// The panels are written to body first, because the svg element at the top needs the total height,
// known only after the last panel.
std::string render_svg(Model &m, bool dims)
{
    const double width = 900, margin = 30, head = 26;
    std::vector<Panel> panels = build_panels(m, dims);
    std::ostringstream body;
    double top = 10;
    for (auto &p : panels) {
        // An inverted box: the first finite point sets all four limits, and lo_x > hi_x afterwards
        // means that no point was found.
        double lo_x = std::numeric_limits<double>::max(), lo_y = lo_x, hi_x = -lo_x, hi_y = -lo_x;
        auto grow = [&](P2 q) {
            if (!std::isfinite(q.x) || !std::isfinite(q.y))
                return;
            lo_x = std::min(lo_x, q.x);
            hi_x = std::max(hi_x, q.x);
            lo_y = std::min(lo_y, q.y);
            hi_y = std::max(hi_y, q.y);
        };
        for (auto &s : p.strokes)
            if (s.cls != "ref")
                for (auto &q : s.pts)
                    grow(q);
        for (auto &q : p.dots)
            grow(q);
        for (auto &l : p.labels)
            grow(l.at);
        if (lo_x <= hi_x) {   // some room around the drawing
            // 15 percent of the longer side, added all round: a drawing of 100 by 40 gets 15 and
            // becomes 130 by 70. The 1e-6 gives a lone point a box of some width.
            double mx = std::max(hi_x - lo_x, hi_y - lo_y) * 0.15 + 1e-6;
            lo_x -= mx;
            hi_x += mx;
            lo_y -= mx;
            hi_y += mx;
        }
        // The picture holds every entity of the section, the reference lines too: a reference
        // beside the lettering, and the dimensions that end on it, must show.
        for (auto &s : p.strokes)
            if (s.cls == "ref")
                for (auto &q : s.pts)
                    grow(q);
        if (lo_x > hi_x) {   // nothing
            lo_x = lo_y = -1;
            hi_x = hi_y = 1;
        }
        // These labels wait until now, so that the first pass does not count them as part of the
        // drawing and widen the margin for a distant reference.
        for (auto &s : p.strokes)
            if (s.cls == "ref" && s.pts.size() == 2 && !s.label.empty())
                p.labels.push_back({s.pts[1], s.label, "reflabel"});
        double span = std::max({hi_x - lo_x, hi_y - lo_y, 1e-9});
        // Fits the width into 840 pixels; the quarter of span holds back a tall narrow drawing.
        // 130 by 70 gives 840 / 130 = 6.46 and h of about 452. 10 by 100 gives 840 / 25 = 33.6 and
        // h = 3360, which the cap below reduces to k = 14 and h = 1400.
        double k = (width - 2 * margin) / std::max(hi_x - lo_x, span * 0.25);
        double h = (hi_y - lo_y) * k;
        if (p.strokes.empty() && p.dots.empty() && p.labels.empty())
            h = 0;   // nothing to draw: the title alone
        if (h > 1400) {
            k *= 1400 / h;
            h = 1400;
        }
        double x0 = margin, y0 = top + head + margin;
        auto X = [&](double x) { return x0 + (x - lo_x) * k; };
        // SVG counts y downwards, so hi_y goes to the top of the drawing area.
        auto Y = [&](double y) { return y0 + (hi_y - y) * k; };
        double panel_h = h > 0 ? head + 2 * margin + h : head + 6;
        body << "<g>\n<rect class=\"panel\" x=\"2\" y=\"" << top << "\" width=\"" << width - 4 << "\" height=\"" << panel_h
             << "\"/>\n";
        body << "<text class=\"title\" x=\"10\" y=\"" << top + 18 << "\">" << esc(p.title) << "</text>\n";
        for (auto &s : p.strokes) {
            if (s.pts.size() < 2)
                continue;
            body << "<polyline class=\"" << s.cls << "\" points=\"";
            for (auto &q : s.pts)
                body << fmt(X(q.x)) << "," << fmt(Y(q.y)) << " ";
            body << "\"/>\n";
        }
        for (auto &q : p.dots)
            body << "<circle class=\"dot\" cx=\"" << fmt(X(q.x)) << "\" cy=\"" << fmt(Y(q.y)) << "\" r=\"3\"/>\n";
        for (auto &l : p.labels)
            body << "<text class=\"" << l.cls << "\" x=\"" << fmt(X(l.at.x) + (l.cls == "org" ? 5 : 0)) << "\" y=\""
                 << fmt(Y(l.at.y) - (l.cls == "org" ? 5 : 0)) << "\">" << esc(l.text) << "</text>\n";
        // The scale of the picture: one model unit in pixels.
        if (h > 0)
            body << "<text class=\"note\" x=\"" << width - 10 << "\" y=\"" << top + 18
             << "\" text-anchor=\"end\">x " << fmt(lo_x) << " .. " << fmt(hi_x) << ", y " << fmt(lo_y) << " .. "
             << fmt(hi_y) << "</text>\n";
        body << "</g>\n";
        top += panel_h + 10;
    }
    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << fmt(top) << "\" viewBox=\"0 0 "
        << width << " " << fmt(top) << "\">\n"
        << "<style>\n"
        << ".panel{fill:#ffffff;stroke:#c0c0c0}\n"
        << ".title{font:13px sans-serif;fill:#202020}\n"
        << ".note{font:10px sans-serif;fill:#808080}\n"
        << ".ent{fill:none;stroke:#000000;stroke-width:1.2;stroke-linejoin:round}\n"
        << ".ref{fill:none;stroke:#2a6cb0;stroke-width:1;stroke-dasharray:8 4}\n"
        << ".reflabel{font:10px sans-serif;fill:#2a6cb0}\n"
        << ".obj{fill:none;stroke:#e06000;stroke-width:1.5}\n"
        << ".face{fill:#eef2f6;stroke:#a0b0c0;stroke-width:1}\n"
        << ".wit{fill:none;stroke:#70a070;stroke-width:0.4;stroke-opacity:0.6}\n"
        << ".dimline{fill:none;stroke:#70a070;stroke-width:0.5;stroke-opacity:0.8}\n"
        << ".dim{font:7px sans-serif;fill:#307030;text-anchor:middle}\n"
        << ".baddim{font:9px sans-serif;fill:#d00000;text-anchor:middle}\n"
        << ".dot{fill:#d00000}\n"
        << ".org{font:10px sans-serif;fill:#d00000}\n"
        << "</style>\n"
        << "<rect x=\"0\" y=\"0\" width=\"100%\" height=\"100%\" fill=\"#f4f4f4\"/>\n"
        << body.str() << "</svg>\n";
    return svg.str();
}

namespace {

// The path of an executable named name on PATH, or "".
std::string on_path(const std::string &name)
{
    const char *path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // An empty PATH entry traditionally means the current directory; it is passed over, so a
        // converter lying there is not picked up through it.
        if (!dir.empty()) {
            std::string full = dir + "/" + name;
            if (access(full.c_str(), X_OK) == 0)
                return full;
        }
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return "";
}

}  // namespace

// Returns false only when the SVG cannot be written. A missing or failing converter still gives
// true with png left empty, so callers learn from png whether there is a second picture.
bool render_file(Model &m, const std::string &path, bool dims, std::string &error, std::string &png)
{
    png.clear();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = path + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    out << render_svg(m, dims);
    // Closing flushes the buffer, so a full disk shows up in the check that follows and does not
    // pass unnoticed in the destructor.
    out.close();
    if (!out) {
        error = path + ": cannot be written";
        return false;
    }
    std::string converter = on_path("rsvg-convert");
    if (converter.empty())
        return true;
    std::string target = path;
    if (target.size() > 4 && iequal(target.substr(target.size() - 4), ".svg"))
        target.resize(target.size() - 4);
    target += ".png";
    // No shell: the file names go to the converter as they are.
    // The output joined to its option and "--" before the input, so that a name beginning
    // with '-' stays a name.
    std::vector<std::string> args = {converter, "-b", "white", "--output=" + target, "--", path};
    // argv points into the strings of args, so args must stay unchanged until the spawn; the list
    // ends with a null pointer, as posix_spawn requires.
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, converter.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return true;   // the SVG stands; no picture besides it
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        png = target;
    return true;
}

namespace {
// The initialiser runs add_command as the program starts up; the variable exists only to carry
// that call and takes the value true.
const bool commands_registered = (Session::add_command("render",
                                                       [](const Line &line) {
                                                           const auto &w = line.words;
                                                           bool dims = true;
                                                           // The words include the command itself, so a file
                                                           // name alone makes two. A third word other than
                                                           // no-dimensions falls through to the usage error.
                                                           if (w.size() == 3 && w[2] == "no-dimensions")
                                                               dims = false;
                                                           else if (w.size() != 2)
                                                               throw SessionError("usage: render FILE.svg [no-dimensions]");
                                                           // The picture is SVG; its PNG goes beside it.
                                                           if (w[1].size() <= 4 || !iequal(w[1].substr(w[1].size() - 4), ".svg"))
                                                               throw SessionError("render: " + quoted(w[1]) +
                                                                                  " does not end in .svg (the PNG is written beside the SVG)");
                                                           // The arguments are tested before this point, so a
                                                           // checking run reports a wrong command line without
                                                           // writing a file.
                                                           if (Session::only_checking())
                                                               return;
                                                           std::string error, png;
                                                           if (!render_file(*current_model(), w[1], dims, error, png))
                                                               throw SessionError(error);
                                                           transcript().add("host", "rendered " + w[1] +
                                                                                        (png.empty() ? "" : " and " + png));
                                                       }),
                                  true);
}  // namespace

}  // namespace vyx::host
