// Sketch entity records and entity arrays. Tables of cases run each case as a test of its own,
// named after its row.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "case_names.h"
#include "ent2d.h"
#include "source_test_util.h"
#include "transform.h"

namespace {

using vyxtest::EntArray;
using vyxtest::MakeLine;
using vyxtest::MakeSpline;

// One row of the reversal table: the tangency type before the call and the one expected after it.
// The rows show that 1 and 2 change places, while 0, 3 and 4 map to themselves, so reversing twice
// gives the first type back.
struct TangencyCase {
    int tangency;
    int reversed;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the row in failure
// messages instead of dumping its bytes. It has to stay in the same namespace as the struct to be
// found.
void PrintTo(const TangencyCase &c, std::ostream *os)
{
    *os << "tangency " << c.tangency;
}

class Tangencies : public testing::TestWithParam<TangencyCase> {};

TEST_P(Tangencies, PointOrderTangencyAndAngles)
{
    const TangencyCase &c = GetParam();
    Pro2dSplinedef *s = MakeSpline({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
    s->tangency_type = c.tangency;
    // The two angles differ so that the swap is visible. The checks below can compare exactly
    // because reversal moves the values and does no arithmetic on them.
    s->start_tang_angle = 0.25;
    s->end_tang_angle = 0.75;
    ZOK_Pro2dSplinedefReverse(s);
    EXPECT_EQ(s->tangency_type, c.reversed);
    EXPECT_EQ(s->start_tang_angle, 0.75);
    EXPECT_EQ(s->end_tang_angle, 0.25);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(s->point_arr[i][0], 4 - i);  // 0<->4, 1<->3, 2 stays in the middle
    ZOK_Pro2dEntdefFree((Pro2dEntdef *)s);
}

INSTANTIATE_TEST_SUITE_P(SplineReverse, Tangencies,
                         testing::ValuesIn(std::vector<TangencyCase>{{0, 0}, {1, 2}, {2, 1}, {3, 3}, {4, 4}}),
                         [](const testing::TestParamInfo<TangencyCase> &info) {
                             // GoogleTest needs the names within one instantiation to be unique,
                             // so a second row with the same starting tangency would need more
                             // than this number in its name.
                             return "Tangency" + std::to_string(info.param.tangency);
                         });

// With a single point there is nothing to exchange in the array, yet the tangency type must still
// go from 1 to 2. A shortcut that returns early for short splines would break this.
TEST(SplineReverse, ASplineOfOnePointKeepsItAndSwapsItsTangency)
{
    Pro2dSplinedef *one = MakeSpline({{7, 8}});
    one->tangency_type = 1;
    ZOK_Pro2dSplinedefReverse(one);
    EXPECT_EQ(one->point_arr[0][0], 7);
    EXPECT_EQ(one->point_arr[0][1], 8);
    EXPECT_EQ(one->tangency_type, 2);
    ZOK_Pro2dEntdefFree((Pro2dEntdef *)one);
}

// The types of the first and the second spline, and the type expected in the first one after the
// merge.
struct MergeCase {
    int ta, tb, merged;
};

void PrintTo(const MergeCase &c, std::ostream *os)
{
    *os << c.ta << " + " << c.tb;
}

class TangencyPairs : public testing::TestWithParam<MergeCase> {};

TEST_P(TangencyPairs, AppendsAllButTheFirstPointAndCombinesTangency)
{
    const MergeCase &c = GetParam();
    Pro2dSplinedef *a = MakeSpline({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    // The first point repeats the last point of a. The merge drops it from b, so the joint appears
    // once and the count is 4 + 3 - 1 = 6.
    Pro2dSplinedef *b = MakeSpline({{3, 0}, {4, 1}, {5, 2}});
    a->tangency_type = c.ta;
    b->tangency_type = c.tb;
    a->start_tang_angle = 0.1;
    a->end_tang_angle = 0.2;
    b->start_tang_angle = 0.3;
    b->end_tang_angle = 0.4;
    // These are fatal checks because the loop below reads six points; with a shorter array it
    // would run past the end.
    ASSERT_EQ(ZOK_Pro2dSplinedefMerge(a, b), PRO_TK_NO_ERROR);
    ASSERT_EQ(a->n_points, 6);
    const double expected[6][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 2}};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(a->point_arr[i][0], expected[i][0]);
        EXPECT_EQ(a->point_arr[i][1], expected[i][1]);
    }
    EXPECT_EQ(a->tangency_type, c.merged) << c.ta << " + " << c.tb;
    // The merged spline keeps the start angle of a and takes the end angle of b. The two angles at
    // the joint, 0.2 and 0.3, are dropped.
    EXPECT_EQ(a->start_tang_angle, 0.1);
    EXPECT_EQ(a->end_tang_angle, 0.4);
    EXPECT_EQ(b->n_points, 3);  // b untouched
    ZOK_Pro2dEntdefFree((Pro2dEntdef *)a);
    ZOK_Pro2dEntdefFree((Pro2dEntdef *)b);
}

// The rows fit a rule in which a gives the start side and b the end side: 1 marks the start, 2 the
// end and 3 both. So 1 + 2 gives 3, 3 + 0 keeps just the start and gives 1, 0 + 3 keeps just the
// end and gives 2, and 2 + 1 gives 0 because both marks sit at the joint. Type 4 on both sides
// also merges to 0.
INSTANTIATE_TEST_SUITE_P(SplineMerge, TangencyPairs,
                         testing::ValuesIn(std::vector<MergeCase>{{1, 2, 3}, {4, 4, 0}, {3, 0, 1}, {0, 3, 2}, {2, 1, 0}}),
                         [](const testing::TestParamInfo<MergeCase> &info) {
                             return std::to_string(info.param.ta) + "Plus" + std::to_string(info.param.tb);
                         });

TEST(LineRecords, AllocReverseMergeAndDirectionTests)
{
    // The line is built from the first two points. The third is there to show up in end2 if the
    // wrong row were read.
    const double polygon[3][2] = {{1, 2}, {3, 4}, {9, 9}};
    Pro2dLinedef *l = nullptr;
    ASSERT_EQ(ZOK_Pro2dLinedefAlloc(polygon, &l), PRO_TK_NO_ERROR);
    EXPECT_EQ(l->type, ENTTYPE_LINE);
    EXPECT_EQ(l->end1[0], 1);
    EXPECT_EQ(l->end2[1], 4);
    ZOK_Pro2dLinedefReverse(l);
    EXPECT_EQ(l->end1[0], 3);
    EXPECT_EQ(l->end2[0], 1);
    // After the reversal l runs from (3, 4) to (1, 2), so m starts where l ends. The merge keeps
    // end1 of l and takes end2 of m, giving (3, 4) to (20, 30).
    Pro2dLinedef *m = MakeLine(1, 2, 20, 30);
    EXPECT_EQ(ZOK_Pro2dLinedefMerge(l, m), 0);
    EXPECT_EQ(l->end1[0], 3);
    EXPECT_EQ(l->end2[0], 20);
    EXPECT_EQ(l->end2[1], 30);
    ZOK_Pro2dEntdefFree((Pro2dEntdef *)l);
    ZOK_Pro2dEntdefFree((Pro2dEntdef *)m);

    // Both points have y = 1, but the record is a spline, so the test must answer 0 by its kind
    // before it looks at any coordinates.
    Pro2dSplinedef *s = MakeSpline({{0, 1}, {5, 1}});
    EXPECT_EQ(ZOK_Pro2dLinedefIsHorizontal((Pro2dEntdef *)s), 0);
    ZOK_Pro2dEntdefFree((Pro2dEntdef *)s);
}

// The name of a line from (x1, y1) to (x2, y2) as a case: "From0_1To5_1".
std::string LineName(double x1, double y1, double x2, double y2)
{
    using casenames::Number;
    return casenames::Identifier("from " + Number(x1) + " " + Number(y1) + " to " + Number(x2) + " " + Number(y2));
}

// The ends of a line and the exact answers, 0 or 1, expected from the two direction tests.
struct DirectionCase {
    double x1, y1, x2, y2;
    int horizontal, vertical;
};

void PrintTo(const DirectionCase &c, std::ostream *os)
{
    *os << LineName(c.x1, c.y1, c.x2, c.y2);
}

class Directions : public testing::TestWithParam<DirectionCase> {};

TEST_P(Directions, HorizontalAndVerticalTests)
{
    const DirectionCase &c = GetParam();
    Pro2dLinedef *line = MakeLine(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(ZOK_Pro2dLinedefIsHorizontal((Pro2dEntdef *)line), c.horizontal);
    EXPECT_EQ(ZOK_Pro2dLinedefIsVertical((Pro2dEntdef *)line), c.vertical);
    ZOK_Pro2dEntdefFree((Pro2dEntdef *)line);
}

// The ends are compared exactly, so even a difference of 1e-12 counts. The last row has no length:
// its ends agree in x and in y, and it is therefore both horizontal and vertical.
INSTANTIATE_TEST_SUITE_P(LineRecords, Directions,
                         testing::ValuesIn(std::vector<DirectionCase>{
                             {0, 1, 5, 1, 1, 0},
                             {0, 1, 5, 1 + 1e-7, 0, 0},  // no tolerance
                             {2, 0, 2, 9, 0, 1},
                             {2, 0, 2 + 1e-12, 9, 0, 0},
                             {3, 3, 3, 3, 1, 1},
                         }),
                         [](const testing::TestParamInfo<DirectionCase> &info) {
                             const DirectionCase &c = info.param;
                             return LineName(c.x1, c.y1, c.x2, c.y2);
                         });

TEST(EndPoints, LinesSplinesAndArcs)
{
    Pro2dArcdef *arc = nullptr;
    ASSERT_EQ(ZOK_Pro2dArcdefAlloc(&arc), PRO_TK_NO_ERROR);
    EXPECT_EQ(arc->type, ENTTYPE_ARC);
    EXPECT_EQ(arc->radius, 0);
    arc->center[0] = 1;
    arc->center[1] = 2;
    arc->radius = 3;
    arc->start_angle = 0;
    arc->end_angle = M_PI / 2;
    // The point is centre plus radius along the angle: at angle 0 it is (1 + 3, 2) = (4, 2), and
    // at a quarter turn (1, 2 + 3) = (1, 5).
    double *p = ZOK_Pro2dEntdefStartPoint((Pro2dEntdef *)arc);
    EXPECT_DOUBLE_EQ(p[0], 4);
    EXPECT_DOUBLE_EQ(p[1], 2);
    double *e = ZOK_Pro2dEntdefEndPoint((Pro2dEntdef *)arc);
    // The cosine of M_PI / 2 is not exactly 0 in floating point, hence a tolerance here.
    EXPECT_NEAR(e[0], 1, 1e-15);
    EXPECT_DOUBLE_EQ(e[1], 5);
    // A second arc's start point overwrites the point the first call returned.
    arc->start_angle = M_PI;
    double *q = ZOK_Pro2dEntdefStartPoint((Pro2dEntdef *)arc);
    // An arc stores no end points, so the result lives in storage that the calls share. A caller
    // that needs the old point must copy it before asking for another start point.
    EXPECT_EQ(q, p);
    EXPECT_DOUBLE_EQ(p[0], -2);
    ZOK_Pro2dEntdefFree((Pro2dEntdef *)arc);

    Pro2dLinedef *l = MakeLine(1, 2, 3, 4);
    // For lines and splines the result points into the record itself. Writing through it changes
    // the entity, and it must not be used once the record is freed.
    EXPECT_EQ(ZOK_Pro2dEntdefStartPoint((Pro2dEntdef *)l), l->end1);
    EXPECT_EQ(ZOK_Pro2dEntdefEndPoint((Pro2dEntdef *)l), l->end2);
    ZOK_Pro2dEntdefFree((Pro2dEntdef *)l);
    Pro2dSplinedef *s = MakeSpline({{0, 0}, {1, 1}, {2, 5}});
    EXPECT_EQ(ZOK_Pro2dEntdefStartPoint((Pro2dEntdef *)s), s->point_arr[0]);
    EXPECT_EQ(ZOK_Pro2dEntdefEndPoint((Pro2dEntdef *)s), s->point_arr[2]);
    ZOK_Pro2dEntdefFree((Pro2dEntdef *)s);
}

// A record of the kind given, its fields set so that its copy can be told from a fresh record.
Pro2dEntdef *CopySource(int type)
{
    if (type == ENTTYPE_ARC) {
        Pro2dArcdef *arc = nullptr;
        // A fatal ASSERT returns without a value and so compiles only in void functions, which is
        // why this helper uses EXPECT.
        EXPECT_EQ(ZOK_Pro2dArcdefAlloc(&arc), PRO_TK_NO_ERROR);
        arc->center[0] = 5;
        arc->start_angle = 1;
        arc->end_angle = 2;
        arc->radius = 7;
        return (Pro2dEntdef *)arc;
    }
    if (type == ENTTYPE_SPLINE) {
        Pro2dSplinedef *s = MakeSpline({{0, 0}, {1, 1}, {2, 5}});
        s->tangency_type = 3;
        s->start_tang_angle = 0.5;
        return (Pro2dEntdef *)s;
    }
    // Any kind without a branch above ends up as a line, so a new kind added to the instantiation
    // needs its own branch here to be tested at all.
    return (Pro2dEntdef *)MakeLine(1, 2, 3, 4);
}

// The case: the kind of record, of those the arrays hold.
class Kinds : public testing::TestWithParam<int> {};

TEST_P(Kinds, EveryKindMakesANewRecord)
{
    Pro2dEntdef *src = CopySource(GetParam());
    ASSERT_NE(src, nullptr);
    Pro2dEntdef *copy = nullptr;
    ASSERT_EQ(ZOK_Pro2dEntdefCopy(&copy, src), PRO_TK_NO_ERROR);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, src);
    EXPECT_EQ(copy->type, src->type);
    if (src->type == ENTTYPE_SPLINE) {
        auto *cs = (Pro2dSplinedef *)copy;
        // The copy must have a point array of its own; with a shared one, moving one spline would
        // move the other too.
        EXPECT_NE(cs->point_arr, ((Pro2dSplinedef *)src)->point_arr);
        EXPECT_EQ(cs->n_points, 3);
        EXPECT_EQ(cs->point_arr[2][1], 5);
        EXPECT_EQ(cs->tangency_type, 3);
        EXPECT_EQ(cs->start_tang_angle, 0.5);
    } else if (src->type == ENTTYPE_ARC) {
        auto *ca = (Pro2dArcdef *)copy;
        EXPECT_EQ(ca->center[0], 5);
        EXPECT_EQ(ca->start_angle, 1);
        EXPECT_EQ(ca->end_angle, 2);
        EXPECT_EQ(ca->radius, 7);
    } else {
        EXPECT_EQ(((Pro2dLinedef *)copy)->end2[1], 4);
    }
    ZOK_Pro2dEntdefFree(copy);
    ZOK_Pro2dEntdefFree(src);
}

INSTANTIATE_TEST_SUITE_P(Copy, Kinds, testing::Values(ENTTYPE_ARC, ENTTYPE_SPLINE, ENTTYPE_LINE),
                         [](const testing::TestParamInfo<int> &info) {
                             return std::string(info.param == ENTTYPE_ARC ? "Arc" : info.param == ENTTYPE_SPLINE ? "Spline" : "Line");
                         });

// An unsupported kind is not an error: the status is still PRO_TK_NO_ERROR and the output stays
// null. Callers have to check the pointer, not just the status.
TEST(Copy, ARecordOfAnotherKindCopiesNothing)
{
    Pro2dPointdef pt{};
    pt.type = ENTTYPE_POINT;
    Pro2dEntdef *none = nullptr;
    EXPECT_EQ(ZOK_Pro2dEntdefCopy(&none, (Pro2dEntdef *)&pt), PRO_TK_NO_ERROR);
    EXPECT_EQ(none, nullptr);
}

TEST(Moves, TranslateTransformRotateByKind)
{
    const double v[2] = {10, 20};
    Mat3d scale;
    Mat3Scale(scale, 2);

    // The point, arc and polyline records in this test live on the stack and are not passed to the
    // free function. The line comes from MakeLine and is freed at the end.
    Pro2dPointdef pt{};
    pt.type = ENTTYPE_POINT;
    pt.pnt[0] = 1;
    pt.pnt[1] = 1;
    ZOK_Pro2dEntdefTranslate((Pro2dEntdef *)&pt, v);
    EXPECT_EQ(pt.pnt[0], 11);
    ZOK_Pro2dEntdefTransform((Pro2dEntdef *)&pt, scale);  // points are not mapped
    EXPECT_EQ(pt.pnt[0], 11);
    EXPECT_EQ(pt.pnt[1], 21);

    Pro2dArcdef arc{};
    arc.type = ENTTYPE_ARC;
    arc.center[0] = 3;
    arc.center[1] = 4;
    arc.radius = 5;
    arc.start_angle = 1;
    arc.end_angle = 2;
    ZOK_Pro2dEntdefTransform((Pro2dEntdef *)&arc, scale);  // only the centre
    EXPECT_EQ(arc.center[0], 6);
    EXPECT_EQ(arc.radius, 5);
    Mat3d rot;
    // The rotation takes the angle and a matrix, and both must describe the same turn: the arc
    // shows the angle added to its own angles, 1 + 0.5 and 2 + 0.5, while the line below shows its
    // end points turned.
    Mat3Rotation(rot, 0.5);
    ZOK_Pro2dEntdefRotate((Pro2dEntdef *)&arc, 0.5, rot);  // angles only, centre stays
    EXPECT_EQ(arc.center[0], 6);
    EXPECT_EQ(arc.center[1], 8);
    EXPECT_DOUBLE_EQ(arc.start_angle, 1.5);
    EXPECT_DOUBLE_EQ(arc.end_angle, 2.5);

    Pro2dLinedef *l = MakeLine(1, 0, 0, 1);
    Mat3d quarter;
    Mat3Rotation(quarter, M_PI / 2);
    // A quarter turn takes (1, 0) to (0, 1) and (0, 1) to (-1, 0), up to rounding.
    ZOK_Pro2dEntdefRotate((Pro2dEntdef *)l, M_PI / 2, quarter);
    EXPECT_NEAR(l->end1[0], 0, 1e-15);
    EXPECT_NEAR(l->end1[1], 1, 1e-15);
    EXPECT_NEAR(l->end2[0], -1, 1e-15);

    Pro2dPnt poly_points[2] = {{1, 1}, {2, 2}};
    Pro2dPolylinedef poly{};
    poly.type = ENTTYPE_POLYLINE;
    poly.n_points = 2;
    poly.point_arr = poly_points;
    // The order matters for the expected numbers: (2, 2) moves to (12, 22) and is then doubled to
    // (24, 44). Scaling first would give (14, 24).
    ZOK_Pro2dEntdefTranslate((Pro2dEntdef *)&poly, v);
    ZOK_Pro2dEntdefTransform((Pro2dEntdef *)&poly, scale);
    EXPECT_EQ(poly_points[1][0], 24);
    EXPECT_EQ(poly_points[1][1], 44);
    ZOK_Pro2dEntdefFree((Pro2dEntdef *)l);
}

// The ends of a horizontal line, then the radius and the angles in radians of the arc it should
// become.
struct DeformCase {
    double x1, y1, x2, y2;
    double radius, start, end;
};

void PrintTo(const DeformCase &c, std::ostream *os)
{
    *os << LineName(c.x1, c.y1, c.x2, c.y2);
}

class HorizontalLines : public testing::TestWithParam<DeformCase> {};

TEST_P(HorizontalLines, BecomeArcsAboutTheOrigin)
{
    const DeformCase &c = GetParam();
    Pro2dEntdef *e = (Pro2dEntdef *)MakeLine(c.x1, c.y1, c.x2, c.y2);
    vyxtest::LogCapture log;
    // The call takes the address of the pointer because it replaces the line with a new record.
    // Afterwards e refers to the arc, and any older pointer to the line is stale.
    EXPECT_EQ(ZOK_Pro2dEntdefDeform(&e), PRO_TK_NO_ERROR);
    EXPECT_EQ(log.Text(), "Deform LINE -> ARC\n");
    // This is fatal because the cast below would read the fields of another kind of record.
    ASSERT_EQ(e->type, ENTTYPE_ARC);
    auto *arc = (Pro2dArcdef *)e;
    EXPECT_EQ(arc->center[0], 0);
    EXPECT_EQ(arc->center[1], 0);
    EXPECT_DOUBLE_EQ(arc->radius, c.radius);
    EXPECT_DOUBLE_EQ(arc->start_angle, c.start);
    EXPECT_DOUBLE_EQ(arc->end_angle, c.end);
    ZOK_Pro2dEntdefFree(e);
}

// The radius is |y| and each angle is acos(x / radius), taken from a full turn when y is negative:
// (-3, 5) gives radius 5 and acos(-0.6). In the third row the end at x = 2 would have angle 0, and
// a full turn is expected instead. The rounded 6.28318530718 is deliberate in these rows: it
// differs from 2 * M_PI by about 4e-13, more than EXPECT_DOUBLE_EQ allows. The last row passes
// only if the radius and the ratio are found without squaring 1e200.
INSTANTIATE_TEST_SUITE_P(Deform, HorizontalLines,
                         testing::ValuesIn(std::vector<DeformCase>{
                             {-3, 5, 3, 5, 5, std::acos(-0.6), std::acos(0.6)},  // the long way round until normalised
                             {-3, -5, 3, -5, 5, 6.28318530718 - std::acos(-0.6), 6.28318530718 - std::acos(0.6)},
                             {0, 2, 2, 2, 2, M_PI / 2, 6.28318530718},
                             {-6e199, 1e200, 6e199, 1e200, 1e200, std::acos(-0.6), std::acos(0.6)},  // squares overflow
                         }),
                         [](const testing::TestParamInfo<DeformCase> &info) {
                             const DeformCase &c = info.param;
                             return LineName(c.x1, c.y1, c.x2, c.y2);
                         });

TEST(Deform, PointsMoveVerticallyAndOtherKindsStay)
{
    // A point keeps its x and its y becomes sqrt(y * y - x * x) with the old sign: (3, 5) gives
    // sqrt(25 - 9) = 4 and (3, -5) gives -4. The origin stays at 0 and still counts as inside the
    // domain.
    Pro2dEntdef *s = (Pro2dEntdef *)MakeSpline({{3, 5}, {3, -5}, {0, 0}});
    EXPECT_EQ(ZOK_Pro2dEntdefDeform(&s), PRO_TK_NO_ERROR);
    auto *sp = (Pro2dSplinedef *)s;
    EXPECT_EQ(sp->point_arr[0][1], 4);
    EXPECT_EQ(sp->point_arr[1][1], -4);
    EXPECT_EQ(sp->point_arr[2][1], 0);
    ZOK_Pro2dEntdefFree(s);

    Pro2dEntdef *l = (Pro2dEntdef *)MakeLine(3, 5, 0, 1);  // not horizontal: stays a line
    EXPECT_EQ(ZOK_Pro2dEntdefDeform(&l), PRO_TK_NO_ERROR);
    EXPECT_EQ(l->type, ENTTYPE_LINE);
    EXPECT_EQ(((Pro2dLinedef *)l)->end1[1], 4);
    EXPECT_EQ(((Pro2dLinedef *)l)->end2[1], 1);
    ZOK_Pro2dEntdefFree(l);

    // An arc is left alone and its pointer must come back unchanged. The record is on the stack,
    // so it could not be replaced and freed as a line is.
    Pro2dArcdef arc_rec{};
    arc_rec.type = ENTTYPE_ARC;
    arc_rec.center[0] = 7;
    arc_rec.radius = 1;
    Pro2dEntdef *arc = (Pro2dEntdef *)&arc_rec;
    EXPECT_EQ(ZOK_Pro2dEntdefDeform(&arc), PRO_TK_NO_ERROR);
    EXPECT_EQ(arc, (Pro2dEntdef *)&arc_rec);
    EXPECT_EQ(arc_rec.center[0], 7);
}

// Tells whether the coordinates of a record, and for an arc its radius and angles too, are free of
// NaN and infinity. A point with |x| > |y| would put a negative number under the root, and this
// catches the NaN if clamping were lost. Kinds without a case count as finite unchecked, as do the
// tangent angles of a spline.
bool Finite(const Pro2dEntdef *e)
{
    switch (e->type) {
    case ENTTYPE_LINE: {
        auto *l = (const Pro2dLinedef *)e;
        return std::isfinite(l->end1[0]) && std::isfinite(l->end1[1]) && std::isfinite(l->end2[0]) &&
               std::isfinite(l->end2[1]);
    }
    case ENTTYPE_ARC: {
        auto *a = (const Pro2dArcdef *)e;
        return std::isfinite(a->center[0]) && std::isfinite(a->center[1]) && std::isfinite(a->radius) &&
               std::isfinite(a->start_angle) && std::isfinite(a->end_angle);
    }
    case ENTTYPE_SPLINE: {
        auto *s = (const Pro2dSplinedef *)e;
        for (int i = 0; i < s->n_points; i++)
            if (!std::isfinite(s->point_arr[i][0]) || !std::isfinite(s->point_arr[i][1]))
                return false;
        return true;
    }
    default:
        return true;
    }
}

// The ends of a line with at least one end where |x| > |y|, and the kind of record expected after
// the call.
struct OutsideCase {
    double x1, y1, x2, y2;
    int type;
};

void PrintTo(const OutsideCase &c, std::ostream *os)
{
    *os << LineName(c.x1, c.y1, c.x2, c.y2);
}

class LinesOutsideTheDomain : public testing::TestWithParam<OutsideCase> {};

TEST_P(LinesOutsideTheDomain, AreClampedAndReported)
{
    const OutsideCase &c = GetParam();
    Pro2dEntdef *e = (Pro2dEntdef *)MakeLine(c.x1, c.y1, c.x2, c.y2);
    vyxtest::LogCapture log;
    // The error status does not mean that nothing happened: the entity is still deformed with
    // clamped values, and may already have been replaced, so e must be used afterwards and freed
    // as usual.
    EXPECT_EQ(ZOK_Pro2dEntdefDeform(&e), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(e->type, c.type);
    EXPECT_TRUE(Finite(e));
    if (e->type == ENTTYPE_ARC) {
        EXPECT_GT(((Pro2dArcdef *)e)->radius, 0);
    }
    ZOK_Pro2dEntdefFree(e);
}

// One bad end is enough for the error: in the second row (2, 7) is inside and only (-8, 5) is not.
// That row stays a line because its ends differ in y. The third is horizontal, but its radius
// would be |y| = 0, so no arc is made.
INSTANTIATE_TEST_SUITE_P(Deform, LinesOutsideTheDomain,
                         testing::ValuesIn(std::vector<OutsideCase>{
                             {-8, 5, 8, 5, ENTTYPE_ARC},    // horizontal, both ends beyond the circle
                             {-8, 5, 2, 7, ENTTYPE_LINE},
                             {-4, 0, 4, 0, ENTTYPE_LINE},   // on the centre's horizontal: radius 0, no arc
                             {0, 0.5, 3, 0.5, ENTTYPE_ARC},
                         }),
                         [](const testing::TestParamInfo<OutsideCase> &info) {
                             const OutsideCase &c = info.param;
                             return LineName(c.x1, c.y1, c.x2, c.y2);
                         });

TEST(Deform, ASplineOutsideTheDomainIsClampedAndReported)
{
    Pro2dEntdef *s = (Pro2dEntdef *)MakeSpline({{3, 5}, {9, 1}, {-9, -1}});
    EXPECT_EQ(ZOK_Pro2dEntdefDeform(&s), PRO_TK_BAD_INPUTS);
    EXPECT_TRUE(Finite(s));
    // For (9, 1) x is limited to |y| = 1, and then y becomes sqrt(1 - 1) = 0. The first point (3,
    // 5) is inside, so a single bad point is enough to report the whole spline.
    EXPECT_EQ(((Pro2dSplinedef *)s)->point_arr[1][0], 1);
    EXPECT_EQ(((Pro2dSplinedef *)s)->point_arr[1][1], 0);
    ZOK_Pro2dEntdefFree(s);
}

TEST(EntityArray, CopyAppendsBehindWhatTheTargetHolds)
{
    EntArray source;
    source.Add((Pro2dEntdef *)MakeLine(0, 0, 1, 0));
    Pro2dArcdef *arc = nullptr;
    ASSERT_EQ(ZOK_Pro2dArcdefAlloc(&arc), PRO_TK_NO_ERROR);
    arc->radius = 2;
    source.Add((Pro2dEntdef *)arc);
    source.Add((Pro2dEntdef *)MakeSpline({{0, 0}, {1, 1}}));

    EntArray target;
    Pro2dEntdef *front0 = (Pro2dEntdef *)MakeLine(5, 5, 6, 6);
    Pro2dEntdef *front1 = (Pro2dEntdef *)MakeLine(7, 7, 8, 8);
    target.Add(front0);
    target.Add(front1);
    // The target is passed by address since it grows, the source just as it is. The result holds 2
    // + 3 = 5 entries, and the copy of source[i] lands at index 2 + i.
    ASSERT_EQ(ZOK_Pro2dEntdefArrayCopy(&target.array, source.array), PRO_TK_NO_ERROR);
    ASSERT_EQ(target.Size(), 5);
    EXPECT_EQ(target[0], front0);
    EXPECT_EQ(target[1], front1);
    for (int i = 0; i < 3; i++) {
        EXPECT_NE(target[2 + i], source[i]);
        EXPECT_EQ(target[2 + i]->type, source[i]->type);
    }
    // Flushing the copy leaves the source intact.
    {
        vyxtest::LogCapture log;
        // The flush goes through all five entries, the two that were there before included, so
        // front0 and front1 must not be used after it.
        EXPECT_EQ(ZOK_Pro2dEntdefArrayFlush(&target.array), PRO_TK_NO_ERROR);
        EXPECT_EQ(log.Text(), "Free : 0 1 2 3 4\n");
    }
    EXPECT_EQ(target.Size(), 0);
    // Reading the arc after the flush shows that the copies shared no record with the source.
    EXPECT_EQ(((Pro2dArcdef *)source[1])->radius, 2);
}

TEST(EntityArray, FlushOfAnEmptyArrayOnlyLogs)
{
    EntArray empty;
    vyxtest::LogCapture log;
    EXPECT_EQ(ZOK_Pro2dEntdefArrayFlush(&empty.array), PRO_TK_NO_ERROR);
    // Each index in the log brings its own leading space, so an empty array leaves no blank
    // between the colon and the line end.
    EXPECT_EQ(log.Text(), "Free :\n");
    EXPECT_EQ(empty.Size(), 0);
}

TEST(EntityArray, MovesVisitEveryElement)
{
    EntArray a;
    // The steps below build on each other: each expected number depends on the calls made before
    // it, so their order cannot be changed freely.
    a.Add((Pro2dEntdef *)MakeLine(0, 5, 1, 5));
    a.Add((Pro2dEntdef *)MakeSpline({{3, 5}, {0, 2}}));
    Pro2dArcdef *arc = nullptr;
    ASSERT_EQ(ZOK_Pro2dArcdefAlloc(&arc), PRO_TK_NO_ERROR);
    arc->radius = 1;
    a.Add((Pro2dEntdef *)arc);

    {
        vyxtest::LogCapture log;
        // The array is not passed by address here: its length stays the same and just the slots
        // are rewritten. A pointer to the first line taken before this call would be stale.
        EXPECT_EQ(ZOK_Pro2dEntdefArrayDeform(a.array), PRO_TK_NO_ERROR);
    }
    ASSERT_EQ(a[0]->type, ENTTYPE_ARC);  // the slot now holds the replacing arc
    EXPECT_EQ(((Pro2dArcdef *)a[0])->radius, 5);
    EXPECT_EQ(((Pro2dSplinedef *)a[1])->point_arr[0][1], 4);

    // Unlike the call for a single entity, this one takes just the angle. The first arc starts at
    // acos(0 / 5), a quarter turn, before 0.5 is added; the last one starts at 0.
    ZOK_Pro2dEntdefArrayRotate(a.array, 0.5);
    EXPECT_DOUBLE_EQ(((Pro2dArcdef *)a[0])->start_angle, M_PI / 2 + 0.5);
    EXPECT_DOUBLE_EQ(((Pro2dArcdef *)a[2])->start_angle, 0.5);
    const double v[2] = {1, 2};
    ZOK_Pro2dEntdefArrayTranslate(a.array, v);
    EXPECT_EQ(((Pro2dArcdef *)a[2])->center[0], 1);
    Mat3d M;
    Mat3Scale(M, 3);
    // The centre of the last arc goes from (0, 0) to (1, 2) by the translation and to (3, 6) by
    // the scaling.
    ZOK_Pro2dEntdefArrayTransform(a.array, M);
    EXPECT_EQ(((Pro2dArcdef *)a[2])->center[1], 6);
}

}  // namespace
