// The direction sample (its curves, scale, placement on a plane and on a reversed face, Flip,
// removal, a pick that cannot be examined, a class left over by a failed delete) and the
// preview (one object per character, the curve conversion of lines, arcs and splines, a
// second preview replacing the first, early ends that leave nothing behind, a section whose
// place cannot be read), each with every host call failing in turn.

#include "ui_test_util.h"

#include <cmath>
#include <limits>

using namespace uitest;

namespace {

// The names under which the host holds the two object classes. The tests pass them to Objects and
// ClassExists to tell sample and preview apart.
const char kFlip[] = EXTCLASS_FLIPTEXT_NAME;
const char kPreview[] = EXTCLASS_PREVIEWTEXT_NAME;

// Wraps the three entry points of the sample so that what they print is captured and, if asked
// for, handed to the test.
class Sample : public UiFixture {
protected:
    ProError Create(ProSelection sel, std::string *log = nullptr)
    {
        Capture out;
        ProError status = ExtFlipTextCreate(sel);
        // Read while the capture is still in scope, since it ends with this method.
        if (log != nullptr)
            *log = out.Text();
        return status;
    }
    ProError Flip()
    {
        Capture out;
        return ExtFlipTextFlip();
    }
    ProError Delete(std::string *log = nullptr)
    {
        Capture out;
        ProError status = ExtFlipTextDelete();
        if (log != nullptr)
            *log = out.Text();
        return status;
    }
    // The parameters are references to whole arrays, so a matrix of another size does not compile.
    // The tolerance takes up rounding in the computed axes.
    static void ExpectMatrix(const double (&got)[4][4], const double (&want)[4][4], const std::string &what)
    {
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++)
                EXPECT_NEAR(got[r][c], want[r][c], 1e-12) << what << " [" << r << "][" << c << "]";
    }
};

// ---- The ten curves --------------------------------------------------------------------------

struct CurveRow {
    // Decides how the other fields are read. For a line a and b are its ends; for an arc they are
    // its two axis vectors, and only then do centre and end_angle count.
    int kind;
    double a[3], b[3], centre[3], end_angle;
};

TEST_F(Sample, TenCurvesAsTheTableGives)
{
    // The last five records repeat the first five, moved by -3 in x. The arcs turn through about
    // 270, 70 and 170 degrees. The first arc starts at (1,2), where record 1 begins, and after 270
    // degrees about (1,1) it ends at (2,1), where record 0 begins.
    const CurveRow rows[FLIPTEXT_CURVES] = {
        {PRO_ENT_LINE, {2, 1, 0}, {2, 2.5, 0}, {}, 0},
        {PRO_ENT_LINE, {1, 2, 0}, {2, 2, 0}, {}, 0},
        {PRO_ENT_ARC, {0, 1, 0}, {-1, 0, 0}, {1, 1, 0}, 4.7123889803838},
        {PRO_ENT_ARC, {-1, 0, 0}, {0, -1, 0}, {3, 1, 0}, 1.2217304763958},
        {PRO_ENT_ARC, {1, 0, 0}, {0, 1, 0}, {1, 2.5, 0}, 2.9670597283898},
        {PRO_ENT_LINE, {-1, 1, 0}, {-1, 2.5, 0}, {}, 0},
        {PRO_ENT_LINE, {-2, 2, 0}, {-1, 2, 0}, {}, 0},
        {PRO_ENT_ARC, {0, 1, 0}, {-1, 0, 0}, {-2, 1, 0}, 4.7123889803838},
        {PRO_ENT_ARC, {-1, 0, 0}, {0, -1, 0}, {0, 1, 0}, 1.2217304763958},
        {PRO_ENT_ARC, {1, 0, 0}, {0, 1, 0}, {-2, 2.5, 0}, 2.9670597283898},
    };
    ProCurvedata curves[FLIPTEXT_CURVES];
    // A field that the init leaves unset then reads as zero instead of whatever was on the stack.
    std::memset(curves, 0, sizeof curves);
    ExtFlipTextCurvesInit(curves);
    for (int k = 0; k < FLIPTEXT_CURVES; k++) {
        const CurveRow &r = rows[k];
        // ProCurvedata is a union, so the type must be right before the line or arc member is
        // read; hence the ASSERT.
        ASSERT_EQ(curves[k].type, r.kind) << "record " << k;
        for (int c = 0; c < 3; c++) {
            if (r.kind == PRO_ENT_LINE) {
                EXPECT_EQ(curves[k].line.end1[c], r.a[c]) << "record " << k;
                EXPECT_EQ(curves[k].line.end2[c], r.b[c]) << "record " << k;
            } else {
                EXPECT_EQ(curves[k].arc.vector1[c], r.a[c]) << "record " << k;
                EXPECT_EQ(curves[k].arc.vector2[c], r.b[c]) << "record " << k;
                EXPECT_EQ(curves[k].arc.origin[c], r.centre[c]) << "record " << k;
            }
        }
        if (r.kind == PRO_ENT_ARC) {
            // An arc starts at its first vector, so the start angle stays 0 and the end angle is
            // the whole sweep. The comparison is exact because the values are constants, not
            // results.
            EXPECT_EQ(curves[k].arc.start_angle, 0.0) << "record " << k;
            EXPECT_EQ(curves[k].arc.end_angle, r.end_angle) << "record " << k;
            EXPECT_EQ(curves[k].arc.radius, 1.0) << "record " << k;
        }
    }
}

