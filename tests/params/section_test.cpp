// Section building: the origin point and its dimensions, each text entity with the dimensions
// its bits ask for (placed half-way), a failed add that makes no dimension and fails the build,
// an empty text refused, the solve and its messages, the removal of all dimensions, and every
// call of the build failing in turn.

#include "params_test_util.h"

using namespace paramstest;

namespace {

class SectionBuild : public ParamsTest {
protected:
    // A section with its projections, and the text placed so that T = (10, 5), O = (100, 200).
    void Prepare()
    {
        IncompleteFeature();
        transform.origin[0] = 10;
        transform.origin[1] = 5;
        ent_.origin[0] = 100;
        ent_.origin[1] = 200;
    }
    vyx::host::Section &Sec() { return *vyx::host::section_of(section); }
    std::vector<std::pair<int, std::vector<double>>> DimsOf(int entity)
    {
        std::vector<std::pair<int, std::vector<double>>> out;
        for (auto &d : Sec().dims)
            if (d.refs.size() == 2 && d.refs[1].entity == entity)
                out.push_back({d.type, {double(d.refs[1].point), d.place[0], d.place[1]}});
        return out;
    }
    // All text entities added to the origin's first reference, as the create adds them.
    ProError AddText()
    {
        Pnt2dCopy(ent_.origin, origin_in_sketch);
        ent_.origin_id = ref1_id;
        Capture log;
        return ZOK_AddSectionEntity(section, &Textdata, &ent_);
    }
    SectionEntData ent_{};
};

TEST_F(SectionBuild, OriginPointAtItsOffsetWithDimensionsHalfWay)
{
    Prepare();
    double O[2] = {100, 200};
    int id = -1;
    {
        Capture log;
        ASSERT_EQ(ZOK_SectionAddOrigin(section, O, ref2_id, ref1_id, &id), PRO_TK_NO_ERROR);
    }
    const vyx::host::SecEntity *p = Sec().entity(id);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type(), ENTTYPE_POINT);
    EXPECT_EQ(p->rec.point.pnt[0], 110);
    EXPECT_EQ(p->rec.point.pnt[1], 205);
    ASSERT_EQ(Sec().dims.size(), 2u);
    EXPECT_EQ(Sec().dims[0].refs[0].entity, ref2_id);
    EXPECT_EQ(Sec().dims[0].place[0], 105);
    EXPECT_EQ(Sec().dims[0].place[1], 205);
    EXPECT_EQ(Sec().dims[1].refs[0].entity, ref1_id);
    EXPECT_EQ(Sec().dims[1].place[0], 110);
    EXPECT_EQ(Sec().dims[1].place[1], 202.5);
}

// One row: an entity (relative to the reference crossing, T included), its bits, the dimensions
// it gets (type, point type, place) and the log.
struct GeomCase {
    const char *name;
    double x1, y1, x2, y2;
    unsigned bits;
    std::vector<std::pair<int, std::vector<double>>> dims;
    const char *log;
};

class GeomAdd : public SectionBuild, public testing::WithParamInterface<GeomCase> {};

TEST_P(GeomAdd, DimensionsAsTheBitsSay)
{
    const GeomCase &c = GetParam();
    Prepare();
    ent_.origin_id = ref1_id;  // any entity id: the solver is not asked
    Pro2dLinedef line = ParamsTest::Line(c.x1, c.y1, c.x2, c.y2);
    ent_.ent_def = (Pro2dEntdef *)&line;
    ent_.dimension = c.bits;
    int id = -1;
    std::string text;
    {
        Capture log;
        ASSERT_EQ(ZOK_SectionGeomAdd(section, &ent_, &id), PRO_TK_NO_ERROR);
        text = log.Text();
    }
    EXPECT_EQ(DimsOf(id), c.dims);
    EXPECT_NE(text.find(c.log), std::string::npos) << text;
    // The entity went in moved by O, and the record keeps its own coordinates.
    EXPECT_EQ(Sec().entity(id)->rec.line.end1[0], c.x1 + 100);
    EXPECT_EQ(line.end1[0], c.x1);
    EXPECT_EQ(line.end2[1], c.y2);
}

const int H = PRO_TK_DIM_PNT_PNT_HORIZ, V = PRO_TK_DIM_PNT_PNT_VERT;
const double S = SECPNT_START, E = SECPNT_END;

