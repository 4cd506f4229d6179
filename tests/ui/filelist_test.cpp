// The font menu: line fonts first, then TrueType fonts, with full names or "N/A" as help; no
// choice keeps the font; a choice loads the text again, also one that cannot be opened, once
// the old font's text data (empty or not) is released; names that the path, the font file
// field or the font parameter cannot hold (or that are no valid UTF-8, or hold a backslash) are
// left out and logged, never cut; files that cannot be fonts (FIFOs, devices, directories,
// sockets, files too large) are left out and logged without being read; a name listed twice,
// for files whose names differ only in letter case, is shown once; the host's list of chosen
// strings is not the add-in's to release; every call failing in turn.

#include "ui_test_util.h"

#include <chrono>

#include "hostile_fonts.h"
#include "test_util.h"

using namespace uitest;

namespace {

sfnt::FontBuilder NamedFont(const std::u16string &full_name)
{
    sfnt::FontBuilder f = texttest::TinyFont();
    f.names = {sfnt::windowsName(0, u"Copyright test"), sfnt::windowsName(4, full_name), sfnt::windowsName(5, u"Version 1.0")};
    return f;
}

class FontMenu : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        RegisterMenu("VYX TEXT", "vyxtext_textfont.mnu");
        ASSERT_EQ(ProMenubuttonHighlight("VYX TEXT", "Font"), PRO_TK_NO_ERROR);
        std::snprintf(fonts_dir, sizeof fonts_dir, "%s", FontsDir().c_str());
    }
    void Write(const sfnt::FontBuilder &font, const std::string &name) { ASSERT_TRUE(font.write(FontsDir() + name)); }
    void WriteBytes(const std::string &name, const std::string &bytes)
    {
        std::FILE *f = std::fopen((FontsDir() + name).c_str(), "wb");
        ASSERT_NE(f, nullptr) << name;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Presses Font with the user's answer to the menu; the log.
    std::string Press(const std::string &answer)
    {
        Session(answer + "\n");
        Capture out;
        Capture err(true);
        EXPECT_EQ(SearchRetrFont(nullptr, 0), 0);
        err_ = err.Text();
        return out.Text();
    }
    // The menu as the host showed it: "button (help) | ...", or "" when none was shown.
    std::string Shown() const
    {
        const std::string head = "strings \"SEL FONT\": ";
        for (auto &e : vyx::host::transcript().entries())
            if (e.kind == "menu" && e.text.rfind(head, 0) == 0)
                return e.text.substr(head.size());
        return "";
    }
    bool FontButtonHighlighted() { return Button("VYX TEXT", "Font")->highlighted; }
};

TEST_F(FontMenu, LineFontsFirstThenTrueTypeWithFullNames)
{
    Write(NamedFont(u"Bee Line"), "b.nlf");
    Write(NamedFont(u"Sea Type"), "c.ttf");
    Write(NamedFont(u"Ay Line"), "a.nlf");
    std::snprintf(TTF_s_f.file, sizeof TTF_s_f.file, "a.nlf");
    std::string log = Press("choose none");
    EXPECT_EQ(Shown(), "a.nlf (Ay Line) | b.nlf (Bee Line) | c.ttf (Sea Type)");
    EXPECT_NE(log.find("\n No selection made...\n"), std::string::npos) << log;
    EXPECT_STREQ(TTF_s_f.file, "a.nlf");
    EXPECT_FALSE(FontButtonHighlighted());
    ExpectNothingUnreleased("no choice");
}

TEST_F(FontMenu, FontWithoutFullNameHasNotAvailableAsHelp)
{
    sfnt::FontBuilder f = texttest::TinyFont();
    f.names = {sfnt::windowsName(1, u"Family only")};
    Write(f, "plain.ttf");
    Press("choose none");
    EXPECT_EQ(Shown(), "plain.ttf (N/A)");
}

TEST_F(FontMenu, EmptyDirectoryShowsAnEmptyMenuAndKeepsTheFont)
{
    std::string log = Press("choose none");
    EXPECT_TRUE(vyx::host::transcript().has("menu: strings \"SEL FONT\": (none)"));
    EXPECT_NE(log.find("\n No selection made...\n"), std::string::npos);
    EXPECT_STREQ(TTF_s_f.file, "csnn.nlf");
    EXPECT_FALSE(FontButtonHighlighted());
}

