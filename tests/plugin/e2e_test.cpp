// vyxhost with the test plug-in, end to end: sessions that run to their end, and sessions
// whose faults stop the host with the file and line. Each bad session and each bad input is a
// test of its own.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "case_names.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
    std::string log;   // the plug-in's own log
};

std::string slurp(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class HostRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A parameterised test's name holds a '/': the directory stays one level deep, so that
        // TearDown removes all of it.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir = fs::temp_directory_path() / ("vyxhost-e2e-" + std::to_string(getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs vyxhost with the given arguments (the session text, when given, in a file named
    // name inside the working directory).
    Outcome run(const std::string &args, const std::string &session = "", const std::string &name = "s.ses")
    {
        std::string session_arg;
        if (!session.empty()) {
            std::ofstream(dir / name) << session;
            session_arg = " '" + (dir / name).string() + "'";
        }
        std::string cmd = std::string("'") + VYXHOST_EXE + "' --workdir '" + dir.string() + "' " + args + session_arg +
                          " >'" + (dir / "out.txt").string() + "' 2>'" + (dir / "err.txt").string() + "'";
        int rc = std::system(cmd.c_str());
        Outcome r;
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        r.out = slurp(dir / "out.txt");
        r.err = slurp(dir / "err.txt");
        r.log = slurp(dir / "plugin.log");
        return r;
    }

    std::string plugin_args() const { return std::string("--text-dir '") + VYX_TEXT_DIR + "' '" + VYX_TEST_PLUGIN + "'"; }

    fs::path dir;
};

