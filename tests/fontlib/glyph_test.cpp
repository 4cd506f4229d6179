// Glyph outlines: empty, simple and composite glyphs, the transformation of components, the
// fixed-point and rounding rules, and the two printed dumps. Tables of cases run each case as a
// test of its own, named after its row.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "case_names.h"
#include "test_util.h"

using fonttest::OpenFont;
using fonttest::square;

namespace {

struct Outline {
    bool ok = false;
    TTF_GlyphData data{};
    std::string out;  // standard output of the call (the component dump)
    std::string err;
    std::vector<int> ends() const { return std::vector<int>(data.endPts, data.endPts + data.numEndPts); }
    std::vector<std::array<int, 3>> points() const {
        std::vector<std::array<int, 3>> v;
        if (data.numEndPts > 0)
            for (int i = 0; i <= data.endPts[data.numEndPts - 1]; ++i)
                v.push_back({data.points[i].x, data.points[i].y, data.points[i].onCurve});
        return v;
    }
    ~Outline() { TTF_freeGlyphData(&data); }
};

void load(TTF_Font* font, uint16_t glyph, Outline& o) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    o.ok = TTF_getGlyphByIndex(font, glyph, &o.data) == 1;
    o.err = testing::internal::GetCapturedStderr();
    o.out = testing::internal::GetCapturedStdout();
}

// A font with the raw glyph data given, glyph 1 onwards.
sfnt::FontBuilder fontOf(const std::vector<sfnt::Bytes>& glyphs, uint16_t advance = 600, int16_t lsb = 0) {
    sfnt::FontBuilder b;
    for (const auto& g : glyphs) b.addGlyph(g, advance, lsb);
    return b;
}

TEST(GlyphOutline, GlyphWithoutData) {
    sfnt::FontBuilder b;
    const uint16_t space = b.addGlyph({}, 512, 0);
    const uint16_t shifted = b.addGlyph({}, 512, 30);
    OpenFont f(b);
    ASSERT_TRUE(f.ok());
    Outline o;
    load(f.font(), space, o);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.data.xMin, 0);
    EXPECT_EQ(o.data.yMax, 0);
    EXPECT_EQ(o.data.lsb, 0);
    EXPECT_EQ(o.data.rsb, 512);
    EXPECT_EQ(o.data.numEndPts, 0);
    EXPECT_EQ(o.data.endPts, nullptr);
    EXPECT_EQ(o.data.points, nullptr);
    Outline s;
    load(f.font(), shifted, s);
    EXPECT_EQ(s.data.lsb + s.data.rsb, 512);
}

TEST(GlyphOutline, SimpleGlyphContoursAndMetrics) {
    const sfnt::Bytes g = sfnt::simpleGlyph({square(50, 0, 100), {{60, 10, true}, {80, 10, false}, {80, 30, true}, {60, 30, false}}});
    OpenFont f(fontOf({g}, 700, 50));
    ASSERT_TRUE(f.ok());
    Outline o;
    load(f.font(), 1, o);
    ASSERT_TRUE(o.ok) << o.err;
    EXPECT_EQ(o.ends(), (std::vector<int>{3, 7}));
    EXPECT_EQ(o.points().size(), 8u);
    EXPECT_EQ(o.points()[1], (std::array<int, 3>{150, 0, 1}));
    EXPECT_EQ(o.points()[5], (std::array<int, 3>{80, 10, 0}));
    EXPECT_EQ(o.data.xMin, 50);
    EXPECT_EQ(o.data.xMax, 150);
    EXPECT_EQ(o.data.yMax, 100);
    EXPECT_EQ(o.data.lsb, 50);
    EXPECT_EQ(o.data.rsb, 700 - (50 + 100));
    EXPECT_EQ(o.data.lsb + (o.data.xMax - o.data.xMin) + o.data.rsb, 700);
    EXPECT_EQ(o.out, "");
}

struct RepeatCase {
    const char* what;
    std::vector<uint16_t> endPts;
    sfnt::Bytes flagsAndCoordinates;
    std::vector<std::array<int, 3>> points;
};

void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.what; }

