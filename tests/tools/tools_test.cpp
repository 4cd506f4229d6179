// The sheet tools: option values are refused unless they are numbers a sheet can be drawn with
// (no nan, no inf); text given on the command line must be well-formed UTF-8; whatever text
// reaches an SVG keeps the document well-formed; each tool's messages carry its own name. Each
// value and each tool is a test of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "case_names.h"
#include "sheet.h"
#include "sheetfont.h"
#include "test_util.h"
#include "utf8.h"

// Handed to posix_spawn further down, so that a spawned tool gets the environment of this test
// process. POSIX leaves the declaration to the program.
extern char** environ;

namespace {

// One case of a value test. The value is built from a literal, so it ends at the first NUL byte,
// but it may hold any other byte, well-formed or not.
struct Text {
    const char* name;
    std::string value;
};

// Googletest takes only letters, digits and underscores here, and each name must be unique within
// its suite.
std::string caseName(const ::testing::TestParamInfo<Text>& info) { return info.param.name; }
// Googletest finds this by argument lookup and prints the name. The values hold control characters
// and broken UTF-8 that would garble the listing.
void PrintTo(const Text& t, std::ostream* os) { *os << t.name; }

class BadPixels : public ::testing::TestWithParam<Text> {};

TEST_P(BadPixels, AreRefused) {
    double em = 140;
    EXPECT_FALSE(sheet::parsePixels(GetParam().value, em));
    // The preset must survive a refusal, so a parser that stores its result before checking it
    // fails here.
    EXPECT_EQ(em, 140);
}

// The C number parsers accept nan, inf and infinity, so these need a check of their own. 1e300 is
// finite and only an upper limit refuses it; "12px" starts with a good number and is refused for
// what follows.
INSTANTIATE_TEST_SUITE_P(Em, BadPixels,
                         ::testing::Values(Text{"Nan", "nan"}, Text{"NanUpper", "NAN"}, Text{"Inf", "inf"},
                                           Text{"Infinity", "infinity"}, Text{"MinusInf", "-inf"},
                                           Text{"Zero", "0"}, Text{"Negative", "-5"}, Text{"TooLarge", "1e300"},
                                           Text{"Unit", "12px"}, Text{"Empty", ""}, Text{"Word", "big"}),
                         caseName);

// 60 and 0.5 are exact in binary, so they can be compared with EXPECT_EQ. 0.5 also shows that
// sizes below one pixel are taken.
TEST(SheetOptions, GoodValuesAreTaken) {
    double em = 0;
    EXPECT_TRUE(sheet::parsePixels("60", em));
    EXPECT_EQ(em, 60);
    EXPECT_TRUE(sheet::parsePixels("0.5", em));
    EXPECT_EQ(em, 0.5);
    int n = 0, first = 0, last = 0;
    EXPECT_TRUE(sheet::parseCount("16", 1, 1000, n));
    EXPECT_EQ(n, 16);
    EXPECT_TRUE(sheet::parseGlyphRange("3-70", first, last));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 70);
}

class BadCounts : public ::testing::TestWithParam<Text> {};

TEST_P(BadCounts, AreRefused) {
    int n = 7;
    EXPECT_FALSE(sheet::parseCount(GetParam().value, 1, 1000, n));
    // 7 lies inside the limits 1 to 1000, so a value changed by a refused parse shows up here.
    EXPECT_EQ(n, 7);
}

// 1001 is the first value past the limit, and 99999999999 needs more than 32 bits. "2.5" begins
// with an acceptable 2, so stopping at the point would wrongly take it.
INSTANTIATE_TEST_SUITE_P(Columns, BadCounts,
                         ::testing::Values(Text{"Zero", "0"}, Text{"Negative", "-3"}, Text{"Overflow", "99999999999"},
                                           Text{"AboveLimit", "1001"}, Text{"Fraction", "2.5"}, Text{"Word", "abc"},
                                           Text{"Empty", ""}),
                         caseName);

