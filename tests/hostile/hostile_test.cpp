// Each hostile font is read by the font library as it is meant to be: its 'A' has the points
// and contours that the benchmark and the tests built on it take it to have, so that they stay
// at the library's limits rather than fail to open.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fontlib/ttf.h"
#include "hostile_fonts.h"

namespace {

struct Expect {
    const char *file;
    int points;
    int contours;
    int on_curve;
};

class HostileFont : public testing::TestWithParam<Expect> {};

TEST_P(HostileFont, ReadsAsMeant)
{
    const Expect &e = GetParam();
    const hostile::Font *font = nullptr;
    static const std::vector<hostile::Font> fonts = hostile::Fonts();
    for (const auto &f : fonts)
        if (f.file == e.file)
            font = &f;
    ASSERT_NE(font, nullptr) << e.file;
    TTF_Font ttf;
    std::memset(&ttf, 0, sizeof ttf);
    testing::internal::CaptureStdout();   // the component list of a composite
    ASSERT_EQ(TTF_initializeMemory(&ttf, font->bytes.data(), font->bytes.size(), e.file), 1);
    TTF_GlyphData g;
    std::memset(&g, 0, sizeof g);
    int read = TTF_getGlyphOutline(&ttf, 'A', &g);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(read, 1);
    ASSERT_GT(g.numEndPts, 0);
    EXPECT_EQ(g.numEndPts, e.contours);
    EXPECT_EQ(g.endPts[g.numEndPts - 1] + 1, e.points);
    int on = 0;
    for (int i = 0; i <= g.endPts[g.numEndPts - 1]; i++)
        on += g.points[i].onCurve ? 1 : 0;
    EXPECT_EQ(on, e.on_curve);
    TTF_freeGlyphData(&g);
    TTF_done(&ttf);
}

INSTANTIATE_TEST_SUITE_P(Fonts, HostileFont,
                         testing::Values(Expect{"collinear.ttf", 65535, 1, 65535}, Expect{"zigzag.ttf", 65535, 1, 65535},
                                         Expect{"composite.ttf", 61440, 4096, 61440},
                                         Expect{"repeated.ttf", 65535, 1, 65535},
                                         Expect{"contours.ttf", 65535, 32767, 65535},
                                         Expect{"zigzag.nlf", 65535, 1, 65535}),
                         [](const testing::TestParamInfo<Expect> &i) {
                             std::string name = i.param.file;
                             for (char &c : name)
                                 if (c == '.')
                                     c = '_';
                             return name;
                         });

}  // namespace
