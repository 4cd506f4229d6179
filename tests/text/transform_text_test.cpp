// The text transformation: the settings callback, the scale, the placement straight and on a
// circle with and without deform, the deform check and the Deform button. Tables of cases run
// each case as a test of its own, named after its row.
#include "text_test_util.h"

#include <fstream>
#include <functional>

#include "case_names.h"
#include "model.h"
#include "source_test_util.h"

using namespace texttest;

namespace {

constexpr double kTol = 1e-3;

// The text data built by hand: characters of given advances, each holding the entities given.
class Placement : public TextFixture {
protected:
    // Fixes the scale that the expected numbers below rest on: size 7 over a capital height of 700
    // gives 0.01 model units to the font unit, so an advance of 1000 is 10 wide and a height of
    // 700 is 7 high.
    void SetUp() override
    {
        // Has to come first: the base set-up zeroes Textdata and transform and then sets the
        // defaults, so values written before it would be lost.
        TextFixture::SetUp();
        transform.size = 7;
        transform.char_height = 700;
        transform.em_size = 1000;
        std::snprintf(TTF_s_f.file, sizeof TTF_s_f.file, "x.ttf");
    }
    // Appends one character to Textdata without reading a font. The advance goes into xMax, from
    // which the placement takes the character's width. The kerning is set to 0, so a test that
    // wants kerning writes it after this call. The entity pointers are stored in the character's
    // own array, and TearDown passes Textdata to ZOK_TextDataDone.
    void Character(int advance, std::vector<Pro2dEntdef *> ents)
    {
        int i = Textdata.char_count++;
        Textdata.glyph[i] = TTF_GlyphData{};
        Textdata.glyph[i].xMax = advance;
        Textdata.kerning[i] = 0;
        ASSERT_EQ(ProArrayAlloc(0, sizeof(P_Pro2dEntdef), 1, &Textdata.entarray[i]), PRO_TK_NO_ERROR);
        for (auto *e : ents)
            ASSERT_EQ(ProArrayObjectAdd(&Textdata.entarray[i], PRO_VALUE_UNUSED, 1, &e), PRO_TK_NO_ERROR);
    }
    // Entity k of character c, without a range check. Fetch it again after Place: with deform on,
    // the entry of a horizontal line holds an arc afterwards, so a pointer taken earlier may no
    // longer be the placed entity.
    Pro2dEntdef *Ent(int c, int k) { return ((P_Pro2dEntdef *)Textdata.entarray[c])[k]; }
    // Casts without looking at the type, so it fits entities that are still lines after the
    // placement. Where deform may have made an arc, check the type through Ent first.
    Pro2dLinedef *Line(int c, int k) { return (Pro2dLinedef *)Ent(c, k); }
    // Runs the placement on the hand-built characters, which rewrites their entities in place. The
    // log is dropped, while standard error is kept in err_ for tests that look for a deform
    // warning.
    void Place()
    {
        Capture log;
        Capture err(true);
        ZOK_TextDataTransform(&Textdata);
        err_ = err.Text();
    }
};

// A line in font units, typed as a general entity so that it can stand in the list given to
// Character.
Pro2dEntdef *L(double x1, double y1, double x2, double y2)
{
    return (Pro2dEntdef *)vyxtest::MakeLine(x1, y1, x2, y2);
}

// ---- Settings -----------------------------------------------------------------------------

class Settings : public TextFixture {};

// One row of the unit table: the state before TRANSFORM_INIT, then the size and the exact log text
// expected after it. A size_before of 0 means that no size was set, which is what makes the
// callback load its starting values.
struct UnitCase {
    double size_before;
    int unit;  // -1: the unit query fails
    double size;
    std::string log;
};

// "Unit11", "Unit11SizeSet" (a size set before), "UnitQueryFails".
std::string UnitCaseName(const UnitCase &c)
{
    // Handled apart because -1 stands for a failing query and not for a unit number.
    if (c.unit < 0)
        return "UnitQueryFails";
    // The suffix keeps the names unique: unit 11 occurs in two rows, with and without a size set
    // before, and googletest refuses duplicate test names within a suite.
    return casenames::Identifier("unit " + std::to_string(c.unit) + (c.size_before != 0.0 ? " size set" : ""));
}

// googletest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of the raw bytes of the record.
void PrintTo(const UnitCase &c, std::ostream *os)
{
    *os << UnitCaseName(c);
}

class ModelUnits : public Settings, public testing::WithParamInterface<UnitCase> {};

// TRANSFORM_INIT acts on an unset size alone. With size 0 it picks a size from the model's unit
// and clears shear, rotation, radius, deform, spacing and origin; with size 5 it changes none of
// them and logs nothing.
TEST_P(ModelUnits, InitByModelUnits)
{
    const UnitCase &c = GetParam();
    vyx::host::faults().clear();
    // The order of the values is shearx, size, rotation, radius, deform, em_size, char_height,
    // spacing, origin. All but the size start away from 0, so that both a missing reset and an
    // unwanted one show.
    transform = TextTransform{3.0, c.size_before, 4.0, 5.0, 1, 1000, 700, 20, {1.0, 2.0}};
    // The query fails by injection, because a unit written into the model would still be read
    // successfully.
    if (c.unit < 0)
        vyx::host::faults().inject("prodb_get_model_units", PRO_TK_GENERAL_ERROR);
    else
        vyx::host::current_model()->units = c.unit;
    Capture log;
    EXPECT_EQ(SetTransform(nullptr, TRANSFORM_INIT), 0);
    EXPECT_EQ(log.Text(), c.log) << c.unit;
    EXPECT_DOUBLE_EQ(transform.size, c.size) << c.unit;
    bool reset = c.size_before == 0.0;
    EXPECT_EQ(transform.shearx, reset ? 0.0 : 3.0);
    EXPECT_EQ(transform.rotation, reset ? 0.0 : 4.0);
    EXPECT_EQ(transform.radius, reset ? 0.0 : 5.0);
    EXPECT_EQ(transform.deform, reset ? 0 : 1);
    EXPECT_EQ(transform.spacing, reset ? 0 : 20);
    EXPECT_EQ(transform.origin[0], reset ? 0.0 : 1.0);
    EXPECT_EQ(transform.origin[1], reset ? 0.0 : 2.0);
    // The font's measures survive in both cases: they belong to the loaded font and are not part
    // of the settings that the initialisation clears.
    EXPECT_EQ(transform.em_size, 1000);
    EXPECT_EQ(transform.char_height, 700);
}

// Units 0 and 7 end at the same size 10 as the failed query; the log tells them apart, since it
// names the unit only when the query worked. For unit 2 the log shows 0.083333, but the size
// itself is compared with the full double 1/12, so a rounded constant would not pass.
INSTANTIATE_TEST_SUITE_P(Settings, ModelUnits,
                         testing::ValuesIn(std::vector<UnitCase>{
                             {5.0, 11, 5.0, ""},
                             {0.0, 2, 1.0 / 12, "UNIT = 2 Init Size = 0.083333\n"},
                             {0.0, -1, 10.0, "Init Size = 10.000000\n"},
                             {0.0, 0, 10.0, "UNIT = 0 Init Size = 10.000000\n"},
                             {0.0, 7, 10.0, "UNIT = 7 Init Size = 10.000000\n"},
                             {0.0, 1, 1.0, "UNIT = 1 Init Size = 1.000000\n"},
                             {0.0, 11, 10.0, "UNIT = 11 Init Size = 10.000000\n"},
                             {0.0, 12, 1.0, "UNIT = 12 Init Size = 1.000000\n"},
                             {0.0, 13, 0.1, "UNIT = 13 Init Size = 0.100000\n"},
                         }),
                         [](const testing::TestParamInfo<UnitCase> &info) { return UnitCaseName(info.param); });

// TRANSFORM_RESET sets the size to 0 and leaves shear and spacing alone. A size of 0 is the state
// in which the next TRANSFORM_INIT loads starting values, so the clearing of the others is left to
// that step. TRANSFORM_DEFORM flips the flag and logs its new value, here 0 to 1 and back to 0.
TEST_F(Settings, ResetAndDeformToggle)
{
    transform = TextTransform{3.0, 8.0, 4.0, 5.0, 0, 1000, 700, 20, {1.0, 2.0}};
    {
        Capture log;
        EXPECT_EQ(SetTransform(nullptr, TRANSFORM_RESET), 0);
        EXPECT_EQ(log.Text(), "");
    }
    EXPECT_EQ(transform.size, 0.0);
    EXPECT_EQ(transform.shearx, 3.0);
    EXPECT_EQ(transform.spacing, 20);
    {
        Capture log;
        SetTransform(nullptr, TRANSFORM_DEFORM);
        SetTransform(nullptr, TRANSFORM_DEFORM);
        EXPECT_EQ(log.Text(), "Deform je : 1\nDeform je : 0\n");
    }
}

// The case: an action the callback does not know, tried on the settings that ResetAndDeformToggle
// leaves.
class UnknownActions : public Settings, public testing::WithParamInterface<int> {};

// An action outside the known ones must return 0, log nothing and leave the settings as they were.
TEST_P(UnknownActions, ChangeNothingAndCallNothing)
{
    const int action = GetParam();
    transform = TextTransform{3.0, 8.0, 4.0, 5.0, 0, 1000, 700, 20, {1.0, 2.0}};
    {
        Capture log;
        SetTransform(nullptr, TRANSFORM_RESET);
        SetTransform(nullptr, TRANSFORM_DEFORM);
        SetTransform(nullptr, TRANSFORM_DEFORM);
    }
    // Copied after the reset and the two toggles, so that the comparison sees what the unknown
    // action does and not the preparation.
    TextTransform before = transform;
    // The total of host calls so far; an equal total afterwards shows that the action did not
    // reach the host, not even with a call that succeeds.
    long calls = vyx::host::faults().total();
    {
        Capture log;
        EXPECT_EQ(SetTransform(nullptr, action), 0);
        EXPECT_EQ(log.Text(), "");
        EXPECT_EQ(std::memcmp(&before, &transform, sizeof transform), 0) << action;
    }
    EXPECT_EQ(vyx::host::faults().total(), calls);  // no host call was made
}

INSTANTIATE_TEST_SUITE_P(Settings, UnknownActions, testing::Values(8, -2, 100, -100),
                         [](const testing::TestParamInfo<int> &info) {
                             // Goes through Identifier because a googletest parameter name may
                             // hold only letters, digits and underscores, which rules out the
                             // minus sign of -2 and -100.
                             return casenames::Identifier("action " + std::to_string(info.param));
                         });

// Runs the prompting actions one after another on the same settings. Each row therefore expects
// the values left by the rows before it as well as its own change, and rows cannot be reordered or
// dropped without adapting the ones that follow.
TEST_F(Settings, PromptsReadTheFieldAndUnhighlightTheirButton)
{
    int id = 0;
    // The menu has to be registered before it can be looked up; the callback addresses its buttons
    // by menu and button name.
    ASSERT_EQ(ProMenuFileRegister("VYXT MODIFY", "vyxtext_modify.mnu", &id), PRO_TK_NO_ERROR);
    vyx::host::Menu *menu = vyx::host::menus().find("VYXT MODIFY");
    ASSERT_NE(menu, nullptr);
    // A size of 10 is the current value that the first prompt has to show; it is checked at the
    // end of the test.
    transform = TextTransform{0.0, 10.0, 0.0, 0.0, 0, 1000, 700, 0, {0.0, 0.0}};

    const std::string size = "VYXTEXT Enter text size between %0(5.3)f and %1(5.3)f [%2(5.3)f] :";
    const std::string spacing = "VYXTEXT Enter text spacing between %0d and %1d [%2d] :";
    const std::string shear = "VYXTEXT Enter text shear between %0(5.3)f and %1(5.3)f [%2(5.3)f] :";
    const std::string rotate = "VYXTEXT Enter text rotate between %0(5.3)f and %1(5.3)f [%2(5.3)f] :";
    const std::string radius = "VYXTEXT Enter radius [%0(5.3)f] :";
    const std::string x = "VYXTEXT Enter text coordinate X [%0(5.3)f] :";
    const std::string y = "VYXTEXT Enter text coordinate Y [%0(5.3)f] :";
    struct Case {
        int action;
        const char *button;
        std::string events;
        std::vector<double> expect;  // size, spacing, shear, rotation, radius, origin x, y
        std::vector<std::string> keys;
    };
    // Values out of range, such as size 2000, spacing 250 and shear -61, are followed by a second
    // event that answers the repeated question. An abort or an empty entry keeps the current
    // value. In the last row the abort at X leaves 1.5 standing, and Y is still asked for and
    // becomes 4.
    const std::vector<Case> cases = {
        {TRANSFORM_SIZE, "Size", "type 2000\ntype 5\n", {5, 0, 0, 0, 0, 0, 0}, {size}},
        {TRANSFORM_SIZE, "Size", "abort\n", {5, 0, 0, 0, 0, 0, 0}, {size}},
        {TRANSFORM_SPACING, "Spacing", "type 250\ntype -50\n", {5, -50, 0, 0, 0, 0, 0}, {spacing}},
        {TRANSFORM_SHEAR, "Shear", "type -61\ntype -30\n", {5, -50, -30, 0, 0, 0, 0}, {shear}},
        {TRANSFORM_ROTATE, "Rotate", "type 90\n", {5, -50, -30, 90, 0, 0, 0}, {rotate}},
        {TRANSFORM_RADIUS, "Radius", "type -100\n", {5, -50, -30, 90, -100, 0, 0}, {radius}},
        {TRANSFORM_RADIUS, "Radius", "type\n", {5, -50, -30, 90, -100, 0, 0}, {radius}},
        {TRANSFORM_ORIGIN, "Origin", "type 1.5\ntype -2\n", {5, -50, -30, 90, -100, 1.5, -2}, {x, y}},
        {TRANSFORM_ORIGIN, "Origin", "abort\ntype 4\n", {5, -50, -30, 90, -100, 1.5, 4}, {x, y}},
    };
    for (const Case &c : cases) {
        // Set by hand, as the host would show a button just picked, so that the check below proves
        // that the callback turned it off.
        menu->button(c.button)->highlighted = true;
        Session(c.events);
        // The transcript grows over all rows; this count marks where the messages of the present
        // row begin.
        size_t shown = Messages().size();
        int result = -1;
        {
            Capture log;
            result = SetTransform(nullptr, c.action);
        }
        EXPECT_EQ(result, 0);
        std::vector<std::string> keys = Messages();
        // The bound by keys.size() keeps the erase inside the vector even if the transcript were
        // shorter than before.
        keys.erase(keys.begin(), keys.begin() + (long)std::min(shown, keys.size()));
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());  // the host asks again after a value out of range
        EXPECT_EQ(keys, c.keys) << c.button;
        std::vector<double> got = {transform.size,   (double)transform.spacing, transform.shearx,   transform.rotation,
                                   transform.radius, transform.origin[0],        transform.origin[1]};
        // Exact comparison of doubles is fine here: each value is a small whole number or 1.5,
        // which a double holds without rounding.
        EXPECT_EQ(got, c.expect) << c.button << " " << c.events;
        EXPECT_FALSE(menu->button(c.button)->highlighted) << c.button;
        // No event may be left over. This catches a prompt that was not asked, for instance if an
        // abort at X skipped the question for Y.
        EXPECT_TRUE(vyx::host::session().ended()) << c.button;
    }
    // The prompt shows the range and the current value.
    std::vector<std::string> texts;
    // Here the displayed texts are gathered, not the keys, because the range and the current value
    // appear only once the placeholders are filled in.
    for (auto &e : vyx::host::transcript().entries())
        if (e.kind == "message")
            texts.push_back(e.text);
    // Stops the test before front() is called on an empty vector, which would be undefined.
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.front().find("0.010"), std::string::npos) << texts.front();
    EXPECT_NE(texts.front().find("1000.000"), std::string::npos) << texts.front();
    EXPECT_NE(texts.front().find("10.000"), std::string::npos) << texts.front();
}

