// The text data: font kind, defaults and the fonts directory, outline clean-up, metrics, the
// build from tiny fonts (kerning, names, unreadable glyphs, bad names), the release, entity
// and dimension-bit access, and the text line, font and justification callbacks. Tables of
// cases run each case as a test of its own, named after its row.
#include "text_test_util.h"

#include "case_names.h"
#include "source_test_util.h"

using namespace texttest;

namespace {

// ---- Font kind ----------------------------------------------------------------------------

struct KindCase {
    // The name is copied into the shared font field just as written here; truetype is the value
    // expected back, and bad says whether the name must also be reported.
    const char *name;
    int truetype;
    bool bad;
};

// WithParamInterface adds only the parameter, because TextFixture is already the test base;
// deriving from TestWithParam as well would bring in a second testing::Test.
class FontKind : public TextFixture, public testing::WithParamInterface<KindCase> {};

// The last extension decides, in upper or lower case: "Font.TtF" gives 1 and "font.ttf.nlf" gives
// 0. A name with no dot, or with nothing before its extension such as ".ttf", gives 0 and is also
// reported, while an unknown extension such as "font.abc" gives 0 silently.
TEST_P(FontKind, ByExtension)
{
    const KindCase &c = GetParam();
    std::snprintf(TTF_s_f.file, sizeof TTF_s_f.file, "%s", c.name);
    Capture err(true);
    EXPECT_EQ(FontIsTrueType(), c.truetype) << c.name;
    std::string text = err.Text();
    // The whole captured text is compared, so a report printed twice, or any other error line
    // beside it, fails the case as well.
    if (c.bad)
        EXPECT_EQ(text, std::string("VyxoraTEXT Bad font name: ") + c.name + "\n");
    else
        EXPECT_EQ(text, "");
}

INSTANTIATE_TEST_SUITE_P(Names, FontKind,
                         testing::Values(KindCase{"a.ttf", 1, false}, KindCase{"Font.TtF", 1, false},
                                         KindCase{"x.TTF", 1, false}, KindCase{"font.nlf", 0, false},
                                         KindCase{"font.abc", 0, false}, KindCase{"font.ttf.nlf", 0, false},
                                         KindCase{"a.ttf.ttf", 1, false}, KindCase{"font.truetype", 0, false},
                                         KindCase{"font.ttfx", 0, false}, KindCase{".ttf", 0, true},
                                         KindCase{"font", 0, true}, KindCase{"", 0, true}),
                         [](const testing::TestParamInfo<KindCase> &info) {
                             // Googletest accepts only letters, digits and underscores in a case
                             // name and requires the names to be unique, so the dots of a file
                             // name have to be spelled out rather than dropped.
                             return casenames::Identifier(casenames::Spelled(info.param.name));
                         });

// ---- Defaults and the fonts directory -----------------------------------------------------

class Defaults : public TextFixture {};

// Nothing is called here before the checks, so they read the state that the fixture's own setup
// leaves behind.
TEST_F(Defaults, FontTextAndFontsDirectoryFromThePluginPath)
{
    EXPECT_STREQ(TTF_s_f.file, "csnn.nlf");
    EXPECT_EQ(std::u16string(TTF_s_f.str), u"NORVEL");
    EXPECT_EQ(std::string(fonts_dir), FontsDir());
}

struct PluginPathCase {
    const char *what;
    std::string exec_path;
    std::string fonts_dir;
    // True only where the directory does not fit. An empty plugin path ends in the same "fonts/"
    // fallback but must not produce that line.
    bool error_line;
};

// Googletest finds this by the type's namespace when it prints a parameter. Without it the struct
// would be shown as raw bytes, which contain pointers and can differ from run to run.
void PrintTo(const PluginPathCase &c, std::ostream *os)
{
    *os << c.what;
}

std::vector<PluginPathCase> PluginPathCases()
{
    const std::string dir217(216, 'd');  // "/" + 216 = 217 characters, + "fonts/" = 223: fits
    // The row that fits cuts the string above to 215 letters: with its two slashes that is 217
    // characters, and "fonts/" makes 223. This one is used whole: 217 letters and two slashes are
    // 219, and "fonts/" makes 225, so the directory falls back to "fonts/".
    const std::string dir218(217, 'd');
    return {
        {"absolute", "/opt/vyx/vyxtext.so", "/opt/vyx/fonts/", false},
        {"file name only", "vyxtext.so", "fonts/", false},
        {"none", "", "fonts/", false},  // the host has no path: its query fails
        {"longest that fits", "/" + dir217.substr(0, 215) + "/p.so", "/" + dir217.substr(0, 215) + "/fonts/", false},
        {"too long", "/" + dir218 + "/p.so", "fonts/", true},
    };
}

class PluginPaths : public Defaults, public testing::WithParamInterface<PluginPathCase> {};

TEST_P(PluginPaths, FontsDirectoryFromThePluginPath)
{
    const PluginPathCase &c = GetParam();
    // The path has to be in the host's configuration before TextInitDefaults runs, since that call
    // derives the directory from it. The value the fixture's setup left in fonts_dir is replaced.
    vyx::host::config().exec_path = c.exec_path;
    Capture log;
    Capture err(true);
    TextInitDefaults();
    EXPECT_EQ(std::string(fonts_dir), c.fonts_dir) << c.exec_path;
    EXPECT_EQ(err.Text().find("Fonts directory too long") != std::string::npos, c.error_line) << c.exec_path;
    EXPECT_LT(std::strlen(fonts_dir), sizeof fonts_dir);
}

INSTANTIATE_TEST_SUITE_P(Defaults, PluginPaths, testing::ValuesIn(PluginPathCases()),
                         casenames::NamedBy<&PluginPathCase::what>());

TEST_F(Defaults, LongestDirectoryThatFitsIsKeptWhole)
{
    // 217 characters of directory (its separator included) and "fonts/" fill the 223 places.
    std::string dir = "/" + std::string(215, 'e') + "/";
    // Stops the test if the constructed length is off, because the 223 expected below is simply
    // this 217 plus the six characters of "fonts/".
    ASSERT_EQ(dir.size(), 217u);
    vyx::host::config().exec_path = dir + "p.so";
    Capture log;
    TextInitDefaults();
    EXPECT_EQ(std::string(fonts_dir), dir + "fonts/");
    EXPECT_EQ(std::strlen(fonts_dir), 223u);
}

// ---- Outline clean-up ---------------------------------------------------------------------

using vyxtest::Outline;
using vyxtest::OutlinePoint;

// endPts holds the index of each contour's last point, inclusive, so a contour starts one past the
// end of the one before. With endPts {1, 4} the contours are points 0 to 1 and 2 to 4. The points
// are copied, so the result does not depend on the glyph afterwards.
std::vector<std::vector<OutlinePoint>> Contours(const TTF_GlyphData *g)
{
    std::vector<std::vector<OutlinePoint>> out;
    int first = 0;
    for (int c = 0; c < g->numEndPts; c++) {
        std::vector<OutlinePoint> contour;
        for (int k = first; k <= g->endPts[c]; k++)
            contour.push_back({g->points[k].x, g->points[k].y, g->points[k].onCurve});
        out.push_back(contour);
        first = g->endPts[c] + 1;
    }
    return out;
}

// Writes contours in the notation of the expected strings: brackets around a contour and "~" after
// a point that is off the curve. {P, Q, R} becomes "[(0,0)(100,0~)(100,100)]", so a changed
// on-curve flag shows up as well as a moved point.
std::string Show(const std::vector<std::vector<OutlinePoint>> &contours)
{
    std::string s;
    for (auto &c : contours) {
        s += "[";
        for (auto &p : c)
            s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + (p.on ? "" : "~") + ")";
        s += "]";
    }
    return s;
}

struct CleanCase {
    const char *what;
    bool truetype;
    std::vector<std::vector<OutlinePoint>> in;
    std::string out;
    // An empty list is a condition of its own: the clean-up must then log nothing whatever.
    std::vector<std::string> log;  // lines the log must hold, in order
};

// The two clean-ups share one table but keep different things. The TrueType one joins a closing
// point to the first and drops contours left with fewer than three points; the line font one keeps
// a repeated closing point and drops only strokes left with fewer than two.
class OutlineClean : public testing::TestWithParam<CleanCase> {};

TEST_P(OutlineClean, Cases)
{
    const CleanCase &c = GetParam();
    Outline o({});
    for (auto &contour : c.in) {
        for (auto &p : contour)
            o.points.push_back(TTF_POINT{p.x, p.y, p.on});
        // Taken after the contour's points are added, so it is the index of its last point in the
        // common list: contours of two and three points give 1 and 4.
        o.ends.push_back((int32_t)o.points.size() - 1);
    }
    // The outline was constructed without contours, so the count is set by hand once the ends are
    // known. The glyph pointer is fetched only after the filling, as push_back may move a vector's
    // storage.
    o.glyph.numEndPts = (int32_t)o.ends.size();
    TTF_GlyphData *g = o.g();
    Capture log;
    if (c.truetype)
        TTFOutlineClean(g);
    else
        LineFontOutlineClean(g);
    std::string text = log.Text();
    EXPECT_EQ(Show(Contours(g)), c.out) << c.what;
    // Each search starts behind the previous match, which enforces the order and makes a line
    // listed twice occur twice. A missing line leaves the position where it was, so the lines
    // after it are still looked for.
    size_t at = 0;
    for (auto &line : c.log) {
        size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << c.what << ": no \"" << line << "\" in\n" << text;
        if (found != std::string::npos)
            at = found + line.size();
    }
    if (c.log.empty()) {
        EXPECT_EQ(text, "") << c.what;
    }
}

// Corners of a square of side 100, of which Q alone is a control point off the curve. The rows are
// built from these four, so points described as equal are exactly equal.
const OutlinePoint P{0, 0, 1}, Q{100, 0, 0}, R{100, 100, 1}, S{0, 100, 1};

// Two equal control points merge into one that is on the curve, hence "(100,0)" without "~" in the
// first row: TrueType implies a curve point midway between neighbouring control points, and here
// that is Q itself. In the row with three equal points, S sits at 3, 4 and 5; removing 4 moves 5
// into its place, so index 4 is logged twice. The one S left then matches itself as first and
// last, and the contour goes.
INSTANTIATE_TEST_SUITE_P(
    Table, OutlineClean,
    testing::Values(
        CleanCase{"tt repeated control point", true, {{P, Q, Q, R}}, "[(0,0)(100,0)(100,100)]",
                  {"EQUAL TTF_POINT index = 2\n"}},
        CleanCase{"tt closing point", true, {{P, Q, R, P}}, "[(0,0)(100,0~)(100,100)]", {"EQUAL first = last \n"}},
        CleanCase{"tt two points, then a triangle", true, {{P, R}, {P, Q, R}}, "[(0,0)(100,0~)(100,100)]",
                  {"REMOVE OUTLINE 0\n"}},
        CleanCase{"tt one point, then a triangle", true, {{S}, {P, Q, R}}, "[(0,0)(100,0~)(100,100)]",
                  {"EQUAL first = last \n", "REMOVE OUTLINE 0\n"}},
        CleanCase{"tt triangle, then three equal points", true, {{P, Q, R}, {S, S, S}}, "[(0,0)(100,0~)(100,100)]",
                  {"EQUAL TTF_POINT index = 4\n", "EQUAL TTF_POINT index = 4\n", "EQUAL first = last \n",
                   "REMOVE OUTLINE 1\n"}},
        CleanCase{"tt middle contour dropped", true, {{P, Q, R}, {P, R}, {S, P, R}},
                  "[(0,0)(100,0~)(100,100)][(0,100)(0,0)(100,100)]", {"REMOVE OUTLINE 1\n"}},
        CleanCase{"tt clean outline", true, {{P, Q, R, S}}, "[(0,0)(100,0~)(100,100)(0,100)]", {}},
        CleanCase{"line stroke of two points", false, {{P, R}}, "[(0,0)(100,100)]", {}},
        CleanCase{"line stroke of two equal points", false, {{R, R}, {P, S}}, "[(0,0)(0,100)]",
                  {"EQUAL TTF_POINT index = 1\n", "REMOVE OUTLINE 0\n"}},
        CleanCase{"line single point between strokes", false, {{P, S}, {R}, {S, R}}, "[(0,0)(0,100)][(0,100)(100,100)]",
                  {"REMOVE OUTLINE 1\n"}},
        CleanCase{"line closed stroke keeps its closing point", false, {{P, R, S, P}},
                  "[(0,0)(100,100)(0,100)(0,0)]", {}}),
    casenames::NamedBy<&CleanCase::what>());

// ---- Metrics ------------------------------------------------------------------------------

class Metrics : public TextFixture {
protected:
    // The side bearings and box are chosen so that they add up to the advance asked for: 10 +
    // (advance - 20 - 10) + 20. For 600 that is 10 + 570 + 20. No outlines or entities are made,
    // so only the metric functions can use these characters.
    void Chars(std::vector<int> advances, std::vector<int> kerning)
    {
        Textdata.char_count = (int)advances.size();
        for (size_t i = 0; i < advances.size(); i++) {
            Textdata.glyph[i] = TTF_GlyphData{};
            Textdata.glyph[i].lsb = 10;
            Textdata.glyph[i].xMin = 10;
            Textdata.glyph[i].xMax = advances[i] - 20;
            Textdata.glyph[i].rsb = 20;
            // A kerning list shorter than the advances is filled with zeros, so no value from an
            // earlier build or test stays in the shared array.
            Textdata.kerning[i] = i < kerning.size() ? kerning[i] : 0;
        }
    }
    void TearDown() override
    {
        // The count goes to zero before the base teardown, so a walk over the characters there
        // finds none of these made-up ones, for which Chars created no entity arrays.
        Textdata.char_count = 0;
        TextFixture::TearDown();
    }
};

// Spacing is a percentage of the em: 10 % of 1000 is 100. The gap stands only between characters,
// so three of 600 are 1800 plus two gaps, 2000 in all.
TEST_F(Metrics, GapAndWidth)
{
    transform.em_size = 1000;
    transform.spacing = 10;
    EXPECT_DOUBLE_EQ(TextLetterGap(), 100.0);
    Chars({600, 600, 600}, {});
    EXPECT_DOUBLE_EQ(CharAdvance(&Textdata, 1), 600.0);
    EXPECT_DOUBLE_EQ(TextWidth(&Textdata), 2000.0);
}

// "Left", "Center", "Right", or the value that is none of them ("Justify3").
std::string JustifyName(int justify)
{
    // Both justification suites take their case names from here. The default branch turns values
    // such as 3 and -1 into names that differ from each other and are valid for googletest.
    switch (justify) {
    case TEXT_JUSTIFY_LEFT:
        return "Left";
    case TEXT_JUSTIFY_CENTER:
        return "Center";
    case TEXT_JUSTIFY_RIGHT:
        return "Right";
    default:
        return casenames::Identifier("justify " + std::to_string(justify));
    }
}

struct JustifyCase {
    int justify;
    double x;
};

void PrintTo(const JustifyCase &c, std::ostream *os)
{
    *os << "justify " << c.justify;
}

class Justifications : public Metrics, public testing::WithParamInterface<JustifyCase> {};

// The line of GapAndWidth: three characters of 600 with 10 % spacing, 2000 wide.
TEST_P(Justifications, JustificationOffset)
{
    const JustifyCase &c = GetParam();
    transform.em_size = 1000;
    transform.spacing = 10;
    Chars({600, 600, 600}, {});
    Textdata.justify = c.justify;
    // Starting from 7 shows that both places are written, even where the result is zero as for
    // left justification.
    double off[2] = {7, 7};
    JustifyOffset(&Textdata, off);
    EXPECT_DOUBLE_EQ(off[0], c.x) << "justify " << c.justify;
    EXPECT_DOUBLE_EQ(off[1], 0.0);
}

// The offset moves the start of the line: nothing for left, half the width of 2000 for center and
// the full width for right. A value that is none of the three behaves like left.
INSTANTIATE_TEST_SUITE_P(Metrics, Justifications,
                         testing::ValuesIn(std::vector<JustifyCase>{
                             {TEXT_JUSTIFY_LEFT, 0.0}, {TEXT_JUSTIFY_CENTER, -1000.0}, {TEXT_JUSTIFY_RIGHT, -2000.0},
                             {3, 0.0},  {-1, 0.0},  {1000000, 0.0}}),
                         [](const testing::TestParamInfo<JustifyCase> &info) { return JustifyName(info.param.justify); });

// A kerning value belongs to the character it stands before, and the gap may be negative: -50 % of
// 1000 is -500. The second character starts at 600 - 80 - 500 = 20, the third at 50, and the width
// is 50 plus the last advance of 400, so 450.
TEST_F(Metrics, OffsetsCountKerningAndGaps)
{
    transform.em_size = 1000;
    transform.spacing = -50;
    Chars({600, 500, 400}, {0, -80, 30});
    double off[2], half[2];
    CharOffset(&Textdata, 0, off);
    EXPECT_DOUBLE_EQ(off[0], 0.0);
    CharOffset(&Textdata, 1, off);
    EXPECT_DOUBLE_EQ(off[0], 600 - 80 - 500.0);
    CharOffset(&Textdata, 2, off);
    EXPECT_DOUBLE_EQ(off[0], 600 - 80 + 500 + 30 - 1000.0);
    EXPECT_DOUBLE_EQ(off[1], 0.0);
    CharHalfAdvance(&Textdata, 2, half);
    EXPECT_DOUBLE_EQ(half[0], 200.0);
    EXPECT_DOUBLE_EQ(TextWidth(&Textdata), 600 + 500 - 80 + 400 + 30 - 1000.0);
}

// The offsets of a whole line taken in one pass (as a placement takes them) are each offset
// exactly, also where the letter gap is no whole number.
TEST_F(Metrics, OffsetsOfTheWholeLineAreEachOffsetExactly)
{
    // The gap becomes 999 * 7 / 100 = 69.93, which has no exact binary form, so sums formed in a
    // different order could differ in their last bits.
    transform.em_size = 999;
    transform.spacing = 7;
    Chars({600, 517, 433, 1021, 250}, {0, -80, 31, -7, 113});
    double all[5];
    CharOffsetsGet(&Textdata, 5, all);
    for (int a = 0; a < 5; a++) {
        double off[2] = {0, 1};
        CharOffset(&Textdata, a, off);
        // Plain equality on purpose: EXPECT_DOUBLE_EQ would let a difference of a few units in the
        // last place pass.
        EXPECT_EQ(all[a], off[0]) << "character " << a;
    }
}

// ---- Building from fonts --------------------------------------------------------------------

class TextBuild : public TextFixture {};

TEST_F(TextBuild, KerningNamesMetricsAndEntities)
{
    UseFont(TinyFont(), "tiny.ttf");
    SetText(u"AV");
    // An assertion that ends the test, because the checks after it read characters and entities
    // that exist only after a successful build.
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR) << err_;
    EXPECT_EQ(Textdata.char_count, 2);
    EXPECT_EQ(Textdata.kerning[0], 0);
    // The pair's value is stored with its second character; the first has nothing before it and
    // stays at 0.
    EXPECT_EQ(Textdata.kerning[1], -80);
    EXPECT_EQ(transform.em_size, 1000);
    EXPECT_EQ(transform.char_height, 700);  // the letter M
    EXPECT_STREQ(TTF_s_f.font_name, "Test Regular");
    EXPECT_STREQ(TTF_s_f.font_copyright, "Copyright test");
    EXPECT_STREQ(TTF_s_f.font_version, "Version 1.0");
    // Spacing is changed after the build and still counts, since offsets are worked out from the
    // transform at each call: 600 - 80 + 100 = 620.
    transform.spacing = 10;
    double off[2];
    CharOffset(&Textdata, 1, off);
    EXPECT_DOUBLE_EQ(off[0], 600 - 80 + 100.0);
    int n = -1;
    EXPECT_EQ(ZOK_TextDataNumEntitiesGet(&Textdata, &n), PRO_TK_NO_ERROR);
    EXPECT_EQ(n, 8);  // two boxes of four lines
    EXPECT_NE(log_.find("TTF_initialize ( " + FontsDir() + "tiny.ttf )\n"), std::string::npos) << log_;
    EXPECT_NE(log_.find("TTF_getCharHeight ( M ) = 700\n"), std::string::npos);
    EXPECT_NE(log_.find("TTF_getGlyphOutline (65)\n"), std::string::npos) << log_;
    EXPECT_NE(log_.find("TTF_getGlyphOutline (86)\n"), std::string::npos) << log_;
    EXPECT_NE(log_.find("End ZOK_TextDataInit\n"), std::string::npos);