class RepeatedFlagsAndDroppedRepeats : public testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatedFlagsAndDroppedRepeats, GiveThePoints) {
    const RepeatCase& c = GetParam();
    OpenFont f(fontOf({sfnt::rawSimpleGlyph(1, c.endPts, [&] {
        sfnt::Bytes b{0, 0};  // no instructions
        sfnt::append(b, c.flagsAndCoordinates);
        return b;
    }())}));
    ASSERT_TRUE(f.ok()) << c.what;
    Outline o;
    load(f.font(), 1, o);
    ASSERT_TRUE(o.ok) << c.what << o.err;
    EXPECT_EQ(o.points(), c.points) << c.what;
}

INSTANTIATE_TEST_SUITE_P(GlyphOutline, RepeatedFlagsAndDroppedRepeats, testing::ValuesIn(std::vector<RepeatCase>{
        // Five points: 0x01, then 0x09 with a repeat count of 2, then 0x00. All "x same" and
        // "y same" bits clear: every coordinate is a word.
        {"repeat", {4}, {0x01, 0x09, 2, 0x00,
                         0, 1, 0, 1, 0, 1, 0, 1, 0, 1,   // x words: +1 each
                         0, 2, 0, 2, 0, 2, 0, 2, 0, 2},  // y words: +2 each
         {{1, 2, 1}, {2, 4, 1}, {3, 6, 1}, {4, 8, 1}, {5, 10, 0}}},
        // Three points: 0x00, then 0x08 repeated 5 times (3 of them dropped); x starts after the 5.
        {"repeats beyond the last point", {2}, {0x00, 0x08, 5, 0, 7, 0, 7, 0, 7, 0, 1, 0, 1, 0, 1},
         {{7, 1, 0}, {14, 2, 0}, {21, 3, 0}}},
    }), casenames::NamedBy<&RepeatCase::what>());

// A glyph of one contour of n on-curve points at x = 1 .. n, y = 0, whose flags come in runs
// of 200 and end with a repeat count of 255 that reaches past the last point. Glyphs of up to
// 512 points unpack their flags on the stack, larger ones on the heap: the sizes at and beyond
// that border show that the dropped repeats are written into neither (the sanitizer build
// sees a write outside the flags).
class LargeGlyph : public testing::TestWithParam<int> {};

TEST_P(LargeGlyph, RepeatsPastTheLastPointAreDropped) {
    const int n = GetParam();
    const uint8_t flag = 0x01 | 0x02 | 0x10 | 0x20;  // on curve, x a positive byte, y the same
    sfnt::Bytes body{0, 0};                         // no instructions
    int left = n;
    while (left > 200) {
        sfnt::append(body, {static_cast<uint8_t>(flag | 0x08), 199});
        left -= 200;
    }
    sfnt::append(body, {static_cast<uint8_t>(flag | 0x08), 255});
    for (int i = 0; i < n; ++i) body.push_back(1);  // x steps of +1, right after the last count
    OpenFont f(fontOf({sfnt::rawSimpleGlyph(1, {static_cast<uint16_t>(n - 1)}, body)}));
    ASSERT_TRUE(f.ok());
    Outline o;
    // Standard error not captured, so that a sanitizer's report of a stray write is seen.
    ASSERT_EQ(TTF_getGlyphByIndex(f.font(), 1, &o.data), 1);
    ASSERT_EQ(o.ends(), (std::vector<int>{n - 1}));
    const auto points = o.points();
    for (int i = 0; i < n; ++i) ASSERT_EQ(points[i], (std::array<int, 3>{i + 1, 0, 1})) << "point " << i;
}

