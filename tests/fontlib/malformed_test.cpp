// Broken font files: every count and offset that could send a reader outside its buffer. Each
// is refused with the library's own text: the open fails, or that one glyph fails with 0. Each
// broken file is a test of its own, named after its row in the table.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "case_names.h"
#include "fontlib/fontlist.h"
#include "test_util.h"

using fonttest::OpenFont;
using fonttest::square;

namespace {

// Glyph 0 empty, 1 a square, 2 a composite of 1, 'A' -> 1, 'B' -> 2, one kerning pair.
sfnt::FontBuilder baseFont() {
    // The tables further down count on this layout. Three glyphs exist here (0, 1 and 2), so the
    // next one a case adds becomes glyph 3, and 3 is the index many rows expect in the error text.
    // Adding a glyph here would shift those numbers, as well as the table sizes that rows cut to.
    sfnt::FontBuilder b;
    b.addGlyph(sfnt::simpleGlyph({square(0, 0, 100)}), 600, 0);
    b.addGlyph(sfnt::compositeGlyph({{1, 10, 0}}), 600, 10);
    b.map(u'A', 1);
    b.map(u'B', 2);
    b.kerning = {{1, 2, -40}};
    return b;
}

// The fields that the broken files below write into or cut at, by their offset in their table.
constexpr size_t kHheaNumberOfHMetrics = 34;
constexpr size_t kCmapNumTables = 2;
constexpr size_t kCmapHeaderSize = 4;          // version, numTables: the encoding records follow
constexpr size_t kCmapEncodingRecordSize = 8;  // platformID, encodingID, offset
// A format 6 subtable starts with format, length, language and firstCode, two bytes each, which
// puts entryCount at 8. Unlike the other cmap offsets, it counts from the start of the subtable,
// so it is applied before the subtable is placed in a table.
constexpr size_t kCmapFormat6EntryCount = 8;   // in the subtable
constexpr size_t kKernNTables = 2;
constexpr size_t kKernHeaderSize = 4;          // version, nTables: the first subtable follows
constexpr size_t kNameCount = 2;

// The tests compare the whole captured text for equality, so the leading newline, the spaces and
// the final newline all matter. A change of wording in the library has to be repeated here and in
// badGlyph.
std::string badTable(const char* tag) { return std::string("\n Bad internal font table '") + tag + "'. \n"; }
std::string badGlyph(unsigned index) { return "\n Bad glyph data (glyph index: " + std::to_string(index) + "). \n"; }

// This is the control for the rest of the suite: if the unchanged font already failed or wrote an
// error, a refusal of a broken variant would say nothing about the field that was broken.
TEST(BrokenFont, TheBaseFontIsSound) {
    OpenFont f(baseFont());
    ASSERT_TRUE(f.ok()) << f.errors();
    EXPECT_EQ(f.errors(), "");
    for (uint16_t g = 0; g < 3; ++g) {
        TTF_GlyphData d{};
        testing::internal::CaptureStdout();
        // The load may write to stdout, so that stream is captured around the call and the text is
        // dropped.
        EXPECT_EQ(TTF_getGlyphByIndex(f.font(), g, &d), 1);
        testing::internal::GetCapturedStdout();
        TTF_freeGlyphData(&d);
    }
    EXPECT_EQ(TTF_getKerning(f.font(), u'A', u'B'), -40);
}

// One broken file. The two hooks act at different stages: `font` changes the builder before the
// file is laid out, `file` patches the finished bytes. Damage to the table directory needs the
// second hook, since the directory entries are looked up in the built file.
struct OpenCase {
    const char* what;
    std::function<void(sfnt::FontBuilder&)> font;
    std::function<void(sfnt::Bytes&)> file;  // applied to the built file
    std::string text;                        // "%s" stands for the path
};

// googletest finds this overload through the namespace of its argument, so it has to stay beside
// the type. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.what; }

// The builder's table is changed in place through the reference. A size above the current length
// would lengthen the table with zeros instead of cutting it, so callers pass a size below the real
// one.
void truncateTable(sfnt::FontBuilder& b, const char* tag, size_t size) {
    sfnt::Bytes& t = b.table(tag);
    t.resize(size);
}

std::vector<OpenCase> openCases() {
    // Rows fill the hook they don't need with one of these two. The test calls both hooks
    // unconditionally, and calling an empty std::function throws std::bad_function_call.
    const auto none = [](sfnt::Bytes&) {};
    const auto keep = [](sfnt::FontBuilder&) {};
    // Most cuts stop just short of what three glyphs need. hmtx takes 3 x 4 = 12 bytes and is cut
    // to 10; with one metric it takes 4 + 2 x 2 = 8 and gets 6. loca needs four offsets, 8 bytes
    // short or 16 long, and gets 6 or 12. The row with 300 glyphs resizes hmtx to 3 metrics and
    // 297 bearings so that loca is what fails. For idRangeOffset 4, codes 65 to 70 need six glyph
    // ids from the start of the array, but three are stored, so code 68 is the first outside.
    return {
        // The table directory.
        {"table past the end of the file", keep,
         [](sfnt::Bytes& f) { sfnt::set32(f, sfnt::FontBuilder::directoryEntry(f, "glyf") + sfnt::kRecordLength, static_cast<uint32_t>(f.size())); },
         "\n Unable to read file '%s'. \n"},
        {"offset + length wraps in 32 bits", keep,
         [](sfnt::Bytes& f) { sfnt::set32(f, sfnt::FontBuilder::directoryEntry(f, "glyf") + sfnt::kRecordLength, 0xFFFFFFF0u); },
         "\n Unable to read file '%s'. \n"},
        {"offset beyond the file", keep,
         [](sfnt::Bytes& f) { sfnt::set32(f, sfnt::FontBuilder::directoryEntry(f, "cmap") + sfnt::kRecordOffset, 0xFFFFFF00u); },
         "\n Unable to read file '%s'. \n"},
        {"numTables beyond the file", keep, [](sfnt::Bytes& f) { sfnt::set16(f, sfnt::kNumTables, 0xFFFF); }, "\n Unable to read file '%s'. \n"},
        // Fixed-size tables shorter than their copies.
        {"head of 53 bytes", [](sfnt::FontBuilder& b) { truncateTable(b, "head", 53); }, none, badTable("head")},
        {"hhea of 35 bytes", [](sfnt::FontBuilder& b) { truncateTable(b, "hhea", 35); }, none, badTable("hhea")},
        {"maxp of 5 bytes", [](sfnt::FontBuilder& b) { truncateTable(b, "maxp", 5); }, none, badTable("maxp")},
        {"numGlyphs 0", [](sfnt::FontBuilder& b) { b.numGlyphs = 0; }, none, badTable("maxp")},
        // Horizontal metrics.
        {"hmtx shorter than its metrics", [](sfnt::FontBuilder& b) { truncateTable(b, "hmtx", 10); }, none, badTable("hmtx")},
        {"hmtx without the last side bearing",
         [](sfnt::FontBuilder& b) { b.numberOfHMetrics = 1; truncateTable(b, "hmtx", 4 + 2); }, none, badTable("hmtx")},
        {"numberOfHMetrics 0", [](sfnt::FontBuilder& b) { b.numberOfHMetrics = 0; }, none, badTable("hhea")},
        {"numberOfHMetrics above numGlyphs",
         [](sfnt::FontBuilder& b) { sfnt::set16(b.table("hhea"), kHheaNumberOfHMetrics, 4); }, none, badTable("hhea")},
        // Index to location.
        {"short loca with numGlyphs entries", [](sfnt::FontBuilder& b) { truncateTable(b, "loca", 2 * 3); }, none, badTable("loca")},
        {"long loca with numGlyphs entries",
         [](sfnt::FontBuilder& b) { b.indexToLocFormat = 1; truncateTable(b, "loca", 4 * 3); }, none, badTable("loca")},
        {"numGlyphs above the glyphs of loca", [](sfnt::FontBuilder& b) { b.numGlyphs = 300; b.numberOfHMetrics = 3; sfnt::Bytes& h = b.table("hmtx"); h.resize(4 * 3 + 2 * 297); }, none, badTable("loca")},
        // Kerning.
        {"kern shorter than its header", [](sfnt::FontBuilder& b) { truncateTable(b, "kern", 3); }, none, badTable("kern")},
        {"nPairs beyond the subtable",
         [](sfnt::FontBuilder& b) { b.table("kern") = sfnt::kernTable({{0x0001, {{1, 2, 3}}, 2}}); }, none, badTable("kern")},
        {"nPairs 65535", [](sfnt::FontBuilder& b) { b.table("kern") = sfnt::kernTable({{0x0001, {{1, 2, 3}}, 0xFFFF}}); }, none, badTable("kern")},
        {"more subtables than the table holds",
         [](sfnt::FontBuilder& b) { b.table("kern") = sfnt::kernTable({{0x0000, {{1, 2, 3}}}}); sfnt::set16(b.table("kern"), kKernNTables, 3); }, none, badTable("kern")},
        {"a skipped subtable of length 0",
         [](sfnt::FontBuilder& b) { b.table("kern") = sfnt::kernTable({{0x0000, {}, std::nullopt, 0}, {0x0001, {{1, 2, 3}}}}); }, none, badTable("kern")},
        {"chosen subtable header cut", [](sfnt::FontBuilder& b) { b.table("kern") = sfnt::kernTable({{0x0001, {}}}); truncateTable(b, "kern", kKernHeaderSize + 10); }, none, badTable("kern")},
        // Character map.
        {"cmap shorter than its header", [](sfnt::FontBuilder& b) { b.table("cmap") = {0, 0, 0}; }, none, badTable("cmap")},
        {"encoding records past the table",
         [](sfnt::FontBuilder& b) { sfnt::set16(b.table("cmap"), kCmapNumTables, 200); }, none, badTable("cmap")},
        {"subtable offset outside cmap",
         [](sfnt::FontBuilder& b) { b.table("cmap") = sfnt::cmapTable({{3, 1, sfnt::cmapFormat6(0, {1}), 0x7FFFFFF0u}}); }, none, badTable("cmap")},
        {"subtable offset at the last byte",
         [](sfnt::FontBuilder& b) { b.table("cmap") = sfnt::cmapTable({{3, 1, sfnt::cmapFormat6(0, {1}), kCmapHeaderSize + kCmapEncodingRecordSize + 13}}); }, none, badTable("cmap")},
        {"format 4 without the final 0xFFFF segment",
         [](sfnt::FontBuilder& b) { b.table("cmap") = sfnt::cmapTable({{3, 1, sfnt::cmapFormat4({{65, 66, -64, 0}})}}); }, none, badTable("cmap")},
        {"format 4 with an odd segCountX2",
         [](sfnt::FontBuilder& b) { b.table("cmap") = sfnt::cmapTable({{3, 1, sfnt::cmapFormat4({{65, 66, -64, 0}, {0xFFFF, 0xFFFF, 1, 0}}, {}, 3)}}); }, none, badTable("cmap")},
        {"format 4 with segCountX2 0",
         [](sfnt::FontBuilder& b) { b.table("cmap") = sfnt::cmapTable({{3, 1, sfnt::cmapFormat4({{0xFFFF, 0xFFFF, 1, 0}}, {}, 0)}}); }, none, badTable("cmap")},
        {"format 4 with an oversized segCountX2",
         [](sfnt::FontBuilder& b) { b.table("cmap") = sfnt::cmapTable({{3, 1, sfnt::cmapFormat4({{65, 66, -64, 0}, {0xFFFF, 0xFFFF, 1, 0}}, {}, 0xFFFE)}}); }, none, badTable("cmap")},
        {"format 4 idRangeOffset outside cmap",
         [](sfnt::FontBuilder& b) { b.table("cmap") = sfnt::cmapTable({{3, 1, sfnt::cmapFormat4({{65, 70, 0, 4}, {0xFFFF, 0xFFFF, 1, 0}}, {1, 1, 1})}}); }, none, badTable("cmap")},
        {"format 4 idRangeOffset 0xFFFE",
         [](sfnt::FontBuilder& b) { b.table("cmap") = sfnt::cmapTable({{3, 1, sfnt::cmapFormat4({{65, 65, 0, 0xFFFE}, {0xFFFF, 0xFFFF, 1, 0}})}}); }, none, badTable("cmap")},
        {"format 0 cut short",
         [](sfnt::FontBuilder& b) { sfnt::Bytes s = sfnt::cmapFormat0({}); s.resize(100); b.table("cmap") = sfnt::cmapTable({{3, 1, s}}); }, none, badTable("cmap")},
        {"format 6 entryCount beyond cmap",
         [](sfnt::FontBuilder& b) { sfnt::Bytes s = sfnt::cmapFormat6(32, {1, 2}); sfnt::set16(s, kCmapFormat6EntryCount, 40000); b.table("cmap") = sfnt::cmapTable({{3, 1, s}}); }, none, badTable("cmap")},
        // Names.
        {"name shorter than its header", [](sfnt::FontBuilder& b) { b.table("name") = {0, 0, 0, 1}; }, none, badTable("name")},
        {"name records past the table", [](sfnt::FontBuilder& b) { sfnt::set16(b.table("name"), kNameCount, 500); }, none, badTable("name")},
        {"a name string past the table",
         [](sfnt::FontBuilder& b) { sfnt::NameRecord r = sfnt::windowsName(4, u"Long"); r.length = 4000; b.names = {r}; }, none, badTable("name")},
        {"a name offset past the table",
         [](sfnt::FontBuilder& b) { sfnt::NameRecord r = sfnt::windowsName(1, u"Fam"); r.offset = 0xFFF0; b.names = {r}; }, none, badTable("name")},
        {"stringOffset past the table",
         [](sfnt::FontBuilder& b) { b.table("name") = sfnt::nameTable({sfnt::windowsName(5, u"V")}, 0xFFFF); }, none, badTable("name")},
    };
}

class RefusedAtTheOpen : public testing::TestWithParam<OpenCase> {};

TEST_P(RefusedAtTheOpen, WithItsTextAndTheFileClosed) {
    const OpenCase& c = GetParam();
    // Counted before the open, so that the comparison at the end shows a descriptor that a refused
    // file left behind.
    const int descriptors = fonttest::openDescriptors();
    // The order is fixed: builder changes first, then the build, then the changes to bytes. A byte
    // patch needs the final offsets, which exist once the file is built.
    sfnt::FontBuilder b = baseFont();
    c.font(b);
    sfnt::Bytes file = b.build();
    c.file(file);
    OpenFont f(file);
    EXPECT_FALSE(f.ok()) << c.what;
    std::string expected = c.text;
    // The path is known once OpenFont has the file, so the placeholder is filled in here rather
    // than in the table. Rows about a single table have no placeholder and are compared as they
    // stand.
    if (const size_t at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, f.path());
    EXPECT_EQ(f.errors(), expected) << c.what;
    EXPECT_EQ(f.font()->file, nullptr) << c.what;  // released and closed after a failed open
    EXPECT_EQ(f.font()->tableDir, nullptr) << c.what;
    // Checked while `f` is still in scope, so a descriptor closed later by its destructor can't
    // hide one that the failed open kept.
    EXPECT_EQ(fonttest::openDescriptors(), descriptors) << c.what << ": the font file was left open";
}

// googletest builds each test's name from the row's text and requires the names within a suite to
// be unique, so a new row needs a `what` of its own.
INSTANTIATE_TEST_SUITE_P(BrokenFont, RefusedAtTheOpen, testing::ValuesIn(openCases()),
                         casenames::NamedBy<&OpenCase::what>());

TEST(BrokenFont, AShortMaxpIsReadWithItsMissingFieldsZero) {
    sfnt::FontBuilder b = baseFont();
    // Six bytes are the version (4) and numGlyphs (2), the least that still gives a glyph count.
    // One byte less is the "maxp of 5 bytes" row, which is refused. Here the font opens, and a
    // field behind the cut, such as maxComponentDepth, reads as 0.
    truncateTable(b, "maxp", 6);
    OpenFont f(b);
    ASSERT_TRUE(f.ok()) << f.errors();
    EXPECT_EQ(TTF_getNumGlyphs(f.font()), 3);
    EXPECT_EQ(f.font()->maxp->maxComponentDepth, 0);
}

TEST(BrokenFont, NamesThatAreNotUsedAreNotChecked) {
    // A Macintosh record whose string lies outside the table is never read.
    sfnt::FontBuilder b = baseFont();
    // Both records carry name id 4, and the broken one comes first, so a lookup that took the
    // first match without regard to the platform would run into it. The same offset in a Windows
    // record makes the open fail, as the row "a name offset past the table" shows.
    sfnt::NameRecord mac = sfnt::windowsName(4, u"x");
    mac.platform = 1;
    mac.offset = 0xFFF0;
    b.names = {mac, sfnt::windowsName(4, u"Good")};
    OpenFont f(b);
    ASSERT_TRUE(f.ok()) << f.errors();
    EXPECT_EQ(fonttest::wide(TTF_getFullName(f.font())), u"Good");
}

// numGlyphs 65535: loca needs 65536 offsets, counted past 16 bits. The case: whether loca holds
// all of them.
class SixtyFiveThousandFiveHundredThirtyFiveGlyphs : public testing::TestWithParam<bool> {};

// The count of offsets is numGlyphs + 1 = 65536, which becomes 0 in 16 bits. A check computed at
// that width would accept a loca of any size, so the incomplete variant is short by exactly one
// offset.
TEST_P(SixtyFiveThousandFiveHundredThirtyFiveGlyphs, NeedALocaOf65536Offsets) {
    const bool complete = GetParam();
    sfnt::FontBuilder b;
    b.numGlyphs = 65535;
    // One full metric is enough: the other 65534 glyphs share its advance and store just a side
    // bearing. That gives the 4 + 2 x 65534 bytes below, so hmtx is complete in both variants and
    // can't be the reason for a refusal.
    b.numberOfHMetrics = 1;
    sfnt::Bytes hmtx;
    sfnt::put16(hmtx, 500);
    sfnt::put16(hmtx, 0);
    hmtx.resize(4 + 2 * 65534, 0);
    b.table("hmtx") = hmtx;
    // Short offsets take two bytes each: 131072 bytes when complete, 131070 when one is missing.
    // All of them are zero, so start and end coincide and every glyph is empty.
    b.table("loca") = sfnt::Bytes(2 * (complete ? 65536 : 65535), 0);
    OpenFont f(b);
    if (!complete) {
        EXPECT_FALSE(f.ok());
        // This builder gets no kerning pairs, so the missing 'kern' is reported as well, ahead of
        // the loca error. It does not stop the open by itself: the complete variant has no pairs
        // either and opens.
        EXPECT_EQ(f.errors(), "\n Missing internal font table 'kern'. \n" + badTable("loca"));
        return;
    }
    ASSERT_TRUE(f.ok()) << f.errors();
    TTF_GlyphData g{};
    // 65534 is the last glyph and has no full metric of its own. It takes the advance 500 of the
    // single metric, and with side bearing 0 and an empty outline the right side bearing is 500 -
    // (0 + 0) = 500.
    EXPECT_EQ(TTF_getGlyphByIndex(f.font(), 65534, &g), 1);
    EXPECT_EQ(g.rsb, 500);
    testing::internal::CaptureStderr();
    // 65535 equals numGlyphs, the first index outside the font, although it is still a valid
    // 16-bit value.
    EXPECT_EQ(TTF_getGlyphByIndex(f.font(), 65535, &g), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), badGlyph(65535));
}

