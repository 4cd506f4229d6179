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

// Box of a glyph (of its points, composites resolved); empty for a glyph without contours.
Box glyphBox(const std::vector<Glyph>& glyphs, int index);

// The whole font file. Glyph 0 is the missing-character glyph. On a fault in the glyph list
// (a component out of range or a composite that contains itself) it returns an empty vector
// and sets `error`.
std::vector<uint8_t> writeSfnt(const FontInfo& info, const std::vector<Glyph>& glyphs, std::string& error);

}  // namespace nlf
