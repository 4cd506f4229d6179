// Sections: the frame, projections, stable ids across replace, dimensions, the solver. Tables
// of cases (orientations, refused projections, tilts, faults) run each case as a test of its own.

#include "fixture.h"

#include "case_names.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

using namespace vyx::host;

class Sections : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        feature = incomplete_feature(&sec);
        ASSERT_NE(sec, nullptr);
    }
    ProFeature feature{};
    ProSection sec = nullptr;
};

// An orientation and a view direction, and the sketch's x and y axes they give.
struct FrameCase {
    const char *what;
    int orient, view_dir;
    double x[3], y[3];
};

void PrintTo(const FrameCase &c, std::ostream *os)
{
    *os << c.what;
}

class Frames : public Sections, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(Frames, TheFrameFollowsTheOrientationOfTheReference)
{
    const FrameCase &c = GetParam();
    Section s;
    std::string why;
    ASSERT_TRUE(set_frame(s, model(), surface_id("FRONT"), c.view_dir, c.orient, surface_id("TOP"), why)) << why;
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(s.frame.matrix[0][k], c.x[k], 1e-12) << "orient " << c.orient << " view " << c.view_dir;
        EXPECT_NEAR(s.frame.matrix[1][k], c.y[k], 1e-12) << "orient " << c.orient << " view " << c.view_dir;
        EXPECT_NEAR(s.frame.matrix[2][k], k == 2 ? c.view_dir : 0, 1e-12);
    }
}

// Sketch plane FRONT (normal +z), reference TOP (normal +y), seen from +z.
INSTANTIATE_TEST_SUITE_P(Sections, Frames,
                         ::testing::Values(FrameCase{"up", PRO_SEC_ORIENT_DIR_UP, 1, {1, 0, 0}, {0, 1, 0}},
                                           FrameCase{"down", PRO_SEC_ORIENT_DIR_DOWN, 1, {-1, 0, 0}, {0, -1, 0}},
                                           FrameCase{"right", PRO_SEC_ORIENT_DIR_RIGHT, 1, {0, 1, 0}, {-1, 0, 0}},
                                           FrameCase{"left", PRO_SEC_ORIENT_DIR_LEFT, 1, {0, -1, 0}, {1, 0, 0}},
                                           FrameCase{"up with the view flipped", PRO_SEC_ORIENT_DIR_UP, -1, {-1, 0, 0}, {0, 1, 0}}),
                         casenames::NamedBy<&FrameCase::what>());

TEST_F(Sections, TheLocationIsTheFrameAndAParallelReferenceMakesNone)
{
    // The section's location is that frame as the sketch-to-model matrix, origin in the last row.
    ProMatrix m;
    ASSERT_EQ(ProSectionLocationGet(sec, m), PRO_TK_NO_ERROR);
    EXPECT_EQ(m[0][0], 1);
    EXPECT_EQ(m[1][1], 1);
    EXPECT_EQ(m[3][3], 1);
    // A reference parallel to the sketch plane makes no frame.
    Section s;
    std::string why;
    EXPECT_FALSE(set_frame(s, model(), surface_id("FRONT"), 1, 1, surface_id("BLOCK_FRONT"), why));
    EXPECT_NE(why.find("perpendicular"), std::string::npos);
}