INSTANTIATE_TEST_SUITE_P(BrokenFont, SixtyFiveThousandFiveHundredThirtyFiveGlyphs, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "LocaComplete" : "LocaOneOffsetShort");
                         });

// One broken glyph in a font that itself opens. The index to load and the index in the error text
// are kept apart because they can differ: when glyph 3 refers to component 40000, glyph 3 is
// loaded but the text names 40000.
struct GlyphCase {
    const char* what;
    std::function<uint16_t(sfnt::FontBuilder&)> font;  // builds the broken glyph, gives its index
    unsigned named;                                    // the glyph index in the error text
};

void PrintTo(const GlyphCase& c, std::ostream* os) { *os << c.what; }

std::vector<GlyphCase> glyphCases() {
    auto raw = [](sfnt::FontBuilder& b, const sfnt::Bytes& data) { return b.addGlyph(data, 500, 0); };
    // The returned function runs long after this call has ended, so it captures the contours, end
    // points and data by value; references to the parameters would dangle.
    auto simple = [raw](int16_t contours, std::vector<uint16_t> ends, sfnt::Bytes rest) {
        return [=](sfnt::FontBuilder& b) { return raw(b, sfnt::rawSimpleGlyph(contours, ends, rest)); };
    };
    // loca edits: glyph 3 gets the given offsets.
    auto withLoca = [](uint32_t start, uint32_t end) {
        return [=](sfnt::FontBuilder& b) {
            const uint16_t g = b.addGlyph(sfnt::simpleGlyph({square(0, 0, 1)}), 500, 0);
            std::vector<uint32_t> offsets = b.locaOffsets();
            // Neighbours share an offset: this entry is the start of glyph 3 and also the end of
            // glyph 2, so glyph 2 is damaged along with it. Glyph 1 keeps both of its offsets,
            // which is why the test can load it afterwards.
            offsets[g] = start;
            // This entry exists because loca holds one offset more than there are glyphs; for the
            // last glyph it is the closing one.
            offsets[g + 1] = end;
            b.table("loca") = sfnt::FontBuilder::locaTable(offsets, true);
            return g;
        };
    };
    // The components are written as given, with no check of their indexes. That lets a row refer
    // to a glyph that doesn't exist, to itself, or to one added later.
    auto composite = [](std::vector<sfnt::Component> components) {
        return [=](sfnt::FontBuilder& b) { return b.addGlyph(sfnt::compositeGlyph(components), 500, 0); };
    };
    // Cut to an even size: the glyph data is padded to even lengths in "glyf".
    auto cut = [](sfnt::Bytes data, size_t size) {
        // The cuts follow from the layout: a 10-byte glyph header, then flags and index (4 bytes),
        // then two arguments of one byte each (2) or one word each (4). A byte component ends at
        // 16, so 14 drops its arguments; with words it ends at 18, so 16 leaves one of the two.
        // Scales add 2, 4 or 8 bytes, giving ends at 18, 20 and 24, each cut by its last two
        // bytes.
        data.resize(size);
        return data;
    };
    // In the simple glyphs the bytes after the end points are the instruction length, the flags
    // and the coordinates. An end point of 65535 means 65536 points, which is 0 in 16 bits. Flag
    // 0x39 has the repeat bit 0x08, but no count follows. Two flags of 0x01 need four bytes of x
    // and find two. With 0x11 the x values are repeated and take no bytes, so y is what runs out;
    // 0x15 needs one byte of y per point and finds none.
    return {
        // Where the glyph lies.
        {"loca offsets beyond glyf", withLoca(0, 4000), 3},
        {"loca offsets beyond glyf, both", withLoca(4000, 4100), 3},
        {"decreasing loca offsets", withLoca(20, 10), 3},
        {"glyph data shorter than its header", withLoca(0, 8), 3},
        // Simple glyphs.
        {"end points equal", simple(2, {3, 3}, {0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}), 3},
        {"end points decreasing", simple(2, {5, 2}, {0, 0, 1, 1, 1, 1, 1, 1}), 3},
        {"last end point 65535", simple(1, {0xFFFF}, {0, 0, 0x31, 0xFF}), 3},
        {"end points past the data", simple(0x7FFF, {1, 2, 3}, {}), 3},
        {"instructionLength past the data", simple(1, {0}, {0x12, 0x34, 0x31}), 3},
        {"no instructionLength", simple(1, {0}, {}), 3},
        {"flags past the data", simple(1, {3}, {0, 0, 0x31, 0x31}), 3},
        {"repeat count past the data", simple(1, {3}, {0, 0, 0x31, 0x39}), 3},
        {"x coordinates past the data", simple(1, {1}, {0, 0, 0x01, 0x01, 0, 1}), 3},
        {"y coordinates past the data", simple(1, {1}, {0, 0, 0x11, 0x11, 0, 1}), 3},
        {"short y past the data", simple(1, {1}, {0, 0, 0x15, 0x15}), 3},
        // Composite glyphs.
        {"component index beyond numGlyphs", composite({{1, 0, 0}, {40000, 0, 0}}), 40000},
        {"component index numGlyphs", composite({{4, 0, 0}}), 4},
        {"contains itself", composite({{1, 0, 0}, {3, 0, 0}}), 3},
        {"contains itself through another",
         [](sfnt::FontBuilder& b) {
             // Glyph 4 doesn't exist yet when glyph 3 names it, so the two calls must stay in this
             // order for the indexes to close the loop 3 -> 4 -> 3. The error names 3, the glyph
             // met for the second time.
             b.addGlyph(sfnt::compositeGlyph({{4, 0, 0}}), 500, 0);  // 3 -> 4
             b.addGlyph(sfnt::compositeGlyph({{1, 0, 0}, {3, 0, 0}}), 500, 0);  // 4 -> 3
             return uint16_t{3};
         }, 3},
        {"no component after the header", [raw, cut](sfnt::FontBuilder& b) { return raw(b, cut(sfnt::compositeGlyph({{1, 0, 0}}), 10)); }, 3},
        {"word arguments cut", [raw, cut](sfnt::FontBuilder& b) { return raw(b, cut(sfnt::compositeGlyph({{1, 0, 0, true}}), 16)); }, 3},
        {"byte arguments cut", [raw, cut](sfnt::FontBuilder& b) { return raw(b, cut(sfnt::compositeGlyph({{1, 0, 0}}), 14)); }, 3},
        {"scale cut", [raw, cut](sfnt::FontBuilder& b) { return raw(b, cut(sfnt::compositeGlyph({{1, 0, 0, false, sfnt::kOneScale}}), 16)); }, 3},
        {"x and y scales cut", [raw, cut](sfnt::FontBuilder& b) { return raw(b, cut(sfnt::compositeGlyph({{1, 0, 0, false, sfnt::kXYScale}}), 18)); }, 3},
        {"2x2 cut", [raw, cut](sfnt::FontBuilder& b) { return raw(b, cut(sfnt::compositeGlyph({{1, 0, 0, false, sfnt::kTwoByTwo}}), 22)); }, 3},
        {"more components announced, none follows",
         [raw, cut](sfnt::FontBuilder& b) { return raw(b, cut(sfnt::compositeGlyph({{1, 0, 0}, {1, 0, 0}}), 16)); }, 3},
        {"more components than the budget",
         [](sfnt::FontBuilder& b) { return b.addGlyph(sfnt::compositeGlyph(std::vector<sfnt::Component>(TTF_MAX_COMPONENTS + 1, {0, 0, 0})), 500, 0); }, 3},
        {"components that multiply: 100 x 100",
         [](sfnt::FontBuilder& b) {
             // Two lists of 100 stand for 100 x 100 = 10000 components once expanded, so a limit
             // applied to each list alone would miss them. The text names glyph 4, because the
             // budget runs out while the nested list is being read.
             b.addGlyph(sfnt::compositeGlyph(std::vector<sfnt::Component>(100, {4, 0, 0})), 500, 0);  // 3
             b.addGlyph(sfnt::compositeGlyph(std::vector<sfnt::Component>(100, {0, 0, 0})), 500, 0);  // 4
             return uint16_t{3};
         }, 4},
        {"more points than an outline holds",
         [](sfnt::FontBuilder& b) {
             // Glyph 3 has 4000 points, and 17 copies make 68000, more than a 16-bit point index
             // can reach; 16 copies would make 64000 and still fit. The failure belongs to the
             // composite, glyph 4, and not to the glyph that it repeats.
             std::vector<sfnt::Point> many(4000, {1, 1, true});
             b.addGlyph(sfnt::simpleGlyph({many}), 500, 0);  // 3
             return b.addGlyph(sfnt::compositeGlyph(std::vector<sfnt::Component>(17, {3, 0, 0})), 500, 0);
         }, 4},
    };
}

