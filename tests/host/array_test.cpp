// Host arrays, wide and narrow strings, and what the host tells about itself. Tables of cases
// (reallocation steps, strings, bounds, units) run each case as a test of its own, named after
// its row.

#include "fixture.h"

#include "ProToolkit.h"
#include "case_names.h"

#include <string>

namespace {

using namespace vyx::host;

class Arrays : public HostTest {};

std::vector<int> contents(ProArray a)
{
    int n = -1;
    EXPECT_EQ(ProArraySizeGet(a, &n), PRO_TK_NO_ERROR);
    const int *p = static_cast<const int *>(a);
    return std::vector<int>(p, p + n);
}

TEST_F(Arrays, AddInsertAndRemoveKeepTheOrder)
{
    ProArray a = nullptr;
    ASSERT_EQ(ProArrayAlloc(0, sizeof(int), 1, &a), PRO_TK_NO_ERROR);
    for (int v = 1; v <= 5; ++v)
        ASSERT_EQ(ProArrayObjectAdd(&a, PRO_VALUE_UNUSED, 1, &v), PRO_TK_NO_ERROR);   // appended; the handle may move
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3, 4, 5}));
    int two[2] = {8, 9};
    ASSERT_EQ(ProArrayObjectAdd(&a, 0, 2, two), PRO_TK_NO_ERROR);
    EXPECT_EQ(contents(a), (std::vector<int>{8, 9, 1, 2, 3, 4, 5}));
    // Adding an element of the array itself, while the array grows.
    for (int k = 0; k < 20; ++k)
        ASSERT_EQ(ProArrayObjectAdd(&a, PRO_VALUE_UNUSED, 1, static_cast<int *>(a)), PRO_TK_NO_ERROR);
    EXPECT_EQ(contents(a).back(), 8);
    ASSERT_EQ(ProArrayObjectRemove(&a, 2, 20), PRO_TK_NO_ERROR);
    EXPECT_EQ(contents(a), (std::vector<int>{8, 9, 8, 8, 8, 8, 8}));
    // PRO_VALUE_UNUSED removes from the end; removing them all leaves the array empty and alive.
    ASSERT_EQ(ProArrayObjectRemove(&a, PRO_VALUE_UNUSED, 2), PRO_TK_NO_ERROR);
    EXPECT_EQ(contents(a).size(), 5u);
    ASSERT_EQ(ProArrayObjectRemove(&a, PRO_VALUE_UNUSED, 5), PRO_TK_NO_ERROR);
    EXPECT_TRUE(contents(a).empty());
    ASSERT_EQ(ProArrayFree(&a), PRO_TK_NO_ERROR);
    EXPECT_EQ(a, nullptr);
}

// Appending one element at a time to an array of reallocation step 1 (as the outline converters
// do) moves the array a logarithmic number of times, not once per element: the capacity grows
// geometrically, and the step is the least growth. Each move copies the whole array, so moving
// once per element is quadratic in the length.
// The case: the reallocation step.
class Steps : public Arrays, public ::testing::WithParamInterface<int> {};

TEST_P(Steps, GrowGeometricallyWhateverTheStep)
{
    const int step = GetParam();
    ProArray a = nullptr;
    ASSERT_EQ(ProArrayAlloc(0, sizeof(int), step, &a), PRO_TK_NO_ERROR);
    const int n = 100000;
    int moves = 0;
    for (int v = 0; v < n; ++v) {
        ProArray before = a;
        ASSERT_EQ(ProArrayObjectAdd(&a, PRO_VALUE_UNUSED, 1, &v), PRO_TK_NO_ERROR);
        moves += a != before;
    }
    EXPECT_LE(moves, 40) << "step " << step;
    std::vector<int> all = contents(a);
    ASSERT_EQ(all.size(), static_cast<size_t>(n));
    for (int v = 0; v < n; ++v)
        ASSERT_EQ(all[v], v);
    ASSERT_EQ(ProArrayFree(&a), PRO_TK_NO_ERROR);
}