// A failed call of the text transformation is logged with its module's file and the line of the
// call in that file.
class FailingCalls;

// One host call to fail and the steps that reach it. The text in call does three jobs: it is
// searched for in the source, expected in the log and used as the test's name, so it must match
// the source to the blank.
struct FailingCallCase {
    const char *fail;  // the host call made to fail
    int after;         // after this many calls of it that pass
    std::string call;  // its text in the log
    // Takes the fixture as an argument because the rows are built before a fixture object exists.
    // This is also why FailingCalls is declared ahead of the record.
    std::function<void(FailingCalls &)> run;
};

void PrintTo(const FailingCallCase &c, std::ostream *os)
{
    *os << c.call;
}

class FailingCalls : public Settings, public testing::WithParamInterface<FailingCallCase> {
public:
    // A static member, since googletest asks for the rows without a fixture object. Being a
    // member, its lambdas may also use the protected Session of the fixture they are given.
    static std::vector<FailingCallCase> Cases();
};

std::vector<FailingCallCase> FailingCalls::Cases()
{
    using Case = FailingCallCase;
    // Each row sets up just enough to arrive at its call. The read of Y needs one passing read
    // before it, hence the 1 there. The deform refusal needs deform on, radius 0 and no
    // characters, which makes TransformDeformCheck return 0 and show its message.
    return std::vector<Case>{
        {"ProMenubuttonUnhighlight", 0, "ProMenubuttonUnhighlight( \"VYXT MODIFY\", \"Size\" )",
         [](FailingCalls &t) {
             transform = TextTransform{0.0, 10.0, 0.0, 0.0, 0, 1000, 700, 0, {0.0, 0.0}};
             t.Session("type 5\n");
             SetTransform(nullptr, TRANSFORM_SIZE);
         }},
        {"ProMessageDoubleRead", 1, "ProMessageDoubleRead( NULL, &(transform.origin[1]) )",
         [](FailingCalls &t) {
             t.Session("type 1\n");  // the read of X passes, that of Y fails
             SetTransform(nullptr, TRANSFORM_ORIGIN);
         }},
        {"ProMenubuttonUnhighlight", 0, "ProMenubuttonUnhighlight( \"VYXT DEFORM\", \"Deform\" )",
         [](FailingCalls &) {
             transform.deform = 1;
             DeformMenuDisable(true);
         }},
        {"ProMessageDisplay", 0, "ProMessageDisplay( msgfile, \"VYXTEXT Cannot deform\" )",
         [](FailingCalls &) {
             transform = TextTransform{0.0, 10.0, 0.0, 0.0, 1, 1000, 700, 0, {0.0, 0.0}};
             EXPECT_EQ(TransformDeformCheck(), 0);  // nothing to bend and no radius
         }},
    };
}