class RefusedGlyphs : public testing::TestWithParam<GlyphCase> {};

TEST_P(RefusedGlyphs, FailWithTheirIndexAndTheFontStaysUsable) {
    const GlyphCase& c = GetParam();
    sfnt::FontBuilder b = baseFont();
    const uint16_t g = c.font(b);
    OpenFont f(b);
    // The open has to succeed with the broken glyph inside: glyph data is judged when a glyph is
    // loaded, so the damage costs that glyph and not the whole font.
    ASSERT_TRUE(f.ok()) << c.what << f.errors();
    TTF_GlyphData d{};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int result = TTF_getGlyphByIndex(f.font(), g, &d);
    const std::string errors = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0) << c.what;
    EXPECT_EQ(errors, badGlyph(c.named)) << c.what;
    // The record started zeroed, so null pointers here mean that a failed load leaves no partial
    // outline for the caller to free.
    EXPECT_EQ(d.endPts, nullptr) << c.what;  // nothing stored into the record
    EXPECT_EQ(d.points, nullptr) << c.what;
    // The font stays usable: the other glyphs load.
    TTF_GlyphData good{};
    testing::internal::CaptureStdout();
    // Loaded from the same open font after the failure, which would show any state that the
    // refused glyph left behind.
    EXPECT_EQ(TTF_getGlyphByIndex(f.font(), 1, &good), 1) << c.what;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(good.numEndPts, 1) << c.what;
    TTF_freeGlyphData(&good);
}

