// Menus: registration, modal and re-entrant processing, pre-actions, states, pushed commands,
// string menus, and menu file errors (each bad file a test of its own).

#include "fixture.h"

#include "case_names.h"

#include <fstream>

namespace {

using namespace vyx::host;

std::vector<std::string> calls;   // what the callbacks saw, in order
int process_action = -99;

int record(ProAppData, int value)
{
    calls.push_back("record " + std::to_string(value));
    return 0;
}

int close_with(ProAppData, int status)
{
    calls.push_back("close " + std::to_string(status));
    ProMenuDeleteWithStatus(status);
    ProMenuDelete();
    return 0;
}

// Opens JUSTIFY over the current menus and runs it modally, inside this callback.
int nested(ProAppData, int)
{
    int id, action = -1;
    calls.push_back("nested in");
    ProMenuCreate(PROMENUTYPE_MAIN, "JUSTIFY", &id);
    ProError st = ProMenuProcess("", &action);
    calls.push_back("nested out " + std::to_string(st) + " " + std::to_string(action));
    return 0;
}

int close_one(ProAppData, int value)
{
    calls.push_back("close_one " + std::to_string(value));
    ProMenuDelete();
    return 0;
}

int block(ProAppData, int)
{
    calls.push_back("pre");
    return 1;
}

int allow(ProAppData, int)
{
    return 0;
}

// Opens DONE/QUIT on top of VYXT MODIFY and processes both until Done or Quit closes them.
int start(ProAppData, int)
{
    int id;
    ProMenuCreate(PROMENUTYPE_MAIN, "VYXT MODIFY", &id);
    ProMenuCreate(PROMENUTYPE_SUB, "DONE/QUIT", &id);
    process_action = -1;
    ProError st = ProMenuProcess("", &process_action);
    calls.push_back("processed " + std::to_string(st) + " " + std::to_string(process_action));
    return 0;
}

class Menus : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        calls.clear();
        int id;
        ASSERT_EQ(ProMenuFileRegister("datum", "datum.mnu", &id), PRO_TK_NO_ERROR);
        ASSERT_EQ(ProMenuAuxfileRegister("datum", "datum.aux", &id), PRO_TK_NO_ERROR);
        ASSERT_EQ(ProMenuFileRegister("VYXT MODIFY", "vyxtext_modify.mnu", &id), PRO_TK_NO_ERROR);
        ASSERT_EQ(ProMenuFileRegister("DONE/QUIT", "vyxtext_d_q.mnu", &id), PRO_TK_NO_ERROR);
        ASSERT_EQ(ProMenuFileRegister("JUSTIFY", "vyxtext_justify.mnu", &id), PRO_TK_NO_ERROR);
        ASSERT_EQ(ProMenuFileRegister("VYXT DEFORM", "vyxtext_deform.mnu", &id), PRO_TK_NO_ERROR);
        ProMenubuttonActionSet("datum", "VyxTEXT", start, nullptr, 1);
        ProMenubuttonActionSet("VYXT MODIFY", "Size", record, nullptr, 1);
        ProMenubuttonActionSet("VYXT MODIFY", "Justify", nested, nullptr, 4);
        ProMenubuttonActionSet("DONE/QUIT", "Done", close_with, nullptr, 1);
        ProMenubuttonActionSet("DONE/QUIT", "Quit", close_with, nullptr, 0);
        ProMenubuttonActionSet("DONE/QUIT", "DONE/QUIT", close_with, nullptr, 0);
        for (const char *b : {"Left", "Center", "Right"})
            ProMenubuttonActionSet("JUSTIFY", b, close_one, nullptr, b[0]);
    }
};

TEST_F(Menus, ProcessIsModalAndReentrant)
{
    user("button \"datum\" \"VyxTEXT\"\n"
         "button \"VYXT MODIFY\" \"Size\"\n"
         "button \"VYXT MODIFY\" \"Justify\"\n"
         "expect menu \"JUSTIFY\" usable\n"
         "expect menu \"VYXT MODIFY\" shown\n"
         "button \"JUSTIFY\" \"Center\"\n"
         "button \"DONE/QUIT\" \"Done\"\n"
         "expect menu \"VYXT MODIFY\" closed\n");
    menus().top_level_loop();
    EXPECT_FALSE(stopped()) << error();
    EXPECT_EQ(calls, (std::vector<std::string>{"record 1", "nested in", "close_one 67", "nested out 0 0", "close 1",
                                               "processed 0 1"}));
    EXPECT_TRUE(menus().stack().empty());
}

