/*
 * Lays a font's glyphs out as a grid of cells under a title and optional sample lines, and returns
 * the sheet as SVG text. render derives one scale and one cell size from the font's metrics, then
 * hands each glyph and its Cell to the layers in list order. Layers turn font units into pixels
 * with px and py and append elements to the shared Svg, so a later layer paints over an earlier
 * one. Svg only gathers element text; document wraps it last, once the sheet's size is known. The
 * parse helpers write their outputs only after every check has passed.
 */
#include "sheet.h"
#include "utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sheet {

namespace {

// Two decimals place things to a hundredth of a pixel. The decimal sign follows the C locale, and
// SVG needs it to be a point.
std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}


// Encodes codes up to 0xFFFF in one to three bytes: U+20AC becomes E2 82 AC. A surrogate would
// come out ill-formed, which xmlText then replaces.
std::string utf8(uint32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | c >> 6);
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | c >> 12);
        s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

}  // namespace

// Alternates between a well-formed run, copied with escapes, and one faulty byte, replaced, until
// the input is used up. The bytes "a<" followed by 0x01 become "a&lt;" and U+FFFD.
std::string xmlText(const std::string& s) {
    const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        const size_t bad = tools::utf8Fault(s, i);
        const size_t good = (bad == std::string::npos ? s.size() : bad) - i;
        // Going byte by byte does not split characters: the bytes of a multi-byte sequence are all
        // 0x80 or above, match none of the tests and are copied as they are.
        for (size_t k = i; k < i + good; ++k) {
            const unsigned char c = static_cast<unsigned char>(s[k]);
            if (c == '&') out += "&amp;";
            else if (c == '<') out += "&lt;";
            else if (c == '>') out += "&gt;";
            else if (c == '"') out += "&quot;";
            else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') out += replacement;
            else out += static_cast<char>(c);
        }
        i += good;
        if (i < s.size()) {
            out += replacement;  // one for each byte that starts no well-formed sequence
            ++i;
        }
    }
    return out;
}

bool parsePixels(const std::string& text, double& out) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // Empty text needs its own test, since there strtod stops at the terminator just as it does
    // after a full number. The test on *end turns away "12px", and isfinite turns away the
    // infinity that "1e999" gives.
    if (text.empty() || *end != '\0' || !std::isfinite(v) || !(v > 0) || v > 10000) return false;
    out = v;
    return true;
}

