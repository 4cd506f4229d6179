// The character map (subtable choice, formats 0, 4 and 6) and the kerning lookup. Tables of
// cases run each case as a test of its own, named after its row.
#include <gtest/gtest.h>

#include <vector>

#include "case_names.h"
#include "test_util.h"

using fonttest::OpenFont;

namespace {

// A font of 200 glyphs without data, with the given "cmap".
sfnt::FontBuilder fontWithCmap(const sfnt::Bytes& cmap) {
    sfnt::FontBuilder b;
    // Adds indexes 1 to 199. With glyph 0, which the builder supplies itself, that makes 200, so
    // 199 is the highest valid index, and the glyph range test below relies on that number.
    for (int i = 1; i < 200; ++i) b.addGlyph({}, 500, 0);
    // The table is assigned as raw bytes instead of being built through map(), so a case decides
    // the encoding records, offsets and subtable formats itself.
    b.table("cmap") = cmap;
    return b;
}

// Odd codes get base, even codes get 0 and 65 gets base + 1. With base 7 that is 1 -> 7, 2 -> 0,
// 65 -> 8, so an index off by one gives a visibly different glyph.
std::array<uint8_t, 256> byteMap(uint8_t base) {
    std::array<uint8_t, 256> m{};
    for (int i = 0; i < 256; ++i) m[i] = static_cast<uint8_t>(i % 2 ? base : 0);
    m[65] = static_cast<uint8_t>(base + 1);
    return m;
}

// The usable subtables of a case map 'A' to different glyphs, so the glyph that comes back tells
// which subtable the open chose.
struct PreferenceCase {
    const char* what;
    std::vector<sfnt::Encoding> encodings;
    int glyphOfA;  // -1: the open fails with the encoding text
};

// GoogleTest finds PrintTo by the argument's type and prints the case name with it, instead of
// dumping the bytes of the struct.
void PrintTo(const PreferenceCase& c, std::ostream* os) { *os << c.what; }

std::vector<PreferenceCase> preferenceCases() {
    using Case = PreferenceCase;
    const sfnt::Bytes unicode = sfnt::cmapFormat6(65, {11});  // 'A' -> 11
    const sfnt::Bytes roman = sfnt::cmapFormat6(65, {22});
    const sfnt::Bytes symbol = sfnt::cmapFormat6(65, {33});
    // The first two rows store the preferred record last, so taking the first record would fail
    // them. In the format 12 row the (1,0) subtable would give 'A' glyph 6, yet the open is
    // refused: the encoding is chosen first and its format judged afterwards, with no return to
    // the next choice. The fourth value in the offset row overrides the record's offset with 0,
    // and there the search does go on to (1,0).
    return std::vector<Case>{
        {"(3,1) before (1,0)", {{1, 0, roman}, {3, 1, unicode}}, 11},
        {"(1,0) before (3,0)", {{3, 0, symbol}, {1, 0, roman}}, 22},
        {"only (3,0)", {{3, 0, symbol}}, 33},
        {"only (0,3)", {{0, 3, unicode}}, -1},
        {"(3,1) of format 12 beside a usable (1,0)", {{1, 0, sfnt::cmapFormat0(byteMap(5))}, {3, 1, sfnt::cmapOtherFormat(12)}}, -1},
        {"an offset of 0 counts as absent", {{3, 1, unicode, 0u}, {1, 0, roman}}, 22},
        {"no records", {}, -1},
    };
}

class SubtablePreference : public testing::TestWithParam<PreferenceCase> {};

TEST_P(SubtablePreference, ChoosesTheSubtableOrRefusesTheFont) {
    const PreferenceCase& c = GetParam();
    OpenFont f(fontWithCmap(sfnt::cmapTable(c.encodings)));
    if (c.glyphOfA < 0) {
        EXPECT_FALSE(f.ok()) << c.what;
        // Searches for the message within the captured text, so other messages printed during the
        // open do not fail the case.
        EXPECT_NE(f.errors().find("\n Encoding format not supported. \n"), std::string::npos) << c.what << f.errors();
        EXPECT_EQ(TTF_lastError(), TTF_ERR_ENCODING) << c.what;
    } else {
        ASSERT_TRUE(f.ok()) << c.what << f.errors();
        EXPECT_EQ(TTF_charToGlyph(f.font(), u'A'), c.glyphOfA) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(CharacterMap, SubtablePreference, testing::ValuesIn(preferenceCases()),
                         casenames::NamedBy<&PreferenceCase::what>());

TEST(CharacterMap, Format0) {
    OpenFont f(fontWithCmap(sfnt::cmapTable({{3, 1, sfnt::cmapFormat0(byteMap(7))}})));
    ASSERT_TRUE(f.ok()) << f.errors();
    EXPECT_EQ(TTF_getCmapFormat(f.font()), 0);
    EXPECT_EQ(TTF_charToGlyph(f.font(), 65), 8);
    EXPECT_EQ(TTF_charToGlyph(f.font(), 1), 7);
    EXPECT_EQ(TTF_charToGlyph(f.font(), 2), 0);
    EXPECT_EQ(TTF_charToGlyph(f.font(), 255), 7);
    EXPECT_EQ(TTF_charToGlyph(f.font(), 256), 0);
    // Cut down to a byte, 0xFFFF would be 255 and give glyph 7, so this shows that the whole
    // 16-bit code is compared with the array's size.
    EXPECT_EQ(TTF_charToGlyph(f.font(), 0xFFFF), 0);
}

struct CodeCase {
    uint16_t code;
    uint16_t glyph;
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.code << " -> " << c.glyph; }

class Format4 : public testing::TestWithParam<CodeCase> {};

TEST_P(Format4, MapsTheCode) {
    const CodeCase& c = GetParam();
    // [32..126] with delta -29; [150..152] through the glyph index array, whose middle entry
    // is 0 (unmapped though the delta is not 0); the final 0xFFFF segment.
    const std::vector<sfnt::Segment> segments = {
        {32, 126, -29, 0}, {150, 152, 5, 4}, {0xFFFF, 0xFFFF, 1, 0}};
    // idRangeOffset of segment 1 = 4: its entry lies 4 bytes on, past the last idRangeOffset,
    // at the start of the glyph index array.
    OpenFont f(fontWithCmap(sfnt::cmapTable({{3, 1, sfnt::cmapFormat4(segments, {100, 0, 102})}})));
    ASSERT_TRUE(f.ok()) << f.errors();
    EXPECT_EQ(TTF_charToGlyph(f.font(), c.code), c.glyph) << c.code;
}

// Codes 65 and 150 give 65 - 29 = 36 and 100 + 5 = 105. For 151 the array entry 0 stays 0 and does
// not become 0 + 5. Code 200 lies below the end of the last segment but also below its start, so
// finding a segment by its end alone is not enough.
INSTANTIATE_TEST_SUITE_P(CharacterMap, Format4,
                         testing::ValuesIn(std::vector<CodeCase>{{65, 36}, {32, 3}, {126, 97}, {31, 0}, {200, 0}, {127, 0},
                                                                 {150, 105}, {151, 0}, {152, 107}, {0xFFFF, 0}}),
                         [](const testing::TestParamInfo<CodeCase>& info) { return casenames::Character(info.param.code); });

TEST(CharacterMap, Format4DeltaWrapsModulo65536) {
    // 65 + 0xFFE3 (the 16-bit pattern of -29) passes 65535 and wraps to 36.
    OpenFont f(fontWithCmap(sfnt::cmapTable({{3, 1, sfnt::cmapFormat4({{65, 65, static_cast<int16_t>(0xFFE3), 0}, {0xFFFF, 0xFFFF, 1, 0}})}})));
    ASSERT_TRUE(f.ok()) << f.errors();
    // Calls the format 4 lookup directly, which needs a font whose chosen subtable has that
    // format. The sum is 65 + 65507 = 65572, less 65536 = 36.
    EXPECT_EQ(TTF_cmapFormat4(f.font(), 65), 36);
    // The final segment maps 0xFFFF to (0xFFFF + 1) mod 65536 = 0.
    EXPECT_EQ(TTF_cmapFormat4(f.font(), 0xFFFF), 0);
}

TEST(CharacterMap, Format6) {
    // Codes 32 to 126 are 95 entries, and each glyph is its code minus 31, so no entry holds 0 and
    // a 0 result can only mean an unmapped code.
    std::vector<uint16_t> glyphs(95);
    for (int i = 0; i < 95; ++i) glyphs[i] = static_cast<uint16_t>(i + 1);
    OpenFont f(fontWithCmap(sfnt::cmapTable({{3, 1, sfnt::cmapFormat6(32, glyphs)}})));
    ASSERT_TRUE(f.ok()) << f.errors();
    EXPECT_EQ(TTF_charToGlyph(f.font(), 32), 1);
    EXPECT_EQ(TTF_charToGlyph(f.font(), 126), 95);
    EXPECT_EQ(TTF_charToGlyph(f.font(), 31), 0);
    EXPECT_EQ(TTF_charToGlyph(f.font(), 127), 0);

    // The array ends at entryCount entries: a (1,0) subtable stored right after it (its first
    // word, the format 6, where entry 95 would be) is not read for code 127.
    OpenFont followed(fontWithCmap(sfnt::cmapTable({{3, 1, sfnt::cmapFormat6(32, glyphs)}, {1, 0, sfnt::cmapFormat6(0, {7})}})));
    ASSERT_TRUE(followed.ok()) << followed.errors();
    EXPECT_EQ(TTF_charToGlyph(followed.font(), 126), 95);
    EXPECT_EQ(TTF_charToGlyph(followed.font(), 127), 0);

    // With an entry count of 0 even the first code, 32, has no entry, so the lookup must compare
    // with the count before it reads.
    OpenFont none(fontWithCmap(sfnt::cmapTable({{3, 1, sfnt::cmapFormat6(32, {})}})));
    ASSERT_TRUE(none.ok()) << none.errors();
    EXPECT_EQ(TTF_charToGlyph(none.font(), 32), 0);
}

TEST(CharacterMap, SymbolFontMapsNoPlainLatin) {
    OpenFont f(fontWithCmap(sfnt::cmapTable({{3, 0, sfnt::cmapFormat4({{0xF020, 0xF0FF, static_cast<int16_t>(-0xF000), 0}, {0xFFFF, 0xFFFF, 1, 0}})}})));
    ASSERT_TRUE(f.ok()) << f.errors();
    // These characters lie below 0xF020, where the segment starts, and so map to the missing
    // glyph: the lookup does not move plain codes up into the 0xF000 range. Code 0xF041 itself
    // gives 0xF041 - 0xF000 = 0x41.
    for (char16_t c : std::u16string(u"Hello, World"))
        EXPECT_EQ(TTF_charToGlyph(f.font(), c), 0) << static_cast<int>(c);
    EXPECT_EQ(TTF_charToGlyph(f.font(), 0xF041), 0x41);
}

TEST(CharacterMap, AGlyphIndexTheFontDoesNotHaveIsTheMissingGlyph) {
    // Format 6 entries 150 and 250 for a font of 200 glyphs; format 4 delta to 60000.
    OpenFont f6(fontWithCmap(sfnt::cmapTable({{3, 1, sfnt::cmapFormat6(65, {150, 250, 199, 200})}})));
    ASSERT_TRUE(f6.ok()) << f6.errors();
    EXPECT_EQ(TTF_charToGlyph(f6.font(), 65), 150);
    EXPECT_EQ(TTF_charToGlyph(f6.font(), 66), 0);
    // 199 is the last glyph of the font, and 200, equal to the glyph count, is the first index
    // refused.
    EXPECT_EQ(TTF_charToGlyph(f6.font(), 67), 199);
    EXPECT_EQ(TTF_charToGlyph(f6.font(), 68), 0);
    // 60000 - 65 = 59935 does not fit a signed 16-bit delta and is stored as -5601. Added to 65
    // modulo 65536 it gives 60000 again, far past the 200 glyphs.
    OpenFont f4(fontWithCmap(sfnt::cmapTable({{3, 1, sfnt::cmapFormat4({{65, 65, static_cast<int16_t>(60000 - 65), 0}, {0xFFFF, 0xFFFF, 1, 0}})}})));
    ASSERT_TRUE(f4.ok()) << f4.errors();
    EXPECT_EQ(TTF_charToGlyph(f4.font(), 65), 0);
    TTF_GlyphData g{};
    EXPECT_EQ(TTF_getGlyphOutline(f4.font(), 65, &g), 1);  // glyph 0's outline
    TTF_freeGlyphData(&g);
}

TEST(CharacterMap, FindEncoding) {
    const sfnt::Bytes cmap = sfnt::cmapTable({{1, 0, sfnt::cmapFormat6(0, {1})}, {3, 1, sfnt::cmapFormat6(0, {2})}, {3, 1, sfnt::cmapFormat6(0, {3})}});
    // The pointer skips the 4 bytes of version and record count, but the result counts from the
    // start of the table. Three records of 8 bytes end at 28, where the (1,0) subtable begins. It
    // takes 12 bytes (a 10-byte header and one glyph), so the first (3,1) subtable is at 40. Of
    // two records with the same encoding the earlier one wins.
    EXPECT_EQ(TTF_findCmapEncoding(cmap.data() + 4, 3, 3, 1), 4u + 24 + 12);
    EXPECT_EQ(TTF_findCmapEncoding(cmap.data() + 4, 3, 1, 0), 4u + 24);
    EXPECT_EQ(TTF_findCmapEncoding(cmap.data() + 4, 3, 3, 0), 0u);
    // A count of 0 finds nothing although a matching record stands at the pointer, so the count
    // bounds the search.
    EXPECT_EQ(TTF_findCmapEncoding(cmap.data() + 4, 0, 1, 0), 0u);
}

TEST(Kerning, PairsInTheOrderOfTheText) {
    sfnt::FontBuilder b;
    b.addGlyph({}, 500, 0);
    b.addGlyph({}, 500, 0);
    b.map(u'A', 1);
    b.map(u'V', 2);
    // Pairs are stored by glyph index while TTF_getKerning takes characters, so the map() calls
    // above are needed to connect the two.
    b.kerning = {{1, 2, -50}, {2, 2, 7}};
    OpenFont f(b);
    ASSERT_TRUE(f.ok()) << f.errors();
    EXPECT_EQ(f.errors(), "");
    EXPECT_EQ(TTF_getKerning(f.font(), u'A', u'V'), -50);
    EXPECT_EQ(TTF_getKerning(f.font(), u'V', u'A'), 0);
    EXPECT_EQ(TTF_getKerning(f.font(), u'V', u'V'), 7);
    // Neither character is mapped, so both become glyph 0, and no pair (0, 0) exists.
    EXPECT_EQ(TTF_getKerning(f.font(), u'x', u'y'), 0);

    sfnt::FontBuilder plain;
    plain.map(u'A', 0);
    OpenFont without(plain);
    ASSERT_TRUE(without.ok());
    EXPECT_EQ(TTF_getKerning(without.font(), u'A', u'A'), 0);
}

}  // namespace