INSTANTIATE_TEST_SUITE_P(Points, LargeGlyph, testing::Values(512, 513, 700),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Points"; });

TEST(GlyphOutline, CoordinateSteps) {
    // x steps: flag 0x12 byte 10 (+10), 0x02 byte 10 (-10), 0x10 (0, nothing read), 0x00 word
    // 0xFF38 (-200); all y "same".
    const sfnt::Bytes body = {0, 0, 0x12 | 0x20, 0x02 | 0x20, 0x10 | 0x20, 0x00 | 0x20, 10, 10, 0xFF, 0x38};
    // Two steps of +30000: x = 60000, no 16-bit wrap.
    const sfnt::Bytes wide = {0, 0, 0x21, 0x21, 0x75, 0x30, 0x75, 0x30};
    OpenFont f(fontOf({sfnt::rawSimpleGlyph(1, {3}, body), sfnt::rawSimpleGlyph(1, {1}, wide)}));
    ASSERT_TRUE(f.ok());
    Outline o;
    load(f.font(), 1, o);
    ASSERT_TRUE(o.ok) << o.err;
    EXPECT_EQ(o.points(), (std::vector<std::array<int, 3>>{{10, 0, 0}, {0, 0, 0}, {0, 0, 0}, {-200, 0, 0}}));
    Outline w;
    load(f.font(), 2, w);
    ASSERT_TRUE(w.ok) << w.err;
    EXPECT_EQ(w.points(), (std::vector<std::array<int, 3>>{{30000, 0, 1}, {60000, 0, 1}}));
}

TEST(GlyphOutline, BuilderRoundTripWithRepeatsAndInstructions) {
    std::vector<sfnt::Point> many;
    for (int i = 0; i < 300; ++i) many.push_back({i * 3 - 400, (i % 7) * 1000 - 3000, i % 3 != 0});
    sfnt::SimpleGlyphOptions options;
    options.useRepeat = true;
    options.instructions = sfnt::Bytes(37, 0xB0);
    OpenFont f(fontOf({sfnt::simpleGlyph({many, square(0, 0, 5)}, options)}));
    ASSERT_TRUE(f.ok());
    Outline o;
    load(f.font(), 1, o);
    ASSERT_TRUE(o.ok) << o.err;
    ASSERT_EQ(o.ends(), (std::vector<int>{299, 303}));
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(o.data.points[i].x, many[i].x);
        EXPECT_EQ(o.data.points[i].y, many[i].y);
        EXPECT_EQ(o.data.points[i].onCurve, many[i].on ? 1 : 0);
    }
}

TEST(GlyphOutline, ZeroContoursWithDataGivesNoContours) {
    sfnt::Bytes g = sfnt::rawSimpleGlyph(0, {}, {0, 3, 1, 2, 3, 0x01, 0x01, 5, 5}, {-5, -6, 40, 50});
    OpenFont f(fontOf({g}, 600, -5));
    ASSERT_TRUE(f.ok());
    Outline o;
    load(f.font(), 1, o);
    ASSERT_TRUE(o.ok) << o.err;
    EXPECT_EQ(o.data.numEndPts, 0);
    EXPECT_EQ(o.data.endPts, nullptr);
    EXPECT_EQ(o.data.points, nullptr);
    EXPECT_EQ(o.data.xMax, 40);
    EXPECT_EQ(o.data.lsb + (o.data.xMax - o.data.xMin) + o.data.rsb, 600);
}

// Glyph 1: a square of 4 points, glyph 2: a triangle of 3 points.
sfnt::FontBuilder withParts() {
    sfnt::FontBuilder b;
    b.addGlyph(sfnt::simpleGlyph({square(0, 0, 100)}), 600, 0);
    b.addGlyph(sfnt::simpleGlyph({{{0, 0}, {50, 0}, {0, 50}}}), 600, 0);
    return b;
}

TEST(CompositeGlyph, ComponentsAreAppendedInOrder) {
    sfnt::FontBuilder b = withParts();
    sfnt::Component first{1, 0, 0};
    sfnt::Component second{2, 200, 0};
    const uint16_t c = b.addGlyph(sfnt::compositeGlyph({first, second}, {0, 0, 250, 100}), 800, 0);
    OpenFont f(b);
    ASSERT_TRUE(f.ok());
    Outline o;
    load(f.font(), c, o);
    ASSERT_TRUE(o.ok) << o.err;
    EXPECT_EQ(o.ends(), (std::vector<int>{3, 6}));
    EXPECT_EQ(o.points()[4], (std::array<int, 3>{200, 0, 1}));
    EXPECT_EQ(o.points()[6], (std::array<int, 3>{200, 50, 1}));
    EXPECT_EQ(o.data.xMax, 250);
    EXPECT_EQ(o.data.rsb, 800 - 250);
}

