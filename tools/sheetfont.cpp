/*
 * Fills the sheet's Font record through the font library, and separately converts an SVG file to
 * PNG with an external program. loadFont silences standard output around readFont, which maps
 * characters to glyphs, takes the heights and copies each outline through fromOutline before
 * freeing it. Since the copies are complete, the record stays usable after the library's font is
 * closed.
 */
#include "sheetfont.h"

#include "fontlib/ttf.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

extern char** environ;

namespace sheet {

namespace {

// A null pointer gives an empty string. Each UTF-16 unit outside ASCII becomes one '?', so a
// surrogate pair gives two.
std::string narrow(const char16_t* w) {
    std::string s;
    for (; w && *w; ++w) s += *w < 0x80 ? static_cast<char>(*w) : '?';
    return s;
}

sheet::Glyph fromOutline(const TTF_GlyphData& o, int index) {
    sheet::Glyph g;
    g.index = index;
    g.xMin = o.xMin, g.yMin = o.yMin, g.xMax = o.xMax, g.yMax = o.yMax;
    // A left bearing of 50, a box from 50 to 450 and a right bearing of 60 give an advance of 510.
    g.advance = o.lsb + (o.xMax - o.xMin) + o.rsb;
    int first = 0;
    for (int c = 0; c < o.numEndPts; ++c) {
        std::vector<sheet::Point> s;
        // endPts holds the last point of each contour, inclusive: ends 3 and 7 split the points
        // into 0 to 3 and 4 to 7.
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
        // Both values are taken before the outline is freed.
        const bool found = o.numEndPts > 0 && o.yMax > 0;
        const int top = o.yMax;
        TTF_freeGlyphData(&o);
        if (found) return top;
    }
    return TTF_getUnitsPerEm(font);
}

// False means either that the font did not open, with out untouched, or that some glyphs could not
// be read, with out holding the rest.
bool readFont(const std::string& path, sheet::Font& out, const std::string& tool) {
    TTF_Font font{};
    if (!TTF_initialize(&font, path.c_str())) return false;
    const int n = TTF_getNumGlyphs(&font);
    out.unitsPerEm = TTF_getUnitsPerEm(&font);
    out.title = narrow(TTF_getFullName(&font)) + "  (" + path + ", " + std::to_string(n) + " glyphs, " +
                std::to_string(out.unitsPerEm) + " units per em)";
    std::vector<std::vector<uint32_t>> codes(n);
    for (uint32_t c = 0; c < 0xFFFF; ++c) {
        uint16_t g = TTF_charToGlyph(&font, static_cast<uint16_t>(c));
        // Glyph 0 stands for an unmapped character and is left out. Codes are added in rising
        // order, so codes[0] is the lowest, the one LabelLayer shows.
        if (g != 0 && g < n) codes[g].push_back(c);
    }
    out.capHeight = capitalHeight(&font);
    TTF_GlyphData x{};
    if (TTF_getGlyphOutline(&font, 'x', &x) && x.numEndPts > 0) out.xHeight = x.yMax;
    TTF_freeGlyphData(&x);
    // Starting from the capital height and the baseline keeps both inside every cell; the glyph
    // boxes can only widen this extent.
    out.ascender = out.capHeight;
    out.descender = 0;
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        TTF_GlyphData o{};
        if (!TTF_getGlyphByIndex(&font, static_cast<uint16_t>(i), &o)) {
            std::cerr << tool << ": glyph " << i << " cannot be read\n";
            ok = false;
            // A skipped glyph leaves no gap in out.glyphs, so later glyphs sit at a position below
            // their index.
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

}  // namespace

bool svgToPng(const std::string& svg, const std::string& png) {
    std::string out = "--output=" + png;
    // The paths go to the program as separate arguments without a shell, so blanks in them need no
    // quoting. argv points into out and svg, which outlive the call.
    const char* argv[] = {"rsvg-convert", out.c_str(), svg.c_str(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "rsvg-convert", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return false;
    // A child ended by a signal counts as failure, as does any exit status but 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool loadFont(const std::string& path, Font& font, const std::string& tool) {
    // The font library lists the components of every composite glyph on standard output.
    std::fflush(stdout);
    const int savedOut = dup(1), devNull = open("/dev/null", O_WRONLY);
    // Redirects only if both descriptors were obtained; otherwise the font is read with the
    // listing visible. Error messages use standard error and still appear.
    if (savedOut >= 0 && devNull >= 0) dup2(devNull, 1);
    const bool complete = readFont(path, font, tool);
    // Text still buffered must be flushed while descriptor 1 is /dev/null, or it would show up
    // after the restore.
    std::fflush(stdout);
    if (savedOut >= 0 && devNull >= 0) dup2(savedOut, 1);
    if (devNull >= 0) close(devNull);
    if (savedOut >= 0) close(savedOut);
    return complete;
}

}  // namespace sheet
