// Vector and matrix helpers, the deformation's point operations, the minor-arc rule and the
// line intersection. Tables of cases run each case as a test of its own, named after its row.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "case_names.h"
#include "ent2d.h"
#include "status_geom.h"
#include "transform.h"

namespace {

using casenames::Number;

// Words for a point or vector in a case name: "3 -5".
std::string Words(const double p[2])
{
    return Number(p[0]) + " " + Number(p[1]);
}

// expected is the int that Pnt2dEqual returns: 1 for equal points, 0 otherwise.
struct EqualCase {
    double a[2];
    double b[2];
    int expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the case type; otherwise a failing row is reported as raw bytes.
void PrintTo(const EqualCase &c, std::ostream *os)
{
    *os << Words(c.a) << " and " << Words(c.b);
}

// The fixture holds no state. It exists to bind the row type to the tests, and its name becomes
// the middle part of the full test name.
class Points : public testing::TestWithParam<EqualCase> {};

TEST_P(Points, StrictAbsoluteTolerancePerCoordinate)
{
    const EqualCase &c = GetParam();
    EXPECT_EQ(Pnt2dEqual(c.a, c.b), c.expected) << c.a[0] << "," << c.a[1];
}

// The row with 0.9e-6 in both coordinates shows that the tolerance applies to each coordinate and
// not to the distance: the points lie about 1.27e-6 apart and still count as equal. The last row
// shows that one matching coordinate is not enough.
INSTANTIATE_TEST_SUITE_P(Pnt2dEqual, Points,
                         testing::ValuesIn(std::vector<EqualCase>{
                             {{1e-6, 0}, {0, 0}, 0},            // difference equal to the tolerance is not below it
                             {{0.9e-6, 0.9e-6}, {0, 0}, 1},
                             {{0, 1e-6}, {0, 0}, 0},
                             {{-0.9e-6, 0}, {0, 0}, 1},
                             {{1000.0, 5.0}, {1000.0000005, 5.0000005}, 1},
                             {{1.0, 1.0}, {1.0, 2.0}, 0},
                         }),
                         [](const testing::TestParamInfo<EqualCase> &info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and aborts on duplicates, so a new row must differ from the
                             // others in its words.
                             return casenames::Identifier(Words(info.param.a) + " and " + Words(info.param.b));
                         });

struct NormalizeCase {
    double in[2];
    double out[2];
};

void PrintTo(const NormalizeCase &c, std::ostream *os)
{
    *os << Words(c.in);
}

class Vector : public testing::TestWithParam<NormalizeCase> {};

TEST_P(Vector, ShortVectorsStayAsTheyAre)
{
    const NormalizeCase &c = GetParam();
    // Vec2dNormalize works in place and the row is const, so the test passes it a copy.
    double v[2] = {c.in[0], c.in[1]};
    Vec2dNormalize(v);
    EXPECT_DOUBLE_EQ(v[0], c.out[0]);
    EXPECT_DOUBLE_EQ(v[1], c.out[1]);
}

// The vector of length 1e-7 comes back unscaled, as does the zero vector, for which a division by
// the length would give NaN. 3 4 has length 5 and becomes 0.6 0.8.
INSTANTIATE_TEST_SUITE_P(Vec2dNormalize, Vector,
                         testing::ValuesIn(std::vector<NormalizeCase>{
                             {{0, 0}, {0, 0}},
                             {{1e-7, 0}, {1e-7, 0}},
                             {{3, 4}, {0.6, 0.8}},
                             {{0, -2}, {0, -1}},
                         }),
                         [](const testing::TestParamInfo<NormalizeCase> &info) {
                             return casenames::Identifier(Words(info.param.in));
                         });

// inside is the return value of Pnt2dToCircle: 1 when |x| is at most |y|, 0 when the point had to
// be clamped.
struct CircleCase {
    double in[2];
    double out[2];
    int inside;
};

void PrintTo(const CircleCase &c, std::ostream *os)
{
    *os << Words(c.in);
}

class Point : public testing::TestWithParam<CircleCase> {};

// The radius is |y|, x is kept and y becomes the root of y² - x² with its old sign: 3 -5 gives the
// root of 25 - 9, so 3 -4. The last check divides by the radius when that exceeds 1, which makes
// 1e-12 a relative bound for radii such as 1e200, and hypot avoids the overflow that squaring by
// hand would cause.
TEST_P(Point, MovesVerticallyOntoCircleOfRadiusAbsY)
{
    const CircleCase &c = GetParam();
    double p[2] = {c.in[0], c.in[1]};
    EXPECT_EQ(Pnt2dToCircle(p), c.inside) << c.in[0] << "," << c.in[1];
    EXPECT_DOUBLE_EQ(p[0], c.out[0]);
    EXPECT_DOUBLE_EQ(p[1], c.out[1]);
    EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]));
    // Inside or clamped, the point ends on the circle of radius |y| before the move.
    EXPECT_NEAR(std::hypot(p[0], p[1]) / std::max(1.0, std::fabs(c.in[1])),
                std::fabs(c.in[1]) / std::max(1.0, std::fabs(c.in[1])), 1e-12);
}