// A component with more flag bits set than its scale form writes.
sfnt::Component withFlags(sfnt::Component c, uint16_t extra) {
    c.extraFlags = static_cast<uint16_t>(c.extraFlags | extra);
    return c;
}

struct TransformationCase {
    const char* what;
    sfnt::Component component;
    uint16_t glyph;  // 1 square (0,0)-(100,100); 3 a single point (2, 4)
    std::array<int, 2> point;  // where the square's second point (100, 0) or the point goes
};

void PrintTo(const TransformationCase& c, std::ostream* os) { *os << c.what; }

class Transformations : public testing::TestWithParam<TransformationCase> {};

TEST_P(Transformations, MoveTheComponentsPoints) {
    const TransformationCase& c = GetParam();
    sfnt::FontBuilder b = withParts();
    b.addGlyph(sfnt::rawSimpleGlyph(1, {0}, {0, 0, 0x01 | 0x02 | 0x10 | 0x04 | 0x20, 2, 4}), 600, 0);
    const uint16_t composite = b.addGlyph(sfnt::compositeGlyph({c.component}), 600, 0);
    OpenFont f(b);
    ASSERT_TRUE(f.ok()) << c.what;
    Outline o;
    load(f.font(), composite, o);
    ASSERT_TRUE(o.ok) << c.what << o.err;
    const auto p = o.points().at(c.glyph == 1 ? 1 : 0);
    EXPECT_EQ((std::array<int, 2>{p[0], p[1]}), c.point) << c.what;
}

INSTANTIATE_TEST_SUITE_P(CompositeGlyph, Transformations, testing::ValuesIn(std::vector<TransformationCase>{
        {"byte arguments -1 and 5", {1, -1, 5}, 1, {99, 5}},
        {"word arguments", {1, -300, 1000, true}, 1, {-200, 1000}},
        {"one scale 0.5: the offset scaled too", {1, 10, 0, false, sfnt::kOneScale, {0x2000, 0, 0, 0x2000}}, 1, {55, 0}},
        {"x and y scales", {1, 10, 10, false, sfnt::kXYScale, {0x8000, 0, 0, 0x4000}}, 1, {-180, 10}},
        {"2x2 of halves: offsets doubled, not scaled", {3, 10, 10, false, sfnt::kTwoByTwo, {0x2000, 0x2000, 0x2000, 0x2000}}, 3, {13, 13}},
        {"2x2 rotation by 90 degrees", {1, 0, 0, false, sfnt::kTwoByTwo, {0, 0x4000, 0xC000, 0}}, 1, {0, 100}},
        // m is the larger of |a| and |b|, n the larger of |c| and |d|: a = 0.5, b = 1, c = 0,
        // d = 1 give m = 1 and n = 1, doubled to 2 because |b| = |d|. (2, 4) + offsets (10, 10):
        // x = 0.5 * 2 + 0 * 4 + 1 * 10 = 11, y = 1 * 2 + 1 * 4 + 2 * 10 = 26.
        {"2x2 with |b| = |d|: n doubled, m from a and b", {3, 10, 10, false, sfnt::kTwoByTwo, {0x2000, 0x4000, 0, 0x4000}}, 3, {11, 26}},
        // A 45-degree rotation (0x2D41 = 0.70709228515625): |a| = |c| and |b| = |d| double both.
        // x = 0.7071 * 2 - 0.7071 * 4 + 1.4142 * 10 = 12.73, y = 0.7071 * 6 + 1.4142 * 10 = 18.38.
        {"45-degree rotation: both offsets scaled by twice 0.7071", {3, 10, 10, false, sfnt::kTwoByTwo, {0x2D41, 0x2D41, 0xD2BF, 0x2D41}}, 3, {13, 18}},
        // The first scale form whose bit is set decides how many values follow: one scale
        // beside the 2x2 bit reads one value, x and y scales beside it read two.
        {"one scale and the 2x2 bit: one value", withFlags({3, 0, 0, false, sfnt::kOneScale, {0x2000, 0, 0, 0x2000}}, 0x0080), 3, {1, 2}},
        {"x and y scales and the 2x2 bit: two values", withFlags({3, 0, 0, false, sfnt::kXYScale, {0x2000, 0, 0, 0x8000}}, 0x0080), 3, {1, -8}},
    }), casenames::NamedBy<&TransformationCase::what>());

