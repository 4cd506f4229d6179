// Session input a hostile or careless user writes: every line and its arguments checked before
// anything runs, the forms of a typed answer, and session and expect files read with a limit.
// Each case of a table runs as a test of its own, named after its row.

#include "fixture.h"

#include "case_names.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace {

using namespace vyx::host;

class SessionInput : public HostTest {
protected:
    // The answer the first read gets from a session of one line.
    std::string answer(const std::string &line)
    {
        user(line + "\n");
        char16_t buf[64] = {};
        if (ProMessageStringRead(64, buf) != PRO_TK_NO_ERROR)
            return "(no answer: " + error() + ")";
        return to_utf8(buf);
    }
};

// A line refused when the session is read, with the place and what is wrong.
struct BadLine {
    const char *name;
    const char *session;
    const char *error;
};

void PrintTo(const BadLine &c, std::ostream *os)
{
    *os << c.name;
}

class SessionBadLine : public SessionInput, public ::testing::WithParamInterface<BadLine> {};

TEST_P(SessionBadLine, IsRefusedBeforeAnyLineRuns)
{
    // Line 1 would write a file, line 2 would set a fault: neither may run.
    const std::string saved = scratch(std::string(GetParam().name) + ".json");
    std::remove(saved.c_str());
    std::string why = refusal("save " + saved + "\nfail ProSelect PRO_TK_GENERAL_ERROR\n" + GetParam().session);
    EXPECT_EQ(why, GetParam().error);
    EXPECT_NE(access(saved.c_str(), F_OK), 0) << "line 1 ran";
    EXPECT_FALSE(transcript_has("fault set"));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SessionBadLine,
    ::testing::Values(
        BadLine{"UnitsFurlong", "echo x\nunits furlong\n", "test.ses:4: units: mm, cm, m, inch or foot"},
        BadLine{"TraceMaybe", "trace maybe\n", "test.ses:3: trace: on or off"},
        BadLine{"ModelFrob", "model frob\n", "test.ses:3: unknown line 'model frob' (model load, model new)"},
        BadLine{"ModelAlone", "model\n", "test.ses:3: unknown line 'model' (model load, model new)"},
        BadLine{"ModeNone", "mode none\n", "test.ses:3: mode: part, assembly, drawing or sketch"},
        BadLine{"FailBadStatus", "fail ProSelect 5\n",
                "test.ses:3: '5' is no status (a name such as PRO_TK_GENERAL_ERROR, or a negative number)"},
        BadLine{"ViewMatrixWord", "view-matrix scale big\n", "test.ses:3: view-matrix scale: 'big' is not a number"},
        BadLine{"ParamBadNumber", "param GHOST size double lots\n", "test.ses:3: param double: 'lots' is not a number"},
        BadLine{"RenderNoSvg", "render out.png\n",
                "test.ses:3: render: \"out.png\" does not end in .svg (the PNG is written beside the SVG)"},
        BadLine{"SaveNoFile", "save\n", "test.ses:3: usage: save FILE"},
        BadLine{"ExpectFileMaybe", "expect file x maybe \"t\"\n", "test.ses:3: expect file: contains or lacks"},
        BadLine{"ExpectMenuState", "expect menu \"datum\" open\n", "test.ses:3: expect menu: the state is shown, closed or usable"},
        BadLine{"ExpectButtonState", "expect button \"a\" \"b\" pressed\n",
                "test.ses:3: expect button: the state is active, inactive, highlighted, unhighlighted, present or absent"},
        BadLine{"ExpectFeatureState", "expect feature FRONT gone\n",
                "test.ses:3: expect feature: the state is exists, absent, complete or incomplete"},
        BadLine{"ExpectHighlightColour", "expect highlight TOP red\n", "test.ses:3: expect highlight: 'red' is not a whole number"},
        BadLine{"ExpectSectionWhat", "expect section F lines 3\n",
                "test.ses:3: expect section: entities, dimensions, projections, solved or unsolved"},
        BadLine{"ExpectSectionCount", "expect section F entities many\n", "test.ses:3: expect section: 'many' is not a whole number"},
        BadLine{"ExpectElementPath", "expect element F 447/x \"int 1\"\n", "test.ses:3: element path: 'x' is not a whole number"},
        BadLine{"ExpectParamType", "expect param F SIZE float 1\n", "test.ses:3: a parameter type is double, string, integer or boolean"},
        BadLine{"ExpectInsertMode", "expect insert-mode maybe\n", "test.ses:3: expect insert-mode: on or off"},
        BadLine{"ExpectRepaints", "expect repaints some\n", "test.ses:3: expect repaints: 'some' is not a whole number"},
        BadLine{"TypeTwoQuoted", "type \"a\" \"b\"\n", "test.ses:3: type takes one quoted text, or the rest of the line"},
        BadLine{"TypeOpenQuote", "type \"abc\n", "test.ses:3: a quote is not closed"},
        BadLine{"QuotedKeywordOpenQuote", "\"type\" \"x\n", "test.ses:3: a quote is not closed"}),
    [](const ::testing::TestParamInfo<BadLine> &i) { return std::string(i.param.name); });