class BadRanges : public ::testing::TestWithParam<Text> {};

TEST_P(BadRanges, AreRefused) {
    int first = 1, last = 2;
    EXPECT_FALSE(sheet::parseGlyphRange(GetParam().value, first, last));
    // Both ends are checked, as a range can fail on its second number after the first was read
    // well.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);
}

// "9-3" has two good numbers in the wrong order. "0-70000" ends above 65535, the largest 16-bit
// glyph index, and "-1-3" starts with the dash that otherwise separates the numbers.
INSTANTIATE_TEST_SUITE_P(Glyphs, BadRanges,
                         ::testing::Values(Text{"Overflow", "99999999999-3"}, Text{"Backwards", "9-3"},
                                           Text{"NoDash", "12"}, Text{"AboveIndexes", "0-70000"},
                                           Text{"Negative", "-1-3"}, Text{"Words", "a-b"}),
                         caseName);

// Text that would make an SVG not well-formed: it is written well-formed, with U+FFFD for what
// cannot stand in it.
class XmlText : public ::testing::TestWithParam<Text> {};

TEST_P(XmlText, IsWellFormed) {
    const std::string out = sheet::xmlText(GetParam().value);
    EXPECT_EQ(tools::utf8Fault(out), std::string::npos) << out;
    // The loop variable is unsigned because a signed char would make bytes from 0x80 up negative,
    // and thus below 0x20. Tab, line feed and carriage return are the only characters below 0x20
    // that XML 1.0 allows.
    for (unsigned char c : out) EXPECT_FALSE(c < 0x20 && c != '\t' && c != '\n' && c != '\r') << int(c);
    // These three bytes are U+FFFD in UTF-8.
    EXPECT_NE(out.find("\xEF\xBF\xBD"), std::string::npos) << "no replacement character in " << out;
    EXPECT_EQ(out.find('<'), std::string::npos);
    EXPECT_EQ(out.find('>'), std::string::npos);
}

// ED A0 80 would decode to the surrogate U+D800, F4 90 80 80 to U+110000, one past the last code
// point, and C0 AF is a two-byte slash. A hex escape swallows every hex digit after it, so a
// literal needs a character such as z or [ next.
INSTANTIATE_TEST_SUITE_P(Bad, XmlText,
                         ::testing::Values(Text{"Latin1Byte", "caf\xe9 <b>"}, Text{"LoneContinuation", "a\x80z"},
                                           Text{"CutSequence", "ab\xe2\x82"}, Text{"Surrogate", "\xed\xa0\x80"},
                                           Text{"AboveUnicode", "\xf4\x90\x80\x80"}, Text{"Overlong", "\xc0\xaf"},
                                           Text{"ByteFF", "\xff"}, Text{"ControlCharacter", "a\x01z"},
                                           Text{"Escape", "\x1b[31m"}),
                         caseName);

// The counterpart of the bad cases: characters of two and three bytes pass unchanged, and just the
// markup characters are replaced.
TEST(XmlTextKeeps, WellFormedTextAndEscapesMarkup) {
    EXPECT_EQ(sheet::xmlText("Ø12 ⌀8 45° & <a> \"q\""), "Ø12 ⌀8 45° &amp; &lt;a&gt; &quot;q&quot;");
}

// A font whose glyph 1 contains itself: it cannot be read, and the message names the tool that
// reads it. The case: the tool.
class Tools : public ::testing::TestWithParam<const char*> {};

