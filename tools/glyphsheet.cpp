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
#include "fontlib/ttf.h"
#include "sheet.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

extern char** environ;

namespace {

std::string narrow(const char16_t* w) {
    std::string s;
    for (; w && *w; ++w) s += *w < 0x80 ? static_cast<char>(*w) : '?';
    return s;
}

sheet::Glyph fromOutline(const TTF_GlyphData& o, int index) {
    sheet::Glyph g;
    g.index = index;
    g.xMin = o.xMin, g.yMin = o.yMin, g.xMax = o.xMax, g.yMax = o.yMax;
    g.advance = o.lsb + (o.xMax - o.xMin) + o.rsb;
    int first = 0;
    for (int c = 0; c < o.numEndPts; ++c) {
        std::vector<sheet::Point> s;
        for (int i = first; i <= o.endPts[c]; ++i) s.push_back({o.points[i].x, o.points[i].y, o.points[i].onCurve != 0});
        g.contours.push_back(std::move(s));
        first = o.endPts[c] + 1;
    }
    return g;
}

// The capital height: the top of the first of these letters that has an outline, else the em.
int capitalHeight(const TTF_Font* font) {
    for (const char* p = "MTNHLEFIABDKPRVWXYZJU1bdhklt"; *p; ++p) {
        TTF_GlyphData o{};
        if (!TTF_getGlyphOutline(font, static_cast<uint16_t>(*p), &o)) continue;
        const bool found = o.numEndPts > 0 && o.yMax > 0;
        const int top = o.yMax;
        TTF_freeGlyphData(&o);
        if (found) return top;
    }
    return TTF_getUnitsPerEm(font);
}

bool loadFont(const std::string& path, sheet::Font& out) {
    TTF_Font font{};
    if (!TTF_initialize(&font, path.c_str())) return false;
    const int n = TTF_getNumGlyphs(&font);
    out.unitsPerEm = TTF_getUnitsPerEm(&font);
    out.title = narrow(TTF_getFullName(&font)) + "  (" + path + ", " + std::to_string(n) + " glyphs, " +
                std::to_string(out.unitsPerEm) + " units per em)";
    std::vector<std::vector<uint32_t>> codes(n);
    for (uint32_t c = 0; c < 0xFFFF; ++c) {
        uint16_t g = TTF_charToGlyph(&font, static_cast<uint16_t>(c));
        if (g != 0 && g < n) codes[g].push_back(c);
    }
    out.capHeight = capitalHeight(&font);
    TTF_GlyphData x{};
    if (TTF_getGlyphOutline(&font, 'x', &x) && x.numEndPts > 0) out.xHeight = x.yMax;
    TTF_freeGlyphData(&x);
    out.ascender = out.capHeight;
    out.descender = 0;
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        TTF_GlyphData o{};
        if (!TTF_getGlyphByIndex(&font, static_cast<uint16_t>(i), &o)) {
            std::cerr << "glyphsheet: glyph " << i << " cannot be read\n";
            ok = false;
            continue;
        }
        sheet::Glyph g = fromOutline(o, i);
        TTF_freeGlyphData(&o);
        g.codes = codes[i];
        if (!g.contours.empty()) {
            out.ascender = std::max(out.ascender, g.yMax);
            out.descender = std::min(out.descender, g.yMin);
        }
        out.glyphs.push_back(std::move(g));
    }
    TTF_done(&font);
    return ok;
}

// rsvg-convert svg -> png, when it is installed; the paths go to it as arguments, not through a shell.
bool toPng(const std::string& svg, const std::string& png) {
    std::string out = "--output=" + png;
    const char* argv[] = {"rsvg-convert", out.c_str(), svg.c_str(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "rsvg-convert", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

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
    // The font library lists the components of every composite glyph on standard output: not
    // wanted here.
    std::fflush(stdout);
    const int savedOut = dup(1), devNull = open("/dev/null", O_WRONLY);
    if (savedOut >= 0 && devNull >= 0) dup2(devNull, 1);
    const bool complete = loadFont(args[0], font);
    std::fflush(stdout);
    if (savedOut >= 0 && devNull >= 0) dup2(savedOut, 1);
    if (devNull >= 0) close(devNull);
    if (savedOut >= 0) close(savedOut);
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
        if (!toPng(args[1], out)) std::cerr << "glyphsheet: no PNG (rsvg-convert failed or is not installed)\n";
    }
    return complete ? 0 : 1;
}