    // Entity access: in section order, past the end refused with the output untouched.
    P_Pro2dEntdef e = nullptr;
    // Entities are numbered through the whole line. A holds 0 to 3, so 4 is the first entity of
    // the second character's array.
    EXPECT_EQ(ZOK_TextDataEntityGet(&Textdata, 4, &e), PRO_TK_NO_ERROR);
    EXPECT_EQ(e, ((P_Pro2dEntdef *)Textdata.entarray[1])[0]);
    // A pointer value that no entity has, used only for comparison and never followed, so any
    // write by a refused call would be seen.
    P_Pro2dEntdef untouched = (P_Pro2dEntdef)0x1;
    EXPECT_EQ(ZOK_TextDataEntityGet(&Textdata, 8, &untouched), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(untouched, (P_Pro2dEntdef)0x1);
    EXPECT_EQ(ZOK_TextDataEntityGet(&Textdata, -1, &untouched), PRO_TK_BAD_INPUTS);
    unsigned bits = 99;
    for (int k = 0; k < 8; k++) {
        EXPECT_EQ(ZOK_TextDataDimensionGet(&Textdata, k, &bits), PRO_TK_NO_ERROR);
        EXPECT_EQ(bits, (unsigned)DIMENSION_START) << k;
    }
    EXPECT_EQ(ZOK_TextDataDimensionGet(&Textdata, 8, &bits), PRO_TK_BAD_INPUTS);
}

TEST_F(TextBuild, EmptyLineBuildsNothingButSetsTheDeformButton)
{
    int id = 0;
    // The menu has to be registered and created before its button is looked up, and before the
    // build that switches the button.
    ASSERT_EQ(ProMenuFileRegister("VYXT DEFORM", "vyxtext_deform.mnu", &id), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMenuCreate(PROMENUTYPE_MAIN, "VYXT DEFORM", &id), PRO_TK_NO_ERROR);
    auto *button = vyx::host::menus().find("VYXT DEFORM")->button("Deform");
    UseFont(TinyFont(), "tiny.nlf");
    SetText(u"");
    // Deform is on beforehand, so the zero found after the build shows that choosing a line font
    // switched it off.
    transform.deform = 1;
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
    EXPECT_EQ(Textdata.char_count, 0);
    EXPECT_EQ(log_.find("TTF_getGlyphOutline ("), std::string::npos);
    EXPECT_FALSE(button->active);  // a line font: deform off, button inactive
    EXPECT_EQ(transform.deform, 0);

    UseFont(TinyFont(), "tiny.ttf");
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
    EXPECT_TRUE(button->active);
}

struct UnopenedCase {
    const char *file;
    bool bad_name;
};

void PrintTo(const UnopenedCase &c, std::ostream *os)
{
    *os << c.file;
}

class FontFiles : public TextBuild, public testing::WithParamInterface<UnopenedCase> {};

// Whatever the reason for the failure, the user sees one message, the three name fields read "N/A"
// and no characters are held. A name with a path in it, or an empty one, is reported as bad too;
// "missing.ttf" is a proper name that merely has no file.
TEST_P(FontFiles, FontThatCannotBeOpened)
{
    const UnopenedCase &c = GetParam();
    UseFont(TinyFont(), "tiny.ttf");
    // Readable fonts are placed where "sub/tiny.ttf" and "../tiny.ttf" would lead, so these rows
    // fail because of the name and not for want of a file.
    fs::create_directories(dir_ / "fonts" / "sub");
    TinyFont().write(FontsDir() + "sub/tiny.ttf");
    TinyFont().write(dir_.string() + "/tiny.ttf");
    std::snprintf(TTF_s_f.file, sizeof TTF_s_f.file, "%s", c.file);
    std::snprintf(TTF_s_f.font_name, sizeof TTF_s_f.font_name, "old");
    // Messages() is compared as a complete list below, so whatever was recorded before this build
    // must go first.
    vyx::host::transcript().clear();
    SetText(u"AV");
    EXPECT_EQ(Build(), PRO_TK_CANT_OPEN) << c.file;
    EXPECT_EQ(Textdata.char_count, 0);
    EXPECT_STREQ(TTF_s_f.font_name, "N/A");
    EXPECT_STREQ(TTF_s_f.font_copyright, "N/A");
    EXPECT_STREQ(TTF_s_f.font_version, "N/A");
    EXPECT_EQ(Messages(), std::vector<std::string>{"VYXTEXT Unable to open font file %0s"});
    EXPECT_EQ(err_.find("VyxoraTEXT Bad font name: ") != std::string::npos, c.bad_name) << c.file << err_;
}

// "DotDotSlashTinyDotTtf" for "../tiny.ttf".
INSTANTIATE_TEST_SUITE_P(TextBuild, FontFiles,
                         testing::ValuesIn(std::vector<UnopenedCase>{
                             {"missing.ttf", false}, {"../tiny.ttf", true}, {"sub/tiny.ttf", true}, {"..", true}, {"", true}}),
                         [](const testing::TestParamInfo<UnopenedCase> &info) {
                             return casenames::Identifier(casenames::Spelled(info.param.file));
                         });

// A font whose glyph for 'B' is broken: the characters before it stay, the rest is left out.
TEST_F(TextBuild, UnreadableGlyphKeepsTheCompleteCharacters)
{
    sfnt::FontBuilder f = TinyFont();
    uint16_t bad = f.addGlyph(sfnt::rawSimpleGlyph(1, {40}, {0, 0}, {0, 0, 10, 10}), 500, 0);
    f.map(u'B', bad);
    UseFont(f, "broken.ttf");
    // The broken glyph comes third. A and V stay with four entities each, while B and the readable
    // A behind it are left out, which gives 2 characters and 8 entities.
    SetText(u"AVBA");
    int id = 0;
    ASSERT_EQ(ProMenuFileRegister("VYXT DEFORM", "vyxtext_deform.mnu", &id), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMenuCreate(PROMENUTYPE_MAIN, "VYXT DEFORM", &id), PRO_TK_NO_ERROR);
    auto *button = vyx::host::menus().find("VYXT DEFORM")->button("Deform");
    // Set to the opposite of the expected state, so that the check after the failed build proves
    // the build touched it.
    button->active = false;
    EXPECT_EQ(Build(), PRO_TK_INVALID_FILE);
    EXPECT_TRUE(button->active);  // set by the font's kind all the same
    EXPECT_NE(err_.find("Error: Glyph data !\n"), std::string::npos) << err_;
    EXPECT_EQ(Textdata.char_count, 2);
    int n = -1;
    EXPECT_EQ(ZOK_TextDataNumEntitiesGet(&Textdata, &n), PRO_TK_NO_ERROR);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(CheckFinite(&Textdata), 8);
    // Building again without releasing first loses nothing and leaks nothing.
    SetText(u"MA");
    EXPECT_EQ(Build(), PRO_TK_NO_ERROR);
    // The build itself releases what the previous one held, as the line in its log shows; the
    // caller need not do so first.
    EXPECT_NE(log_.find("TextdataDone\n"), std::string::npos);
    EXPECT_EQ(Textdata.char_count, 2);
    // The broken glyph first: nothing is held.
    SetText(u"B");
    EXPECT_EQ(Build(), PRO_TK_INVALID_FILE);
    EXPECT_EQ(Textdata.char_count, 0);
    EXPECT_EQ(ZOK_TextDataNumEntitiesGet(&Textdata, &n), PRO_TK_NO_ERROR);
    EXPECT_EQ(n, 0);
}

// A host array that cannot be allocated leaves its character without entities; every walk and
// the release step over it.
TEST_F(TextBuild, EntityArrayNotAllocated)
{
    UseFont(TinyFont(), "tiny.ttf");
    SetText(u"MAV");
    // One allocation passes and the next one fails, so the array of A, the second character, is
    // the one missing. The build still reports success and keeps all three characters.
    vyx::host::faults().inject("ProArrayAlloc", PRO_TK_OUT_OF_MEMORY, 1, 1);
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
    EXPECT_NE(log_.find("ProArrayAlloc"), std::string::npos) << log_;
    EXPECT_EQ(Textdata.char_count, 3);
    EXPECT_EQ(Textdata.entarray[1], nullptr);
    // Capturing starts after the build, so the log searched at the end holds only the walks and
    // the release.
    Capture log;
    int n = -1;
    EXPECT_EQ(ZOK_TextDataNumEntitiesGet(&Textdata, &n), PRO_TK_NO_ERROR);
    EXPECT_EQ(n, 8);  // the M and the V
    EXPECT_EQ(CheckFinite(&Textdata), 8);
    unsigned bits = 99;
    // The numbering closes up over the character without an array: M has 0 to 3 and V has 4 to 7,
    // so 7 is the last valid index and 8 is refused.
    EXPECT_EQ(ZOK_TextDataDimensionGet(&Textdata, 7, &bits), PRO_TK_NO_ERROR);
    EXPECT_EQ(ZOK_TextDataDimensionGet(&Textdata, 8, &bits), PRO_TK_BAD_INPUTS);
    ZOK_TextDataTransform(&Textdata);
    transform.deform = 1;
    transform.radius = 100;
    EXPECT_EQ(TransformDeformCheck(), 1);
    EXPECT_EQ(ZOK_TextDataDone(&Textdata), PRO_TK_NO_ERROR);
    // The walks step over the character without asking the host about an array it lacks.
    EXPECT_EQ(log.Text().find("ProArraySizeGet"), std::string::npos) << log.Text();
}

TEST_F(TextBuild, SecondReleaseDoesNoHarm)
{
    UseFont(TinyFont(), "tiny.ttf");
    SetText(u"MAV");
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
    {
        Capture log;
        EXPECT_EQ(ZOK_TextDataDone(&Textdata), PRO_TK_NO_ERROR);
        // Seventeen characters are the heading with its line break, 13, and "0 : ", 4: the start
        // of the entry for the first character. The second release prints the heading and an empty
        // line, having no characters to list.
        EXPECT_EQ(log.Text().substr(0, 17), "TextdataDone\n0 : ");
    }
    {
        Capture log;
        EXPECT_EQ(ZOK_TextDataDone(&Textdata), PRO_TK_NO_ERROR);
        EXPECT_EQ(log.Text(), "TextdataDone\n\n");
    }
    EXPECT_EQ(Textdata.char_count, 0);
    P_Pro2dEntdef e = nullptr;
    EXPECT_EQ(ZOK_TextDataEntityGet(&Textdata, 0, &e), PRO_TK_BAD_INPUTS);
    int n = -1;
    EXPECT_EQ(ZOK_TextDataNumEntitiesGet(&Textdata, &n), PRO_TK_NO_ERROR);
    EXPECT_EQ(n, 0);
}

// Name strings longer than their fields are cut at a whole character; the text line never
// takes more than 99 characters.
TEST_F(TextBuild, WidthsAreBounded)
{
    sfnt::FontBuilder f = TinyFont();
    // 98 letters and the first two-byte character would need 100 bytes where 99 fit, so the cut
    // falls before that character and 98 letters remain.
    std::u16string full(98, u'n');
    full += u"\u00e9\u00e9";  // two bytes each: the first only half fits
    std::u16string copyright(300, u'c');
    // A euro sign takes three bytes in UTF-8, so 33 of them fill the 99 usable bytes exactly.
    std::u16string version(1000, u'\u20ac');  // three bytes each
    f.names = {sfnt::windowsName(0, copyright), sfnt::windowsName(1, u"T"), sfnt::windowsName(4, full),
               sfnt::windowsName(5, version)};
    UseFont(f, "names.ttf");
    // Fills the field to its last place, so reading has to stop at the field's size. The build
    // takes one character fewer than the field has places.
    std::u16string line(VY_MAX_LINE_LEN, u'M');  // no terminator in the field
    std::copy(line.begin(), line.end(), TTF_s_f.str);
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR) << err_;
    EXPECT_EQ(Textdata.char_count, VY_MAX_LINE_LEN - 1);
    EXPECT_EQ(std::string(TTF_s_f.font_name), std::string(98, 'n'));
    EXPECT_EQ(std::string(TTF_s_f.font_copyright), std::string(249, 'c'));
    EXPECT_EQ(std::strlen(TTF_s_f.font_version), 99u);  // 33 whole euro signs
    EXPECT_EQ(std::string(TTF_s_f.font_version).substr(0, 3), "\xe2\x82\xac");
}