INSTANTIATE_TEST_SUITE_P(Arrays, Steps, ::testing::Values(1, 10, 1000), [](const ::testing::TestParamInfo<int> &info) {
    return casenames::Identifier("step " + std::to_string(info.param));
});

TEST_F(Arrays, RefusesBadArgumentsAndStaleHandles)
{
    ProArray a = nullptr;
    int v = 1, n = 0;
    EXPECT_EQ(ProArrayAlloc(0, 0, 1, &a), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProArrayAlloc(-1, 4, 1, &a), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProArrayAlloc(0, 4, 0, &a), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProArrayAlloc(0x40000000, 0x40000000, 1, &a), PRO_TK_OUT_OF_MEMORY);
    ASSERT_EQ(ProArrayAlloc(2, sizeof(int), 4, &a), PRO_TK_NO_ERROR);
    EXPECT_EQ(contents(a), (std::vector<int>{0, 0}));
    EXPECT_EQ(ProArrayObjectAdd(&a, 3, 1, &v), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProArrayObjectAdd(&a, 0, 1, nullptr), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProArrayObjectRemove(&a, 1, 2), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProArrayObjectRemove(&a, PRO_VALUE_UNUSED, 3), PRO_TK_BAD_INPUTS);
    ProArray stale = a;
    ASSERT_EQ(ProArrayFree(&a), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProArrayFree(&stale), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProArraySizeGet(stale, &n), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProArrayObjectAdd(&stale, PRO_VALUE_UNUSED, 1, &v), PRO_TK_BAD_INPUTS);
    int local[4];
    ProArray foreign = local;
    EXPECT_EQ(ProArraySizeGet(foreign, &n), PRO_TK_BAD_INPUTS);

    // An array of the host's can be read but neither changed nor freed.
    ProArray h = host_array_new(sizeof(int), true);
    host_array_push(&h, &v);
    EXPECT_EQ(ProArraySizeGet(h, &n), PRO_TK_NO_ERROR);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(ProArrayFree(&h), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProArrayObjectRemove(&h, 0, 1), PRO_TK_BAD_INPUTS);
    host_array_free(&h);
}

// A text in UTF-8 and in UTF-16.
struct StringCase {
    const char *name;
    const char *narrow;
    std::u16string wide;
};

void PrintTo(const StringCase &c, std::ostream *os)
{
    *os << c.name;
}

class Strings : public Arrays, public ::testing::WithParamInterface<StringCase> {};

TEST_P(Strings, StringsConvertWholeBetweenUtf8AndUtf16)
{
    const StringCase &c = GetParam();
    char16_t wide[64];
    EXPECT_EQ(ProStringToWstring(wide, c.narrow), wide);
    EXPECT_EQ(std::u16string(wide), c.wide) << c.narrow;
    char narrow[64];
    EXPECT_EQ(WideToNarrowCopy(narrow, wide), narrow);
    EXPECT_STREQ(narrow, c.narrow);
}

INSTANTIATE_TEST_SUITE_P(
    Arrays, Strings,
    ::testing::Values(StringCase{"ascii", "NORVEL", u"NORVEL"}, StringCase{"empty", "", u""},
                      StringCase{"two-byte characters", "\xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88",
                                 u"\u017Dlu\u0165ou\u010Dk\u00FD k\u016F\u0148"},
                      StringCase{"three bytes and a surrogate pair", "\xE2\x82\xAC \xF0\x9F\x98\x80", u"\u20AC \U0001F600"}),
    casenames::NamedBy<&StringCase::name>());

TEST_F(Arrays, BrokenStringsBecomeReplacementCharacters)
{
    // Broken input becomes replacement characters, never more than was there.
    char16_t wide[16];
    ProStringToWstring(wide, "a\xC3(\xFF\xE2\x82");
    EXPECT_EQ(std::u16string(wide), u"a\uFFFD(\uFFFD\uFFFD\uFFFD");
    const char16_t lone[] = {u'x', 0xD800, u'y', 0};
    char narrow[16];
    WideToNarrowCopy(narrow, lone);
    EXPECT_STREQ(narrow, "x\xEF\xBF\xBDy");
}