// ---- Scale -----------------------------------------------------------------------------------

struct ScaleCase {
    const char *name;
    // view is the length of the first column of the view matrix, window the first factor of the
    // window matrix, and scale the result expected from the two.
    double view, window, scale;
};

// The case's name, for the test listing.
void PrintTo(const ScaleCase &c, std::ostream *os)
{
    *os << c.name;
}

class SampleScale : public Sample, public testing::WithParamInterface<ScaleCase> {};

TEST_P(SampleScale, FromTheViewAndWindowFactors)
{
    const ScaleCase &c = GetParam();
    auto &d = vyx::host::display();
    // Starts both matrices from identity, so that just the entries set below differ from it.
    for (int r = 0; r < 4; r++)
        for (int k = 0; k < 4; k++)
            d.view[r][k] = d.window[r][k] = r == k ? 1.0 : 0.0;
    // A view whose first column has the length c.view, not along an axis.
    d.view[0][0] = c.view * 0.6;
    // 0.6 and 0.8 give a column of length 1 times c.view. Code that read only the first entry
    // would see 1.2 for a view of 2 and, with a window of 0.5, arrive at about 33.3 instead of 20.
    d.view[1][0] = c.view * 0.8;
    d.window[0][0] = c.window;
    std::string log;
    ASSERT_EQ(Create(Plane("FRONT"), &log), PRO_TK_NO_ERROR);
    auto objs = Objects(kFlip);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_NEAR(objs[0]->data.scale, c.scale, 1e-9);
    // The log prints the scale with six decimals, so the expected line is formatted in the same
    // way.
    char line[64];
    std::snprintf(line, sizeof line, "scale = %f\n", c.scale);
    EXPECT_NE(log.find(line), std::string::npos) << log;
}

// The expected scale is 20 divided by the view length times the absolute window factor: 4 and -2
// give 20 / 8 = 2.5. Where that product is zero, infinite or not a number, the result is 20, as
// for a product of 1.
INSTANTIATE_TEST_SUITE_P(Factors, SampleScale,
                         testing::Values(ScaleCase{"Length2Window05", 2, 0.5, 20}, ScaleCase{"ViewDoubled", 4, 0.5, 10},
                                         ScaleCase{"WindowDoubled", 2, 1, 10}, ScaleCase{"HostDefault", 4, 1, 5},
                                         // A mirrored window: the size of its factor.
                                         ScaleCase{"WindowNegative", 2, -1, 10}, ScaleCase{"WindowMirrored", 2, -0.5, 20},
                                         ScaleCase{"WindowMirroredDoubled", 4, -2, 2.5},
                                         // No usable scale: that of identity matrices.
                                         ScaleCase{"WindowZero", 2, 0, 20}, ScaleCase{"ViewZero", 0, 1, 20},
                                         ScaleCase{"WindowNotANumber", 2, std::numeric_limits<double>::quiet_NaN(), 20},
                                         ScaleCase{"WindowInfinite", 2, -std::numeric_limits<double>::infinity(), 20}),
                         [](const testing::TestParamInfo<ScaleCase> &i) { return std::string(i.param.name); });

// ---- Placement, Flip, removal ------------------------------------------------------------------

TEST_F(Sample, PlacedAtThePickOnThePlaneWithItsAxes)
{
    std::string log;
    ASSERT_EQ(Create(Plane("BLOCK_FRONT"), &log), PRO_TK_NO_ERROR);
    auto objs = Objects(kFlip);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_TRUE(objs[0]->reusable);
    EXPECT_EQ(objs[0]->data.curves.size(), 10u);
    EXPECT_EQ(objs[0]->data.colour, PRO_COLOR_HIGHLITE);
    EXPECT_EQ(objs[0]->data.linestyle, PRO_LINESTYLE_SOLID);
    EXPECT_EQ(objs[0]->data.props, 1);
    // Rows 0 to 2 hold the axes of the text and row 3 its origin, which is the picked point.
    const double want[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {50, 25, 30, 1}};
    ExpectMatrix(objs[0]->data.trf, want, "placement");
    EXPECT_NE(log.find("Selected point: [ 50.000000, 25.000000, 30.000000 ]\n"), std::string::npos) << log;
    EXPECT_NE(log.find("vx: [ 1.000, 0.000, 0.000 ]\nvy: [ 0.000, 1.000, 0.000 ]\nvz: [ 0.000, 0.000, 1.000 ]\norient 1\n"),
              std::string::npos)
        << log;
    EXPECT_TRUE(ClassExists(kFlip));
    EXPECT_EQ(vyx::host::display().classes.at(kFlip), EXTCLASS_FLIPTEXT_TYPE);
    // Counts one repaint for the whole create, however many host calls it makes.
    EXPECT_EQ(vyx::host::display().repaints, 1);
}

