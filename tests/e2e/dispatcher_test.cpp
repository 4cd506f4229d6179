// The real start-up module linked into a test (vyxaddin_main, not the stand-ins): what the
// sessions cannot reach of the dispatcher, driven through the stand-in host's library. Tables of
// cases (codes, commands, buttons) run each case as a test of its own, named after its row.

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "ProToolkit.h"
#include "ProToolkitLayer.h"
#include "case_names.h"
#include "feattree.h"
#include "filelist.h"
#include "host.h"
#include "menus.h"
#include "transform.h"
#include "vmain.h"
#include "vy_glob.h"
#include "vy_text.h"

namespace {

class Dispatcher : public ::testing::Test {
protected:
    void SetUp() override { vyx::host::reset(); }
    void TearDown() override { vyx::host::reset(); }

    // What an action writes to the log (standard output), and the toolkit calls it makes.
    std::string Run(int action, long *calls = nullptr)
    {
        // The count is taken as a difference, so calls made earlier in the same test, for example
        // by a previous Run, do not count for this action.
        long before = vyx::host::faults().total();
        // Text still in the stream's buffer goes to the real output before the capture begins, so
        // the returned log holds what this action wrote and nothing older.
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        // EXPECT and not ASSERT: a fatal assertion returns from the function without a value,
        // which a function returning a string cannot do, and it would also leave the capture open
        // for the next Run.
        EXPECT_EQ(CreateVyxText(NULL, action), 0) << action;
        std::fflush(stdout);
        std::string log = testing::internal::GetCapturedStdout();
        if (calls != nullptr)
            *calls = vyx::host::faults().total() - before;
        return log;
    }
};

// Codes that no button sends do nothing but say so, without a line end and without a call.
class Codes : public Dispatcher, public ::testing::WithParamInterface<int> {};

TEST_P(Codes, CodesWithoutAnActionOnlySaySo)
{
    const int code = GetParam();
    // Starts at a count that no run can give, so the check for 0 below passes only if Run has
    // really stored its result.
    long calls = -1;
    // The whole log is compared, so a line end after the text, or any further output, fails the
    // case.
    EXPECT_EQ(Run(code, &calls), "No Action !") << code;
    EXPECT_EQ(calls, 0) << code;
}

// The word "code" goes before the number so that the name begins with a letter, and Identifier
// spells the sign: -1 becomes "code -1" and runs as CodeMinus1, 1000 runs as Code1000. A code
// listed twice would give the same name twice and stop the program at its start.
INSTANTIATE_TEST_SUITE_P(Dispatcher, Codes,
                         ::testing::Values(0, 9, 10, 14, 15, 16, 17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 30, 33, -1,
                                           1000),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return casenames::Identifier("code " + std::to_string(info.param));
                         });

// The command mode is set before the first pick, also when the command stops at once.
TEST_F(Dispatcher, CommandModeIsSetBeforeTheFirstPick)
{
    vyx::host::session().load_text("pick none\n");
    // Set to a mode other than the one expected, so that the check shows the create's own
    // assignment. The later steps work the same way: modify starts from the create's mode and
    // redefine from modify's, so a start that left the mode alone would fail.
    edit_mode = EDIT_MODE_REDEFINE;
    std::string log = Run(MENU_VYXTEXT_START);
    EXPECT_EQ(edit_mode, EDIT_MODE_CREATE);
    EXPECT_NE(log.find("*** Create VyxoraTEXT ! ***\n"), std::string::npos) << log;
    EXPECT_NE(log.find("!!! Sketch plane not selected\n"), std::string::npos) << log;
    // With no plane picked, the command ends without leaving a sketch-plane selection behind in
    // the global.
    EXPECT_EQ(sket, nullptr);

    // Each start is given its own refused pick, so that every command stops at its first question.
    vyx::host::session().load_text("pick none\n");
    Run(MENU_MODIFY_START);
    EXPECT_EQ(edit_mode, EDIT_MODE_MODIFY);
    vyx::host::session().load_text("pick none\n");
    Run(MENU_REDEFINE_START);
    EXPECT_EQ(edit_mode, EDIT_MODE_REDEFINE);
}

// Each command's start writes its own line first.
struct StartLine {
    const char *name;
    int action;
    const char *line;
};

// GoogleTest finds this overload through the argument's namespace and prints a failing row by its
// name; without it the parameter would be shown as raw bytes.
void PrintTo(const StartLine &s, std::ostream *os)
{
    *os << s.name;
}

