// The font file: the open and the close, the table loaders, the name strings, the error texts.
// Tables of cases run each case as a test of its own, named after its row.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "case_names.h"
#include "test_util.h"

using fonttest::OpenFont;
using fonttest::TempDir;
using fonttest::wide;

namespace {

// Builds fonts in memory, opens them through the library, and compares the values returned, the
// text printed to stderr and the file descriptors left open. Most tests start from this small base
// font (an empty glyph 0, and a square as glyph 1 for 'A'), change its tables or its built bytes,
// and hand it to OpenFont, which makes the open and keeps the error text. Tests about the open or
// the close itself call TTF_initialize and TTF_done directly. The table-driven tests take a row,
// build a font or an argument from it, and compare with the result stored in the same row. The
// last error outlives the call that set it, so TTF_lastError is read straight after the call under
// test.
sfnt::FontBuilder smallFont() {
    sfnt::FontBuilder b;
    const uint16_t a = b.addGlyph(sfnt::simpleGlyph({fonttest::square(10, 0, 100)}), 600, 10);
    b.map(u'A', a);
    return b;
}

TEST(FontFile, OpensAndReadsMetricsAndNames) {
    sfnt::FontBuilder b = smallFont();
    b.unitsPerEm = 2048;
    OpenFont f(b);
    ASSERT_TRUE(f.ok()) << f.errors();
    EXPECT_EQ(TTF_getUnitsPerEm(f.font()), 2048);
    // Glyph 0 comes with the builder and smallFont adds one more, hence 2.
    EXPECT_EQ(TTF_getNumGlyphs(f.font()), 2);
    EXPECT_EQ(wide(TTF_getCopyright(f.font())), u"Copyright test");
    EXPECT_EQ(wide(TTF_getFamilyName(f.font())), u"Test");
    EXPECT_EQ(wide(TTF_getFullName(f.font())), u"Test Regular");
    EXPECT_EQ(wide(TTF_getVersionString(f.font())), u"Version 1.0");
    // The base font has no records for these four names; a getter then gives the text N/A, not a
    // null pointer.
    for (auto get : {TTF_getSubfamilyName, TTF_getUniqueName, TTF_getPostScriptName, TTF_getTrademark})
        EXPECT_EQ(wide(get(f.font())), u"N/A");
    // STREQ compares the characters, while the NE on the next line compares the two addresses.
    // Together they say that the text is equal but the storage is not the caller's.
    EXPECT_STREQ(TTF_getPath(f.font()), f.path().c_str());
    EXPECT_NE(TTF_getPath(f.font()), f.path().c_str());  // a copy
    EXPECT_EQ(TTF_getCmapFormat(f.font()), 4);
    // No "kern" table: the open succeeds, the missing-table text is printed all the same.
    EXPECT_EQ(f.errors(), "\n Missing internal font table 'kern'. \n");
    // A successful open can leave an error code behind, so the return value, not TTF_lastError,
    // tells whether the open worked.
    EXPECT_EQ(TTF_lastError(), TTF_ERR_MISSING_TABLE);
    EXPECT_EQ(f.font()->kernPairs, nullptr);
    EXPECT_EQ(f.font()->os2, nullptr);
}

TEST(FontFile, DoneReleasesEverythingAndClosesTheFile) {
    TempDir dir;
    const std::string path = dir.write("a.ttf", smallFont().build());
    // Counted after the font has been written and before it is opened, so that the difference is
    // the library's own descriptor.
    const int descriptors = fonttest::openDescriptors();
    TTF_Font font;
    {
        // Swallows the text about the missing kern table. The inner block ends the capture before
        // the descriptors are counted.
        fonttest::StderrCapture quiet;
        ASSERT_EQ(TTF_initialize(&font, path.c_str()), 1);
    }
    EXPECT_EQ(fonttest::openDescriptors(), descriptors + 1);  // the font file, open until the close
    EXPECT_EQ(TTF_done(&font), 1);
    EXPECT_EQ(fonttest::openDescriptors(), descriptors);
    EXPECT_EQ(font.file, nullptr);
    EXPECT_EQ(font.path, nullptr);
    EXPECT_EQ(font.tableDir, nullptr);
    EXPECT_EQ(font.cmapTable, nullptr);
    for (auto* n : font.names) EXPECT_EQ(n, nullptr);
}

TEST(FontFile, AnyVersionWordIsReadOn) {
    sfnt::Bytes file = smallFont().build();
    sfnt::set32(file, sfnt::kSfntVersion, 0x74727565);  // 'true'
    OpenFont f(file);
    EXPECT_TRUE(f.ok()) << f.errors();
}

// The case: the table left out.
class EveryNeededTableMissing : public testing::TestWithParam<const char*> {};

TEST_P(EveryNeededTableMissing, EndsTheOpen) {
    const char* tag = GetParam();
    sfnt::FontBuilder b = smallFont();
    // Leaves the table out altogether. A table that is listed but empty fails with another text,
    // as ATableOfLengthZeroCannotBeRead shows.
    b.omit(tag);
    OpenFont f(b);
    EXPECT_FALSE(f.ok()) << tag;
    // Searched for, not compared whole: the base font has no kern table either, and a message
    // about that must not fail the case.
    EXPECT_NE(f.errors().find(std::string("\n Missing internal font table '") + tag + "'. \n"), std::string::npos)
        << tag << ": " << f.errors();
    EXPECT_EQ(TTF_lastError(), TTF_ERR_MISSING_TABLE);
}

INSTANTIATE_TEST_SUITE_P(FontFile, EveryNeededTableMissing,
                         testing::Values("head", "maxp", "hhea", "hmtx", "loca", "name", "cmap", "glyf"),
                         casenames::NamedByValue());

TEST(FontFile, TableSearchIsBinaryOverTheSortedDirectory) {
    OpenFont f(smallFont());
    ASSERT_TRUE(f.ok());
    EXPECT_NE(TTF_findTable(f.font(), 0x68656164), nullptr);  // head
    EXPECT_EQ(TTF_findTable(f.font(), 0x7A7A7A7A), nullptr);  // after every tag
    EXPECT_EQ(TTF_findTable(f.font(), 0x00000000), nullptr);  // before every tag
    // One below the tag of head, so it sorts after glyf and before head; the search has to end
    // between two neighbours without a match.
    EXPECT_EQ(TTF_findTable(f.font(), 0x68656163), nullptr);  // between two

    // The search relies on the ascending order that the format prescribes; it does not fall
    // back to a scan. Entries cmap and head swapped (cmap glyf head hhea hmtx loca maxp name
    // becomes head glyf cmap ...): the probes for "head" meet hhea, glyf and cmap, and the
    // present table is reported missing.
    sfnt::Bytes file = smallFont().build();
    const size_t cmap = sfnt::FontBuilder::directoryEntry(file, "cmap");
    const size_t head = sfnt::FontBuilder::directoryEntry(file, "head");
    // The two assertions pin the places of the entries, first and third. With another table order
    // the swap would still break the sorting, but the probes described above would no longer be
    // the ones made.
    ASSERT_EQ(cmap, sfnt::kOffsetTableSize);
    ASSERT_EQ(head, sfnt::kOffsetTableSize + 2 * sfnt::kRecordSize);
    // Whole records change places, so each still describes its own table and only the order is
    // wrong.
    for (size_t i = 0; i < sfnt::kRecordSize; ++i) std::swap(file[cmap + i], file[head + i]);
    OpenFont swapped(file);
    EXPECT_FALSE(swapped.ok());
    // The exact text also shows that the open stops at head: the kern message that this font
    // otherwise gives does not follow.
    EXPECT_EQ(swapped.errors(), "\n Missing internal font table 'head'. \n");
}

TEST(FontFile, ATableOfLengthZeroCannotBeRead) {
    sfnt::FontBuilder b = smallFont();
    // The table stays in the directory with length 0, so it is found and then fails as a read
    // error, not as a missing table.
    b.table("hmtx").clear();
    OpenFont f(b);
    EXPECT_FALSE(f.ok());
    EXPECT_EQ(f.errors(), "\n Unable to read file '" + f.path() + "'. \n");
}

// One row: the subtables to write, then the number of pairs that the font must keep and the
// kerning expected between 'A' and 'V'.
struct KerningCase {
    const char* what;
    std::vector<sfnt::KernSubtable> subtables;
    int pairs;
    int16_t av;
};

// gtest finds this function by the type of its argument and uses it to show a row in its messages;
// without it the object would be dumped as raw bytes.
void PrintTo(const KerningCase& c, std::ostream* os) { *os << c.what; }

std::vector<KerningCase> kerningCases() {
    using Case = KerningCase;
    const std::vector<sfnt::KernPair> pairs = {{1, 2, -50}, {2, 1, 20}};
    // The first value of a subtable is its coverage word: bit 0 marks horizontal kerning and the
    // high byte holds the format. 0x0000 lacks the bit and 0x0201 is format 2, so both give 0
    // pairs. Subtables are not merged: with two horizontal ones the first gives 2 pairs and -50,
    // and the -7 of the second is ignored. A repeated pair is counted twice, yet the lookup gives
    // its first value, -5.
    return std::vector<Case>{
        {"vertical only", {{0x0000, pairs}}, 0, 0},
        {"format 2 only", {{0x0201, pairs}}, 0, 0},
        {"no subtables", {}, 0, 0},
        {"cross-stream first", {{0x0003, {{1, 2, -99}}}, {0x0001, pairs}}, 2, -50},
        {"two horizontal: the first", {{0x0001, pairs}, {0x0001, {{1, 2, -7}}}}, 2, -50},
        {"a pair twice: the first", {{0x0001, {{1, 2, -5}, {1, 2, -6}}}}, 2, -5},
        {"horizontal without pairs", {{0x0001, {}}}, 0, 0},
        // Fonts with many pairs store a length that wrapped in 16 bits: the pairs are bounded
        // by the table, not by that length.
        {"a wrapped subtable length", {{0x0001, pairs, std::nullopt, 8}}, 2, -50},
    };
}

class KerningSubtableChoice : public testing::TestWithParam<KerningCase> {};

TEST_P(KerningSubtableChoice, KeepsThePairsOfTheRightSubtable) {
    const KerningCase& c = GetParam();
    sfnt::FontBuilder b;
    b.addGlyph(sfnt::simpleGlyph({fonttest::square(0, 0, 10)}), 500, 0);
    b.addGlyph(sfnt::simpleGlyph({fonttest::square(0, 0, 20)}), 500, 0);
    // The rows write their pairs as glyph indices, so 'A' has to be glyph 1 and 'V' glyph 2 for
    // {1, 2, -50} to answer the lookup below.
    b.map(u'A', 1);
    b.map(u'V', 2);
    // The table is written even for a row without subtables. It is therefore present in all cases,
    // and the error text must stay empty.
    b.table("kern") = sfnt::kernTable(c.subtables);
    OpenFont f(b);
    ASSERT_TRUE(f.ok()) << c.what << f.errors();
    EXPECT_EQ(f.errors(), "") << c.what;
    EXPECT_EQ(f.font()->numKernPairs, c.pairs) << c.what;
    // Holds in both directions: no pairs means a null pointer, and a null pointer means no pairs.
    EXPECT_EQ(f.font()->kernPairs == nullptr, c.pairs == 0) << c.what;
    // Rows without pairs make this call with kernPairs null and expect 0.
    EXPECT_EQ(TTF_getKerning(f.font(), u'A', u'V'), c.av) << c.what;
}

INSTANTIATE_TEST_SUITE_P(FontFile, KerningSubtableChoice, testing::ValuesIn(kerningCases()),
                         casenames::NamedBy<&KerningCase::what>());

TEST(FontFile, ShortLocaOffsetsAreDoubled) {
    sfnt::FontBuilder b;
    b.addGlyph(sfnt::simpleGlyph({{{0, 0}, {1, 0}, {1, 1}}}), 100, 0);
    b.addGlyph(sfnt::Bytes(20, 0), 100, 0);
    sfnt::FontBuilder with = b;
    with.numGlyphs = 3;
    // The short form stores half of each offset in 16 bits: 0, 20, 20, 48 are written as 0, 10,
    // 10, 24 and must come back as bytes. Three glyphs need four entries, because the end of a
    // glyph is the start of the next.
    with.table("loca") = sfnt::FontBuilder::locaTable({0, 20, 20, 48}, true);
    // Only the offsets are looked at, so zeros will do for the glyph data; the length matches the
    // last offset, 48.
    with.table("glyf") = sfnt::Bytes(48, 0);
    OpenFont f(with);
    ASSERT_TRUE(f.ok()) << f.errors();
    std::vector<uint32_t> offsets;
    for (uint32_t g = 0; g < 3; ++g) {
        // Begun at 1 so that an offset of 0 must have been written by the call.
        uint32_t start = 1, end = 1;
        ASSERT_EQ(TTF_getGlyphOffsets(f.font(), g, &start, &end), 1);
        offsets.push_back(start);
        // The start of each glyph and the end of the last one together rebuild the whole offset
        // list.
        if (g == 2) offsets.push_back(end);
    }
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 20, 20, 48}));
    uint32_t start = 1, end = 1;
    // Entry 3 exists in the table, but only as the end of glyph 2. The call fails and sets both
    // outputs to 0 instead of leaving the 1s.
    EXPECT_EQ(TTF_getGlyphOffsets(f.font(), 3, &start, &end), 0);  // no such glyph
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
}