// The host calls of a sample in their order: the scale, the class, the display data and its
// style, the plane and the pick, the placement set before the surface data goes, the curves,
// the owner, the object, the repaint.
TEST_F(Sample, CallsInTheirOrder)
{
    // The pick is made before the transcript is emptied, so the host calls it needs stay out of
    // the list.
    ProSelection sel = Plane("BLOCK_FRONT");
    vyx::host::transcript().clear();
    vyx::host::faults().clear();
    // Tracing covers only the create; the Delete at the end runs after the list is taken.
    vyx::host::faults().set_trace(true);
    ASSERT_EQ(Create(sel), PRO_TK_NO_ERROR);
    vyx::host::faults().set_trace(false);
    std::vector<std::string> calls;
    // The transcript holds entries of other kinds too, which are left out here.
    for (auto &e : vyx::host::transcript().entries())
        if (e.kind == "call")
            calls.push_back(e.text);
    // The class is made before the pick is examined, so a bad pick leaves a class behind. The
    // owner is asked for only once the display data is complete. Tests further down build on both
    // facts.
    const std::vector<std::string> want = {
        "ProViewMatrixGet",       "ProWindowCurrentMatrixGet", "ProExtobjClassCreate",  "ProDispdatAlloc",
        "ProDispdatScaleSet",     "ProDispdatColorSet",        "ProDispdatLinestyleSet", "ProDispdatPropsSet",
        "ProSelectionModelitemGet", "ProGeomitemToSurface",    "ProSurfaceDataGet",     "ProSelectionPoint3dGet",
        "ProMatrixInit",          "ProDispdatTrfSet",          "ProGeomitemdataFree",   "ProDispdatEntsSet",
        "ProMdlCurrentGet",       "ProMdlTypeGet",             "ProModelitemInit",      "ProExtobjCreate",
        "ProExtobjReusableSet",   "ProExtobjdataAdd",          "ProExtobjdataFree",     "ProWindowRepaint"};
    EXPECT_EQ(calls, want);
    Delete();
}

TEST_F(Sample, ReversedFaceTurnsTheFirstAxisAndTheNormalButLogsThemUnchanged)
{
    std::string log;
    ASSERT_EQ(Create(Plane("BLOCK_BACK"), &log), PRO_TK_NO_ERROR);
    auto objs = Objects(kFlip);
    ASSERT_EQ(objs.size(), 1u);
    // Two of the three axes change sign, so the system stays right-handed and the text reads
    // correctly from the other side of the block.
    const double want[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {50, 25, 0, 1}};
    ExpectMatrix(objs[0]->data.trf, want, "placement");
    // The axes are the same as in the log for the front face; only the orient value tells the two
    // apart.
    EXPECT_NE(log.find("vx: [ 1.000, 0.000, 0.000 ]\nvy: [ 0.000, 1.000, 0.000 ]\nvz: [ 0.000, 0.000, 1.000 ]\norient -1\n"),
              std::string::npos)
        << log;
}

TEST_F(Sample, FlipTurnsTheFirstAndThirdRowsAndTwoFlipsGiveItBack)
{
    ASSERT_EQ(Create(Plane("BLOCK_TOP")), PRO_TK_NO_ERROR);
    double first[4][4];
    // A copy is needed, because the matrix belongs to the live object and the Flip below changes
    // it.
    std::memcpy(first, Objects(kFlip)[0]->data.trf, sizeof first);
    ASSERT_EQ(Flip(), PRO_TK_NO_ERROR);
    double flipped[4][4];
    std::memcpy(flipped, Objects(kFlip)[0]->data.trf, sizeof flipped);
    // Row 1 and the origin in row 3 keep their sign, so the text turns half round its own second
    // axis and stays where it is.
    const double sign[4] = {-1, 1, -1, 1};
    // Compared exactly, since changing a sign involves no rounding.
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_EQ(flipped[r][c], sign[r] * first[r][c]) << r << "," << c;
    ASSERT_EQ(Flip(), PRO_TK_NO_ERROR);
    ExpectMatrix(Objects(kFlip)[0]->data.trf, first, "after two flips");
    // One repaint for the create and one for each of the two flips.
    EXPECT_EQ(vyx::host::display().repaints, 3);
    ExpectNothingUnreleased("flips");
}

TEST_F(Sample, DeleteRemovesObjectAndClassAndRepaints)
{
    ASSERT_EQ(Create(Plane("FRONT")), PRO_TK_NO_ERROR);
    std::string log;
    EXPECT_EQ(Delete(&log), PRO_TK_NO_ERROR);
    EXPECT_TRUE(Objects().empty());
    EXPECT_FALSE(ClassExists(kFlip));
    EXPECT_NE(log.find("Delete external text\nDelete class external text\n"), std::string::npos) << log;
    // The create made the first repaint and the delete the second.
    EXPECT_EQ(vyx::host::display().repaints, 2);
}

// ---- A pick that cannot be examined ------------------------------------------------------------

class SampleUnexamined : public Sample, public testing::WithParamInterface<const char *> {};