TEST_F(Sections, APerpendicularPlaneProjectsAsALineOnceOnly)
{
    ProSelection top = select("TOP"), right = select("RIGHT");
    int t = 0, r = 0, again = 0;
    ASSERT_EQ(ProSectionEntityFromProjection(sec, top, &t), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProSectionEntityFromProjection(sec, right, &r), PRO_TK_NO_ERROR);
    // TOP seen on FRONT is the sketch's x axis, RIGHT its y axis.
    double p0[3], p1[3], d1[3], d2[3];
    ASSERT_EQ(ProSectionEntityEval(sec, t, 0, p0, d1, d2), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProSectionEntityEval(sec, t, 1, p1, d1, d2), PRO_TK_NO_ERROR);
    EXPECT_NEAR(p0[1], 0, 1e-12);
    EXPECT_NEAR(p1[1], 0, 1e-12);
    EXPECT_GT(std::fabs(p1[0] - p0[0]), 1);
    ASSERT_EQ(ProSectionEntityEval(sec, r, 0.5, p0, d1, d2), PRO_TK_NO_ERROR);
    EXPECT_NEAR(p0[0], 0, 1e-12);
    ProBoolean is = PRO_B_FALSE;
    ASSERT_EQ(ProSectionEntityIsProjection(sec, t, &is), PRO_TK_NO_ERROR);
    EXPECT_EQ(is, PRO_B_TRUE);
    // The same reference again gives the same projection.
    ASSERT_EQ(ProSectionEntityFromProjection(sec, top, &again), PRO_TK_NO_ERROR);
    EXPECT_EQ(again, t);
    EXPECT_EQ(ids(sec), (std::vector<int>{t, r}));
    for (ProSelection *s : {&top, &right})
        ProSelectionFree(s);
}

// A reference whose projection is no line: the status it is refused with.
struct NoLine {
    const char *what;
    const char *surface;
    ProError status;
};

void PrintTo(const NoLine &c, std::ostream *os)
{
    *os << c.what;
}

class NoLines : public Sections, public ::testing::WithParamInterface<NoLine> {};

TEST_P(NoLines, AProjectionIsALineOnlyOfAPerpendicularPlane)
{
    const NoLine &c = GetParam();
    int t = 0, r = 0, bad = -1;
    projections(sec, t, r);
    // Refused; nothing is added.
    ProModelitem item{PRO_SURFACE, surface_id(c.surface), handle_of(&model())};
    ProSelection refused = nullptr;
    ASSERT_EQ(ProSelectionAlloc(nullptr, &item, &refused), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProSectionEntityFromProjection(sec, refused, &bad), c.status);
    EXPECT_EQ(bad, -1);
    EXPECT_EQ(ids(sec), (std::vector<int>{t, r}));
    ProSelectionFree(&refused);
}

INSTANTIATE_TEST_SUITE_P(Sections, NoLines,
                         ::testing::Values(NoLine{"a plane parallel to the sketch plane", "BLOCK_FRONT", PRO_TK_BAD_INPUTS},
                                           NoLine{"a cylinder", "HOLE", PRO_TK_INVALID_TYPE}),
                         casenames::NamedBy<&NoLine::what>());

// TOP turned about the x axis by an angle, and whether the frame and the projection take it.
struct Tilt {
    double angle;
    bool accepted;
};

void PrintTo(const Tilt &c, std::ostream *os)
{
    *os << casenames::Number(c.angle) << " rad";
}

class Tilts : public Sections, public ::testing::WithParamInterface<Tilt> {};

TEST_P(Tilts, APlaneALittleOffPerpendicularIsRefused)
{
    const Tilt &c = GetParam();
    Surface tilted = *model().surface_by_name("TOP");
    tilted.id = model().new_id();
    tilted.name = "TILTED_" + std::to_string(tilted.id);
    tilted.e2 = {0, std::sin(c.angle), -std::cos(c.angle)};
    tilted.e3 = {0, std::cos(c.angle), std::sin(c.angle)};
    model().surfaces[tilted.id] = tilted;
    Section s;
    std::string why;
    EXPECT_EQ(set_frame(s, model(), surface_id("FRONT"), 1, PRO_SEC_ORIENT_DIR_UP, tilted.id, why), c.accepted)
        << c.angle;
    EXPECT_EQ(why.find("perpendicular") != std::string::npos, !c.accepted) << c.angle << ": " << why;
    ProSelection ref = select(tilted.name);
    int id = -1;
    EXPECT_EQ(ProSectionEntityFromProjection(sec, ref, &id), c.accepted ? PRO_TK_NO_ERROR : PRO_TK_BAD_INPUTS)
        << c.angle;
    EXPECT_EQ(id > 0, c.accepted) << c.angle;
    ProSelectionFree(&ref);
}