// A line of one word more than a line may hold.
const char *too_many_words()
{
    static const std::string line = [] {
        std::string t = "echo";
        for (size_t i = 1; i <= Session::max_words; ++i)
            t += " x";
        return t + "\n";
    }();
    return line.c_str();
}

// A number a double or a long cannot hold is out of range, not "not a number"; an empty file
// name is named as such; a line of more words than a line may hold is refused.
INSTANTIATE_TEST_SUITE_P(
    RangesAndNames, SessionBadLine,
    ::testing::Values(
        BadLine{"ParamTooSmall", "param GHOST size double 1e-400\n", "test.ses:3: param double: '1e-400' is out of range (too small)"},
        BadLine{"ViewMatrixTooLarge", "view-matrix scale -1e400\n",
                "test.ses:3: view-matrix scale: '-1e400' is out of range (too large)"},
        BadLine{"PickPointInfinite", "pick FRONT at 0 inf 0\n", "test.ses:3: pick point: 'inf' is not a finite number"},
        BadLine{"ExpectRepaintsTooLarge", "expect repaints 99999999999999999999\n",
                "test.ses:3: expect repaints: '99999999999999999999' is out of range"},
        BadLine{"SaveEmptyName", "save \"\"\n", "test.ses:3: save: \"\" is no file name (the name is empty)"},
        BadLine{"ModelLoadEmptyName", "model load \"\"\n", "test.ses:3: model load: \"\" is no file name (the name is empty)"},
        BadLine{"ExpectFileEmptyName", "expect file \"\" contains \"x\"\n",
                "test.ses:3: expect file: \"\" is no file name (the name is empty)"},
        BadLine{"TooManyWords", too_many_words(), "test.ses:3: more than 4096 words in one line"}),
    [](const ::testing::TestParamInfo<BadLine> &i) { return std::string(i.param.name); });

// The forms of a typed answer.
struct TypedAnswer {
    const char *name;
    const char *line;
    const char *answer;
};

void PrintTo(const TypedAnswer &c, std::ostream *os)
{
    *os << c.name;
}

class SessionTypedAnswer : public SessionInput, public ::testing::WithParamInterface<TypedAnswer> {};

TEST_P(SessionTypedAnswer, ReachesTheRead)
{
    EXPECT_EQ(answer(GetParam().line), GetParam().answer);
    EXPECT_TRUE(transcript_has(std::string("event: type ") + GetParam().answer + "   (test.ses:1, ")) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SessionTypedAnswer,
    ::testing::Values(TypedAnswer{"RestOfTheLine", "type  Hello  World  ", "Hello  World"},
                      TypedAnswer{"InchMark", "type 12\" bolt", "12\" bolt"},
                      TypedAnswer{"InchMarkQuoted", "type \"12\\\" bolt\"", "12\" bolt"},
                      TypedAnswer{"Comment", "type 12\" bolt # the size", "12\" bolt"},
                      TypedAnswer{"QuotedHash", "type \"# 5\" # a comment", "# 5"},
                      TypedAnswer{"QuotedBlanks", "type \"  a  \"", "  a  "},
                      TypedAnswer{"QuotedKeyword", "\"type\" x", "x"},
                      TypedAnswer{"EscapeInTheKeyword", "\"ty\\pe\" x y", "x y"},
                      TypedAnswer{"QuotedKeywordQuotedText", "\"type\" \"a b\"", "a b"},
                      TypedAnswer{"KeywordTheAnswerRepeats", "type type", "type"}),
    [](const ::testing::TestParamInfo<TypedAnswer> &i) { return std::string(i.param.name); });

TEST_F(SessionInput, AnswersAreCheckedWhenTheSessionIsRead)
{
    // Lines that run later are checked at once; a line whose check needs the model checks
    // that when it runs.
    user("echo a\nparam GHOST size double 1\ntype x\n");
    char16_t buf[4];
    EXPECT_NE(ProMessageStringRead(4, buf), PRO_TK_NO_ERROR);
    EXPECT_EQ(error(), "test.ses:2: no feature \"GHOST\" in the model");
    EXPECT_TRUE(transcript_has("echo: a"));
}

