// Conversion of TrueType contours and line-font strokes into sketch entities, and their
// simplification. Tables of cases run each case as a test of its own, named after its row.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bspline.h"
#include "case_names.h"
#include "source_test_util.h"

namespace {

using vyxtest::EntArray;
using vyxtest::LogCapture;
using vyxtest::Outline;
using vyxtest::Summary;

// Checks the type before the cast. The check is an EXPECT because fatal assertions need a void
// function, so after a mismatch the cast pointer is still returned.
const Pro2dSplinedef *Spline(const Pro2dEntdef *e)
{
    EXPECT_EQ(e->type, ENTTYPE_SPLINE);
    return (const Pro2dSplinedef *)e;
}

const Pro2dLinedef *Line(const Pro2dEntdef *e)
{
    EXPECT_EQ(e->type, ENTTYPE_LINE);
    return (const Pro2dLinedef *)e;
}

// Compares with gtest's tolerance of a few units in the last place, so expected values may be
// computed in a slightly different way than the samples.
void ExpectPoint(const double *p, double x, double y)
{
    EXPECT_DOUBLE_EQ(p[0], x);
    EXPECT_DOUBLE_EQ(p[1], y);
}

// ---- Sampling ----------------------------------------------------------------------------

TEST(QuadSample, RunsGiveThreeNMinusFivePointsThroughTheirKnots)
{
    // A run is a start point, its controls and an end point. With P samples inside each arc it
    // gives (P + 1)(n - 2) + 1 points; for 3n - 5 that means P = 2, so these 3 points give 4.
    const double run3[3][2] = {{0, 0}, {30, 90}, {90, 0}};
    double out[4][2];
    QuadSplineSample(run3, 3, out, B_SPLINE_PRESNOST);
    ExpectPoint(out[0], 0, 0);
    // t = 1/3 and 1/3 + 1/3 of the quadratic
    const double t1 = 1.0 / 3, t2 = t1 + t1;
    // The start point is (0,0), so its term drops out of the formula. At t = 1/3 this gives
    // (23.33, 40), and at t = 2/3 (53.33, 40).
    ExpectPoint(out[1], 2 * t1 * (1 - t1) * 30 + t1 * t1 * 90, 2 * t1 * (1 - t1) * 90);
    ExpectPoint(out[2], 2 * t2 * (1 - t2) * 30 + t2 * t2 * 90, 2 * t2 * (1 - t2) * 90);
    ExpectPoint(out[3], 90, 0);

    const double run4[4][2] = {{0, 0}, {10, 40}, {50, 40}, {60, 0}};
    double out4[7][2];
    QuadSplineSample(run4, 4, out4, B_SPLINE_PRESNOST);
    ExpectPoint(out4[0], 0, 0);
    ExpectPoint(out4[3], 30, 40);  // the implied on-curve point between the two controls
    ExpectPoint(out4[6], 60, 0);

    const double run5[5][2] = {{0, 0}, {1, 1}, {2, 3}, {5, 8}, {13, 21}};
    double out5[10][2];
    QuadSplineSample(run5, 5, out5, B_SPLINE_PRESNOST);
    // Every third sample is a knot. The inner ones are midpoints of neighbouring controls: (1,1)
    // and (2,3) give (1.5, 2), and (2,3) and (5,8) give (3.5, 5.5).
    ExpectPoint(out5[3], 1.5, 2);
    ExpectPoint(out5[6], 3.5, 5.5);
    ExpectPoint(out5[9], 13, 21);

    // Other sampling densities keep (P + 1)(n - 2) + 1 points.
    double outp[1 + 4 * 2][2];
    // With P = 3 there are 4 * 2 + 1 = 9 points, and the knots move to every fourth index.
    QuadSplineSample(run4, 4, outp, 3);
    ExpectPoint(outp[4], 30, 40);
    ExpectPoint(outp[8], 60, 0);
}

// ---- TrueType conversion ---------------------------------------------------------------

struct TtfCase {
    const char *name;
    // Contours as lists of {x, y, flag}, where flag 1 marks a point on the curve and 0 a control
    // point.
    Outline outline;
    const char *summary;  // the entities after simplification
};

// gtest prints parameters with this function in its failure messages, instead of dumping their
// bytes.
void PrintTo(const TtfCase &c, std::ostream *os)
{
    *os << c.name;
}

// Rows sit on both sides of the two limits for a joint. A rise of 79 over 1000 is 4.5 degrees,
// smooth but not collinear, so the lines stay apart; 61 over 1000 is 3.5 degrees, so they merge.
// Splines become one closed spline only in the rows where all their joints are smooth.
std::vector<TtfCase> TtfCases()
{
    // In the summaries l is a line and s a spline. The digit after s is 1 for a smooth joint with
    // a line at its start, 2 for one at its end, 3 for both, 4 for a spline closed smoothly on
    // itself and 0 for none of these.
    return {
        {"square, 90 degree corners", Outline{{{0, 0, 1}, {100, 0, 1}, {100, 100, 1}, {0, 100, 1}}}, "l l l l "},
        {"collinear points merge, also across the closing joint",
         Outline{{{50, 0, 1}, {100, 0, 1}, {100, 50, 1}, {100, 100, 1}, {0, 100, 1}, {0, 0, 1}}}, "l l l l "},
        {"joint of 4.5 degrees is smooth but not collinear",
         Outline{{{0, 0, 1}, {1000, 0, 1}, {2000, 79, 1}, {1000, 1000, 1}}}, "l l l l "},
        {"joint of 3.5 degrees merges", Outline{{{0, 0, 1}, {1000, 0, 1}, {2000, 61, 1}, {1000, 1000, 1}}},
         "l l l "},
        {"after a joint of 4.5 degrees the next pair of lines is tested",
         Outline{{{0, 0, 1}, {1000, 0, 1}, {2000, 79, 1}, {3000, 158, 1}, {3000, 1000, 1}}}, "l l l l "},
        {"two splines, both joints smooth: one closed spline",
         Outline{{{100, 0, 1}, {100, 100, 0}, {-100, 100, 0}, {-100, 0, 1}, {-100, -100, 0}, {100, -100, 0}}},
         "s4 "},
        {"two splines, only the inner joint smooth",
         Outline{{{100, 0, 1}, {100, 100, 0}, {-100, 100, 0}, {-100, 0, 1}, {-100, -100, 0}, {150, -100, 0}}},
         "s0 s0 "},
        {"three splines, all joints smooth",
         Outline{{{100, 0, 1}, {100, 100, 0}, {0, 100, 1}, {-100, 100, 0}, {-100, 0, 1}, {-100, -100, 0},
                  {100, -100, 0}}},
         "s4 "},
        {"line into spline", Outline{{{0, 0, 1}, {100, 0, 1}, {200, 0, 0}, {200, 100, 1}, {0, 100, 1}}},
         "l s1 l l "},
        {"spline into line",
         Outline{{{0, 100, 1}, {0, 0, 0}, {100, 0, 1}, {200, 0, 1}, {200, 100, 1}}}, "s2 l l l "},
        {"spline tangent at both ends",
         Outline{{{0, 0, 1}, {100, 0, 1}, {200, 0, 0}, {200, 100, 0}, {100, 100, 1}, {0, 100, 1}, {-100, 100, 0},
                  {-100, 0, 0}}},
         "l s3 l s3 "},
        {"one on-curve point and three controls",
         Outline{{{0, 0, 1}, {100, 100, 0}, {0, 200, 0}, {-100, 100, 0}}}, "s0 "},
        {"control points only", Outline{{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}}, "s0 "},
        {"two contours", Outline{{{0, 0, 1}, {10, 0, 1}, {10, 10, 1}}, {{50, 0, 1}, {60, 0, 0}, {60, 10, 1}}},
         "l l l s0 l "},
        // The first contour's last point joins two splines at a corner of 45 degrees with the
        // control point at the contour's start, while the second contour's first point lies
        // straight on: the joint is tested with the contour's own points.
        {"the joint at a contour's last point looks on to the contour's own first point",
         Outline{{{-100, 100, 0}, {0, 0, 1}, {100, 0, 0}, {100, 100, 1}, {50, 200, 0}, {0, 200, 1}},
                 {{-200, 200, 1}, {-300, 200, 1}, {-300, 300, 1}}},
         "s0 s0 s0 l l l "},
        // The first contour's lines merge at its second point, then across its closing joint;
        // the next contour begins with a spline that the closing joint leaves alone.
        {"a contour's closing joint after a merge stays within the contour",
         Outline{{{100, 0, 1}, {200, 0, 1}, {300, 0, 1}, {300, 100, 1}, {0, 100, 1}, {0, 0, 1}},
                 {{0, -100, 1}, {100, -100, 0}, {100, -200, 1}, {0, -200, 1}}},
         "l l l l s0 l l "},
        {"two splines, only the closing joint smooth",
         Outline{{{100, 0, 1}, {100, 100, 0}, {-150, 100, 0}, {-100, 0, 1}, {-100, -100, 0}, {100, -100, 0}}},
         "s0 s0 "},
    };
}

class Simplification : public testing::TestWithParam<TtfCase> {};

// The result is checked twice, in the entity array and in the logged summary, so the log can't
// drift away from what was really built.
TEST_P(Simplification, LeavesTheEntitiesOfTheTable)
{
    TtfCase c = GetParam();
    SCOPED_TRACE(c.name);
    EntArray a;
    // Has to exist before the conversion runs, since it collects what the conversion logs.
    LogCapture log;
    ASSERT_EQ(TTF_GlyphData_to_Pro2dEntdefArray(c.outline.g(), B_SPLINE_PRESNOST, &a.array), PRO_TK_NO_ERROR);
    EXPECT_EQ(Summary(a), c.summary);
    EXPECT_NE(log.Text().find("After Simplify: " + std::string(c.summary) + "\n"), std::string::npos)
        << log.Text();
}

INSTANTIATE_TEST_SUITE_P(TtfConversion, Simplification, testing::ValuesIn(TtfCases()), casenames::NamedBy<&TtfCase::name>());

using Converter = ProError (*)(const TTF_GlyphData *, int, ProArray *);

// Both converters share one signature, so the same test body can run on either.
struct ConverterCase {
    const char *name;
    Converter convert;
};

void PrintTo(const ConverterCase &c, std::ostream *os)
{
    *os << c.name;
}

class Converters : public testing::TestWithParam<ConverterCase> {};

// With no contour at all even the log heading is left out. This differs from a glyph whose
// contours make no entity: there the line-font converter still logs its heading with an empty
// list.
TEST_P(Converters, NoContourMakesNothingAndLogsNothing)
{
    Converter convert = GetParam().convert;
    Outline empty{};
    EntArray a;
    LogCapture log;
    EXPECT_EQ(convert(empty.g(), B_SPLINE_PRESNOST, &a.array), PRO_TK_NO_ERROR);
    EXPECT_EQ(a.Size(), 0);
    EXPECT_EQ(log.Text(), "");
}

INSTANTIATE_TEST_SUITE_P(Conversion, Converters,
                         testing::Values(ConverterCase{"TrueType", TTF_GlyphData_to_Pro2dEntdefArray},
                                         ConverterCase{"LineFont", LineF_GlyphData_to_Pro2dEntdefArray}),
                         casenames::NamedBy<&ConverterCase::name>());

TEST(TtfConversion, LeadingControlPointsEndTheClosingSpline)
{
    // The contour starts with two controls, so the conversion begins at the first on-curve point,
    // (0,0). The skipped controls then belong to the spline that runs from (100,100) back to that
    // point.
    Outline o{{{10, 100, 0}, {0, 50, 0}, {0, 0, 1}, {100, 0, 1}, {100, 100, 1}}};
    EntArray a;
    LogCapture log;
    ASSERT_EQ(TTF_GlyphData_to_Pro2dEntdefArray(o.g(), B_SPLINE_PRESNOST, &a.array), PRO_TK_NO_ERROR);
    // Each ! is one of the control points at the contour's start; the two lines and the closing
    // spline follow.
    EXPECT_EQ(log.Text(), "\n0 ! ! l l s \nAfter Simplify: l l s0 \n");
    ASSERT_EQ(a.Size(), 3);
    ExpectPoint(Line(a[0])->end1, 0, 0);
    const Pro2dSplinedef *s = Spline(a[2]);
    ASSERT_EQ(s->n_points, 7);  // 100,100 -> control 10,100 -> implied -> control 0,50 -> 0,0
    ExpectPoint(s->point_arr[0], 100, 100);
    // Midpoint of the controls (10,100) and (0,50).
    ExpectPoint(s->point_arr[3], 5, 75);
    ExpectPoint(s->point_arr[6], 0, 0);
}

TEST(TtfConversion, SingleOnCurvePointStartsAndEndsItsSpline)
{
    // The one on-curve point is used as both start and end, which makes a run of 5 points and so 3
    // * 5 - 5 = 10 samples.
    Outline o{{{0, 0, 1}, {100, 100, 0}, {0, 200, 0}, {-100, 100, 0}}};
    EntArray a;
    LogCapture log;
    ASSERT_EQ(TTF_GlyphData_to_Pro2dEntdefArray(o.g(), B_SPLINE_PRESNOST, &a.array), PRO_TK_NO_ERROR);
    ASSERT_EQ(a.Size(), 1);
    const Pro2dSplinedef *s = Spline(a[0]);
    ASSERT_EQ(s->n_points, 10);
    ExpectPoint(s->point_arr[0], 0, 0);
    ExpectPoint(s->point_arr[3], 50, 150);
    ExpectPoint(s->point_arr[6], -50, 150);
    ExpectPoint(s->point_arr[9], 0, 0);
    // The ends meet but turn by 90 degrees: the spline leaves towards (100,100) and comes back
    // from (-100,100), so it carries no tangency mark.
    EXPECT_EQ(s->tangency_type, 0);
}

TEST(TtfConversion, ControlPointsOnlyStartAtTheImpliedPoint)
{
    // With no point on the curve, the run starts and ends at (50,0), halfway between the first two
    // controls. The two ends and four controls make 6 points, so 3 * 6 - 5 = 13 samples.
    Outline o{{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}};
    EntArray a;
    LogCapture log;
    ASSERT_EQ(TTF_GlyphData_to_Pro2dEntdefArray(o.g(), B_SPLINE_PRESNOST, &a.array), PRO_TK_NO_ERROR);
    EXPECT_EQ(log.Text(), "\n0 ! ! ! ! s \nAfter Simplify: s0 \n");
    ASSERT_EQ(a.Size(), 1);
    const Pro2dSplinedef *s = Spline(a[0]);
    ASSERT_EQ(s->n_points, 13);
    // Midpoints of neighbouring controls in order, with the starting one repeated at the end; they
    // fall on every third sample.
    const double knots[5][2] = {{50, 0}, {100, 50}, {50, 100}, {0, 50}, {50, 0}};
    for (int i = 0; i < 5; i++)
        ExpectPoint(s->point_arr[3 * i], knots[i][0], knots[i][1]);

    // Two control points: two arcs from the implied point back to it.
    Outline two{{{0, 0, 0}, {100, 0, 0}}};
    EntArray b;
    ASSERT_EQ(TTF_GlyphData_to_Pro2dEntdefArray(two.g(), B_SPLINE_PRESNOST, &b.array), PRO_TK_NO_ERROR);
    ASSERT_EQ(b.Size(), 1);
    // Start, two controls and end are 4 points, so 3 * 4 - 5 = 7 samples.
    EXPECT_EQ(Spline(b[0])->n_points, 7);
}

// End indexes that fall back, point past the glyph's last point, or leave a single point.
struct EndsCase {
    // Index of the last point of each contour, in contour order. A contour starts one past the
    // previous end, even where that end went backwards.
    std::vector<int32_t> ends;
    // Number of entities left for the whole glyph.
    int entities;
};

// "Ends3_1_7": the end indexes.
std::string EndsCaseName(const testing::TestParamInfo<EndsCase> &info)
{
    std::string words = "ends";
    for (int32_t e : info.param.ends)
        words += " " + std::to_string(e);
    // gtest accepts only letters, digits and underscores in the names of parameterized tests, and
    // they must differ within a suite.
    return casenames::Identifier(words);
}

void PrintTo(const EndsCase &c, std::ostream *os)
{
    *os << EndsCaseName(testing::TestParamInfo<EndsCase>(c, 0));
}

class ContourEnds : public testing::TestWithParam<EndsCase> {};

TEST_P(ContourEnds, OutOfOrderReadNothingOutside)
{
    EndsCase c = GetParam();
    // Ten points exist in every case, also where the last end index says 3. Reading too far
    // therefore stays inside the vector and shows up as a wrong entity count.
    std::vector<TTF_POINT> pts;
    // Walks round the square (0,0), (0,100), (100,100), (100,0) again and again. No two
    // neighbouring sides are collinear, so nothing merges and a contour of k points, with k at
    // least 2, gives k lines.
    for (int i = 0; i < 10; i++)
        pts.push_back(TTF_POINT{(i % 4 < 2) ? 0 : 100, (i % 4 == 1 || i % 4 == 2) ? 100 : 0, 1});
    TTF_GlyphData g{};
    g.numEndPts = (int32_t)c.ends.size();
    // The glyph data merely points into c and pts, so both must outlive the conversion.
    g.endPts = c.ends.data();
    g.points = pts.data();
    EntArray a;
    LogCapture log;
    EXPECT_EQ(TTF_GlyphData_to_Pro2dEntdefArray(&g, B_SPLINE_PRESNOST, &a.array), PRO_TK_NO_ERROR);
    EXPECT_EQ(a.Size(), c.entities);
}

// For ends 3, 1, 7 the contours are 0..3 with 4 lines, 4..1 with none, and 2..7 with 6. For 0, 3
// the first has a single point and 1..3 gives 3 lines.
INSTANTIATE_TEST_SUITE_P(TtfConversion, ContourEnds,
                         testing::ValuesIn(std::vector<EndsCase>{
                             {{3, 1, 7}, 4 + 6},  // the second contour runs backwards: nothing; the third is 2..7
                             {{3, 9}, 4 + 6},
                             {{0, 3}, 3},         // a single point makes nothing
                             {{9, 3}, 0},         // the first end lies past the glyph's last point (3)
                             {{4, 3}, 0},         // the first end is the glyph's point count: one past its last point
                         }),
                         EndsCaseName);

// The angle between the two legs of a joint, and whether it is smooth and collinear.
struct ThresholdCase {
    // The turn at the joint: 0 goes straight on and 180 doubles back.
    double degrees;
    int smooth;
    int collinear;
};

void PrintTo(const ThresholdCase &c, std::ostream *os)
{
    *os << c.degrees << " degrees";
}

class JointAngles : public testing::TestWithParam<ThresholdCase> {};

// Tests the same joint in two forms, as three TrueType points and as two line entities.
TEST_P(JointAngles, SmoothAndCollinearThresholds)
{
    auto deg = [](double d) { return d * M_PI / 180; };
    const ThresholdCase &c = GetParam();
    // The long leg keeps the error of rounding to whole units below a thousandth of a degree, far
    // less than the 0.1 degree by which the cases miss the limits.
    int x = (int)std::lround(100000 * std::cos(deg(c.degrees)));
    int y = (int)std::lround(100000 * std::sin(deg(c.degrees)));
    TTF_POINT prev{-100000, 0, 1}, joint{0, 0, 1}, next{x, y, 1};
    EXPECT_EQ(TTF_IsSmoothJoint(&prev, &joint, &next), c.smooth) << c.degrees;
    Pro2dLinedef *a = vyxtest::MakeLine(-100000, 0, 0, 0);
    Pro2dLinedef *b = vyxtest::MakeLine(0, 0, x, y);
    EXPECT_EQ(ZOK_Pro2dLinedefCollinear(a, b), c.collinear) << c.degrees;
    // These lines are in no EntArray, so they are freed by hand. The checks above are EXPECTs, so
    // this is reached after a mismatch too.
    ZOK_Pro2dEntdefFree((Pro2dEntdef *)a);
    ZOK_Pro2dEntdefFree((Pro2dEntdef *)b);
}

// The cases close in on both limits: collinear ends between 3.9 and 4.1 degrees, smooth between
// 4.9 and 5.1. Doubling back at 180 degrees is neither.
INSTANTIATE_TEST_SUITE_P(TtfJoints, JointAngles,
                         testing::ValuesIn(std::vector<ThresholdCase>{
                             {0, 1, 1}, {3.9, 1, 1}, {4.1, 1, 0}, {4.9, 1, 0}, {5.1, 0, 0}, {90, 0, 0}, {180, 0, 0}}),
                         [](const testing::TestParamInfo<ThresholdCase> &info) {
                             return casenames::Identifier(casenames::Number(info.param.degrees) + " degrees");
                         });

TEST(TtfJoints, ZeroLengthLegsAndExtremeCoordinates)
{
    TTF_POINT p{5, 5, 1};
    TTF_POINT q{10, 5, 1};
    EXPECT_EQ(TTF_IsSmoothJoint(&p, &p, &q), 0);  // a zero-length leg is never smooth
    // Extreme coordinates do not overflow.
    TTF_POINT lo{INT32_MIN, 0, 1}, mid{0, 0, 1}, hi{INT32_MAX, 0, 1};
    // From INT32_MIN to 0 is 2147483648, one more than a 32-bit int holds, so the differences have
    // to be taken in a wider type.
    EXPECT_EQ(TTF_IsSmoothJoint(&lo, &mid, &hi), 1);
}

// ---- Line fonts --------------------------------------------------------------------------

struct LineCase {
    const char *name;
    Outline outline;
    // The entities as first built come before the heading, and the simplified and sorted ones
    // after it. Here lines carry a digit too: 1 marks a smooth joint at the start, 2 one at the
    // end.
    const char *log;  // the whole log of the conversion
};

void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << c.name;
}