// ---- Dimension bits -------------------------------------------------------------------------

class Dimensions : public TextFixture {
protected:
    // Appends one character made of the given entities, in their order, without a font. An
    // assertion that fails in here leaves only this helper, not the test that called it.
    void Character(std::vector<Pro2dEntdef *> ents)
    {
        int i = Textdata.char_count++;
        Textdata.glyph[i] = TTF_GlyphData{};
        ASSERT_EQ(ProArrayAlloc(0, sizeof(P_Pro2dEntdef), 1, &Textdata.entarray[i]), PRO_TK_NO_ERROR);
        for (auto *e : ents)
            ASSERT_EQ(ProArrayObjectAdd(&Textdata.entarray[i], PRO_VALUE_UNUSED, 1, &e), PRO_TK_NO_ERROR);
    }
    // Asks for index after index until one is refused, so the length of the result is also the
    // number of entities. The capture takes in whatever the refused last call writes as an error.
    std::vector<unsigned> Bits()
    {
        std::vector<unsigned> out;
        unsigned b = 0;
        Capture err(true);
        for (int k = 0; ZOK_TextDataDimensionGet(&Textdata, k, &b) == PRO_TK_NO_ERROR; k++)
            out.push_back(b);
        return out;
    }
};

Pro2dEntdef *L(double x1, double y1, double x2, double y2)
{
    return (Pro2dEntdef *)vyxtest::MakeLine(x1, y1, x2, y2);
}