// A copy into a buffer of the size given: what it holds, and nothing written past the size.
struct NarrowBound {
    const char *name;
    int size;
    const char16_t *wide;
    const char *narrow;
};

void PrintTo(const NarrowBound &c, std::ostream *os)
{
    *os << c.name;
}

class NarrowBounds : public Arrays, public ::testing::WithParamInterface<NarrowBound> {};

TEST_P(NarrowBounds, BoundedConversionsKeepWholeCharacters)
{
    const NarrowBound &c = GetParam();
    char narrow[8];
    for (auto &b : narrow)
        b = '#';
    EXPECT_STREQ(WideToNarrowCopyN(narrow, c.size, c.wide), c.narrow);
    EXPECT_EQ(narrow[c.size], '#');
}

// "a", "Ž" (2 bytes), "€" (3 bytes): six bytes and the terminator need seven.
INSTANTIATE_TEST_SUITE_P(Arrays, NarrowBounds,
                         ::testing::Values(NarrowBound{"six bytes leave the three-byte character out", 6,
                                                       u"a\u017D\u20AC", "a\xC5\xBD"},
                                           NarrowBound{"seven bytes hold all three", 7, u"a\u017D\u20AC",
                                                       "a\xC5\xBD\xE2\x82\xAC"},
                                           NarrowBound{"one byte holds the terminator only", 1, u"abc", ""}),
                         casenames::NamedBy<&NarrowBound::name>());

struct WideBound {
    const char *name;
    int size;
    const char *narrow;
    std::u16string wide;
};

void PrintTo(const WideBound &c, std::ostream *os)
{
    *os << c.name;
}

class WideBounds : public Arrays, public ::testing::WithParamInterface<WideBound> {};

TEST_P(WideBounds, BoundedConversionsKeepWholeCharacters)
{
    const WideBound &c = GetParam();
    char16_t wide[5];
    for (auto &u : wide)
        u = u'#';
    EXPECT_EQ(std::u16string(ProStringToWstringN(wide, c.size, c.narrow)), c.wide);
    EXPECT_EQ(wide[c.wide.size()], 0);
    EXPECT_EQ(wide[c.size], u'#');
}

INSTANTIATE_TEST_SUITE_P(Arrays, WideBounds,
                         ::testing::Values(WideBound{"three units hold two letters", 3, "ab\xF0\x9F\x98\x80", u"ab"},
                                           WideBound{"three units leave the surrogate pair out", 3, "a\xF0\x9F\x98\x80", u"a"},
                                           WideBound{"four units hold the surrogate pair", 4, "a\xF0\x9F\x98\x80",
                                                     u"a\U0001F600"}),
                         casenames::NamedBy<&WideBound::name>());

TEST_F(Arrays, TheHostTellsItsPathEditionModeAndUnits)
{
    ProPath path;
    EXPECT_EQ(ProToolkitApplExecPathGet(path), PRO_TK_E_NOT_FOUND);
    config().exec_path = "/opt/cad/vyxtext.so";
    ASSERT_EQ(ProToolkitApplExecPathGet(path), PRO_TK_NO_ERROR);
    EXPECT_EQ(std::u16string(path), u"/opt/cad/vyxtext.so");
    // A path that does not fit is refused, and nothing is written.
    config().exec_path = "/" + std::string(300, 'd') + "/vyxtext.so";
    path[0] = u'?';
    EXPECT_EQ(ProToolkitApplExecPathGet(path), PRO_TK_LINE_TOO_LONG);
    EXPECT_EQ(path[0], u'?');

    EXPECT_EQ(ProIsPTModeler(), PRO_B_FALSE);
    config().pt_modeler = true;
    EXPECT_EQ(ProIsPTModeler(), PRO_B_TRUE);
    ProMode mode = PRO_MODE_UNUSED;
    ASSERT_EQ(ProModeCurrentGet(&mode), PRO_TK_NO_ERROR);
    EXPECT_EQ(mode, PRO_MODE_PART);

    int unit = 0;
    double a, b;
    EXPECT_EQ(prodb_get_model_units(nullptr, 0, &unit, &a, &b), 0);
    faults().inject("prodb_get_model_units", -1);
    EXPECT_EQ(prodb_get_model_units(pro_get_current_object(), 0, &unit, &a, &b), 0);
}