class Commands : public Dispatcher, public ::testing::WithParamInterface<StartLine> {};

TEST_P(Commands, CommandsStartWithTheirLogLine)
{
    const StartLine &s = GetParam();
    vyx::host::session().load_text("pick none\n");
    std::string log = Run(s.action);
    // substr shortens to what is there, so a log shorter than the expected line gives a plain
    // mismatch and the whole log in the message, not an exception.
    EXPECT_EQ(log.substr(0, std::string(s.line).size()), s.line) << s.action << "\n" << log;
}

INSTANTIATE_TEST_SUITE_P(Dispatcher, Commands,
                         ::testing::Values(StartLine{"Create", MENU_VYXTEXT_START, "*** Create VyxoraTEXT ! ***\n"},
                                           StartLine{"Modify", MENU_MODIFY_START, "*** Modify VyxoraTEXT ! ***\n"},
                                           StartLine{"Redefine", MENU_REDEFINE_START, "*** Redefine Vyx Text ! ***\n"},
                                           StartLine{"PtModeler", MENU_VYXTEXT_PT_START, "*** PT/M VyxoraTEXT ! ***\n"}),
                         casenames::NamedBy<&StartLine::name>());

// A view direction toggles between 1 and -1; a new sketch-plane pick sets 1.
TEST_F(Dispatcher, ViewDirectionToggles)
{
    view_dir = 1;
    ViewDirectionFlip();
    EXPECT_EQ(view_dir, -1);
    ViewDirectionFlip();
    EXPECT_EQ(view_dir, 1);
    // A value that is neither 1 nor -1 must also end up valid. A bare change of sign would leave 0
    // at 0; the flip has to give 1.
    view_dir = 0;
    ViewDirectionFlip();
    EXPECT_EQ(view_dir, 1);
}

// The stand-alone entry hands over to the toolkit's main and returns 0.
TEST_F(Dispatcher, StandAloneEntryReturnsZero)
{
    // The entry takes argv as pointers to writable characters, hence an array and not a literal;
    // the list ends with a null pointer, as main's does.
    char name[] = "vyxtext";
    char *argv[] = {name, nullptr};
    EXPECT_EQ(AddinMain(1, argv), 0);
    EXPECT_EQ(vyx::host::faults().count("ProToolkitMain"), 1);
}

// ---- Menu registration -----------------------------------------------------------------------

struct Binding {
    const char *menu;
    const char *button;
    ProMenubuttonAction action;
    // The value registered with the callback, compared with the button's action_value. In rows
    // where the button repeats the menu's name, the entry is the menu's title.
    int code;
};

// Every button of the add-in's menus with its callback and action code.
const Binding kBindings[] = {
    {"VYX TEXT", "Text Line", TextEnter, 0},
    {"VYX TEXT", "Font", SearchRetrFont, 0},
    {"VYX TEXT", "VYX TEXT", CreateVyxText, MENU_VYXTEXT_QUIT},
    {"TEXT DIR", "Flip", CreateVyxText, MENU_FLIP_FLIP},
    {"TEXT DIR", "Okay", CreateVyxText, MENU_FLIP_OKAY},
    {"TEXT DIR", "TEXT DIR", CreateVyxText, MENU_FLIP_QUIT},
    {"ORIENT REF", "Top", SetOrient, PRO_SEC_ORIENT_DIR_UP},
    {"ORIENT REF", "Bottom", SetOrient, PRO_SEC_ORIENT_DIR_DOWN},
    {"ORIENT REF", "Right", SetOrient, PRO_SEC_ORIENT_DIR_RIGHT},
    {"ORIENT REF", "Left", SetOrient, PRO_SEC_ORIENT_DIR_LEFT},
    {"ORIENT REF", "Quit", SetOrient, 0},
    {"ORIENT REF", "ORIENT REF", SetOrient, 0},
    {"JUSTIFY", "Left", TextJustify, TEXT_JUSTIFY_LEFT},
    {"JUSTIFY", "Center", TextJustify, TEXT_JUSTIFY_CENTER},
    {"JUSTIFY", "Right", TextJustify, TEXT_JUSTIFY_RIGHT},
    {"JUSTIFY", "JUSTIFY", CreateVyxText, MENU_JUSTIFY_QUIT},
    {"VYXT MODIFY", "Size", SetTransform, TRANSFORM_SIZE},
    {"VYXT MODIFY", "Spacing", SetTransform, TRANSFORM_SPACING},
    {"VYXT MODIFY", "Shear", SetTransform, TRANSFORM_SHEAR},
    {"VYXT MODIFY", "Radius", SetTransform, TRANSFORM_RADIUS},
    {"VYXT MODIFY", "Rotate", SetTransform, TRANSFORM_ROTATE},
    {"VYXT MODIFY", "Origin", SetTransform, TRANSFORM_ORIGIN},
    {"VYXT MODIFY", "Justify", CreateVyxText, MENU_VYXTEXT_JUSTIFY},
    {"VYXT MODIFY", "Preview", CreateVyxText, MENU_VYXTEXT_PREVIEW},
    {"VYXT MODIFY", "Info", VyxTextInfo, 0},
    {"VYXT MODIFY", "VYXT MODIFY", CreateVyxText, MENU_VYXTEXT_QUIT},
    {"DONE/QUIT", "Done", CreateVyxText, MENU_VYXTEXT_DONE},
    {"DONE/QUIT", "Quit", CreateVyxText, MENU_VYXTEXT_QUIT},
    {"DONE/QUIT", "DONE/QUIT", CreateVyxText, MENU_VYXTEXT_QUIT},
    {"VYXT DEFORM", "Deform", SetTransform, TRANSFORM_DEFORM},
    {"VYXT DEFORM", "VYXT DEFORM", CreateVyxText, MENU_VYXTEXT_QUIT},
};

