// Runs everything the font library offers on one font file: the full open, the name strings and
// metrics, the outline of every glyph index (up to a cap), the character map, a sample of
// kerning pairs, and the light name lookup of the font menu. Used by the fuzzer and by the tests
// that replay the inputs it once crashed on. Nothing here checks results: the point is that a
// broken file never crashes, hangs or leaks.
#pragma once

#include "fontlib/fontlist.h"
#include "fontlib/ttf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace vyxfuzz {

// Bounds on the work per input, so that one input costs at most a few milliseconds whatever
// its counts say. `sizeHint` is the size of the file: no table can hold more segments or pairs
// than the file has bytes.
struct Limits {
    unsigned maxGlyphs = 512;       // glyph indexes whose outline is asked for
    unsigned long lookupBudget = 1u << 21;  // about how many cmap segment steps the sweep may cost
    unsigned kernPairs = 64;        // sampled kerning pairs
};

inline unsigned touchWide(const char16_t* s) {
    unsigned sum = 0;
    if (!s) return 0;
    for (size_t i = 0; s[i] != 0 && i < (1u << 20); ++i) sum += s[i];
    return sum;
}

// The sums wrap in unsigned arithmetic: coordinates may lie anywhere in the 32-bit range (a
// scaled composite saturates at its limits), and the target must not overflow where the library
// does not.
inline unsigned touchGlyph(const TTF_GlyphData& g) {
    unsigned sum = 0;
    for (int32_t v : {g.xMin, g.yMin, g.xMax, g.yMax, g.lsb, g.rsb}) sum += static_cast<unsigned>(v);
    if (g.numEndPts > 0 && g.endPts && g.points) {
        for (int c = 0; c < g.numEndPts; ++c) sum += static_cast<unsigned>(g.endPts[c]);
        const int n = g.endPts[g.numEndPts - 1] + 1;
        for (int i = 0; i < n; ++i)
            sum += static_cast<unsigned>(g.points[i].x) + static_cast<unsigned>(g.points[i].y) +
                   static_cast<unsigned>(g.points[i].onCurve);
    }
    return sum;
}

inline unsigned exerciseFontFile(const char* path, size_t sizeHint, const Limits& limits = {}) {
    unsigned sum = 0;
    TTF_Font font{};
    if (TTF_initialize(&font, path) == 1) {
        sum += touchWide(TTF_getCopyright(&font));
        sum += touchWide(TTF_getFullName(&font));
        sum += touchWide(TTF_getVersionString(&font));
        sum += TTF_getUnitsPerEm(&font);
        sum += TTF_getCmapFormat(&font);

        // Every glyph index up to the cap, and a few beyond numGlyphs.
        const unsigned numGlyphs = TTF_getNumGlyphs(&font);
        const unsigned upTo = numGlyphs < limits.maxGlyphs ? numGlyphs : limits.maxGlyphs;
        auto outline = [&](unsigned index) {
            TTF_GlyphData g{};
            if (TTF_getGlyphByIndex(&font, static_cast<uint16_t>(index), &g) == 1) {
                sum += touchGlyph(g);
                TTF_freeGlyphData(&g);
            }
        };
        for (unsigned index = 0; index < upTo; ++index) outline(index);
        if (numGlyphs > upTo) outline(numGlyphs - 1);
        outline(numGlyphs);
        outline(numGlyphs + 1);
        outline(0xFFFF);

        // The character map: codes 0 to 511 one by one, then an even spread over the rest,
        // fewer when the file is large, so that a long linear segment scan cannot blow up the
        // time per input.
        const unsigned long perLookup = sizeHint / 8 + 1;
        unsigned long spread = limits.lookupBudget / perLookup;
        if (spread > 2048) spread = 2048;
        if (spread < 64) spread = 64;
        const unsigned step = static_cast<unsigned>(65536 / spread);
        for (unsigned code = 0; code < 512; ++code) sum += TTF_charToGlyph(&font, static_cast<uint16_t>(code));
        for (unsigned code = 512; code < 65536; code += step) {
            sum += TTF_charToGlyph(&font, static_cast<uint16_t>(code));
            sum += TTF_charToGlyph(&font, static_cast<uint16_t>(65535 - (code - 512)));
        }
        for (uint16_t code : {uint16_t(' '), uint16_t('A'), uint16_t('g'), uint16_t(0xFFFF), uint16_t(0xF041)}) {
            TTF_GlyphData g{};
            if (TTF_getGlyphOutline(&font, code, &g) == 1) {
                sum += touchGlyph(g);
                TTF_freeGlyphData(&g);
            }
        }

        // Kerning of a sample of pairs: letters, and codes spread over the whole range.
        for (unsigned i = 0; i < limits.kernPairs; ++i) {
            const uint16_t left = static_cast<uint16_t>(i < 32 ? 'A' + i % 26 : i * 2654435761u >> 16);
            const uint16_t right = static_cast<uint16_t>(i < 32 ? 'V' - i % 22 : i * 40503u);
            sum += static_cast<unsigned>(TTF_getKerning(&font, left, right));
        }
        TTF_done(&font);
    }

    // The font menu's light lookup of the full name, on the same bytes.
    TTF_Font light{};
    char16_t* name = nullptr;
    if (TTF_getFileFontName(&light, path, &name) == 1 && name) {
        sum += touchWide(name);
        std::free(name);
    }
    return sum;
}

}  // namespace vyxfuzz
