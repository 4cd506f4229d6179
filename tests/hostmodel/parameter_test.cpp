// Feature parameters: the value types 50, 51, 52, the 80-character line, no conversions, the
// deletion of a parameter.

#include "fixture.h"

#include <cmath>

namespace {

using namespace vyx::host;

class Parameters : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ProSection s = nullptr;
        feature = incomplete_feature(&s);
    }
    ProError create(const char16_t *name, void *value, ProParamvalueType type)
    {
        ProParamvalue v{};
        ProError st = ProParamvalueSet(&v, value, type);
        if (st != PRO_TK_NO_ERROR)
            return st;
        ProParameter p{};
        return ProParameterCreate(&feature, name, &v, &p);
    }
    ProParamvalue read(const char16_t *name, ProError *status = nullptr)
    {
        ProParameter p{};
        ProParamvalue v{};
        ProError st = ProParameterInit(&feature, name, &p);
        if (st == PRO_TK_NO_ERROR)
            st = ProParameterValueGet(&p, &v);
        if (status != nullptr)
            *status = st;
        return v;
    }
    ProFeature feature{};
};

TEST_F(Parameters, EachTypeIsStoredAndReadBackAsItWasGiven)
{
    double size = 3.5;
    int spacing = 7;
    char16_t text[] = u"VyxText";
    ASSERT_EQ(create(u"VYXT_SIZE", &size, PRO_PARAM_DOUBLE), PRO_TK_NO_ERROR);
    ASSERT_EQ(create(u"VYXT_SPACING", &spacing, PRO_PARAM_INTEGER), PRO_TK_NO_ERROR);
    ASSERT_EQ(create(u"VYXT_ID", text, PRO_PARAM_STRING), PRO_TK_NO_ERROR);

    ProParamvalue v = read(u"vyxt_size");   // names are found in any letter case
    ProParamvalueType type = 0;
    ASSERT_EQ(ProParamvalueTypeGet(&v, &type), PRO_TK_NO_ERROR);
    EXPECT_EQ(type, 50);
    double d = 0;
    ASSERT_EQ(ProParamvalueValueGet(&v, PRO_PARAM_DOUBLE, &d), PRO_TK_NO_ERROR);
    EXPECT_EQ(d, 3.5);
    // Never converted: an integer is not read as a double, nor a double as an integer.
    int i = -1;
    EXPECT_EQ(ProParamvalueValueGet(&v, PRO_PARAM_INTEGER, &i), PRO_TK_INVALID_TYPE);
    EXPECT_EQ(i, -1);
    v = read(u"VYXT_SPACING");
    ASSERT_EQ(ProParamvalueTypeGet(&v, &type), PRO_TK_NO_ERROR);
    EXPECT_EQ(type, 52);
    EXPECT_EQ(ProParamvalueValueGet(&v, PRO_PARAM_DOUBLE, &d), PRO_TK_INVALID_TYPE);
    v = read(u"VYXT_ID");
    ASSERT_EQ(ProParamvalueTypeGet(&v, &type), PRO_TK_NO_ERROR);
    EXPECT_EQ(type, 51);
    ProLine line{};
    ASSERT_EQ(ProParamvalueValueGet(&v, PRO_PARAM_STRING, line), PRO_TK_NO_ERROR);
    EXPECT_EQ(std::u16string(line), u"VyxText");

    // A parameter that is not there, one created twice, one set to another type.
    ProError st = 0;
    read(u"VYXT_LINE", &st);
    EXPECT_EQ(st, PRO_TK_E_NOT_FOUND);
    EXPECT_EQ(create(u"VYXT_SIZE", &size, PRO_PARAM_DOUBLE), PRO_TK_E_FOUND);
    ProParameter p{};
    ASSERT_EQ(ProParameterInit(&feature, u"VYXT_SPACING", &p), PRO_TK_NO_ERROR);
    ProParamvalue dv{};
    ASSERT_EQ(ProParamvalueSet(&dv, &size, PRO_PARAM_DOUBLE), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProParameterValueSet(&p, &dv), PRO_TK_INVALID_TYPE);
    int twelve = 12;
    ASSERT_EQ(ProParamvalueSet(&dv, &twelve, PRO_PARAM_INTEGER), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProParameterValueSet(&p, &dv), PRO_TK_NO_ERROR);
    EXPECT_EQ(model().feature(feature.id)->parameters[1].value.i, 12);
    // Parameters live on features of the model only.
    ProModelitem plane{PRO_SURFACE, surface_id("FRONT"), handle_of(&model())};
    EXPECT_EQ(ProParameterInit(&plane, u"VYXT_ID", &p), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProParameterInit(&feature, u"1BAD", &p), PRO_TK_BAD_INPUTS);
}