INSTANTIATE_TEST_SUITE_P(BrokenFont, RefusedGlyphs, testing::ValuesIn(glyphCases()),
                         casenames::NamedBy<&GlyphCase::what>());

// Composites c_k -> c_(k-1) -> ... -> c_1 -> glyph 1 (a square): with k composites the chain
// holds k + 1 glyphs; TTF_MAX_COMPONENT_DEPTH + 1 of them are allowed. The case: k.
class NestingDepthLimit : public testing::TestWithParam<int> {};

TEST_P(NestingDepthLimit, AllowsTheLimitAndNoMore) {
    const int composites = GetParam();
    sfnt::FontBuilder b = baseFont();
    uint16_t previous = 1;
    // Each new composite wraps the one before it and shifts it by 1 in x. `previous` ends as the
    // outermost glyph, the one to load.
    for (int k = 0; k < composites; ++k) previous = b.addGlyph(sfnt::compositeGlyph({{previous, 1, 0}}), 500, 0);
    OpenFont f(b);
    ASSERT_TRUE(f.ok());
    TTF_GlyphData d{};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int result = TTF_getGlyphByIndex(f.font(), previous, &d);
    const std::string errors = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    if (composites == TTF_MAX_COMPONENT_DEPTH) {
        EXPECT_EQ(result, 1) << errors;
        ASSERT_EQ(d.numEndPts, 1);
        EXPECT_EQ(d.points[0].x, composites);  // every level moved it by 1
    } else {
        EXPECT_EQ(result, 0);
        // The chain is followed from the outside in. With one composite too many, the glyph that
        // goes over the limit is the innermost one, the square with index 1, and the text names it
        // rather than the glyph that was asked for.
        EXPECT_EQ(errors, badGlyph(1));
    }
    TTF_freeGlyphData(&d);
}

