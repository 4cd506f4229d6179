// Display objects and data, the view and window matrices, repainting, the information window
// and the picture of the model.

#include "fixture.h"

#include <cmath>

#include "render.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using namespace vyx::host;

// Checks the display side of the host model: the data a display object holds, the matrices a
// session supplies, the text of the information window and the SVG picture. The tests act through
// toolkit calls and then look at the outcome in display(), the transcript or the SVG text. Display
// data travels through a handle that is allocated, filled, copied into an object and freed by the
// caller. A class is registered with ProExtobjClassCreate before the show helper makes an object
// of it.
class Displays : public ModelTest {
protected:
    // Fills in the struct without telling the host about it; registering the class is left to the
    // test. The first test relies on this for a second class that it never registers.
    ProExtobjClass make_class(const char *name, int number)
    {
        ProExtobjClass c{};
        ProStringToWstring(c.name, name);
        c.type = number;
        return c;
    }
    ProModelitem owner()
    {
        // The owner is the part as a whole, so the item has type PRO_PART and -1 in place of an
        // id.
        ProModelitem o{};
        EXPECT_EQ(ProModelitemInit(handle_of(&model()), -1, PRO_PART, &o), PRO_TK_NO_ERROR);
        return o;
    }
    // One object of the class with one line curve placed by trf.
    ProExtobj show(ProExtobjClass &c, ProMatrix trf, double scale = 1.0)
    {
        ProWExtobjdata d = nullptr;
        EXPECT_EQ(ProDispdatAlloc(&d), PRO_TK_NO_ERROR);
        EXPECT_EQ(ProDispdatScaleSet(d, scale), PRO_TK_NO_ERROR);
        EXPECT_EQ(ProDispdatTrfSet(d, trf), PRO_TK_NO_ERROR);
        // Two curves go into the data: a line from (0, 0) to (2, 1) and an arc of radius 1 from
        // angle 0 to 3. The tests count on both, with 2 curves in one object and 4 drawn for two
        // objects.
        ProCurvedata curves[2]{};
        curves[0].line.type = PRO_ENT_LINE;
        curves[0].line.end2[0] = 2;
        curves[0].line.end2[1] = 1;
        curves[1].arc.type = PRO_ENT_ARC;
        curves[1].arc.vector1[0] = 1;
        curves[1].arc.vector2[1] = 1;
        curves[1].arc.end_angle = 3;
        curves[1].arc.radius = 1;
        EXPECT_EQ(ProDispdatEntsSet(d, curves, 2), PRO_TK_NO_ERROR);
        ProModelitem o = owner();
        ProExtobj obj{};
        EXPECT_EQ(ProExtobjCreate(&c, &o, &obj), PRO_TK_NO_ERROR);
        EXPECT_EQ(ProExtobjReusableSet(&obj), PRO_TK_NO_ERROR);
        EXPECT_EQ(ProExtobjdataAdd(&obj, &c, d), PRO_TK_NO_ERROR);
        // The handle can go as soon as the data is added, because the object has its own copy; the
        // tests read that copy after show has returned.
        EXPECT_EQ(ProExtobjdataFree(&d), PRO_TK_NO_ERROR);
        return obj;
    }
};