TEST_F(Menus, AMenuBehindAMainMenuCannotBeUsed)
{
    user("button \"datum\" \"VyxTEXT\"\n"
         "button \"VYXT MODIFY\" \"Justify\"\n"
         "button \"DONE/QUIT\" \"Quit\"\n");
    menus().top_level_loop();
    EXPECT_TRUE(stopped());
    EXPECT_EQ(error(), "test.ses:3: menu \"DONE/QUIT\" is shown but other menus are in front of it (in front: JUSTIFY)");
    // The nested and the outer process came back without their menus being closed.
    EXPECT_EQ(calls, (std::vector<std::string>{"nested in", "nested out -1 -1", "processed -1 -1"}));
}

TEST_F(Menus, APreActionThatAnswersNonZeroBlocksItsButton)
{
    ProMenubuttonPreactionSet("VYXT MODIFY", "Size", block, nullptr, 0);
    user("button \"datum\" \"VyxTEXT\"\nbutton \"VYXT MODIFY\" \"Size\"\nbutton \"DONE/QUIT\" \"Quit\"\n");
    menus().top_level_loop();
    EXPECT_FALSE(stopped()) << error();
    EXPECT_EQ(calls, (std::vector<std::string>{"pre", "close 0", "processed 0 0"}));
    EXPECT_TRUE(transcript_has("\"Size\" blocked by its pre-action (1)"));

    calls.clear();
    ProMenubuttonPreactionSet("VYXT MODIFY", "Size", allow, nullptr, 0);
    user("button \"datum\" \"VyxTEXT\"\nbutton \"VYXT MODIFY\" \"Size\"\nbutton \"DONE/QUIT\" \"DONE/QUIT\"\n");
    menus().top_level_loop();
    EXPECT_EQ(calls, (std::vector<std::string>{"record 1", "close 0", "processed 0 0"}));
}

TEST_F(Menus, ButtonStatesActivationHighlightAndDataMode)
{
    int id;
    ASSERT_EQ(ProMenuCreate(PROMENUTYPE_MAIN, "VYXT MODIFY", &id), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMenuCreate(PROMENUTYPE_SUB, "VYXT DEFORM", &id), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProMenuCreate(PROMENUTYPE_SUB, "VYXT DEFORM", &id), PRO_TK_E_FOUND);
    EXPECT_EQ(ProMenuCreate(PROMENUTYPE_SUB, "NO MENU", &id), PRO_TK_E_NOT_FOUND);
    ProBoolean visible = PRO_B_FALSE;
    ASSERT_EQ(ProMenuVisibilityGet("VYXT DEFORM", &visible), PRO_TK_NO_ERROR);
    EXPECT_EQ(visible, PRO_B_TRUE);
    ASSERT_EQ(ProMenuVisibilityGet("JUSTIFY", &visible), PRO_TK_NO_ERROR);
    EXPECT_EQ(visible, PRO_B_FALSE);
    ProMenuDatamodeSet("VYXT DEFORM", PRO_B_TRUE);
    ProMenuModeSet("VYXT DEFORM", PROMENUMODE_DATA);
    EXPECT_EQ(ProMenuModeSet("VYXT DEFORM", 7), PRO_TK_BAD_INPUTS);

    // A pressed button shows as pressed until it is unhighlighted; in data mode a press toggles.
    user("button \"VYXT MODIFY\" \"Size\"\n"
         "expect button \"VYXT MODIFY\" \"Size\" highlighted\n"
         "button \"VYXT DEFORM\" \"Deform\"\n"
         "expect button \"VYXT DEFORM\" \"Deform\" highlighted\n"
         "button \"VYXT DEFORM\" \"Deform\"\n"
         "expect button \"VYXT DEFORM\" \"Deform\" unhighlighted\n"
         "button \"VYXT DEFORM\" \"Deform\"\n");
    ProMenubuttonDeactivate("VYXT DEFORM", "Deform");
    ProMenubuttonUnhighlight("VYXT MODIFY", "Size");
    menus().top_level_loop();
    EXPECT_TRUE(stopped());
    EXPECT_EQ(error(), "test.ses:3: button \"Deform\" of menu \"VYXT DEFORM\" is inactive");

    ProMenubuttonActivate("VYXT DEFORM", "Deform");
    user("button \"VYXT MODIFY\" \"Size\"\n"
         "expect button \"VYXT MODIFY\" \"Size\" highlighted\n"
         "button \"VYXT DEFORM\" \"Deform\"\n"
         "expect button \"VYXT DEFORM\" \"Deform\" highlighted\n"
         "button \"VYXT DEFORM\" \"Deform\"\n"
         "expect button \"VYXT DEFORM\" \"Deform\" unhighlighted\n");
    menus().top_level_loop();
    EXPECT_FALSE(stopped()) << error();

    // A menu shown again comes up with its buttons active and unhighlighted.
    ProMenubuttonDeactivate("VYXT DEFORM", "Deform");
    ProMenubuttonHighlight("VYXT DEFORM", "Deform");
    ProMenuDelete();
    ASSERT_EQ(ProMenuVisibilityGet("VYXT DEFORM", &visible), PRO_TK_NO_ERROR);
    EXPECT_EQ(visible, PRO_B_FALSE);
    ProMenuCreate(PROMENUTYPE_SUB, "VYXT DEFORM", &id);
    MenuButton *b = menus().find("VYXT DEFORM")->button("Deform");
    EXPECT_TRUE(b->active);
    EXPECT_FALSE(b->highlighted);
    EXPECT_EQ(ProMenubuttonHighlight("VYXT DEFORM", "Nothing"), PRO_TK_E_NOT_FOUND);
    EXPECT_EQ(ProMenubuttonActivate("NO MENU", "Deform"), PRO_TK_E_NOT_FOUND);
}