// 1e-4 rad is too far off perpendicular to FRONT, 1e-7 rad lies within the tolerance of 1e-6
// that the add-in tests the planes with.
INSTANTIATE_TEST_SUITE_P(Sections, Tilts, ::testing::Values(Tilt{1e-4, false}, Tilt{-1e-4, false}, Tilt{1e-7, true}),
                         [](const ::testing::TestParamInfo<Tilt> &info) {
                             return casenames::Identifier(casenames::Number(info.param.angle) + " rad");
                         });

TEST_F(Sections, AReplacedIdNamesTheNewEntityAndItsDimensionsMoveWithIt)
{
    auto o = point(0, 0);
    int origin = add_entity(sec, &o);
    auto a = line(1, 1, 5, 1), b = line(2, 2, 6, 3);
    int old_id = add_entity(sec, &a);
    int other = add_entity(sec, &b);
    int old_dim = dim(sec, origin, SECPNT_CENTER, old_id, SECPNT_START, PRO_TK_DIM_PNT_PNT_HORIZ);
    auto c = line(10, 10, 20, 12);
    int new_id = add_entity(sec, &c);
    int new_dim = dim(sec, origin, SECPNT_CENTER, new_id, SECPNT_END, PRO_TK_DIM_PNT_PNT_VERT);
    ASSERT_EQ(ids(sec), (std::vector<int>{origin, old_id, other, new_id}));

    ASSERT_EQ(ProSectionEntityReplace(sec, old_id, new_id), PRO_TK_NO_ERROR);
    // The old id stands where it stood, for the new geometry; the new id is gone.
    EXPECT_EQ(ids(sec), (std::vector<int>{origin, old_id, other}));
    Pro2dEntdef *e = nullptr;
    ASSERT_EQ(ProSectionEntityGet(sec, old_id, &e), PRO_TK_NO_ERROR);
    EXPECT_EQ(reinterpret_cast<Pro2dLinedef *>(e)->end1[0], 10);
    EXPECT_EQ(ProSectionEntityGet(sec, new_id, &e), PRO_TK_E_NOT_FOUND);
    // The old entity's dimension went with it; the new one's now refers to the old id.
    ProIntlist dims = nullptr;
    int n = 0;
    ASSERT_EQ(ProSecdimIdsGet(sec, &dims, &n), PRO_TK_NO_ERROR);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(dims[0], new_dim);
    EXPECT_NE(dims[0], old_dim);
    ProArray arr = dims;
    ProArrayFree(&arr);
    std::shared_ptr<Section> s = section_of(sec);
    EXPECT_EQ(s->dims[0].refs[1].entity, old_id);
    EXPECT_TRUE(solve(sec).empty());
    EXPECT_DOUBLE_EQ(s->dims[0].value, 12);
    // Replacing with itself, or with an id that is not there, is refused.
    EXPECT_EQ(ProSectionEntityReplace(sec, old_id, old_id), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProSectionEntityReplace(sec, old_id, new_id), PRO_TK_E_NOT_FOUND);
    // Deleting an entity deletes its dimensions.
    ASSERT_EQ(ProSectionEntityDelete(sec, old_id), PRO_TK_NO_ERROR);
    EXPECT_TRUE(s->dims.empty());
    EXPECT_EQ(ProSectionEntityDelete(sec, old_id), PRO_TK_E_NOT_FOUND);
}