// Ends are compared with earlier ones of the same character: 9 when both are new, 8 when the start
// is already known, 2 when only the end is, 0 when both are, and 1 for a curve that closes on
// itself. The fourth character begins with 9 although the third has the same line, so nothing
// carries over between characters.
TEST_F(Dimensions, LineFontSharedEnds)
{
    std::snprintf(TTF_s_f.file, sizeof TTF_s_f.file, "x.nlf");
    Character({L(0, 0, 0, 10), L(0, 10, 5, 10), L(5, 10, 5, 0)});  // one open stroke
    Character({(Pro2dEntdef *)vyxtest::MakeSpline({{0, 0}, {5, 5}, {0, 10}, {0, 0}})});  // closed
    Character({L(0, 0, 10, 0), L(10, 0, 10, 10), L(10, 10, 0, 0)});  // the last touches both
    Character({L(0, 0, 10, 0), L(20, 0, 10, 0)});  // the second's end is shared
    EXPECT_EQ(Bits(), (std::vector<unsigned>{9, 8, 8, 1, 9, 8, 0, 9, 2}));
}

// Ends within the tolerance (1e-6) are shared also where they fall on both sides of a boundary
// of the cells by which the earlier ends are looked up; ends just beyond it are not.
TEST_F(Dimensions, LineFontEndsWithinTheToleranceAcrossCells)
{
    std::snprintf(TTF_s_f.file, sizeof TTF_s_f.file, "x.nlf");
    Character({L(0, 0, 1e-5 - 2e-7, 0), L(1e-5 + 3e-7, 0, 1, 1)});     // across a cell boundary in x
    Character({L(5, -3e-7, 6, 6), L(7, 7, 5 + 4e-7, 4e-7)});            // across 0 in y, by the end
    Character({L(0, 0, 10, 0), L(10 + 2e-6, 0, 20, 0)});                // beyond the tolerance
    EXPECT_EQ(Bits(), (std::vector<unsigned>{9, 8, 9, 2, 9, 9}));
}

