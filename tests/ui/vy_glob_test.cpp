// The information report: the whole file and the information window; the copyright wrap (at
// the last blank within 68 characters, at 68 characters without one, never inside a UTF-8
// character; control characters and DEL show as blanks); a text line of characters of three
// bytes; values outside their ranges; a font that cannot be opened; an empty text; an entity
// count that fails; a report file that cannot be written (nothing shown, the button left
// highlighted); every call failing in turn.

#include "ui_test_util.h"

#include <sstream>

using namespace uitest;

namespace {

// The fixed top of the report, matched character for character by the whole-report test, so any
// change to the heading's wording, tabs or rules has to be made here too.
const char kHeader[] =
    "\t Product:  Norvel VyxoraTEXT\n"
    "----------------------------------------------------\n"
    "\t Version:  2.20  (9845)\n"
    "\t Lettering for part models: the text and its settings\n"
    "\t are kept on the feature, Modify and Redefine rebuild it.\n"
    "\t Fonts: the line fonts (*.nlf) and TrueType fonts (*.ttf)\n"
    "\t of the directory fonts beside the add-in.\n"
    "\t Log: vyxtext.err in the working directory.\n"
    "\t Support: send this report and the log with a question.\n"
    "====================================================\n";

// The line ends are dropped, and a final one adds no empty line: "a\nb\n" gives two lines. An
// empty text gives an empty vector, on which back() must not be called.
std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// Each test sets the text and font state, calls Run, then reads the returned report with Between
// or LineOf.
class Report : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        RegisterMenu("VYXT MODIFY", "vyxtext_modify.mnu");
        // Highlighted beforehand, so that a button found unhighlighted later shows that the report
        // cleared it.
        ASSERT_EQ(ProMenubuttonHighlight("VYXT MODIFY", "Info"), PRO_TK_NO_ERROR);
    }
    // Makes one report and returns the file's content, leaving the captured output in log_ for the
    // caller. The file is looked for in dir_ because the fixture made that the working directory.
    // A file that cannot be read comes back as "".
    std::string Run()
    {
        Capture out;
        EXPECT_EQ(VyxTextInfo(nullptr, 0), 0);
        log_ = out.Text();
        return Slurp(dir_ / VYX_INFO_FILE);
    }
    // The lines from the one beginning with first up to the one beginning with last, both
    // left out.
    static std::vector<std::string> Between(const std::string &report, const std::string &first, const std::string &last)
    {
        std::vector<std::string> out;
        bool in = false;
        for (auto &l : Lines(report)) {
            // An end line counts only once the start has been seen. Without an end line,
            // everything up to the end of the report is returned.
            if (l.rfind(last, 0) == 0 && in)
                break;
            if (in)
                out.push_back(l);
            // Tested after the push, so the starting line itself stays out. rfind with position 0
            // matches at the beginning of the line only.
            if (l.rfind(first, 0) == 0)
                in = true;
        }
        return out;
    }
    // "(none)" tells a missing line from one whose value is empty, which comes back as its label.
    static std::string LineOf(const std::string &report, const std::string &label)
    {
        for (auto &l : Lines(report))
            if (l.rfind(label, 0) == 0)
                return l;
        return "(none)";
    }
    bool InfoHighlighted() { return Button("VYXT MODIFY", "Info")->highlighted; }
};

