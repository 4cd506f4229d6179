// glyphsheet: draws every glyph of a font file as a grid of cells in SVG (and PNG when
// rsvg-convert is installed), from the outlines that the font library hands out.
//
//   glyphsheet [--columns N] [--em PIXELS] [--glyphs FIRST-LAST] [--sample TEXT]... [--png]
//              <font file> <out.svg>
//
// --glyphs draws only the glyph indexes FIRST to LAST; each --sample sets a line of UTF-8 text
// in the font above the grid.
//
// Each cell shows the character code and the character, the glyph index and the advance; the
// baseline, the capital height (measured as the add-in measures it) and the x-height; the
// origin and the advance; the strokes in the order of the glyph, each in its own colour with
// its numbered start point (filled when it is on the curve); on-curve points as squares and
// control points as circles joined to their neighbours.
#include "sheet.h"
#include "sheetfont.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

int bad(const std::string& what, const std::string& given) { return sheet::optionFault("glyphsheet", what, given); }

int usage() {
    std::cerr << "usage: glyphsheet [--columns N] [--em PIXELS] [--glyphs FIRST-LAST] [--sample TEXT]... [--png]\n"
                 "                  <font file> <out.svg>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    sheet::Options options;
    bool png = false;
    int firstGlyph = 0, lastGlyph = 0xFFFF;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const bool value = i + 1 < argc;
        if (a == "--png") png = true;
        else if (a == "--columns" && value) {
            if (!sheet::parseCount(argv[++i], 1, 1000, options.columns)) return bad("--columns takes a whole number from 1 to 1000", argv[i]);
        } else if (a == "--em" && value) {
            if (!sheet::parsePixels(argv[++i], options.emPixels)) return bad("--em takes pixels above 0 up to 10000", argv[i]);
        } else if (a == "--sample" && value) {
            options.samples.push_back(argv[++i]);
            const std::string problem = sheet::utf8Problem("--sample", options.samples.back());
            if (!problem.empty()) return bad(problem, "");
        } else if (a == "--glyphs" && value) {
            if (!sheet::parseGlyphRange(argv[++i], firstGlyph, lastGlyph))
                return bad("--glyphs takes FIRST-LAST, glyph indexes from 0 to 65535", argv[i]);
        }
        else if (a.rfind("--", 0) == 0) return usage();
        else args.push_back(a);
    }
    if (args.size() != 2) return usage();
    sheet::Font font;
    const bool complete = sheet::loadFont(args[0], font, "glyphsheet");
    if (font.glyphs.empty()) {
        std::cerr << "glyphsheet: cannot read '" << args[0] << "'\n";
        return 1;
    }
    std::erase_if(font.glyphs, [&](const sheet::Glyph& g) { return g.index < firstGlyph || g.index > lastGlyph; });
    std::ofstream f(args[1], std::ios::binary | std::ios::trunc);
    f << sheet::render(font, sheet::defaultLayers(), options);
    f.close();
    if (!f) {
        std::cerr << "glyphsheet: cannot write '" << args[1] << "'\n";
        return 1;
    }
    if (png) {
        std::string out = args[1];
        if (out.size() > 4 && out.substr(out.size() - 4) == ".svg") out.resize(out.size() - 4);
        out += ".png";
        if (!sheet::svgToPng(args[1], out)) std::cerr << "glyphsheet: no PNG (rsvg-convert failed or is not installed)\n";
    }
    return complete ? 0 : 1;
}