// A TrueType entity is judged by itself and gives 2, except an arc whose angles had to be
// exchanged, which gives 4. The arc from 0.2 to 6.0 becomes one from 6.0 to 0.2, the short way
// through zero.
TEST_F(Dimensions, TrueTypeByArcEnds)
{
    std::snprintf(TTF_s_f.file, sizeof TTF_s_f.file, "x.ttf");
    Pro2dArcdef *swapped = nullptr, *kept = nullptr;
    ASSERT_EQ(ZOK_Pro2dArcdefAlloc(&swapped), PRO_TK_NO_ERROR);
    ASSERT_EQ(ZOK_Pro2dArcdefAlloc(&kept), PRO_TK_NO_ERROR);
    swapped->radius = kept->radius = 5;
    swapped->start_angle = 0.2, swapped->end_angle = 6.0;
    kept->start_angle = 6.0, kept->end_angle = 0.2;
    Character({L(0, 0, 0, 10), (Pro2dEntdef *)swapped, (Pro2dEntdef *)kept,
               (Pro2dEntdef *)vyxtest::MakeSpline({{0, 0}, {1, 1}})});
    EXPECT_EQ(Bits(), (std::vector<unsigned>{2, 4, 2, 2}));
    // Reading the bits changes the arc itself, so this has to stand after the call of Bits().
    EXPECT_DOUBLE_EQ(swapped->start_angle, 6.0);  // normalised in place
}

