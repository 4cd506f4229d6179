// A text feature's life as the add-in leads it, through toolkit calls only: picks from the
// session, the incomplete feature, its section filled and solved, the completing redefinition,
// then a redefinition that rebuilds the section in place inside insert mode.

#include "fixture.h"

namespace {

using namespace vyx::host;

class Flow : public ModelTest {
protected:
    ProSelection pick()
    {
        ProSelection *sel = nullptr;
        int n = 0;
        EXPECT_EQ(ProSelect("datum,face", 1, nullptr, nullptr, nullptr, nullptr, &sel, &n), PRO_TK_NO_ERROR);
        EXPECT_EQ(n, 1);
        return n == 1 ? sel[0] : nullptr;
    }
    // The origin point with its two dimensions, as the add-in places it.
    int add_origin(ProSection s, double x, double y, int line_a, int line_b)
    {
        auto o = point(x, y);
        int id = add_entity(s, &o);
        dim(s, line_a, SECPNT_WHOLE, id, SECPNT_CENTER, PRO_TK_DIM_LINE_POINT, x / 2, y);
        dim(s, line_b, SECPNT_WHOLE, id, SECPNT_CENTER, PRO_TK_DIM_LINE_POINT, x, y / 2);
        return id;
    }
    // A text entity dimensioned at both ends to the origin.
    int add_text_line(ProSection s, int origin, double x1, double y1, double x2, double y2)
    {
        auto l = line(x1, y1, x2, y2);
        int id = add_entity(s, &l);
        dim(s, origin, SECPNT_CENTER, id, SECPNT_START, PRO_TK_DIM_PNT_PNT_HORIZ, x1 / 2, y1);
        dim(s, origin, SECPNT_CENTER, id, SECPNT_START, PRO_TK_DIM_PNT_PNT_VERT, x1, y1 / 2);
        dim(s, origin, SECPNT_CENTER, id, SECPNT_END, PRO_TK_DIM_PNT_PNT_HORIZ, x2 / 2, y2);
        return id;
    }
};

TEST_F(Flow, CreateThenRedefineInPlace)
{
    session().load_text("pick FRONT\npick TOP\n", "flow.ses");
    ProSelection sket = nullptr, ref1 = nullptr;
    ASSERT_EQ(ProSelectionCopy(pick(), &sket), PRO_TK_NO_ERROR);
    ref1 = pick();

    // The incomplete feature from the add-in's tree.
    ProElement tree = add(nullptr, PRO_E_FEATURE_TREE);
    add(tree, 387, PRO_VALUE_TYPE_INT, 949);
    add(tree, 511, PRO_VALUE_TYPE_INT, 0);
    ProElement std_section = add(tree, 447);
    ProElement setup = add(std_section, 724);
    add(setup, 725, PRO_VALUE_TYPE_INT, 25);
    ProElement sk = add(setup, 448);
    add(sk, 451, PRO_VALUE_TYPE_SELECTION, 0, nullptr, sket);
    ASSERT_EQ(ProSelectionFree(&sket), PRO_TK_NO_ERROR);
    add(sk, 452, PRO_VALUE_TYPE_INT, -1);
    add(sk, 454, PRO_VALUE_TYPE_INT, PRO_SEC_ORIENT_DIR_UP);
    add(sk, 455, PRO_VALUE_TYPE_SELECTION, 0, nullptr, ref1);
    ProSelection ms = model_selection();
    ProFeatureCreateOptions incomplete[] = {PRO_FEAT_CR_INCOMPLETE_FEAT};
    ProFeature feature{};
    ProErrorlist errors{};
    ASSERT_EQ(ProFeatureCreate(ms, tree, incomplete, 1, &feature, &errors), PRO_TK_NO_ERROR);
    ProSelectionFree(&ms);
    ProSection sec = section_of_feature(feature);
    ASSERT_NE(sec, nullptr);

    // The references, the origin at their crossing offset by (10, 5), three text lines.
    int ref1_id = 0, ref2_id = 0;
    ASSERT_EQ(ProSectionEntityFromProjection(sec, ref1, &ref1_id), PRO_TK_NO_ERROR);
    session().load_text("pick RIGHT\n", "flow2.ses");
    ProSelection ref2 = pick();
    ASSERT_EQ(ProSectionEntityFromProjection(sec, ref2, &ref2_id), PRO_TK_NO_ERROR);
    int origin = add_origin(sec, 10, 5, ref2_id, ref1_id);
    add_text_line(sec, origin, 12, 6, 12, 16);
    add_text_line(sec, origin, 12, 16, 18, 16);
    add_text_line(sec, origin, 20, 6, 26, 16);
    ASSERT_TRUE(solve(sec).empty());
    add(std_section, 458, PRO_VALUE_TYPE_POINTER, 0, sec);
    ProFeatureCreateOptions redefine[] = {PRO_FEAT_CR_DEFINE_MISS_ELEMS};
    ASSERT_EQ(ProFeatureRedefine(nullptr, &feature, tree, redefine, 1, &errors), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProElementFree(&tree), PRO_TK_NO_ERROR);
    EXPECT_TRUE(model().feature(feature.id)->complete);
    const std::vector<int> old_ids = ids(sec);
    ASSERT_EQ(old_ids.size(), 6u);

    // Redefine: a copy of the tree, the section from it, rebuilt with two text entities.
    ProElement element_tree = nullptr;
    ASSERT_EQ(ProFeatureElemtreeCreate(&feature, &element_tree), PRO_TK_NO_ERROR);
    ProElempath p = path({447, 458});
    ProElement e458 = nullptr;
    ASSERT_EQ(ProElemtreeElementGet(element_tree, p, &e458), PRO_TK_NO_ERROR);
    ProValue v = nullptr;
    ASSERT_EQ(ProElementValueGet(e458, &v), PRO_TK_NO_ERROR);
    ProValueData d{};
    ASSERT_EQ(ProValueDataGet(v, &d), PRO_TK_NO_ERROR);
    ProSection copy = static_cast<ProSection>(d.v.p);
    std::vector<int> id_list = ids(copy);
    ASSERT_EQ(id_list, old_ids);
    int new_origin = add_origin(copy, 12, 7, id_list[1], id_list[0]);
    ASSERT_EQ(ProSectionEntityReplace(copy, id_list[2], new_origin), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProSectionEntityDelete(copy, id_list[5]), PRO_TK_NO_ERROR);
    int n1 = add_text_line(copy, id_list[2], 14, 8, 14, 18);
    ASSERT_EQ(ProSectionEntityReplace(copy, id_list[3], n1), PRO_TK_NO_ERROR);
    int n2 = add_text_line(copy, id_list[2], 14, 18, 20, 18);
    ASSERT_EQ(ProSectionEntityReplace(copy, id_list[4], n2), PRO_TK_NO_ERROR);
    ASSERT_TRUE(solve(copy).empty());
    // Every dimension now refers to entities of the section: the two to the references and
    // three per text entity, all on the kept ids.
    std::shared_ptr<Section> rebuilt = section_of(copy);
    EXPECT_EQ(rebuilt->dims.size(), 2u + 3 * 2);
    EXPECT_EQ(ids(copy), (std::vector<int>{old_ids[0], old_ids[1], old_ids[2], old_ids[3], old_ids[4]}));

    ProElement removed = nullptr;
    ASSERT_EQ(ProElemtreeElementRemove(element_tree, p, &removed), PRO_TK_NO_ERROR);
    ProElempathFree(&p);
    p = path({447});
    ProElement std447 = nullptr;
    ASSERT_EQ(ProElemtreeElementGet(element_tree, p, &std447), PRO_TK_NO_ERROR);
    ProElempathFree(&p);
    add(std447, 458, PRO_VALUE_TYPE_POINTER, 0, copy);
    ASSERT_EQ(ProFeatureInsertModeActivate(&feature), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProFeatureRedefine(nullptr, &feature, element_tree, redefine, 1, &errors), PRO_TK_NO_ERROR);
    ProSolid solid = nullptr;
    ASSERT_EQ(ProFeatureSolidGet(&feature, &solid), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProInsertModeCancel(solid, PRO_B_TRUE), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProElementFree(&element_tree), PRO_TK_NO_ERROR);

    // The feature holds the rebuilt section under the same ids, and its view direction.
    ProSection now = section_of_feature(feature);
    EXPECT_EQ(now, copy);
    Pro2dEntdef *ent = nullptr;
    ASSERT_EQ(ProSectionEntityGet(now, old_ids[2], &ent), PRO_TK_NO_ERROR);
    EXPECT_EQ(reinterpret_cast<Pro2dPointdef *>(ent)->pnt[0], 12);
    EXPECT_EQ(section_of(now)->frame.view_dir, -1);
    EXPECT_EQ(section_of(now)->frame.matrix[2][2], -1);
    EXPECT_TRUE(transcript_has("redefined (in insert mode)"));
    ProElementFree(&removed);
}

}  // namespace