// Entities deleted among others, and replaced, leave the rest in their order and each found by
// its id, also once the gaps they left are closed.
TEST_F(Sections, AfterDeletesAndReplacesEveryEntityIsFoundByItsIdInOrder)
{
    std::vector<int> made;
    for (int k = 0; k < 8; ++k) {
        auto l = line(k, 0, k, 10 + k);
        made.push_back(add_entity(sec, &l));
    }
    ASSERT_EQ(ProSectionEntityDelete(sec, made[1]), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProSectionEntityDelete(sec, made[4]), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProSectionEntityReplace(sec, made[2], made[7]), PRO_TK_NO_ERROR);   // the last one
    ASSERT_EQ(ProSectionEntityReplace(sec, made[5], made[3]), PRO_TK_NO_ERROR);   // one in the middle
    const std::vector<int> order = {made[0], made[2], made[5], made[6]};
    const double x[] = {0, 7, 3, 6};   // the geometry each id names now
    for (int pass = 0; pass < 2; ++pass) {   // before the gaps are closed, and after (ids() walks)
        for (size_t k = 0; k < order.size(); ++k) {
            Pro2dEntdef *e = nullptr;
            ASSERT_EQ(ProSectionEntityGet(sec, order[k], &e), PRO_TK_NO_ERROR) << "pass " << pass << " id " << order[k];
            EXPECT_EQ(reinterpret_cast<Pro2dLinedef *>(e)->end1[0], x[k]) << "pass " << pass << " id " << order[k];
            if (pass == 1) {
                EXPECT_EQ(section_of(sec)->position(order[k]), static_cast<int>(k));
            }
        }
        for (int gone : {made[1], made[3], made[4], made[7]}) {
            Pro2dEntdef *e = nullptr;
            EXPECT_EQ(ProSectionEntityGet(sec, gone, &e), PRO_TK_E_NOT_FOUND) << gone;
        }
        EXPECT_EQ(ids(sec), order);
    }
}

// A dimension made after another one was deleted (in the place the deleted one had) belongs to
// its own entities only: deleting an entity of the deleted dimension leaves it.
TEST_F(Sections, ADimensionInThePlaceOfADeletedOneStaysWithItsOwnEntities)
{
    auto o = point(0, 0);
    int origin = add_entity(sec, &o);
    auto a = line(1, 1, 5, 1), b = line(2, 2, 6, 3);
    int first = add_entity(sec, &a);
    int second = add_entity(sec, &b);
    int gone = dim(sec, origin, SECPNT_CENTER, first, SECPNT_START, PRO_TK_DIM_PNT_PNT_HORIZ);
    ASSERT_EQ(ProSecdimDelete(sec, gone), PRO_TK_NO_ERROR);
    int kept = dim(sec, origin, SECPNT_CENTER, second, SECPNT_END, PRO_TK_DIM_PNT_PNT_VERT);
    ASSERT_EQ(ProSectionEntityDelete(sec, first), PRO_TK_NO_ERROR);
    std::shared_ptr<Section> s = section_of(sec);
    ASSERT_EQ(s->dims.size(), 1u);
    EXPECT_EQ(s->dims[0].id, kept);
    EXPECT_EQ(ProSecdimDelete(sec, gone), PRO_TK_E_NOT_FOUND);
}

