// The twelve feature parameters: written by a create with the feature's name, rewritten in
// place, the first refused value reported; read back whole or not at all (wrong type, missing,
// out of range, the identity in other case, type or length, a font name too long for its
// field); and every call of the writing failing in turn.

#include "params_test_util.h"
#include "settings.h"

using namespace paramstest;
using vyx::host::ParamValue;

namespace {

ParamValue Str(const std::string &s)
{
    ParamValue v;
    v.type = PRO_PARAM_STRING;
    v.s = vyx::host::to_u16(s);
    return v;
}
ParamValue Int(int i)
{
    ParamValue v;
    v.type = PRO_PARAM_INTEGER;
    v.i = i;
    return v;
}
ParamValue Dbl(double d)
{
    ParamValue v;
    v.type = PRO_PARAM_DOUBLE;
    v.d = d;
    return v;
}

std::string Czech(int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += "\xc5\xbe";  // ž, two bytes
    return s;
}

class Parameters : public ParamsTest {
protected:
    // Reads all twelve of feature id into the live records.
    ProError ReadAll(int id)
    {
        ProFeature f = vyx_text_feature;
        f.id = id;
        Capture log;
        Capture err(true);
        ProError st = ZOK_FeatureReadVyxTextParameter(&f, &transform, &Textdata, &TTF_s_f);
        err_ = err.Text();
        return st;
    }
    ProError ReadOne(int id, int index)
    {
        ProFeature f = vyx_text_feature;
        f.id = id;
        Capture log;
        Capture err(true);
        ProError st = ZOK_FeatureReadParameter(&f, &transform, &Textdata, &TTF_s_f, index);
        err_ = err.Text();
        return st;
    }
    // The records that a read fills, as one text.
    std::string Records()
    {
        std::ostringstream os;
        os.precision(12);
        os << vyx::host::to_utf8(TTF_s_f.str) << "|" << TTF_s_f.file << "|" << transform.size << "|"
           << transform.spacing << "|" << transform.shearx << "|" << transform.radius << "|" << transform.rotation
           << "|" << transform.origin[0] << "|" << transform.origin[1] << "|" << Textdata.justify << "|"
           << transform.deform << "|" << transform.em_size << "|" << transform.char_height;
        return os.str();
    }
};

TEST_F(Parameters, ACreateNamesItsFeatureAndWritesAllTwelve)
{
    transform.spacing = 12;
    transform.shearx = 7.5;
    transform.radius = -40;
    transform.rotation = 30;
    transform.origin[0] = 3;
    transform.origin[1] = -4;
    Textdata.justify = TEXT_JUSTIFY_RIGHT;
    int id = CreateFeature();
    EXPECT_EQ(vyx::host::to_utf8(feature(id)->name), "VyxTEXT_id_" + std::to_string(id));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"VYXT_ID", "string \"VyxText\""}, {"VYXT_LINE", "string \"MAV\""}, {"VYXT_FONT", "string \"tiny.ttf\""},
        {"VYXT_SIZE", "double 10"},        {"VYXT_SPACING", "integer 12"},   {"VYXT_SHEAR", "double 7.5"},
        {"VYXT_RADIUS", "double -40"},     {"VYXT_ROTATE", "double 30"},     {"VYXT_ORIG_X", "double 3"},
        {"VYXT_ORIG_Y", "double -4"},      {"VYXT_JUSTIFY", "integer 2"},    {"VYXT_DEFORM", "integer 0"}};
    ASSERT_EQ(feature(id)->parameters.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(vyx::host::to_utf8(feature(id)->parameters[i].name), expected[i].first);
        EXPECT_EQ(Param(id, expected[i].first), expected[i].second);
    }
    EXPECT_EQ(model().tree_refreshes, 2);
}

// A modify rewrites in place, keeps a name the user gave, and creates what the user deleted.
TEST_F(Parameters, WritingAgainUpdatesInPlaceAndCreatesWhatIsMissing)
{
    int id = CreateFeature();
    feature(id)->name = u"MY_TEXT";
    RemoveParam(id, "VYXT_DEFORM");
    transform.size = 2.5;
    edit_mode = EDIT_MODE_MODIFY;
    Capture log;
    EXPECT_EQ(ZOK_FeatureAddVyxTextParameter(&vyx_text_feature, &transform, &Textdata, &TTF_s_f), PRO_TK_NO_ERROR);
    EXPECT_EQ(vyx::host::to_utf8(feature(id)->name), "MY_TEXT");
    EXPECT_EQ(Param(id, "VYXT_SIZE"), "double 2.5");
    EXPECT_EQ(Param(id, "VYXT_DEFORM"), "integer 0");
    EXPECT_EQ(feature(id)->parameters.size(), 12u);
}