// A deleted parameter is gone, and its name can be created again with another type; the
// others keep their places.
TEST_F(Parameters, ADeletedParameterCanBeCreatedAgainWithAnotherType)
{
    double size = 3.5, deform = 0.0;
    int zero = 0;
    ASSERT_EQ(create(u"VYXT_SIZE", &size, PRO_PARAM_DOUBLE), PRO_TK_NO_ERROR);
    ASSERT_EQ(create(u"VYXT_DEFORM", &deform, PRO_PARAM_DOUBLE), PRO_TK_NO_ERROR);
    ProParameter p{};
    ASSERT_EQ(ProParameterInit(&feature, u"vyxt_deform", &p), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProParameterDelete(&p), PRO_TK_NO_ERROR);
    EXPECT_TRUE(transcript().has(": VYXT_DEFORM deleted"));
    ProError st = 0;
    read(u"VYXT_DEFORM", &st);
    EXPECT_EQ(st, PRO_TK_E_NOT_FOUND);
    EXPECT_EQ(ProParameterDelete(&p), PRO_TK_E_NOT_FOUND);
    ASSERT_EQ(create(u"VYXT_DEFORM", &zero, PRO_PARAM_INTEGER), PRO_TK_NO_ERROR);
    ProParamvalue v = read(u"VYXT_DEFORM");
    ProParamvalueType type = 0;
    ASSERT_EQ(ProParamvalueTypeGet(&v, &type), PRO_TK_NO_ERROR);
    EXPECT_EQ(type, PRO_PARAM_INTEGER);
    ASSERT_EQ(model().feature(feature.id)->parameters.size(), 2u);
    EXPECT_EQ(model().feature(feature.id)->parameters[0].value.d, 3.5);
    // Only a parameter of a feature of the model, by a sound name.
    EXPECT_EQ(ProParameterDelete(nullptr), PRO_TK_BAD_INPUTS);
    ProParameter bad = p;
    bad.id[0] = u'1';
    EXPECT_EQ(ProParameterDelete(&bad), PRO_TK_BAD_INPUTS);
    ProParameter plane = p;
    plane.owner = ProModelitem{PRO_SURFACE, surface_id("FRONT"), handle_of(&model())};
    EXPECT_EQ(ProParameterDelete(&plane), PRO_TK_BAD_INPUTS);
}

TEST_F(Parameters, AStringLongerThanOneHostLineIsRefusedNeverCut)
{
    std::u16string eighty(80, u'A'), eighty_one(81, u'B');
    ProParamvalue v{};
    ASSERT_EQ(ProParamvalueSet(&v, eighty.data(), PRO_PARAM_STRING), PRO_TK_NO_ERROR);
    ProLine out{};
    ASSERT_EQ(ProParamvalueValueGet(&v, PRO_PARAM_STRING, out), PRO_TK_NO_ERROR);
    EXPECT_EQ(std::u16string(out), eighty);
    // Refused whole: the record holds no value afterwards, and a parameter made from it
    // anyway is refused rather than given what the record held before.
    EXPECT_EQ(ProParamvalueSet(&v, eighty_one.data(), PRO_PARAM_STRING), PRO_TK_LINE_TOO_LONG);
    EXPECT_EQ(v.type, PRO_PARAM_VOID);
    EXPECT_EQ(ProParamvalueValueGet(&v, PRO_PARAM_STRING, out), PRO_TK_BAD_INPUTS);
    ProParameter made{};
    EXPECT_EQ(ProParameterCreate(&feature, u"VYXT_LINE", &v, &made), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(create(u"VYXT_LINE", eighty_one.data(), PRO_PARAM_STRING), PRO_TK_LINE_TOO_LONG);
    ProError st = 0;
    read(u"VYXT_LINE", &st);
    EXPECT_EQ(st, PRO_TK_E_NOT_FOUND);
    ASSERT_EQ(create(u"VYXT_LINE", eighty.data(), PRO_PARAM_STRING), PRO_TK_NO_ERROR);
    ProParamvalue back = read(u"VYXT_LINE");
    ASSERT_EQ(ProParamvalueValueGet(&back, PRO_PARAM_STRING, out), PRO_TK_NO_ERROR);
    EXPECT_EQ(std::u16string(out), eighty);
    // A record whose string has no end within the line is no value.
    ProParamvalue broken{};
    broken.type = PRO_PARAM_STRING;
    std::fill(std::begin(broken.value.s_val), std::end(broken.value.s_val), u'C');
    ProParameter p{};
    EXPECT_EQ(ProParameterCreate(&feature, u"VYXT_FONT", &broken, &p), PRO_TK_BAD_INPUTS);
    // A double that is not finite is no value either.
    double inf = HUGE_VAL;
    EXPECT_EQ(ProParamvalueSet(&v, &inf, PRO_PARAM_DOUBLE), PRO_TK_BAD_INPUTS);
}

}  // namespace