INSTANTIATE_TEST_SUITE_P(BrokenFont, NestingDepthLimit,
                         testing::Values(int(TTF_MAX_COMPONENT_DEPTH), int(TTF_MAX_COMPONENT_DEPTH) + 1),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == TTF_MAX_COMPONENT_DEPTH ? "AtTheLimit" : "PastTheLimit");
                         });

class GlyphIndexesTheFontDoesNotHave : public testing::TestWithParam<unsigned> {};

// The base font has glyphs 0 to 2, so 3 is the first index past the end, and 65535 is the largest
// that the parameter type can carry.
TEST_P(GlyphIndexesTheFontDoesNotHave, AreRefused) {
    const unsigned g = GetParam();
    OpenFont f(baseFont());
    ASSERT_TRUE(f.ok());
    TTF_GlyphData d{};
    testing::internal::CaptureStderr();
    EXPECT_EQ(TTF_getGlyphByIndex(f.font(), static_cast<uint16_t>(g), &d), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), badGlyph(g));
}

INSTANTIATE_TEST_SUITE_P(BrokenFont, GlyphIndexesTheFontDoesNotHave, testing::Values(3u, 4u, 65535u),
                         [](const testing::TestParamInfo<unsigned>& info) {
                             return "Glyph" + std::to_string(info.param);
                         });