TEST(FontFile, LongLocaOffsets) {
    sfnt::FontBuilder b = smallFont();
    // Selects 32-bit entries, which hold the byte offset itself and are not doubled.
    b.indexToLocFormat = 1;
    OpenFont f(b);
    ASSERT_TRUE(f.ok()) << f.errors();
    uint32_t start = 1, end = 1;
    ASSERT_EQ(TTF_getGlyphOffsets(f.font(), 0, &start, &end), 1);
    // Glyph 0 has no outline: its start equals its end, and glyph 1 starts at the same offset 0.
    // An empty glyph is still a success.
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
    ASSERT_EQ(TTF_getGlyphOffsets(f.font(), 1, &start, &end), 1);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, b.locaOffsets()[2]);
}

TEST(FontFile, ShortHorizontalMetricsRepeatTheLastAdvance) {
    sfnt::FontBuilder b;
    b.metrics[0] = {300, 1};
    // Glyphs 1 to 4 get advances 401 to 404 and left bearings 10 to 40, all different, so that a
    // value taken from the wrong glyph shows.
    for (int i = 1; i < 5; ++i) b.addGlyph({}, static_cast<uint16_t>(400 + i), static_cast<int16_t>(10 * i));
    // Only glyphs 0 and 1 have an advance in the table; the others have just a bearing. Glyph 3
    // must therefore give advance 401, the last one stored, with its own bearing 30.
    b.numberOfHMetrics = 2;
    OpenFont f(b);
    ASSERT_TRUE(f.ok()) << f.errors();
    // Five glyphs, and a sixth place for the index that must be refused.
    TTF_HorMetric m[6];
    for (uint32_t g = 0; g < 5; ++g) ASSERT_EQ(TTF_getGlyphMetric(f.font(), g, &m[g]), 1) << g;
    EXPECT_EQ(TTF_getGlyphMetric(f.font(), 5, &m[5]), 0);  // no such glyph
    EXPECT_EQ(m[5].advanceWidth, 0);
    EXPECT_EQ(m[0].advanceWidth, 300);
    EXPECT_EQ(m[0].lsb, 1);
    EXPECT_EQ(m[1].advanceWidth, 401);
    for (int g = 2; g < 5; ++g) {
        EXPECT_EQ(m[g].advanceWidth, 401) << g;
        EXPECT_EQ(m[g].lsb, 10 * g) << g;
    }
}

