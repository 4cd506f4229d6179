// Writes the fuzzer's seed fonts into a directory: small files from the tests' sfnt builder
// that reach every reader of the font library (simple glyphs with packed flags, composite
// glyphs with every scale form and nesting, cmap formats 0, 4 and 6, kerning, names, both loca
// formats), and a few broken on purpose.
//
//   font_fuzz_seeds DIR
#include "tests/fontlib/sfnt_builder.h"

#include <cstdio>
#include <string>

using namespace sfnt;

namespace {

// A font with a few letters: a square, a curved glyph with two contours, composites.
FontBuilder letters() {
    FontBuilder f;
    const uint16_t square = f.addGlyph(simpleGlyph({{{0, 0}, {0, 700}, {500, 700}, {500, 0}}}), 600, 0);
    SimpleGlyphOptions packed;
    packed.useRepeat = true;
    packed.instructions = {0xB0, 0x01, 0x2C};
    const uint16_t curve = f.addGlyph(
        simpleGlyph({{{0, 0}, {250, 700, false}, {500, 0}, {400, -300, false}},
                     {{100, 100}, {400, 100}, {400, 101}, {400, 102}, {250, 300, false}}},
                    packed),
        620, 0);
    Component plain{curve, 0, 0};
    Component moved{square, 300, -200};
    const uint16_t pair = f.addGlyph(compositeGlyph({plain, moved}, {0, -300, 800, 700}), 900, 0);
    Component half{pair, 10, 10, false, kOneScale, {0x2000, 0, 0, 0x2000}};
    Component xy{square, -5, 0, true, kXYScale, {0x6000, 0, 0, 0x3000}};
    Component rot{curve, 100, 100, false, kTwoByTwo, {0x2D41, 0x2D41, 0xD2BF, 0x2D41}};
    rot.extraFlags = 0x0002 | 0x0800;
    const uint16_t nested = f.addGlyph(compositeGlyph({half, xy, rot}, {-100, -300, 900, 800}), 1000, -100);
    f.addGlyph({}, 250, 0);  // a space
    f.map(u'A', square);
    f.map(u'B', curve);
    f.map(u'C', pair);
    f.map(u'D', nested);
    f.map(u' ', 5);
    f.kerning = {{square, curve, -40}, {curve, square, 25}, {pair, nested, -7}};
    return f;
}

int written = 0;

void save(const std::string& dir, const std::string& name, const FontBuilder& f) {
    if (FontBuilder::writeFile(dir + "/" + name + ".ttf", f.build())) ++written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: font_fuzz_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];

    FontBuilder base = letters();
    save(dir, "builder-letters", base);

    FontBuilder longLoca = letters();
    longLoca.indexToLocFormat = 1;
    longLoca.numberOfHMetrics = 2;
    save(dir, "builder-long-loca", longLoca);

    FontBuilder format0 = letters();
    std::array<uint8_t, 256> bytes{};
    bytes['A'] = 1;
    bytes['B'] = 2;
    bytes['C'] = 3;
    bytes['D'] = 4;
    format0.table("cmap") = cmapTable({{1, 0, cmapFormat0(bytes), std::nullopt}});
    save(dir, "builder-cmap0", format0);

    FontBuilder format6 = letters();
    format6.table("cmap") = cmapTable({{0, 3, cmapOtherFormat(12), std::nullopt}, {3, 1, cmapFormat6(65, {1, 2, 3, 4}), std::nullopt}});
    save(dir, "builder-cmap6", format6);

    FontBuilder rangeOffsets = letters();
    // Segment 0 maps 'A'..'D' through the glyph index array; the last is the final 0xFFFF one.
    rangeOffsets.table("cmap") = cmapTable({{3, 1, cmapFormat4({{65, 68, 0, 4}, {0xFFFF, 0xFFFF, 1, 0}}, {1, 2, 3, 4}), std::nullopt}});
    save(dir, "builder-cmap4-ranges", rangeOffsets);

    FontBuilder symbol = letters();
    symbol.table("cmap") = cmapTable({{3, 0, cmapFormat4(std::map<uint16_t, uint16_t>{{0xF041, 1}, {0xF042, 2}}), std::nullopt}});
    save(dir, "builder-symbol", symbol);

    FontBuilder kerning = letters();
    kerning.table("kern") = kernTable({{0x0003, {{1, 2, 5}}, std::nullopt, std::nullopt},
                                       {0x0000, {{2, 1, 3}}, std::nullopt, std::nullopt},
                                       {0x0001, {{1, 2, -30}, {1, 2, -99}}, std::nullopt, std::nullopt}});
    save(dir, "builder-kern-subtables", kerning);

    FontBuilder noKern = letters();
    noKern.omit("kern");
    noKern.names = {windowsName(4, u"Only Full Name"), NameRecord{1, 0, 0, 4, {'M', 'a', 'c'}, std::nullopt, std::nullopt}};
    save(dir, "builder-no-kern", noKern);

    // Broken on purpose: a composite that contains itself, a format-4 subtable without its
    // final segment, a loca that runs backwards, a name string past its table.
    FontBuilder selfRef = letters();
    selfRef.glyphs[3] = compositeGlyph({Component{3, 1, 1}, Component{1, 0, 0}});
    save(dir, "broken-self-composite", selfRef);

    FontBuilder noFinal = letters();
    noFinal.table("cmap") = cmapTable({{3, 1, cmapFormat4({{65, 68, -64, 0}}), std::nullopt}});
    save(dir, "broken-cmap4-no-final", noFinal);

    FontBuilder backwards = letters();
    std::vector<uint32_t> offsets = backwards.locaOffsets();
    std::swap(offsets[2], offsets[3]);
    backwards.table("loca") = FontBuilder::locaTable(offsets, true);
    save(dir, "broken-loca-backwards", backwards);

    FontBuilder longName = letters();
    NameRecord past = windowsName(4, u"Past");
    past.length = 400;
    longName.names = {past};
    save(dir, "broken-name-past-table", longName);

    std::printf("font_fuzz_seeds: %d seed fonts in %s\n", written, dir.c_str());
    return written > 0 ? 0 : 1;
}