// A unit of the model and its length in millimetres.
struct UnitCase {
    const char *name;
    int code;
    double mm;
};

void PrintTo(const UnitCase &c, std::ostream *os)
{
    *os << c.name;
}

class Units : public Arrays, public ::testing::WithParamInterface<UnitCase> {};

TEST_P(Units, TheHostTellsTheUnitsOfTheModel)
{
    const UnitCase &u = GetParam();
    current_model()->units = u.code;
    int unit = 0;
    double factor = 0, offset = 1;
    EXPECT_NE(prodb_get_model_units(pro_get_current_object(), 0, &unit, &factor, &offset), 0);
    EXPECT_EQ(unit, u.code);
    EXPECT_DOUBLE_EQ(factor, u.mm);
}

INSTANTIATE_TEST_SUITE_P(Arrays, Units,
                         ::testing::Values(UnitCase{"mm", PRODB_UNIT_MM, 1}, UnitCase{"cm", PRODB_UNIT_CM, 10},
                                           UnitCase{"m", PRODB_UNIT_M, 1000}, UnitCase{"inch", PRODB_UNIT_INCH, 25.4},
                                           UnitCase{"foot", PRODB_UNIT_FOOT, 304.8}),
                         casenames::NamedBy<&UnitCase::name>());

TEST_F(Arrays, ModelHandlesOfAReplacedModelAreRefused)
{
    ProMdl m = nullptr;
    ASSERT_EQ(ProMdlCurrentGet(&m), PRO_TK_NO_ERROR);
    ProMdlType type = PRO_MDL_UNUSED;
    ASSERT_EQ(ProMdlTypeGet(m, &type), PRO_TK_NO_ERROR);
    EXPECT_EQ(type, PRO_MDL_PART);
    ProModelitem item;
    ASSERT_EQ(ProMdlToModelitem(m, &item), PRO_TK_NO_ERROR);
    EXPECT_EQ(item.id, -1);
    EXPECT_EQ(item.type, PRO_PART);
    // Replace the model: the old handle names nothing any more.
    auto fresh = std::make_unique<Model>();
    install_model(std::move(fresh));
    EXPECT_EQ(ProMdlTypeGet(m, &type), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProTreetoolRefresh(m), PRO_TK_BAD_INPUTS);
}

TEST_F(Arrays, FeatureNamesAreCheckedAndUnique)
{
    Model &m = *current_model();
    Feature *block = m.feature_by_name("block");
    ASSERT_NE(block, nullptr);
    ProModelitem item{PRO_FEATURE, block->id, handle_of(&m)};
    EXPECT_EQ(ProModelitemNameSet(&item, u"VyxTEXT_id_12"), PRO_TK_NO_ERROR);
    EXPECT_EQ(m.feature_by_name("VYXTEXT_ID_12"), block);
    EXPECT_EQ(ProModelitemNameSet(&item, u"FRONT"), PRO_TK_E_FOUND);
    EXPECT_EQ(ProModelitemNameSet(&item, u"two words"), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProModelitemNameSet(&item, u""), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProModelitemNameSet(&item, u"A23456789012345678901234567890123"), PRO_TK_BAD_INPUTS);
    item.id = 999;
    EXPECT_EQ(ProModelitemNameSet(&item, u"GONE"), PRO_TK_E_NOT_FOUND);
    ProMdl mdl;
    ProMdlCurrentGet(&mdl);
    EXPECT_EQ(ProTreetoolRefresh(mdl), PRO_TK_NO_ERROR);
    EXPECT_EQ(m.tree_refreshes, 1);
    EXPECT_TRUE(transcript_has("model tree: 1 FRONT, 3 TOP, 5 RIGHT, 7 VyxTEXT_id_12"));
}

}  // namespace