// One row: the name records that replace those of the base font, and the full name (ID 4) expected
// from them.
struct NameCase {
    const char* what;
    std::vector<sfnt::NameRecord> records;
    std::u16string fullName;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

std::vector<NameCase> nameCases() {
    using Case = NameCase;
    sfnt::NameRecord empty = sfnt::windowsName(4, u"");
    sfnt::NameRecord odd;
    // An odd count of bytes cannot be all UTF-16 units; the last byte is dropped and "abc"
    // remains.
    odd.string = {0, 'a', 0, 'b', 0, 'c', 0};  // 7 bytes: 3 units
    sfnt::NameRecord mac;
    // Text on this platform is one byte per character here. The record must be passed over, not
    // read as UTF-16.
    mac.platform = 1;
    mac.encoding = 0;
    mac.language = 0;
    mac.string = {'M', 'a', 'c'};
    sfnt::NameRecord first = sfnt::windowsName(4, u"First");
    // Makes the two records differ in encoding. The encoding does not decide between them; the one
    // stored first wins.
    first.encoding = 0;
    sfnt::NameRecord second = sfnt::windowsName(4, u"Second");
    sfnt::NameRecord french = sfnt::windowsName(4, u"Francais");
    french.language = 0x040C;
    // A surrogate pair and '!' make three units. The pair must come through unchanged, neither
    // joined nor replaced.
    sfnt::NameRecord surrogates = sfnt::windowsName(4, u"\xD83D\xDE00!");
    return std::vector<Case>{
        {"length 0", {empty}, u"N/A"},
        {"odd length", {odd}, u"abc"},
        {"Macintosh only", {mac}, u"N/A"},
        {"first of two encodings", {first, second}, u"First"},
        {"other language", {french}, u"N/A"},
        {"no records", {}, u"N/A"},
        {"surrogates stay two units", {surrogates}, u"\xD83D\xDE00!"},
    };
}

class NameStrings : public testing::TestWithParam<NameCase> {};

TEST_P(NameStrings, GiveTheWindowsUSEnglishFullName) {
    const NameCase& c = GetParam();
    sfnt::FontBuilder b = smallFont();
    b.names = c.records;
    OpenFont f(b);
    ASSERT_TRUE(f.ok()) << c.what << f.errors();
    EXPECT_EQ(wide(TTF_getFullName(f.font())), c.fullName) << c.what;
    EXPECT_EQ(wide(TTF_getCopyright(f.font())), u"N/A") << c.what;
}

INSTANTIATE_TEST_SUITE_P(FontFile, NameStrings, testing::ValuesIn(nameCases()), casenames::NamedBy<&NameCase::what>());

TEST(FontFile, EachOfTheEightNameStringsHasItsOwnSlot) {
    // IDs 0 to 7 each with a text of its own, stored from 7 down to 0, and an ID 8 that no
    // getter hands out.
    const std::u16string texts[8] = {u"(c) Maker", u"Family", u"Italic", u"Maker: Family Italic",
                                     u"Family Italic", u"Version 2.5", u"Family-Italic", u"Family is a mark"};
    sfnt::FontBuilder b = smallFont();
    // The unused ID comes first, so a loader that filled its slots by record position would put
    // each text one place off.
    b.names = {sfnt::windowsName(8, u"Designer")};
    // The test sees 8 and the body then runs with 7 down to 0. An unsigned counter with the
    // condition id >= 0 would wrap and never end.
    for (uint16_t id = 8; id-- > 0;) b.names.push_back(sfnt::windowsName(id, texts[id]));
    OpenFont f(b);
    ASSERT_TRUE(f.ok()) << f.errors();
    // Ordered by name ID, so that the index of a getter is also the index of its text.
    const char16_t* (*const getters[8])(const TTF_Font*) = {
        TTF_getCopyright,     TTF_getFamilyName,    TTF_getSubfamilyName,   TTF_getUniqueName,
        TTF_getFullName,      TTF_getVersionString, TTF_getPostScriptName,  TTF_getTrademark};
    for (int id = 0; id < 8; ++id) EXPECT_EQ(wide(getters[id](f.font())), texts[id]) << "name ID " << id;
}

TEST(FontFile, FindNameRecord) {
    sfnt::FontBuilder b = smallFont();
    sfnt::NameRecord mac = sfnt::windowsName(4, u"x");
    mac.platform = 1;
    // Three records have ID 4. The one at index 1 fails on the platform, index 2 is the first
    // match, and index 3 must not replace it.
    b.names = {sfnt::windowsName(1, u"a"), mac, sfnt::windowsName(4, u"b"), sfnt::windowsName(4, u"c")};
    OpenFont f(b);
    ASSERT_TRUE(f.ok());
    // No record has index 77, so finding it unchanged after the failed search shows that the
    // output is written only on success.
    uint16_t index = 77;
    EXPECT_EQ(TTF_findNameRecord(f.font(), 4, 3, 0x0409, &index), 1);
    EXPECT_EQ(index, 2);
    index = 77;
    EXPECT_EQ(TTF_findNameRecord(f.font(), 6, 3, 0x0409, &index), 0);
    EXPECT_EQ(index, 77);
}

// The type behind the argument depends on the code: a char string for paths and tables, a char16_t
// string for -9, a pointer to uint32_t for -10, -11, -12 and -14, and null where the text has no
// place for a value. A new row has to keep to this, since the compiler cannot check a void
// pointer.
struct ErrorCase {
    int code;
    const void* argument;
    std::string text;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.code; }

std::vector<ErrorCase> errorCases() {
    using Case = ErrorCase;
    // Static because the rows keep its address and are read after this function has returned.
    static const uint32_t position = 17;
    // For -9 the UTF-16 argument comes out as UTF-8. The last three codes have no text and must
    // print nothing.
    return std::vector<Case>{
        {-1, "f.ttf", "\n Unable to open file 'f.ttf'. \n"},
        {-2, "f.ttf", "\n Unable to read file 'f.ttf'. \n"},
        {-3, "f.ttf", "\n Unable to close file 'f.ttf'. \n"},
        {-4, nullptr, "\n Not enough memory to complete operation. \n"},
        {-5, "kern", "\n Missing internal font table 'kern'. \n"},
        {-6, nullptr, "\n Encoding format not supported. \n"},
        {-7, "glyf", "\n Bad table checksum 'glyf'. \n"},
        {-8, "/fonts/", "\n Unable to open/read directory '/fonts/'. \n"},
        {-9, u"\u00e9t\u00e9", "\n Duplicate alias entry '\xC3\xA9t\xC3\xA9' (ignored). \n"},
        {-10, &position, "\n Alias too long or not defined (position: 17). \n"},
        {-11, &position, "\n Syntax error in input string (position: 17). \n"},
        {-12, &position, "\nCharacter code too big (position: 17). \n"},
        {-13, "loca", "\n Bad internal font table 'loca'. \n"},
        {-14, &position, "\n Bad glyph data (glyph index: 17). \n"},
        {5, "x", ""},
        {-15, "x", ""},
        {0, "x", ""},
    };
}

class ErrorTexts : public testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorTexts, ArePrintedAndTheCodeKept) {
    const ErrorCase& c = GetParam();
    testing::internal::CaptureStderr();
    TTF_error(c.code, c.argument);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.text) << c.code;
    // Codes without a text are kept as well, 0 included.
    EXPECT_EQ(TTF_lastError(), c.code);
}