TEST_F(Menus, APushedCommandIsPressedBeforeTheNextEvent)
{
    int id;
    ProMenuCreate(PROMENUTYPE_MAIN, "JUSTIFY", &id);
    ASSERT_EQ(ProMenuCommandPush("Right"), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProMenuCommandPush(""), PRO_TK_BAD_INPUTS);
    user("expect menu \"JUSTIFY\" closed\n");
    menus().top_level_loop();
    EXPECT_FALSE(stopped()) << error();
    EXPECT_EQ(calls, (std::vector<std::string>{"close_one 82"}));
}

TEST_F(Menus, DeleteWithStatusAndLocation)
{
    int id, action = -5;
    EXPECT_EQ(ProMenuDelete(), PRO_TK_E_NOT_FOUND);
    EXPECT_EQ(ProMenuProcess("", &action), PRO_TK_E_NOT_FOUND);
    ProMenuCreate(PROMENUTYPE_MAIN, "VYXT MODIFY", &id);
    ProMenuCreate(PROMENUTYPE_SUB, "DONE/QUIT", &id);
    EXPECT_EQ(ProMenuProcess("JUSTIFY", &action), PRO_TK_E_NOT_FOUND);
    // Processing the menu below: closing DONE/QUIT alone does not end it.
    user("button \"DONE/QUIT\" \"Quit\"\n");
    EXPECT_EQ(ProMenuProcess("VYXT MODIFY", &action), PRO_TK_NO_ERROR);
    EXPECT_EQ(action, 0);
    EXPECT_TRUE(menus().stack().empty());

    ASSERT_EQ(ProMenuFileRegister("feat", "feat.mnu", &id), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMenuAuxfileRegister("feat", "feat.aux", &id), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMenubuttonLocationSet("feat", "VyxT Redefine", 15), PRO_TK_NO_ERROR);
    Menu *feat = menus().find("feat");
    EXPECT_EQ(feat->buttons[16].name, "VyxT Redefine");   // the title first, then 15 buttons before it
    EXPECT_EQ(feat->buttons.back().name, "Info");
    ASSERT_EQ(ProMenubuttonLocationSet("feat", "VyxT Redefine", 1000), PRO_TK_NO_ERROR);
    EXPECT_EQ(feat->buttons.back().name, "VyxT Redefine");
    EXPECT_EQ(ProMenubuttonLocationSet("feat", "feat", 3), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProMenubuttonLocationSet("feat", "VyxT Redefine", -1), PRO_TK_BAD_INPUTS);
}

