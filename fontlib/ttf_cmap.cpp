// Character map (formats 0, 4 and 6 of "cmap") and kerning (the pairs of "kern").
#include <cstdint>

#include "fontlib/ttf.h"
#include "fontlib/ttf_internal.h"

using namespace ttf_internal;

namespace {

Span cmapSpan(const TTF_Font* font) { return Span{font->cmapTable, font->cmapLength}; }

// The chosen subtable, from its start to the end of "cmap".
Span subtableSpan(const TTF_Font* font) {
    return cmapSpan(font).from(static_cast<uint64_t>(font->cmapSub - font->cmapTable));
}

// Checks that every lookup in the chosen subtable stays inside "cmap". The lookups bound their
// reads all the same, so that none of them depends on this check.
int validateSubtable(const TTF_Font* font, uint32_t at) {
    const Span t = cmapSpan(font);
    switch (t.u16(at)) {
    case CMAP_FORMAT_BYTE:
        return t.has(at, 6 + 256) ? 1 : badTable(kTagCmap);
    case CMAP_FORMAT_TRIMMED: {
        if (!t.has(at, 10)) return badTable(kTagCmap);
        const uint32_t entryCount = t.u16(at + 8);
        return t.has(at + 10ull, 2ull * entryCount) ? 1 : badTable(kTagCmap);
    }
    case CMAP_FORMAT_SEGMENTS: {
        if (!t.has(at, 14)) return badTable(kTagCmap);
        const uint32_t segCountX2 = t.u16(at + 6);
        if (segCountX2 == 0 || segCountX2 % 2 != 0) return badTable(kTagCmap);
        // endCode, the pad, startCode, idDelta, idRangeOffset
        if (!t.has(at, 16ull + 4ull * segCountX2)) return badTable(kTagCmap);
        const uint32_t segCount = segCountX2 / 2;
        const uint64_t ends = at + 14ull, starts = ends + segCountX2 + 2, ranges = starts + 2ull * segCountX2;
        // The scan ends at the first segment that reaches the code: the last one must reach 0xFFFF.
        if (t.u16(ends + 2ull * (segCount - 1)) != 0xFFFF) return badTable(kTagCmap);
        for (uint32_t i = 0; i < segCount; ++i) {
            const uint32_t end = t.u16(ends + 2ull * i);
            const uint32_t start = t.u16(starts + 2ull * i);
            const uint32_t rangeOffset = t.u16(ranges + 2ull * i);
            if (rangeOffset == 0 || start > end) continue;
            // The entry of the segment's last code is the farthest that a lookup reads.
            const uint64_t last = ranges + 2ull * i + rangeOffset + 2ull * (end - start);
            if (!t.has(last, 2)) return badTable(kTagCmap);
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
    Cursor c(Span{records, 8u * count});
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t platform = c.u16();
        const uint16_t encoding = c.u16();
        const uint32_t offset = c.u32();
        // An offset of 0 counts as no record.
        if (platform == platformID && encoding == encodingID && offset != 0) return offset;
    }
    return 0;
}

int TTF_selectCmap(TTF_Font* font) {
    const Span t = cmapSpan(font);
    if (!t.data || t.length < 4) return badTable(kTagCmap);
    const uint16_t numTables = t.u16(2);
    if (!t.has(4, 8ull * numTables)) return badTable(kTagCmap);
    const uint8_t* records = t.data + 4;
    uint32_t offset = TTF_findCmapEncoding(records, numTables, PLATFORM_WINDOWS, ENCODING_WINDOWS_UNICODE_BMP);
    if (offset == 0) offset = TTF_findCmapEncoding(records, numTables, PLATFORM_MACINTOSH, ENCODING_MAC_ROMAN);
    if (offset == 0) offset = TTF_findCmapEncoding(records, numTables, PLATFORM_WINDOWS, ENCODING_WINDOWS_SYMBOL);
    if (offset == 0) {
        TTF_error(TTF_ERR_ENCODING, nullptr);
        return 0;
    }
    if (!t.has(offset, 2)) return badTable(kTagCmap);
    if (!validateSubtable(font, offset)) return 0;
    font->cmapSub = t.data + offset;
    return 1;
}

uint16_t TTF_cmapFormat0(const TTF_Font* font, uint16_t code) {
    if (code > 255) return 0;
    const Span sub = subtableSpan(font);
    return sub.has(6 + code, 1) ? sub.data[6 + code] : 0;
}

uint16_t TTF_cmapFormat4(const TTF_Font* font, uint16_t code) {
    const Span cmap = cmapSpan(font);
    const Span sub = subtableSpan(font);
    const uint32_t segCountX2 = sub.u16(6);
    const uint32_t segCount = segCountX2 / 2;
    // endCode, the pad, startCode, idDelta and idRangeOffset, checked once for the lookup.
    const Span arrays = sub.part(14, 4ull * segCountX2 + 2);
    if (!sub.has(14, 4ull * segCountX2 + 2)) return 0;
    const uint8_t* ends = arrays.data;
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
    const uint64_t entry = static_cast<uint64_t>(ranges + 2 * i - cmap.data) + rangeOffset + 2ull * (code - start);
    if (!cmap.has(entry, 2)) return 0;  // checked at the open
    const uint16_t g = cmap.u16(entry);
    return g == 0 ? 0 : static_cast<uint16_t>(g + delta);
}

uint16_t TTF_cmapFormat6(const TTF_Font* font, uint16_t code) {
    const Span sub = subtableSpan(font);
    const uint32_t firstCode = sub.u16(6);
    const uint32_t entryCount = sub.u16(8);
    if (code < firstCode || code - firstCode >= entryCount) return 0;
    return sub.u16(10 + 2ull * (code - firstCode));
}

uint16_t TTF_charToGlyph(const TTF_Font* font, uint16_t code) {
    if (!font->cmapSub) return 0;
    uint16_t glyph;
    switch (TTF_getCmapFormat(font)) {
    case CMAP_FORMAT_BYTE: glyph = TTF_cmapFormat0(font, code); break;
    case CMAP_FORMAT_SEGMENTS: glyph = TTF_cmapFormat4(font, code); break;
    case CMAP_FORMAT_TRIMMED: glyph = TTF_cmapFormat6(font, code); break;
    default: TTF_error(TTF_ERR_ENCODING, nullptr); return 0;
    }
    // A glyph index that the font does not have is the missing-character glyph.
    return glyph < TTF_getNumGlyphs(font) ? glyph : 0;
}

namespace {

// The key of a pair as stored: left << 16 | right, its first four bytes.
TTF_READER uint32_t pairKey(const uint8_t* pair) { return be32(pair); }

}  // namespace

int16_t TTF_getKerning(const TTF_Font* font, uint16_t left, uint16_t right) {
    if (!font->kernPairs) return 0;
    const uint16_t l = TTF_charToGlyph(font, left);
    const uint16_t r = TTF_charToGlyph(font, right);
    const uint32_t key = uint32_t(l) << 16 | r;
    const uint8_t* const pairs = font->kernPairs;
    if (font->kernPairsAscending) {
        // Every pair stands once, so the one found is the first in file order too.
        uint32_t low = 0, high = font->numKernPairs;
        while (low < high) {
            const uint32_t middle = low + (high - low) / 2;
            const uint32_t here = pairKey(pairs + 6 * middle);
            if (here == key) return bes16(pairs + 6 * middle + 4);
            if (here < key)
                low = middle + 1;
            else
                high = middle;
        }
        return 0;
    }
    for (uint32_t i = 0; i < font->numKernPairs; ++i)
        if (pairKey(pairs + 6 * i) == key) return bes16(pairs + 6 * i + 4);
    return 0;
}

int TTF_getKernPair(const TTF_Font* font, uint32_t index, TTF_KernPair* pair) {
    pair->left = pair->right = 0;
    pair->value = 0;
    if (!font->kernPairs || index >= font->numKernPairs) return 0;
    const uint8_t* p = font->kernPairs + 6 * static_cast<size_t>(index);
    pair->left = be16(p);
    pair->right = be16(p + 2);
    pair->value = bes16(p + 4);
    return 1;
}
