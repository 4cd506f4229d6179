// Modify and redefine: the pick through the filter, the parameters and the text data, the
// section tests, the origin read back (kept where the reference lines no longer cross); the
// Done that replaces the text entities in place and redefines the feature, with fewer, as many
// or more entities, keeping the name the user gave it; each failure leaving the feature
// exactly as it was, nothing allocated left behind; and every call failing in turn through the
// selection and through the Done.

#include "params_test_util.h"

#include <set>

using namespace paramstest;

namespace {

class Edit : public ParamsTest {
protected:
    void SetUp() override
    {
        ParamsTest::SetUp();
        fs::copy_file(std::string(VYX_SOURCE_ROOT) + "/fonts/csnn.nlf", FontsDir() + "csnn.nlf");
    }
    // Rebuilds the text data for a new text line, as Text Line does.
    void NewText(const std::u16string &text)
    {
        SetText(text);
        ZOK_TextDataDone(&Textdata);
        ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
    }
    // Quit of the command: the tree and the text data released.
    void Quit()
    {
        Capture log;
        ElementTreeFree();
        VyxTextFeatureUnhighlight();
        ZOK_TextDataDone(&Textdata);
    }
    std::string Log() const { return log_; }
};

TEST_F(Edit, TheFilterAcceptsOnlyTextFeatures)
{
    int plain = 0;
    IncompleteFeature();  // a datum curve without our parameters
    plain = vyx_text_feature.id;
    ProElementFree(&tree_);
    int text = CreateFeature();
    int plane = model().surface_by_name("FRONT")->feature_id;
    StoreParam(plain, "VYXT_ID", vyx::host::ParamValue{PRO_PARAM_INTEGER, 0, 1, false, {}});
    Session("pick " + std::to_string(plane) + "\npick " + std::to_string(plain) + "\npick " + std::to_string(text) +
            "\n");
    edit_mode = EDIT_MODE_REDEFINE;
    std::string log, err;
    int st;
    {
        Capture l;
        Capture e(true);
        st = VyxTextFeatureSelect(&vyx_text_feature, 0);
        log = l.Text();
        err = e.Text();
    }
    ASSERT_EQ(st, PRO_TK_NO_ERROR) << err;
    EXPECT_EQ(vyx_text_feature.id, text);
    size_t filtered = 0;
    for (size_t at = log.find(" POST FILTER !\n"); at != std::string::npos; at = log.find(" POST FILTER !\n", at + 1))
        filtered++;
    EXPECT_EQ(filtered, 3u);
    EXPECT_EQ(log.find(" POST FILTER *OK*\n"), log.rfind(" POST FILTER *OK*\n"));
    EXPECT_NE(err.find("ERROR: Parameter type [0]\n"), std::string::npos);
    EXPECT_EQ((model().highlights[{PRO_FEATURE, text}]), PRO_COLOR_WARNING);
    Quit();
    EXPECT_EQ(model().highlights.count({PRO_FEATURE, text}), 0u);
    EXPECT_EQ(Unreleased(), "");
}

TEST_F(Edit, NoFeaturePickedEndsTheSelection)
{
    Session("pick none\n");
    Capture log;
    EXPECT_EQ(VyxTextFeatureSelect(&vyx_text_feature, 1), PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(element_tree, nullptr);
}

// Modify: the same entity ids, the name kept, no insert mode, the parameters rewritten, and
// nothing left allocated (the removed section element freed too).
TEST_F(Edit, ModifyRebuildsTheSectionInPlace)
{
    int id = CreateFeature();
    const std::vector<int> before = SectionIds(id);
    ASSERT_EQ(Select(id, EDIT_MODE_MODIFY), PRO_TK_NO_ERROR) << err_;
    transform.size = 20;
    transform.origin[0] = 5;
    EXPECT_EQ(Done(), PRO_TK_NO_ERROR) << err_;
    EXPECT_EQ(SectionIds(id), before);
    EXPECT_TRUE(feature(id)->section->solved);
    EXPECT_EQ(vyx::host::to_utf8(feature(id)->name), "VyxTEXT_id_" + std::to_string(id));
    EXPECT_EQ(Param(id, "VYXT_SIZE"), "double 20");
    EXPECT_EQ(Param(id, "VYXT_ORIG_X"), "double 5");
    EXPECT_EQ(vyx::host::faults().count("ProFeatureInsertModeActivate"), 0);
    EXPECT_EQ(element_tree, nullptr);
    EXPECT_EQ(model().highlights.count({PRO_FEATURE, id}), 0u);
    EXPECT_EQ(Unreleased(), "");
    // The origin point moved by the new offset, and it is the one the dimensions measure from.
    const vyx::host::SecEntity *origin = feature(id)->section->entity(before[2]);
    EXPECT_EQ(origin->type(), ENTTYPE_POINT);
    EXPECT_DOUBLE_EQ(origin->rec.point.pnt[0], origin_in_sketch[0] + 5);
}

struct ReplaceCase {
    const char *name;
    std::u16string text;
};

class Replace : public Edit, public testing::WithParamInterface<ReplaceCase> {};

TEST_P(Replace, RedefineKeepsTheIdsOfTheEntitiesItReplaces)
{
    int id = CreateFeature();
    const std::vector<int> before = SectionIds(id);
    const size_t old_text = before.size() - 3;
    ASSERT_EQ(Select(id, EDIT_MODE_REDEFINE), PRO_TK_NO_ERROR) << err_;
    NewText(GetParam().text);
    const size_t new_text = (size_t)TextEntityCount();
    EXPECT_EQ(Done(), PRO_TK_NO_ERROR) << err_;
    const std::vector<int> after = SectionIds(id);
    ASSERT_EQ(after.size(), 3 + new_text);
    for (size_t i = 0; i < 3 + std::min(old_text, new_text); i++)
        EXPECT_EQ(after[i], before[i]) << i;
    for (size_t i = 3 + new_text; i < 3 + old_text; i++)
        EXPECT_NE(log_.find("Delete Entity " + std::to_string(i) + "\n"), std::string::npos) << i;
    EXPECT_EQ(Param(id, "VYXT_LINE"), "string \"" + vyx::host::to_utf8(GetParam().text) + "\"");
    EXPECT_TRUE(feature(id)->section->solved);
    EXPECT_EQ(vyx::host::faults().count("ProFeatureInsertModeActivate"), 1);
    EXPECT_EQ(vyx::host::faults().count("ProInsertModeCancel"), 1);
    EXPECT_EQ(model().insert_after, 0);
    EXPECT_EQ(Unreleased(), "");
}

INSTANTIATE_TEST_SUITE_P(Counts, Replace,
                         testing::Values(ReplaceCase{"Fewer", u"M"}, ReplaceCase{"AsMany", u"VAM"},
                                         ReplaceCase{"More", u"MAVMA"}),
                         [](const testing::TestParamInfo<ReplaceCase> &i) { return std::string(i.param.name); });

// A section that no longer matches its text: modify refuses it, redefine accepts it.
TEST_F(Edit, OneEntityMoreFailsModifyNotRedefine)
{
    int id = CreateFeature();
    Pro2dLinedef extra = Line(0, 0, 5, 5);
    int extra_id = 0;
    ASSERT_EQ(ProSectionEntityAdd(section, (Pro2dEntdef *)&extra, &extra_id), PRO_TK_NO_ERROR);
    EXPECT_EQ(Select(id, EDIT_MODE_MODIFY), PRO_TK_NOT_VALID);
    EXPECT_NE(err_.find("Error: number section entities\n"), std::string::npos);
    EXPECT_EQ(Messages().back(), "VYXTEXT Error in section");
    EXPECT_EQ(element_tree, nullptr);
    EXPECT_EQ(Textdata.char_count, 0);
    EXPECT_EQ(Unreleased(), "");
    EXPECT_EQ(Select(id, EDIT_MODE_REDEFINE), PRO_TK_NO_ERROR) << err_;
    Quit();
    EXPECT_EQ(Unreleased(), "");
}

TEST_F(Edit, RedefineFallsBackToTheDefaultFontModifyEnds)
{
    int id = CreateFeature();
    fs::remove(FontsDir() + "tiny.ttf");
    EXPECT_EQ(Select(id, EDIT_MODE_MODIFY), PRO_TK_CANT_OPEN);
    EXPECT_EQ(element_tree, nullptr);
    std::snprintf(TTF_s_f.file, sizeof TTF_s_f.file, "other.nlf");
    ASSERT_EQ(Select(id, EDIT_MODE_REDEFINE), PRO_TK_NO_ERROR) << err_;
    EXPECT_STREQ(TTF_s_f.file, TTF_FILE);
    auto msgs = Messages();
    EXPECT_NE(std::find(msgs.begin(), msgs.end(), "VYXTEXT Use default font %0s"), msgs.end());
    EXPECT_EQ(Done(), PRO_TK_NO_ERROR) << err_;
    EXPECT_EQ(Param(id, "VYXT_FONT"), "string \"csnn.nlf\"");
    EXPECT_EQ(Unreleased(), "");
}

// A failed ProSelectionModelitemGet never leaves the previous command's feature to be edited.
TEST_F(Edit, AFailedPickReadEndsTheSelection)
{
    int first = CreateFeature();
    int second = CreateFeature();
    vyx_text_feature.id = first;
    // The filter's own read comes first.
    vyx::host::faults().inject("ProSelectionModelitemGet", PRO_TK_GENERAL_ERROR, 1, 1);
    EXPECT_NE(Select(second, EDIT_MODE_MODIFY), PRO_TK_NO_ERROR);
    EXPECT_EQ(vyx_text_feature.id, first);
    EXPECT_EQ(element_tree, nullptr);
    EXPECT_EQ(Textdata.char_count, 0);
    EXPECT_EQ(Unreleased(), "");
}

// A failed read-back of the reference lines never leaves the previous origin to be used.
TEST_F(Edit, AFailedOriginReadBackEndsTheSelection)
{
    int id = CreateFeature();
    origin_in_sketch[0] = 1234;
    vyx::host::faults().inject("ProSectionEntityEval", PRO_TK_GENERAL_ERROR, 1, 1);
    EXPECT_NE(Select(id, EDIT_MODE_REDEFINE), PRO_TK_NO_ERROR);
    EXPECT_EQ(element_tree, nullptr);
    EXPECT_EQ(Textdata.char_count, 0);
    EXPECT_EQ(Messages().back(), "VYXTEXT Error in section");
    EXPECT_EQ(Unreleased(), "");
}

// Modify and redefine alike.
struct EditModeCase {
    const char *name;
    int mode;
};

// The case's name, for the test listing.
void PrintTo(const EditModeCase &c, std::ostream *os)
{
    *os << c.name;
}

// A call of the origin's read-back that fails with PRO_TK_BAD_INPUTS, the status by which the
// intersection says that the lines do not cross, is a failure all the same: the selection
// ends with its clean-up and the origin of the command before stays unused.
struct OriginFault {
    const char *name;
    const char *call;
    int after;  // calls of it that succeed first (a modify's two section tests each list the ids)
};

void PrintTo(const OriginFault &c, std::ostream *os)
{
    *os << c.name;
}

class EditMode : public Edit, public testing::WithParamInterface<EditModeCase> {};

// A feature the user renamed keeps that name through the Done: only a create names it.
TEST_P(EditMode, TheFeatureKeepsTheNameTheUserGaveIt)
{
    int id = CreateFeature();
    ProFeature handle{PRO_FEATURE, id, vyx_text_feature.owner};
    ASSERT_EQ(ProModelitemNameSet(&handle, u"LOGO"), PRO_TK_NO_ERROR);
    ASSERT_EQ(Select(id, GetParam().mode), PRO_TK_NO_ERROR) << err_;
    transform.size = 20;
    EXPECT_EQ(Done(), PRO_TK_NO_ERROR) << err_;
    EXPECT_EQ(Param(id, "VYXT_SIZE"), "double 20");
    EXPECT_EQ(vyx::host::to_utf8(feature(id)->name), "LOGO");
    EXPECT_EQ(Unreleased(), "");
}

// Reference lines that no longer cross (the section edited so that the dimensioning
// reference's projection runs beside the other) leave the origin at its earlier value: the
// selection goes on, and the Done rebuilds the text there.
TEST_P(EditMode, ParallelReferencesKeepTheEarlierOrigin)
{
    int id = CreateFeature();
    vyx::host::SecEntity *moved = feature(id)->section->entity(ref2_id);
    ASSERT_NE(moved, nullptr);
    const double end1[2] = {-20, 30}, end2[2] = {20, 30};
    std::memcpy(moved->rec.line.end1, end1, sizeof end1);
    std::memcpy(moved->rec.line.end2, end2, sizeof end2);
    origin_in_sketch[0] = 7;
    origin_in_sketch[1] = -3;
    ASSERT_EQ(Select(id, GetParam().mode), PRO_TK_NO_ERROR) << err_;
    EXPECT_NE(log_.find("intersection: 0 , origin [7.000000,-3.000000]\n"), std::string::npos) << log_;
    EXPECT_EQ(origin_in_sketch[0], 7);
    EXPECT_EQ(origin_in_sketch[1], -3);
    EXPECT_NE(element_tree, nullptr);
    EXPECT_EQ((model().highlights[{PRO_FEATURE, id}]), PRO_COLOR_WARNING);
    const std::vector<int> ids = SectionIds(id);
    EXPECT_EQ(Done(), PRO_TK_NO_ERROR) << err_;
    const vyx::host::SecEntity *origin = feature(id)->section->entity(ids[2]);
    ASSERT_NE(origin, nullptr);
    EXPECT_EQ(origin->type(), ENTTYPE_POINT);
    EXPECT_DOUBLE_EQ(origin->rec.point.pnt[0], 7);
    EXPECT_DOUBLE_EQ(origin->rec.point.pnt[1], -3);
    EXPECT_EQ(Unreleased(), "");
}

INSTANTIATE_TEST_SUITE_P(Commands, EditMode,
                         testing::Values(EditModeCase{"Modify", EDIT_MODE_MODIFY},
                                         EditModeCase{"Redefine", EDIT_MODE_REDEFINE}),
                         [](const testing::TestParamInfo<EditModeCase> &i) { return std::string(i.param.name); });

class OriginCallFails : public Edit, public testing::WithParamInterface<OriginFault> {};

TEST_P(OriginCallFails, IsNoParallelReferences)
{
    const OriginFault &c = GetParam();
    int id = CreateFeature();
    origin_in_sketch[0] = -100;
    origin_in_sketch[1] = -40;
    vyx::host::faults().inject(c.call, PRO_TK_BAD_INPUTS, 1, c.after);
    EXPECT_NE(Select(id, EDIT_MODE_MODIFY), PRO_TK_NO_ERROR);
    EXPECT_TRUE(FaultTaken());
    EXPECT_EQ(origin_in_sketch[0], -100);
    EXPECT_EQ(origin_in_sketch[1], -40);
    EXPECT_EQ(element_tree, nullptr);
    EXPECT_EQ(Textdata.char_count, 0);
    EXPECT_EQ(Messages().back(), "VYXTEXT Error in section");
    EXPECT_EQ(model().highlights.count({PRO_FEATURE, id}), 0u);
    EXPECT_EQ(Unreleased(), "");
}

INSTANTIATE_TEST_SUITE_P(Calls, OriginCallFails,
                         testing::Values(OriginFault{"EntityIds", "ProSectionEntityIdsGet", 2},
                                         OriginFault{"FirstEval", "ProSectionEntityEval", 0},
                                         OriginFault{"LastEval", "ProSectionEntityEval", 3}),
                         [](const testing::TestParamInfo<OriginFault> &i) { return std::string(i.param.name); });

// The read-back itself never gives a failed call's PRO_TK_BAD_INPUTS as its own.
TEST_F(Edit, TheOriginReadBackNeverPassesAFailureForParallelLines)
{
    int id = CreateFeature();
    ASSERT_EQ(Select(id, EDIT_MODE_MODIFY), PRO_TK_NO_ERROR) << err_;
    vyx::host::faults().inject("ProSectionEntityEval", PRO_TK_BAD_INPUTS);
    {
        Capture log;
        int st = VyxTextFeatureGetSectionOrigin();
        EXPECT_NE(st, PRO_TK_NO_ERROR);
        EXPECT_NE(st, PRO_TK_BAD_INPUTS);
    }
    Quit();
    EXPECT_EQ(Unreleased(), "");
}

// The calls of a traced stretch that are named in calls, in the order they were made.
std::vector<std::string> CallsAmong(const std::set<std::string> &calls)
{
    std::vector<std::string> out;
    for (auto &e : vyx::host::transcript().entries())
        if (e.kind == "call" && calls.count(e.text))
            out.push_back(e.text);
    return out;
}

// The section is found by a path made before the feature's tree is copied; the path is freed
// before the element's value is read.
TEST_F(Edit, TheSectionIsFoundByAPathMadeBeforeTheTree)
{
    int id = CreateFeature();
    vyx::host::transcript().clear();
    vyx::host::faults().set_trace(true);
    ASSERT_EQ(Select(id, EDIT_MODE_MODIFY), PRO_TK_NO_ERROR) << err_;
    vyx::host::faults().set_trace(false);
    const std::vector<std::string> want = {"ProElempathAlloc",     "ProElempathDataSet", "ProFeatureElemtreeCreate",
                                           "ProElemtreeElementGet", "ProElempathFree",    "ProElementValueGet",
                                           "ProValueDataGet"};
    EXPECT_EQ(CallsAmong(std::set<std::string>(want.begin(), want.end())), want);
    Quit();
    EXPECT_EQ(Unreleased(), "");
}

// A path that cannot be allocated gives its own status, and no tree is copied.
TEST_F(Edit, APathThatCannotBeAllocatedGivesItsStatus)
{
    int id = CreateFeature();
    vyx_text_feature.id = id;
    vyx::host::faults().clear();
    vyx::host::faults().inject("ProElempathAlloc", PRO_TK_OUT_OF_MEMORY);
    {
        Capture log;
        EXPECT_EQ(VyxTextFeatureGetSection(), PRO_TK_OUT_OF_MEMORY);
    }
    EXPECT_EQ(vyx::host::faults().count("ProFeatureElemtreeCreate"), 0);
    EXPECT_EQ(element_tree, nullptr);
    EXPECT_EQ(Unreleased(), "");
}

// The edited feature's tree is freed through the status check wherever the command releases
// it, but on Quit: a failed free is logged where the selection's section test fails and where
// the redefinition ends.
TEST_F(Edit, TheTreeIsFreedThroughTheStatusCheck)
{
    const std::string logged = "ProElementFree( &element_tree ); ../source/vy_param.cpp";
    int id = CreateFeature();
    ASSERT_EQ(Select(id, EDIT_MODE_MODIFY), PRO_TK_NO_ERROR) << err_;
    vyx::host::faults().inject("ProElementFree", PRO_TK_GENERAL_ERROR, -1);
    EXPECT_EQ(Done(), PRO_TK_NO_ERROR) << err_;
    EXPECT_NE(log_.find(logged), std::string::npos) << log_;
    vyx::host::faults().clear();
    vyx::host::release_unreleased();

    // The section test fails: a reference whose projection flag cannot be looked up.
    vyx::host::faults().inject("ProSectionEntityIsProjection", PRO_TK_GENERAL_ERROR);
    vyx::host::faults().inject("ProElementFree", PRO_TK_GENERAL_ERROR, -1);
    EXPECT_EQ(Select(id, EDIT_MODE_MODIFY), PRO_TK_NOT_VALID);
    EXPECT_NE(log_.find(logged), std::string::npos) << log_;
    vyx::host::faults().clear();
    vyx::host::release_unreleased();
}

// The path of the section element: 447 at depth 1, 458 under it at depth 2. Any other depth
// is refused before the host is asked, so that no path item is read beyond the two there are.
struct PathDepth {
    const char *name;
    int depth;
    ProError status;
    int elem_id;  // of the element the path leads to
};

void PrintTo(const PathDepth &c, std::ostream *os)
{
    *os << c.name;
}

class SectionPathDepths : public Edit, public testing::WithParamInterface<PathDepth> {};

TEST_P(SectionPathDepths, LeadToTheSectionElements)
{
    const PathDepth &c = GetParam();
    CreateFeature();
    ProElement tree = nullptr;
    ASSERT_EQ(ProFeatureElemtreeCreate(&vyx_text_feature, &tree), PRO_TK_NO_ERROR);
    ProElempath path = nullptr;
    ASSERT_EQ(ProElempathAlloc(&path), PRO_TK_NO_ERROR);
    long sets = vyx::host::faults().count("ProElempathDataSet");
    {
        Capture log;
        EXPECT_EQ(SectionPathSet(path, c.depth), c.status);
    }
    if (c.status != PRO_TK_NO_ERROR) {
        EXPECT_EQ(vyx::host::faults().count("ProElempathDataSet"), sets);
    } else {
        ProElement element = nullptr;
        ASSERT_EQ(ProElemtreeElementGet(tree, path, &element), PRO_TK_NO_ERROR);
        ASSERT_NE(vyx::host::element_of(element), nullptr);
        EXPECT_EQ(vyx::host::element_of(element)->id, c.elem_id);
    }
    EXPECT_EQ(ProElempathFree(&path), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProElementFree(&tree), PRO_TK_NO_ERROR);
    EXPECT_EQ(Unreleased(), "");
}

INSTANTIATE_TEST_SUITE_P(Depths, SectionPathDepths,
                         testing::Values(PathDepth{"None", 0, PRO_TK_BAD_INPUTS, 0},
                                         PathDepth{"StdSection", 1, PRO_TK_NO_ERROR, ELEM_STD_SECTION},
                                         PathDepth{"Section", SECTION_PATH_DEPTH, PRO_TK_NO_ERROR, ELEM_SECTION},
                                         PathDepth{"BeyondTheSection", SECTION_PATH_DEPTH + 1, PRO_TK_BAD_INPUTS, 0},
                                         PathDepth{"Negative", -1, PRO_TK_BAD_INPUTS, 0}),
                         [](const testing::TestParamInfo<PathDepth> &i) { return std::string(i.param.name); });

// The origin is where the two reference projections cross, each taken from its points at t = 0
// and t = 1; projections that are parallel, or one without length, give none and leave the
// origin as it was.
struct CrossCase {
    const char *name;
    double dim_ref_at[2][2], orient_ref_at[2][2];
    int crosses;
    double origin[2];  // the origin afterwards; it starts at (-7, -7)
};

void PrintTo(const CrossCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReferencesCrossing : public testing::TestWithParam<CrossCase> {};

TEST_P(ReferencesCrossing, GiveTheOrigin)
{
    const CrossCase &c = GetParam();
    double origin[2] = {-7.0, -7.0};
    EXPECT_EQ(ReferencesCross(c.dim_ref_at, c.orient_ref_at, origin), c.crosses);
    EXPECT_DOUBLE_EQ(origin[0], c.origin[0]);
    EXPECT_DOUBLE_EQ(origin[1], c.origin[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReferencesCrossing,
    testing::Values(CrossCase{"RightAngle", {{5, -1}, {5, 3}}, {{0, 2}, {1, 2}}, 1, {5, 2}},
                    CrossCase{"Slanted", {{0, 0}, {2, 2}}, {{4, 0}, {3, 1}}, 1, {2, 2}},
                    CrossCase{"BeyondTheEnds", {{10, 10}, {10, 11}}, {{-3, -4}, {-2, -4}}, 1, {10, -4}},
                    CrossCase{"Parallel", {{0, 0}, {0, 1}}, {{3, 0}, {3, 5}}, 0, {-7, -7}},
                    CrossCase{"TheSameLine", {{0, 0}, {0, 1}}, {{0, 2}, {0, 3}}, 0, {-7, -7}},
                    CrossCase{"NoLength", {{1, 1}, {1, 1}}, {{0, 2}, {1, 2}}, 0, {-7, -7}}),
    [](const testing::TestParamInfo<CrossCase> &i) { return std::string(i.param.name); });

// The value of element 458 is the section as a pointer: written so, and read back as the same
// section; a value of another type is no section, and the section is left as it was.
TEST_F(Edit, TheSectionElementValueIsTheSectionPointer)
{
    ProSection sec = reinterpret_cast<ProSection>(&model());
    ProValueData data = SectionElemValue(sec);
    EXPECT_EQ(data.type, PRO_VALUE_TYPE_POINTER);
    ProValue value = nullptr;
    ASSERT_EQ(ProValueAlloc(&value), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProValueDataSet(value, &data), PRO_TK_NO_ERROR);
    ProSection read = nullptr;
    {
        Capture log;
        EXPECT_EQ(SectionElemValueRead(value, &read), PRO_TK_NO_ERROR);
    }
    EXPECT_EQ(read, sec);

    ProValueData other{};
    other.type = PRO_VALUE_TYPE_INT;
    other.v.i = 7;
    ASSERT_EQ(ProValueDataSet(value, &other), PRO_TK_NO_ERROR);
    ProSection kept = sec;
    {
        Capture log;
        EXPECT_EQ(SectionElemValueRead(value, &kept), PRO_TK_GENERAL_ERROR);
    }
    EXPECT_EQ(kept, sec);
    EXPECT_EQ(ProValueFree(value), PRO_TK_NO_ERROR);
}

// Failures at Done, each leaving the feature exactly as it was and nothing allocated.
struct DoneFault {
    const char *name;
    const char *call;
    int after;
    const char *error;  // a standard-error line it gives, or ""
};

class DoneFails : public Edit, public testing::WithParamInterface<DoneFault> {};

TEST_P(DoneFails, TheFeatureStaysAsItWas)
{
    const DoneFault &c = GetParam();
    int id = CreateFeature();
    const std::string before = Describe(id);
    ASSERT_EQ(Select(id, EDIT_MODE_REDEFINE), PRO_TK_NO_ERROR) << err_;
    transform.size = 20;
    NewText(u"MA");
    vyx::host::faults().inject(c.call, PRO_TK_GENERAL_ERROR, 1, c.after);
    EXPECT_NE(Done(), PRO_TK_NO_ERROR);
    vyx::host::faults().clear();
    EXPECT_EQ(Describe(id), before);
    EXPECT_NE(err_.find(c.error), std::string::npos) << err_;
    EXPECT_EQ(Messages().back(), "VYXTEXT Error in section");
    EXPECT_EQ(element_tree, nullptr);
    EXPECT_EQ(model().insert_after, 0);
    EXPECT_EQ(Unreleased(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Calls, DoneFails,
    testing::Values(DoneFault{"Redefinition", "ProFeatureRedefine", 0, " ERROR: Redefine\n"},
                    DoneFault{"FirstParameter", "ProParameterValueSet", 0, ""},
                    DoneFault{"FourthParameter", "ProParameterValueSet", 3, ""},
                    DoneFault{"LastParameter", "ProParameterValueSet", 11, ""},
                    DoneFault{"SectionRemoval", "ProElemtreeElementRemove", 0, ""},
                    DoneFault{"SectionElement", "ProElemtreeElementAdd", 0, ""},
                    DoneFault{"NewOrigin", "ProSectionEntityAdd", 0, ""},
                    DoneFault{"OriginReplace", "ProSectionEntityReplace", 0, ""},
                    DoneFault{"TextEntity", "ProSectionEntityAdd", 3, ""},
                    DoneFault{"SurplusDelete", "ProSectionEntityDelete", 0, ""},
                    DoneFault{"Solve", "ProSectionSolve", 0, "Solve ERROR\n"}),
    [](const testing::TestParamInfo<DoneFault> &i) { return std::string(i.param.name); });

// A VYXT_DEFORM of another type, set so by hand in the host, reads as deform off; the Done of a
// modify then writes it anew with its own type, and the edit goes through.
struct DeformTypeCase {
    const char *name;
    vyx::host::ParamValue value;
};

void PrintTo(const DeformTypeCase &c, std::ostream *os)
{
    *os << c.name;
}

vyx::host::ParamValue OtherTyped(int type)
{
    vyx::host::ParamValue v;
    v.type = type;
    if (type == PRO_PARAM_STRING)
        v.s = vyx::host::to_u16("0");
    return v;
}

class DeformOfAnotherType : public Edit, public testing::WithParamInterface<DeformTypeCase> {};

TEST_P(DeformOfAnotherType, IsWrittenAgainWithItsOwnType)
{
    const DeformTypeCase &c = GetParam();
    int id = CreateFeature();
    StoreParam(id, "VYXT_DEFORM", c.value);
    ASSERT_EQ(Select(id, EDIT_MODE_MODIFY), PRO_TK_NO_ERROR) << err_;
    EXPECT_EQ(transform.deform, 0);
    transform.size = 20;
    EXPECT_EQ(Done(), PRO_TK_NO_ERROR) << err_;
    EXPECT_EQ(Param(id, "VYXT_SIZE"), "double 20");
    EXPECT_EQ(Param(id, "VYXT_DEFORM"), "integer 0");
    EXPECT_EQ(feature(id)->parameters.size(), 12u);
    EXPECT_NE(log_.find("Parameter VYXT_DEFORM of another type: created again\n"), std::string::npos) << log_;
    EXPECT_TRUE(feature(id)->section->solved);
    EXPECT_EQ(Messages().back(), "VYXTEXT Solve section");
    EXPECT_EQ(Unreleased(), "");

    // The next modify reads it as written.
    ASSERT_EQ(Select(id, EDIT_MODE_MODIFY), PRO_TK_NO_ERROR) << err_;
    EXPECT_EQ(err_.find("ERROR: Parameter type [11]"), std::string::npos) << err_;
    Quit();
    EXPECT_EQ(Unreleased(), "");
}

INSTANTIATE_TEST_SUITE_P(Types, DeformOfAnotherType,
                         testing::Values(DeformTypeCase{"Double", OtherTyped(PRO_PARAM_DOUBLE)},
                                         DeformTypeCase{"Boolean", OtherTyped(PRO_PARAM_BOOLEAN)},
                                         DeformTypeCase{"String", OtherTyped(PRO_PARAM_STRING)}),
                         [](const testing::TestParamInfo<DeformTypeCase> &i) { return std::string(i.param.name); });

// The parameter of another type deleted, its new one refused: the feature gets its old
// parameters, the one of another type included, and its old definition back.
TEST_F(Edit, AWrongTypedDeformThatCannotBeCreatedAgainRestoresTheFeature)
{
    int id = CreateFeature();
    StoreParam(id, "VYXT_DEFORM", OtherTyped(PRO_PARAM_DOUBLE));
    const std::string before = Describe(id);
    ASSERT_EQ(Select(id, EDIT_MODE_MODIFY), PRO_TK_NO_ERROR) << err_;
    transform.size = 20;
    vyx::host::faults().inject("ProParameterCreate", PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(Done(), PRO_TK_GENERAL_ERROR);
    vyx::host::faults().clear();
    EXPECT_EQ(Describe(id), before);
    EXPECT_EQ(Param(id, "VYXT_DEFORM"), "double 0");
    EXPECT_EQ(Messages().back(), "VYXTEXT Error in section");
    EXPECT_EQ(Unreleased(), "");
}

// A value the host refuses for a parameter of its own type is no reason to delete it.
TEST_F(Edit, ARefusedValueOfTheSameTypeDeletesNothing)
{
    int id = CreateFeature();
    const std::string before = Describe(id);
    ASSERT_EQ(Select(id, EDIT_MODE_MODIFY), PRO_TK_NO_ERROR) << err_;
    transform.size = 20;
    vyx::host::faults().inject("ProParameterValueSet", PRO_TK_INVALID_TYPE, 1, 11);
    EXPECT_EQ(Done(), PRO_TK_INVALID_TYPE);
    vyx::host::faults().clear();
    EXPECT_EQ(vyx::host::faults().count("ProParameterDelete"), 0);
    EXPECT_EQ(Describe(id), before);
    EXPECT_EQ(Unreleased(), "");
}

// A section element that cannot be removed stops the Done before the redefinition.
TEST_F(Edit, AFailedRemovalStopsBeforeTheRedefinition)
{
    int id = CreateFeature();
    const std::string before = Describe(id);
    ASSERT_EQ(Select(id, EDIT_MODE_MODIFY), PRO_TK_NO_ERROR) << err_;
    transform.size = 20;
    const long redefinitions = vyx::host::faults().count("ProFeatureRedefine");
    vyx::host::faults().inject("ProElemtreeElementRemove", PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(Done(), PRO_TK_GENERAL_ERROR);
    EXPECT_NE(log_.find(" ERROR: Section Remove\n"), std::string::npos);
    EXPECT_EQ(vyx::host::faults().count("ProFeatureRedefine"), redefinitions);
    EXPECT_EQ(vyx::host::faults().count("ProParameterValueSet"), 0);
    EXPECT_EQ(Describe(id), before);
    EXPECT_EQ(Unreleased(), "");
}

// A section that does not solve ends the Done before the redefinition: the tree is released.
TEST_F(Edit, AnUnsolvedSectionReleasesTheTree)
{
    int id = CreateFeature();
    const std::string before = Describe(id);
    ASSERT_EQ(Select(id, EDIT_MODE_MODIFY), PRO_TK_NO_ERROR) << err_;
    vyx::host::inject_solve_errors({"one", "two"});
    EXPECT_EQ(Done(), PRO_TK_GENERAL_ERROR);
    EXPECT_NE(err_.find("Error 1 message: two\n"), std::string::npos);
    EXPECT_EQ(vyx::host::faults().count("ProFeatureRedefine"), 1);  // the create's only
    EXPECT_EQ(element_tree, nullptr);
    EXPECT_EQ(Describe(id), before);
    EXPECT_EQ(Unreleased(), "");
}

// The section tests on sections built entity by entity.
const int P = 0, L = ENTTYPE_LINE, A = ENTTYPE_ARC, SP = ENTTYPE_SPLINE, PT = ENTTYPE_POINT;
const int NV = PRO_TK_NOT_VALID;

struct LayoutCase {
    const char *name;
    std::vector<int> kinds;   // the first four entities: 0 projection, else an entity of that type
    int text_entities_more;   // text entities the section has beyond the text's (modify only)
    int base, data;           // results of the two tests
    const char *log;
};

class Layout : public Edit, public testing::WithParamInterface<LayoutCase> {};

TEST_P(Layout, SectionTests)
{
    const LayoutCase &c = GetParam();
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR);  // "MAV" of boxes: lines only
    const int n = TextEntityCount();
    IncompleteFeature();
    ProElementFree(&tree_);
    // Start from an empty section and add the layout of the case.
    for (int eid : SectionIds(vyx_text_feature.id))
        ASSERT_EQ(ProSectionEntityDelete(section, eid), PRO_TK_NO_ERROR);
    const char *planes[] = {"TOP", "RIGHT", "BLOCK_TOP"};
    int next_plane = 0;
    // The first text entity is of the case's kind, the others lines like the text's.
    std::vector<int> kinds = c.kinds;
    if (kinds.size() > 3)
        for (int k = 1; k < n + c.text_entities_more; k++)
            kinds.push_back(L);
    for (int kind : kinds) {
        int eid = 0;
        if (kind == 0) {
            ProSelection s = SelectSurface(planes[next_plane++]);
            ASSERT_EQ(ProSectionEntityFromProjection(section, s, &eid), PRO_TK_NO_ERROR);
            ProSelectionFree(&s);
        } else if (kind == ENTTYPE_POINT || kind == ENTTYPE_POINT_ALT) {
            Pro2dPointdef p{};
            p.type = kind;
            ASSERT_EQ(ProSectionEntityAdd(section, (Pro2dEntdef *)&p, &eid), PRO_TK_NO_ERROR);
        } else if (kind == ENTTYPE_ARC) {
            Pro2dArcdef a{};
            a.type = ENTTYPE_ARC;
            a.radius = 3;
            a.end_angle = 1;
            ASSERT_EQ(ProSectionEntityAdd(section, (Pro2dEntdef *)&a, &eid), PRO_TK_NO_ERROR);
        } else if (kind == ENTTYPE_SPLINE) {
            Pro2dPnt pts[2] = {{0, 0}, {4, 4}};
            Pro2dSplinedef s{};
            s.type = ENTTYPE_SPLINE;
            s.n_points = 2;
            s.point_arr = pts;
            ASSERT_EQ(ProSectionEntityAdd(section, (Pro2dEntdef *)&s, &eid), PRO_TK_NO_ERROR);
        } else {
            Pro2dLinedef l = Line(0, 0, 4, 5);
            ASSERT_EQ(ProSectionEntityAdd(section, (Pro2dEntdef *)&l, &eid), PRO_TK_NO_ERROR);
        }
    }
    std::string log, err;
    int base, data;
    {
        Capture l;
        Capture e(true);
        base = ZOK_SectionBaseTest(section);
        data = ZOK_SectionDataTest(section, &Textdata);
        log = l.Text();
        err = e.Text();
    }
    EXPECT_EQ(base, c.base);
    EXPECT_EQ(data, c.data);
    EXPECT_NE((log + err).find(c.log), std::string::npos) << log << err;
    EXPECT_EQ(Unreleased(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Layout,
    testing::Values(
        LayoutCase{"ProjectionsOriginNoText", {P, P, PT}, 0, NV, NV, "Error: number section entities\n"},
        LayoutCase{"Matching", {P, P, PT, L}, 0, 0, 0, "-----------\n"},
        LayoutCase{"OriginOfTypeSix", {P, P, ENTTYPE_POINT_ALT, L}, 0, 0, 0, "-----------\n"},
        LayoutCase{"OriginALine", {P, P, L, L}, 0, NV, NV, "Error: origin in section\n"},
        LayoutCase{"ReferenceNoProjection", {L, P, PT, L}, 0, NV, NV, "Error: section reference\n"},
        LayoutCase{"ReferenceProjectionFirstOnly", {P, L, PT, L}, 0, NV, NV, "Error: section reference\n"},
        LayoutCase{"OneTextEntityMore", {P, P, PT, L}, 1, 0, NV, "Error: number section entities\n"},
        LayoutCase{"OneTextEntityFewer", {P, P, PT, L}, -1, 0, NV, "Error: number section entities\n"},
        LayoutCase{"ArcsForLines", {P, P, PT, A}, 0, 0, 0, "-----------\n"},
        LayoutCase{"SplinesForLines", {P, P, PT, SP}, 0, 0, NV, "Error: section data\n"},
        LayoutCase{"ProjectionsForText", {P, P, PT, P}, 0, 0, NV, "Error: section data\n"}),
    [](const testing::TestParamInfo<LayoutCase> &i) { return std::string(i.param.name); });

// Every call of the selection failing in turn, for modify or for redefine: a success holds
// the tree and the text data; a failure holds neither; nothing is left allocated.
TEST_P(EditMode, EveryCallOfTheSelectionFailingInTurn)
{
    int id = CreateFeature();
    const int mode = GetParam().mode;
    int k = 0;
    for (;; k++) {
        std::snprintf(TTF_s_f.file, sizeof TTF_s_f.file, "tiny.ttf");
        vyx::host::transcript().clear();
        vyx::host::faults().inject("*", PRO_TK_GENERAL_ERROR, 1, k);
        int st = Select(id, mode);
        bool fault = FaultTaken();
        vyx::host::faults().clear();
        if (!fault) {
            EXPECT_EQ(st, PRO_TK_NO_ERROR) << err_;
            Quit();
            break;
        }
        if (st == PRO_TK_NO_ERROR) {
            EXPECT_NE(element_tree, nullptr) << k;
        } else {
            EXPECT_EQ(element_tree, nullptr) << k;
            EXPECT_EQ(Textdata.char_count, 0) << k;
        }
        Quit();
        ExpectReleased(std::to_string(mode) + " " + std::to_string(k));
    }
    EXPECT_GT(k, 40) << mode;
}

// Every call of the Done failing in turn, for modify or for redefine: the feature is exactly
// as it was, or completely rebuilt with parameters that describe it; nothing left allocated.
TEST_P(EditMode, EveryCallOfTheDoneFailingInTurn)
{
    const int mode = GetParam().mode;
    int k = 0;
    for (;; k++) {
        SetText(u"MAV");
        std::snprintf(TTF_s_f.file, sizeof TTF_s_f.file, "tiny.ttf");
        transform.size = 10;
        int id = CreateFeature();
        const std::string before = Describe(id);
        ASSERT_EQ(Select(id, mode), PRO_TK_NO_ERROR) << err_;
        transform.size = 20;
        if (mode == EDIT_MODE_REDEFINE)
            NewText(u"MA");
        const size_t text = (size_t)TextEntityCount();
        vyx::host::transcript().clear();
        vyx::host::faults().inject("*", PRO_TK_GENERAL_ERROR, 1, k);
        ProError st = Replace();
        bool fault = FaultTaken();
        vyx::host::faults().clear();
        Finish();
        model().insert_after = 0;
        EXPECT_EQ(element_tree, nullptr) << k;
        ExpectReleased(std::to_string(mode) + " " + std::to_string(k));
        const std::string after = Describe(id);
        if (after != before) {
            EXPECT_EQ(feature(id)->section->entities.size(), 3 + text) << mode << " " << k;
            EXPECT_TRUE(feature(id)->section->solved) << mode << " " << k;
            EXPECT_EQ(Param(id, "VYXT_SIZE"), "double 20") << mode << " " << k;
            EXPECT_EQ(Param(id, "VYXT_LINE"), mode == EDIT_MODE_REDEFINE ? "string \"MA\"" : "string \"MAV\"")
                << mode << " " << k;
            EXPECT_EQ(feature(id)->parameters.size(), 12u) << mode << " " << k;
        }
        if (!fault) {
            EXPECT_EQ(st, PRO_TK_NO_ERROR) << err_;
            break;
        }
    }
    EXPECT_GT(k, 60) << mode;
}

}  // namespace