TEST(BrokenFont, KerningPairsOfGlyphsTheFontDoesNotHaveNeverMatch) {
    sfnt::FontBuilder b = baseFont();
    b.map(u'X', 900);  // beyond numGlyphs: the missing glyph 0
    // 'X' is mapped to 900 but resolves to glyph 0, since 900 is not in the font. The pair (X, X)
    // is therefore looked up as (0, 0) and gives -2, not the -1 stored under 900. (A, X) becomes
    // (1, 0), which has no entry, so the result is 0 and the -3 stored for (1, 900) is never
    // reached.
    b.kerning = {{900, 900, -1}, {0, 0, -2}, {1, 900, -3}};
    OpenFont f(b);
    ASSERT_TRUE(f.ok()) << f.errors();
    EXPECT_EQ(TTF_getKerning(f.font(), u'X', u'X'), -2);  // both are glyph 0
    EXPECT_EQ(TTF_getKerning(f.font(), u'A', u'X'), 0);
}

TEST(BrokenFont, TheLightLookupNeverFailsOnABrokenFile) {
    // Garbage of every small length, and cut copies of a sound font.
    fonttest::TempDir dir;
    const sfnt::Bytes sound = baseFont().build();
    // The lengths run from the empty file upwards in steps of 7, so the cuts fall inside the
    // directory and at odd places within the tables.
    for (size_t size = 0; size <= sound.size(); size += 7) {
        const std::string path = dir.write("cut.ttf", sfnt::Bytes(sound.begin(), sound.begin() + static_cast<long>(size)));
        TTF_Font font;
        char16_t* name = nullptr;
        testing::internal::CaptureStderr();
        // Unlike the full open, this lookup has to report success and hand out a name for each cut
        // file, however little of it is left. The caller owns the name and releases it with free.
        EXPECT_EQ(TTF_getFileFontName(&font, path.c_str(), &name), 1) << size;
        testing::internal::GetCapturedStderr();
        ASSERT_NE(name, nullptr);
        std::free(name);
        testing::internal::CaptureStderr();
        // TTF_done is paired with a successful open alone; a refused one has already released what
        // it held, as RefusedAtTheOpen checks.
        if (TTF_initialize(&font, path.c_str()) == 1) TTF_done(&font);
        testing::internal::GetCapturedStderr();
    }
}

}  // namespace