TEST_F(Menus, StringsSelectShowsHelpAndGivesTheChoice)
{
    char16_t *names[] = {(char16_t *)u"csnn.nlf", (char16_t *)u"hershey.nlf", (char16_t *)u"sans.ttf", (char16_t *)u""};
    char16_t *help[] = {(char16_t *)u"Norvel", (char16_t *)u"N/A", (char16_t *)u"DejaVu Sans", (char16_t *)u""};
    char16_t **chosen = nullptr;
    int n = -1;
    user("choose sans.ttf\nchoose none\nchoose csnn.nlf\nchoose hershey.nlf\nchoose other\n");
    ASSERT_EQ(ProMenuStringsSelect(u"SEL FONT", names, 1, help, &chosen, &n), PRO_TK_NO_ERROR);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(std::u16string(chosen[0]), u"sans.ttf");
    EXPECT_TRUE(transcript_has("strings \"SEL FONT\": csnn.nlf (Norvel) | hershey.nlf (N/A) | sans.ttf (DejaVu Sans)"));
    ASSERT_EQ(ProMenuStringsSelect(u"SEL FONT", names, 1, help, &chosen, &n), PRO_TK_NO_ERROR);
    EXPECT_EQ(n, 0);
    ASSERT_EQ(ProMenuStringsSelect(u"SEL FONT", names, 2, help, &chosen, &n), PRO_TK_NO_ERROR);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(std::u16string(chosen[1]), u"hershey.nlf");
    EXPECT_NE(ProMenuStringsSelect(u"SEL FONT", names, 1, help, &chosen, &n), PRO_TK_NO_ERROR);
    EXPECT_EQ(error(), "test.ses:5: the string menu \"SEL FONT\" has no \"other\"");

    // An empty list: only the closing empty string.
    char16_t *empty[] = {(char16_t *)u""};
    user("choose none\n");
    ASSERT_EQ(ProMenuStringsSelect(u"SEL FONT", empty, 1, empty, &chosen, &n), PRO_TK_NO_ERROR);
    EXPECT_EQ(n, 0);
}

// A menu file, registered as the menu M or as an extension of datum, and what it gives.
struct MenuFileCase {
    const char *what;
    const char *text;
    bool extension;
    ProError status;
    const char *error;
};

void PrintTo(const MenuFileCase &c, std::ostream *os)
{
    *os << c.what;
}

class MenuFiles : public Menus, public ::testing::WithParamInterface<MenuFileCase> {};