TEST(CompositeGlyph, ComponentsWithoutData) {
    sfnt::FontBuilder b;
    const uint16_t empty = b.addGlyph({}, 300, 0);
    const uint16_t c = b.addGlyph(sfnt::compositeGlyph({{empty, 5, 5}, {0, 1, 1}}, {-3, -4, 97, 96}), 700, 20);
    OpenFont f(b);
    ASSERT_TRUE(f.ok());
    Outline o;
    load(f.font(), c, o);
    ASSERT_TRUE(o.ok) << o.err;
    EXPECT_EQ(o.data.numEndPts, 0);
    EXPECT_EQ(o.data.endPts, nullptr);
    EXPECT_EQ(o.data.points, nullptr);
    EXPECT_EQ(o.data.xMin, -3);
    EXPECT_EQ(o.data.yMax, 96);
    EXPECT_EQ(o.data.lsb, 20);
    EXPECT_EQ(o.data.rsb, 700 - (20 + 100));
}

TEST(CompositeGlyph, NestedComponentsAndTheirDump) {
    sfnt::FontBuilder b = withParts();
    const uint16_t inner = b.addGlyph(sfnt::compositeGlyph({{2, 0, 0}}), 600, 0);          // 3
    sfnt::Component scaled{1, 7, -8, true, sfnt::kOneScale, {0x2000, 0, 0, 0x2000}};
    const uint16_t outer = b.addGlyph(sfnt::compositeGlyph({scaled, {inner, 100, 0}}), 600, 0);  // 4
    OpenFont f(b);
    ASSERT_TRUE(f.ok());
    Outline o;
    load(f.font(), outer, o);
    ASSERT_TRUE(o.ok) << o.err;
    EXPECT_EQ(o.ends(), (std::vector<int>{3, 6}));
    EXPECT_EQ(o.points()[4], (std::array<int, 3>{100, 0, 1}));
    // The outer list first, then the inner one when that component is loaded.
    const std::string expected =
        "\nindex:    1  W+ V+ R- US+ C+ NS- T- I- M- O- \n arg1: 7\n arg2: -8\n scale : 0.500000"
        "\nindex:    3  W- V+ R- US- C- NS- T- I- M- O- \n arg1: 100\n arg2: 0"
        "\nindex:    2  W- V+ R- US- C- NS- T- I- M- O- \n arg1: 0\n arg2: 0";
    EXPECT_EQ(o.out, expected);
}

TEST(CompositeGlyph, DumpOfEveryScaleForm) {
    TTF_Component c{};
    c.flags = 0x0040 | 0x0080 | 0x0008 | 0x0100 | 0x0200 | 0x0400 | 0x0004;
    c.glyphIndex = 12345;
    c.arg1 = -1;
    c.arg2 = 2;
    c.s00 = 0.5f;
    c.s01 = -1.0f;
    c.s10 = 0.25f;
    c.s11 = 2.0f;
    testing::internal::CaptureStdout();
    TTF_printComponent(&c);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nindex: 12345  W- V- R+ US+ C- NS+ T+ I+ M+ O+ \n arg1: -1\n arg2: 2"
              "\n scale : 0.500000\n x-scale: 0.500000 \n y-scale: 2.000000"
              "\n s00: 0.500000 \n s01: -1.000000 \n s10: 0.250000 \n s11: 2.000000 \n");
}

TEST(CompositeGlyph, F2Dot14) {
    EXPECT_EQ(TTF_F2Dot14ToFloat(0x4000), 1.0f);
    EXPECT_EQ(TTF_F2Dot14ToFloat(0xC000), -1.0f);
    EXPECT_EQ(TTF_F2Dot14ToFloat(0x8000), -2.0f);
    EXPECT_EQ(TTF_F2Dot14ToFloat(0x7FFF), 32767.0f / 16384.0f);
    EXPECT_EQ(TTF_F2Dot14ToFloat(0x0001), 1.0f / 16384.0f);
    EXPECT_EQ(TTF_F2Dot14ToFloat(0xFFFF), -1.0f / 16384.0f);
}