TEST_F(Sections, TheSolverMeasuresEveryDimensionFromTheGeometry)
{
    int t = 0, r = 0;
    projections(sec, t, r);
    auto o = point(110, 205);
    int origin = add_entity(sec, &o);
    int d1 = dim(sec, r, SECPNT_WHOLE, origin, SECPNT_CENTER, PRO_TK_DIM_LINE_POINT, 105, 205);
    int d2 = dim(sec, t, SECPNT_WHOLE, origin, SECPNT_CENTER, PRO_TK_DIM_LINE_POINT, 110, 202.5);
    Pro2dArcdef arc{};
    arc.type = PRO_2D_ARC;
    arc.center[0] = 120;
    arc.center[1] = 205;
    arc.start_angle = 0;
    arc.end_angle = M_PI / 2;
    arc.radius = 4;
    int a = add_entity(sec, &arc);
    int d3 = dim(sec, origin, SECPNT_CENTER, a, SECPNT_END, PRO_TK_DIM_PNT_PNT_VERT);
    int d4 = dim(sec, origin, SECPNT_CENTER, a, SECPNT_START, PRO_TK_DIM_PNT_PNT_HORIZ);
    // A spline's start and end are its first and last points, whatever lies between.
    Pro2dPnt pts[4] = {{112, 207}, {117, 215}, {121, 190}, {125, 199}};
    Pro2dSplinedef sp{};
    sp.type = PRO_2D_SPLINE;
    sp.n_points = 4;
    sp.point_arr = pts;
    int spl = add_entity(sec, &sp);
    int d5 = dim(sec, origin, SECPNT_CENTER, spl, SECPNT_START, PRO_TK_DIM_PNT_PNT_HORIZ);
    int d6 = dim(sec, origin, SECPNT_CENTER, spl, SECPNT_END, PRO_TK_DIM_PNT_PNT_VERT);
    int d7 = dim(sec, spl, SECPNT_END, origin, SECPNT_CENTER, PRO_TK_DIM_PNT_PNT);
    ProError st = -99;
    EXPECT_TRUE(solve(sec, &st).empty());
    EXPECT_EQ(st, PRO_TK_NO_ERROR);
    std::shared_ptr<Section> s = section_of(sec);
    EXPECT_TRUE(s->solved);
    std::map<int, double> want = {{d1, 110}, {d2, 205}, {d3, 4}, {d4, 14}, {d5, 2}, {d6, 6}, {d7, std::hypot(15, 6)}};
    for (auto &d : s->dims) {
        EXPECT_TRUE(d.measured);
        EXPECT_NEAR(d.value, want[d.id], 1e-9) << "dimension " << d.id;
    }
    // An arc evaluates along its sweep, counter-clockwise.
    double p[3], der1[3], der2[3];
    ASSERT_EQ(ProSectionEntityEval(sec, a, 1, p, der1, der2), PRO_TK_NO_ERROR);
    EXPECT_NEAR(p[0], 120, 1e-12);
    EXPECT_NEAR(p[1], 209, 1e-12);
    EXPECT_EQ(ProSectionEntityEval(sec, a, 1.5, p, der1, der2), PRO_TK_BAD_INPUTS);
    // Any change makes the section unsolved again.
    EXPECT_EQ(ProSecdimDelete(sec, d4), PRO_TK_NO_ERROR);
    EXPECT_FALSE(s->solved);
}

class SolverFaults;

// A section with one fault, and what the solver's message says.
struct SolverFault {
    const char *what;
    std::function<void(SolverFaults &, ProSection)> build;
    const char *message;
};

void PrintTo(const SolverFault &c, std::ostream *os)
{
    *os << c.what;
}

class SolverFaults : public Sections, public ::testing::WithParamInterface<SolverFault> {
public:
    // The faulty sections; made here, where the fixture's helpers can be reached.
    static std::vector<SolverFault> Cases()
    {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        return {
            {"a non-finite coordinate",
             [](SolverFaults &f, ProSection s) {
                 auto l = line(0, 0, nan, 1);
                 f.add_entity(s, &l);
             },
             "not finite"},
            {"a zero-length line",
             [](SolverFaults &f, ProSection s) {
                 auto l = line(3, 3, 3, 3);
                 f.add_entity(s, &l);
             },
             "zero length"},
            {"an arc of radius 0",
             [](SolverFaults &f, ProSection s) {
                 Pro2dArcdef a{};
                 a.type = PRO_2D_ARC;
                 a.end_angle = 1;
                 f.add_entity(s, &a);
             },
             "radius 0"},
            {"a spline of one point",
             [](SolverFaults &f, ProSection s) {
                 Pro2dPnt pts[1] = {{1, 2}};
                 Pro2dSplinedef sp{};
                 sp.type = PRO_2D_SPLINE;
                 sp.n_points = 1;
                 sp.point_arr = pts;
                 f.add_entity(s, &sp);
             },
             "fewer than two"},
            {"a dimension on an entity that is not there",
             [](SolverFaults &f, ProSection s) {
                 auto p = point(0, 0);
                 int id = f.add_entity(s, &p);
                 f.dim(s, id, SECPNT_CENTER, 999, SECPNT_START, PRO_TK_DIM_PNT_PNT_HORIZ);
             },
             "entity 999 does not exist"},
            {"a point type the entity does not have",
             [](SolverFaults &f, ProSection s) {
                 auto p = point(0, 0);
                 auto l = line(0, 0, 1, 1);
                 int a = f.add_entity(s, &p), b = f.add_entity(s, &l);
                 f.dim(s, a, SECPNT_CENTER, b, SECPNT_CENTER, PRO_TK_DIM_PNT_PNT_VERT);
             },
             "has no point of type 4"},
            {"a line-to-point dimension without a line",
             [](SolverFaults &f, ProSection s) {
                 auto p = point(0, 0), q = point(1, 1);
                 int a = f.add_entity(s, &p), b = f.add_entity(s, &q);
                 f.dim(s, a, SECPNT_WHOLE, b, SECPNT_CENTER, PRO_TK_DIM_LINE_POINT);
             },
             "needs a whole line"},
        };
    }
};