INSTANTIATE_TEST_SUITE_P(
    Bits, GeomAdd,
    testing::Values(
        GeomCase{"StartBothWays", 14, 11, 30, 40, 1, {{H, {S, 112, 211}}, {V, {S, 114, 208}}}, "Dimension 1 :start \n"},
        GeomCase{"VerticalLineNoX", 14, 11, 14, 40, 2, {{V, {S, 114, 208}}}, "Dimension 2 :start (X-no) \n"},
        GeomCase{"HorizontalLineNoY", 14, 11, 40, 11, 2, {{H, {S, 112, 211}}}, "Dimension 2 :start (Y-no) \n"},
        GeomCase{"NoBitsNoDimension", 14, 11, 40, 11, 0, {}, "Dimension 0 :\n"},
        GeomCase{"StartBothEndWithExceptions", 14, 11, 14, 41, 9,
                 {{H, {S, 112, 211}}, {V, {S, 114, 208}}, {V, {E, 114, 223}}}, "Dimension 9 :start end (X-no) \n"},
        GeomCase{"EndBothWays", 14, 11, 14, 41, 4, {{H, {E, 112, 241}}, {V, {E, 114, 223}}}, "Dimension 4 :end \n"}),
    [](const testing::TestParamInfo<GeomCase> &i) { return std::string(i.param.name); });

// A failed add makes no entity and no dimension (none on an entity that an earlier add made),
// fails, and leaves the record's coordinates as they were.
TEST_F(SectionBuild, FailedEntityAddMakesNoDimensionAndFails)
{
    Prepare();
    ent_.origin_id = ref1_id;
    Pro2dLinedef line = ParamsTest::Line(14, 11, 30, 40);
    ent_.ent_def = (Pro2dEntdef *)&line;
    ent_.dimension = DIMENSION_START_XY | DIMENSION_END;
    size_t entities = Sec().entities.size();
    vyx::host::faults().inject("ProSectionEntityAdd", PRO_TK_GENERAL_ERROR);
    int id = 7;
    ProError st;
    {
        Capture log;
        st = ZOK_SectionGeomAdd(section, &ent_, &id);
    }
    EXPECT_EQ(st, PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(Sec().entities.size(), entities);
    EXPECT_TRUE(Sec().dims.empty());
    EXPECT_EQ(line.end1[0], 14);
    EXPECT_EQ(line.end1[1], 11);
}

// A failed dimension fails the build too: no entity stays under-dimensioned.
TEST_F(SectionBuild, FailedDimensionFailsTheAdd)
{
    Prepare();
    ent_.origin_id = ref1_id;
    Pro2dLinedef line = ParamsTest::Line(14, 11, 30, 40);
    ent_.ent_def = (Pro2dEntdef *)&line;
    ent_.dimension = DIMENSION_START_XY;
    vyx::host::faults().inject("ProSecdimCreate", PRO_TK_GENERAL_ERROR, 1, 1);
    int id = -1;
    Capture log;
    EXPECT_EQ(ZOK_SectionGeomAdd(section, &ent_, &id), PRO_TK_GENERAL_ERROR);
}

// The whole text: a failed add in the middle stops the build there with its status.
TEST_F(SectionBuild, AddingTheTextStopsAtTheFirstFailedAdd)
{
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
    ASSERT_GT(TextEntityCount(), 3);
    IncompleteFeature();
    size_t before = Sec().entities.size();
    vyx::host::faults().inject("ProSectionEntityAdd", PRO_TK_OUT_OF_MEMORY, 1, 2);
    EXPECT_EQ(AddText(), PRO_TK_OUT_OF_MEMORY);
    EXPECT_EQ(Sec().entities.size(), before + 2);
}

// An entity that the text data does not hold is never added: neither a missing one nor the
// one looked up before it.
TEST_F(SectionBuild, AnEntityTheTextDataLacksIsNeverAdded)
{
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
    IncompleteFeature();
    size_t before = Sec().entities.size();
    P_Pro2dEntdef *first = (P_Pro2dEntdef *)Textdata.entarray[0];
    ZOK_Pro2dEntdefFree(first[1]);
    first[1] = nullptr;
    EXPECT_EQ(AddText(), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(Sec().entities.size(), before + 1);
}

// A look-up that fails (the size query of its walk) never adds the entity looked up before.
TEST_F(SectionBuild, AFailedLookUpNeverAddsThePreviousEntityAgain)
{
    SetText(u"M");
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
    ASSERT_GT(TextEntityCount(), 1);
    IncompleteFeature();
    size_t before = Sec().entities.size();
    // The placement's size queries, the count, the walks of entity 0 and of its bits; then the
    // walk of entity 1 fails.
    const long start = vyx::host::faults().count("ProArraySizeGet");
    {
        Capture log;
        ZOK_TextDataTransform(&Textdata);
    }
    const int placement = (int)(vyx::host::faults().count("ProArraySizeGet") - start);
    vyx::host::faults().inject("ProArraySizeGet", PRO_TK_GENERAL_ERROR, 1, placement + 3);
    EXPECT_EQ(AddText(), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(Sec().entities.size(), before + 1);
}

TEST_F(SectionBuild, ATextWithoutEntitiesIsRefused)
{
    SetText(u"   ");
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
    IncompleteFeature();
    size_t before = Sec().entities.size();
    EXPECT_EQ(AddText(), PRO_TK_EMPTY);
    EXPECT_EQ(Sec().entities.size(), before);
}

// Two solver messages, one of them 79 Czech letters (158 bytes): each printed whole.
TEST_F(SectionBuild, AFailingSolvePrintsEveryMessageWhole)
{
    IncompleteFeature();
    std::string czech;
    for (int i = 0; i < PRO_MSG_SIZE - 1; i++)
        czech += "\xc4\x8d";
    vyx::host::inject_solve_errors({"first fault", czech});
    std::string err_text;
    {
        Capture log;
        Capture err(true);
        EXPECT_EQ(ZOK_SectionSolve(section), PRO_TK_GENERAL_ERROR);
        err_text = err.Text();
    }
    EXPECT_EQ(err_text, "Solve ERROR\nError 0 message: first fault\nError 1 message: " + czech + "\n");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"VYXTEXT Solve section", "VYXTEXT Error in section"}));
    EXPECT_EQ(Unreleased(), "");
}