TEST_P(MenuFiles, MenuFilesAreCheckedLineByLine)
{
    const MenuFileCase &c = GetParam();
    std::string dir = scratch_dir("menudir");
    config().menu_dir = dir;
    std::ofstream(dir + "/m.mnu") << c.text;
    transcript().clear();
    int id;
    ProError st = c.extension ? ProMenuAuxfileRegister("datum", "m.mnu", &id) : ProMenuFileRegister("M", "m.mnu", &id);
    EXPECT_EQ(st, c.status) << c.text;
    if (c.status != PRO_TK_NO_ERROR) {
        auto errs = entries("menu error");
        ASSERT_EQ(errs.size(), 1u) << c.text;
        EXPECT_NE(errs[0].find(c.error), std::string::npos) << errs[0];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Menus, MenuFiles,
    ::testing::Values(
        MenuFileCase{"a good file", "menu \"M\"\nbutton \"A\" \"help\"\nbutton \"B\"\n", false, PRO_TK_NO_ERROR, ""},
        MenuFileCase{"only a comment", "# only a comment\n", false, PRO_TK_INVALID_FILE, "empty menu file"},
        MenuFileCase{"another menu's file", "menu \"OTHER\"\n", false, PRO_TK_INVALID_FILE,
                     ":1: the file is for menu \"OTHER\", not \"M\""},
        MenuFileCase{"a button twice", "menu \"M\"\nbutton \"A\"\nbutton \"A\"\n", false, PRO_TK_INVALID_FILE,
                     ":3: button \"A\" is listed twice"},
        MenuFileCase{"a misspelt keyword", "menu \"M\"\nbuton \"A\"\n", false, PRO_TK_INVALID_FILE, ":2: expected button"},
        MenuFileCase{"a button named as the menu", "menu \"M\"\nbutton \"M\"\n", false, PRO_TK_INVALID_FILE,
                     ":2: button \"M\" has the menu's own name"},
        MenuFileCase{"a quote not closed", "menu \"M\"\nbutton \"A\n", false, PRO_TK_INVALID_FILE, ":2: a quote is not closed"},
        MenuFileCase{"an extension with a button the menu has", "extends \"datum\"\nbutton \"Plane\"\n", true,
                     PRO_TK_E_FOUND, "already has a button \"Plane\""},
        MenuFileCase{"an extension of another menu", "extends \"nothing\"\nbutton \"X\"\n", true, PRO_TK_INVALID_FILE,
                     "not \"datum\""}),
    casenames::NamedBy<&MenuFileCase::what>());

TEST_F(Menus, AMissingFileMenuOrButtonIsNotFound)
{
    config().menu_dir = scratch_dir("menudir");
    int id;
    EXPECT_EQ(ProMenuFileRegister("Q", "missing.mnu", &id), PRO_TK_E_NOT_FOUND);
    EXPECT_EQ(ProMenubuttonActionSet("Q", "A", record, nullptr, 0), PRO_TK_E_NOT_FOUND);
    EXPECT_EQ(ProMenubuttonActionSet("datum", "Nothing", record, nullptr, 0), PRO_TK_E_NOT_FOUND);
}

TEST_F(Menus, TheHostMenusComeWithTheTextDirectory)
{
    menus().clear();
    use_text_dir(VYX_TEXT_DIR);
    EXPECT_EQ(menus().base_menus(), (std::vector<std::string>{"part", "feat", "datum"}));
    EXPECT_TRUE(menus().usable("datum"));
    EXPECT_NE(menus().find("feat")->button("Insert Mode"), nullptr);
    user("button \"part\" \"Regenerate\"\n");
    menus().top_level_loop();
    EXPECT_FALSE(stopped()) << error();
    EXPECT_TRUE(transcript_has("\"Regenerate\" has no action"));
}

TEST_F(Menus, EveryShippedMenuFileLoads)
{
    const struct {
        const char *menu, *file;
        std::vector<std::string> buttons;
    } files[] = {
        {"VYX TEXT", "vyxtext_textfont.mnu", {"Text Line", "Font"}},
        {"TEXT DIR", "vyxtext_flip.mnu", {"Flip", "Okay"}},
        {"ORIENT REF", "vyxtext_orient.mnu", {"Top", "Bottom", "Right", "Left", "Quit"}},
        {"JUSTIFY", "vyxtext_justify.mnu", {"Left", "Center", "Right"}},
        {"VYXT MODIFY", "vyxtext_modify.mnu", {"Size", "Spacing", "Shear", "Radius", "Rotate", "Origin", "Justify", "Preview", "Info"}},
        {"DONE/QUIT", "vyxtext_d_q.mnu", {"Done", "Quit"}},
        {"VYXT DEFORM", "vyxtext_deform.mnu", {"Deform"}},
        {"VYXT FEAT", "vyxtext_pt.mnu", {"Create", "Modify", "Redefine"}},
        {"part", "part.mnu", {}},
        {"feat", "feat.mnu", {}},
    };
    for (const auto &f : files) {
        int id;
        ASSERT_EQ(ProMenuFileRegister(f.menu, f.file, &id), PRO_TK_NO_ERROR) << f.file;
        Menu *m = menus().find(f.menu);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->buttons[0].title);
        for (auto &b : f.buttons)
            EXPECT_NE(m->button(b), nullptr) << f.menu << " / " << b;
        // The title button can be bound like the others.
        EXPECT_EQ(ProMenubuttonActionSet(f.menu, f.menu, record, nullptr, 7), PRO_TK_NO_ERROR);
    }
    const struct {
        const char *menu, *file, *button;
    } aux[] = {{"part", "part.aux", "VyxT Modify"}, {"feat", "feat.aux", "VyxT Redefine"}};
    for (const auto &a : aux) {
        int id;
        ASSERT_EQ(ProMenuAuxfileRegister(a.menu, a.file, &id), PRO_TK_NO_ERROR) << a.file;
        EXPECT_NE(menus().find(a.menu)->button(a.button), nullptr);
    }
    menus().registered().erase("part");
    int id;
    ASSERT_EQ(ProMenuFileRegister("part", "part.mnu", &id), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMenuAuxfileRegister("part", "part_pt.aux", &id), PRO_TK_NO_ERROR);
    EXPECT_NE(menus().find("part")->button("VyxTEXT"), nullptr);
}

}  // namespace
