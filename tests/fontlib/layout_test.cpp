// Where the tables lie in the file: the open finds every table in one view of the file wherever
// the directory puts it, so one small font laid out in many ways must give the same font every
// time, and a file cut short inside a table is refused at the open. Each layout and each cut is
// a test of its own, named after its row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "case_names.h"
#include "test_util.h"

using fonttest::OpenFont;
using fonttest::square;

namespace {

const char* const kTags[] = {"cmap", "glyf", "head", "hhea", "hmtx", "kern", "loca", "maxp", "name"};
const char16_t kChars[] = u"AVBCo x";  // mapped letters, a space and an unmapped one

// Glyphs: 0 empty, 1 a square, 2 a triangle with a curve, 3 two contours, 4 a composite of 1 and
// 2, 5 a space; kerning between every mapped letter.
sfnt::FontBuilder layoutFont() {
    sfnt::FontBuilder b;
    b.unitsPerEm = 2048;
    const uint16_t a = b.addGlyph(sfnt::simpleGlyph({square(10, 0, 300)}), 600, 10);
    const uint16_t v = b.addGlyph(sfnt::simpleGlyph({{{0, 700}, {250, 0, false}, {500, 700}}}), 550, 0);
    const uint16_t o = b.addGlyph(sfnt::simpleGlyph({square(0, 0, 400), square(100, 100, 200)}), 450, 0);
    const uint16_t c = b.addGlyph(sfnt::compositeGlyph({{a, 0, 0}, {v, 320, -20}}), 900, 10);
    const uint16_t space = b.addGlyph({}, 250, 0);
    b.map(u'A', a);
    b.map(u'V', v);
    b.map(u'o', o);
    b.map(u'C', c);
    b.map(u' ', space);
    b.kerning = {{a, v, -80}, {v, a, -75}, {v, o, -30}, {c, a, 12}};
    b.names.push_back(sfnt::windowsName(6, u"Test-Regular"));
    b.table("name").push_back(0);  // an odd length: the name table may end off a word boundary
    return b;
}

// Everything the open gives, as text: metrics, names, the glyph of every character, every glyph
// outline (with the standard output of its load) and the kerning of every pair of characters.
std::string describe(TTF_Font* font) {
    std::string d = "unitsPerEm " + std::to_string(TTF_getUnitsPerEm(font)) + " glyphs " +
                    std::to_string(TTF_getNumGlyphs(font)) + " cmap " + std::to_string(TTF_getCmapFormat(font)) + "\n";
    using Getter = const char16_t* (*)(const TTF_Font*);
    for (Getter get : {TTF_getCopyright, TTF_getFamilyName, TTF_getSubfamilyName, TTF_getUniqueName,
                       TTF_getFullName, TTF_getVersionString, TTF_getPostScriptName, TTF_getTrademark}) {
        for (char16_t u : fonttest::wide(get(font))) d += static_cast<char>(u < 0x80 ? u : '?');
        d += '|';
    }
    d += '\n';
    for (const char16_t* c = kChars; *c; ++c) d += std::to_string(TTF_charToGlyph(font, *c)) + ' ';
    d += '\n';
    for (uint16_t g = 0; g <= TTF_getNumGlyphs(font); ++g) {  // one past the last: refused
        TTF_GlyphData data{};
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int ok = TTF_getGlyphByIndex(font, g, &data);
        d += testing::internal::GetCapturedStderr();
        d += testing::internal::GetCapturedStdout();
        d += "glyph " + std::to_string(g) + " ok " + std::to_string(ok) + " box " + std::to_string(data.xMin) + ' ' +
             std::to_string(data.yMin) + ' ' + std::to_string(data.xMax) + ' ' + std::to_string(data.yMax) + " lsb " +
             std::to_string(data.lsb) + " rsb " + std::to_string(data.rsb) + " ends";
        for (int i = 0; i < data.numEndPts; ++i) d += ' ' + std::to_string(data.endPts[i]);
        d += " points";
        if (data.numEndPts > 0)
            for (int i = 0; i <= data.endPts[data.numEndPts - 1]; ++i)
                d += ' ' + std::to_string(data.points[i].x) + ',' + std::to_string(data.points[i].y) +
                     (data.points[i].onCurve ? "" : "~");
        d += '\n';
        TTF_freeGlyphData(&data);
    }
    for (const char16_t* l = kChars; *l; ++l)
        for (const char16_t* r = kChars; *r; ++r)
            if (const int16_t k = TTF_getKerning(font, *l, *r)) d += std::string(1, char(*l)) + char(*r) + std::to_string(k) + ' ';
    return d;
}

// The directory's entries of a file: tag, offset, length.
struct Entry {
    std::string tag;
    uint32_t offset, length;
};
std::vector<Entry> entries(const sfnt::Bytes& file) {
    std::vector<Entry> v;
    for (size_t i = 0; i < sfnt::get16(file, sfnt::kNumTables); ++i) {
        const size_t e = sfnt::kOffsetTableSize + sfnt::kRecordSize * i;
        const uint32_t t = sfnt::get32(file, e + sfnt::kRecordTag);
        v.push_back({{char(t >> 24), char(t >> 16), char(t >> 8), char(t)}, sfnt::get32(file, e + sfnt::kRecordOffset),
                     sfnt::get32(file, e + sfnt::kRecordLength)});
    }
    return v;
}

// Every table in the given file order, each `gap` bytes after the one before.
std::vector<sfnt::Placement> inOrder(const std::vector<std::string>& tags, uint32_t gap = 0) {
    std::vector<sfnt::Placement> layout;
    for (const std::string& t : tags) layout.push_back({t, gap, 0});
    return layout;
}
std::vector<sfnt::Placement> tagOrder(uint32_t gap) { return inOrder({std::begin(kTags), std::end(kTags)}, gap); }

// Size of a table of the test font as it is written.
uint32_t sizeOf(const char* tag) {
    sfnt::FontBuilder b = layoutFont();
    return static_cast<uint32_t>(b.table(tag).size());
}

// Tables that fill the directory: count of them, 4 bytes each, tagged "d000" and on (between
// "cmap" and "glyf" in the directory's order).
void addFillerTables(sfnt::FontBuilder& b, int count) {
    for (int i = 0; i < count; ++i) {
        char t[16];
        std::snprintf(t, sizeof t, "d%03d", i % 1000);
        b.table(t) = {0xDE, 0xAD, 0xBE, static_cast<uint8_t>(i)};
    }
}

struct LayoutCase {
    std::string what;
    std::function<void(sfnt::FontBuilder&)> font;
    std::function<void(const sfnt::Bytes&)> check = [](const sfnt::Bytes&) {};  // that the file is laid out as meant
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.what; }

// The font as laid out by the builder's default: what every other layout must give.
TEST(TableLayout, TheDescriptionOfThePlainLayoutHoldsTheFont) {
    OpenFont plain(layoutFont());
    ASSERT_TRUE(plain.ok()) << plain.errors();
    ASSERT_EQ(plain.errors(), "");
    const std::string expected = describe(plain.font());
    // The description is not empty of meaning: a few of its values.
    EXPECT_NE(expected.find("unitsPerEm 2048 glyphs 6 cmap 4\n"), std::string::npos) << expected;
    EXPECT_NE(expected.find("|Test-Regular|N/A|\n1 2 0 4 3 5 0 \n"), std::string::npos) << expected;
    EXPECT_NE(expected.find("glyph 4 ok 1 box 0 0 0 0 lsb 10 rsb 890 ends 3 6 points 10,0 310,0 310,300 10,300 "
                            "320,680 570,-20~ 820,680\n"),
              std::string::npos)
        << expected;
    EXPECT_NE(expected.find("glyph 6 ok 0"), std::string::npos) << expected;
    EXPECT_NE(expected.find("AV-80 VA-75 Vo-30 CA12 "), std::string::npos) << expected;
}

std::vector<LayoutCase> layoutCases() {
    const auto layout = [](std::vector<sfnt::Placement> l) { return [l](sfnt::FontBuilder& b) { b.layout = l; }; };
    // The last table ends where the file does.
    const auto endsTheFile = [](const char* tag) {
        return [tag](const sfnt::Bytes& f) {
            const uint32_t at = sfnt::FontBuilder::tableOffset(f, tag);
            EXPECT_EQ(at + sfnt::get32(f, sfnt::FontBuilder::directoryEntry(f, tag) + sfnt::kRecordLength), f.size()) << tag;
        };
    };
    // Two entries cover the same bytes.
    const auto overlap = [](const char* first, const char* second) {
        return [first, second](const sfnt::Bytes& f) {
            const uint32_t a = sfnt::FontBuilder::tableOffset(f, first), b = sfnt::FontBuilder::tableOffset(f, second);
            EXPECT_LT(a, b) << first << " " << second;
            EXPECT_GT(a + sfnt::get32(f, sfnt::FontBuilder::directoryEntry(f, first) + sfnt::kRecordLength), b) << first << " " << second;
        };
    };
    const auto directoryOf = [](size_t n, const char* beyond64) {
        return [n, beyond64](const sfnt::Bytes& f) {
            EXPECT_EQ(sfnt::get16(f, sfnt::kNumTables), n);
            if (beyond64) {
                EXPECT_GE(sfnt::FontBuilder::directoryEntry(f, beyond64), sfnt::kOffsetTableSize + 64 * sfnt::kRecordSize) << beyond64;
            }
        };
    };
    const uint32_t k16 = 16 * 1024;
    std::vector<LayoutCase> cases = {
        {"glyf first", layout(inOrder({"glyf", "cmap", "head", "hhea", "hmtx", "kern", "loca", "maxp", "name"}))},
        {"glyf last", layout(inOrder({"cmap", "head", "hhea", "hmtx", "kern", "loca", "maxp", "name", "glyf"})), endsTheFile("glyf")},
        {"shuffled", layout(inOrder({"name", "loca", "glyf", "head", "kern", "cmap", "maxp", "hmtx", "hhea"}))},
        {"reversed", layout(inOrder({"name", "maxp", "loca", "kern", "hmtx", "hhea", "head", "glyf", "cmap"}))},
        {"glyf between two runs, 16 KB + 1 on each side",
         layout({{"cmap"}, {"head"}, {"hhea"}, {"glyf", k16 + 1}, {"hmtx", k16 + 1}, {"kern"}, {"loca"}, {"maxp"}, {"name"}})},
        {"glyf 16 KB after the run before it, the run after it 16 KB + 1 away",
         layout({{"head"}, {"hhea"}, {"maxp"}, {"glyf", k16}, {"cmap", k16 + 1}, {"hmtx"}, {"kern"}, {"loca"}, {"name"}})},
        {"glyf alone 40 KB after all the rest", layout({{"cmap"}, {"head"}, {"hhea"}, {"hmtx"}, {"kern"}, {"loca"}, {"maxp"}, {"name"}, {"glyf", 40960}})},
        {"shuffled, gaps on both sides of 16 KB",
         layout({{"name", k16 + 1}, {"loca", k16}, {"glyf", k16 - 1}, {"head", 40960}, {"kern", 1}, {"cmap", k16 + 1},
                 {"maxp", k16}, {"hmtx", 0}, {"hhea", k16 - 1}})},
        // Two entries that share bytes: no loader looks at the bytes after what its table holds.
        {"hhea's entry covers maxp", layout({{"hhea", 0, sizeOf("maxp")}, {"maxp"}}), overlap("hhea", "maxp")},
        {"loca's entry covers the start of glyf", layout({{"loca", 0, 8}, {"glyf"}}), overlap("loca", "glyf")},
        {"glyf's entry covers head", layout({{"glyf", 0, sizeOf("head") + 2}, {"head"}, {"hhea"}}), overlap("glyf", "head")},
        {"hhea's entry covers all of glyf", layout({{"hhea", 0, sizeOf("glyf") + 4}, {"glyf"}, {"maxp"}}), overlap("hhea", "glyf")},
        {"every entry covers the start of the next", layout({{"cmap", 0, 2}, {"glyf", 0, 2}, {"head", 0, 2}, {"hhea", 0, 2},
                                                            {"hmtx", 0, 2}, {"kern", 0, 2}, {"loca", 0, 2}, {"maxp", 0, 2}, {"name"}}),
         overlap("kern", "loca")},
        // (name is kept whole: the run must reach the end of its entry, not of the kern after it.)
        {"kern lies inside name's entry",
         layout({{"cmap"}, {"head"}, {"hhea"}, {"hmtx"}, {"loca"}, {"maxp"}, {"name", 0, sizeOf("kern") + 6}, {"kern"}, {"glyf"}}),
         overlap("name", "kern")},
        {"overlapping entries far apart", layout({{"cmap", 0, 4}, {"head"}, {"glyf", 40960}, {"maxp", k16 + 1, 6}, {"hhea"}}),
         overlap("maxp", "hhea")},
        // The end of the file.
        {"maxp ends the file, after gaps", layout({{"cmap"}, {"glyf"}, {"head"}, {"hhea"}, {"hmtx"}, {"name"}, {"loca", k16},
                                                    {"kern", 1}, {"maxp", 40960}}),
         endsTheFile("maxp")},
        {"kern ends the file, glyf 16 KB before it",
         layout({{"cmap"}, {"head"}, {"hhea"}, {"hmtx"}, {"loca"}, {"maxp"}, {"name"}, {"glyf", k16}, {"kern", k16}}), endsTheFile("kern")},
        // More tables than the first read of the directory covers (64).
        {"64 tables", [](sfnt::FontBuilder& b) { addFillerTables(b, 64 - 9); }, directoryOf(64, nullptr)},
        {"65 tables", [](sfnt::FontBuilder& b) { addFillerTables(b, 65 - 9); }, directoryOf(65, "name")},
        {"200 tables", [](sfnt::FontBuilder& b) { addFillerTables(b, 200 - 9); }, directoryOf(200, "glyf")},
        {"200 tables, glyf first and the rest far apart",
         [](sfnt::FontBuilder& b) {
             addFillerTables(b, 200 - 9);
             b.layout = {{"glyf"}, {"name", 40960}, {"head", k16 + 1}, {"cmap", k16}, {"loca", 1}};
         },
         directoryOf(200, "head")},
    };
    // Tag order, no alignment: "name" (of an odd length) ends the file.
    for (uint32_t gap : {0u, 1u, k16 - 1, k16, k16 + 1, 40960u})
        cases.push_back({"every table " + std::to_string(gap) + " bytes after the one before", layout(tagOrder(gap)),
                         endsTheFile("name")});
    return cases;
}

class EveryLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(EveryLayout, GivesTheSameFont) {
    const LayoutCase& c = GetParam();
    OpenFont plain(layoutFont());
    ASSERT_TRUE(plain.ok()) << plain.errors();
    ASSERT_EQ(plain.errors(), "");
    const std::string expected = describe(plain.font());
    SCOPED_TRACE(c.what);
    sfnt::FontBuilder b = layoutFont();
    c.font(b);
    const sfnt::Bytes file = b.build();
    c.check(file);
    if (!b.layout.empty()) {  // the layout is the one asked for: tables in that file order
        std::vector<Entry> byOffset = entries(file);
        std::stable_sort(byOffset.begin(), byOffset.end(), [](const Entry& x, const Entry& y) { return x.offset < y.offset; });
        for (size_t i = 0; i < b.layout.size(); ++i) EXPECT_EQ(byOffset[i].tag, b.layout[i].tag);
    }
    OpenFont f(file);
    ASSERT_TRUE(f.ok()) << f.errors();
    EXPECT_EQ(f.errors(), "");
    EXPECT_EQ(describe(f.font()), expected);
}

INSTANTIATE_TEST_SUITE_P(TableLayout, EveryLayout, testing::ValuesIn(layoutCases()), casenames::NamedBy<&LayoutCase::what>());

struct CutCase {
    const char* what;
    std::vector<sfnt::Placement> layout;
    int fillers;       // extra tables in the directory
    const char* table; // the file ends this many bytes into the table...
    uint32_t into;     // ... or, with no table, after this many bytes
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.what; }

std::vector<CutCase> cutCases() {
    const uint32_t k16 = 16 * 1024;
    return std::vector<CutCase>{
        {"inside name, the last table in tag order", {}, 0, "name", 7},
        {"inside glyf, the last table", inOrder({"cmap", "head", "hhea", "hmtx", "kern", "loca", "maxp", "name", "glyf"}), 0, "glyf", 20},
        {"after the first byte of glyf", inOrder({"cmap", "head", "hhea", "hmtx", "kern", "loca", "maxp", "name", "glyf"}), 0, "glyf", 1},
        {"one byte short of the end of glyf", inOrder({"cmap", "head", "hhea", "hmtx", "kern", "loca", "maxp", "name", "glyf"}), 0, "glyf",
         sizeOf("glyf") - 1},
        {"inside kern, the last of a run", inOrder({"glyf", "cmap", "head", "hhea", "hmtx", "loca", "maxp", "name", "kern"}), 0, "kern", 10},
        {"inside head, 16 KB after glyf", {{"glyf"}, {"head", k16}}, 0, "head", 20},
        {"inside cmap, 40 KB after the rest", {{"glyf"}, {"head"}, {"hhea"}, {"hmtx"}, {"kern"}, {"loca"}, {"maxp"}, {"name"}, {"cmap", 40960}},
         0, "cmap", 3},
        {"inside a table of a directory of 200", {}, 191, "name", 9},
        {"inside a directory of 200", {}, 191, nullptr, sfnt::kOffsetTableSize + 100 * sfnt::kRecordSize},
    };
}

class AFileCutShort : public testing::TestWithParam<CutCase> {};

TEST_P(AFileCutShort, InsideATableIsRefused) {
    const CutCase& c = GetParam();
    const int descriptors = fonttest::openDescriptors();
    SCOPED_TRACE(c.what);
    sfnt::FontBuilder b = layoutFont();
    addFillerTables(b, c.fillers);
    b.layout = c.layout;
    sfnt::Bytes file = b.build();
    const size_t size = c.table ? sfnt::FontBuilder::tableOffset(file, c.table) + c.into : c.into;
    ASSERT_LT(size, file.size());
    if (c.table) {  // the table really is cut: it was whole before
        const size_t entry = sfnt::FontBuilder::directoryEntry(file, c.table);
        ASSERT_GT(sfnt::get32(file, entry + sfnt::kRecordOffset) + sfnt::get32(file, entry + sfnt::kRecordLength), size);
    }
    {
        OpenFont whole(file);
        ASSERT_TRUE(whole.ok()) << whole.errors();
    }
    file.resize(size);
    OpenFont f(file);
    EXPECT_FALSE(f.ok());
    EXPECT_EQ(f.errors(), "\n Unable to read file '" + f.path() + "'. \n");
    EXPECT_EQ(TTF_lastError(), TTF_ERR_READ);
    EXPECT_EQ(f.font()->file, nullptr);
    EXPECT_EQ(f.font()->tableDir, nullptr);
    EXPECT_EQ(f.font()->cmapTable, nullptr);
    EXPECT_EQ(fonttest::openDescriptors(), descriptors) << "the font file was left open";
}

INSTANTIATE_TEST_SUITE_P(TableLayout, AFileCutShort, testing::ValuesIn(cutCases()), casenames::NamedBy<&CutCase::what>());

}  // namespace