TEST_F(SectionBuild, ASolvedSectionReleasesItsErrorList)
{
    IncompleteFeature();
    std::string text;
    {
        Capture log;
        EXPECT_EQ(ZOK_SectionSolve(section), PRO_TK_NO_ERROR);
        text = log.Text();
    }
    EXPECT_NE(text.find("\nSection Solve Start\nSection Solve End\n"), std::string::npos);
    EXPECT_EQ(Sec().epsilon, SECTION_EPS);
    EXPECT_EQ(Unreleased(), "");
}

TEST_F(SectionBuild, DimensionsDeletedInTheirOrder)
{
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
    IncompleteFeature();
    {
        Capture log;
        ASSERT_EQ(BuildSection(), PRO_TK_NO_ERROR);
    }
    std::vector<int> ids;
    for (auto &d : Sec().dims)
        ids.push_back(d.id);
    ASSERT_GT(ids.size(), 2u);
    std::string text;
    {
        Capture log;
        EXPECT_EQ(ZOK_SectionDimensionsDelete(section), PRO_TK_NO_ERROR);
        text = log.Text();
    }
    EXPECT_TRUE(Sec().dims.empty());
    EXPECT_NE(text.find(" Delete dimension:  0 [" + std::to_string(ids[0]) + "] 1 [" + std::to_string(ids[1]) + "]"),
              std::string::npos);
    EXPECT_EQ(Unreleased(), "");
}

// Every call of the create's section building failing in turn: the build fails with a status,
// or the section holds all of it, solved; nothing is left allocated.
TEST_F(SectionBuild, EveryCallFailingInTurn)
{
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
    const int n = TextEntityCount();
    int taken = 0;
    for (int k = 0;; k++) {
        IncompleteFeature();
        // Built anew each time from font units: the build places the text data in place.
        ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
        vyx::host::transcript().clear();
        vyx::host::faults().inject("*", PRO_TK_GENERAL_ERROR, 1, k);
        ProError st;
        {
            Capture log;
            Capture err(true);
            st = BuildSection();
        }
        bool fault = FaultTaken();
        vyx::host::faults().clear();
        if (!fault) {
            EXPECT_EQ(st, PRO_TK_NO_ERROR);
            break;
        }
        taken++;
        if (st == PRO_TK_NO_ERROR) {
            EXPECT_TRUE(Sec().solved) << k;
            EXPECT_EQ(Sec().entities.size(), 3u + n) << k;
        }
        ExpectReleased(std::to_string(k));
        ProFeatureDelete(vyx_text_feature.owner, &vyx_text_feature.id, 1, nullptr, 0);
        ProElementFree(&tree_);
    }
    EXPECT_GT(taken, n);
}

}  // namespace