// ---- Callbacks ------------------------------------------------------------------------------

class Callbacks : public TextFixture {};

TEST_F(Callbacks, TextEnterRebuildsOrKeepsOnAbort)
{
    UseFont(TinyFont(), "tiny.ttf");
    SetText(u"MA");
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
    // Each TextEnter takes the next line of the script: the new text, then an abort, then an
    // answer with nothing in it.
    Session("type AVA\nabort\ntype\n");
    {
        Capture log;
        EXPECT_EQ(TextEnter(nullptr, 0), 0);
    }
    EXPECT_EQ(std::u16string(TTF_s_f.str), u"AVA");
    EXPECT_EQ(Textdata.char_count, 3);
    for (int i = 0; i < 2; i++) {  // an abort, then an empty answer: nothing changes
        Capture log;
        EXPECT_EQ(TextEnter(nullptr, 0), 0);
        EXPECT_EQ(std::u16string(TTF_s_f.str), u"AVA");
        EXPECT_EQ(Textdata.char_count, 3);
    }
    EXPECT_EQ(Messages(), (std::vector<std::string>(3, "VYXTEXT Enter text [%0w]:")));
}

// The input field keeps the 80 characters that the line's string parameter holds.
TEST_F(Callbacks, TextEnterLongLineIsCutByTheInputField)
{
    UseFont(TinyFont(), "tiny.ttf");
    // The 150 characters typed exceed the input field, so 80 reach the text and 80 characters are
    // built from it.
    Session("type " + std::string(150, 'M') + "\n");
    Capture log;
    TextEnter(nullptr, 0);
    EXPECT_EQ(std::char_traits<char16_t>::length(TTF_s_f.str), 80u);
    EXPECT_EQ(Textdata.char_count, 80);
}