// Without the surface data, the picked point or the placement the sample shows nothing, and
// releases its display data and the surface data; a later Delete cleans the class.
TEST_P(SampleUnexamined, ShowsNothingAndHoldsNothing)
{
    // The parameter is the name of the host call that fails. Everything before it in the call
    // order still succeeds, so each case stops the sample one step later.
    vyx::host::faults().inject(GetParam(), PRO_TK_GENERAL_ERROR);
    ProError status = Create(Plane("FRONT"));
    EXPECT_NE(status, PRO_TK_NO_ERROR);
    EXPECT_TRUE(Objects().empty());
    EXPECT_EQ(vyx::host::faults().count("ProExtobjCreate"), 0);
    // No placement is set in any of these cases, not even when ProMatrixInit, the last call before
    // it, is the one that fails.
    EXPECT_EQ(vyx::host::faults().count("ProDispdatTrfSet"), 0);
    // The class was made before the pick was examined, so it has to be removed although no object
    // was shown.
    Delete();
    EXPECT_FALSE(ClassExists(kFlip));
    ExpectNothingUnreleased(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Calls, SampleUnexamined,
                         testing::Values("ProSelectionModelitemGet", "ProGeomitemToSurface", "ProSurfaceDataGet",
                                         "ProSelectionPoint3dGet", "ProMatrixInit"));

TEST_F(Sample, NoOwnerShowsNothing)
{
    // This call comes after scale, style, placement and curves are set, so the display data given
    // up here is fully filled.
    vyx::host::faults().inject("ProMdlCurrentGet", PRO_TK_GENERAL_ERROR);
    EXPECT_NE(Create(Plane("FRONT")), PRO_TK_NO_ERROR);
    EXPECT_EQ(vyx::host::faults().count("ProExtobjCreate"), 0);
    EXPECT_TRUE(Objects().empty());
    ExpectNothingUnreleased("owner");
}

// ---- A class left over by a failed delete --------------------------------------------------------

struct LeftOverCase {
    const char *name;
    const char *failing;  // the call of the delete that fails
};

// The case's name, for the test listing.
void PrintTo(const LeftOverCase &c, std::ostream *os)
{
    *os << c.name;
}

class SampleLeftOver : public Sample, public testing::WithParamInterface<LeftOverCase> {};

TEST_P(SampleLeftOver, NextSampleIsShownAndItsDeleteCleansUp)
{
    ASSERT_EQ(Create(Plane("FRONT")), PRO_TK_NO_ERROR);
    vyx::host::faults().inject(GetParam().failing, PRO_TK_GENERAL_ERROR);
    // The status is not checked, as this delete is meant to fail part of the way through.
    Delete();
    vyx::host::faults().clear();
    // Whatever the failed delete left, the next create shows one sample, the new one.
    ASSERT_EQ(Create(Plane("BLOCK_FRONT")), PRO_TK_NO_ERROR);
    auto objs = Objects(kFlip);
    ASSERT_EQ(objs.size(), 1u);
    // BLOCK_FRONT is picked at z = 30, so this value shows that the object comes from the second
    // pick.
    EXPECT_EQ(objs[0]->data.trf[3][2], 30.0);
    EXPECT_EQ(Flip(), PRO_TK_NO_ERROR);
    EXPECT_EQ(Delete(), PRO_TK_NO_ERROR);
    EXPECT_TRUE(Objects().empty());
    EXPECT_FALSE(ClassExists(kFlip));
    // And again.
    ASSERT_EQ(Create(Plane("FRONT")), PRO_TK_NO_ERROR);
    // A second round shows that the successful delete left no state that would disturb a later
    // sample.
    EXPECT_EQ(Objects(kFlip).size(), 1u);
    EXPECT_EQ(Delete(), PRO_TK_NO_ERROR);
    EXPECT_FALSE(ClassExists(kFlip));
}

// One case leaves the class behind after the object step, the other fails at the object itself.
INSTANTIATE_TEST_SUITE_P(Deletes, SampleLeftOver,
                         testing::Values(LeftOverCase{"ClassDelete", "ProExtobjClassDelete"},
                                         LeftOverCase{"ObjectDelete", "ProExtobjDelete"}),
                         [](const testing::TestParamInfo<LeftOverCase> &i) { return std::string(i.param.name); });

TEST_F(Sample, CreateTwiceWithoutDeleteShowsOneSample)
{
    ASSERT_EQ(Create(Plane("FRONT")), PRO_TK_NO_ERROR);
    ASSERT_EQ(Create(Plane("BLOCK_FRONT")), PRO_TK_NO_ERROR);
    // The second create has to take away the first sample, since no Delete comes between them.
    EXPECT_EQ(Objects(kFlip).size(), 1u);
    Delete();
    EXPECT_TRUE(Objects().empty());
}

// ---- Every call of a sample's life failing in turn ------------------------------------------------

TEST_F(Sample, EveryCallFailingInTurn)
{
    // Declared outside the functions because the first one sets it and the second one uses it,
    // both by reference.
    ProSelection sel = nullptr;
    EachCallFailing([&] { sel = Plane("BLOCK_BACK"); },
                    [&] {
                        // No status is checked in this sequence: any of the steps may be the one
                        // that meets the fault, and the later ones must cope with what it left.
                        Create(sel);
                        Flip();
                        Flip();
                        Delete();
                    },
                    [&](const std::string &context) {
                        EXPECT_TRUE(Objects().empty()) << context;
                        ExpectNothingUnreleased(context);
                        // Whatever the fault left, the next sample shows and goes.
                        vyx::host::faults().clear();
                        vyx::host::transcript().clear();
                        // Within a lambda a failed ASSERT leaves only the lambda, so the remaining
                        // rounds can still run.
                        ASSERT_EQ(Create(Plane("FRONT")), PRO_TK_NO_ERROR) << context;
                        EXPECT_EQ(Objects(kFlip).size(), 1u) << context;
                        Delete();
                        EXPECT_TRUE(Objects().empty()) << context;
                        EXPECT_FALSE(ClassExists(kFlip)) << context;
                        ExpectNothingUnreleased(context);
                    },
                    30);
}

// ---- The preview -------------------------------------------------------------------------------

class Preview : public UiFixture {
protected:
    // Order matters: the font and the text have to be in place before Build makes the entities
    // that the preview draws. Size, section and origin are read later, when the preview is shown.
    void SetUp() override
    {
        UiFixture::SetUp();
        UseFont(texttest::TinyFont(), "tiny.ttf");
        // Four characters, one of them a space, so a full preview has three objects.
        SetText(u"MA V");
        ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
        transform.size = 10.0;
        UseSection("FRONT", 1, PRO_SEC_ORIENT_DIR_UP, "TOP");
        // An origin away from zero makes a forgotten offset visible in the curves.
        origin_in_sketch[0] = 5.0;
        origin_in_sketch[1] = 7.0;
    }
    // Passes no status on; the tests judge the result by preview_shown, extobj_count, last_status
    // and the objects of the host.
    void Show(std::string *err = nullptr)
    {
        Capture out;
        Capture e(true);
        ExtPreviewTextShow();
        if (err != nullptr)
            *err = e.Text();
    }
    // PRO_B_TRUE removes the class along with the objects. PRO_B_FALSE takes away only the
    // objects, for a test that shows the next preview at once.
    ProError Remove(int delete_class, std::string *log = nullptr)
    {
        Capture out;
        ProError status = ExtPreviewTextDelete(delete_class);
        if (log != nullptr)
            *log = out.Text();
        return status;
    }
};

TEST_F(Preview, OneObjectPerCharacterWithCurvesAndASpaceUsesNoSlot)
{
    Show();
    auto objs = Objects(kPreview);
    ASSERT_EQ(objs.size(), 3u);
    // The counter kept by the preview must agree with the number of objects the host holds.
    EXPECT_EQ(extobj_count, 3);
    EXPECT_EQ(preview_shown, 1);
    EXPECT_EQ(preview_class_created, 1);
    EXPECT_EQ(vyx::host::display().classes.at(kPreview), EXTCLASS_PREVIEWTEXT_TYPE);
    for (auto *o : objs) {
        EXPECT_TRUE(o->reusable);
        EXPECT_EQ(o->data.props, 1);  // a defined value, as for the sample
        EXPECT_EQ(o->data.scale, 1.0);
        EXPECT_EQ(o->data.colour, PRO_COLOR_HIGHLITE);
        EXPECT_FALSE(o->data.curves.empty());
        // Every object has the plain matrix of the section. The place of a character in the line
        // is therefore part of its curves, not of its matrix.
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++)
                EXPECT_EQ(o->data.trf[r][c], SectionMatrix()[r][c]);
    }
    // Each object holds its own character's curves: the boxes lie side by side, not on top of
    // each other.
    double last_x = -1e9;
    for (auto *o : objs) {
        // Finds the left edge of the character from its line curves alone; arcs are passed over.
        double min_x = 1e9;
        for (auto &c : o->data.curves)
            if (c.type == PRO_ENT_LINE)
                min_x = std::min({min_x, c.line.end1[0], c.line.end2[0]});
        // Strictly greater, so two characters drawn at the same place fail, as do objects out of
        // text order.
        EXPECT_GT(min_x, last_x);
        last_x = min_x;
        EXPECT_GE(min_x, origin_in_sketch[0] - 1e-9);
    }
    // Unlike the sample, the preview does not repaint the window itself.
    EXPECT_EQ(vyx::host::display().repaints, 0);
    ExpectNothingUnreleased("after the preview");
}

