// Character map (formats 0, 4 and 6 of "cmap") and kerning (the pairs of "kern").
#include <cstdint>

#include "fontlib/ttf.h"
#include "fontlib/ttf_internal.h"

using namespace ttf_internal;

namespace {

constexpr uint32_t kCmap = tag("cmap");

// Checks that every lookup in the chosen subtable stays inside "cmap"; the lookups then read
// it as the offsets say.
int validateSubtable(const TTF_Font* font, uint32_t at) {
    const uint8_t* t = font->cmapTable;
    const uint32_t length = font->cmapLength;
    switch (be16(t + at)) {
    case 0:
        return fits(at, 6 + 256, length) ? 1 : badTable(kCmap);
    case 6: {
        if (!fits(at, 10, length)) return badTable(kCmap);
        const uint32_t entryCount = be16(t + at + 8);
        return fits(at + 10ull, 2ull * entryCount, length) ? 1 : badTable(kCmap);
    }
    case 4: {
        if (!fits(at, 14, length)) return badTable(kCmap);
        const uint32_t segCountX2 = be16(t + at + 6);
        if (segCountX2 == 0 || segCountX2 % 2 != 0) return badTable(kCmap);
        // endCode, the pad, startCode, idDelta, idRangeOffset
        if (!fits(at, 16ull + 4ull * segCountX2, length)) return badTable(kCmap);
        const uint32_t segCount = segCountX2 / 2;
        const uint64_t ends = at + 14ull, starts = ends + segCountX2 + 2, ranges = starts + 2ull * segCountX2;
        // The scan ends at the first segment that reaches the code: the last one must reach 0xFFFF.
        if (be16(t + ends + 2ull * (segCount - 1)) != 0xFFFF) return badTable(kCmap);
        for (uint32_t i = 0; i < segCount; ++i) {
            const uint32_t end = be16(t + ends + 2ull * i);
            const uint32_t start = be16(t + starts + 2ull * i);
            const uint32_t rangeOffset = be16(t + ranges + 2ull * i);
            if (rangeOffset == 0 || start > end) continue;
            // The entry of the segment's last code is the farthest that a lookup reads.
            const uint64_t last = ranges + 2ull * i + rangeOffset + 2ull * (end - start);
            if (!fits(last, 2, length)) return badTable(kCmap);
        }
        return 1;
    }
    default:
        TTF_error(TTF_ERR_ENCODING, nullptr);
        return 0;
    }
}

}  // namespace

uint32_t TTF_findCmapEncoding(const uint8_t* records, uint16_t count, uint16_t platformID,
                              uint16_t encodingID) {
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = records + 8 * i;
        if (be16(r) == platformID && be16(r + 2) == encodingID) {
            const uint32_t offset = be32(r + 4);
            if (offset != 0) return offset;  // an offset of 0 counts as no record
        }
    }
    return 0;
}

int TTF_selectCmap(TTF_Font* font) {
    const uint8_t* t = font->cmapTable;
    const uint32_t length = font->cmapLength;
    if (!t || length < 4) return badTable(kCmap);
    const uint16_t numTables = be16(t + 2);
    if (!fits(4, 8ull * numTables, length)) return badTable(kCmap);
    uint32_t offset = TTF_findCmapEncoding(t + 4, numTables, 3, 1);
    if (offset == 0) offset = TTF_findCmapEncoding(t + 4, numTables, 1, 0);
    if (offset == 0) offset = TTF_findCmapEncoding(t + 4, numTables, 3, 0);
    if (offset == 0) {
        TTF_error(TTF_ERR_ENCODING, nullptr);
        return 0;
    }
    if (!fits(offset, 2, length)) return badTable(kCmap);
    if (!validateSubtable(font, offset)) return 0;
    font->cmapSub = t + offset;
    return 1;
}

uint16_t TTF_cmapFormat0(const TTF_Font* font, uint16_t code) {
    if (code > 255) return 0;
    return font->cmapSub[6 + code];
}

uint16_t TTF_cmapFormat4(const TTF_Font* font, uint16_t code) {
    const uint8_t* sub = font->cmapSub;
    const uint32_t segCountX2 = be16(sub + 6);
    const uint32_t segCount = segCountX2 / 2;
    const uint8_t* ends = sub + 14;
    const uint8_t* starts = ends + segCountX2 + 2;
    const uint8_t* deltas = starts + segCountX2;
    const uint8_t* ranges = deltas + segCountX2;
    uint32_t i = 0;
    while (i < segCount && be16(ends + 2 * i) < code) ++i;
    if (i == segCount) return 0;  // not reached after the open, which requires a final 0xFFFF
    const uint32_t start = be16(starts + 2 * i);
    if (start > code) return 0;
    const uint16_t delta = be16(deltas + 2 * i);
    const uint32_t rangeOffset = be16(ranges + 2 * i);
    if (rangeOffset == 0) return static_cast<uint16_t>(code + delta);
    const uint64_t entry = static_cast<uint64_t>(ranges + 2 * i - font->cmapTable) + rangeOffset + 2ull * (code - start);
    if (!fits(entry, 2, font->cmapLength)) return 0;  // checked at the open: cannot happen
    const uint16_t g = be16(font->cmapTable + entry);
    return g == 0 ? 0 : static_cast<uint16_t>(g + delta);
}

uint16_t TTF_cmapFormat6(const TTF_Font* font, uint16_t code) {
    const uint8_t* sub = font->cmapSub;
    const uint32_t firstCode = be16(sub + 6);
    const uint32_t entryCount = be16(sub + 8);
    if (code < firstCode || code - firstCode >= entryCount) return 0;
    return be16(sub + 10 + 2 * (code - firstCode));
}

uint16_t TTF_charToGlyph(const TTF_Font* font, uint16_t code) {
    if (!font->cmapSub) return 0;
    uint16_t glyph;
    switch (TTF_getCmapFormat(font)) {
    case 0: glyph = TTF_cmapFormat0(font, code); break;
    case 4: glyph = TTF_cmapFormat4(font, code); break;
    case 6: glyph = TTF_cmapFormat6(font, code); break;
    default: TTF_error(TTF_ERR_ENCODING, nullptr); return 0;
    }
    // A glyph index that the font does not have is the missing-character glyph.
    return glyph < TTF_getNumGlyphs(font) ? glyph : 0;
}

int16_t TTF_getKerning(const TTF_Font* font, uint16_t left, uint16_t right) {
    if (!font->kernPairs) return 0;
    const uint16_t l = TTF_charToGlyph(font, left);
    const uint16_t r = TTF_charToGlyph(font, right);
    if (font->kernPairsAscending) {
        // Every pair stands once, so the one found is the first in file order too.
        const uint32_t key = uint32_t(l) << 16 | r;
        uint32_t low = 0, high = font->numKernPairs;
        while (low < high) {
            const uint32_t middle = low + (high - low) / 2;
            const TTF_KernPair& pair = font->kernPairs[middle];
            const uint32_t here = uint32_t(pair.left) << 16 | pair.right;
            if (here == key) return pair.value;
            if (here < key)
                low = middle + 1;
            else
                high = middle;
        }
        return 0;
    }
    for (uint32_t i = 0; i < font->numKernPairs; ++i)
        if (font->kernPairs[i].left == l && font->kernPairs[i].right == r) return font->kernPairs[i].value;
    return 0;
}
