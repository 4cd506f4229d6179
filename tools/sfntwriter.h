// Writes a TrueType-format (sfnt) font file from glyph strokes: the line fonts in fonts/ are
// built with it. Contours are stored as they are given; a line font's contours are open strokes
// whose first point is where the pen goes down.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace nlf {

struct Point {
    int x = 0, y = 0;
    bool on = true;
};

struct Component {
    int glyph = 0;  // glyph index of the component
    int dx = 0, dy = 0;  // offset in font units
};

struct Glyph {
    std::string name;
    std::vector<uint32_t> codes;  // characters mapped to this glyph (none for parts of composites)
    int advance = 0;
    std::vector<std::vector<Point>> contours;  // a simple glyph
    std::vector<Component> components;  // a composite glyph (then contours is empty)
};

struct FontInfo {
    int unitsPerEm = 1000;
    uint32_t revision = 0x00010000;  // 16.16 fixed
    std::map<int, std::string> names;  // name ID -> UTF-8 text, written as Windows US-English
    bool longLoca = false;  // force long "loca" offsets
    int capHeight = 0;  // for OS/2
    int xHeight = 0;
    int ascender = 0, descender = 0;  // 0, 0: from the glyph boxes
};

struct Box {
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool empty = true;
    void add(int x, int y);
    void add(const Box& b, int dx, int dy);
};

// Box of a glyph (of its points, composites resolved, each glyph once however often it is used);
// empty for a glyph without contours. A component that leads back to a glyph on its own path, or
// lies out of range, adds nothing.
Box glyphBox(const std::vector<Glyph>& glyphs, int index);

// Limits of an outline as the font library reads it (composites resolved).
enum {
    kMaxComponentDepth = 16,   // levels of nested composites below the first one
    kMaxComponents = 4096,     // components over a whole outline
    kMaxOutlinePoints = 65535,
    kMaxOutlineContours = 65535,
};

// The whole font file. Glyph 0 is the missing-character glyph. On a fault it returns an empty
// vector and sets `error`; faultGlyph (when given) receives the index of the glyph at fault, -1
// when the fault is the font's. Faults: a component out of range, a composite that contains
// itself or nests deeper than the library reads, more points, contours or components than an
// outline holds, a number outside its field (a coordinate, box, side bearing or offset outside
// the 16-bit signed range, an advance outside 0 to 65535, neighbouring points more than 32767
// units apart, units per em outside 16 to 16384), a character code the map cannot hold
// (0xFFFF and above, a surrogate) or that two glyphs share, a name string that is longer than
// its 16-bit length or does not fit the table's 16-bit offsets, a name ID above 65535.
std::vector<uint8_t> writeSfnt(const FontInfo& info, const std::vector<Glyph>& glyphs, std::string& error,
                               int* faultGlyph = nullptr);

}  // namespace nlf