// A value the host refuses is reported with its own status, and nothing after it is written.
TEST_F(Parameters, TheFirstRefusedValueIsReported)
{
    int id = CreateFeature();
    RemoveParam(id, "VYXT_SIZE");
    std::u16string line(VY_MAX_LINE_LEN - 1, u'x');
    SetText(line);
    transform.size = 3;
    edit_mode = EDIT_MODE_MODIFY;
    Capture log;
    EXPECT_EQ(ZOK_FeatureAddVyxTextParameter(&vyx_text_feature, &transform, &Textdata, &TTF_s_f),
              PRO_TK_LINE_TOO_LONG);
    EXPECT_EQ(Param(id, "VYXT_LINE"), "string \"MAV\"");
    EXPECT_EQ(Param(id, "VYXT_SIZE"), "absent");
}

TEST_F(Parameters, ReadBackIntoTheRecords)
{
    transform.spacing = 12;
    transform.rotation = -30;
    Textdata.justify = TEXT_JUSTIFY_CENTER;
    int id = CreateFeature();
    const std::string written = Records();
    SetText(u"other");
    std::snprintf(TTF_s_f.file, sizeof TTF_s_f.file, "csnn.nlf");
    transform.spacing = 0;
    transform.rotation = 0;
    Textdata.justify = 0;
    ASSERT_EQ(ReadAll(id), PRO_TK_NO_ERROR);
    EXPECT_EQ(Records(), written);
}

TEST_F(Parameters, AFeatureWithoutParametersStoresNothing)
{
    IncompleteFeature();
    const std::string before = Records();
    EXPECT_EQ(ReadAll(vyx_text_feature.id), PRO_TK_E_NOT_FOUND);
    EXPECT_EQ(Records(), before);
}

TEST_F(Parameters, AMissingDeformReadsAsOff)
{
    transform.deform = 1;
    int id = CreateFeature();
    RemoveParam(id, "VYXT_DEFORM");
    ASSERT_EQ(ReadAll(id), PRO_TK_NO_ERROR);
    EXPECT_EQ(transform.deform, 0);
}

