// Inputs on which the fuzzer once found a fault, replayed through everything the library offers.
// Each must be refused or read without a crash, a leak or a read outside a buffer (the
// sanitizer build shows the last two).
#include "fuzz/exercise.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> crashInputs() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(VYX_CRASH_DIR, ec))
        if (e.is_regular_file() && e.path().extension() == ".ttf") out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class FuzzCrash : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzCrash, IsReadWithoutFault) {
    const std::string path = std::string(VYX_CRASH_DIR) + "/" + GetParam();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    vyxfuzz::exerciseFontFile(path.c_str(), fs::file_size(path));
    ::testing::internal::GetCapturedStdout();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    SUCCEED() << errors;
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzCrash, ::testing::ValuesIn(crashInputs()),
                         [](const auto& info) {
                             std::string n = info.param.substr(0, info.param.size() - 4);
                             for (char& c : n) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzCrash);

// The fuzz target's own sums over an outline: the library hands out coordinates anywhere in the
// 32-bit range (a scaled composite saturates at its limits), and a sum that overflows in the
// target would stop the fuzzer with a false finding (the sanitizer build shows it).
struct ExtremeOutline {
    const char* name;
    int32_t box;   // every box value and side bearing
    int32_t x, y;  // both points
};

class FuzzTargetSums : public ::testing::TestWithParam<ExtremeOutline> {};

TEST_P(FuzzTargetSums, WrapWithoutOverflow) {
    const ExtremeOutline& c = GetParam();
    TTF_POINT points[2] = {{c.x, c.y, 1}, {c.x, c.y, 0}};
    int32_t ends[1] = {1};
    TTF_GlyphData g{c.box, c.box, c.box, c.box, c.box, c.box, 1, ends, points};
    const unsigned expected = 6u * static_cast<unsigned>(c.box) + 1u +
                              2u * (static_cast<unsigned>(c.x) + static_cast<unsigned>(c.y)) + 1u;
    EXPECT_EQ(vyxfuzz::touchGlyph(g), expected);
}

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
INSTANTIATE_TEST_SUITE_P(Outlines, FuzzTargetSums,
                         ::testing::Values(ExtremeOutline{"SaturatedHigh", kMax, kMax, kMax},
                                           ExtremeOutline{"SaturatedLow", kMin, kMin, kMin},
                                           ExtremeOutline{"BoxHighPointsLow", kMax, kMin, kMin},
                                           ExtremeOutline{"PointOnTheLimitPlusOne", 0, kMax, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