// Unlike TrueType contours, strokes stay open: three on-curve points give two lines, with no
// closing one. A rise of 3 over 100 is 1.7 degrees and merges; 10 over 100 is 5.7 degrees and
// doesn't.
std::vector<LineCase> LineCases()
{
    return {
        {"three points within 5 degrees become one line", Outline{{{0, 0, 1}, {100, 0, 1}, {200, 3, 1}}},
         "l l \nAfter Simplify & Sort: l0 \n"},
        {"first point off-curve begins with a line", Outline{{{0, 0, 0}, {100, 0, 1}, {200, 100, 1}}},
         "l l \nAfter Simplify & Sort: l0 l0 \n"},
        {"strokes meeting at 5.7 degrees stay", Outline{{{0, 0, 1}, {100, 0, 1}}, {{100, 0, 1}, {200, 10, 1}}},
         "l l \nAfter Simplify & Sort: l0 l0 \n"},
        {"line into spline gets tangency marks", Outline{{{0, 0, 1}, {100, 0, 1}, {200, 0, 0}, {200, 100, 1}}},
         "l s \nAfter Simplify & Sort: l2 s1 \n"},
        {"points after the last on-curve point make nothing", Outline{{{0, 0, 1}, {100, 0, 1}, {200, 50, 0}}},
         "l \nAfter Simplify & Sort: l0 \n"},
        {"a single point makes nothing", Outline{{{0, 0, 1}}, {{5, 5, 0}, {9, 9, 0}}},
         "\nAfter Simplify & Sort: \n"},
        {"two splines meeting smoothly at both ends close",
         Outline{{{100, 0, 1}, {100, 100, 0}, {-100, 100, 0}, {-100, 0, 1}},
                 {{-100, 0, 1}, {-100, -100, 0}, {100, -100, 0}, {100, 0, 1}}},
         "s s \nAfter Simplify & Sort: s0 \n"},
    };
}