// The entries added to the host's own menus in Part mode, one for each command start.
const Binding kHostBindings[] = {
    {"datum", "VyxTEXT", CreateVyxText, MENU_VYXTEXT_START},
    {"part", "VyxT Modify", CreateVyxText, MENU_MODIFY_START},
    {"feat", "VyxT Redefine", CreateVyxText, MENU_REDEFINE_START},
};

// Under PT/Modeler the three command starts hang on one menu, VYXT FEAT, and the host's part menu
// gets a single button with a start code of its own.
const Binding kPtModelerBindings[] = {
    {"part", "VyxTEXT", CreateVyxText, MENU_VYXTEXT_PT_START},
    {"VYXT FEAT", "Create", CreateVyxText, MENU_VYXTEXT_START},
    {"VYXT FEAT", "Modify", CreateVyxText, MENU_MODIFY_START},
    {"VYXT FEAT", "Redefine", CreateVyxText, MENU_REDEFINE_START},
    {"VYXT FEAT", "VYXT FEAT", CreateVyxText, MENU_VYXTEXT_PT_QUIT},
};

// Register must run before ExpectBound or any look at the menus, because SetUp has just reset the
// host. It sets the configuration first, since MenusRegister is what acts on it, and keeps the
// output in log_ for the tests that compare it.
class Registration : public Dispatcher {
protected:
    void Register(bool pt_modeler)
    {
        vyx::host::config().pt_modeler = pt_modeler;
        vyx::host::config().menu_dir = std::string(VYX_TEXT_DIR) + "/usascii/menus";
        vyx::host::config().message_dir = std::string(VYX_TEXT_DIR) + "/usascii";
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        MenusRegister();
        std::fflush(stdout);
        log_ = testing::internal::GetCapturedStdout();
    }
    // The fatal assertions guard the pointers used after them. They leave this function only, not
    // the calling test, so a test that goes on after it would still run its next lines.
    void ExpectBound(const Binding &b)
    {
        vyx::host::Menu *m = vyx::host::menus().find(b.menu);
        ASSERT_NE(m, nullptr) << b.menu;
        vyx::host::MenuButton *button = m->button(b.button);
        ASSERT_NE(button, nullptr) << b.menu << " " << b.button;
        EXPECT_EQ(button->action, b.action) << b.menu << " " << b.button;
        EXPECT_EQ(button->action_value, b.code) << b.menu << " " << b.button;
    }
    std::string log_;
};

void PrintTo(const Binding &b, std::ostream *os)
{
    *os << b.menu << " / " << b.button;
}

// "VYXTMODIFY_Size": the menu and the button.
std::string BindingName(const ::testing::TestParamInfo<Binding> &info)
{
    // Menu and button are converted separately and joined with an underscore, so equal button
    // names in different menus stay apart: JUSTIFY_Left and ORIENTREF_Left. "feat" with "VyxT
    // Redefine" gives Feat_VyxTRedefine.
    return casenames::Identifier(info.param.menu) + "_" + casenames::Identifier(info.param.button);
}