namespace {

// Every byte of a small sound font changed in turn, and a few thousand random changes: the
// open and every lookup on the result must stay inside the buffers (the sanitizer build checks
// that) and end in a result, never in a crash or a hang.
void exercise(const std::string& path) {
    TTF_Font font;
    if (TTF_initialize(&font, path.c_str()) == 1) {
        // The counter is wider than a glyph index on purpose. A changed file may claim 65535
        // glyphs; g then runs to 65536, where a 16-bit counter would wrap and the loop would never
        // end. The bound also takes in two indexes past the last glyph.
        for (uint32_t g = 0; g <= TTF_getNumGlyphs(&font) + 1u; ++g) {
            TTF_GlyphData d{};
            if (TTF_getGlyphByIndex(&font, static_cast<uint16_t>(g), &d) == 1) TTF_freeGlyphData(&d);
        }
        for (uint32_t code = 0; code < 0x10000; code += 97) TTF_charToGlyph(&font, static_cast<uint16_t>(code));
        // The steps of 97 don't land on 0xFFFF, the code of the closing format 4 segment, so it is
        // asked for separately.
        TTF_charToGlyph(&font, 0xFFFF);
        TTF_getKerning(&font, u'A', u'B');
        TTF_getFullName(&font);
        TTF_done(&font);
    }
    // This runs whether or not the open above succeeded, since the light lookup has to cope with
    // files that the full open refuses.
    char16_t* name = nullptr;
    if (TTF_getFileFontName(&font, path.c_str(), &name) == 1) std::free(name);
}

TEST(BrokenFont, MutatedFilesNeverCrash) {
    sfnt::FontBuilder b = baseFont();
    // The extra composite brings a 2x2 transform and a nested composite (glyph 2) into the file,
    // so the changed bytes also hit the transform values and the recursion.
    b.addGlyph(sfnt::compositeGlyph({{1, 0, 0, false, sfnt::kTwoByTwo, {0x2000, 0x1000, 0xF000, 0x4000}}, {2, -5, 300}}), 500, 0);
    b.map(u'C', 3);
    b.kerning.push_back({2, 1, 12});
    const sfnt::Bytes sound = b.build();
    fonttest::TempDir dir;
    const std::string path = dir.file("m.ttf");
    // One capture spans the whole run. googletest allows a single active capture per stream, so
    // exercise() must not start one of its own.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (size_t at = 0; at < sound.size(); ++at) {
        // Four values for each byte: the two extremes, the top bit flipped, which turns the sign
        // of a signed field when it hits the high byte, and the next higher value for counts that
        // are off by one. The cast lets 0xFF + 1 wrap to 0.
        for (const uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(sound[at] ^ 0x80), uint8_t(sound[at] + 1)}) {
            sfnt::Bytes m = sound;
            m[at] = value;
            sfnt::FontBuilder::writeFile(path, m);
            exercise(path);
        }
    }
    // The seed is fixed, so each run writes the same sequence of files and a failure can be
    // repeated.
    uint32_t state = 12345;
    // A linear congruential generator modulo 2^32; the unsigned overflow is well defined. Its
    // lowest bits repeat after very short periods, and the callers take small remainders, so the
    // low 8 bits are shifted away.
    auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
    for (int round = 0; round < 3000; ++round) {
        sfnt::Bytes m = sound;
        // One to eight bytes are changed, and the same position may be drawn twice. Since C++17
        // the right side of an assignment is evaluated first, so the value is drawn before the
        // position and the sequence doesn't depend on the compiler.
        for (int k = 0, n = 1 + static_cast<int>(next() % 8); k < n; ++k) m[next() % m.size()] = static_cast<uint8_t>(next());
        // Every tenth file is also cut, to a length from 0 up to one byte less than the full size.
        // This comes after the byte changes, which take a remainder by the size and so need a file
        // that isn't empty.
        if (round % 10 == 0) m.resize(next() % m.size());
        sfnt::FontBuilder::writeFile(path, m);
        exercise(path);
    }
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
}

}  // namespace