INSTANTIATE_TEST_SUITE_P(FontFile, ErrorTexts, testing::ValuesIn(errorCases()),
                         [](const testing::TestParamInfo<ErrorCase>& info) {
                             // gtest wants a distinct name for each case, and both 5 and -5 are in
                             // the table, so the minus sign has to leave a mark in the name.
                             return casenames::Identifier("code " + std::to_string(info.param.code));
                         });

TEST(FontFile, ByteOrderTagsAndChecksums) {
    uint8_t words[6] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    // A count of 0 must leave the buffer alone.
    TTF_swap16(words, 0);
    EXPECT_EQ(words[0], 0x12);
    // The count is in 16-bit words, not bytes: 3 covers all six, and the last pair 9A BC becomes
    // BC 9A.
    TTF_swap16(words, 3);
    EXPECT_EQ(words[0], 0x34);
    EXPECT_EQ(words[5], 0x9A);
    uint8_t longs[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Here the count is in 32-bit units, so 2 covers the eight bytes.
    TTF_swap32(longs, 2);
    EXPECT_EQ((std::vector<uint8_t>(longs, longs + 8)), (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5}));

    // Four letters and the terminating zero.
    char text[5];
    TTF_tagToString(0x6B65726E, text);
    EXPECT_STREQ(text, "kern");
    TTF_tagToString(0x68656164, text);
    EXPECT_STREQ(text, "head");

    const uint8_t table[7] = {0, 0, 0, 1, 0, 0, 2};  // a last, partial word counts as 0x00000200
    // The sum is taken in big-endian words: 0x00000001 + 0x00000200 = 0x00000201.
    EXPECT_EQ(TTF_calcChecksum(table, 7), 0x201u);
    sfnt::Bytes head = sfnt::FontBuilder().makeTable("head");
    const uint32_t plain = TTF_calcChecksum(head.data(), static_cast<uint32_t>(head.size()));
    // Bytes 8 to 11 of head hold the checksum adjustment, which the sum for this table must leave
    // out. Filling them with another value therefore must not change the result.
    sfnt::set32(head, 8, 0x11111111);
    EXPECT_EQ(TTF_tableChecksum(0x68656164, head.data(), static_cast<uint32_t>(head.size())), plain);
    EXPECT_EQ(TTF_hostByteOrder(), 1);
}