// 5 5 lies exactly on the limit and still counts as inside. 4 0 has radius 0, so clamping
// collapses it to the origin. The 6e199 row is a 3-4-5 triangle scaled up: its y becomes -8e199
// although the square of 1e200 does not fit in a double.
INSTANTIATE_TEST_SUITE_P(Pnt2dToCircle, Point, testing::ValuesIn(std::vector<CircleCase>{
        {{3, 5}, {3, 4}, 1},
        {{3, -5}, {3, -4}, 1},
        {{0, 0}, {0, 0}, 1},
        {{5, 5}, {5, 0}, 1},
        {{0, 7}, {0, 7}, 1},
        // Outside the domain the point is clamped onto the circle's nearest point.
        {{6, 5}, {5, 0}, 0},
        {{-6, 5}, {-5, 0}, 0},
        {{4, 0}, {0, 0}, 0},
        // Squares beyond the double range: the point stays finite and on its circle.
        {{0, 1e200}, {0, 1e200}, 1},
        {{0, -1e200}, {0, -1e200}, 1},
        {{1e200, 1e200}, {1e200, 0}, 1},
        {{6e199, -1e200}, {6e199, -8e199}, 1},
        {{2e200, 1e200}, {1e200, 0}, 0},
    }), [](const testing::TestParamInfo<CircleCase> &info) { return casenames::Identifier("at " + Words(info.param.in)); });

struct AngleCase {
    double v[2];
    double angle;
};

void PrintTo(const AngleCase &c, std::ostream *os)
{
    *os << Words(c.v);
}

class Direction : public testing::TestWithParam<AngleCase> {};

// The result lies above 0 and goes up to a full turn, so the positive x axis yields the full turn
// and never 0.
TEST_P(Direction, RangeIsHalfOpenAtZeroAndClosedAtFullTurn)
{
    const AngleCase &c = GetParam();
    EXPECT_DOUBLE_EQ(Vec2dAngle(c.v), c.angle) << c.v[0] << "," << c.v[1];
}

// The full turn is the rounded constant, about 4e-13 away from 2 * M_PI. EXPECT_DOUBLE_EQ allows
// only 4 units in the last place, so writing 2 * M_PI here would fail. With y = 0 the angle is the
// full turn minus the arc cosine, while the tiny positive y in the last row selects the plain arc
// cosine and gives M_PI.
INSTANTIATE_TEST_SUITE_P(Vec2dAngle, Direction, testing::ValuesIn(std::vector<AngleCase>{
        {{1, 0}, 6.28318530718},
        {{-1, 0}, 6.28318530718 - M_PI},
        {{0, 1}, M_PI / 2},
        {{0, -1}, 6.28318530718 - M_PI / 2},
        {{0.6, 0.8}, std::acos(0.6)},
        {{0.6, -0.8}, 6.28318530718 - std::acos(0.6)},
        // Rounding beyond unit length never gives NaN.
        {{1.0000000000000002, 0}, 6.28318530718},
        {{-1.0000000000000002, 1e-300}, M_PI},
    }), [](const testing::TestParamInfo<AngleCase> &info) { return casenames::Identifier("of " + Words(info.param.v)); });