TEST_P(SolverFaults, TheSolverRefusesWhatCannotBeSolvedWithOneMessagePerFault)
{
    const SolverFault &c = GetParam();
    std::shared_ptr<Section> s = make_section();
    c.build(*this, handle_of(*s));
    ProError st = 0;
    std::vector<std::string> msgs = solve(handle_of(*s), &st);
    EXPECT_EQ(st, PRO_TK_GENERAL_ERROR) << c.what;
    ASSERT_EQ(msgs.size(), 1u) << c.what;
    EXPECT_NE(msgs[0].find(c.message), std::string::npos) << c.what << ": " << msgs[0];
    EXPECT_FALSE(s->solved) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Sections, SolverFaults, ::testing::ValuesIn(SolverFaults::Cases()),
                         casenames::NamedBy<&SolverFault::what>());

TEST_F(Sections, TwoFaultsAreTwoErrorsAndInjectedOnesComeFirstOnce)
{
    // Two faults give two messages; injected errors come first, once.
    std::shared_ptr<Section> s = make_section();
    auto l1 = line(0, 0, 0, 0), l2 = line(1, 1, 1, 1);
    add_entity(handle_of(*s), &l1);
    add_entity(handle_of(*s), &l2);
    inject_solve_errors({"Underdimensioned section", std::string(120, 'x')});
    std::vector<std::string> msgs = solve(handle_of(*s));
    ASSERT_EQ(msgs.size(), 4u);
    EXPECT_EQ(msgs[0], "Underdimensioned section");
    EXPECT_EQ(msgs[1], std::string(PRO_MSG_SIZE - 1, 'x'));   // fits the host's message line
    EXPECT_EQ(solve(handle_of(*s)).size(), 2u);
}

TEST_F(Sections, HandlesAreCheckedAndEntityRecordsAreCopies)
{
    auto l = line(0, 0, 1, 0);
    int id = add_entity(sec, &l);
    l.end2[0] = 99;   // the host keeps its own copy
    Pro2dEntdef *e = nullptr;
    ASSERT_EQ(ProSectionEntityGet(sec, id, &e), PRO_TK_NO_ERROR);
    EXPECT_EQ(reinterpret_cast<Pro2dLinedef *>(e)->end2[0], 1);
    EXPECT_EQ(e->id, id);
    ProSection stale = reinterpret_cast<ProSection>(0x1234560);
    int out = 0;
    EXPECT_EQ(ProSectionEntityAdd(stale, reinterpret_cast<Pro2dEntdef *>(&l), &out), PRO_TK_BAD_INPUTS);
    Pro2dEntdef text{PRO_2D_TEXT, 0};
    EXPECT_EQ(ProSectionEntityAdd(sec, &text, &out), PRO_TK_INVALID_TYPE);
    Pro2dSplinedef bad{};
    bad.type = PRO_2D_SPLINE;
    bad.n_points = 3;   // and no points
    EXPECT_EQ(ProSectionEntityAdd(sec, reinterpret_cast<Pro2dEntdef *>(&bad), &out), PRO_TK_BAD_INPUTS);
    ProWSecerror errors = reinterpret_cast<ProWSecerror>(0x777770);
    EXPECT_EQ(ProSectionSolve(sec, &errors), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProSectionEpsilonSet(sec, 0), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProSectionEpsilonSet(sec, 1e-6), PRO_TK_NO_ERROR);
}

}  // namespace