TEST_F(Preview, SecondPreviewReplacesTheFirstAndTheClassIsMadeOnce)
{
    Show();
    ASSERT_EQ(Objects(kPreview).size(), 3u);
    SetText(u"MM");
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
    Show();
    EXPECT_EQ(Objects(kPreview).size(), 2u);
    EXPECT_EQ(extobj_count, 2);
    // Counts over both previews, so the second one used the class of the first.
    EXPECT_EQ(vyx::host::faults().count("ProExtobjClassCreate"), 1);
    // These are the three objects of the first preview; the two of the second are still shown at
    // this point.
    EXPECT_EQ(vyx::host::faults().count("ProExtobjDelete"), 3);
    std::string log;
    Remove(PRO_B_TRUE, &log);
    EXPECT_NE(log.find("Delete preview\nDelete preview class\n"), std::string::npos) << log;
    EXPECT_TRUE(Objects().empty());
    EXPECT_FALSE(ClassExists(kPreview));
    EXPECT_EQ(extobj_count, 0);
    EXPECT_EQ(preview_shown, 0);
    EXPECT_EQ(preview_class_created, 0);
}

TEST_F(Preview, DeleteWithoutPreviewLogsTheClassAndMakesNoCall)
{
    long before = vyx::host::faults().total();
    std::string log;
    EXPECT_EQ(Remove(PRO_B_TRUE, &log), PRO_TK_NO_ERROR);
    EXPECT_EQ(log, "Delete preview class\n");
    // The total of host calls is the same as before, so the state kept by the preview alone
    // decides that there is nothing to delete.
    EXPECT_EQ(vyx::host::faults().total(), before);
}