class Strokes : public testing::TestWithParam<LineCase> {};

// Comparing the whole log pins down both the order in which entities are built and the order after
// sorting.
TEST_P(Strokes, LogTheEntitiesOfTheTable)
{
    LineCase c = GetParam();
    SCOPED_TRACE(c.name);
    EntArray a;
    LogCapture log;
    ASSERT_EQ(LineF_GlyphData_to_Pro2dEntdefArray(c.outline.g(), B_SPLINE_PRESNOST, &a.array), PRO_TK_NO_ERROR);
    EXPECT_EQ(log.Text(), c.log);
}

INSTANTIATE_TEST_SUITE_P(LineFontConversion, Strokes, testing::ValuesIn(LineCases()), casenames::NamedBy<&LineCase::name>());

// Merging can turn a stroke round, and the summary doesn't show that, so each block checks the end
// points as well.
TEST(LineFontConversion, MergedStrokesRunTheWayTheRulesSay)
{
    {
        // Both segments reversed (join flags 9): the merged line runs from the third point to
        // the first.
        Outline o{{{0, 0, 1}, {100, 0, 1}, {200, 3, 1}}};
        EntArray a;
        LogCapture log;
        ASSERT_EQ(LineF_GlyphData_to_Pro2dEntdefArray(o.g(), B_SPLINE_PRESNOST, &a.array), PRO_TK_NO_ERROR);
        ASSERT_EQ(a.Size(), 1);
        // The points were given from (0,0) to (200,3), so end1 at (200,3) shows that the merged
        // line is reversed.
        ExpectPoint(Line(a[0])->end1, 200, 3);
        ExpectPoint(Line(a[0])->end2, 0, 0);
    }
    {
        // Starts on starts (join flags 5): the later stroke is reversed and the earlier appended.
        Outline o{{{100, 0, 1}, {0, 0, 1}}, {{100, 0, 1}, {200, 0, 1}}};
        EntArray a;
        LogCapture log;
        ASSERT_EQ(LineF_GlyphData_to_Pro2dEntdefArray(o.g(), B_SPLINE_PRESNOST, &a.array), PRO_TK_NO_ERROR);
        ASSERT_EQ(a.Size(), 1);
        // The later stroke, reversed, runs from 200 to 100 and the earlier one from 100 to 0,
        // which leaves a line from 200 to 0.
        ExpectPoint(Line(a[0])->end1, 200, 0);
        ExpectPoint(Line(a[0])->end2, 0, 0);
    }
    {
        // Two splines closing a loop (join flags 25): one spline that ends where it starts.
        Outline o{{{100, 0, 1}, {100, 100, 0}, {-100, 100, 0}, {-100, 0, 1}},
                  {{-100, 0, 1}, {-100, -100, 0}, {100, -100, 0}, {100, 0, 1}}};
        EntArray a;
        LogCapture log;
        ASSERT_EQ(LineF_GlyphData_to_Pro2dEntdefArray(o.g(), B_SPLINE_PRESNOST, &a.array), PRO_TK_NO_ERROR);
        ASSERT_EQ(a.Size(), 1);
        const Pro2dSplinedef *s = Spline(a[0]);
        // Each arc is a run of 4 points with 7 samples. The sample at the joint is kept once, so 7
        // + 7 - 1 = 13.
        EXPECT_EQ(s->n_points, 13);
        ExpectPoint(s->point_arr[0], s->point_arr[12][0], s->point_arr[12][1]);
    }
    {
        // A line meeting a spline smoothly: nothing merges, the spline's end at the joint is
        // marked.
        Outline o{{{100, 0, 1}, {200, 0, 0}, {200, 100, 1}}, {{0, 0, 1}, {100, 0, 1}}};
        EntArray a;
        LogCapture log;
        ASSERT_EQ(LineF_GlyphData_to_Pro2dEntdefArray(o.g(), B_SPLINE_PRESNOST, &a.array), PRO_TK_NO_ERROR);
        EXPECT_EQ(log.Text(), "s l \nAfter Simplify & Sort: l2 s1 \n");
        ASSERT_EQ(a.Size(), 2);
        EXPECT_EQ(a[0]->type, ENTTYPE_LINE);
        // The spline starts at (100,0), where the line ends, so its start is marked, and the line
        // has 2 for its end.
        EXPECT_EQ(Spline(a[1])->tangency_type, 1);
    }
}