TEST_F(FontMenu, ChoiceLoadsTheTextInThatFont)
{
    Write(NamedFont(u"Ay Line"), "a.nlf");
    Write(NamedFont(u"Sea Type"), "c.ttf");
    SetText(u"MAV");
    std::string log = Press("choose c.ttf");
    EXPECT_STREQ(TTF_s_f.file, "c.ttf");
    EXPECT_NE(log.find("\n Selected font file is: c.ttf\n"), std::string::npos) << log;
    EXPECT_NE(log.find("TTF_initialize ( " + FontsDir() + "c.ttf )"), std::string::npos) << log;
    EXPECT_EQ(Textdata.char_count, 3);
    EXPECT_STREQ(TTF_s_f.font_name, "Sea Type");
    EXPECT_FALSE(FontButtonHighlighted());
    // The chosen strings are the host's: nothing of the add-in's is left.
    ExpectNothingUnreleased("a choice");
}

// A font in which the text makes more entities than one text may hold is refused, and the font
// and text data before it come back.
TEST_F(FontMenu, ChoiceInWhichTheTextIsTooComplexKeepsTheFontBefore)
{
    Write(NamedFont(u"Sea Type"), "c.ttf");
    Write(hostile::LimitFont(VY_MAX_TEXT_ENTITIES), "limit.ttf");
    std::snprintf(TTF_s_f.file, sizeof TTF_s_f.file, "c.ttf");
    SetText(u"AAAC");
    {
        Capture out;
        Capture err(true);
        ASSERT_EQ(ZOK_TextDataInit(&Textdata), PRO_TK_NO_ERROR);
    }
    std::string log = Press("choose limit.ttf");
    EXPECT_EQ(Messages(), std::vector<std::string>{"VYXTEXT Text too complex %0d"});
    EXPECT_STREQ(TTF_s_f.file, "c.ttf");
    EXPECT_STREQ(TTF_s_f.font_name, "Sea Type");
    EXPECT_EQ(Textdata.char_count, 4);
    EXPECT_NE(log.find("Text and font as they were: c.ttf\n"), std::string::npos) << log;
    EXPECT_FALSE(FontButtonHighlighted());
    ExpectNothingUnreleased("a refused font");
}

TEST_F(FontMenu, ChoiceThatCannotBeOpenedKeepsItsName)
{
    WriteBytes("broken.ttf", "not a font");
    Press("choose broken.ttf");
    EXPECT_EQ(Shown(), "broken.ttf (N/A)");
    EXPECT_STREQ(TTF_s_f.file, "broken.ttf");
    EXPECT_EQ(Messages(), std::vector<std::string>{"VYXTEXT Unable to open font file %0s"});
    EXPECT_EQ(Textdata.char_count, 0);
}

// ---- The text data of the old font -----------------------------------------------------------

struct OldTextCase {
    const char *name;
    std::u16string text;
};

// The case's name, for the test listing.
void PrintTo(const OldTextCase &c, std::ostream *os)
{
    *os << c.name;
}

class FontMenuOldText : public FontMenu, public testing::WithParamInterface<OldTextCase> {};

// The text data of the old font is released (its log line written) before the chosen font is
// read, whether or not it holds any character.
TEST_P(FontMenuOldText, IsReleasedBeforeTheNewFontIsRead)
{
    Write(NamedFont(u"Old Type"), "old.ttf");
    Write(NamedFont(u"Sea Type"), "c.ttf");
    std::snprintf(TTF_s_f.file, sizeof TTF_s_f.file, "old.ttf");
    SetText(GetParam().text);
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR) << err_;
    ASSERT_EQ(Textdata.char_count, (int)GetParam().text.size());
    std::string log = Press("choose c.ttf");
    const size_t chosen = log.find("\n Selected font file is: c.ttf\n");
    ASSERT_NE(chosen, std::string::npos) << log;
    const size_t released = log.find("TextdataDone\n", chosen);
    const size_t read = log.find("TTF_initialize ( " + FontsDir() + "c.ttf )\n", chosen);
    ASSERT_NE(released, std::string::npos) << log;
    ASSERT_NE(read, std::string::npos) << log;
    EXPECT_LT(released, read) << log;
    EXPECT_STREQ(TTF_s_f.font_name, "Sea Type");
    EXPECT_EQ(Textdata.char_count, (int)GetParam().text.size());
    ExpectNothingUnreleased(GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Texts, FontMenuOldText,
                         testing::Values(OldTextCase{"ThreeLetters", u"MAV"}, OldTextCase{"Empty", u""}),
                         [](const testing::TestParamInfo<OldTextCase> &i) { return std::string(i.param.name); });

TEST_F(FontMenu, AbortedMenuKeepsTheFont)
{
    Write(NamedFont(u"Sea Type"), "c.ttf");
    Press("abort");
    EXPECT_STREQ(TTF_s_f.file, "csnn.nlf");
    EXPECT_FALSE(FontButtonHighlighted());
}

// ---- Names that do not fit ------------------------------------------------------------------

struct NameCase {
    const char *name;
    std::string file;
    bool listed;
};