// Takes the expected line number from the source text at run time, so that edits which shift lines
// in transform.cpp do not break the test, while a log entry naming a wrong line does.
TEST_P(FailingCalls, FailedCallNamesItsFileAndLine)
{
    std::vector<std::string> source;
    {
        std::ifstream in(VYX_SOURCE_ROOT "/source/transform.cpp");
        ASSERT_TRUE(in) << "source/transform.cpp";
        for (std::string l; std::getline(in, l);)
            source.push_back(l);
    }
    // The 1-based number of the line that holds the checked call, or 0 when there is none. A call
    // that occurs twice fails the test, because the log could then mean either place. A call split
    // over two lines is not found.
    auto line_of = [&](const std::string &call) {
        int found = 0;
        for (size_t i = 0; i < source.size(); i++)
            if (source[i].find("STATUS_CHECK(" + call + ")") != std::string::npos) {
                EXPECT_EQ(found, 0) << call << " is in transform.cpp more than once";
                found = (int)i + 1;
            }
        return found;
    };
    int id = 0;
    ASSERT_EQ(ProMenuFileRegister("VYXT MODIFY", "vyxtext_modify.mnu", &id), PRO_TK_NO_ERROR);

    const FailingCallCase &c = GetParam();
    SCOPED_TRACE(c.call);
    int line = line_of(c.call);
    ASSERT_GT(line, 0) << "not in source/transform.cpp";
    vyx::host::faults().clear();
    // Armed after the menu registration and directly before the run, so that the passing calls
    // granted by after are counted from the row's own steps.
    vyx::host::faults().inject(c.fail, PRO_TK_GENERAL_ERROR, 1, c.after);
    std::string text;
    {
        Capture log;
        c.run(*this);
        text = log.Text();
    }
    // Cleared before the checks, so that no injected failure can reach the calls made by TearDown.
    vyx::host::faults().clear();
    const std::string expect = c.call + "; ../source/transform.cpp, line " + std::to_string(line) +
                               ": Error number -1 (PRO_TK_GENERAL_ERROR)\n";
    // A search and not an equality: the same steps may log other lines around the one expected.
    EXPECT_NE(text.find(expect), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Settings, FailingCalls, testing::ValuesIn(FailingCalls::Cases()),
                         casenames::NamedBy<&FailingCallCase::call>());

// Font measures and a text size, with the expected model units to the font unit.
struct ScaleCase {
    int char_height, em_size;
    double size, scale;
};

void PrintTo(const ScaleCase &c, std::ostream *os)
{
    *os << c.char_height << " " << c.em_size;
}

class Heights : public Settings, public testing::WithParamInterface<ScaleCase> {};

// The scale is the size over the capital height, 7 / 700 = 0.01. Without a positive height the em
// size takes its place, 7 / 1000 = 0.007, and a height of -5 counts as missing too: 2.048 / 2048 =
// 0.001. With neither, the result is 0 and not a division by zero.
TEST_P(Heights, ScaleWithoutCapitalHeight)
{
    const ScaleCase &c = GetParam();
    transform.char_height = c.char_height;
    transform.em_size = c.em_size;
    transform.size = c.size;
    EXPECT_DOUBLE_EQ(TransformScaleGet(&transform), c.scale) << c.char_height << " " << c.em_size;
}

INSTANTIATE_TEST_SUITE_P(Settings, Heights,
                         testing::ValuesIn(std::vector<ScaleCase>{
                             {700, 1000, 7.0, 0.01}, {0, 1000, 7.0, 0.007}, {0, 0, 7.0, 0.0}, {-5, 2048, 2.048, 0.001}}),
                         [](const testing::TestParamInfo<ScaleCase> &info) {
                             const ScaleCase &c = info.param;
                             return casenames::Identifier("height " + std::to_string(c.char_height) + " em " +
                                                          std::to_string(c.em_size) + " size " + casenames::Number(c.size));
                         });

// The angle is the length over the radius and keeps the radius's sign: 5 / -10 = -0.5. Radius 0
// stands for straight text and gives angle 0, so callers need no test of their own before
// dividing.
TEST_F(Settings, ArcAngleOfALengthOnTheRadius)
{
    transform.radius = 0.0;
    EXPECT_EQ(TransformArcAngle(&transform, 5.0), 0.0);
    transform.radius = -10.0;
    EXPECT_DOUBLE_EQ(TransformArcAngle(&transform, 5.0), -0.5);
}

// ---- Placement ------------------------------------------------------------------------------

TEST_F(Placement, StraightFigures)
{
    // The second line has both ends at the same point; it checks that the placement gets through
    // an entity without length. The first maps (1000, 700) to (10, 7) at the scale of 0.01.
    Character(1000, {L(0, 0, 1000, 700), L(0, 700, 0, 700)});
    Place();
    EXPECT_NEAR(Line(0, 0)->end1[0], 0, 1e-12);
    EXPECT_NEAR(Line(0, 0)->end1[1], 0, 1e-12);
    EXPECT_NEAR(Line(0, 0)->end2[0], 10, 1e-12);
    EXPECT_NEAR(Line(0, 0)->end2[1], 7, 1e-12);
}

// Each character stands at its offset: the advances and the kerning of the characters before
// it and its own kerning (0.01 model units to the font unit).
TEST_F(Placement, StraightKernedCharactersStandAtTheirOffsets)
{
    Character(1000, {L(0, 0, 1000, 0)});
    Character(1000, {L(0, 0, 1000, 0)});
    Character(1000, {L(0, 0, 1000, 0)});
    // Written after the calls of Character, which zero it. Character 1 then starts at 1000 - 80 =
    // 920 units, or 9.2, and character 2 at 2000 - 80 + 30 = 1950, or 19.5: kerning carries on to
    // the characters that follow.
    Textdata.kerning[1] = -80;
    Textdata.kerning[2] = 30;
    Place();
    EXPECT_NEAR(Line(0, 0)->end1[0], 0.0, kTol);
    EXPECT_NEAR(Line(1, 0)->end1[0], 9.2, kTol);
    EXPECT_NEAR(Line(2, 0)->end1[0], 19.5, kTol);
}

TEST_F(Placement, StraightSheared)
{
    transform.shearx = 45;
    // The line runs from the cap height down, so end1 is the point that shear moves: at height 7
    // it shifts by 7 tan 45 = 7, while a point on the baseline would stay.
    Character(1000, {L(0, 700, 0, 0)});
    Place();
    EXPECT_NEAR(Line(0, 0)->end1[0], 7, kTol);
    EXPECT_NEAR(Line(0, 0)->end1[1], 7, kTol);
}

TEST_F(Placement, StraightJustifiedRotatedMovedWithSpacing)
{
    // Two characters of 1000 with 10 % spacing: the line is 2100 wide; centred it starts at
    // -1050. Rotated 90 degrees about the justification point and moved by (1, 2).
    transform.spacing = 10;
    transform.rotation = 90;
    transform.origin[0] = 1;
    transform.origin[1] = 2;
    Textdata.justify = TEXT_JUSTIFY_CENTER;
    Character(1000, {L(0, 0, 1000, 0)});
    Character(1000, {L(0, 0, 1000, 700)});
    Place();
    // Character 1 starts at 1100 - 1050 = 50 font units: 0.5 along the rotated baseline (+y).
    EXPECT_NEAR(Line(1, 0)->end1[0], 1.0, kTol);
    EXPECT_NEAR(Line(1, 0)->end1[1], 2.5, kTol);
    // The far end lies at (1050, 700) font units from the justification point, or (10.5, 7). A
    // quarter turn makes that (-7, 10.5), and the move by (1, 2) gives (-6, 12.5). The order
    // matters: moving before rotating would turn the origin as well.
    EXPECT_NEAR(Line(1, 0)->end2[0], 1.0 - 7, kTol);
    EXPECT_NEAR(Line(1, 0)->end2[1], 2.5 + 10, kTol);
    // The first character starts at -1050 units, so -10.5 along the turned baseline. The spacing
    // counts once between the two characters and not after the last, or the line would be 2200
    // wide and start at -1100.
    EXPECT_NEAR(Line(0, 0)->end1[1], 2.0 - 10.5, kTol);
}

// A row holds the positions of two characters on the circle. The justification comes last with a
// default, so that left justified rows can leave it out.
struct CircleCase {
    double radius;
    double x, y;      // the first character's baseline middle
    double x1, y1;    // the second one's
    int justify = TEXT_JUSTIFY_LEFT;
};

class OnCircle : public Placement, public testing::WithParamInterface<CircleCase> {};

// Characters on a circle without deform are turned as rigid figures. With radius 100 the middle of
// the first lies 5 units along the arc, an angle of 5 / 100 = 0.05, hence (100 sin 0.05, 100 cos
// 0.05) = (4.998, 99.875); the second lies at 15 units, or 0.15. A negative radius puts the line
// under the centre.
TEST_P(OnCircle, BaselineMiddles)
{
    const CircleCase &c = GetParam();
    transform.radius = c.radius;
    Textdata.justify = c.justify;
    // The vertical stands at half the advance, so its lower end is the baseline middle and its
    // direction shows how the glyph is turned.
    Character(1000, {L(500, 0, 500, 700)});
    Character(1000, {L(500, 0, 500, 700)});
    Place();
    EXPECT_NEAR(Line(0, 0)->end1[0], c.x, kTol);
    EXPECT_NEAR(Line(0, 0)->end1[1], c.y, kTol);
    EXPECT_NEAR(Line(1, 0)->end1[0], c.x1, kTol);
    EXPECT_NEAR(Line(1, 0)->end1[1], c.y1, kTol);
    // Each glyph stands on the circle: its baseline middle at |radius| from the centre and its
    // vertical pointing away from the centre (positive radius) or towards it (negative).
    for (int i = 0; i < 2; i++) {
        Pro2dLinedef *l = Line(i, 0);
        // The distance can be taken from (0, 0) because these rows leave the origin there, and the
        // origin is the circle's centre.
        EXPECT_NEAR(std::hypot(l->end1[0], l->end1[1]), std::fabs(c.radius), 1e-9);
        // The cap end is 7 further out on a positive radius, 107 for 100, and 7 further in on a
        // negative one, 93 for -100.
        EXPECT_NEAR(std::hypot(l->end2[0], l->end2[1]), std::fabs(c.radius) + (c.radius > 0 ? 7 : -7), 1e-9);
    }
    if (c.justify == TEXT_JUSTIFY_CENTER) {
        // Mirror images of each other across the vertical through the centre.
        EXPECT_NEAR(Line(0, 0)->end1[0], -Line(1, 0)->end1[0], 1e-9);
        EXPECT_NEAR(Line(0, 0)->end1[1], Line(1, 0)->end1[1], 1e-9);
        EXPECT_NEAR(Line(0, 0)->end2[0], -Line(1, 0)->end2[0], 1e-9);
    }
}

// The line is 20 model units long, 0.2 rad of the circle. Left justified it starts at the
// justification point (straight over or under the centre), centred its two characters stand
// symmetric about the vertical through the centre, right justified it ends there; on either
// radius the first character stands on the left.
INSTANTIATE_TEST_SUITE_P(Radius, OnCircle,
                         testing::Values(CircleCase{100, 4.998, 99.875, 100 * std::sin(0.15), 100 * std::cos(0.15)},
                                         CircleCase{-100, 4.998, -99.875, 100 * std::sin(0.15),
                                                    -100 * std::cos(0.15)},
                                         CircleCase{100, -4.998, 99.875, 4.998, 99.875, TEXT_JUSTIFY_CENTER},
                                         CircleCase{-100, -4.998, -99.875, 4.998, -99.875, TEXT_JUSTIFY_CENTER},
                                         CircleCase{100, -100 * std::sin(0.15), 100 * std::cos(0.15), -4.998, 99.875,
                                                    TEXT_JUSTIFY_RIGHT},
                                         CircleCase{-100, -100 * std::sin(0.15), -100 * std::cos(0.15), -4.998,
                                                    -99.875, TEXT_JUSTIFY_RIGHT}),
                         [](const testing::TestParamInfo<CircleCase> &info) {
                             const int j = info.param.justify;
                             return casenames::Identifier(casenames::Number(info.param.radius) +
                                                          (j == TEXT_JUSTIFY_CENTER  ? " centred"
                                                           : j == TEXT_JUSTIFY_RIGHT ? " right justified"
                                                                                     : " left justified"));
                         });

TEST_F(Placement, OnCircleRotatedAndMoved)
{
    transform.radius = 100;
    transform.rotation = 90;  // the justification point on the left of the centre
    transform.origin[0] = 3;
    transform.origin[1] = -4;
    Character(1000, {L(500, 0, 500, 700)});
    Place();
    // The rotation turns the text anticlockwise, while the advance runs clockwise over the top;
    // half of the 10 wide glyph on radius 100 takes back 0.05 rad. The angle is measured from the
    // vertical, which is why x has the sine with a minus sign and y the cosine.
    double theta = 90 * 0.01745329251994 - 0.05;
    EXPECT_NEAR(Line(0, 0)->end1[0], 3 - 100 * std::sin(theta), 1e-9);
    EXPECT_NEAR(Line(0, 0)->end1[1], -4 + 100 * std::cos(theta), 1e-9);
}

TEST_F(Placement, DeformBendsHorizontalsOntoArcsAboutTheCentre)
{
    transform.radius = 100;
    transform.deform = 1;
    transform.origin[0] = 1;
    transform.origin[1] = 2;
    // The baseline and the cap line of a box glyph, and a vertical.
    Character(1000, {L(0, 0, 1000, 0), L(0, 700, 1000, 700), L(500, 0, 500, 700)});
    Place();
    // The types are asserted before the casts below, since reading a line as an arc would give
    // meaningless fields.
    ASSERT_EQ(Ent(0, 0)->type, ENTTYPE_ARC);
    ASSERT_EQ(Ent(0, 1)->type, ENTTYPE_ARC);
    auto *base = (Pro2dArcdef *)Ent(0, 0);
    auto *cap = (Pro2dArcdef *)Ent(0, 1);
    EXPECT_NEAR(base->radius, 100, 1e-9);
    // The cap line stands 7 above the baseline and so gets the concentric radius 100 + 7.
    EXPECT_NEAR(cap->radius, 107, 1e-9);
    EXPECT_NEAR(base->center[0], 1, 1e-12);
    EXPECT_NEAR(base->center[1], 2, 1e-12);
    // Brings the two angles into the form of the shorter arc. Without it their mean could point to
    // the opposite side of the circle, and the check of the middle would depend on how the angles
    // happened to be stored.
    ZOK_Pro2dArcdefMinorArc(Ent(0, 0));
    // The baseline arc spans 10 model units of x about the top: its angles lie around pi/2
    // turned by theta = -0.05.
    double mid = (base->start_angle + base->end_angle) / 2;
    EXPECT_NEAR(mid, 3.14159265359 / 2 - 0.05, 1e-3);
    EXPECT_EQ(Ent(0, 2)->type, ENTTYPE_LINE);
    // The vertical at half the advance stays a line, turned by 0.05 rad and moved with the origin.
    EXPECT_NEAR(Line(0, 2)->end1[0], 1 + 100 * std::sin(0.05), 1e-9);
    EXPECT_EQ(CheckFinite(&Textdata), 3);
}

TEST_F(Placement, DeformOnAStraightLineIsNotApplied)
{
    // Deform is on but the radius is still 0, so there is no circle to bend onto and the line must
    // stay a line. The half turn is carried out all the same and takes (10, 0) to (-10, 0).
    transform.deform = 1;
    transform.rotation = 180;
    Character(1000, {L(0, 0, 1000, 0)});
    Place();
    EXPECT_EQ(Ent(0, 0)->type, ENTTYPE_LINE);
    EXPECT_NEAR(Line(0, 0)->end2[0], -10, kTol);
    EXPECT_NEAR(Line(0, 0)->end2[1], 0, kTol);
}

TEST_F(Placement, LargestAcceptedRadiusDeformsFinite)
{
    // The square of 1e150 is 1e300, still below the largest double of about 1.8e308. The table of
    // the deform check holds 1e200 as the refused counterpart, whose square overflows.
    transform.radius = 1e150;
    transform.deform = 1;
    Character(1000, {L(0, 0, 1000, 0), L(0, 0, 1000, 700)});
    {
        Capture log;
        ASSERT_EQ(TransformDeformCheck(), 1);
    }
    Place();
    EXPECT_EQ(CheckFinite(&Textdata), 2);
}

TEST_F(Placement, TinyRadiusPlacesNothingInfinite)
{
    // Already 10 / 3e-308 is about 3.3e308, beyond the range of a double, and the sine of an
    // infinite angle is NaN. The placement has to keep such an angle out of the coordinates.
    transform.radius = 3e-308;  // the arc angle of the second character overflows
    Textdata.justify = TEXT_JUSTIFY_RIGHT;
    Character(1000, {L(0, 0, 1000, 700)});
    Character(1000, {L(0, 0, 1000, 700)});
    Place();
    EXPECT_EQ(CheckFinite(&Textdata), 2);
}

TEST_F(Placement, NoCapitalHeightPlacesNothingInfinite)
{
    // With neither height nor em size the scale is 0, so each glyph shrinks to a point. Deform
    // then works on lines without length, where a division by the length or the scale would give
    // NaN.
    transform.char_height = 0;
    transform.em_size = 0;
    transform.radius = 50;
    transform.deform = 1;
    Character(1000, {L(0, 0, 1000, 700), L(0, 0, 1000, 0)});
    Place();
    EXPECT_EQ(CheckFinite(&Textdata), 2);
}

// ---- Deform check -------------------------------------------------------------------------

struct CheckCase {
    double radius, rotation, shear;
    double ox, oy;
    int accepted;
};

class DeformCheck : public Placement, public testing::WithParamInterface<CheckCase> {};

// Asks the check about one glyph 10 wide and 7 high. A refusal returns 0 and shows exactly one
// message; an acceptance returns 1 and shows none. In either case the shear must have its old
// value afterwards, since the check changes it while working.
TEST_P(DeformCheck, Table)
{
    const CheckCase &c = GetParam();
    transform.deform = 1;
    transform.radius = c.radius;
    transform.rotation = c.rotation;
    transform.shearx = c.shear;
    transform.origin[0] = c.ox;
    transform.origin[1] = c.oy;
    Character(1000, {L(0, 0, 1000, 700)});
    Capture log;
    EXPECT_EQ(TransformDeformCheck(), c.accepted);
    EXPECT_EQ(transform.shearx, c.shear);  // put back
    EXPECT_EQ(Messages(), c.accepted ? std::vector<std::string>{} : std::vector<std::string>{"VYXTEXT Cannot deform"});
}

// On a positive radius the limit is 0.36 x 10 = 3.6, so 3.59 is refused and 3.61 accepted. On a
// negative one the cap height first reduces the room: -20 + 7 = -13 leaves 13, more than 3.6,
// while -7 leaves nothing. Radius 0 is refused unless the rotation is 180. The NaN rows make sure
// that a comparison which is false for NaN does not let it through.
INSTANTIATE_TEST_SUITE_P(
    Box1000x700, DeformCheck,
    testing::Values(CheckCase{10, 0, 0, 0, 0, 1}, CheckCase{3, 0, 0, 0, 0, 0}, CheckCase{3.59, 0, 0, 0, 0, 0},
                    CheckCase{3.61, 0, 0, 0, 0, 1}, CheckCase{-5, 0, 0, 0, 0, 0}, CheckCase{-7, 0, 0, 0, 0, 0},
                    CheckCase{-20, 0, 0, 0, 0, 1}, CheckCase{-10, 0, 0, 0, 0, 0},  // h = -3, 3.6 >= 3
                    CheckCase{0, 0, 0, 0, 0, 0}, CheckCase{0, 180, 0, 0, 0, 1},
                    // Shear counts by its size: 0.36 x 10 + 7 tan 30 = 7.64.
                    CheckCase{7.7, 0, 30, 0, 0, 1}, CheckCase{7.6, 0, 30, 0, 0, 0}, CheckCase{7.6, 0, -30, 0, 0, 0},
                    CheckCase{std::nan(""), 0, 0, 0, 0, 0}, CheckCase{-std::nan(""), 0, 0, 0, 0, 0},
                    // Radii whose squares overflow the deformation.
                    CheckCase{1e200, 0, 0, 0, 0, 0}, CheckCase{-1e200, 0, 0, 0, 0, 0},
                    CheckCase{1e150, 0, 0, 0, 0, 1}),
    // "Radius7_6ShearMinus30": the radius, and the rotation and shear where they are not 0.
    [](const testing::TestParamInfo<CheckCase> &info) {
        const CheckCase &c = info.param;
        // The sign bit is read because both NaN rows would otherwise get the same name, and a
        // comparison with 0 cannot tell them apart.
        std::string words = "radius " + (std::isnan(c.radius) ? std::string(std::signbit(c.radius) ? "minus nan" : "nan")
                                                              : casenames::Number(c.radius));
        if (c.rotation != 0)
            words += " rotation " + casenames::Number(c.rotation);
        if (c.shear != 0)
            words += " shear " + casenames::Number(c.shear);
        return casenames::Identifier(words);
    });

TEST_F(Placement, DeformCheckWithDeformOffReadsNothing)
{
    Character(1000, {L(0, 0, 1000, 700)});
    // A radius that would be refused for this glyph if deform were on, 1 against 3.6, so the
    // acceptance comes from the flag alone.
    transform.radius = 1;
    // Counted after the character is built, so that the difference covers the check alone. An
    // unchanged count shows that it did not walk the entity arrays.
    long before = vyx::host::faults().count("ProArraySizeGet");
    EXPECT_EQ(TransformDeformCheck(), 1);
    EXPECT_EQ(vyx::host::faults().count("ProArraySizeGet"), before);
    EXPECT_TRUE(Messages().empty());
}

// What the coarse check lets through must still place finite entities: a glyph wider than the
// circle allows and one reaching below the centre.
TEST_F(Placement, AcceptedButOutsideTheCircleStaysFinite)
{
    transform.deform = 1;
    transform.radius = 4;  // 0.36 x 10 = 3.6 < 4, yet the glyph is 10 wide at radius 4
    // The baseline is 10 wide where the whole circle has a diameter of 8, and the other two lines
    // start 7 and 9 below the baseline, past the centre at 4. Square roots and angles computed
    // from such points can leave their valid range.
    Character(1000, {L(0, 0, 1000, 0), L(0, -700, 1000, 700), L(0, -900, 0, 700)});
    {
        Capture log;
        EXPECT_EQ(TransformDeformCheck(), 1);
    }
    Place();
    EXPECT_EQ(CheckFinite(&Textdata), 3);
    // The warning goes to standard error and names the character by its index, so whoever sees the
    // odd figure can find it.
    EXPECT_NE(err_.find("Warning: deform of character 0"), std::string::npos) << err_;
}

// ---- Deform button --------------------------------------------------------------------------

class DeformButton : public TextFixture {
protected:
    // Registers the deform menu without showing it and returns its button, which stays the host's.
    // EXPECT is used because the ASSERT macros return without a value and so need a void function.
    vyx::host::MenuButton *Register()
    {
        int id = 0;
        EXPECT_EQ(ProMenuFileRegister("VYXT DEFORM", "vyxtext_deform.mnu", &id), PRO_TK_NO_ERROR);
        return vyx::host::menus().find("VYXT DEFORM")->button("Deform");
    }
    // Activations and deactivations together: the tests ask whether the button was touched at all,
    // not which way.
    long Calls()
    {
        return vyx::host::faults().count("ProMenubuttonActivate") + vyx::host::faults().count("ProMenubuttonDeactivate");
    }
};

// Both functions must leave the button alone while the menu is not on screen, first when it is not
// registered and then when it is registered but not created. The deform setting stays 1 because
// the argument false does not ask for it to be turned off.
TEST_F(DeformButton, MenuNotKnownOrNotShown)
{
    transform.deform = 1;
    Capture log;
    DeformMenuDisable(false);
    DeformMenuEnable();
    EXPECT_EQ(Calls(), 0);  // the menu is not even registered: counts as not shown
    EXPECT_EQ(transform.deform, 1);
    auto *button = Register();
    DeformMenuDisable(false);
    DeformMenuEnable();
    EXPECT_EQ(Calls(), 0);
    EXPECT_TRUE(button->active);
}

TEST_F(DeformButton, ShownMenu)
{
    auto *button = Register();
    int id = 0;
    // Creating the menu is what makes it count as shown; registering it was not enough in the test
    // before.
    ASSERT_EQ(ProMenuCreate(PROMENUTYPE_MAIN, "VYXT DEFORM", &id), PRO_TK_NO_ERROR);
    transform.deform = 1;
    button->highlighted = true;
    {
        Capture log;
        // Greys the button but keeps its highlight and the setting, so that DeformMenuEnable can
        // bring back the state from before.
        DeformMenuDisable(false);  // a modify: the setting stays
        EXPECT_EQ(log.Text(), "");
    }
    EXPECT_FALSE(button->active);
    EXPECT_TRUE(button->highlighted);
    EXPECT_EQ(transform.deform, 1);
    DeformMenuEnable();
    EXPECT_TRUE(button->active);
    {
        Capture log;
        // With true the setting goes to 0, the highlight is removed and the change is logged, so
        // the button does not show a deform that is no longer in force.
        DeformMenuDisable(true);  // a line font: deform off
        EXPECT_EQ(log.Text(), "Deform je : 0\n");
    }
    EXPECT_FALSE(button->active);
    EXPECT_FALSE(button->highlighted);
    EXPECT_EQ(transform.deform, 0);

    // A failed visibility query counts as not shown.
    DeformMenuEnable();
    // The button has to be active before the failing query; otherwise the last check could not
    // tell a skipped deactivation from one that was done.
    EXPECT_TRUE(button->active);
    vyx::host::faults().inject("ProMenuVisibilityGet", PRO_TK_GENERAL_ERROR);
    DeformMenuDisable(true);
    EXPECT_TRUE(button->active);
}

}  // namespace