TEST_F(Report, WholeReportInTheFileAndTheWindow)
{
    UseFont(texttest::TinyFont(), "tiny.ttf");
    SetText(u"MA V");
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
    // The count is asked of the built text rather than written as a number, so the expected report
    // does not depend on how the font's outlines are divided into entities.
    int entities = 0;
    ASSERT_EQ(ZOK_TextDataNumEntitiesGet(&Textdata, &entities), PRO_TK_NO_ERROR);
    ASSERT_GT(entities, 0);
    // Set after the build and the count. The numbers all differ, so two fields exchanged in the
    // report would show up in the comparison.
    transform.size = 10;
    transform.spacing = 5;
    transform.shearx = 12.5;
    transform.radius = -40;
    transform.rotation = 30;
    transform.origin[0] = 1;
    transform.origin[1] = -2.25;
    transform.deform = 1;
    Textdata.justify = TEXT_JUSTIFY_CENTER;
    std::string report = Run();
    std::string want = std::string(kHeader) +
                       " Text     : MA V\n"
                       " Font File: tiny.ttf\n"
                       " Font Name: Test Regular\n"
                       " Copyright: Copyright test\n"
                       " Version  : Version 1.0\n"
                       " Size     : 10.000000\n"
                       " Spacing  : 5\n"
                       " Shear    : 12.500000\n"
                       " Radius   : -40.000000\n"
                       " Rotation : 30.000000\n"
                       " Origin   : [ 1.000000, -2.250000 ]\n"
                       " Justify  : Center\n"
                       " Deform   : Yes\n"
                       " Entities : " +
                       std::to_string(entities) + "\n";
    EXPECT_EQ(report, want);
    // The window shows the file, line by line, 27 rows of 80 columns.
    EXPECT_TRUE(vyx::host::transcript().has("info window: vyxtext.inf (27 x 80)"));
    std::vector<std::string> shown;
    for (auto &e : vyx::host::transcript().entries())
        if (e.kind == "info")
            shown.push_back(e.text);
    EXPECT_EQ(shown, Lines(want));
    EXPECT_FALSE(InfoHighlighted());
    // Comes last because it also releases Textdata, which the report reads.
    ExpectNothingUnreleased("report");
}

// ---- The copyright ------------------------------------------------------------------------------

struct CopyrightCase {
    // Also the suffix of the test's name, so it must be unique in the list and hold only letters
    // and digits.
    const char *name;
    std::string copyright;
    std::vector<std::string> lines;  // as written, label and indent included
};

// The case's name, for the test listing.
void PrintTo(const CopyrightCase &c, std::ostream *os)
{
    *os << c.name;
}

// The label is 12 characters long with its blanks, the same width Indent puts before a
// continuation line.
std::string Label(const std::string &s)
{
    return " Copyright: " + s;
}
std::string Indent(const std::string &s)
{
    return std::string(12, ' ') + s;
}

class ReportCopyright : public Report, public testing::WithParamInterface<CopyrightCase> {};

TEST_P(ReportCopyright, Wrapped)
{
    const CopyrightCase &c = GetParam();
    std::snprintf(TTF_s_f.font_copyright, sizeof TTF_s_f.font_copyright, "%s", c.copyright.c_str());
    std::string report = Run();
    std::vector<std::string> got = Between(report, " Font Name:", " Version  :");
    EXPECT_EQ(got, c.lines) << report;
}

const std::string k40(40, 'a');
// Sized around the limit: 40 + one blank + 28, and 40 + two blanks + 27, both make 69 characters,
// one too many for a single line.
const std::string k27(27, 'b'), k28(28, 'b'), k70(70, 'b');
// Six words of nine letters with the blanks between them: 59 characters.
const std::string kSixWords = Times("word56789 ", 5) + "word56789";
const std::string e68 = Times("\xC3\xA9", 68), e32 = Times("\xC3\xA9", 32);  // 'é': two bytes

