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
        if (a == "--png") png = true;
        else if (a == "--columns" && i + 1 < argc) options.columns = std::atoi(argv[++i]);
        else if (a == "--em" && i + 1 < argc) options.emPixels = std::atof(argv[++i]);
        else if (a == "--sample" && i + 1 < argc) options.samples.push_back(argv[++i]);
        else if (a == "--glyphs" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%d-%d", &firstGlyph, &lastGlyph) != 2) return usage();
        }
        else if (a.rfind("--", 0) == 0) return usage();
        else args.push_back(a);
    }
    if (args.size() != 2 || options.columns < 1 || options.emPixels <= 0) return usage();
    sheet::Font font;
    const bool complete = sheet::loadFont(args[0], font);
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