TEST_F(Preview, LongestLineGivesAnObjectPerCharacter)
{
    // Every character is an M, which draws curves, so the number of objects must equal the number
    // of characters with no space to subtract.
    SetText(std::u16string(VY_MAX_LINE_LEN - 1, u'M'));
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
    Show();
    EXPECT_EQ(extobj_count, VY_MAX_LINE_LEN - 1);
    EXPECT_EQ(Objects(kPreview).size(), size_t(VY_MAX_LINE_LEN - 1));
    Remove(PRO_B_TRUE);
    EXPECT_TRUE(Objects().empty());
}

// Without the section's place nothing is drawn: no object is made, and the earlier preview,
// of other settings, goes.
TEST_F(Preview, SectionPlaceUnreadableDrawsNothing)
{
    Show();
    ASSERT_EQ(Objects(kPreview).size(), 3u);
    // Taken after the first preview, so an unchanged count below means that the second one stopped
    // before its first object.
    long created = vyx::host::faults().count("ProExtobjCreate");
    vyx::host::faults().inject("ProSectionLocationGet", PRO_TK_GENERAL_ERROR);
    Show();
    EXPECT_EQ(vyx::host::faults().count("ProExtobjCreate"), created);
    // The earlier preview is removed even though nothing takes its place.
    EXPECT_TRUE(Objects(kPreview).empty());
    EXPECT_EQ(extobj_count, 0);
    EXPECT_EQ(preview_shown, 0);
    EXPECT_NE(last_status, PRO_TK_NO_ERROR);
}

TEST_F(Preview, OutOfMemoryShowsTheMessage)
{
    vyx::host::faults().inject("ProArrayAlloc", PRO_TK_OUT_OF_MEMORY);
    Show();
    // Compares the whole list, so the message must appear once and nothing else with it.
    EXPECT_EQ(Messages(), std::vector<std::string>{"VYXTEXT Memory error"});
    EXPECT_TRUE(Objects(kPreview).empty());
}

// A size query that fails at some character (of the copy, the conversion or the release of
// the copies) ends the preview: the objects of the characters before it are deleted and both
// working arrays released (the copies too, as the leak check of the sanitizer build sees); a
// preview that goes on draws every character once.
TEST_F(Preview, EarlyEndDeletesTheObjectsMadeSoFar)
{
    // An undisturbed preview comes first. Its number of curves per character is the measure for
    // each preview below that survives a fault.
    Show();
    std::vector<size_t> clean;
    for (auto *o : Objects(kPreview))
        clean.push_back(o->data.curves.size());
    ASSERT_EQ(clean.size(), 3u);
    Remove(PRO_B_FALSE);
    // Guards the test itself: it must have met at least one fault that struck after an object was
    // already made.
    int ended_after_objects = 0;
    // Each round lets the fault strike one size query later. 60 is only an upper bound, as the
    // loop normally ends at the break below.
    for (int k = 0; k < 60; k++) {
        ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
        vyx::host::faults().clear();
        vyx::host::transcript().clear();
        vyx::host::faults().inject("ProArraySizeGet", PRO_TK_GENERAL_ERROR, 1, k);
        std::string err;
        Show(&err);
        std::string context = "fault " + std::to_string(k) + err;
        // Empty when the preview finished without reaching query k, which means that every query
        // has had its turn.
        bool failed = !FailedCall().empty();
        if (failed && !preview_shown) {
            // The transcript still tells of objects that were made and then deleted, which the
            // host's own list no longer shows.
            if (TranscriptCount("display", "object") > 0)
                ended_after_objects++;
            EXPECT_TRUE(Objects(kPreview).empty()) << context;
            EXPECT_EQ(extobj_count, 0) << context;
        }
        if (preview_shown) {
            // A preview that went on draws each character once: no copies left over from the
            // character before.
            std::vector<size_t> curves;
            for (auto *o : Objects(kPreview))
                curves.push_back(o->data.curves.size());
            // Copies kept from the character before would raise the count of the next one above
            // its reference value.
            EXPECT_EQ(curves, clean) << context;
        }
        Remove(PRO_B_FALSE);
        ExpectNothingUnreleased(context);
        if (!failed)
            break;  // past the preview's last size query
    }
    EXPECT_GT(ended_after_objects, 0);
}

TEST_F(Preview, ClassLeftOverByAFailedDeleteDoesNotBlockTheNextPreview)
{
    Show();
    vyx::host::faults().inject("ProExtobjClassDelete", PRO_TK_GENERAL_ERROR);
    Remove(PRO_B_TRUE);
    // The flag is cleared although the host still has the class. The next preview therefore tries
    // to create it again and must accept that it exists.
    EXPECT_EQ(preview_class_created, 0);
    vyx::host::faults().clear();
    Show();
    EXPECT_EQ(Objects(kPreview).size(), 3u);
    EXPECT_EQ(preview_shown, 1);
    Remove(PRO_B_TRUE);
    EXPECT_TRUE(Objects().empty());
    EXPECT_FALSE(ClassExists(kPreview));
}