TEST(FontFile, OS2LoaderIsOffered) {
    sfnt::FontBuilder b = smallFont();
    // 96 bytes is the length of a version 4 table; the fields for optical sizes come after it.
    sfnt::Bytes os2(96, 0);
    sfnt::set16(os2, 0, 4);     // version
    sfnt::set16(os2, 4, 700);   // usWeightClass
    sfnt::set16(os2, 88, 650);  // sCapHeight
    b.table("OS/2") = os2;
    OpenFont f(b);
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f.font()->os2, nullptr);  // not loaded by the open
    // Has to be called on an open font, and only then may os2 be dereferenced; the assertion stops
    // the test before the lines below would follow a null pointer.
    ASSERT_EQ(TTF_loadOS2(f.font()), 1);
    EXPECT_EQ(f.font()->os2->version, 4);
    EXPECT_EQ(f.font()->os2->usWeightClass, 700);
    EXPECT_EQ(f.font()->os2->sCapHeight, 650);
    EXPECT_EQ(f.font()->os2->usUpperOpticalPointSize, 0);  // past a 96-byte table
}

// One row: the bytes of the file and the start of the message, to which the test adds the path.
struct OpenFailureCase {
    const char* what;
    sfnt::Bytes bytes;
    const char* text;
};

void PrintTo(const OpenFailureCase& c, std::ostream* os) { *os << c.what; }

