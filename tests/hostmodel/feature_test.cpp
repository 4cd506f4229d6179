// Element trees, values and paths; features made from them: create incomplete, the tree
// check (each wrong tree a test of its own), redefine, a copy of the tree, delete, insert mode.

#include "fixture.h"

#include "case_names.h"

#include <functional>

namespace {

using namespace vyx::host;

// Takes features through their life in the model: created incomplete from an element tree, filled
// through their section, completed by a redefinition, changed through a copy of the tree, and
// deleted. The helpers find elements by path, overwrite integer values, fill a section and hang it
// in the tree. The wrong-tree suite inherits them: a case spoils one spot of a tree, and a shared
// test body checks the refusal. For a redefinition the order is to fill the section, solve it,
// hang it under element 447 and then hand the tree over.
class Features : public ModelTest {
protected:
    ProElement get(ProElement tree, std::vector<int> ids_)
    {
        // The path serves the lookup alone and is freed here. The element returned is the tree's
        // own, not a copy, so changing it changes the tree, and the caller must not free it.
        ProElempath p = path(ids_);
        ProElement e = nullptr;
        ProElemtreeElementGet(tree, p, &e);
        ProElempathFree(&p);
        return e;
    }
    void set_int(ProElement e, int v)
    {
        // The value obtained is the one the element holds, so setting its data alters the tree at
        // once; there is nothing to put back or to free.
        ProValue value = nullptr;
        ASSERT_EQ(ProElementValueGet(e, &value), PRO_TK_NO_ERROR);
        ProValueData d{};
        d.type = PRO_VALUE_TYPE_INT;
        d.v.i = v;
        ASSERT_EQ(ProValueDataSet(value, &d), PRO_TK_NO_ERROR);
    }
    // Fills an incomplete feature's section with two projections, an origin point and a line.
    void fill(ProSection s)
    {
        // Leaves four entities: the two projections, the point and, last, the line, which the
        // redefinition test picks out as list[3]. The point is dimensioned from both projections
        // and the line's end from the point. The line's start has no dimension of its own, yet
        // solve is expected to return an empty list.
        int t = 0, r = 0;
        projections(s, t, r);
        auto o = point(10, 5);
        int origin = add_entity(s, &o);
        dim(s, r, SECPNT_WHOLE, origin, SECPNT_CENTER, PRO_TK_DIM_LINE_POINT);
        dim(s, t, SECPNT_WHOLE, origin, SECPNT_CENTER, PRO_TK_DIM_LINE_POINT);
        auto l = line(10, 5, 20, 5);
        int id = add_entity(s, &l);
        dim(s, origin, SECPNT_CENTER, id, SECPNT_END, PRO_TK_DIM_PNT_PNT_HORIZ);
    }
    // Hangs element 458 with the section under 447 of tree.
    void hang(ProElement std_section, ProSection s) { add(std_section, 458, PRO_VALUE_TYPE_POINTER, 0, s); }
};

TEST_F(Features, AnIncompleteFeatureHasAnEmptySectionFramedByItsTree)
{
    ProSection s = nullptr;
    ProFeature f = incomplete_feature(&s);
    Feature *feat = model().feature(f.id);
    ASSERT_NE(feat, nullptr);
    EXPECT_FALSE(feat->complete);
    EXPECT_EQ(feat->type, FEAT_DATUM_CURVE);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(ids(s).empty());
    std::shared_ptr<Section> sec = section_of(s);
    EXPECT_EQ(sec->feature_id, f.id);
    // The section's frame comes from the tree: the sketch plane is FRONT and the orientation
    // reference TOP.
    EXPECT_EQ(sec->frame.plane, surface_id("FRONT"));
    EXPECT_EQ(sec->frame.reference, surface_id("TOP"));
    // The host's value may not be freed or changed by the add-in.
    ProElempath p = path({447, 458});
    ProValue v = nullptr;
    ASSERT_EQ(ProFeatureElemValueGet(&f, p, &v), PRO_TK_NO_ERROR);
    // Both attempts are refused, with different statuses: freeing gives PRO_TK_BAD_INPUTS,
    // changing gives PRO_TK_BAD_CONTEXT.
    EXPECT_EQ(ProValueFree(v), PRO_TK_BAD_INPUTS);
    ProValueData d{};
    d.type = PRO_VALUE_TYPE_INT;
    EXPECT_EQ(ProValueDataSet(v, &d), PRO_TK_BAD_CONTEXT);
    ProElempathFree(&p);
    p = path({447, 999});
    EXPECT_EQ(ProFeatureElemValueGet(&f, p, &v), PRO_TK_E_NOT_FOUND);
    ProElempathFree(&p);
}

// Declared ahead because the two types need each other: a case's function takes a WrongTrees, and
// WrongTrees is parameterised by the case.
class WrongTrees;

// A text feature's tree spoilt in one place, and the element the refusal names.
struct WrongTree {
    const char *what;
    // Changes the tree in place; the fixture is passed in so that a case can use its helpers.
    std::function<void(WrongTrees &, ProElement)> spoil;
    // For a wrong value this is the element itself; for a missing or surplus child it is the
    // parent. Removing 455 is reported on 448, adding 999 on 724.
    int element;
};

// GoogleTest finds this through the type's namespace and prints the case by its text in failure
// messages, rather than as raw bytes.
void PrintTo(const WrongTree &c, std::ostream *os)
{
    *os << c.what;
}

class WrongTrees : public Features, public ::testing::WithParamInterface<WrongTree> {
public:
    // The spoilt trees; made here, where the fixture's helpers can be reached.
    static std::vector<WrongTree> Cases()
    {
        // A path lists element ids from the top down: {447, 724, 448, 452} is element 452 inside
        // 448, inside 724, inside 447.
        return {
            {"another feature type", [](WrongTrees &f, ProElement t) { f.set_int(f.get(t, {387}), 917); }, 387},
            {"element 511 not 0", [](WrongTrees &f, ProElement t) { f.set_int(f.get(t, {511}), 1); }, 511},
            {"element 725 not 25", [](WrongTrees &f, ProElement t) { f.set_int(f.get(t, {447, 724, 725}), 24); }, 725},
            {"a view direction of 0", [](WrongTrees &f, ProElement t) { f.set_int(f.get(t, {447, 724, 448, 452}), 0); },
             452},
            {"an orientation of 5", [](WrongTrees &f, ProElement t) { f.set_int(f.get(t, {447, 724, 448, 454}), 5); },
             454},
            {"no orientation reference",
             [](WrongTrees &f, ProElement t) {
                 // An element taken out of the tree belongs to the caller, so it is freed here
                 // along with the path.
                 ProElempath p = f.path({447, 724, 448, 455});
                 ProElement e = nullptr;
                 ProElemtreeElementRemove(t, p, &e);
                 ProElementFree(&e);
                 ProElempathFree(&p);
             },
             448},
            {"an extra element", [](WrongTrees &f, ProElement t) { f.add(f.get(t, {447, 724}), 999, PRO_VALUE_TYPE_INT, 1); },
             724},
            {"a value on a compound element",
             [](WrongTrees &f, ProElement t) {
                 // Once set, the value belongs to the element and goes when the tree is freed, so
                 // it is not freed here.
                 ProValue v = nullptr;
                 ProValueAlloc(&v);
                 ProValueData d{};
                 d.type = PRO_VALUE_TYPE_INT;
                 ProValueDataSet(v, &d);
                 ProElementValueSet(f.get(t, {447}), v);
             },
             447},
        };
    }
};

TEST_P(WrongTrees, AWrongTreeIsRefusedAndTheModelStaysAsItWas)
{
    const WrongTree &c = GetParam();
    const size_t features_before = model().features.size();
    ProElement tree = curve_tree("FRONT", 1, PRO_SEC_ORIENT_DIR_UP, "TOP");
    c.spoil(*this, tree);
    ProSelection ms = model_selection();
    // With this option a tree may lack its section, so the refusal has to come from the spoilt
    // element and not from the missing section.
    ProFeatureCreateOptions opt[] = {PRO_FEAT_CR_INCOMPLETE_FEAT};
    ProFeature f{};
    ProErrorlist errors{};
    EXPECT_EQ(ProFeatureCreate(ms, tree, opt, 1, &f, &errors), PRO_TK_BAD_INPUTS) << c.what;
    // An ASSERT, because the next line reads the first entry of the error list, which must exist.
    ASSERT_GE(errors.error_number, 1) << c.what;
    EXPECT_EQ(errors.error_list[0].err_item_id, c.element) << c.what << ": " << to_utf8(errors.error_list[0].error_msg);
    EXPECT_EQ(model().features.size(), features_before) << c.what;
    ProSelectionFree(&ms);
    ProElementFree(&tree);
}

// The test names come from the what texts, so no two cases may share one.
INSTANTIATE_TEST_SUITE_P(Features, WrongTrees, ::testing::ValuesIn(WrongTrees::Cases()),
                         casenames::NamedBy<&WrongTree::what>());

TEST_F(Features, AReferenceNotPerpendicularOrACompleteTreeWithoutItsSectionIsRefused)
{
    const size_t features_before = model().features.size();
    // The orientation reference must be perpendicular to the sketch plane.
    ProElement tree = curve_tree("FRONT", 1, PRO_SEC_ORIENT_DIR_UP, "BLOCK_BACK");
    ProSelection ms = model_selection();
    ProFeatureCreateOptions opt[] = {PRO_FEAT_CR_INCOMPLETE_FEAT};
    ProFeature f{};
    EXPECT_EQ(ProFeatureCreate(ms, tree, opt, 1, &f, nullptr), PRO_TK_BAD_INPUTS);
    // Without the incomplete option the tree needs its section.
    ProElementFree(&tree);
    tree = curve_tree("FRONT", 1, PRO_SEC_ORIENT_DIR_UP, "TOP");
    EXPECT_EQ(ProFeatureCreate(ms, tree, nullptr, 0, &f, nullptr), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(model().features.size(), features_before);
    ProSelectionFree(&ms);
    ProElementFree(&tree);
}

TEST_F(Features, RedefineCompletesTheFeatureAndAModifiedCopyChangesItOnlyWhenRedefined)
{
    ProSection s = nullptr;
    ProElement tree = nullptr, std_section = nullptr;
    ProFeature f = incomplete_feature(&s, &tree, &std_section);
    fill(s);
    ASSERT_TRUE(solve(s).empty());
    // std_section is element 447 inside tree, so hanging the section there completes the tree that
    // the redefinition is given.
    hang(std_section, s);
    ProFeatureCreateOptions opt[] = {PRO_FEAT_CR_DEFINE_MISS_ELEMS};
    ProErrorlist errors{};
    ASSERT_EQ(ProFeatureRedefine(nullptr, &f, tree, opt, 1, &errors), PRO_TK_NO_ERROR);
    // The feature does not depend on the caller's tree: after this free it still has its section
    // with four entities.
    ProElementFree(&tree);
    EXPECT_TRUE(model().feature(f.id)->complete);
    EXPECT_EQ(ids(section_of_feature(f)).size(), 4u);

    // A copy of the tree is the caller's, with a copy of the section.
    ProElement copy = nullptr;
    ASSERT_EQ(ProFeatureElemtreeCreate(&f, &copy), PRO_TK_NO_ERROR);
    ProValue v = nullptr;
    ASSERT_EQ(ProElementValueGet(get(copy, {447, 458}), &v), PRO_TK_NO_ERROR);
    ProValueData d{};
    ASSERT_EQ(ProValueDataGet(v, &d), PRO_TK_NO_ERROR);
    ProSection cs = static_cast<ProSection>(d.v.p);
    ASSERT_NE(cs, section_of_feature(f));
    std::vector<int> list = ids(cs);
    auto l = line(10, 5, 30, 5);
    int n = add_entity(cs, &l);
    // The new line takes over the id list[3]. In the copy its end is now at x 30, while the
    // feature's own section still gives 20 under the same id.
    ASSERT_EQ(ProSectionEntityReplace(cs, list[3], n), PRO_TK_NO_ERROR);
    Pro2dEntdef *e = nullptr;
    ASSERT_EQ(ProSectionEntityGet(section_of_feature(f), list[3], &e), PRO_TK_NO_ERROR);
    EXPECT_EQ(reinterpret_cast<Pro2dLinedef *>(e)->end2[0], 20);   // the feature is untouched

    // A broken section is refused by the redefinition: the feature keeps its definition.
    auto zero = line(1, 1, 1, 1);
    // A line from (1, 1) to (1, 1) has no length, which is what breaks the section.
    int z = add_entity(cs, &zero);
    EXPECT_EQ(ProFeatureRedefine(nullptr, &f, copy, opt, 1, &errors), PRO_TK_GENERAL_ERROR);
    EXPECT_GE(errors.error_number, 1);
    EXPECT_EQ(section_of(section_of_feature(f))->entities.size(), 4u);
    // Takes the broken line out again, so that the same copy can be used for the redefinition that
    // has to succeed.
    ASSERT_EQ(ProSectionEntityDelete(cs, z), PRO_TK_NO_ERROR);

    // As the redefinition of a text feature does it: the section element out, a new one in.
    ProElempath p = path({447, 458});
    ProElement removed = nullptr;
    // The element removed still holds the value that points to cs, so it is freed only after the
    // redefinition has made cs the feature's section.
    ASSERT_EQ(ProElemtreeElementRemove(copy, p, &removed), PRO_TK_NO_ERROR);
    ProElempathFree(&p);
    hang(get(copy, {447}), cs);
    ASSERT_EQ(ProFeatureRedefine(nullptr, &f, copy, opt, 1, &errors), PRO_TK_NO_ERROR);
    ProElementFree(&copy);
    ProElementFree(&removed);
    ASSERT_EQ(ProSectionEntityGet(section_of_feature(f), list[3], &e), PRO_TK_NO_ERROR);
    EXPECT_EQ(reinterpret_cast<Pro2dLinedef *>(e)->end2[0], 30);
    // The feature takes over the very section it was handed, not a copy: the handles are equal,
    // and the section now carries the feature's id.
    EXPECT_EQ(section_of_feature(f), cs);
    EXPECT_EQ(section_of(cs)->feature_id, f.id);
}

TEST_F(Features, DeleteAndInsertMode)
{
    ProSection s = nullptr;
    ProFeature f = incomplete_feature(&s);
    ProSolid solid = nullptr;
    ASSERT_EQ(ProFeatureSolidGet(&f, &solid), PRO_TK_NO_ERROR);
    EXPECT_EQ(solid, handle_of(&model()));
    // Insert mode cannot be cancelled before it has been activated. In the model, insert_after
    // holds the id of the feature while the mode is on and 0 while it is off.
    EXPECT_EQ(ProInsertModeCancel(solid, PRO_B_TRUE), PRO_TK_BAD_CONTEXT);
    ASSERT_EQ(ProFeatureInsertModeActivate(&f), PRO_TK_NO_ERROR);
    EXPECT_EQ(model().insert_after, f.id);
    ASSERT_EQ(ProInsertModeCancel(solid, PRO_B_TRUE), PRO_TK_NO_ERROR);
    EXPECT_EQ(model().insert_after, 0);
    EXPECT_TRUE(transcript_has("insert mode off"));

    // One id exists and the other does not. The deletion is all or nothing, so the feature that
    // does exist must survive the failed call.
    int missing[] = {f.id, 99999};
    ProFeatureDeleteOptions opt[] = {PRO_FEAT_DELETE_NO_OPTS};
    EXPECT_EQ(ProFeatureDelete(solid, missing, 2, opt, 1), PRO_TK_E_NOT_FOUND);
    EXPECT_NE(model().feature(f.id), nullptr);   // nothing deleted
    ASSERT_EQ(ProFeatureDelete(solid, &f.id, 1, opt, 1), PRO_TK_NO_ERROR);
    EXPECT_EQ(model().feature(f.id), nullptr);
    // Its section is gone with it: the handle is refused.
    EXPECT_EQ(section_of(s), nullptr);
    int id = 0;
    auto p = point(0, 0);
    EXPECT_EQ(ProSectionEntityAdd(s, reinterpret_cast<Pro2dEntdef *>(&p), &id), PRO_TK_BAD_INPUTS);
}

TEST_F(Features, ElementsAndValuesHaveOneOwner)
{
    ProElement a = add(nullptr, 1), b = add(nullptr, 2, PRO_VALUE_TYPE_INT, 7);
    ASSERT_EQ(ProElemtreeElementAdd(a, nullptr, b), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProElemtreeElementAdd(a, nullptr, b), PRO_TK_BAD_INPUTS);   // already in the tree
    // b already hangs below a, so adding a below b would close a loop.
    EXPECT_EQ(ProElemtreeElementAdd(b, nullptr, a), PRO_TK_BAD_INPUTS);   // a tree below itself
    ProValue v = nullptr;
    ASSERT_EQ(ProElementValueGet(b, &v), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProValueFree(v), PRO_TK_BAD_INPUTS);   // the element's
    ProElement c = add(nullptr, 3);
    // If c could take the value as well, two elements would own it and both would free it with
    // their trees.
    EXPECT_EQ(ProElementValueSet(c, v), PRO_TK_BAD_INPUTS);   // still b's
    // A string value is the host's copy.
    ProValue sv = nullptr;
    ASSERT_EQ(ProValueAlloc(&sv), PRO_TK_NO_ERROR);
    char text[] = "abc";
    ProValueData d{};
    d.type = PRO_VALUE_TYPE_STRING;
    d.v.s = text;
    ASSERT_EQ(ProValueDataSet(sv, &d), PRO_TK_NO_ERROR);
    // Changing the caller's buffer after the set must not reach the stored string, which still
    // reads "abc".
    text[0] = 'X';
    ProValueData out{};
    ASSERT_EQ(ProValueDataGet(sv, &out), PRO_TK_NO_ERROR);
    EXPECT_STREQ(out.v.s, "abc");
    ASSERT_EQ(ProValueFree(sv), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProValueFree(sv), PRO_TK_BAD_INPUTS);
    // Freeing the tree frees what it holds; the handles are refused afterwards.
    ASSERT_EQ(ProElementFree(&a), PRO_TK_NO_ERROR);
    EXPECT_EQ(a, nullptr);
    // b was freed together with a, but this variable still holds the old handle. The host refuses
    // it, and the test must not free b itself; c was never added to the tree and is freed on its
    // own.
    EXPECT_EQ(ProElementValueGet(b, &v), PRO_TK_BAD_INPUTS);
    ProElementFree(&c);
    // Paths with a bad item type are refused.
    ProElempath p = nullptr;
    ASSERT_EQ(ProElempathAlloc(&p), PRO_TK_NO_ERROR);
    ProElempathItem bad{};
    bad.type = 7;
    EXPECT_EQ(ProElempathDataSet(p, &bad, 1), PRO_TK_BAD_INPUTS);
    ProElempathFree(&p);
    EXPECT_EQ(ProElempathFree(&p), PRO_TK_BAD_INPUTS);
}

}  // namespace