Pro2dArcdef MakeArc(double start, double end)
{
    // Value-initialisation zeroes the fields not set below. Centre and radius get distinct
    // non-zero values so that a change to one of them shows up in the checks.
    Pro2dArcdef arc{};
    arc.type = ENTTYPE_ARC;
    arc.center[0] = 1;
    arc.center[1] = 2;
    arc.radius = 3;
    arc.start_angle = start;
    arc.end_angle = end;
    return arc;
}

// result is 1 when the start and end angles were exchanged and 0 when their order was kept;
// new_start and new_end are the angles left in the arc.
struct MinorArcCase {
    double start, end;
    int result;
    double new_start, new_end;
};

void PrintTo(const MinorArcCase &c, std::ostream *os)
{
    *os << c.start << " " << c.end;
}

class Angles : public testing::TestWithParam<MinorArcCase> {};

TEST_P(Angles, NormalisesAnglesAndKeepsTheShorterArc)
{
    const MinorArcCase &c = GetParam();
    Pro2dArcdef arc = MakeArc(c.start, c.end);
    // The function takes the generic entity and changes the arc in place, so the new angles are
    // read back from arc itself.
    EXPECT_EQ(ZOK_Pro2dArcdefMinorArc((Pro2dEntdef *)&arc), c.result) << c.start << " " << c.end;
    EXPECT_DOUBLE_EQ(arc.start_angle, c.new_start);
    EXPECT_DOUBLE_EQ(arc.end_angle, c.new_end);
    EXPECT_EQ(arc.center[0], 1);
    EXPECT_EQ(arc.center[1], 2);
    EXPECT_EQ(arc.radius, 3);
}

// Angles are first brought into range, then the sweep decides. For 7.0 to 4.0 the start becomes
// about 0.717, the sweep to 4.0 is about 3.28 and exceeds a half turn, so the ends are exchanged.
// For 7.0 to 1.0 the sweep is only about 0.28 and the order stays.
INSTANTIATE_TEST_SUITE_P(MinorArc, Angles, testing::ValuesIn(std::vector<MinorArcCase>{
        {0, 3.14159265359, 1, 3.14159265359, 0},  // diff equal to the stored half turn
        {0, 3.0, 0, 0, 3.0},
        {6.0, 0.2, 0, 6.0, 0.2},                  // diff -5.8: counter-clockwise sweep 0.48
        {0.2, 6.0, 1, 6.0, 0.2},
        {1.5, 1.5, 1, 1.5, 1.5},                  // equal angles are exchanged
        {-0.5, 1.0, 0, 6.28318530718 - 0.5, 1.0}, // one step up, then sweep from 5.78 to 1.0
        {7.0, 1.0, 0, 7.0 - 6.28318530718, 1.0},
        {7.0, 4.0, 1, 4.0, 7.0 - 6.28318530718},
        {13.0, 0.0, 0, 13.0 - 6.28318530718, 0.0},
    }), [](const testing::TestParamInfo<MinorArcCase> &info) {
        return casenames::Identifier("from " + Number(info.param.start) + " to " + Number(info.param.end));
    });

// Normalisation takes at most one step of a full turn: 13.0 becomes about 6.72, which is still
// above a turn. Repeating the step until the angle fits would give about 0.43 and break this test.
TEST(MinorArc, AngleMoreThanATurnOutsideStaysOutside)
{
    Pro2dArcdef arc = MakeArc(13.0, 13.5);
    ZOK_Pro2dArcdefMinorArc((Pro2dEntdef *)&arc);
    EXPECT_GT(arc.start_angle, 6.28318530718);
    EXPECT_DOUBLE_EQ(arc.start_angle, 13.0 - 6.28318530718);
}