// A session file and the error it is refused with ("" when it is read). The file lies in a
// scratch directory ("" names the directory itself) unless its name is absolute; a size writes
// it first: a line to run, then a comment that fills the file.
struct SessionFileCase {
    const char *name;
    const char *file;
    size_t size;
    const char *error;   // after "FILE: "
};

void PrintTo(const SessionFileCase &c, std::ostream *os)
{
    *os << c.name;
}

class SessionFiles : public SessionInput, public ::testing::WithParamInterface<SessionFileCase> {};

TEST_P(SessionFiles, ASessionFileIsReadWithALimit)
{
    const SessionFileCase &c = GetParam();
    const std::string dir = scratch_dir("dir");
    const std::string path = c.file[0] == '/' ? c.file : c.file[0] == '\0' ? dir : dir + "/" + c.file;
    if (c.size > 0) {
        const std::string head = "type ok\n#";
        std::ofstream(path, std::ios::binary) << head << std::string(c.size - head.size() - 1, 'x') << "\n";
    }
    const std::string expected = c.error[0] == '\0' ? "" : path + ": " + c.error;
    try {
        session().load_file(path);
        EXPECT_EQ(expected, "") << "accepted " << path;
        char16_t buf[4] = {};
        EXPECT_EQ(ProMessageStringRead(4, buf), PRO_TK_NO_ERROR) << error();
        EXPECT_EQ(to_utf8(buf), "ok");
    } catch (const SessionError &e) {
        EXPECT_EQ(e.what(), expected);
    }
}

// A session of exactly the limit, and one of a byte more.
INSTANTIATE_TEST_SUITE_P(
    SessionInput, SessionFiles,
    ::testing::Values(SessionFileCase{"AtTheLimit", "at-limit.ses", max_session_size, ""},
                      SessionFileCase{"AByteOver", "over.ses", max_session_size + 1,
                                      "larger than the session file may be (16 MiB)"},
                      SessionFileCase{"DevZero", "/dev/zero", 0, "larger than the session file may be (16 MiB)"},
                      SessionFileCase{"ADirectory", "", 0, "is a directory, not the session file"},
                      SessionFileCase{"AMissingFile", "missing.ses", 0, "cannot be opened: No such file or directory"}),
    casenames::NamedBy<&SessionFileCase::name>());

// An expect file line on a file of a scratch directory ("log", which holds "needle" across the
// chunks the file is read in), on the directory ("dir"), or on a file named in full; the error
// it stops the session with ("" when it holds), after the file's name.
struct ExpectFileCase {
    const char *name;
    const char *file;
    const char *test;
    const char *error;
};

void PrintTo(const ExpectFileCase &c, std::ostream *os)
{
    *os << c.name;
}

class ExpectFiles : public SessionInput, public ::testing::WithParamInterface<ExpectFileCase> {};

TEST_P(ExpectFiles, ExpectFileReadsWithALimitAndNamesADirectory)
{
    const ExpectFileCase &c = GetParam();
    const std::string dir = scratch_dir("expect");
    const std::string log = dir + "/log.txt";
    {
        // A match across the chunks the file is read in.
        std::ofstream out(log, std::ios::binary);
        out << std::string((1 << 16) - 3, '.') << "needle" << std::string(1 << 17, '.');
    }
    const std::string file = std::string(c.file) == "log" ? log : std::string(c.file) == "dir" ? dir : c.file;
    const std::string expected = c.error[0] == '\0' ? "" : file + c.error;
    user("expect file " + file + " " + c.test + "\ntype x\n");
    char16_t buf[4];
    ProError st = ProMessageStringRead(4, buf);
    if (expected.empty()) {
        EXPECT_EQ(st, PRO_TK_NO_ERROR) << error();
    } else {
        EXPECT_NE(st, PRO_TK_NO_ERROR);
        EXPECT_EQ(error(), "test.ses:1: " + expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    SessionInput, ExpectFiles,
    ::testing::Values(ExpectFileCase{"ContainsAcrossTheChunks", "log", "contains \"needle\"", ""},
                      ExpectFileCase{"LacksALongerText", "log", "lacks \"needles\"", ""},
                      ExpectFileCase{"LacksWhatItHolds", "log", "lacks \"needle\"", " contains \"needle\""},
                      ExpectFileCase{"ADirectory", "dir", "contains \"x\"", ": is a directory, not a file"},
                      ExpectFileCase{"DevZero", "/dev/zero", "contains \"x\"",
                                     ": larger than a file an expect line reads (256 MiB)"}),
    casenames::NamedBy<&ExpectFileCase::name>());

}  // namespace
