// Kerning lookups against a plain reference: the first pair in file order whose left and right
// glyphs match gives the value, 0 when none does. Whatever order the pairs of the subtable are
// stored in (ascending as the format prescribes, descending, shuffled, with pairs that stand
// twice), every pair and a sample of absent pairs must give the reference's value.
#include "fontlib/ttf.h"
#include "tests/fontlib/sfnt_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <unistd.h>

namespace {

constexpr uint16_t kGlyphs = 300;
constexpr uint16_t kFirstCode = 0x100;  // character kFirstCode + g maps to glyph g

enum class Order { Ascending, Descending, Shuffled, AscendingWithRepeats, ShuffledWithRepeats };

struct OrderCase {
    const char* name;
    Order order;
    size_t pairs;
};

std::vector<sfnt::KernPair> makePairs(const OrderCase& c, std::mt19937& rng) {
    std::uniform_int_distribution<int> glyph(1, kGlyphs - 1), value(-300, 300);
    std::vector<sfnt::KernPair> pairs;
    std::set<std::pair<int, int>> seen;
    while (pairs.size() < c.pairs) {
        const int l = glyph(rng), r = glyph(rng);
        if (!seen.insert({l, r}).second) continue;
        pairs.push_back({static_cast<uint16_t>(l), static_cast<uint16_t>(r), static_cast<int16_t>(value(rng))});
    }
    const bool repeats = c.order == Order::AscendingWithRepeats || c.order == Order::ShuffledWithRepeats;
    if (repeats) {
        // Every fifth pair once more, with another value that must never be used.
        const size_t n = pairs.size();
        for (size_t i = 0; i < n; i += 5) pairs.push_back({pairs[i].left, pairs[i].right, static_cast<int16_t>(pairs[i].value + 1)});
    }
    auto key = [](const sfnt::KernPair& p) { return uint32_t(p.left) << 16 | p.right; };
    switch (c.order) {
        case Order::Ascending:
        case Order::AscendingWithRepeats:
            std::stable_sort(pairs.begin(), pairs.end(), [&](auto& a, auto& b) { return key(a) < key(b); });
            break;
        case Order::Descending:
            std::sort(pairs.begin(), pairs.end(), [&](auto& a, auto& b) { return key(a) > key(b); });
            break;
        case Order::Shuffled:
        case Order::ShuffledWithRepeats: {
            // Shuffle, but keep the first copy of a repeated pair ahead of the second.
            std::vector<sfnt::KernPair> firsts(pairs.begin(), pairs.begin() + static_cast<long>(c.pairs));
            std::vector<sfnt::KernPair> seconds(pairs.begin() + static_cast<long>(c.pairs), pairs.end());
            std::shuffle(firsts.begin(), firsts.end(), rng);
            pairs = firsts;
            pairs.insert(pairs.end(), seconds.begin(), seconds.end());
            break;
        }
    }
    return pairs;
}

int referenceValue(const std::vector<sfnt::KernPair>& pairs, uint16_t l, uint16_t r) {
    for (const auto& p : pairs)
        if (p.left == l && p.right == r) return p.value;
    return 0;
}

class KerningOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(KerningOrder, EveryLookupGivesTheFirstMatchingPairInFileOrder) {
    std::mt19937 rng(static_cast<unsigned>(GetParam().pairs) * 7919u + static_cast<unsigned>(GetParam().order));
    const std::vector<sfnt::KernPair> pairs = makePairs(GetParam(), rng);

    sfnt::FontBuilder f;
    for (uint16_t g = 1; g < kGlyphs; ++g) f.map(static_cast<uint16_t>(kFirstCode + g), f.addGlyph({}, 500, 0));
    f.table("kern") = sfnt::kernTable({{0x0001, pairs, std::nullopt, std::nullopt}});
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("vyx_kerning_order_" + std::to_string(getpid()) + ".ttf")).string();
    ASSERT_TRUE(f.write(path));
    TTF_Font font{};
    ASSERT_EQ(TTF_initialize(&font, path.c_str()), 1);
    std::filesystem::remove(path);

    auto code = [](uint16_t glyph) { return static_cast<uint16_t>(kFirstCode + glyph); };
    size_t wrong = 0;
    for (const auto& p : pairs) {
        const int expected = referenceValue(pairs, p.left, p.right);
        const int got = TTF_getKerning(&font, code(p.left), code(p.right));
        if (got != expected && ++wrong <= 5)
            ADD_FAILURE() << "pair " << p.left << "," << p.right << ": " << got << ", expected " << expected;
    }
    std::uniform_int_distribution<int> glyph(0, kGlyphs - 1);
    for (int i = 0; i < 5000; ++i) {
        const auto l = static_cast<uint16_t>(glyph(rng)), r = static_cast<uint16_t>(glyph(rng));
        const int expected = referenceValue(pairs, l, r);
        const int got = TTF_getKerning(&font, code(l), code(r));
        if (got != expected && ++wrong <= 10)
            ADD_FAILURE() << "glyphs " << l << "," << r << ": " << got << ", expected " << expected;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(font.kernPairsAscending != 0, GetParam().order == Order::Ascending);
    // Characters that the font does not map are glyph 0, which no pair names here.
    EXPECT_EQ(TTF_getKerning(&font, u'A', code(pairs[0].right)), 0);
    TTF_done(&font);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, KerningOrder,
    ::testing::Values(OrderCase{"Ascending", Order::Ascending, 2000}, OrderCase{"AscendingOnePair", Order::Ascending, 1},
                      OrderCase{"AscendingTwoPairs", Order::Ascending, 2}, OrderCase{"Descending", Order::Descending, 500},
                      OrderCase{"Shuffled", Order::Shuffled, 1000},
                      OrderCase{"AscendingWithRepeats", Order::AscendingWithRepeats, 1000},
                      OrderCase{"ShuffledWithRepeats", Order::ShuffledWithRepeats, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