// The entity's type decides whether anything happens. The bytewise comparison covers the whole
// line, not just the two coordinates set here.
TEST(MinorArc, OtherEntitiesUnchanged)
{
    Pro2dLinedef line{};
    line.type = ENTTYPE_LINE;
    line.end1[0] = -4;
    line.end2[1] = 9;
    Pro2dLinedef before = line;
    EXPECT_EQ(ZOK_Pro2dArcdefMinorArc((Pro2dEntdef *)&line), 0);
    EXPECT_EQ(std::memcmp(&line, &before, sizeof line), 0);
}

TEST(LinesIntersect2d, ParallelLeavesOutputUntouched)
{
    // 42 and 43 are marker values that show whether the call wrote to its output.
    double out[2] = {42, 43};
    // The directions are opposite, not equal, so lines running against each other count as
    // parallel too.
    const double p1[2] = {0, 0}, d1[2] = {1, 0}, p2[2] = {0, 1}, d2[2] = {-1, 0};
    EXPECT_EQ(LinesIntersect2d(p1, d1, p2, d2, out), 0);
    EXPECT_EQ(out[0], 42);
    EXPECT_EQ(out[1], 43);
    const double d3[2] = {1, 0.9e-6};  // nearly parallel: |det| below the tolerance
    EXPECT_EQ(LinesIntersect2d(p1, d1, p2, d3, out), 0);
    EXPECT_EQ(out[0], 42);
}

// Each line is given by a point and a direction; out is the expected crossing.
struct CrossingCase {
    const char *what;
    double p1[2], d1[2], p2[2], d2[2], out[2];
};

void PrintTo(const CrossingCase &c, std::ostream *os)
{
    *os << c.what;
}

class Lines : public testing::TestWithParam<CrossingCase> {};

TEST_P(Lines, Crossing)
{
    const CrossingCase &c = GetParam();
    double out[2] = {0, 0};
    ASSERT_EQ(LinesIntersect2d(c.p1, c.d1, c.p2, c.d2, out), 1);
    EXPECT_NEAR(out[0], c.out[0], 1e-12);
    EXPECT_NEAR(out[1], c.out[1], 1e-12);
}

// The first two rows hold the same lines in exchanged order, which flips the sign of the
// determinant, so its absolute value must be what is tested. The diagonal meets the vertical at 4
// 4, behind the start of its downward direction: the lines are unbounded, not rays. In the nearly
// parallel rows the second line climbs 1e-6 or 2e-6 per unit and reaches that height at x = 5, so
// it crosses zero at x = 4.
INSTANTIATE_TEST_SUITE_P(LinesIntersect2d, Lines,
                         testing::ValuesIn(std::vector<CrossingCase>{
                             {"the x axis and the vertical through 2", {0, 0}, {1, 0}, {2, 5}, {0, 1}, {2, 0}},
                             {"the vertical through 2 and the x axis", {2, 5}, {0, 1}, {0, 0}, {1, 0}, {2, 0}},
                             {"the diagonal and the vertical through 4", {0, 0}, {M_SQRT1_2, M_SQRT1_2}, {4, 0}, {0, -1}, {4, 4}},
                             {"the horizontal through 1 and the diagonal", {1, 1}, {1, 0}, {-3, -3}, {M_SQRT1_2, M_SQRT1_2}, {1, 1}},
                             // Nearly parallel, |det| at and just above the tolerance: still crossing, at x = 4.
                             {"nearly parallel, det at the tolerance", {0, 0}, {1, 0}, {5, 1e-6}, {1, 1e-6}, {4, 0}},
                             {"nearly parallel, det above the tolerance", {0, 0}, {1, 0}, {5, 2e-6}, {1, 2e-6}, {4, 0}},
                         }),
                         casenames::NamedBy<&CrossingCase::what>());

// Pnt2dTransform overwrites its point, so the input is placed in out first and transformed there.
void Map(const Mat3d M, double x, double y, double out[2])
{
    out[0] = x;
    out[1] = y;
    Pnt2dTransform(out, M);
}