// A blank used as the break is dropped: 67 x and a blank break at character 68, leaving "yy".
// After 68 x the blank is character 69, so the cut falls before it and the next line keeps it. In
// Longest, the seventh word would fill characters 61 to 69, so each line breaks at the blank at
// 60, and four such lines leave the last word alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportCopyright,
    testing::Values(
        CopyrightCase{"Exactly64", std::string(64, 'c'), {Label(std::string(64, 'c'))}},
        CopyrightCase{"Of65Unbroken", std::string(65, 'c'), {Label(std::string(65, 'c'))}},
        CopyrightCase{"Of68WithBlanksUnbroken", "a " + std::string(66, 'c'), {Label("a " + std::string(66, 'c'))}},
        CopyrightCase{"Of69AtTheLastBlank", k40 + " " + k28, {Label(k40), Indent(k28)}},
        CopyrightCase{"TwoBlanksLeaveOneAtTheSegmentEnd", k40 + "  " + k27, {Label(k40 + " "), Indent(k27)}},
        CopyrightCase{"BlankAt68IsTheBreak", std::string(67, 'x') + " " + "yy", {Label(std::string(67, 'x')), Indent("yy")}},
        CopyrightCase{"BlankAt69IsNot", std::string(68, 'x') + " yy", {Label(std::string(68, 'x')), Indent(" yy")}},
        CopyrightCase{"NoBlankCutAt68",
                      std::string(150, 'z'),
                      {Label(std::string(68, 'z')), Indent(std::string(68, 'z')), Indent(std::string(14, 'z'))}},
        CopyrightCase{"OnlyBlankAtTheStart", " " + k70, {Label(""), Indent(std::string(68, 'b')), Indent("bb")}},
        CopyrightCase{"TwoByteCountedAsCharacters", Times("\xC3\xA9", 40) + " " + Times("\xC3\xA9", 30),
                      {Label(Times("\xC3\xA9", 40)), Indent(Times("\xC3\xA9", 30))}},
        CopyrightCase{"TwoByteCharactersNeverSplit", Times("\xC3\xA9", 100), {Label(e68), Indent(e32)}},
        CopyrightCase{"LineBreakShowsAsBlank", "Line one\nLine\ttwo", {Label("Line one Line two")}},
        CopyrightCase{"DeleteShowsAsBlank", "Line\x7Fone", {Label("Line one")}},
        CopyrightCase{"Longest",
                      Times("word56789 ", 24) + "end456789",
                      {Label(kSixWords), Indent(kSixWords), Indent(kSixWords), Indent(kSixWords), Indent("end456789")}}),
    [](const testing::TestParamInfo<CopyrightCase> &i) { return std::string(i.param.name); });

// ---- The text line ------------------------------------------------------------------------------

TEST_F(Report, TextOfThreeByteCharactersIsWhole)
{
    // Each character is one UTF-16 unit but three bytes in UTF-8, so the line needs three times as
    // many bytes as the text has units.
    std::u16string euros(VY_MAX_LINE_LEN - 1, u'\u20AC');
    SetText(euros);
    std::string report = Run();
    EXPECT_EQ(LineOf(report, " Text     :"), " Text     : " + Times("\xE2\x82\xAC", VY_MAX_LINE_LEN - 1));
}

// A count of zero is still printed, unlike a count that fails, which leaves the line out.
TEST_F(Report, EmptyTextGivesAnEmptyLineAndNoEntities)
{
    UseFont(texttest::TinyFont(), "tiny.ttf");
    SetText(u"");
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
    std::string report = Run();
    EXPECT_EQ(LineOf(report, " Text     :"), " Text     : ");
    EXPECT_EQ(LineOf(report, " Entities :"), " Entities : 0");
}

TEST_F(Report, FontNotFoundGivesNotAvailable)
{
    std::snprintf(TTF_s_f.file, sizeof TTF_s_f.file, "missing.ttf");
    // The failed build is part of the set-up: the report must still name the file asked for, with
    // N/A for what would come from the font.
    EXPECT_EQ(Build(), PRO_TK_CANT_OPEN);
    std::string report = Run();
    EXPECT_EQ(LineOf(report, " Font File:"), " Font File: missing.ttf");
    EXPECT_EQ(LineOf(report, " Font Name:"), " Font Name: N/A");
    EXPECT_EQ(LineOf(report, " Copyright:"), " Copyright: N/A");
    EXPECT_EQ(LineOf(report, " Version  :"), " Version  : N/A");
}

// ---- Values outside their ranges -----------------------------------------------------------------

struct RangeCase {
    const char *name;
    int justify, deform;
    const char *justify_line, *deform_line;
};