TEST(LineFontConversion, SortPutsLinesFirstThenByFlags)
{
    // Strokes in scrambled order: a lone spline, a lone line, a spline after a line, that line,
    // a spline into a line that continues into another spline, and that last spline.
    Outline o{{{2000, 0, 1}, {2050, 50, 0}, {2100, 0, 1}},
              {{1000, 0, 1}, {1000, 100, 1}},
              {{600, 0, 1}, {700, 0, 0}, {700, 100, 1}},
              {{500, 0, 1}, {600, 0, 1}},
              {{-100, 100, 1}, {-100, 0, 0}, {0, 0, 1}},
              {{0, 0, 1}, {100, 0, 1}},
              {{100, 0, 1}, {200, 0, 0}, {200, 100, 1}}};
    EntArray a;
    LogCapture log;
    ASSERT_EQ(LineF_GlyphData_to_Pro2dEntdefArray(o.g(), B_SPLINE_PRESNOST, &a.array), PRO_TK_NO_ERROR);
    std::string text = log.Text();
    // If the heading were missing, find would give npos and substr would throw, which fails the
    // test.
    std::string sorted = text.substr(text.find("After Simplify & Sort: "));
    ASSERT_EQ(a.Size(), 7);
    // Lines: flags 3, then 2, then 0; splines: one flagged end before none.
    EXPECT_EQ(sorted.substr(0, 32), "After Simplify & Sort: l3 l2 l0 ");
    // The lone spline comes last. The order among the three flagged splines is not checked.
    EXPECT_EQ(sorted.substr(sorted.size() - 4), "s0 \n");
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(a[i]->type, ENTTYPE_LINE);
    for (int i = 3; i < 7; i++)
        EXPECT_EQ(a[i]->type, ENTTYPE_SPLINE);
    // The line from (0,0) to (100,0) has a spline at both ends, which puts it first.
    ExpectPoint(ZOK_Pro2dEntdefStartPoint(a[0]), 0, 0);
}