// Points are row vectors multiplied from the left, so a positive rotation turns 1 0 into 0 1;
// reading the same matrix in the column convention would give 0 -1.
TEST(Mat3, ConstructorsMapAsTheRowVectorConvention)
{
    // M is reused throughout, so each constructor has to write every element. A shear term left
    // over in the translation, for example, would move 1 1 to x = 4 instead of 3.
    Mat3d M;
    double p[2];
    Mat3Rotation(M, M_PI / 2);
    Map(M, 1, 0, p);
    EXPECT_NEAR(p[0], 0, 1e-15);
    EXPECT_NEAR(p[1], 1, 1e-15);

    // The shear takes degrees, while the rotation takes radians. It adds y * tan(angle) to x, so
    // points on the x axis stay put. The expected value uses the rounded degree factor because the
    // result is about 3e-13 off 1, too far for EXPECT_DOUBLE_EQ.
    Mat3Shear(M, 45);
    Map(M, 0, 1, p);
    EXPECT_DOUBLE_EQ(p[0], std::tan(45 * 0.01745329251994));
    EXPECT_DOUBLE_EQ(p[1], 1);
    Map(M, 3, 0, p);
    EXPECT_DOUBLE_EQ(p[0], 3);

    const double v[2] = {2, -3};
    Mat3Translation(M, v);
    Map(M, 1, 1, p);
    EXPECT_DOUBLE_EQ(p[0], 3);
    EXPECT_DOUBLE_EQ(p[1], -2);

    Mat3Scale(M, 2.5);
    Map(M, 2, -4, p);
    EXPECT_DOUBLE_EQ(p[0], 5);
    EXPECT_DOUBLE_EQ(p[1], -10);

    const double s[2] = {2, 3};
    Mat3ScaleXY(M, s);
    Map(M, 1, 1, p);
    EXPECT_DOUBLE_EQ(p[0], 2);
    EXPECT_DOUBLE_EQ(p[1], 3);
}

// The constructors take different arguments, so each row wraps its call in a lambda without
// captures, which converts to this plain function pointer.
struct ConstructorCase {
    const char *name;
    void (*make)(Mat3d m);
};

void PrintTo(const ConstructorCase &c, std::ostream *os)
{
    *os << c.name;
}

class Constructors : public testing::TestWithParam<ConstructorCase> {};

// A third column of 0 0 1 marks an affine matrix in the row-vector convention, and products of
// such matrices keep it. m starts uninitialised, so the constructor itself must write the column.
TEST_P(Constructors, LeaveTheThirdColumnAsInTheIdentity)
{
    Mat3d m;
    GetParam().make(m);
    EXPECT_EQ(m[0][2], 0);
    EXPECT_EQ(m[1][2], 0);
    EXPECT_EQ(m[2][2], 1);
}

INSTANTIATE_TEST_SUITE_P(Mat3, Constructors,
                         testing::Values(ConstructorCase{"Rotation", [](Mat3d m) { Mat3Rotation(m, 0.3); }},
                                         ConstructorCase{"Shear", [](Mat3d m) { Mat3Shear(m, 10); }},
                                         ConstructorCase{"Translation",
                                                         [](Mat3d m) {
                                                             const double v[2] = {2, -3};
                                                             Mat3Translation(m, v);
                                                         }},
                                         ConstructorCase{"Scale", [](Mat3d m) { Mat3Scale(m, 4); }},
                                         ConstructorCase{"ScaleXY",
                                                         [](Mat3d m) {
                                                             const double s[2] = {2, 3};
                                                             Mat3ScaleXY(m, s);
                                                         }}),
                         casenames::NamedBy<&ConstructorCase::name>());