// The bindings of two tables, one after the other.
template <size_t N, size_t M>
std::vector<Binding> Joined(const Binding (&first)[N], const Binding (&second)[M])
{
    // The array sizes are deduced from the arguments, so a row added to either table becomes a
    // case without a count to update.
    std::vector<Binding> all(std::begin(first), std::end(first));
    all.insert(all.end(), std::begin(second), std::end(second));
    return all;
}

// The case: a button of the add-in's menus or of the host's, registered in Part mode.
class Buttons : public Registration, public ::testing::WithParamInterface<Binding> {};

TEST_P(Buttons, EveryButtonCarriesItsCallbackAndCode)
{
    Register(false);
    ExpectBound(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Registration, Buttons, ::testing::ValuesIn(Joined(kBindings, kHostBindings)), BindingName);

TEST_F(Registration, PartModeRegistersWithThePreactionAndTheDataMode)
{
    Register(false);
    // Compared as a whole: a registration call that failed would add its own line and break the
    // equality.
    EXPECT_EQ(log_, "Pro/E MenuAdd\n");
    // The datum button runs only in Part mode; the deform menu shows its setting.
    vyx::host::MenuButton *create = vyx::host::menus().find("datum")->button("VyxTEXT");
    EXPECT_EQ(create->preaction, MenuItemVyxTextEnableDisable);
    vyx::host::Menu *deform = vyx::host::menus().find("VYXT DEFORM");
    EXPECT_TRUE(deform->data_mode);
    EXPECT_EQ(deform->mode, PROMENUMODE_DATA);
    EXPECT_EQ(vyx::host::menus().find("VYXT FEAT"), nullptr);
}

// VyxT Redefine stands at position 15 of the feat menu, counted after its title.
TEST_F(Registration, RedefineButtonStandsAtItsPlaceInTheFeatMenu)
{
    Register(false);
    vyx::host::Menu *feat = vyx::host::menus().find("feat");
    ASSERT_NE(feat, nullptr);
    // Fatal, because the check of entry 16 below would otherwise read past the end of a shorter
    // list.
    ASSERT_GT(feat->buttons.size(), 16u);
    EXPECT_TRUE(feat->buttons[0].title);
    // The title takes index 0, so position 0 is index 1 and position 15 is index 15 + 1 = 16.
    EXPECT_EQ(feat->buttons[16].name, "VyxT Redefine");
}

// The case: a button of the PT/Modeler's menus or of the add-in's, registered for the PT/Modeler.
class PtModelerButtons : public Registration, public ::testing::WithParamInterface<Binding> {};

TEST_P(PtModelerButtons, EveryButtonCarriesItsCallbackAndCode)
{
    Register(true);
    ExpectBound(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Registration, PtModelerButtons, ::testing::ValuesIn(Joined(kPtModelerBindings, kBindings)),
                         BindingName);

TEST_F(Registration, PtModelerGetsItsOwnMenuOnly)
{
    Register(true);
    EXPECT_EQ(log_, "PT/M MenuAdd\n");
    EXPECT_EQ(vyx::host::menus().find("part")->button("VyxT Modify"), nullptr);
    vyx::host::Menu *datum = vyx::host::menus().find("datum");
    // Either is right here: the datum menu was not registered at all, or it exists without the
    // add-in's button.
    EXPECT_TRUE(datum == nullptr || datum->button("VyxTEXT") == nullptr);
}

// The registration calls whose text a failure's log line quotes: each one failing is logged
// with that text.
struct QuotedCall {
    const char *name;
    bool pt_modeler;
    // The toolkit function made to fail; several rows share a name and differ in the count after
    // it.
    const char *call;
    int after;          // calls of that name that succeed before it
    // Must match the logged text character for character, including the uneven spaces around the
    // brackets.
    const char *text;
};

// The counts follow the order of registration. In Part mode ProMenubuttonActionSet is called for
// datum, then part, then feat, so PartButton lets one call succeed and FeatButton two. Putting
// another registration before one of these shifts the counts of the rows after it.
const QuotedCall kQuotedCalls[] = {
    {"DatumMenuFile", false, "ProMenuFileRegister", 0, "ProMenuFileRegister (\"datum\", \"datum.mnu\", &menuId)"},
    {"DatumAuxFile", false, "ProMenuAuxfileRegister", 0, "ProMenuAuxfileRegister (\"datum\", \"datum.aux\", &menuId)"},
    {"DatumButton", false, "ProMenubuttonActionSet", 0,
     "ProMenubuttonActionSet (\"datum\", \"VyxTEXT\", CreateVyxText, NULL, MENU_VYXTEXT_START )"},
    {"DatumPreaction", false, "ProMenubuttonPreactionSet", 0,
     "ProMenubuttonPreactionSet( \"datum\", \"VyxTEXT\", MenuItemVyxTextEnableDisable, NULL, 0 )"},
    {"PartMenuFile", false, "ProMenuFileRegister", 1, "ProMenuFileRegister( \"part\", \"part.mnu\", &menuId)"},
    {"PartAuxFile", false, "ProMenuAuxfileRegister", 1, "ProMenuAuxfileRegister( \"part\", \"part.aux\", &menuId)"},
    {"PartButton", false, "ProMenubuttonActionSet", 1,
     "ProMenubuttonActionSet( \"part\", \"VyxT Modify\", CreateVyxText, NULL, MENU_MODIFY_START)"},
    {"FeatMenuFile", false, "ProMenuFileRegister", 2, "ProMenuFileRegister( \"feat\", \"feat.mnu\", &menuId)"},
    {"FeatAuxFile", false, "ProMenuAuxfileRegister", 2, "ProMenuAuxfileRegister( \"feat\", \"feat.aux\", &menuId)"},
    {"FeatButton", false, "ProMenubuttonActionSet", 2,
     "ProMenubuttonActionSet( \"feat\", \"VyxT Redefine\", CreateVyxText, NULL, MENU_REDEFINE_START)"},
    {"FeatButtonPlace", false, "ProMenubuttonLocationSet", 0,
     "ProMenubuttonLocationSet( \"feat\", \"VyxT Redefine\", 15 )"},
    {"DeformDataMode", false, "ProMenuDatamodeSet", 0, "ProMenuDatamodeSet( \"VYXT DEFORM\", PRO_B_TRUE )"},
    {"DeformMenuMode", false, "ProMenuModeSet", 0, "ProMenuModeSet( \"VYXT DEFORM\", PROMENUMODE_DATA)"},
    {"PtPartMenuFile", true, "ProMenuFileRegister", 0, "ProMenuFileRegister ( \"part\", \"part.mnu\", &menuId)"},
    {"PtPartAuxFile", true, "ProMenuAuxfileRegister", 0,
     "ProMenuAuxfileRegister ( \"part\", \"part_pt.aux\", &menuId)"},
    {"PtPartButton", true, "ProMenubuttonActionSet", 0,
     "ProMenubuttonActionSet ( \"part\", \"VyxTEXT\", CreateVyxText, NULL, MENU_VYXTEXT_PT_START )"},
};

void PrintTo(const QuotedCall &c, std::ostream *os)
{
    *os << c.name;
}

class QuotedRegistration : public Registration, public ::testing::WithParamInterface<QuotedCall> {};

TEST_P(QuotedRegistration, FailureIsLoggedWithTheCallAsWritten)
{
    const QuotedCall &c = GetParam();
    // Injected after SetUp's reset and before Register, so that the count of successful calls
    // begins with the first registration.
    vyx::host::faults().inject(c.call, PRO_TK_GENERAL_ERROR, 1, c.after);
    Register(c.pt_modeler);
    // The text stops before the line number, so the test holds when code moves within vmain.cpp.
    std::string line = std::string(c.text) + "; ../source/vmain.cpp, line ";
    size_t at = log_.find(line);
    ASSERT_NE(at, std::string::npos) << log_;
    // The search begins at the quoted call, so an error text logged before it cannot satisfy the
    // check.
    EXPECT_NE(log_.find(": Error number -1 (PRO_TK_GENERAL_ERROR)\n", at), std::string::npos) << log_;
    // It is the first failure: the calls that build on it may fail after it.
    EXPECT_EQ(log_.find("; ../source/"), at + std::string(c.text).size()) << log_;
}

// The names go to GoogleTest as they stand, without Identifier, so a row's name must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Calls, QuotedRegistration, ::testing::ValuesIn(kQuotedCalls),
                         [](const ::testing::TestParamInfo<QuotedCall> &info) { return std::string(info.param.name); });

}  // namespace