TEST_F(Preview, EveryCallFailingInTurn)
{
    EachCallFailing([&] { ASSERT_EQ(Build(), PRO_TK_NO_ERROR); },
                    [&] {
                        // The second call replaces the preview of the first, so faults also strike
                        // while old objects are being deleted.
                        Show();
                        Show();
                        Remove(PRO_B_TRUE);
                    },
                    [&](const std::string &context) {
                        // Holds wherever the fault struck, even in the removal of the objects.
                        EXPECT_TRUE(Objects().empty()) << context;
                        EXPECT_EQ(extobj_count, 0) << context;
                        EXPECT_EQ(preview_shown, 0) << context;
                        // The next preview shows whole whatever the fault left.
                        vyx::host::faults().clear();
                        Show();
                        // A full preview of the three drawn characters shows that the counters and
                        // flags were left usable.
                        EXPECT_EQ(Objects(kPreview).size(), 3u) << context;
                        Remove(PRO_B_TRUE);
                        EXPECT_FALSE(ClassExists(kPreview)) << context;
                        ExpectNothingUnreleased(context);
                    },
                    30);
}

// ---- Entities to curves ---------------------------------------------------------------------------

class Curves : public UiFixture {
protected:
    // The array receives the converted curves. It is made anew for each test, so the counts below
    // start at zero.
    void SetUp() override
    {
        UiFixture::SetUp();
        ASSERT_EQ(ArrayInit(&lines_, sizeof(ProCurvedata), 100, 100), DYNARRAY_OK);
    }
    void TearDown() override
    {
        // The array goes before the base fixture is taken down, in the reverse order of SetUp.
        ArrayFree(&lines_);
        UiFixture::TearDown();
    }
    ProCurvedata Curve(int k)
    {
        ProCurvedata c;
        // An EXPECT, because ASSERT works only in functions that return nothing. The curve is
        // copied out of the array.
        EXPECT_EQ(ArrayGet(&lines_, &c, k), DYNARRAY_OK);
        return c;
    }
    DynArray lines_ = {};
};

TEST_F(Curves, LineGivesOneLineCurve)
{
    Pro2dLinedef l{};
    l.type = PRO_2D_LINE;
    l.end1[0] = 1;
    l.end1[1] = 2;
    l.end2[0] = 3;
    l.end2[1] = 4;
    // The converter takes the general entity type and tells from the type field what it has been
    // given, so the field must be set before the cast.
    ASSERT_EQ(ZOK_Pro2dEnt_to_Curvedata((Pro2dEntdef *)&l, &lines_), PRO_TK_NO_ERROR);
    ASSERT_EQ(ArrayCount(&lines_), 1);
    ProCurvedata c = Curve(0);
    EXPECT_EQ(c.type, PRO_ENT_LINE);
    EXPECT_EQ(c.line.end1[0], 1);
    EXPECT_EQ(c.line.end1[1], 2);
    // Sketch entities have two coordinates; the curve gets 0 for the third.
    EXPECT_EQ(c.line.end1[2], 0);
    EXPECT_EQ(c.line.end2[0], 3);
    EXPECT_EQ(c.line.end2[1], 4);
    EXPECT_EQ(c.line.end2[2], 0);
}

struct ArcCase {
    const char *name;
    double start, end;            // as the entity holds them
    // a0 is the direction in which the curve begins and sweep the angle it covers from there, both
    // in radians.
    double a0, sweep;             // the curve's first direction angle and end angle
};

// The case's name, for the test listing.
void PrintTo(const ArcCase &c, std::ostream *os)
{
    *os << c.name;
}

class ArcCurves : public Curves, public testing::WithParamInterface<ArcCase> {};

TEST_P(ArcCurves, MinorArcFromItsStartDirection)
{
    const ArcCase &k = GetParam();
    Pro2dArcdef a{};
    a.type = PRO_2D_ARC;
    a.center[0] = 2;
    a.center[1] = -1;
    a.start_angle = k.start;
    a.end_angle = k.end;
    a.radius = 3;
    ASSERT_EQ(ZOK_Pro2dEnt_to_Curvedata((Pro2dEntdef *)&a, &lines_), PRO_TK_NO_ERROR);
    ASSERT_EQ(ArrayCount(&lines_), 1);
    ProCurvedata c = Curve(0);
    EXPECT_EQ(c.type, PRO_ENT_ARC);
    EXPECT_NEAR(c.arc.vector1[0], std::cos(k.a0), 1e-12);
    EXPECT_NEAR(c.arc.vector1[1], std::sin(k.a0), 1e-12);
    // The second vector lies a quarter turn ahead of the first, so the curve runs
    // counter-clockwise.
    EXPECT_NEAR(c.arc.vector2[0], std::cos(k.a0 + 1.570796326795), 1e-12);
    EXPECT_NEAR(c.arc.vector2[1], std::sin(k.a0 + 1.570796326795), 1e-12);
    EXPECT_EQ(c.arc.vector1[2], 0);
    EXPECT_EQ(c.arc.origin[0], 2);
    EXPECT_EQ(c.arc.origin[1], -1);
    // The direction of the start is carried by vector1, so the angles count from 0 and end_angle
    // is the sweep.
    EXPECT_EQ(c.arc.start_angle, 0.0);
    EXPECT_NEAR(c.arc.end_angle, k.sweep, 1e-12);
    EXPECT_EQ(c.arc.radius, 3);
}