TEST_F(Displays, ObjectsKeepTheirOwnDataAndAFlipReadsItBack)
{
    ProExtobjClass c = make_class("ZOK_ExtFlipText", 1);
    ASSERT_EQ(ProExtobjClassCreate(&c), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProExtobjClassCreate(&c), PRO_TK_E_FOUND);
    ProVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Pro3dPnt at{50, 25, 30};
    ProMatrix place;
    ASSERT_EQ(ProMatrixInit(x, y, z, at, place), PRO_TK_NO_ERROR);
    EXPECT_EQ(place[3][0], 50);
    EXPECT_EQ(place[3][3], 1);
    ProExtobj obj = show(c, place, 5.0);
    ASSERT_EQ(display().objects.size(), 1u);
    EXPECT_TRUE(display().objects[0].reusable);
    EXPECT_EQ(display().objects[0].data.curves.size(), 2u);

    // A flip as the direction sample makes it: read, change, set back.
    ProWExtobjdata d = nullptr;
    ASSERT_EQ(ProExtobjdataGet(&obj, &c, PRO_EXTOBJDAT_DISPLAY, &d), PRO_TK_NO_ERROR);
    ProMatrix m;
    ASSERT_EQ(ProDispdatTrfGet(d, m), PRO_TK_NO_ERROR);
    EXPECT_EQ(m[3][2], 30);
    // Negating rows 0 and 2 reverses the x and z axes and leaves y and the origin in row 3 alone.
    // That is a half turn about y, so the axes stay right-handed: row 0 goes from 1 0 0 to -1 0 0,
    // and row 3 keeps 50 25 30.
    for (int k = 0; k < 4; ++k) {
        m[0][k] = -m[0][k];
        m[2][k] = -m[2][k];
    }
    ASSERT_EQ(ProDispdatTrfSet(d, m), PRO_TK_NO_ERROR);
    EXPECT_EQ(display().objects[0].data.trf[0][0], 1);   // a copy until it is set
    ASSERT_EQ(ProExtobjdataSet(&obj, &c, d), PRO_TK_NO_ERROR);
    EXPECT_EQ(display().objects[0].data.trf[0][0], -1);
    ASSERT_EQ(ProExtobjdataFree(&d), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProExtobjdataFree(&d), PRO_TK_BAD_INPUTS);
    ASSERT_EQ(ProWindowRepaint(PRO_VALUE_UNUSED), PRO_TK_NO_ERROR);
    EXPECT_EQ(display().repaints, 1);
    EXPECT_TRUE(transcript_has("window: repaint: 1 display object"));

    // An object of another class is not reached through this one; deleting the class takes
    // its objects along.
    ProExtobjClass other = make_class("ZOK_ExtPreviewText", 2);
    // The two refusals differ: an object that exists but is asked for through the wrong class
    // gives PRO_TK_BAD_INPUTS, while one already deleted gives PRO_TK_E_NOT_FOUND.
    EXPECT_EQ(ProExtobjDelete(&obj, &other), PRO_TK_BAD_INPUTS);
    ASSERT_EQ(ProExtobjDelete(&obj, &c), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProExtobjDelete(&obj, &c), PRO_TK_E_NOT_FOUND);
    // The first object is gone by now, so another is shown to give the class deletion something to
    // take along.
    show(c, place);
    ASSERT_EQ(ProExtobjClassDelete(&c), PRO_TK_NO_ERROR);
    EXPECT_TRUE(display().objects.empty());
    EXPECT_EQ(ProExtobjClassDelete(&c), PRO_TK_E_NOT_FOUND);
    // Bad display data is refused.
    ASSERT_EQ(ProDispdatAlloc(&d), PRO_TK_NO_ERROR);
    ProCurvedata bad{};
    bad.type = PRO_ENT_SPLINE;
    EXPECT_EQ(ProDispdatEntsSet(d, &bad, 1), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProDispdatScaleSet(d, 0), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProDispdatColorSet(d, 42), PRO_TK_BAD_INPUTS);
    ProExtobjdataFree(&d);
}

TEST_F(Displays, TheMatricesAreTheSessionsAndTheInformationWindowShowsTheFile)
{
    session().load_text("view-matrix scale 2\nwindow-matrix 0.5 0 0 0  0 0.5 0 0  0 0 0.5 0  0 0 0 1\n", "t.ses");
    ASSERT_TRUE(session().run_prologue()) << session().error();
    ProMatrix v, w;
    ASSERT_EQ(ProViewMatrixGet(nullptr, nullptr, v), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProWindowCurrentMatrixGet(w), PRO_TK_NO_ERROR);
    // The sample's scale: 20 / (window [0][0] x the length of the view's first column).
    double view_factor = std::sqrt(v[0][0] * v[0][0] + v[1][0] * v[1][0] + v[2][0] * v[2][0]);
    // The view's first column has length 2 and window [0][0] is 0.5, so the divisor is 1 and the
    // scale 20. With an identity view matrix the result would be 40, with an identity window
    // matrix 10, so both must come from the session.
    EXPECT_DOUBLE_EQ(20.0 / (w[0][0] * view_factor), 20.0);

    const std::string path = scratch("info.inf");
    const char *name = path.c_str();
    {
        // The inner block closes the file, so its text is written out before the information
        // window reads it.
        std::ofstream f(name);
        f << "\t Product:  Norvel VyxoraTEXT\n Text     : NORVEL\n";
    }
    char16_t wname[512];
    // ProStringToWstring is not told the size of wname, so the length of the path is checked
    // against the buffer of 512 first.
    ASSERT_LT(path.size(), 500u);
    ProStringToWstring(wname, name);
    ProInfoWindowSize size{27, 80};
    ASSERT_EQ(ProInfoWindowDisplay(wname, nullptr, &size), PRO_TK_NO_ERROR);
    EXPECT_TRUE(transcript_has("info window: " + path + " (27 x 80)"));
    EXPECT_TRUE(transcript_has("info: \t Product:  Norvel VyxoraTEXT"));
    EXPECT_TRUE(transcript_has("info:  Text     : NORVEL"));
    // With the file gone the same call must fail, which shows that the window reads the file at
    // the time of the call.
    std::remove(name);
    EXPECT_EQ(ProInfoWindowDisplay(wname, nullptr, &size), PRO_TK_CANT_OPEN);
}