// The case's name, for the test listing.
void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.name;
}

class FontMenuNames : public FontMenu, public testing::WithParamInterface<NameCase> {};

TEST_P(FontMenuNames, ListedOnlyWhenTheWholeNameFits)
{
    const NameCase &c = GetParam();
    Write(NamedFont(u"Ok"), "ok.ttf");
    Write(NamedFont(u"Case"), c.file);
    std::string log = Press("choose none");
    std::string shown = Shown();
    bool listed = shown.find(c.file + " (Case)") != std::string::npos;
    EXPECT_EQ(listed, c.listed) << shown;
    EXPECT_NE(shown.find("ok.ttf (Ok)"), std::string::npos) << shown;
    // A name is never cut into another: the menu holds exactly the names that fit.
    size_t buttons = 1;
    for (size_t at = shown.find(" | "); at != std::string::npos; at = shown.find(" | ", at + 1))
        buttons++;
    EXPECT_EQ(buttons, c.listed ? 2u : 1u) << shown;
    EXPECT_EQ(log.find("Font file left out of the menu, its name does not fit: " + c.file + "\n") != std::string::npos,
              !c.listed)
        << log;
}

// UTF-8: 'é' takes two bytes and one unit, '€' three bytes and one unit.
INSTANTIATE_TEST_SUITE_P(
    Names, FontMenuNames,
    testing::Values(NameCase{"Ascii80", std::string(76, 'a') + ".ttf", true},
                    NameCase{"Ascii81OverTheParameter", std::string(77, 'a') + ".ttf", false},
                    NameCase{"TwoByte84Bytes44Units", Times("\xC3\xA9", 40) + ".ttf", true},
                    NameCase{"TwoByte98Bytes", Times("\xC3\xA9", 47) + ".ttf", true},
                    NameCase{"TwoByte100BytesOverTheField", Times("\xC3\xA9", 48) + ".ttf", false},
                    NameCase{"ThreeByte97Bytes", Times("\xE2\x82\xAC", 31) + ".ttf", true},
                    NameCase{"ThreeByte100BytesOverTheField", Times("\xE2\x82\xAC", 32) + ".ttf", false},
                    NameCase{"NotUtf8", "\xFF\xFEz.ttf", false},
                    NameCase{"Backslash", "back\\slash.ttf", false}),
    [](const testing::TestParamInfo<NameCase> &i) { return std::string(i.param.name); });

// The fonts directory of 223 characters leaves 36 for a name in the 260-place path.
TEST_F(FontMenu, NameThatDoesNotFitThePathIsLeftOut)
{
    std::string base = dir_.string() + "/";
    std::string deep = base + std::string(VY_FONTS_DIR_SIZE - 2 - base.size(), 'p') + "/";
    ASSERT_EQ(deep.size(), size_t(VY_FONTS_DIR_SIZE - 1));
    fs::create_directories(deep);
    std::snprintf(fonts_dir, sizeof fonts_dir, "%s", deep.c_str());
    const std::string fits = std::string(32, 'f') + ".ttf", over = std::string(33, 'o') + ".ttf";
    ASSERT_EQ(deep.size() + fits.size(), size_t(FONT_MENU_PATH_SIZE - 1));
    ASSERT_TRUE(NamedFont(u"Fits").write(deep + fits));
    ASSERT_TRUE(NamedFont(u"Over").write(deep + over));
    std::string log = Press("choose " + fits);
    EXPECT_EQ(Shown(), fits + " (Fits)");
    EXPECT_NE(log.find("its name does not fit: " + over), std::string::npos) << log;
    EXPECT_EQ(std::string(TTF_s_f.file), fits);
}

// ---- Files that cannot be fonts ------------------------------------------------------------

class FontMenuOtherFiles : public FontMenu, public testing::WithParamInterface<fonttest::NotRegularFile> {};