std::vector<OpenFailureCase> openFailureCases() {
    using Case = OpenFailureCase;
    sfnt::Bytes noTables = smallFont().build();
    sfnt::set16(noTables, sfnt::kNumTables, 0);
    sfnt::Bytes shortDirectory = smallFont().build();
    // Three records remain while the header still announces all eight tables, so the directory
    // ends before its count is reached.
    shortDirectory.resize(sfnt::kOffsetTableSize + sfnt::kRecordSize * 3);
    // The offset table takes 12 bytes; 11 is the longest file that cannot hold it.
    return std::vector<Case>{
        {"shorter than the offset table", sfnt::Bytes(11, 0), "Unable to read file"},
        {"numTables 0", noTables, "Unable to read file"},
        {"directory cut short", shortDirectory, "Unable to read file"},
    };
}

class OpenFailures : public testing::TestWithParam<OpenFailureCase> {};

TEST_P(OpenFailures, LeaveNothingOpen) {
    const OpenFailureCase& c = GetParam();
    TempDir dir;
    const int descriptors = fonttest::openDescriptors();
    const std::string path = dir.write("x.ttf", c.bytes);
    TTF_Font font;
    testing::internal::CaptureStderr();
    // EXPECT, not ASSERT: an assertion that returned here would leave the capture open, and the
    // next one would abort the program.
    EXPECT_EQ(TTF_initialize(&font, path.c_str()), 0) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("\n ") + c.text + " '" + path + "'. \n") << c.what;
    // A failed open cleans up after itself, so TTF_done is not called here; the null pointers and
    // the unchanged descriptor count show that nothing is left to release.
    EXPECT_EQ(font.file, nullptr) << c.what;  // nothing left open
    EXPECT_EQ(font.path, nullptr) << c.what;
    EXPECT_EQ(fonttest::openDescriptors(), descriptors) << c.what << ": the font file was left open";
}