TEST_F(Displays, ThePictureDrawsSectionsWithTheirDimensionsAndTheObjects)
{
    ProSection s = nullptr;
    incomplete_feature(&s);
    int t = 0, r = 0;
    projections(s, t, r);
    auto o = point(12.5, 7);
    int origin = add_entity(s, &o);
    dim(s, r, SECPNT_WHOLE, origin, SECPNT_CENTER, PRO_TK_DIM_LINE_POINT, 6, 7);
    auto l = line(12.5, 7, 30, 7);
    int id = add_entity(s, &l);
    // Measured from the point at x 12.5 to the line's end at x 30, this dimension must be drawn as
    // 30 - 12.5 = 17.5.
    dim(s, origin, SECPNT_CENTER, id, SECPNT_END, PRO_TK_DIM_PNT_PNT_HORIZ, 20, 7);
    // No entity has the id 4242. The picture must still be drawn, with this dimension marked by a
    // class of its own.
    dim(s, origin, SECPNT_CENTER, 4242, SECPNT_END, PRO_TK_DIM_PNT_PNT_VERT, 20, 9);
    // A preview object in the section's plane, and a sample on the block's front face.
    ProExtobjClass c{};
    ProStringToWstring(c.name, "ZOK_ExtPreviewText");
    ASSERT_EQ(ProExtobjClassCreate(&c), PRO_TK_NO_ERROR);
    ProMatrix skettr;
    ASSERT_EQ(ProSectionLocationGet(s, skettr), PRO_TK_NO_ERROR);
    show(c, skettr);
    ProVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Pro3dPnt at{50, 25, 30};
    ProMatrix place;
    ProMatrixInit(x, y, z, at, place);
    show(c, place, 5);

    std::string svg = render_svg(model());
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find(">12.5</text>"), std::string::npos);   // the origin's distance from RIGHT
    EXPECT_NE(svg.find(">17.5</text>"), std::string::npos);   // the line's end from the origin
    EXPECT_NE(svg.find("class=\"baddim\""), std::string::npos);   // the dimension on nothing
    EXPECT_NE(svg.find("class=\"ref\""), std::string::npos);
    EXPECT_NE(svg.find(">TOP ("), std::string::npos);
    EXPECT_NE(svg.find("display objects on BLOCK_FRONT"), std::string::npos);
    size_t objs = 0;
    // The search resumes one character after the last hit, or it would find the same one for ever.
    // The index is at_ because at is the 3D point above.
    for (size_t at_ = svg.find("class=\"obj\""); at_ != std::string::npos; at_ = svg.find("class=\"obj\"", at_ + 1))
        ++objs;
    EXPECT_EQ(objs, 4u);   // two curves of each object
    // With false as the second argument the dimension texts are left out, so the 17.5 found above
    // must be missing.
    EXPECT_EQ(render_svg(model(), false).find(">17.5</text>"), std::string::npos);

    std::string error, png;
    const std::string picture = scratch("picture.svg");
    scratch("picture.png");   // beside it where rsvg-convert is installed
    ASSERT_TRUE(render_file(model(), picture, true, error, png)) << error;
    std::remove(picture.c_str());
    if (!png.empty())
        std::remove(png.c_str());
    EXPECT_FALSE(render_file(model(), "/nonexistent-dir/x.svg", true, error, png));
    EXPECT_NE(error.find("/nonexistent-dir/x.svg"), std::string::npos);
}

TEST_F(Displays, ThePictureHoldsTheReferenceLinesBesideTheLettering)
{
    // Lettering far from both reference lines: each is drawn, labelled, inside the picture.
    ProSection s = nullptr;
    incomplete_feature(&s);
    int t = 0, r = 0;
    projections(s, t, r);
    auto l = line(400, 300, 420, 310);
    add_entity(s, &l);
    const std::string svg = render_svg(model(), false);
    EXPECT_NE(svg.find(">TOP (" + std::to_string(t) + ")</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">RIGHT (" + std::to_string(r) + ")</text>"), std::string::npos) << svg;
    const std::string ref = "<polyline class=\"ref\" points=\"";
    int drawn = 0;
    for (size_t at = svg.find(ref); at != std::string::npos; at = svg.find(ref, at + 1)) {
        // Cuts out the text between the quotes of the points attribute: it starts right after ref
        // and its length is the position of the next quote less that start.
        std::istringstream points(svg.substr(at + ref.size(), svg.find('"', at + ref.size()) - at - ref.size()));
        double x = 0, y = 0;
        char comma = 0;
        int n = 0;
        // Reads one "x,y" pair a turn; the stream skips the blanks between pairs, and the loop
        // ends when no further pair can be read.
        while (points >> x >> comma >> y) {
            EXPECT_TRUE(x >= 0 && x <= 900 && y >= 0) << x << "," << y;
            ++n;
        }
        // Without this count a point list that could not be read would pass, as the loop above
        // would then check nothing.
        EXPECT_EQ(n, 2);
        ++drawn;
    }
    EXPECT_EQ(drawn, 2);
}

}  // namespace