// With row vectors the left factor acts first. Post-multiplying gives T * R: the origin moves to 1
// 0 and is then turned to 0 1. Pre-multiplying gives R * T: the rotation leaves the origin alone
// and the translation ends at 1 0.
TEST(Mat3, PostMultiplyActsAfterPreMultiplyBefore)
{
    const double v[2] = {1, 0};
    Mat3d T, R, M;
    Mat3Translation(T, v);
    Mat3Rotation(R, M_PI / 2);
    double p[2];

    Mat3Copy(M, T);
    Mat3PostMultiply(M, R);  // translate, then rotate
    Map(M, 0, 0, p);
    EXPECT_NEAR(p[0], 0, 1e-15);
    EXPECT_NEAR(p[1], 1, 1e-15);

    Mat3Copy(M, T);
    Mat3PreMultiply(M, R);  // rotate, then translate
    Map(M, 0, 0, p);
    EXPECT_NEAR(p[0], 1, 1e-15);
    EXPECT_NEAR(p[1], 0, 1e-15);

    // Mat3Multiply into a separate matrix must agree with the in-place form exactly, hence
    // EXPECT_EQ without a tolerance.
    Mat3d P;
    Mat3Multiply(P, T, R);
    Mat3Copy(M, T);
    Mat3PostMultiply(M, R);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(P[r][c], M[r][c]);
}

// The steps build on each other: a is 11 22 after the addition, and both the difference and the
// sum below use that value. Pnt2dCopy returns its destination.
TEST(Pnt2d, SmallOperations)
{
    double a[2] = {1, 2};
    const double b[2] = {10, 20};
    double out[2];
    EXPECT_EQ(Pnt2dCopy(out, b), out);
    EXPECT_EQ(out[0], 10);
    Pnt2dAddTo(a, b);
    EXPECT_EQ(a[0], 11);
    EXPECT_EQ(a[1], 22);
    Pnt2dDiff(out, a, b);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    Pnt2dSum(out, a, b);
    EXPECT_EQ(out[0], 21);
    Pnt2dNegate(out);
    EXPECT_EQ(out[0], -21);
    EXPECT_EQ(out[1], -42);
}

TEST(Vec3dAndMat4, PerpendicularFlipAndProduct)
{
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    // The dot products with x are 0.9e-6 and 1e-6, just below the tolerance and exactly on it;
    // only the first counts as perpendicular.
    const double almost[3] = {0.9e-6, 1, 0}, off[3] = {1e-6, 1, 0};
    EXPECT_EQ(Vec3dPerpendicular(x, y), 1);
    EXPECT_EQ(Vec3dPerpendicular(x, almost), 1);
    EXPECT_EQ(Vec3dPerpendicular(x, off), 0);
    EXPECT_EQ(Vec3dPerpendicular(x, x), 0);

    double v[3];
    Vec3dCopy(v, almost);
    Vec3dNegate(v);
    EXPECT_EQ(v[1], -1);
    const double p[2] = {3, 4};
    Pnt2dTo3d(v, p);
    EXPECT_EQ(v[0], 3);
    EXPECT_EQ(v[2], 0);

    Mat4d F, I, out;
    Mat4FlipXZ(F);
    Mat4Identity(I);
    EXPECT_EQ(F[0][0], -1);
    EXPECT_EQ(F[1][1], 1);
    EXPECT_EQ(F[2][2], -1);
    EXPECT_EQ(F[3][3], 1);
    Mat4Multiply(out, F, F);  // two half turns about y are the identity
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_EQ(out[r][c], I[r][c]);
    // A holds 0 to 15, all different, and B has 2 on the diagonal and 1 on the other diagonal, so
    // each element of the product is 2 * A[r][c] + A[r][3 - c]. Exchanged factors would show at
    // once: element 0 0 would be 12 instead of 3.
    Mat4d A, B;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) {
            A[r][c] = r * 4 + c;
            B[r][c] = (r == c) ? 2 : (r + c == 3 ? 1 : 0);
        }
    Mat4Multiply(out, A, B);
    EXPECT_EQ(out[0][0], 0 * 2 + 3 * 1);  // row 0 of A times column 0 of B
    EXPECT_EQ(out[1][2], 6 * 2 + 5 * 1);
}

}  // namespace