TEST_F(Callbacks, FontEnterTakesAPlainNameAndRefusesOneTooLong)
{
    UseFont(TinyFont(), "tiny.ttf");
    // UseFont has written tiny.ttf, but the current name is set to another font, so the change
    // made by the first FontEnter can be seen.
    std::snprintf(TTF_s_f.file, sizeof TTF_s_f.file, "csnn.nlf");
    SetText(u"AV");
    std::string long_name;
    // With ".ttf" the name has 64 characters, few enough for an input field of 80, but 124 bytes,
    // more than the font name field can hold. The name is refused, and the previous font and its
    // two characters remain.
    for (int i = 0; i < 60; i++)
        long_name += "\xc3\xa9";  // 60 characters, 120 bytes
    Session("type tiny.ttf\ntype " + long_name + ".ttf\nabort\n");
    {
        Capture log;
        FontEnter(nullptr, 0);
        EXPECT_NE(log.Text().find("Font is: tiny.ttf\n"), std::string::npos);
    }
    EXPECT_STREQ(TTF_s_f.file, "tiny.ttf");
    EXPECT_EQ(Textdata.char_count, 2);
    {
        Capture log;
        Capture err(true);
        FontEnter(nullptr, 0);
        EXPECT_NE(err.Text().find("VyxoraTEXT Bad font name: "), std::string::npos);
    }
    EXPECT_STREQ(TTF_s_f.file, "tiny.ttf");
    EXPECT_EQ(Textdata.char_count, 2);
    {
        Capture log;
        FontEnter(nullptr, 0);
    }
    EXPECT_STREQ(TTF_s_f.file, "tiny.ttf");
    // The refused name adds a message of its own after its prompt, while the abort adds none:
    // three prompts and one failure.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"VYXTEXT Select Font [%0s]:", "VYXTEXT Select Font [%0s]:",
                                                    "VYXTEXT Unable to open font file %0s",
                                                    "VYXTEXT Select Font [%0s]:"}));
}