INSTANTIATE_TEST_SUITE_P(FontFile, OpenFailures, testing::ValuesIn(openFailureCases()),
                         casenames::NamedBy<&OpenFailureCase::what>());

TEST(FontFile, OpenOfAFileThatDoesNotExist) {
    TempDir dir;
    TTF_Font font;
    testing::internal::CaptureStderr();
    EXPECT_EQ(TTF_initialize(&font, dir.file("none.ttf").c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n Unable to open file '" + dir.file("none.ttf") + "'. \n");
    EXPECT_EQ(TTF_lastError(), TTF_ERR_OPEN);
}

TEST(FontFile, ALowerCasedNameFindsTheFile) {
    TempDir dir;
    dir.write("MixedCase.TTF", smallFont().build());
    TTF_Font font;
    testing::internal::CaptureStderr();
    // The result is kept and the capture ended before the assertion, which may return from the
    // test.
    const int opened = TTF_initialize(&font, dir.file("mixedcase.ttf").c_str());
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(wide(TTF_getFullName(&font)), u"Test Regular");
    EXPECT_EQ(TTF_done(&font), 1);
}

// A capture that an assertion leaves is ended all the same, so that gtest removes its capture
// file and the next capture can begin (gtest aborts the program while one is still open).
void failInsideACapture() {
    fonttest::StderrCapture quiet;
    std::fputs("swallowed", stderr);
    // A fatal assertion returns from the function at once, so only the destructor of quiet can end
    // the capture.
    ASSERT_TRUE(false) << "failed inside the capture";
}

TEST(TestHelpers, ACaptureEndsWhenAnAssertionFailsInsideIt) {
    // Takes the expected failure out of the results, so it does not fail this test. The statement
    // given to it cannot use local variables of the test, hence the separate function.
    EXPECT_FATAL_FAILURE(failInsideACapture(), "failed inside the capture");
    fonttest::StderrCapture next;
    std::fputs("seen", stderr);
    // Exactly "seen": the text written during the first capture must not turn up in the second.
    EXPECT_EQ(next.text(), "seen");
}

}  // namespace
