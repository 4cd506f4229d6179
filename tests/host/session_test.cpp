// Sessions: bad lines, host-side lines and their timing, expect lines, and fault injection.
// Each bad line, failing expect line and bad fault line runs as a test of its own.

#include "fixture.h"

#include "case_names.h"

namespace {

using namespace vyx::host;

class Sessions : public HostTest {};

// A session line and the error it is found with (the error's beginning), in words.
struct SessionLineCase {
    const char *what;
    const char *line;
    const char *error;
};

void PrintTo(const SessionLineCase &c, std::ostream *os)
{
    *os << c.what;
}

class BadLines : public Sessions, public ::testing::WithParamInterface<SessionLineCase> {};

TEST_P(BadLines, BadLinesAreFoundWhenTheSessionIsRead)
{
    const SessionLineCase &c = GetParam();
    try {
        user(c.line);
        ADD_FAILURE() << "accepted: " << c.line;
    } catch (const SessionError &e) {
        EXPECT_EQ(std::string(e.what()).substr(0, std::string(c.error).size()), c.error) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, BadLines,
    ::testing::Values(
        SessionLineCase{"a button alone on line 4", "echo fine\n\n  # comment\nbutton \"A\"\n",
                        "test.ses:4: button takes a menu and a button"},
        SessionLineCase{"a button of three words", "button \"A\" \"B\" \"C\"\n", "test.ses:1: button takes a menu and a button"},
        SessionLineCase{"a pick without a name", "pick\n", "test.ses:1: pick takes a name"},
        SessionLineCase{"a pick point not a number", "pick A at 1 2 x\n", "test.ses:1: pick point: 'x' is not a number"},
        SessionLineCase{"a pick of none at a point", "pick none at 1 2 3\n", "test.ses:1: pick takes a name"},
        SessionLineCase{"an abort with a word", "abort now\n", "test.ses:1: abort takes nothing"},
        SessionLineCase{"a choose without a name", "choose\n", "test.ses:1: choose takes one name"},
        SessionLineCase{"a type of two quoted texts", "type \"a\" \"b\"\n", "test.ses:1: type takes one quoted text"},
        SessionLineCase{"a quote not closed", "echo \"open\n", "test.ses:1: a quote is not closed"},
        SessionLineCase{"model alone", "model\n", "test.ses:1: unknown line 'model'"},
        SessionLineCase{"an unknown line", "wait 5\n", "test.ses:1: unknown line 'wait'"},
        SessionLineCase{"expect alone", "expect\n", "test.ses:1: unknown expect form ''"},
        SessionLineCase{"an unknown expect form", "expect sky blue\n", "test.ses:1: unknown expect form 'sky'"},
        SessionLineCase{"calls of a misspelt call", "expect calls ProSelct 0\n",
                        "test.ses:1: expect calls: \"ProSelct\" is no counted toolkit call"},
        SessionLineCase{"calls of a call not counted", "expect calls WideToNarrowCopy 0\n",
                        "test.ses:1: expect calls: \"WideToNarrowCopy\" is no counted toolkit call"},
        SessionLineCase{"a feature count not a number", "expect features many\n",
                        "test.ses:1: expect features: 'many' is not a whole number"}),
    casenames::NamedBy<&SessionLineCase::what>());

TEST_F(Sessions, HostLinesRunWhereTheHostWaitsNext)
{
    user("ptmodeler on\nunits cm\nmode drawing\ntype 4\nmode part\necho between\nexpect transcript \"echo: between\"\n"
         "type 5\n");
    ASSERT_TRUE(session().run_prologue());
    EXPECT_TRUE(config().pt_modeler);
    EXPECT_EQ(current_model()->units, PRODB_UNIT_CM);
    EXPECT_EQ(config().mode, PRO_MODE_DRAWING);
    int v = 0;
    ASSERT_EQ(ProMessageIntegerRead(nullptr, &v), PRO_TK_NO_ERROR);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(config().mode, PRO_MODE_DRAWING);   // the next lines wait for the next read
    ASSERT_EQ(ProMessageIntegerRead(nullptr, &v), PRO_TK_NO_ERROR);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(config().mode, PRO_MODE_PART);
    EXPECT_FALSE(stopped()) << error();
    EXPECT_TRUE(session().ended());

    // A host line that fails when it runs stops the session at its line.
    user("param GHOST size double 1\ntype 1\n");
    EXPECT_FALSE(session().run_prologue());
    EXPECT_EQ(error(), "test.ses:1: no feature \"GHOST\" in the model");
    EXPECT_NE(ProMessageIntegerRead(nullptr, &v), PRO_TK_NO_ERROR);
}

TEST_F(Sessions, ExpectLinesCheckTheHostFromWhereTheSessionWasLoaded)
{
    const char16_t *msgfile = u"vyxtext_msg.txt";
    ProMessageDisplay(msgfile, "VYXTEXT Select Plane");
    user("expect message \"VYXTEXT Select Plane\"\nexpect no-message \"VYXTEXT Select Plane\"\n"
         "expect features 4\nexpect feature FRONT exists\nexpect feature 7 complete\nexpect feature GHOST absent\n"
         "expect highlight TOP none\nexpect calls ProMessageDisplay 1\ntype ok\n");
    // The session was loaded after the message: ordered expects look from there on.
    char16_t buf[8];
    EXPECT_NE(ProMessageStringRead(8, buf), PRO_TK_NO_ERROR);
    EXPECT_EQ(error().substr(0, 53), "test.ses:1: expected the message \"VYXTEXT Select Plan");

    user("expect message \"VYXTEXT Select Plane\"\nexpect no-message \"VYXTEXT Select Plane\"\n"
         "expect features 4\nexpect feature FRONT exists\nexpect feature 7 complete\nexpect feature GHOST absent\n"
         "expect highlight TOP none\nexpect calls ProMessageDisplay 2\ntype ok\n");
    ProMessageDisplay(msgfile, "VYXTEXT Select Plane");
    ASSERT_EQ(ProMessageStringRead(8, buf), PRO_TK_NO_ERROR) << error();
    EXPECT_EQ(std::u16string(buf), u"ok");
}

// An expect line that does not hold, and what the session's error says.
class FailingExpects : public Sessions, public ::testing::WithParamInterface<SessionLineCase> {};

TEST_P(FailingExpects, ExpectLinesCheckTheHostAndStopOnAMismatch)
{
    const SessionLineCase &c = GetParam();
    char16_t buf[8];
    user(std::string(c.line) + "type x\n");
    EXPECT_NE(ProMessageStringRead(8, buf), PRO_TK_NO_ERROR) << c.line;
    EXPECT_EQ(error().rfind("test.ses:1: ", 0), 0u) << error();
    EXPECT_NE(error().find(c.error), std::string::npos) << error();
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, FailingExpects,
    ::testing::Values(
        SessionLineCase{"another feature count", "expect features 5\n", "the model has 4 features, not 5"},
        SessionLineCase{"a feature that is there as absent", "expect feature FRONT absent\n",
                        "feature FRONT is not absent (features: 1 FRONT, 3 TOP, 5 RIGHT, 7 BLOCK)"},
        SessionLineCase{"a complete feature as incomplete", "expect feature BLOCK incomplete\n",
                        "feature BLOCK is not incomplete"},
        SessionLineCase{"a highlight not shown", "expect highlight TOP 1\n", "TOP is not highlighted"},
        SessionLineCase{"a highlight of nothing", "expect highlight NOTHING 1\n", "nothing named \"NOTHING\" in the model"},
        SessionLineCase{"a menu not shown", "expect menu \"datum\" shown\n", "menu \"datum\" is not shown"},
        SessionLineCase{"a button the menu lacks", "expect button \"datum\" \"Plane\" active\n",
                        "menu \"datum\" has no button \"Plane\""},
        SessionLineCase{"calls of a call not made", "expect calls ProSelect 1\n", "ProSelect was called 0 times, not 1"},
        SessionLineCase{"calls of a call that cannot fail", "expect calls ProIsPTModeler 1\n",
                        "ProIsPTModeler was called 0 times, not 1"},
        SessionLineCase{"a transcript line never written", "expect transcript \"never said\"\n",
                        "expected \"never said\" in the transcript"},
        SessionLineCase{"a file that is not there", "expect file /nonexistent/f contains \"x\"\n",
                        "no file /nonexistent/f"}),
    casenames::NamedBy<&SessionLineCase::what>());

TEST_F(Sessions, FaultsFailACallOnceNTimesAfterKOrAlways)
{
    ProMdl m;
    auto run = [&](int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += ProMdlCurrentGet(&m) == PRO_TK_NO_ERROR ? "." : "x";
        return out;
    };
    faults().inject("ProMdlCurrentGet", PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(run(3), "x..");
    faults().inject("ProMdlCurrentGet", PRO_TK_GENERAL_ERROR, 2, 1);
    EXPECT_EQ(run(5), ".xx..");
    faults().inject("ProMdlCurrentGet", PRO_TK_OUT_OF_MEMORY, -1, 2);
    EXPECT_EQ(run(5), "..xxx");
    EXPECT_EQ(faults().count("ProMdlCurrentGet"), 13);
    faults().clear();
    EXPECT_EQ(run(2), "..");

    // Any call, after K calls of any kind.
    faults().inject("*", PRO_TK_CANT_WRITE, 1, 2);
    int size;
    ProArray a = nullptr;
    EXPECT_EQ(ProArrayAlloc(0, 4, 1, &a), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProArraySizeGet(a, &size), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProArrayFree(&a), PRO_TK_CANT_WRITE);
    EXPECT_EQ(ProArrayFree(&a), PRO_TK_NO_ERROR);
    EXPECT_TRUE(transcript_has("fault: ProArrayFree fails with PRO_TK_CANT_WRITE (-17)"));
    // A call that cannot fail takes no fault up: the next call that can fails instead.
    faults().inject("*", PRO_TK_CANT_WRITE);
    EXPECT_EQ(ProIsPTModeler(), PRO_B_FALSE);
    EXPECT_FALSE(transcript_has("fault: ProIsPTModeler"));
    EXPECT_EQ(ProArrayAlloc(0, 4, 1, &a), PRO_TK_CANT_WRITE);
    EXPECT_EQ(faults().count("ProIsPTModeler"), 1);

    // From a session, by name or by number.
    user("fail ProMenuCreate PRO_TK_E_NOT_FOUND times 2\nfail ProMenuDelete -26 after 1\ntype go\n");
    char16_t buf[4];
    ASSERT_EQ(ProMessageStringRead(4, buf), PRO_TK_NO_ERROR);
    int id;
    EXPECT_EQ(ProMenuCreate(PROMENUTYPE_MAIN, "X", &id), PRO_TK_E_NOT_FOUND);
    EXPECT_EQ(ProMenuCreate(PROMENUTYPE_MAIN, "X", &id), PRO_TK_E_NOT_FOUND);
    EXPECT_EQ(ProMenuCreate(PROMENUTYPE_MAIN, "X", &id), PRO_TK_E_NOT_FOUND);   // no such menu, this time for real
    EXPECT_EQ(ProMenuDelete(), PRO_TK_E_NOT_FOUND);
    EXPECT_EQ(ProMenuDelete(), PRO_TK_NOT_VALID);
    EXPECT_TRUE(transcript_has("host: fault set: ProMenuCreate fails with PRO_TK_E_NOT_FOUND (-4) 2 time(s)"));

    // A status outside the toolkit's table is shown by its number, never as a blank.
    user("fail ProMdlCurrentGet -500\ntype go\n");
    ASSERT_EQ(ProMessageStringRead(4, buf), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProMdlCurrentGet(&m), -500);
    EXPECT_TRUE(transcript_has("fault set: ProMdlCurrentGet fails with status -500 (no status of the toolkit's table) 1 time(s)"));
    EXPECT_TRUE(transcript_has("fault: ProMdlCurrentGet fails with status -500 (no status of the toolkit's table)"));
}

// A fail line that cannot set its fault: refused when the session is read, before any line runs.
class BadFaultLines : public Sessions, public ::testing::WithParamInterface<SessionLineCase> {};

TEST_P(BadFaultLines, AreRefusedWhenTheSessionIsRead)
{
    const SessionLineCase &c = GetParam();
    std::string why = refusal(std::string("echo first\n") + c.line);
    EXPECT_EQ(why.rfind("test.ses:2: ", 0), 0u) << c.line << why;
    EXPECT_NE(why.find(c.error), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, BadFaultLines,
    ::testing::Values(
        SessionLineCase{"no status", "fail ProSelect\n", "usage: fail CALL STATUS"},
        SessionLineCase{"status 0", "fail ProSelect 0\n", "a fault needs a non-zero status"},
        SessionLineCase{"a positive status", "fail ProSelect 5\n", "'5' is no status"},
        SessionLineCase{"times 0", "fail ProSelect PRO_TK_USER_ABORT times 0\n", "times takes 1 to 1000000"},
        SessionLineCase{"after -1", "fail ProSelect PRO_TK_USER_ABORT after -1\n", "after takes 0 to 100000000"},
        SessionLineCase{"an unknown word", "fail ProSelect PRO_TK_USER_ABORT sometimes\n", "usage: fail CALL STATUS"},
        // A misspelt call, a function that is not the host's, and calls that return no status
        // would set a fault that never fires.
        SessionLineCase{"a misspelt call", "fail ProSelct PRO_TK_GENERAL_ERROR\n",
                        "\"ProSelct\" is no toolkit call of this host that can fail"},
        SessionLineCase{"a function not of the host", "fail printf PRO_TK_GENERAL_ERROR\n", "\"printf\" is no toolkit call"},
        SessionLineCase{"a call that returns a string", "fail ProStringToWstring PRO_TK_GENERAL_ERROR\n",
                        "\"ProStringToWstring\" is no toolkit call"},
        SessionLineCase{"a call that returns a boolean", "fail ProIsPTModeler PRO_TK_GENERAL_ERROR\n",
                        "\"ProIsPTModeler\" is no toolkit call"}),
    casenames::NamedBy<&SessionLineCase::what>());

TEST_F(Sessions, TheConsoleShowsControlBytesEscaped)
{
    // A zero byte would cut the line, an escape sequence would act on the user's terminal: the
    // console shows both as \xHH (a tab as it is), and the transcript keeps the text itself.
    std::FILE *console = std::tmpfile();
    ASSERT_NE(console, nullptr);
    transcript().set_stream(console);
    using namespace std::string_literals;
    user("echo a\0b \"\x1b[2J\x7f\tx\"\ntype x\n"s);
    EXPECT_TRUE(session().run_prologue()) << error();
    transcript().set_stream(nullptr);
    std::rewind(console);
    std::string shown;
    char buf[256];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, console)) > 0;)
        shown.append(buf, n);
    std::fclose(console);
    EXPECT_EQ(shown, "echo: a\\x00b \\x1b[2J\\x7f\tx\n");
    EXPECT_EQ(entries("echo"), std::vector<std::string>{"a\0b \x1b[2J\x7f\tx"s});
}

TEST_F(Sessions, AHostWithAConsoleKeepsOnlyWhatALaterExpectLineReads)
{
    // The console has every entry; in memory stay only those an expect line ahead may read:
    // none behind a matched expect, none once no such line is ahead.
    std::FILE *console = std::fopen("/dev/null", "w");
    ASSERT_NE(console, nullptr);
    show_transcript_on(console);
    user("echo a\necho b\nexpect transcript \"echo: b\"\necho c\necho d\nexpect no-transcript \"echo: z\"\n"
         "echo e\ntype x\n");
    EXPECT_TRUE(session().run_prologue()) << error();
    EXPECT_EQ(entries("echo"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(session().next_event("typed input").has_value()) << error();
    EXPECT_EQ(entries("echo"), (std::vector<std::string>{"c", "d"}));
    EXPECT_TRUE(entries("event").empty());
    EXPECT_FALSE(stopped()) << error();
    transcript().set_stream(nullptr);
    std::fclose(console);
}

int probe_seen = 0;

TEST_F(Sessions, ExtensionsRegisterTheirOwnLinesAndExpectForms)
{
    probe_seen = 0;
    // A line of two words beside a core line of the same first word, and an expect form.
    // Each checks its words when the session is read and acts only when its line runs.
    Session::add_command("model probe", [](const Line &line) {
        if (Session::only_checking())
            return;
        probe_seen += static_cast<int>(line.words.size());
    });
    Session::add_expect("probe", [](const Line &line) {
        if (line.words.size() != 3)
            throw SessionError("expect probe N");
        if (Session::only_checking())
            return;
        probe_seen += 100;
    });
    user("model probe part.json\nexpect probe 1\nmodel new\ntype x\n");
    char16_t buf[4];
    ASSERT_EQ(ProMessageStringRead(4, buf), PRO_TK_NO_ERROR) << error();
    EXPECT_EQ(probe_seen, 103);
    try {
        user("expect probe\ntype x\n");
        ADD_FAILURE() << "a bad expect probe line was accepted";
    } catch (const SessionError &e) {
        EXPECT_STREQ(e.what(), "test.ses:1: expect probe N");
    }
}

}  // namespace