// Fields filled to the last place without a terminator (as a stored parameter might fill them)
// are shown as their default cut within the field.
TEST_F(Callbacks, PromptDefaultsStayWithinTheirFields)
{
    std::u16string line(VY_MAX_LINE_LEN, u'M');
    std::copy(line.begin(), line.end(), TTF_s_f.str);
    // No zero byte is left in either field, so a prompt that looked for a terminator would read on
    // into whatever follows. The defaults shown stop at 99 characters.
    std::memset(TTF_s_f.file, 'f', sizeof TTF_s_f.file);
    std::memset(TTF_s_f.font_name, 'x', sizeof TTF_s_f.font_name);
    Session("abort\nabort\n");
    Capture log;
    TextEnter(nullptr, 0);
    FontEnter(nullptr, 0);
    std::vector<std::string> texts;
    for (auto &e : vyx::host::transcript().entries())
        if (e.kind == "message")
            texts.push_back(e.text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("[" + std::string(99, 'M') + "]"), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("[" + std::string(99, 'f') + "]"), std::string::npos) << texts[1];
}

class JustifyChoices : public Callbacks, public testing::WithParamInterface<int> {};

TEST_P(JustifyChoices, TextJustifyStoresAndClosesTheMenu)
{
    const int j = GetParam();
    // The list of recorded calls is shared between tests; emptied here, it can be compared whole,
    // showing that exactly one call closed the menu.
    DispatcherCalls().clear();
    Capture log;
    EXPECT_EQ(TextJustify(nullptr, j), 0);
    EXPECT_EQ(log.Text(), "Justify = " + std::to_string(j) + "\n");
    EXPECT_EQ(Textdata.justify, j);
    EXPECT_EQ(DispatcherCalls(), std::vector<int>{MENU_JUSTIFY_QUIT});
}

INSTANTIATE_TEST_SUITE_P(Callbacks, JustifyChoices, testing::Values(TEXT_JUSTIFY_CENTER, TEXT_JUSTIFY_RIGHT, TEXT_JUSTIFY_LEFT),
                         [](const testing::TestParamInfo<int> &info) { return JustifyName(info.param); });

// The character height is measured on the letter M even when the text has none. This M reaches
// from -300 up to the baseline, so its height above it is 0, and the em of 2048 is used instead.
TEST_F(Callbacks, CharHeightFallsBackToTheEm)
{
    sfnt::FontBuilder f;
    f.unitsPerEm = 2048;
    uint16_t g = f.addGlyph(sfnt::simpleGlyph({Box(0, -300, 500, 0)}), 600, 0);  // below the baseline
    f.map(u'M', g);
    f.map(u'x', g);
    UseFont(f, "noheight.ttf");
    SetText(u"x");
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
    EXPECT_EQ(transform.char_height, 2048);
    EXPECT_EQ(transform.em_size, 2048);
}

}  // namespace