// Left out and logged once, and never read: the menu is built at once (in a child process that
// is killed when it waits, as a lookup that opens a FIFO would), with the font beside it.
TEST_P(FontMenuOtherFiles, LeftOutAndLoggedOnceWithoutWaiting)
{
    Write(NamedFont(u"Ok"), "ok.ttf");
    ASSERT_TRUE(GetParam().make(FontsDir() + "x.ttf"));
    std::optional<std::string> got = fonttest::runWithin(std::chrono::seconds(20), [&] {
        std::string log = Press("choose none");
        return Shown() + '\x1f' + log + '\x1f' + err_;
    });
    ASSERT_TRUE(got.has_value()) << "the menu was not shown in time (or its process died)";
    size_t a = got->find('\x1f'), b = got->find('\x1f', a + 1);
    ASSERT_NE(b, std::string::npos);
    std::string shown = got->substr(0, a), log = got->substr(a + 1, b - a - 1), err = got->substr(b + 1);
    EXPECT_EQ(shown, "ok.ttf (Ok)");
    const std::string line = "Font file left out of the menu, it is not a regular file: x.ttf\n";
    size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "logged more than once: " << log;
    EXPECT_EQ(err.find("Unable to open file"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Kinds, FontMenuOtherFiles, testing::ValuesIn(fonttest::notRegularFiles()),
                         [](const testing::TestParamInfo<fonttest::NotRegularFile> &i) { return std::string(i.param.name); });

// A file larger than a font can be (sparse here) is left out without being read.
TEST_F(FontMenu, AFileLargerThanAFontCanBeIsLeftOut)
{
    Write(NamedFont(u"Ok"), "ok.ttf");
    WriteBytes("big.ttf", "");
    ASSERT_EQ(truncate((FontsDir() + "big.ttf").c_str(), 0x100000000ll), 0);
    std::string log = Press("choose none");
    EXPECT_EQ(Shown(), "ok.ttf (Ok)");
    EXPECT_NE(log.find("Font file left out of the menu, it is larger than a font can be: big.ttf\n"), std::string::npos)
        << log;
    EXPECT_EQ(err_.find("Unable to open file"), std::string::npos) << err_;
}

// ---- Names that differ only in letter case -------------------------------------------------

// The listing lower-cases every name, so two such files are both "upper.ttf", and only one of
// them opens by that name: it is listed once, with the help text of the file that the choice
// opens, and the other is logged.
struct CaseCase {
    const char *name;
    std::vector<std::pair<std::string, std::u16string>> files;  // file name, full name
    std::u16string opened;                                      // the full name shown and loaded
};

void PrintTo(const CaseCase &c, std::ostream *os)
{
    *os << c.name;
}

class FontMenuLetterCase : public FontMenu, public testing::WithParamInterface<CaseCase> {};

TEST_P(FontMenuLetterCase, ListedOnceAndTheOtherLogged)
{
    const CaseCase &c = GetParam();
    Write(NamedFont(u"Ay"), "a.ttf");
    for (auto &[file, full] : c.files)
        Write(NamedFont(full), file);
    SetText(u"MAV");
    std::string log = Press("choose upper.ttf");
    const std::string opened(c.opened.begin(), c.opened.end());
    EXPECT_EQ(Shown(), "a.ttf (Ay) | upper.ttf (" + opened + ")");
    const std::string line = "Font file left out of the menu, its name differs only in letter case from another file's: upper.ttf\n";
    size_t logged = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        logged++;
    EXPECT_EQ(logged, c.files.size() - 1) << log;
    EXPECT_STREQ(TTF_s_f.file, "upper.ttf");
    EXPECT_EQ(std::string(TTF_s_f.font_name), opened);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FontMenuLetterCase,
    testing::Values(CaseCase{"LowerCaseNameAndCapitals", {{"Upper.TTF", u"Capitals"}, {"upper.ttf", u"Lower"}}, u"Lower"},
                    // Without a file of the lower-case name, the first in name order opens.
                    CaseCase{"CapitalsOnly", {{"Upper.ttf", u"Some"}, {"UPPER.TTF", u"All"}}, u"All"},
                    CaseCase{"ThreeFiles", {{"Upper.ttf", u"Some"}, {"UPPER.TTF", u"All"}, {"upper.TTF", u"Ext"}}, u"All"}),
    [](const testing::TestParamInfo<CaseCase> &i) { return std::string(i.param.name); });

// ---- Every call failing in turn ------------------------------------------------------------

TEST_F(FontMenu, EveryCallFailingInTurn)
{
    Write(NamedFont(u"Ay Line"), "a.nlf");
    Write(NamedFont(u"Sea Type"), "c.ttf");
    SetText(u"MAV");
    EachCallFailing(
        [&] {
            // No text data to release: a size query that fails while the text data is released
            // loses its entities (the release's own fault, not the menu's).
            {
                Capture log;
                ZOK_TextDataDone(&Textdata);
            }
            std::snprintf(TTF_s_f.file, sizeof TTF_s_f.file, "a.nlf");
            ASSERT_EQ(ProMenubuttonHighlight("VYX TEXT", "Font"), PRO_TK_NO_ERROR);
        },
        [&] { Press("choose c.ttf"); },
        [&](const std::string &context) {
            std::string file = TTF_s_f.file;
            EXPECT_TRUE(file == "a.nlf" || file == "c.ttf") << context << ": " << file;
            if (FailedCall() != "ProMenubuttonUnhighlight") {
                EXPECT_FALSE(FontButtonHighlighted()) << context;
            }
            ExpectNothingUnreleased(context);
        },
        6);
}

}  // namespace
