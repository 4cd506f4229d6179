// A whole line of the longest length the text line takes, typed by the user, in DejaVu Sans and
// in the shipped line font: it builds, places straight and on a circle, deforms, and is
// released, with no coordinate that is not finite (the sanitizers watch for leaks).
#include "text_test_util.h"

using namespace texttest;

namespace {

const std::string kLine =
    "The quick brown fox jumps over the lazy dog; PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS! 0123456789 ?%&";

class WholeLine : public TextFixture {
protected:
    // Types the line (the input field keeps the 80 characters a string parameter holds) and
    // builds it.
    void TypeLine()
    {
        ASSERT_EQ(kLine.size(), 100u);
        Session("type \"" + kLine + "\"\n");
        Capture log;
        Capture err(true);
        TextEnter(nullptr, 0);
        err_ = err.Text();
        ASSERT_EQ(Textdata.char_count, VY_PARAM_LINE_LEN - 1) << err_;
        ASSERT_EQ(vyx::host::to_utf8(TTF_s_f.str), kLine.substr(0, VY_PARAM_LINE_LEN - 1));
    }
    void PlaceAndCheck(double radius, int deform, double rotation)
    {
        // Built again for every placement: a placement works on the text data in place.
        {
            Capture log;
            ZOK_TextDataDone(&Textdata);
            ASSERT_EQ(ZOK_TextDataInit(&Textdata), PRO_TK_NO_ERROR);
        }
        transform.radius = radius;
        transform.deform = deform;
        transform.rotation = rotation;
        int accepted = 0;
        {
            Capture log;
            accepted = TransformDeformCheck();
        }
        EXPECT_EQ(accepted, 1) << radius;
        int n = 0;
        ASSERT_EQ(ZOK_TextDataNumEntitiesGet(&Textdata, &n), PRO_TK_NO_ERROR);
        EXPECT_GT(n, 150);
        {
            Capture log;
            Capture err(true);
            ZOK_TextDataTransform(&Textdata);
        }
        EXPECT_EQ(CheckFinite(&Textdata), n);
        unsigned bits = 0;
        int arcs = 0;
        for (int k = 0; k < n; k++) {
            P_Pro2dEntdef e = nullptr;
            ASSERT_EQ(ZOK_TextDataEntityGet(&Textdata, k, &e), PRO_TK_NO_ERROR);
            arcs += e->type == ENTTYPE_ARC;
            Capture err(true);
            ASSERT_EQ(ZOK_TextDataDimensionGet(&Textdata, k, &bits), PRO_TK_NO_ERROR);
        }
        if (deform && radius != 0.0)
            EXPECT_GT(arcs, 10);
        else
            EXPECT_EQ(arcs, 0);
    }
    void Run()
    {
        TypeLine();
        transform.size = 5;
        PlaceAndCheck(0, 0, 0);
        PlaceAndCheck(0, 0, 30);
        PlaceAndCheck(400, 0, 0);
        PlaceAndCheck(-400, 0, 0);
        PlaceAndCheck(400, 1, 0);
        PlaceAndCheck(-400, 1, 45);
        Capture log;
        EXPECT_EQ(ZOK_TextDataDone(&Textdata), PRO_TK_NO_ERROR);
        EXPECT_EQ(ZOK_TextDataDone(&Textdata), PRO_TK_NO_ERROR);
    }
};

TEST_F(WholeLine, DejaVuSans)
{
    if (!UseSystemFont(kDejaVu, "dejavusans.ttf"))
        GTEST_SKIP() << kDejaVu << " is not installed";
    Run();
    EXPECT_STREQ(TTF_s_f.font_name, "DejaVu Sans");
}

TEST_F(WholeLine, ShippedLineFont)
{
    const std::string csnn = std::string(VYX_SOURCE_ROOT) + "/fonts/csnn.nlf";
    ASSERT_TRUE(UseSystemFont(csnn.c_str(), "csnn.nlf")) << csnn;
    // A line font switches deforming off at every build; it is set again for each placement,
    // to show that even then nothing placed is out of bounds.
    Run();
}

}  // namespace
