// The bound on what one text may hold: a text whose characters make more than
// VY_MAX_TEXT_ENTITIES entities is refused when it is built (message "VYXTEXT Text too complex
// %0d", nothing of it kept), one that makes exactly that many is built; a new text line or font
// that is refused gives back the line and font before it, with their text data.

#include "text_test_util.h"

#include "hostile_fonts.h"

using namespace texttest;

namespace {

sfnt::FontBuilder LimitFont()
{
    return hostile::LimitFont(VY_MAX_TEXT_ENTITIES);
}

class TextLimit : public TextFixture {
protected:
    int Entities()
    {
        int n = 0;
        EXPECT_EQ(ZOK_TextDataNumEntitiesGet(&Textdata, &n), PRO_TK_NO_ERROR);
        return n;
    }
    bool Refused() const
    {
        auto keys = Messages();
        return std::find(keys.begin(), keys.end(), "VYXTEXT Text too complex %0d") != keys.end();
    }
    std::u16string Line() const { return std::u16string(TTF_s_f.str); }
};

TEST_F(TextLimit, ATextOfExactlyTheLimitIsBuilt)
{
    UseFont(LimitFont(), "limit.ttf");
    SetText(u"AAAB");
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
    EXPECT_EQ(Textdata.char_count, 4);
    EXPECT_EQ(Entities(), VY_MAX_TEXT_ENTITIES);
    EXPECT_FALSE(Refused());
}

TEST_F(TextLimit, ATextOfOneEntityMoreIsRefusedAndNothingOfItKept)
{
    UseFont(LimitFont(), "limit.ttf");
    SetText(u"AAAC");
    const std::string before = vyx::host::release_unreleased();
    EXPECT_EQ(Build(), PRO_TK_OUT_OF_MEMORY);
    EXPECT_EQ(Textdata.char_count, 0);
    EXPECT_EQ(Entities(), 0);
    EXPECT_TRUE(Refused());
    // The message names the limit.
    EXPECT_TRUE(vyx::host::transcript().has(std::to_string(VY_MAX_TEXT_ENTITIES) + " sketch entities"));
    EXPECT_NE(log_.find("Text refused: more than " + std::to_string(VY_MAX_TEXT_ENTITIES) + " entities\n"),
              std::string::npos);
    // The fourth character was never converted.
    EXPECT_EQ(log_.find("TTF_getGlyphOutline (67)\n"), log_.rfind("TTF_getGlyphOutline (67)\n"));
    EXPECT_EQ(vyx::host::release_unreleased(), before);   // no array of it is left
}

TEST_F(TextLimit, ARefusedTextLineGivesBackTheLineBefore)
{
    UseFont(LimitFont(), "limit.ttf");
    SetText(u"AB");
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
    const int entities = Entities();
    Session("type AAAC\n");
    {
        Capture log;
        Capture err(true);
        EXPECT_EQ(TextEnter(nullptr, 0), 0);
    }
    EXPECT_TRUE(Refused());
    EXPECT_EQ(Line(), u"AB");
    EXPECT_STREQ(TTF_s_f.file, "limit.ttf");
    EXPECT_EQ(Textdata.char_count, 2);
    EXPECT_EQ(Entities(), entities);
}

TEST_F(TextLimit, ARefusedFontGivesBackTheFontBefore)
{
    UseFont(LimitFont(), "limit.ttf");
    UseFont(TinyFont(), "tiny.ttf");
    SetText(u"AAAC");
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
    const int entities = Entities();
    Session("type limit.ttf\n");
    {
        Capture log;
        Capture err(true);
        EXPECT_EQ(FontEnter(nullptr, 0), 0);
    }
    EXPECT_TRUE(Refused());
    EXPECT_STREQ(TTF_s_f.file, "tiny.ttf");
    EXPECT_EQ(Line(), u"AAAC");
    EXPECT_EQ(Textdata.char_count, 4);
    EXPECT_EQ(Entities(), entities);
}

}  // namespace