// The case's name, for the test listing.
void PrintTo(const RangeCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReportRanges : public Report, public testing::WithParamInterface<RangeCase> {};

// The fields are set directly, without a build. A justify outside 0 to 2 reads as Left and a
// deform other than 1 as No, with the stored number added when it is out of range: deform -2 gives
// "No (stored -2)".
TEST_P(ReportRanges, NamedAsPlacedWithTheStoredValue)
{
    const RangeCase &c = GetParam();
    Textdata.justify = c.justify;
    transform.deform = c.deform;
    std::string report = Run();
    EXPECT_EQ(LineOf(report, " Justify  :"), std::string(" Justify  : ") + c.justify_line);
    EXPECT_EQ(LineOf(report, " Deform   :"), std::string(" Deform   : ") + c.deform_line);
}

INSTANTIATE_TEST_SUITE_P(Values, ReportRanges,
                         testing::Values(RangeCase{"LeftNo", 0, 0, "Left", "No"},
                                         RangeCase{"CenterYes", 1, 1, "Center", "Yes"},
                                         RangeCase{"Right", 2, 0, "Right", "No"},
                                         RangeCase{"JustifySeven", 7, 0, "Left (stored 7)", "No"},
                                         RangeCase{"JustifyNegative", -1, 1, "Left (stored -1)", "Yes"},
                                         RangeCase{"DeformSeven", 0, 7, "Left", "No (stored 7)"},
                                         RangeCase{"DeformNegative", 2, -2, "Right", "No (stored -2)"}),
                         [](const testing::TestParamInfo<RangeCase> &i) { return std::string(i.param.name); });

// ---- Failures ----------------------------------------------------------------------------------

TEST_F(Report, EntityCountFailureLeavesTheLineOut)
{
    UseFont(texttest::TinyFont(), "tiny.ttf");
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
    // Injected after the build, so that no call made while building can use up the fault.
    vyx::host::faults().inject("ProArraySizeGet", PRO_TK_GENERAL_ERROR);
    std::string report = Run();
    EXPECT_EQ(LineOf(report, " Entities :"), "(none)");
    // Deform is normally followed by Entities, so finding it last shows that no part of the
    // count's line was written.
    EXPECT_EQ(Lines(report).back().rfind(" Deform   :", 0), 0u) << report;
    // The log quotes the failing call as it stands in the source, so rewording that call breaks
    // this check.
    EXPECT_NE(log_.find("ZOK_TextDataNumEntitiesGet( &Textdata, &ent_count ); ../source/vy_glob.cpp"), std::string::npos)
        << log_;
}

// Nothing is written, logged or shown, and the button stays highlighted.
TEST_F(Report, FileThatCannotBeWrittenShowsNothing)
{
    // A directory of the same name makes opening the file for writing fail, whatever rights the
    // user running the test has.
    fs::create_directory(dir_ / VYX_INFO_FILE);
    // Restarts the call count after the set-up's own calls, so the total below covers the report
    // alone.
    vyx::host::faults().clear();
    Run();
    EXPECT_FALSE(vyx::host::transcript().has("info window"));
    // Not one host call is made, which includes the one that would unhighlight the button.
    EXPECT_EQ(vyx::host::faults().total(), 0);
    EXPECT_EQ(log_, "");
    EXPECT_TRUE(InfoHighlighted());
}

TEST_F(Report, EveryCallFailingInTurn)
{
    UseFont(texttest::TinyFont(), "tiny.ttf");
    ASSERT_EQ(Build(), PRO_TK_NO_ERROR);
    // The report without a fault, against which each failing run is compared.
    const std::string whole = Run();
    std::string report;
    // Nothing needs preparing, as the built text serves all runs. There is one more pass than
    // there are calls, and a pass in which nothing failed must give the whole report. Adding the
    // missing line back at the end works only because Entities is the report's last line.
    EachCallFailing([] {}, [&] { report = Run(); },
                    [&](const std::string &context) {
                        // Only the entity count can take a line away.
                        if (FailedCall() == "ProArraySizeGet")
                            EXPECT_EQ(report + LineOf(whole, " Entities :") + "\n", whole) << context;
                        else
                            EXPECT_EQ(report, whole) << context;
                    },
                    3);
    // Checked once after all the runs, since it releases the text data they share.
    ExpectNothingUnreleased("report sweep");
}

}  // namespace