TEST_F(HostRun, RunsACommandEndToEnd)
{
    Outcome r = run(plugin_args(), slurp(fs::path(VYX_SESSIONS_DIR) / "create.ses"), "create.ses");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(r.err, "");
    // The host's console holds its transcript, the plug-in's log holds the plug-in's lines.
    EXPECT_NE(r.out.find("menu: show \"TEXT DIR\" (main): [TEXT DIR] | Flip | Okay"), std::string::npos);
    EXPECT_NE(r.out.find("echo: the end"), std::string::npos);
    EXPECT_EQ(r.out.find("not released by the plug-in"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("*** test plug-in"), std::string::npos);
    EXPECT_NE(r.log.find("*** test plug-in, host 1.0 vyxhost-1"), std::string::npos);
    EXPECT_NE(r.log.find("flip 2"), std::string::npos);
    EXPECT_NE(r.log.find("text = Hello World"), std::string::npos);
    // The stop entry ran: the log ends with the plug-in's last line.
    const std::string last = "\n*** stopped\n";
    ASSERT_GE(r.log.size(), last.size());
    EXPECT_EQ(r.log.substr(r.log.size() - last.size()), last);
}

TEST_F(HostRun, TellsThePlugInItsPathAndEdition)
{
    Outcome r = run("--ptmodeler --exec-path /opt/cad/vyxtext.so " + plugin_args(), "echo nothing else\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.log.find("exec path /opt/cad/vyxtext.so"), std::string::npos) << r.log;
    // A failed query leaves the path unset: the plug-in says so rather than log the buffer.
    Outcome failed = run("--fail 'ProToolkitApplExecPathGet PRO_TK_GENERAL_ERROR' " + plugin_args(), "echo x\n");
    ASSERT_EQ(failed.status, 0) << failed.err;
    EXPECT_NE(failed.log.find("\nexec path unknown\n"), std::string::npos) << failed.log;
    EXPECT_NE(r.log.find("pt/modeler 1"), std::string::npos);

    // A session's leading host lines apply to the start-up as well.
    r = run(plugin_args(), "ptmodeler on\nunits foot\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.log.find("pt/modeler 1"), std::string::npos);
    EXPECT_NE(r.log.find("units 1 2"), std::string::npos);
}

TEST_F(HostRun, FaultsFromTheCommandLine)
{
    Outcome r = run("--fail 'ProMenuFileRegister PRO_TK_GENERAL_ERROR' " + plugin_args(), "echo x\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.log.find("ProMenuFileRegister( \"datum\", \"datum.mnu\", &id ); ../source/plugin.cpp, line"),
              std::string::npos)
        << r.log;
    EXPECT_NE(r.out.find("fault: ProMenuFileRegister fails with PRO_TK_GENERAL_ERROR (-1)"), std::string::npos);
    // A bad fault is bad usage, as any bad option is.
    r = run("--fail 'ProMenuFileRegister PRO_TK_NOTHING' " + plugin_args(), "echo x\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--fail ProMenuFileRegister PRO_TK_NOTHING: 'PRO_TK_NOTHING' is no status"), std::string::npos)
        << r.err;
}

// Each toolkit call of a whole session failing in turn: the host never crashes, reports the
// session's end or error, and always stops the plug-in it started.
TEST_F(HostRun, EveryCallOfASessionFailingInTurn)
{
    const std::string session = slurp(fs::path(VYX_SESSIONS_DIR) / "create.ses");
    Outcome clean = run(plugin_args(), session, "create.ses");
    ASSERT_EQ(clean.status, 0) << clean.err;
    size_t at = clean.out.find("session done, ");
    ASSERT_NE(at, std::string::npos);
    const long calls = std::strtol(clean.out.c_str() + at + 14, nullptr, 10);
    ASSERT_GT(calls, 50);
    for (long k = 0; k <= calls; ++k) {
        fs::remove(dir / "plugin.log");
        Outcome r = run("--fail '* PRO_TK_GENERAL_ERROR after " + std::to_string(k) + "' " + plugin_args(), session,
                        "create.ses");
        ASSERT_TRUE(r.status == 0 || r.status == 2 || r.status == 3) << "call " << k << ": " << r.status << r.err;
        if (r.status != 0) {
            EXPECT_NE(r.err.find("vyxhost: "), std::string::npos) << "call " << k;
        }
        if (r.log.find("*** started") != std::string::npos) {
            EXPECT_NE(r.log.find("*** stopped"), std::string::npos) << "call " << k;
        }
        // Whatever failed, the plug-in released what it had allocated.
        size_t left = r.out.find("not released by the plug-in");
        EXPECT_EQ(left, std::string::npos) << "call " << k << ": " << r.out.substr(left == std::string::npos ? 0 : left, 80);
    }
}

struct BadSession {
    const char *what;
    const char *text;
    const char *where;   // file:line the error names
    const char *why;     // a part of the message
};

void PrintTo(const BadSession &c, std::ostream *os)
{
    *os << c.what;
}

class BadSessions : public HostRun, public ::testing::WithParamInterface<BadSession> {};

TEST_P(BadSessions, SessionErrorsNameTheFileAndLine)
{
    const BadSession &c = GetParam();
    Outcome r = run(plugin_args(), c.text, "bad.ses");
    EXPECT_EQ(r.status, 2) << c.text << r.err;
    EXPECT_NE(r.err.find(std::string("/bad.ses") + (std::string(c.where).size() > 7 ? std::string(c.where).substr(7) : "")),
              std::string::npos)
        << c.text << " -> " << r.err;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << c.text << " -> " << r.err;
    // The plug-in was stopped properly even so, unless the session was refused at once.
    if (r.log.find("*** started") != std::string::npos) {
        EXPECT_NE(r.log.find("*** stopped"), std::string::npos) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    HostRun, BadSessions,
    ::testing::ValuesIn(std::vector<BadSession>{
        {"button without its button", "# comment\nbutton \"datum\"\n", "bad.ses:2", "button takes a menu and a button"},
        {"unknown line", "frobnicate 3\n", "bad.ses:1", "unknown line 'frobnicate'"},
        {"quote not closed", "echo a\ntype \"open\n", "bad.ses:2", "a quote is not closed"},
        {"pick at two coordinates", "pick FRONT at 1 2\n", "bad.ses:1", "pick takes a name"},
        {"unknown expect form", "expect colour red\n", "bad.ses:1", "unknown expect form 'colour'"},
        {"fail with an unknown status", "fail ProSelect PRO_TK_NOTHING\n", "bad.ses:1", "is no status"},
        {"pick while a menu waits", "pick FRONT\n", "bad.ses:1", "a pick while the host waits for a menu choice"},
        {"button of a menu not shown", "button \"TEXT DIR\" \"Flip\"\n", "bad.ses:1", "menu \"TEXT DIR\" is not shown"},
        {"button the menu lacks", "button \"datum\" \"Nothing\"\n", "bad.ses:1", "has no button \"Nothing\""},
        {"button while a pick waits", "button \"datum\" \"VyxTEXT\"\nbutton \"datum\" \"Plane\"\n", "bad.ses:2", "a button press while the host waits for a pick"},
        {"pick of an unknown name", "button \"datum\" \"VyxTEXT\"\npick NOWHERE\n", "bad.ses:2", "nothing named \"NOWHERE\""},
        {"pick at a point off the plane", "button \"datum\" \"VyxTEXT\"\npick TOP at 0 5 0\n", "bad.ses:2", "is not on TOP"},
        {"button of a menu behind others", "button \"datum\" \"VyxTEXT\"\npick FRONT\nbutton \"datum\" \"Plane\"\n", "bad.ses:3", "is shown but other menus are in front"},
        {"button while the next pick waits", "button \"datum\" \"VyxTEXT\"\npick FRONT\nbutton \"TEXT DIR\" \"Okay\"\nbutton \"ORIENT REF\" \"Top\"\n",
         "bad.ses:4", "a button press while the host waits for a pick"},
        {"expect of a menu not shown", "expect menu \"TEXT DIR\" shown\n", "bad.ses:1", "is not shown"},
        {"expect of a line the file lacks", "expect file plugin.log contains \"no such line\"\n", "bad.ses:1", "does not contain"},
        {"end while a pick waits", "button \"datum\" \"VyxTEXT\"\n# the end\n", "bad.ses:1", "the session ends while the host waits for a pick (datum,face)"},
    }),
    casenames::NamedBy<&BadSession::what>());

// What a hostile or careless command line or session does: refused with a clear error and
// the right exit status, nothing of the user's lost.
// The case: the line that answers the text prompt.
struct AnswerLine {
    const char *what;
    const char *line;
};

void PrintTo(const AnswerLine &c, std::ostream *os)
{
    *os << c.what;
}

class AnswerLines : public HostRun, public ::testing::WithParamInterface<AnswerLine> {};

TEST_P(AnswerLines, AQuotedKeywordIsAWordLikeAnyOther)
{
    // A text command in miniature up to the text prompt, the answer typed with a quoted keyword.
    const std::string start = "button \"datum\" \"VyxTEXT\"\npick FRONT\nbutton \"TEXT DIR\" \"Okay\"\n"
                              "pick TOP\nbutton \"VYX TEXT\" \"Text Line\"\n";
    const char *line = GetParam().line;
    Outcome r = run(plugin_args(), start + line + "button \"DONE/QUIT\" \"Done\"\n");
    EXPECT_EQ(r.status, 0) << line << r.err;
    EXPECT_NE(r.log.find("text = 12\" bolt\n"), std::string::npos) << line << r.log;
}

INSTANTIATE_TEST_SUITE_P(HostRun, AnswerLines,
                         ::testing::ValuesIn(std::vector<AnswerLine>{
                             {"quoted keyword", "\"type\" 12\" bolt\n"},
                             {"quoted keyword with an escape", "\"ty\\pe\" 12\" bolt\n"},
                             {"quoted answer", "type \"12\\\" bolt\"\n"},
                         }),
                         casenames::NamedBy<&AnswerLine::what>());

TEST_F(HostRun, ABadLineStopsTheSessionBeforeItsFirstLineRuns)
{
    Outcome r = run(plugin_args(), "save first.json\nbutton \"datum\" \"VyxTEXT\"\npick FRONT\nunits furlong\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("s.ses:4: units: mm, cm, m, inch or foot"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "first.json"));
    EXPECT_EQ(r.log, "");   // the plug-in was never loaded
}

// The input and the error, "DIR" standing for the test's working directory.
struct SessionInput {
    const char *what;
    std::string input;
    std::string error;
};

void PrintTo(const SessionInput &c, std::ostream *os)
{
    *os << c.what;
}

class SessionInputs : public HostRun, public ::testing::WithParamInterface<SessionInput> {
protected:
    // The text with DIR replaced by the working directory.
    std::string InDir(std::string text) const
    {
        if (const size_t at = text.find("DIR"); at != std::string::npos)
            text.replace(at, 3, dir.string());
        return text;
    }
};

TEST_P(SessionInputs, SessionInputIsReadWithALimit)
{
    const SessionInput c{GetParam().what, InDir(GetParam().input), InDir(GetParam().error)};
    Outcome r = run(plugin_args() + " " + c.input);
    EXPECT_EQ(r.status, 2) << c.input;
    EXPECT_NE(r.err.find("session error: " + c.error), std::string::npos) << c.input << " -> " << r.err;
}

INSTANTIATE_TEST_SUITE_P(HostRun, SessionInputs,
                         ::testing::ValuesIn(std::vector<SessionInput>{
                             {"endless standard input", "- </dev/zero", "<stdin>: larger than the session may be (16 MiB)"},
                             {"endless file", "/dev/zero", "/dev/zero: larger than the session file may be (16 MiB)"},
                             {"directory as the file", "'DIR'", "DIR: is a directory, not the session file"},
                             {"directory as standard input", "- <'DIR'", "<stdin>: is a directory, not the session"},
                         }),
                         casenames::NamedBy<&SessionInput::what>());

TEST_F(HostRun, TheTranscriptNeverOverwritesTheSessionOrThePlugIn)
{
    const std::string text = "echo kept\n";
    std::ofstream(dir / "keep.ses") << text;
    Outcome r = run("--transcript '" + (dir / "keep.ses").string() + "' " + plugin_args() + " '" + (dir / "keep.ses").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("keep.ses is the session file; the transcript would overwrite it"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(dir / "keep.ses"), text);
    // Through another name of the same file, too.
    fs::create_symlink(dir / "keep.ses", dir / "alias.txt");
    r = run("--transcript '" + (dir / "alias.txt").string() + "' " + plugin_args() + " '" + (dir / "keep.ses").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(slurp(dir / "keep.ses"), text);
    r = run(std::string("--transcript '") + VYX_TEST_PLUGIN + "' " + plugin_args(), text);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is the plug-in; the transcript would overwrite it"), std::string::npos) << r.err;
}

TEST_F(HostRun, TheTranscriptNeverOverwritesTheSessionOnStandardInput)
{
    // Standard input redirected from the transcript's file: with "-" and with the session left
    // out alike, and through another name of the file.
    const std::string text = "echo kept\n";
    std::ofstream(dir / "keep.ses") << text;
    fs::create_symlink(dir / "keep.ses", dir / "alias.txt");
    const std::string keep = "'" + (dir / "keep.ses").string() + "'";
    const std::string alias = "'" + (dir / "alias.txt").string() + "'";
    for (const std::string &args : {"--transcript " + keep + " " + plugin_args() + " - <" + keep,
                                    "--transcript " + alias + " " + plugin_args() + " <" + keep}) {
        Outcome r = run(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.err.find("is the session (standard input); the transcript would overwrite it"), std::string::npos)
            << args << " -> " << r.err;
        EXPECT_EQ(slurp(dir / "keep.ses"), text) << args;
    }
    // Another file on standard input is read as the session.
    std::ofstream(dir / "other.ses") << text;
    Outcome r = run("--transcript " + keep + " " + plugin_args() + " <'" + (dir / "other.ses").string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(slurp(dir / "keep.ses").find("echo: kept"), std::string::npos);
}

TEST_F(HostRun, ASaveNeverOverwritesTheSession)
{
    const std::string text = "save s.ses\n";
    Outcome r = run(plugin_args(), text);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("s.ses:1: save: s.ses is the session file; it is not overwritten"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(dir / "s.ses"), text);
}

TEST_F(HostRun, ATranscriptThatCannotBeWrittenFailsTheRun)
{
    Outcome r = run("--transcript /dev/full " + plugin_args(), "echo x\n");
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("the transcript cannot be written (/dev/full): No space left on device"), std::string::npos) << r.err;
    // Standard output closed, or a full disk behind it.
    std::ofstream(dir / "s.ses") << "echo x\n";
    const std::string cmd = std::string("'") + VYXHOST_EXE + "' --workdir '" + dir.string() + "' " + plugin_args() + " '" +
                            (dir / "s.ses").string() + "' 2>'" + (dir / "err.txt").string() + "'";
    int rc = std::system((cmd + " >&-").c_str());
    EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 4);
    EXPECT_NE(slurp(dir / "err.txt").find("standard output is closed"), std::string::npos) << slurp(dir / "err.txt");
    rc = std::system((cmd + " >/dev/full").c_str());
    EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 4);
    EXPECT_NE(slurp(dir / "err.txt").find("the transcript cannot be written (standard output)"), std::string::npos);
}

TEST_F(HostRun, APictureNamedLikeAnOptionIsStillAFile)
{
    if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "rsvg-convert is not installed";
    Outcome r = run(plugin_args(), "render --help.svg\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "--help.svg"));
    EXPECT_TRUE(fs::exists(dir / "--help.png")) << r.out;
    EXPECT_NE(r.out.find("rendered --help.svg and --help.png"), std::string::npos) << r.out;
}

TEST_F(HostRun, UsageAndLoadFailures)
{
    Outcome r = run("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage: vyxhost"), std::string::npos);
    EXPECT_NE(r.out.find("Sessions"), std::string::npos);

    r = run("");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no plug-in given"), std::string::npos);

    r = run("--bogus x");
    EXPECT_EQ(r.status, 1);

    r = run("'" + (dir / "missing.so").string() + "'", "echo x\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("no plug-in"), std::string::npos);

    // A shared library that is no plug-in.
    std::ofstream(dir / "junk.so") << "not a library";
    r = run("'" + (dir / "junk.so").string() + "'", "echo x\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("cannot load the plug-in"), std::string::npos);

    // The toolkit layer refuses to start without the text directory.
    r = run(std::string("--text-dir /nonexistent '") + VYX_TEST_PLUGIN + "'", "echo x\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("no text directory /nonexistent/usascii"), std::string::npos) << r.err;
    EXPECT_EQ(r.log, "");
}

}  // namespace