bool parseCount(const std::string& text, int lo, int hi, int& out) {
    // Nine digits stay below 1000000000, so the value fits long and int on every platform. Signs
    // and blanks fail the digit test, and leading zeros count towards the nine.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const long v = std::strtol(text.c_str(), nullptr, 10);
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

bool parseGlyphRange(const std::string& text, int& first, int& last) {
    const size_t dash = text.find('-');
    int a = 0, b = 0;
    // Splits at the first dash: "3-7" gives 3 and 7. "5-" and "-5" fail because one side is empty,
    // "1-2-3" because "2-3" is not all digits. The locals a and b keep first and last unchanged on
    // failure.
    if (dash == std::string::npos || !parseCount(text.substr(0, dash), 0, 65535, a) ||
        !parseCount(text.substr(dash + 1), 0, 65535, b) || a > b)
        return false;
    first = a, last = b;
    return true;
}

std::string utf8Problem(const std::string& option, const std::string& text) {
    const size_t bad = tools::utf8Fault(text);
    if (bad == std::string::npos) return "";
    return option + " is not well-formed UTF-8 (byte " + std::to_string(bad) + ")";
}

int optionFault(const std::string& tool, const std::string& what, const std::string& given) {
    std::string text = tool + ": " + what;
    // An empty value drops the ", not ..." part, for faults that have no single value to quote.
    if (!given.empty()) text += ", not '" + given + "'";
    std::fprintf(stderr, "%s\n", text.c_str());
    return 2;
}

// Colours and dash patterns go into the attributes unescaped, here and in the other element
// methods, so callers must pass plain SVG values. Only the content given to text goes through
// xmlText.
void Svg::line(double x1, double y1, double x2, double y2, const std::string& colour, double width,
               const std::string& dash) {
    body_ += "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) +
             "\" stroke=\"" + colour + "\" stroke-width=\"" + num(width) + "\"";
    if (!dash.empty()) body_ += " stroke-dasharray=\"" + dash + "\"";
    body_ += "/>\n";
}

// SVG fills a path black by default, joining its ends, so fill="none" is what keeps an open stroke
// a line.
void Svg::path(const std::string& d, const std::string& colour, double width) {
    body_ += "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" + num(width) +
             "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n";
}

void Svg::circle(double x, double y, double r, const std::string& fill, const std::string& stroke) {
    body_ += "<circle cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"" + num(r) + "\" fill=\"" + fill +
             "\" stroke=\"" + stroke + "\" stroke-width=\"0.7\"/>\n";
}

void Svg::rect(double x, double y, double w, double h, const std::string& fill, const std::string& stroke) {
    body_ += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" + num(h) +
             "\" fill=\"" + fill + "\" stroke=\"" + stroke + "\" stroke-width=\"0.6\"/>\n";
}

// y is the baseline of the text, and x is its start or its end depending on anchor.
void Svg::text(double x, double y, const std::string& s, double size, const std::string& colour,
               const std::string& anchor) {
    body_ += "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"" +
             num(size) + "\" fill=\"" + colour + "\" text-anchor=\"" + anchor + "\">" + xmlText(s) + "</text>\n";
}

// The white rectangle comes before body_ so that it lies beneath everything drawn. The viewBox
// repeats the size, which makes one SVG unit one pixel.
std::string Svg::document(double width, double height) const {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           num(width) + "\" height=\"" + num(height) + "\" viewBox=\"0 0 " + num(width) + " " + num(height) +
           "\">\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n" + body_ + "</svg>\n";
}

std::string strokeColour(size_t k) {
    static const char* palette[] = {"#1f4fd1", "#d1261f", "#1a9a3a", "#b45ad6", "#e08a00", "#118a9a", "#8a5a2a", "#555555"};
    // The colours repeat after eight strokes: stroke 8 looks like stroke 0.
    return palette[k % (sizeof palette / sizeof palette[0])];
}

void MetricsLayer::draw(const Font& font, const Glyph& g, const Cell& c, Svg& svg) const {
    // The lines stop two pixels short of the cell's sides, so they do not touch the frame render
    // draws.
    const double x0 = c.left + 2, x1 = c.left + c.width - 2;
    svg.line(x0, c.py(0), x1, c.py(0), "#9a9a9a", 0.8);
    if (font.capHeight) svg.line(x0, c.py(font.capHeight), x1, c.py(font.capHeight), "#c0a0a0", 0.6, "4 3");
    if (font.xHeight) svg.line(x0, c.py(font.xHeight), x1, c.py(font.xHeight), "#a0b8c0", 0.6, "2 3");
    const double top = c.py(font.ascender), bottom = c.py(font.descender);
    svg.line(c.px(0), top, c.px(0), bottom, "#b0b0b0", 0.6);
    svg.line(c.px(g.advance), top, c.px(g.advance), bottom, "#e09030", 0.8);
}

// Draws a stroke as the add-in reads it: the pen goes down on the first point whatever its flag;
// each on-curve point ends a run; the control points of a run make quadratic pieces with implied
// on-curve points halfway between neighbouring control points; points after the last on-curve
// point draw nothing.
std::string strokePath(const std::vector<Point>& s, const Cell& c) {
    if (s.empty()) return "";
    std::string d = "M" + num(c.px(s[0].x)) + " " + num(c.py(s[0].y));
    std::vector<Point> controls;
    for (size_t i = 1; i < s.size(); ++i) {
        if (!s[i].on) {
            controls.push_back(s[i]);
            continue;
        }
        if (controls.empty()) {
            d += " L" + num(c.px(s[i].x)) + " " + num(c.py(s[i].y));
            continue;
        }
        // Each control point makes one piece, ending halfway to the next control point or, for the
        // last one, at the on-curve point. From (0,0) with controls (0,10) and (10,10) to (10,0),
        // the first piece ends at (5,10) and the second at (10,0).
        for (size_t m = 0; m < controls.size(); ++m) {
            double ex = s[i].x, ey = s[i].y;
            if (m + 1 < controls.size()) {
                ex = (controls[m].x + controls[m + 1].x) * 0.5;
                ey = (controls[m].y + controls[m + 1].y) * 0.5;
            }
            d += " Q" + num(c.px(controls[m].x)) + " " + num(c.py(controls[m].y)) + " " + num(c.px(ex)) + " " +
                 num(c.py(ey));
        }
        controls.clear();
    }
    return d;
}

// Draws each stroke as the add-in reads it: the pen goes down on the first point whatever its
// flag; each on-curve point ends a run; the control points of a run make quadratic pieces with
// implied on-curve points halfway between neighbouring control points; points after the last
// on-curve point draw nothing.
void StrokeLayer::draw(const Font&, const Glyph& g, const Cell& c, Svg& svg) const {
    for (size_t k = 0; k < g.contours.size(); ++k)
        if (!g.contours[k].empty()) svg.path(strokePath(g.contours[k], c), strokeColour(k), std::max(1.0, c.scale * 28));
}

void PointLayer::draw(const Font&, const Glyph& g, const Cell& c, Svg& svg) const {
    // The marks grow with the scale only within these limits, so they stay visible on small sheets
    // and do not hide the strokes on large ones.
    const double mark = std::clamp(c.scale * 9, 0.8, 1.3), start = std::clamp(c.scale * 22, 1.6, 3.2);
    for (size_t k = 0; k < g.contours.size(); ++k) {
        const auto& s = g.contours[k];
        // Joins neighbours where at least one is a control point, showing the control polygon;
        // straight pieces are already drawn by the stroke. Writing i + 1 < s.size() avoids the
        // unsigned wrap of size() - 1 on an empty stroke.
        for (size_t i = 0; i + 1 < s.size(); ++i)
            if (!s[i].on || !s[i + 1].on)
                svg.line(c.px(s[i].x), c.py(s[i].y), c.px(s[i + 1].x), c.py(s[i + 1].y), "#909090", 0.4, "1.5 1.5");
        // Starts at 1 because point 0 gets the larger start mark below.
        for (size_t i = 1; i < s.size(); ++i) {
            if (s[i].on) svg.rect(c.px(s[i].x) - mark, c.py(s[i].y) - mark, 2 * mark, 2 * mark, "#202020", "none");
            else svg.circle(c.px(s[i].x), c.py(s[i].y), mark * 1.15, "white", "#202020");
        }
        if (s.empty()) continue;
        const std::string col = strokeColour(k);
        svg.circle(c.px(s[0].x), c.py(s[0].y), start, s[0].on ? col : "white", col);
        svg.text(c.px(s[0].x) + start + 0.5, c.py(s[0].y) - start, std::to_string(k + 1), 7, col);
    }
}

void LabelLayer::draw(const Font&, const Glyph& g, const Cell& c, Svg& svg) const {
    char b[64];
    std::string label;
    if (g.codes.empty()) {
        label = "-";
    } else {
        std::snprintf(b, sizeof b, "U+%04X", static_cast<unsigned>(g.codes[0]));
        label = b;
        // The space, the control codes below it and DEL have nothing to show, so only their number
        // is written.
        if (g.codes[0] > 32 && g.codes[0] != 0x7F) label += " " + utf8(g.codes[0]);
    }
    svg.text(c.left + 4, c.top + 11, label, 9, "#000000");
    std::snprintf(b, sizeof b, "#%d  w%d", g.index, g.advance);
    svg.text(c.left + c.width - 4, c.top + 11, b, 7, "#707070", "end");
}

// The order is the painting order: guide lines lie beneath the strokes, point marks and labels on
// top.
std::vector<std::unique_ptr<Layer>> defaultLayers() {
    std::vector<std::unique_ptr<Layer>> v;
    v.push_back(std::make_unique<MetricsLayer>());
    v.push_back(std::make_unique<StrokeLayer>());
    v.push_back(std::make_unique<PointLayer>());
    v.push_back(std::make_unique<LabelLayer>());
    return v;
}

namespace {

// Without a match it falls back to the glyph whose index is 0, found by index because a glyph's
// place in the list can differ from it. Null means that glyph is absent too. The pointer is into
// font.glyphs and lasts while that vector is unchanged.
const Glyph* glyphOf(const Font& font, uint32_t code) {
    for (const Glyph& g : font.glyphs)
        for (uint32_t c : g.codes)
            if (c == code) return &g;
    for (const Glyph& g : font.glyphs)
        if (g.index == 0) return &g;
    return nullptr;
}

}  // namespace

std::string render(const Font& font, const std::vector<std::unique_ptr<Layer>>& layers, const Options& o) {
    const double scale = o.emPixels / std::max(1, font.unitsPerEm);
    // Half an em is the least width, so a font of narrow glyphs still gets usable cells. minX is 0
    // or less and makes room for ink left of the origin.
    int maxAdvance = font.unitsPerEm / 2, minX = 0;
    for (const auto& g : font.glyphs) {
        maxAdvance = std::max({maxAdvance, g.advance, g.xMax});
        minX = std::min(minX, g.xMin);
    }
    const double label = 16, pad = 8;
    const double cellW = (maxAdvance - minX) * scale + 2 * pad;
    const double cellH = (font.ascender - font.descender) * scale + label + 2 * pad;
    const int cols = std::max(1, o.columns);
    // Rounds up: 17 glyphs in 16 columns give (17 + 15) / 16 = 2 rows, and no glyphs give 0.
    const int rows = static_cast<int>((font.glyphs.size() + cols - 1) / cols);
    const double sampleScale = o.sampleEmPixels / std::max(1, font.unitsPerEm);
    const double sampleLine = (font.ascender - font.descender) * sampleScale + 6;
    const double title = 28 + sampleLine * static_cast<double>(o.samples.size());
    Svg svg;
    svg.text(8, 19, font.title, 14, "#000000");
    // Sample lines, set glyph after glyph by their advances.
    for (size_t l = 0; l < o.samples.size(); ++l) {
        Cell c{};
        c.scale = sampleScale;
        c.ox = 8;
        c.oy = 28 + static_cast<double>(l) * sampleLine + font.ascender * sampleScale;
        for (uint32_t code : tools::utf8CodePoints(o.samples[l])) {
            const Glyph* g = glyphOf(font, code);
            if (!g) continue;
            for (const auto& stroke : g->contours)
                if (!stroke.empty()) svg.path(strokePath(stroke, c), "#000000", std::max(0.8, sampleScale * 50));
            // Moves the pen only after the strokes are drawn, as ox is the origin of the current
            // glyph.
            c.ox += g->advance * sampleScale;
        }
    }
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
        const Glyph& g = font.glyphs[i];
        Cell c;
        c.left = static_cast<double>(i % cols) * cellW;
        c.top = title + static_cast<double>(i / cols) * cellH;
        c.width = cellW, c.height = cellH;
        c.scale = scale;
        // Centres the advance within the widest one. With maxAdvance 900, minX -50, advance 500
        // and scale 0.14, the origin lies 8 + 7 + 28 = 43 pixels from the cell's left side.
        c.ox = c.left + pad - minX * scale + ((maxAdvance - minX) - (g.advance - minX)) * scale / 2;
        c.oy = c.top + label + pad + font.ascender * scale;
        svg.rect(c.left, c.top, c.width, c.height, "none", "#d8d8d8");
        for (const auto& layer : layers) layer->draw(font, g, c, svg);
    }
    double width = cols * cellW;
    for (const std::string& line : o.samples) {
        // Eight pixels on each side of the line; the loop must step as the drawing loop above
        // does, or a long sample would be cut off.
        double w = 16;
        for (uint32_t code : tools::utf8CodePoints(line))
            if (const Glyph* g = glyphOf(font, code)) w += g->advance * sampleScale;
        width = std::max(width, w);
    }
    return svg.document(width, title + rows * cellH);
}

}  // namespace sheet