// Takes the points in stroke order: start, the point after it, the point before the end, and the
// end. For a straight line the middle two are the opposite ends. The flags start at 0.
LineF_TanData Tan(double sx, double sy, double ax, double ay, double bx, double by, double ex, double ey)
{
    LineF_TanData t{};
    t.start[0] = sx;
    t.start[1] = sy;
    t.after_start[0] = ax;
    t.after_start[1] = ay;
    t.before_end[0] = bx;
    t.before_end[1] = by;
    t.end[0] = ex;
    t.end[1] = ey;
    return t;
}

// ti placed against tj, which runs from (0,0) to (10,0) straight.
struct JoinCase {
    const char *what;
    LineF_TanData ti;
    // Sum of the ends that meet smoothly: 1 for ti's start, 2 for ti's end, 4 for tj's start and 8
    // for tj's end. So 9 is ti's start on tj's end. A loop adds 16.
    int flags;
};

void PrintTo(const JoinCase &c, std::ostream *os)
{
    *os << c.what;
}

class Placings : public testing::TestWithParam<JoinCase> {};

// Smooth means that one could run through the joint without turning. Two strokes that share a
// start must therefore leave it in opposite directions, as in the row with 5, where ti goes left
// and tj goes right.
TEST_P(Placings, JoinFlagsTable)
{
    JoinCase c = GetParam();
    const LineF_TanData tj = Tan(0, 0, 10, 0, 0, 0, 10, 0);
    EXPECT_EQ(LineF_TanDataJoinFlags(&c.ti, &tj), c.flags);
}