struct RoundingCase {
    float value;
    int32_t rounded;
};

// In full: the largest float below 0.5 is 0.49999997.
void PrintTo(const RoundingCase& c, std::ostream* os) { *os << casenames::Number(c.value); }

class Rounding : public testing::TestWithParam<RoundingCase> {};

TEST_P(Rounding, OfAFloat) {
    const RoundingCase& c = GetParam();
    EXPECT_EQ(TTF_round(c.value), c.rounded) << c.value;
}

INSTANTIATE_TEST_SUITE_P(CompositeGlyph, Rounding,
                         testing::ValuesIn(std::vector<RoundingCase>{{2.5f, 3}, {-2.5f, -3}, {2.4f, 2}, {-0.4f, 0}, {-0.5f, -1},
                                                                     {std::nextafter(0.5f, 0.0f), 1}, {0.0f, 0}, {1e10f, INT32_MAX},
                                                                     {-1e10f, INT32_MIN}, {FLT_MAX, INT32_MAX}}),
                         [](const testing::TestParamInfo<RoundingCase>& info) {
                             return casenames::Identifier(casenames::Number(info.param.value));
                         });

TEST(GlyphOutline, UnmappedCharacterGivesGlyphZero) {
    sfnt::FontBuilder b;
    b.glyphs[0] = sfnt::simpleGlyph({square(0, 0, 10)});
    b.addGlyph(sfnt::simpleGlyph({square(0, 0, 20), square(30, 0, 20)}), 600, 0);
    b.map(u'A', 1);
    OpenFont f(b);
    ASSERT_TRUE(f.ok());
    TTF_GlyphData a{}, missing{};
    ASSERT_EQ(TTF_getGlyphOutline(f.font(), u'A', &a), 1);
    ASSERT_EQ(TTF_getGlyphOutline(f.font(), u'Z', &missing), 1);
    EXPECT_EQ(a.numEndPts, 2);
    EXPECT_EQ(missing.numEndPts, 1);
    EXPECT_EQ(missing.points[2].x, 10);
    TTF_freeGlyphData(&a);
    TTF_freeGlyphData(&missing);
    EXPECT_EQ(a.points, nullptr);
    TTF_freeGlyphData(&a);  // again, on a record without arrays
}

TEST(GlyphOutline, OutlinesOutliveTheFont) {
    TTF_GlyphData g{};
    {
        OpenFont f(fontOf({sfnt::simpleGlyph({square(1, 2, 3)})}));
        ASSERT_TRUE(f.ok());
        ASSERT_EQ(TTF_getGlyphByIndex(f.font(), 1, &g), 1);
    }
    EXPECT_EQ(g.points[0].x, 1);
    EXPECT_EQ(g.points[3].y, 5);
    TTF_freeGlyphData(&g);
}

TEST(GlyphOutline, PrintedOutline) {
    TTF_POINT points[3] = {{1, 2, 1}, {-30, 400, 0}, {5, 6, 1}};
    int32_t ends[1] = {2};
    TTF_GlyphData g{0, -1, 10, 20, 0, 0, 1, ends, points};
    testing::internal::CaptureStdout();
    TTF_printGlyphData(&g);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n end points: 1\n xMin: 0\n yMin: -1\n xMax: 10\n yMax: 20\n"
              "\n End points:\n 0: 2"
              "\n\n Outline points:"
              "\n   0: (     1,     2 ) ... on curve = 1"
              "\n   1: (   -30,   400 ) ... on curve = 0"
              "\n   2: (     5,     6 ) ... on curve = 1");
    TTF_GlyphData empty{};
    testing::internal::CaptureStdout();
    TTF_printGlyphData(&empty);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n end points: 0\n xMin: 0\n yMin: 0\n xMax: 0\n yMax: 0\n\n End points:\n No end points");
}

}  // namespace