// From 5.0 to 0.5 the difference is -4.5, and a full turn added gives 1.783. From 0.5 to 4.0 the
// sweep would be 3.5, more than half a turn, so the curve starts at 4.0 and runs 2.783 on to 0.5.
INSTANTIATE_TEST_SUITE_P(Angles, ArcCurves,
                         testing::Values(ArcCase{"WrapsPastZero", 5.0, 0.5, 5.0, 0.5 - 5.0 + 6.28318530718},
                                         ArcCase{"Plain", 0.5, 2.0, 0.5, 1.5},
                                         // The major arc is turned into the minor one.
                                         ArcCase{"MajorTurned", 0.5, 4.0, 4.0, 0.5 - 4.0 + 6.28318530718}),
                         [](const testing::TestParamInfo<ArcCase> &i) { return std::string(i.param.name); });

struct SplineCase {
    const char *name;
    int points;
    // The number of line curves expected, one less than the points but never below zero.
    int curves;
};

// The case's name, for the test listing.
void PrintTo(const SplineCase &c, std::ostream *os)
{
    *os << c.name;
}

class SplineCurves : public Curves, public testing::WithParamInterface<SplineCase> {};

TEST_P(SplineCurves, PolylineThroughItsPoints)
{
    const SplineCase &k = GetParam();
    // Holds at least one element, so that point_arr is a valid pointer even when n_points is 0.
    std::vector<Pro2dPnt> pts(k.points > 0 ? k.points : 1);
    for (int i = 0; i < k.points; i++) {
        pts[i][0] = i;
        // The points lie on a parabola, so no two segments have the same direction and a skipped
        // or swapped point is noticed.
        pts[i][1] = i * i;
    }
    Pro2dSplinedef s{};
    s.type = PRO_2D_SPLINE;
    s.n_points = k.points;
    s.point_arr = pts.data();
    ASSERT_EQ(ZOK_Pro2dEnt_to_Curvedata((Pro2dEntdef *)&s, &lines_), PRO_TK_NO_ERROR);
    ASSERT_EQ(ArrayCount(&lines_), k.curves);
    for (int i = 0; i < k.curves; i++) {
        ProCurvedata c = Curve(i);
        EXPECT_EQ(c.type, PRO_ENT_LINE);
        // Segment i runs from point i to point i + 1, so neighbouring curves share an end.
        EXPECT_EQ(c.line.end1[0], i);
        EXPECT_EQ(c.line.end1[1], i * i);
        EXPECT_EQ(c.line.end2[0], i + 1);
        EXPECT_EQ(c.line.end2[1], (i + 1) * (i + 1));
    }
}

// One point or none must give no curve at all: taking one from zero points must not lead to a
// count of -1.
INSTANTIATE_TEST_SUITE_P(Points, SplineCurves,
                         testing::Values(SplineCase{"Five", 5, 4}, SplineCase{"Two", 2, 1}, SplineCase{"One", 1, 0},
                                         SplineCase{"None", 0, 0}),
                         [](const testing::TestParamInfo<SplineCase> &i) { return std::string(i.param.name); });

TEST_F(Curves, PointAndEmptySlotAddNothingAndTheArrayGoesOn)
{
    ProArray ents = nullptr;
    ASSERT_EQ(ProArrayAlloc(0, sizeof(P_Pro2dEntdef), 1, &ents), PRO_TK_NO_ERROR);
    Pro2dPointdef p{};
    p.type = PRO_2D_POINT;
    Pro2dLinedef l{};
    l.type = PRO_2D_LINE;
    l.end2[0] = 1;
    // The line stands last, so it is reached only if neither the point nor the empty slot ends the
    // loop.
    P_Pro2dEntdef items[3] = {(P_Pro2dEntdef)&p, nullptr, (P_Pro2dEntdef)&l};
    // The array stores pointers, which is why the address of the pointer is passed. The entities
    // themselves stay on the stack of the test.
    for (P_Pro2dEntdef e : items)
        ASSERT_EQ(ProArrayObjectAdd(&ents, PRO_VALUE_UNUSED, 1, &e), PRO_TK_NO_ERROR);
    EXPECT_EQ(ZOK_Pro2dEntdefArray_to_CurveData(ents, &lines_), PRO_TK_NO_ERROR);
    ASSERT_EQ(ArrayCount(&lines_), 1);
    EXPECT_EQ(Curve(0).type, PRO_ENT_LINE);
    // Frees the array of pointers only; the entities it refers to are local variables.
    ProArrayFree(&ents);
}

TEST_F(Curves, SizeQueryFailureEndsTheConversion)
{
    ProArray ents = nullptr;
    ASSERT_EQ(ProArrayAlloc(0, sizeof(P_Pro2dEntdef), 1, &ents), PRO_TK_NO_ERROR);
    vyx::host::faults().inject("ProArraySizeGet", PRO_TK_BAD_INPUTS);
    Capture out;
    // The status of the failed query comes back unchanged, not replaced by a general error.
    EXPECT_EQ(ZOK_Pro2dEntdefArray_to_CurveData(ents, &lines_), PRO_TK_BAD_INPUTS);
    ProArrayFree(&ents);
}

}  // namespace