INSTANTIATE_TEST_SUITE_P(LineFontJoins, Placings,
                         testing::ValuesIn(std::vector<JoinCase>{
                             {"apart", Tan(20, 0, 30, 0, 20, 0, 30, 0), 0},
                             {"start on start, continuing backwards", Tan(0, 0, -10, 0, 0, 0, -10, 0), 5},
                             {"end on start", Tan(-10, 0, 0, 0, -10, 0, 0, 0), 6},
                             {"start on end", Tan(10, 0, 20, 0, 10, 0, 20, 0), 9},
                             {"end on end", Tan(20, 0, 10, 0, 20, 0, 10, 0), 10},
                             {"both ends meet, but at right angles", Tan(0, 0, -5, 5, 10, 5, 10, 0), 0},
                             {"start on start at 90 degrees, end elsewhere", Tan(0, 0, 0, 1, 0, 0, -10, 0), 0},
                         }),
                         casenames::NamedBy<&JoinCase::what>());

TEST(LineFontJoins, JoinFlagsOfALoop)
{
    // A loop: two arcs meeting smoothly at both ends.
    const LineF_TanData up = Tan(0, 0, 0, 10, 10, 10, 10, 0);       // from (0,0) over the top
    const LineF_TanData down = Tan(0, 0, 0, -10, 10, -10, 10, 0);   // the same ends, under
    // Start lies on start and end on end, but just the start pair is reported: 1 + 4, plus 16 for
    // the loop.
    EXPECT_EQ(LineF_TanDataJoinFlags(&up, &down), 21);
    const LineF_TanData back = Tan(10, 0, 10, -10, 0, -10, 0, 0);   // from (10,0) under to (0,0)
    // up's start lies on back's end, so 1 + 8, plus 16 for the loop.
    EXPECT_EQ(LineF_TanDataJoinFlags(&up, &back), 25);
}

