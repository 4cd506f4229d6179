// The glyph sheet: every glyph of a font drawn in a grid of cells, as SVG. The glyphs come in
// as plain records (filled from the font library by glyphsheet.cpp); what is drawn in a cell
// is a list of layers, so that further drawings (such as the sketch entities made from an
// outline) are added as one more layer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sheet {

struct Point {
    int x = 0, y = 0;
    bool on = true;
};

struct Glyph {
    int index = 0;                // glyph index in the font
    std::vector<uint32_t> codes;  // characters mapped to it (may be none)
    int advance = 0;              // lsb + width + rsb
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::vector<std::vector<Point>> contours;
};

struct Font {
    std::string title;      // shown above the grid
    int unitsPerEm = 1000;
    int capHeight = 0;      // drawn in every cell
    int xHeight = 0;        // drawn when not 0
    int ascender = 0, descender = 0;  // the extent of a cell
    std::vector<Glyph> glyphs;
};

// Collects SVG elements; coordinates in pixels, y down.
class Svg {
public:
    void line(double x1, double y1, double x2, double y2, const std::string& colour, double width,
              const std::string& dash = "");
    void path(const std::string& d, const std::string& colour, double width);
    void circle(double x, double y, double r, const std::string& fill, const std::string& stroke);
    void rect(double x, double y, double w, double h, const std::string& fill, const std::string& stroke);
    void text(double x, double y, const std::string& s, double size, const std::string& colour,
              const std::string& anchor = "start");
    std::string document(double width, double height) const;

private:
    std::string body_;
};

// Where a cell lies and how font units map into it: pixel = (ox + x * scale, oy - y * scale).
struct Cell {
    double left, top, width, height;  // the cell in pixels
    double ox, oy;                    // the glyph origin in pixels
    double scale;                     // pixels per font unit
    double px(double x) const { return ox + x * scale; }
    double py(double y) const { return oy - y * scale; }
};

class Layer {
public:
    virtual ~Layer() = default;
    virtual void draw(const Font& font, const Glyph& glyph, const Cell& cell, Svg& svg) const = 0;
};

// The layers of the plain sheet, drawn in this order.
class MetricsLayer : public Layer {  // baseline, cap height, x-height, origin and advance
public:
    void draw(const Font&, const Glyph&, const Cell&, Svg&) const override;
};
class StrokeLayer : public Layer {  // each stroke in its colour, as the pen runs it
public:
    void draw(const Font&, const Glyph&, const Cell&, Svg&) const override;
};
class PointLayer : public Layer {  // on-curve points, control points, numbered start points
public:
    void draw(const Font&, const Glyph&, const Cell&, Svg&) const override;
};
class LabelLayer : public Layer {  // character code, character, glyph index, advance
public:
    void draw(const Font&, const Glyph&, const Cell&, Svg&) const override;
};

struct Options {
    int columns = 16;
    double emPixels = 140;      // pixels per em
    std::vector<std::string> samples;  // UTF-8 lines set in the font above the grid
    double sampleEmPixels = 60;
};

std::vector<std::unique_ptr<Layer>> defaultLayers();

// The SVG document of the whole sheet.
std::string render(const Font& font, const std::vector<std::unique_ptr<Layer>>& layers, const Options& options);

// Values of the sheet tools' command lines; each false (out unchanged) when text is not one:
// pixels a finite number above 0 up to 10000 (no nan, no inf), a count a whole number from lo
// to hi, a glyph range FIRST-LAST of glyph indexes 0 to 65535 with FIRST <= LAST.
bool parsePixels(const std::string& text, double& out);
bool parseCount(const std::string& text, int lo, int hi, int& out);
bool parseGlyphRange(const std::string& text, int& first, int& last);
// Empty when text is well-formed UTF-8, else what is wrong and where, for a message naming the
// option ("--text is not well-formed UTF-8 (byte 3)").
std::string utf8Problem(const std::string& option, const std::string& text);
// A bad option value on standard error ("tool: what, not 'given'"); the usage exit status 2.
int optionFault(const std::string& tool, const std::string& what, const std::string& given);

// Text as it goes into the SVG: XML's special characters escaped, and anything that would make
// the document not well-formed (a byte that is not part of well-formed UTF-8, a control
// character XML does not allow) replaced by U+FFFD.
std::string xmlText(const std::string& s);

// The SVG path of a stroke as the add-in reads it (see StrokeLayer), in the cell's pixels.
std::string strokePath(const std::vector<Point>& stroke, const Cell& cell);

// The colour of stroke k.
std::string strokeColour(size_t k);

}  // namespace sheet