TEST_P(Tools, AGlyphThatCannotBeReadIsNamedAfterTheTool) {
    const char* tool = GetParam();
    fonttest::TempDir dir;
    sfnt::FontBuilder b;
    b.addGlyph(sfnt::compositeGlyph({{1, 0, 0}}), 500, 0);
    const std::string path = dir.write("self.ttf", b.build());
    sheet::Font font;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(sheet::loadFont(path, font, tool));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(std::string(tool) + ": glyph 1 cannot be read"), std::string::npos) << errors;
    // Looks for the name of the other tool, which would appear if the shared loader had one name
    // built in.
    EXPECT_EQ(errors.find(std::string(tool) == "entsheet" ? "glyphsheet" : "entsheet"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(SheetFont, Tools, ::testing::Values("entsheet", "glyphsheet"), casenames::NamedByValue());

// The programs themselves, run with a bad argument: exit status 2, the tool's own name and what
// is wrong on standard error, and no SVG written.
struct ToolRun {
    const char* name;
    std::vector<std::string> args;  // args[0] the program
    // Searched for as a part of standard error, so the start of a message is enough.
    std::string message;
};

void PrintTo(const ToolRun& r, std::ostream* os) { *os << r.name; }

class ToolRuns : public ::testing::TestWithParam<ToolRun> {};

TEST_P(ToolRuns, RefuseBadArguments) {
    const ToolRun& r = GetParam();
    fonttest::TempDir dir;
    const std::string out = dir.file("out.svg");
    // A copy, since the parameter is const while argv needs writable strings.
    std::vector<std::string> args = r.args;
    // The temporary directory exists only while the test runs, so the cases carry the word OUT in
    // place of the path.
    for (auto& a : args)
        if (a == "OUT") a = out;
    std::vector<char*> argv;
    // The pointers refer into the strings of args, which must not be changed or moved until the
    // spawn is done.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string errFile = dir.file("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn returns its error number directly, and argv[0] is used as a path without a
    // search through PATH.
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A tool killed by a signal has no exit status, so a crash cannot count as a refusal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    // Read only after waitpid, when the tool has written all it will write.
    std::ifstream in(errFile);
    const std::string errors((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(errors.find(r.message), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(out));
}

const std::string kFont = std::string(VYX_FONTS_DIR) + "/csnn.nlf";

// Byte positions count from 0: "Lettering " fills bytes 0 to 9, so the bad byte is byte 10. In the
// "-inf" case the word after --em starts with a dash and must still be read as its value.
INSTANTIATE_TEST_SUITE_P(
    Sheets, ToolRuns,
    ::testing::Values(
        ToolRun{"GlyphsheetEmNan", {VYX_GLYPHSHEET, "--em", "nan", kFont, "OUT"}, "glyphsheet: --em takes pixels"},
        ToolRun{"GlyphsheetEmInf", {VYX_GLYPHSHEET, "--em", "inf", kFont, "OUT"}, "glyphsheet: --em takes pixels"},
        ToolRun{"GlyphsheetColumnsOverflow", {VYX_GLYPHSHEET, "--columns", "99999999999", kFont, "OUT"},
            "glyphsheet: --columns takes"},
        ToolRun{"GlyphsheetSampleNotUtf8", {VYX_GLYPHSHEET, "--sample", "ab\xff", kFont, "OUT"},
            "glyphsheet: --sample is not well-formed UTF-8 (byte 2)"},
        ToolRun{"EntsheetEmNan", {VYX_ENTSHEET, "--em", "nan", kFont, "OUT"}, "entsheet: --em takes pixels"},
        ToolRun{"EntsheetEmMinusInf", {VYX_ENTSHEET, "--em", "-inf", kFont, "OUT"}, "entsheet: --em takes pixels"},
        ToolRun{"EntsheetGlyphsOverflow", {VYX_ENTSHEET, "--glyphs", "0-99999999999", kFont, "OUT"},
            "entsheet: --glyphs takes"},
        ToolRun{"EntsheetTextNotUtf8", {VYX_ENTSHEET, "--text", "\xc3", kFont, "OUT"},
            "entsheet: --text is not well-formed UTF-8 (byte 0)"},
        ToolRun{"TextsheetTextNotUtf8", {VYX_TEXTSHEET, kFont, "OUT", "Lettering \xe9"},
            "textsheet: the text is not well-formed UTF-8 (byte 10)"}),
    [](const ::testing::TestParamInfo<ToolRun>& info) { return std::string(info.param.name); });

}  // namespace