// The second leg starts at c and turns by degrees from the first, which ends at (0, 0).
struct SmoothEndsCase {
    // Where the second leg begins; the first leg ends at the origin, so this is also the gap
    // between them.
    double c[2];
    double degrees;
    int result;
};

void PrintTo(const SmoothEndsCase &c, std::ostream *os)
{
    *os << c.degrees << " " << c.c[0];
}

class SecondLegs : public testing::TestWithParam<SmoothEndsCase> {};

TEST_P(SecondLegs, SmoothEndsNeedEqualPointsAndLessThanFiveDegrees)
{
    auto deg = [](double d) { return d * M_PI / 180; };
    const SmoothEndsCase &c = GetParam();
    const double a[2] = {-10, 0}, b[2] = {0, 0};
    // The second leg is 10 long and starts at c. The first runs along the x axis, so this angle is
    // the turn between them.
    double d[2] = {c.c[0] + 10 * std::cos(deg(c.degrees)), c.c[1] + 10 * std::sin(deg(c.degrees))};
    EXPECT_EQ(LineF_EndsJoinSmoothly(a, b, c.c, d), c.result) << c.degrees << " " << c.c[0];
}

// A gap of 0.9e-6 still counts as the same point and 1e-6 no longer does, so the tolerance is a
// strict less-than. The turn must stay below 5 degrees.
INSTANTIATE_TEST_SUITE_P(LineFontJoins, SecondLegs,
                         testing::ValuesIn(std::vector<SmoothEndsCase>{
                             {{0, 0}, 0, 1},
                             {{0, 0}, 4.9, 1},
                             {{0, 0}, 5.1, 0},
                             {{0.9e-6, 0}, 0, 1},
                             {{1e-6, 0}, 0, 0},
                             {{5, 0}, 0, 0},
                         }),
                         [](const testing::TestParamInfo<SmoothEndsCase> &info) {
                             const SmoothEndsCase &c = info.param;
                             // Three rows share a start and four share the angle 0, so both go
                             // into the name to keep it unique.
                             return casenames::Identifier("from " + casenames::Number(c.c[0]) + " " + casenames::Number(c.c[1]) +
                                                          " at " + casenames::Number(c.degrees) + " degrees");
                         });

TEST(LineFontJoins, SmoothEndsNeedALegOfSomeLength)
{
    const double a[2] = {-10, 0}, b[2] = {0, 0};
    const double same[2] = {0, 0};
    // The second leg starts exactly at b, so the 0 can't come from a gap: a leg without length has
    // no direction to compare.
    EXPECT_EQ(LineF_EndsJoinSmoothly(same, b, b, a), 0);  // zero-length leg
}

struct ReverseCase {
    // Bit 1 marks the start and bit 2 the end, so reversing swaps 1 and 2 and leaves 0 and 3 as
    // they are.
    int flags, reversed;
};

void PrintTo(const ReverseCase &c, std::ostream *os)
{
    *os << "flags " << c.flags;
}

class TanDataReverse : public testing::TestWithParam<ReverseCase> {};

TEST_P(TanDataReverse, SwapsTheEndsAndTheirFlags)
{
    const ReverseCase &c = GetParam();
    // Eight different numbers, so that any mix-up of points or of x and y shows.
    LineF_TanData t = Tan(1, 2, 3, 4, 5, 6, 7, 8);
    t.flags = c.flags;
    LineF_TanDataReverse(&t);
    EXPECT_EQ(t.flags, c.reversed);
    ExpectPoint(t.start, 7, 8);
    ExpectPoint(t.after_start, 5, 6);
    ExpectPoint(t.before_end, 3, 4);
    ExpectPoint(t.end, 1, 2);
}

INSTANTIATE_TEST_SUITE_P(LineFontJoins, TanDataReverse,
                         testing::ValuesIn(std::vector<ReverseCase>{{0, 0}, {1, 2}, {2, 1}, {3, 3}}),
                         [](const testing::TestParamInfo<ReverseCase> &info) {
                             return "Flags" + std::to_string(info.param.flags);
                         });