// A read that fails half-way changes none of the records (the next create inherits them).
TEST_F(Parameters, AFailedReadChangesNothing)
{
    int id = CreateFeature();
    StoreParam(id, "VYXT_LINE", Str("changed"));
    StoreParam(id, "VYXT_SIZE", Dbl(99));
    StoreParam(id, "VYXT_SPACING", Dbl(4.0));
    const std::string before = Records();
    EXPECT_EQ(ReadAll(id), PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(err_, "ERROR: Parameter type [4]\n");
    EXPECT_EQ(Records(), before);
}

// One stored value: the result of reading it, and the standard-error line.
struct StoredCase {
    const char *name;
    const char *param;
    ParamValue value;
    ProError status;     // of the whole read
    const char *error;   // start of the standard-error text
};

class StoredValues : public Parameters, public testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValues, ReadAsTheRuleSays)
{
    const StoredCase &c = GetParam();
    int id = CreateFeature();
    StoreParam(id, c.param, c.value);
    const std::string before = Records();
    EXPECT_EQ(ReadAll(id), c.status);
    EXPECT_EQ(err_.rfind(c.error, 0), 0u) << err_;
    if (c.status != PRO_TK_NO_ERROR) {
        EXPECT_EQ(Records(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, StoredValues,
    testing::Values(
        StoredCase{"IdentityOtherCase", "VYXT_ID", Str("vyxtext"), PRO_TK_INVALID_TYPE, ""},
        StoredCase{"IdentityOtherText", "VYXT_ID", Str("VyxText "), PRO_TK_INVALID_TYPE, ""},
        StoredCase{"IdentityInteger", "VYXT_ID", Int(7), PRO_TK_GENERAL_ERROR, "ERROR: Parameter type [0]\n"},
        StoredCase{"IdentityDouble", "VYXT_ID", Dbl(7), PRO_TK_GENERAL_ERROR, "ERROR: Parameter type [0]\n"},
        StoredCase{"IdentityOfEightyCzechLetters", "VYXT_ID", Str(Czech(80)), PRO_TK_INVALID_TYPE, ""},
        StoredCase{"IdentityAfterEightyCzechLetters", "VYXT_ID", Str("VyxText" + Czech(73)), PRO_TK_INVALID_TYPE, ""},
        StoredCase{"SpacingDouble", "VYXT_SPACING", Dbl(4), PRO_TK_GENERAL_ERROR, "ERROR: Parameter type [4]\n"},
        StoredCase{"SizeZero", "VYXT_SIZE", Dbl(0), PRO_TK_NOT_VALID, "ERROR: Parameter value [3] VYXT_SIZE = 0\n"},
        StoredCase{"SizeNegative", "VYXT_SIZE", Dbl(-2), PRO_TK_NOT_VALID, "ERROR: Parameter value [3]"},
        StoredCase{"SizeInfinite", "VYXT_SIZE", Dbl(INFINITY), PRO_TK_NOT_VALID, "ERROR: Parameter value [3]"},
        StoredCase{"SizeTooLarge", "VYXT_SIZE", Dbl(1000.5), PRO_TK_NOT_VALID, "ERROR: Parameter value [3]"},
        StoredCase{"SizeSmallest", "VYXT_SIZE", Dbl(0.01), PRO_TK_NO_ERROR, ""},
        StoredCase{"SpacingBelow", "VYXT_SPACING", Int(-101), PRO_TK_NOT_VALID, "ERROR: Parameter value [4] VYXT_SPACING = -101\n"},
        StoredCase{"SpacingAbove", "VYXT_SPACING", Int(201), PRO_TK_NOT_VALID, "ERROR: Parameter value [4]"},
        StoredCase{"SpacingLargest", "VYXT_SPACING", Int(200), PRO_TK_NO_ERROR, ""},
        StoredCase{"ShearTooSteep", "VYXT_SHEAR", Dbl(60.5), PRO_TK_NOT_VALID, "ERROR: Parameter value [5]"},
        StoredCase{"RotationAboveATurn", "VYXT_ROTATE", Dbl(-360.5), PRO_TK_NOT_VALID, "ERROR: Parameter value [7]"},
        StoredCase{"RadiusNaN", "VYXT_RADIUS", Dbl(NAN), PRO_TK_NOT_VALID, "ERROR: Parameter value [6]"},
        StoredCase{"RadiusAny", "VYXT_RADIUS", Dbl(-12345), PRO_TK_NO_ERROR, ""},
        StoredCase{"OriginInfinite", "VYXT_ORIG_Y", Dbl(-INFINITY), PRO_TK_NOT_VALID, "ERROR: Parameter value [9]"},
        StoredCase{"JustifyThree", "VYXT_JUSTIFY", Int(3), PRO_TK_NOT_VALID, "ERROR: Parameter value [10]"},
        StoredCase{"JustifyNegative", "VYXT_JUSTIFY", Int(-1), PRO_TK_NOT_VALID, "ERROR: Parameter value [10]"},
        StoredCase{"DeformTwoReadsAsOff", "VYXT_DEFORM", Int(2), PRO_TK_NO_ERROR, "ERROR: Parameter value [11]"},
        StoredCase{"DeformDoubleReadsAsOff", "VYXT_DEFORM", Dbl(1), PRO_TK_NO_ERROR, "ERROR: Parameter type [11]\n"},
        StoredCase{"LineEmpty", "VYXT_LINE", Str(""), PRO_TK_NO_ERROR, ""},
        StoredCase{"LineOfEightyCzechLetters", "VYXT_LINE", Str(Czech(80)), PRO_TK_NO_ERROR, ""}),
    [](const testing::TestParamInfo<StoredCase> &i) { return std::string(i.param.name); });

// A setting's range stands in one table: its prompt takes the two bounds and asks again for a
// value beyond them, and a stored value is read at the bounds and refused beyond them.
struct RangeCase {
    const char *name;
    int action;      // of SetTransform
    int index;       // of the parameter
    double min, max;
    double beyond;   // how far outside a bound the refused value lies
    bool integer;
};

void PrintTo(const RangeCase &c, std::ostream *os)
{
    *os << c.name;
}

class SettingRanges : public Parameters, public testing::WithParamInterface<RangeCase> {
protected:
    double Field(int action)
    {
        switch (action) {
        case TRANSFORM_SIZE:
            return transform.size;
        case TRANSFORM_SPACING:
            return transform.spacing;
        case TRANSFORM_SHEAR:
            return transform.shearx;
        default:
            return transform.rotation;
        }
    }
    static std::string Typed(double v)
    {
        std::ostringstream os;
        os.precision(17);
        os << v;
        return os.str();
    }
};

TEST_P(SettingRanges, ThePromptAndTheStoredValueTakeTheSameBounds)
{
    const RangeCase &c = GetParam();
    int id = CreateFeature();
    for (double bound : {c.min, c.max}) {
        double outside = bound == c.min ? c.min - c.beyond : c.max + c.beyond;
        Session("type " + Typed(outside) + "\ntype " + Typed(bound) + "\n");
        {
            Capture log;
            EXPECT_EQ(SetTransform(nullptr, c.action), 0);
        }
        EXPECT_EQ(Field(c.action), bound) << "prompt, typed " << Typed(outside) << " then " << Typed(bound);
        StoreParam(id, param_names[c.index], c.integer ? Int((int)bound) : Dbl(bound));
        EXPECT_EQ(ReadOne(id, c.index), PRO_TK_NO_ERROR) << "stored " << Typed(bound);
        StoreParam(id, param_names[c.index], c.integer ? Int((int)outside) : Dbl(outside));
        EXPECT_EQ(ReadOne(id, c.index), PRO_TK_NOT_VALID) << "stored " << Typed(outside);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingRanges,
    testing::Values(
        RangeCase{"Size", TRANSFORM_SIZE, VYXT_PARAM_SIZE, kSizeRange.min, kSizeRange.max, 0.001, false},
        RangeCase{"Spacing", TRANSFORM_SPACING, VYXT_PARAM_SPACING, (double)kSpacingRange.min,
                  (double)kSpacingRange.max, 1, true},
        RangeCase{"Shear", TRANSFORM_SHEAR, VYXT_PARAM_SHEAR, kShearRange.min, kShearRange.max, 0.5, false},
        RangeCase{"Rotate", TRANSFORM_ROTATE, VYXT_PARAM_ROTATE, kRotateRange.min, kRotateRange.max, 0.5, false}),
    [](const testing::TestParamInfo<RangeCase> &i) { return std::string(i.param.name); });

TEST_F(Parameters, DeformOutOfRangeReadsAsOff)
{
    transform.deform = 1;
    int id = CreateFeature();
    StoreParam(id, "VYXT_DEFORM", Int(2));
    transform.deform = 1;
    ASSERT_EQ(ReadAll(id), PRO_TK_NO_ERROR);
    EXPECT_EQ(transform.deform, 0);
}

// 80 Czech letters (160 bytes) do not fit the 100-byte field: the name is refused as a font
// that cannot be opened (left empty), never cut into another name or written past the field.
TEST_F(Parameters, AFontNameTooLongForTheFieldIsLeftEmpty)
{
    int id = CreateFeature();
    StoreParam(id, "VYXT_FONT", Str(Czech(80)));
    ASSERT_EQ(ReadAll(id), PRO_TK_NO_ERROR);
    EXPECT_STREQ(TTF_s_f.file, "");
    EXPECT_NE(err_.find("VyxoraTEXT Bad font name: "), std::string::npos);
    EXPECT_EQ(Build(), PRO_TK_CANT_OPEN);
}

TEST_F(Parameters, AFontNameOfFortySevenCzechLettersFits)
{
    int id = CreateFeature();
    StoreParam(id, "VYXT_FONT", Str(Czech(47) + ".ttf"));
    ASSERT_EQ(ReadAll(id), PRO_TK_NO_ERROR);
    EXPECT_EQ(std::string(TTF_s_f.file), Czech(47) + ".ttf");
}

// The identity check stores nothing, so that the filter may run it on any candidate.
TEST_F(Parameters, TheIdentityCheckStoresNothing)
{
    int id = CreateFeature();
    StoreParam(id, "VYXT_LINE", Str("other"));
    const std::string before = Records();
    EXPECT_EQ(ReadOne(id, VYXT_PARAM_ID), PRO_TK_NO_ERROR);
    EXPECT_EQ(Records(), before);
    RemoveParam(id, "VYXT_ID");
    EXPECT_EQ(ReadOne(id, VYXT_PARAM_ID), PRO_TK_E_NOT_FOUND);
}

// Every call of the writing failing in turn: either all twelve are written and the result is
// 0, or the result names the failure.
TEST_F(Parameters, EveryCallOfTheWritingFailingInTurn)
{
    int id = CreateFeature();
    for (int k = 0;; k++) {
        feature(id)->parameters.clear();
        vyx::host::transcript().clear();
        vyx::host::faults().inject("*", PRO_TK_GENERAL_ERROR, 1, k);
        ProError st;
        {
            Capture log;
            st = ZOK_FeatureAddVyxTextParameter(&vyx_text_feature, &transform, &Textdata, &TTF_s_f);
        }
        bool fault = FaultTaken();
        vyx::host::faults().clear();
        if (!fault) {
            EXPECT_EQ(st, PRO_TK_NO_ERROR);
            EXPECT_GT(k, 12 * 3);
            break;
        }
        if (st == PRO_TK_NO_ERROR) {
            EXPECT_EQ(feature(id)->parameters.size(), 12u) << k;
        } else {
            EXPECT_LT(feature(id)->parameters.size(), 12u) << k;
        }
        ExpectReleased(std::to_string(k));
    }
}

}  // namespace