struct JoinedCase {
    // The joined flags take the start bit (1) from fi and the end bit (2) from fj. For example 3
    // and 0 give 1, and 2 and 1 give 0, since both of those marks sat at the joint.
    int fi, fj, joined;
};

void PrintTo(const JoinedCase &c, std::ostream *os)
{
    *os << "flags " << c.fi << " and " << c.fj;
}

class TanDataJoin : public testing::TestWithParam<JoinedCase> {};

TEST_P(TanDataJoin, KeepsTheOuterEndsAndTheirFlags)
{
    const JoinedCase &j = GetParam();
    LineF_TanData ti = Tan(0, 0, 1, 1, 2, 2, 3, 3);
    // tj starts at (3,3), where ti ends. The result is written into ti, and the two points next to
    // the joint drop out.
    LineF_TanData tj = Tan(3, 3, 4, 4, 5, 5, 6, 6);
    ti.flags = j.fi;
    tj.flags = j.fj;
    LineF_TanDataJoin(&ti, &tj);
    EXPECT_EQ(ti.flags, j.joined);
    ExpectPoint(ti.start, 0, 0);
    ExpectPoint(ti.after_start, 1, 1);
    ExpectPoint(ti.before_end, 5, 5);
    ExpectPoint(ti.end, 6, 6);
}

INSTANTIATE_TEST_SUITE_P(LineFontJoins, TanDataJoin,
                         testing::ValuesIn(std::vector<JoinedCase>{{0, 2, 2}, {1, 2, 3}, {3, 0, 1}, {2, 1, 0}, {1, 1, 1}}),
                         [](const testing::TestParamInfo<JoinedCase> &info) {
                             return "Flags" + std::to_string(info.param.fi) + "And" + std::to_string(info.param.fj);
                         });

TEST(LineFontJoins, TanDataFlagSet)
{
    LineF_TanData t = Tan(0, 0, 0, 0, 0, 0, 0, 0);
    // A second flag is added to the first instead of replacing it: 2 and then 1 give 3.
    LineF_TanDataFlagSet(&t, 2);
    LineF_TanDataFlagSet(&t, 1);
    EXPECT_EQ(t.flags, 3);
}

// Entity a against entity b, each with the tandata flags given.
struct SortCase {
    int a, b;
    int fa, fb;
    // 1 when a has to come before b. A tie gives 0 in either order.
    int result;
};

void PrintTo(const SortCase &c, std::ostream *os)
{
    *os << c.a << " " << c.b << " " << c.fa << " " << c.fb;
}

class EntityPairs : public testing::TestWithParam<SortCase> {};

TEST_P(EntityPairs, SortBeforeRules)
{
    const SortCase &c = GetParam();
    // Entities: 0 line, 1 line, 2 spline, 3 line; their tandata flags vary per case.
    EntArray ents;
    ents.Add((Pro2dEntdef *)vyxtest::MakeLine(0, 0, 10, 0));
    ents.Add((Pro2dEntdef *)vyxtest::MakeLine(10, 0, 20, 0));
    ents.Add((Pro2dEntdef *)vyxtest::MakeSpline({{20, 0}, {25, 5}, {30, 0}}));
    ents.Add((Pro2dEntdef *)vyxtest::MakeLine(10, 0, 10, 10));
    LineF_TanData *tan = nullptr;
    ASSERT_EQ(ProArrayAlloc(4, sizeof(LineF_TanData), 1, (ProArray *)&tan), PRO_TK_NO_ERROR);
    // Just the flags are filled in; the end points of these records stay unset, so the comparison
    // must take its points from the entities.
    for (int i = 0; i < 4; i++)
        tan[i].flags = 0;
    tan[c.a].flags = c.fa;
    tan[c.b].flags = c.fb;
    // An EXPECT rather than an ASSERT, so that the array below is freed after a mismatch too.
    EXPECT_EQ(LineF_SortBefore(c.a, c.b, tan, (P_Pro2dEntdef *)ents.array), c.result)
        << c.a << " " << c.b << " " << c.fa << " " << c.fb;
    ProArrayFree((ProArray *)&tan);
}

// "0Flags0Before2Flags3": entity a and its flags, entity b and its flags.
INSTANTIATE_TEST_SUITE_P(LineFontJoins, EntityPairs,
                         testing::ValuesIn(std::vector<SortCase>{
                             {0, 2, 0, 3, 1},  // a line before a spline, whatever the flags
                             {2, 0, 3, 0, 0},
                             {0, 1, 3, 3, 0},  // b's flags 3
                             {0, 1, 3, 1, 1},
                             {0, 1, 0, 1, 0},
                             {0, 1, 1, 0, 1},
                             // Lines with one flagged end: more entity ends on a's flagged end wins.
                             {1, 0, 1, 1, 1},  // (10,0) is an end of lines 0, 1 and 3; (0,0) only of line 0
                             {0, 1, 1, 1, 0},
                             {0, 1, 2, 1, 0},  // (10,0) against (10,0): a tie
                         }),
                         [](const testing::TestParamInfo<SortCase> &info) {
                             const SortCase &c = info.param;
                             // The same pair of entities appears in several rows, so the flags are
                             // needed to tell the names apart.
                             return casenames::Identifier(std::to_string(c.a) + " flags " + std::to_string(c.fa) + " before " +
                                                          std::to_string(c.b) + " flags " + std::to_string(c.fb));
                         });

}  // namespace
