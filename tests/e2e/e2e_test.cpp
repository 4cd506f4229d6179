// The add-in end to end: vyxhost runs the real plug-in vyxtext.so on the sessions of
// sessions/, in a scratch directory whose plug-in directory holds the fonts (the two shipped
// line fonts and DejaVu Sans), and the tests check the exit status, the transcript, the log
// vyxtext.err, the report vyxtext.inf and the model. The sweep fails every toolkit call of a
// session in turn.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kDejaVuPackage[] = "fonts-dejavu-core";

std::string slurp(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Outcome {
    int status = -1;
    std::string out;   // the host's transcript
    std::string err;   // standard error: the host's errors, the add-in's error lines
    std::string log;   // vyxtext.err
    std::string inf;   // vyxtext.inf
    fs::path dir;      // the work directory
};

// A scratch directory: plugin/ stands for the installed plug-in directory with its fonts, the
// rest is the host's work directory.
class Scratch {
public:
    explicit Scratch(const std::string &name)
    {
        root_ = fs::temp_directory_path() / ("vyxtext-e2e-" + std::to_string(getpid()) + "-" + name);
        fs::remove_all(root_);
        fs::create_directories(root_ / "plugin" / "fonts");
        for (const char *f : {"csnn.nlf", "hershey-simplex.nlf"})
            fs::copy_file(fs::path(VYX_FONTS_DIR) / f, root_ / "plugin" / "fonts" / f);
        if (fs::exists(kDejaVu))
            fs::copy_file(kDejaVu, root_ / "plugin" / "fonts" / "DejaVuSans.ttf");
    }
    ~Scratch() { fs::remove_all(root_); }
    const fs::path &root() const { return root_; }
    fs::path exec_path() const { return root_ / "plugin" / "vyxtext.so"; }

private:
    fs::path root_;
};

std::string quote(const std::string &s)
{
    return "'" + s + "'";
}

// Runs vyxhost on the plug-in with a session in the work directory dir; fonts beside exec_path.
Outcome run_host(const fs::path &dir, const fs::path &exec_path, const std::string &session, const std::string &args = "")
{
    fs::create_directories(dir);
    std::string cmd = quote(VYXHOST_EXE) + " --workdir " + quote(dir.string()) + " --text-dir " + quote(VYX_TEXT_DIR) +
                      " --exec-path " + quote(exec_path.string()) + " " + args + " " + quote(VYX_PLUGIN) + " " +
                      quote(session) + " >" + quote((dir / "out.txt").string()) + " 2>" + quote((dir / "err.txt").string());
    int rc = std::system(cmd.c_str());
    Outcome r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = slurp(dir / "out.txt");
    r.err = slurp(dir / "err.txt");
    r.log = slurp(dir / "vyxtext.err");
    r.inf = slurp(dir / "vyxtext.inf");
    r.dir = dir;
    return r;
}

fs::path session_file(const std::string &name)
{
    return fs::path(VYX_SESSIONS_DIR) / (name + ".ses");
}

// Whether standard error holds a report of a sanitizer or a crash.
bool crashed(const Outcome &r)
{
    for (const char *s : {"AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:",
                          "Segmentation fault", "Aborted"})
        if (r.err.find(s) != std::string::npos)
            return true;
    return false;
}

// Whether the only report on standard error is a leak report.
bool only_leaks(const Outcome &r)
{
    if (r.err.find("ERROR: LeakSanitizer") == std::string::npos)
        return false;
    for (const char *s : {"ERROR: AddressSanitizer", "UndefinedBehaviorSanitizer", "runtime error:", "Segmentation fault"})
        if (r.err.find(s) != std::string::npos)
            return false;
    return true;
}

// The feature lines of the transcript that the checks below follow.
const std::regex kCreatedIncomplete(R"(^feature: feature (\d+) \(DATUM CURVE\) created incomplete)");
const std::regex kCompleted(R"(^feature: feature (\d+) redefined: complete)");

// Calls each(line) for every line of the transcript.
void each_line(const std::string &out, const std::function<void(const std::string &)> &each)
{
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        each(line);
}

// Items whose last highlight line in the transcript leaves them highlighted.
std::vector<std::string> left_highlighted(const std::string &out)
{
    static const std::regex on(R"(^highlight: (.*) in colour \d+$)");
    static const std::regex off(R"(^highlight: (.*) off$)");
    std::map<std::string, bool> state;
    each_line(out, [&](const std::string &line) {
        std::smatch m;
        if (std::regex_match(line, m, on))
            state[m[1]] = true;
        else if (std::regex_match(line, m, off))
            state[m[1]] = false;
    });
    std::vector<std::string> left;
    for (auto &[item, lit] : state)
        if (lit)
            left.push_back(item);
    return left;
}

// Features created incomplete and neither deleted nor completed since, by the transcript.
std::set<int> left_incomplete(const std::string &out)
{
    static const std::regex deleted(R"(^feature: feature (\d+).* deleted$)");
    std::set<int> open;
    each_line(out, [&](const std::string &line) {
        std::smatch m;
        if (std::regex_search(line, m, kCreatedIncomplete))
            open.insert(std::stoi(m[1]));
        else if (std::regex_search(line, m, deleted) || std::regex_search(line, m, kCompleted))
            open.erase(std::stoi(m[1]));
    });
    return open;
}

// Features completed by a create (incomplete before) that did not get all twelve parameters
// written before their completion, by the transcript.
std::set<int> completed_without_parameters(const std::string &out)
{
    static const std::regex written(R"(^parameter: feature (\d+)[^:]*: (VYXT_[A-Z_]+) (created|set), )");
    std::map<int, std::set<std::string>> params;
    std::set<int> lacking;
    each_line(out, [&](const std::string &line) {
        std::smatch m;
        if (std::regex_search(line, m, kCreatedIncomplete))
            params[std::stoi(m[1])].clear();
        else if (std::regex_search(line, m, written))
            params[std::stoi(m[1])].insert(m[2]);
        else if (std::regex_search(line, m, kCompleted) && params[std::stoi(m[1])].size() != 12)
            lacking.insert(std::stoi(m[1]));
    });
    return lacking;
}

// The calls that injected faults hit, in order (the session's own faults among them).
std::vector<std::string> faulted_calls(const std::string &out)
{
    static const std::regex fault(R"(fault: (\w+) fails with)");
    std::vector<std::string> calls;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), fault); it != std::sregex_iterator(); ++it)
        calls.push_back((*it)[1]);
    return calls;
}

bool ends_with(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

long session_calls(const std::string &out)
{
    size_t at = out.find("session done, ");
    return at == std::string::npos ? -1 : std::strtol(out.c_str() + at + 14, nullptr, 10);
}

// ---- The sessions ----------------------------------------------------------------------------

// Checks of a session beyond its own expect lines.
void no_check(const Outcome &) {}

// The saved model loads again equal: saved after the load, it is the same file.
void reload_equal(const Outcome &r)
{
    std::string saved = slurp(r.dir / "done.json");
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(saved, slurp(r.dir / "reloaded.json"));
}

long count_matches(const std::string &text, const std::regex &re)
{
    return std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator());
}

// Bent onto the circle, the horizontal strokes of the TrueType outlines became arcs.
void sections_hold_arcs(const Outcome &r)
{
    static const std::regex arc(R"("kind":\s*"arc")");
    EXPECT_GT(count_matches(slurp(r.dir / "truetype.json"), arc), 0);
}

// The solver's messages on standard error, as the add-in prints them.
void solver_messages_printed(const Outcome &r)
{
    EXPECT_NE(r.err.find("Solve ERROR\nError 0 message: Section is underdimensioned\n"
                         "Error 1 message: Entity 7 is degenerate\n"),
              std::string::npos)
        << r.err;
}

// Each Flip mirrors the direction sample: the pictures after an even number of flips are the
// same, those after an odd number differ from them.
void flips_mirror(const Outcome &r)
{
    std::string f0 = slurp(r.dir / "flip-0.svg"), f1 = slurp(r.dir / "flip-1.svg");
    EXPECT_FALSE(f0.empty());
    EXPECT_NE(f0, f1);
    EXPECT_EQ(f0, slurp(r.dir / "flip-2.svg"));
    EXPECT_EQ(f1, slurp(r.dir / "flip-3.svg"));
}

// The entity ids of the first section of a saved model, in section order.
std::vector<int> section_entity_ids(const std::string &model)
{
    size_t from = model.find("\"entities\": [");
    size_t to = model.find("\"epsilon\"", from);
    std::vector<int> ids;
    if (from == std::string::npos || to == std::string::npos)
        return ids;
    static const std::regex id(R"("id": (\d+))");
    std::string block = model.substr(from, to - from);
    for (auto it = std::sregex_iterator(block.begin(), block.end(), id); it != std::sregex_iterator(); ++it)
        ids.push_back(std::stoi((*it)[1]));
    return ids;
}

// Modify replaces the text entities in place: the section keeps its entity ids. Its Quit
// leaves the feature as it was: the model saved after it is the same.
void modify_in_place(const Outcome &r)
{
    std::vector<int> before = section_entity_ids(slurp(r.dir / "before.json"));
    EXPECT_EQ(before.size(), 23u);
    EXPECT_EQ(before, section_entity_ids(slurp(r.dir / "after.json")));
    std::string done = slurp(r.dir / "after.json");
    EXPECT_FALSE(done.empty());
    EXPECT_EQ(done, slurp(r.dir / "after-quit.json"));
}

// A refused completion is told on standard error.
void redefine_refusal_printed(const Outcome &r)
{
    EXPECT_NE(r.err.find(" ERROR: ProFeature Redefine\n"), std::string::npos) << r.err;
}

// A redefine's Quit leaves the feature as it was.
void redefine_quit_leaves_feature(const Outcome &r)
{
    std::string before = slurp(r.dir / "before-quit.json");
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(before, slurp(r.dir / "after-quit.json"));
}

// The example leaves what a person looks at: the log, the report, the model and the picture.
void example_files(const Outcome &r)
{
    EXPECT_NE(r.log.find("Redefine End"), std::string::npos);
    EXPECT_NE(r.inf.find("hershey-simplex.nlf"), std::string::npos) << r.inf;
    EXPECT_NE(slurp(r.dir / "lettering.json").find("\"VyxTEXT_id_16\""), std::string::npos);
    EXPECT_NE(slurp(r.dir / "lettering.svg").find("<svg"), std::string::npos);
    EXPECT_NE(slurp(r.dir / "lettering-text.svg").find("<svg"), std::string::npos);
}

// The README's picture of the radius is what its session renders, byte for byte (after a
// change of the add-in or of the drawing: cmake --build <build dir> --target doc_pictures).
void picture_as_committed(const Outcome &r)
{
    const std::string committed = slurp(fs::path(VYX_DOC_DIR) / "radius.svg");
    ASSERT_FALSE(committed.empty()) << VYX_DOC_DIR "/radius.svg is missing";
    EXPECT_TRUE(slurp(r.dir / "radius.svg") == committed)
        << "the session renders another picture than " VYX_DOC_DIR "/radius.svg";
}

struct SessionCase {
    const char *name;
    bool truetype;                     // needs DejaVu Sans
    void (*check)(const Outcome &);    // more than the session's own expect lines
};

const SessionCase kSessions[] = {
    {"startup", false, no_check},
    {"ptmodeler", false, no_check},
    {"outside-part", false, no_check},
    {"create-references", false, no_check},
    {"failed-calls", false, no_check},
    {"no-text", false, no_check},
    {"create-quit", false, flips_mirror},
    {"create-font-fallback", false, no_check},
    {"font-menu", true, no_check},
    {"create-done", false, reload_equal},
    {"done-settings", false, no_check},
    {"done-truetype", true, sections_hold_arcs},
    {"done-refused", true, solver_messages_printed},
    {"done-failures", false, redefine_refusal_printed},
    {"modify", false, modify_in_place},
    {"redefine", true, no_check},
    {"edit-cases", false, redefine_quit_leaves_feature},
    {"ptmodeler-edit", false, no_check},
    {"lettering", false, example_files},
    {"radius", false, picture_as_committed},
};

std::string case_name(const ::testing::TestParamInfo<SessionCase> &info)
{
    std::string n = info.param.name;
    std::replace(n.begin(), n.end(), '-', '_');
    return n;
}

// Runs a session case: skipped when DejaVu Sans is missing, or while a module it needs is not
// built yet; otherwise it must run to its end with nothing left over.
Outcome run_case(const SessionCase &c, const Scratch &scratch)
{
    Outcome r = run_host(scratch.root() / "work", scratch.exec_path(), session_file(c.name).string());
    return r;
}

void PrintTo(const SessionCase &c, std::ostream *os)
{
    *os << c.name;
}

class Sessions : public ::testing::TestWithParam<SessionCase> {};

TEST_P(Sessions, RunToTheirEnd)
{
    const SessionCase &c = GetParam();
    if (c.truetype && !fs::exists(kDejaVu))
        GTEST_SKIP() << "needs DejaVu Sans (" << kDejaVu << ") from the Debian package " << kDejaVuPackage;
    Scratch scratch(c.name);
    Outcome r = run_case(c, scratch);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_FALSE(crashed(r)) << r.err;
    EXPECT_EQ(r.out.find("not released by the plug-in"), std::string::npos) << r.out;
    EXPECT_TRUE(left_incomplete(r.out).empty()) << r.out;
    EXPECT_TRUE(completed_without_parameters(r.out).empty()) << r.out;
    std::vector<std::string> lit = left_highlighted(r.out);
    EXPECT_TRUE(lit.empty()) << lit.front();
    c.check(r);
    // The add-in was stopped: its log ends with the stop line.
    const std::string last = "*** VyxoraTEXT Terminate... done ***\n";
    ASSERT_GE(r.log.size(), last.size()) << r.log;
    EXPECT_EQ(r.log.substr(r.log.size() - last.size()), last);
}

INSTANTIATE_TEST_SUITE_P(E2E, Sessions, ::testing::ValuesIn(kSessions), case_name);

// The log of a load and an unload without any command, line by line.
TEST(E2EStartup, LogHoldsBannerRegistrationAndStopInOrder)
{
    Scratch scratch("startup-log");
    Outcome r = run_host(scratch.root() / "work", scratch.exec_path(), session_file("startup").string());
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    static const std::regex expected(
        "\n"
        R"(\*\*\* VyxoraTEXT 2\.20  9845 \( [A-Z][a-z]{2} [ 123]\d \d{4}  \d\d:\d\d:\d\d \) \*\*\*)"
        "\n"
        R"(\*\*\* Initialize\.\.\.)"
        "\n"
        "Pro/E MenuAdd\n"
        R"( \.\.\.done \*\*\*)"
        "\n"
        R"(\*\*\* VyxoraTEXT Terminate\.\.\. done \*\*\*)"
        "\n");
    EXPECT_TRUE(std::regex_match(r.log, expected)) << r.log;
}

// A registration that fails is logged with its call text, and the rest goes on.
TEST(E2EStartup, FailedRegistrationIsLoggedAndTheRestGoesOn)
{
    Scratch scratch("startup-fail");
    Outcome r = run_host(scratch.root() / "work", scratch.exec_path(), session_file("startup").string(),
                         "--fail 'ProMenuAuxfileRegister PRO_TK_E_NOT_FOUND'");
    // The datum menu has no VyxTEXT button now, so the session's first check fails.
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.log.find("ProMenuAuxfileRegister (\"datum\", \"datum.aux\", &menuId); ../source/vmain.cpp, line "),
              std::string::npos)
        << r.log;
    EXPECT_NE(r.log.find("Error number -4 (PRO_TK_E_NOT_FOUND)\n"), std::string::npos);
    // The registration went on: the part menu's button is there, start-up ended.
    EXPECT_EQ(r.log.find("\"part.aux\""), std::string::npos) << r.log;
    EXPECT_NE(r.log.find(" ...done ***\n"), std::string::npos);
}

// Under PT/Modeler the registration logs its own line.
TEST(E2EStartup, PtModelerLogsItsMenuAdd)
{
    Scratch scratch("pt-log");
    Outcome r = run_host(scratch.root() / "work", scratch.exec_path(), session_file("ptmodeler").string());
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_NE(r.log.find("*** Initialize...\nPT/M MenuAdd\n ...done ***\n"), std::string::npos) << r.log;
}

// ---- Commands the host leaves unfinished ----------------------------------------------------

// The start of a create up to its command menus.
const char kCreateToMenus[] =
    "mode part\n"
    "button \"datum\" \"VyxTEXT\"\n"
    "pick BLOCK_FRONT at 50 25 30\n"
    "button \"TEXT DIR\" \"Okay\"\n"
    "pick BLOCK_TOP at 50 50 15\n"
    "pick BLOCK_RIGHT at 100 25 15\n";

Outcome run_text(const Scratch &scratch, const std::string &text, const std::string &args = "")
{
    fs::path file = scratch.root() / "session.ses";
    std::ofstream(file) << text;
    return run_host(scratch.root() / "work", scratch.exec_path(), file.string(), args);
}

// A session that stops while the command menus wait: the host's menu loop ends without Done
// or Quit, and the add-in abandons the create as Quit does.
TEST(E2EUnfinished, MenusEndedByTheHostAbandonTheCreate)
{
    Scratch scratch("unfinished-menus");
    Outcome r = run_text(scratch, std::string(kCreateToMenus) + "button \"DONE/QUIT\" \"Nothing\"\n");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.log.find("!!! Menus ended without Done or Quit\n... Quit\n"), std::string::npos) << r.log;
    EXPECT_TRUE(left_incomplete(r.out).empty()) << r.out;
    EXPECT_EQ(r.out.find("not released by the plug-in"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("menu: close \"VYX TEXT\""), std::string::npos) << r.out;
}

// A session that ends while ORIENT REF is up (the host's own loop waits): the add-in's copy of
// the sketch plane is released when the host unloads it.
TEST(E2EUnfinished, OrientationMenuLeftOpenReleasesTheSketchPlane)
{
    Scratch scratch("unfinished-orient");
    Outcome r = run_text(scratch,
                         "mode part\n"
                         "button \"datum\" \"VyxTEXT\"\n"
                         "pick BLOCK_FRONT at 50 25 30\n"
                         "button \"TEXT DIR\" \"Okay\"\n"
                         "abort\n"
                         "expect menu \"ORIENT REF\" usable\n");
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(r.out.find("not released by the plug-in"), std::string::npos) << r.out;
    EXPECT_TRUE(left_highlighted(r.out).empty()) << r.out;
}

// ---- Done and Quit closing their menus ------------------------------------------------------

// Done and Quit close their menus with the delete that carries their status (1, 0) first; a
// failure's log line names that call as made.
struct StatusDeleteCase {
    const char *button;
    const char *call;
};

const StatusDeleteCase kStatusDeletes[] = {{"Done", "ProMenuDeleteWithStatus( 1 )"}, {"Quit", "ProMenuDeleteWithStatus( 0 )"}};

void PrintTo(const StatusDeleteCase &c, std::ostream *os)
{
    *os << c.button;
}

class StatusDelete : public ::testing::TestWithParam<StatusDeleteCase> {};

TEST_P(StatusDelete, FailureIsLoggedAsWritten)
{
    const StatusDeleteCase &c = GetParam();
    Scratch scratch(std::string("status-delete-") + c.button);
    Outcome r = run_text(scratch, std::string(kCreateToMenus) + "fail ProMenuDeleteWithStatus PRO_TK_GENERAL_ERROR\n" +
                                      "button \"DONE/QUIT\" \"" + c.button + "\"\n");
    EXPECT_FALSE(crashed(r)) << r.err;
    EXPECT_NE(r.log.find("... " + std::string(c.button) + "\n"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find(std::string(c.call) + "; ../source/vmain.cpp, line "), std::string::npos) << r.log;
}

INSTANTIATE_TEST_SUITE_P(E2E, StatusDelete, ::testing::ValuesIn(kStatusDeletes),
                         [](const ::testing::TestParamInfo<StatusDeleteCase> &info) { return std::string(info.param.button); });

// A Done whose first delete failed leaves the first command menu up; its title then only
// closes it, and the completed feature stays.
TEST(E2EDone, MenuLeftOverAfterDoneOnlyCloses)
{
    Scratch scratch("done-left-over");
    Outcome r = run_text(scratch, std::string(kCreateToMenus) +
                                      "fail ProMenuDeleteWithStatus PRO_TK_GENERAL_ERROR\n"
                                      "button \"DONE/QUIT\" \"Done\"\n"
                                      "expect feature VyxTEXT_id_16 complete\n"
                                      "expect menu \"VYX TEXT\" usable\n"
                                      "button \"VYX TEXT\" \"VYX TEXT\"\n"
                                      "expect menu \"VYX TEXT\" closed\n"
                                      "expect feature VyxTEXT_id_16 complete\n"
                                      "expect param 16 VYXT_LINE string NORVEL\n"
                                      "expect menu \"datum\" usable\n");
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_FALSE(crashed(r)) << r.err;
    EXPECT_EQ(r.out.find("not released by the plug-in"), std::string::npos) << r.out;
}

// ---- The log of a command ---------------------------------------------------------------------

struct LogCase {
    const char *name;
    const char *session;                  // after kCreateToMenus when it is empty
    std::vector<std::string> lines;       // whole lines of the log, in this order
};

const LogCase kLogs[] = {
    {"CreateToDone",
     "button \"DONE/QUIT\" \"Done\"\n",
     {"*** Create VyxoraTEXT ! ***", "sec_orient = 1", " Vectors skpln_e3 and ref1_e3 are perpendicular", "Select ref2",
      "Projection 1st ref. plane", " Vectors skpln_e3 and ref2_e3 are perpendicular", "ref2 t = 0",
      "point \t100.000000 \t0.000000 \t0.000000", "der1 \t0.000000 \t40.000000 \t0.000000", "ref2 t = 1",
      "point \t100.000000 \t40.000000 \t0.000000", "der1 \t0.000000 \t40.000000 \t0.000000", "ref1 t = 0",
      "point \t90.000000 \t50.000000 \t0.000000", "der1 \t-90.000000 \t0.000000 \t0.000000", "ref1 t = 1",
      "point \t0.000000 \t50.000000 \t0.000000", "der1 \t-90.000000 \t0.000000 \t0.000000",
      "intersect: 1 , origin [100.000000,50.000000]", "... Done", "Redefine Start", "Redefine End",
      "*** VyxoraTEXT Terminate... done ***"}},
    {"CreateToQuit",
     "button \"DONE/QUIT\" \"Quit\"\n",
     {"*** Create VyxoraTEXT ! ***", "intersect: 1 , origin [100.000000,50.000000]", "... Quit", "!!! Free elemtree !!!",
      "!!! Delete INCOMPLETE feature !!!", "*** VyxoraTEXT Terminate... done ***"}},
    {"RefusedPicks",
     "mode part\n"
     "button \"datum\" \"VyxTEXT\"\n"
     "pick none\n"
     "button \"datum\" \"VyxTEXT\"\n"
     "pick BLOCK_FRONT at 50 25 30\n"
     "button \"TEXT DIR\" \"Okay\"\n"
     "pick BLOCK_BACK at 50 25 0\n"      // parallel to the sketch plane
     "abort\n"
     "button \"ORIENT REF\" \"Quit\"\n"
     "button \"datum\" \"VyxTEXT\"\n"
     "pick BLOCK_FRONT at 50 25 30\n"
     "button \"TEXT DIR\" \"Okay\"\n"
     "pick BLOCK_TOP at 50 50 15\n"
     "pick BLOCK_BACK at 50 25 0\n"      // parallel to the sketch plane
     "pick none\n",
     {"*** Create VyxoraTEXT ! ***", "!!! Sketch plane not selected", "*** Create VyxoraTEXT ! ***", "sec_orient = 1",
      " Vectors skpln_e3 and ref1_e3 are not perpendicular", "!!! Ref. plane not selected",
      "!!! Orientation of ref. plane not selected", "*** Create VyxoraTEXT ! ***", "Select ref2",
      " Vectors skpln_e3 and ref2_e3 are not perpendicular", "!!! Ref. plane for dimensioning not selected",
      "!!! Free elemtree !!!", "!!! Delete INCOMPLETE feature !!!", "*** VyxoraTEXT Terminate... done ***"}},
    {"FailedCalls",
     "mode part\n"
     "button \"datum\" \"VyxTEXT\"\n"
     "pick BLOCK_FRONT at 50 25 30\n"
     "fail ProSelectionCopy PRO_TK_GENERAL_ERROR\n"
     "button \"TEXT DIR\" \"Okay\"\n"
     "button \"datum\" \"VyxTEXT\"\n"
     "pick BLOCK_FRONT at 50 25 30\n"
     "button \"TEXT DIR\" \"Okay\"\n"
     "fail ProElempathAlloc PRO_TK_GENERAL_ERROR\n"
     "pick BLOCK_TOP at 50 50 15\n",
     {"*** Create VyxoraTEXT ! ***", "!!! Error: Selection copy sketch plane", "*** Create VyxoraTEXT ! ***",
      "sec_orient = 1", "!!! Free elemtree !!!", "!!! Delete INCOMPLETE feature !!!", "!!! Error: GetSection",
      "*** VyxoraTEXT Terminate... done ***"}},
};

void PrintTo(const LogCase &c, std::ostream *os)
{
    *os << c.name;
}

// The first of lines that does not stand in the log as a whole line after the one before it;
// "" when all do.
std::string first_missing_in_order(const std::string &log, const std::vector<std::string> &lines)
{
    std::vector<std::string> logged;
    each_line(log, [&](const std::string &line) { logged.push_back(line); });
    auto at = logged.begin();
    for (const std::string &line : lines) {
        at = std::find(at, logged.end(), line);
        if (at == logged.end())
            return line;
        ++at;
    }
    return "";
}

class CommandLog : public ::testing::TestWithParam<LogCase> {};

TEST_P(CommandLog, HoldsItsStepsInOrder)
{
    const LogCase &c = GetParam();
    Scratch scratch(std::string("log-") + c.name);
    std::string session = c.session;
    if (session.rfind("mode ", 0) != 0)
        session = kCreateToMenus + session;
    Outcome r = run_text(scratch, session);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(first_missing_in_order(r.log, c.lines), "") << r.log;
}

INSTANTIATE_TEST_SUITE_P(E2E, CommandLog, ::testing::ValuesIn(kLogs),
                         [](const ::testing::TestParamInfo<LogCase> &info) { return std::string(info.param.name); });

// ---- The origin's dimensions by orientation -------------------------------------------------

// The line entity of each of the first two dimensions of a saved model's first section: the
// origin point's dimensions to the references.
std::vector<int> origin_dimension_lines(const std::string &model)
{
    std::vector<int> lines;
    size_t from = model.find("\"dimensions\": [");
    if (from == std::string::npos)
        return lines;
    static const std::regex first_ref(R"("refs": \[\s*\[\s*(\d+),)");
    std::string rest = model.substr(from);
    for (auto it = std::sregex_iterator(rest.begin(), rest.end(), first_ref); it != std::sregex_iterator() && lines.size() < 2;
         ++it)
        lines.push_back(std::stoi((*it)[1]));
    return lines;
}

struct OrientCase {
    const char *button;
    int first_line;     // the section entity the first dimension of the origin goes to
};

// Entity 1 is the orientation reference's projection, entity 2 the dimensioning reference's:
// Top and Bottom dimension the origin to the dimensioning reference first, Left and Right to
// the orientation reference first.
const OrientCase kOrients[] = {{"Top", 2}, {"Bottom", 2}, {"Left", 1}, {"Right", 1}};

void PrintTo(const OrientCase &c, std::ostream *os)
{
    *os << c.button;
}

class OriginDimensions : public ::testing::TestWithParam<OrientCase> {};

// The session lines of a create on BLOCK_FRONT with the orientation given, its references
// BLOCK_TOP and BLOCK_RIGHT, to its Done.
std::string created_with(const char *orientation)
{
    return std::string("mode part\n"
                       "button \"datum\" \"VyxTEXT\"\n"
                       "pick BLOCK_FRONT at 50 25 30\n"
                       "button \"TEXT DIR\" \"Okay\"\n"
                       "abort\n"
                       "button \"ORIENT REF\" \"") +
           orientation +
           "\"\n"
           "pick BLOCK_TOP at 50 50 15\n"
           "pick BLOCK_RIGHT at 100 25 15\n"
           "button \"DONE/QUIT\" \"Done\"\n";
}

TEST_P(OriginDimensions, FollowTheOrientation)
{
    const OrientCase &c = GetParam();
    Scratch scratch(std::string("orient-") + c.button);
    Outcome r = run_text(scratch, created_with(c.button) +
                                      "expect section 16 solved\n"
                                      "save done.json\n");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    std::vector<int> expected = {c.first_line, 3 - c.first_line};
    EXPECT_EQ(origin_dimension_lines(slurp(r.dir / "done.json")), expected);
}

// The Done of a modify and of a redefine puts a new origin point in place of the old one: its
// two dimensions go to the references in the order the create gave them.
TEST_P(OriginDimensions, FollowTheOrientationInModifyAndRedefine)
{
    const OrientCase &c = GetParam();
    Scratch scratch(std::string("orient-edit-") + c.button);
    Outcome r = run_text(scratch, created_with(c.button) +
                                      "button \"part\" \"VyxT Modify\"\n"
                                      "pick VyxTEXT_id_16\n"
                                      "button \"VYXT MODIFY\" \"Size\"\n"
                                      "type 8\n"
                                      "button \"DONE/QUIT\" \"Done\"\n"
                                      "expect param 16 VYXT_SIZE double 8\n"
                                      "expect section 16 solved\n"
                                      "save modified.json\n"
                                      "button \"feat\" \"VyxT Redefine\"\n"
                                      "pick VyxTEXT_id_16\n"
                                      "button \"VYX TEXT\" \"Text Line\"\n"
                                      "type NORVEL 2\n"
                                      "button \"DONE/QUIT\" \"Done\"\n"
                                      "expect param 16 VYXT_LINE string \"NORVEL 2\"\n"
                                      "expect section 16 solved\n"
                                      "save redefined.json\n");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    std::vector<int> expected = {c.first_line, 3 - c.first_line};
    EXPECT_EQ(origin_dimension_lines(slurp(r.dir / "modified.json")), expected);
    EXPECT_EQ(origin_dimension_lines(slurp(r.dir / "redefined.json")), expected);
}

INSTANTIATE_TEST_SUITE_P(E2E, OriginDimensions, ::testing::ValuesIn(kOrients),
                         [](const ::testing::TestParamInfo<OrientCase> &info) { return std::string(info.param.button); });

// ---- The orientation offered by the next create ---------------------------------------------

// The buttons that the orientation menu was pushed, in the order of the transcript.
std::vector<std::string> pushed_orientations(const std::string &out)
{
    static const std::regex pushed(R"re(^pushed: "ORIENT REF" "(\w+)"$)re");
    std::vector<std::string> buttons;
    each_line(out, [&](const std::string &line) {
        std::smatch m;
        if (std::regex_search(line, m, pushed))
            buttons.push_back(m[1]);
    });
    return buttons;
}

class NextOrientation : public ::testing::TestWithParam<OrientCase> {};

// The first create offers Top; the user tries another orientation first, then makes the text
// with the case's one: the next create offers that one.
TEST_P(NextOrientation, IsTheLastOneChosen)
{
    const OrientCase &c = GetParam();
    // The orientation tried first: the one before the case's in the menu, Right before Top.
    const char *before = "Right";
    for (size_t i = 1; i < std::size(kOrients); ++i)
        if (std::string(kOrients[i].button) == c.button)
            before = kOrients[i - 1].button;
    Scratch scratch(std::string("orient-next-") + c.button);
    Outcome r = run_text(scratch, std::string("mode part\n"
                                              "button \"datum\" \"VyxTEXT\"\n"
                                              "pick BLOCK_FRONT at 50 25 30\n"
                                              "button \"TEXT DIR\" \"Okay\"\n"
                                              "abort\n"
                                              "button \"ORIENT REF\" \"") +
                                      before +
                                      "\"\n"
                                      "abort\n"
                                      "button \"ORIENT REF\" \"" +
                                      c.button +
                                      "\"\n"
                                      "pick BLOCK_TOP at 50 50 15\n"
                                      "pick BLOCK_RIGHT at 100 25 15\n"
                                      "button \"DONE/QUIT\" \"Done\"\n"
                                      "expect feature VyxTEXT_id_16 complete\n"
                                      "button \"datum\" \"VyxTEXT\"\n"
                                      "pick BLOCK_FRONT at 50 25 30\n"
                                      "button \"TEXT DIR\" \"Okay\"\n"
                                      "abort\n"
                                      "button \"ORIENT REF\" \"Quit\"\n"
                                      "expect menu \"ORIENT REF\" closed\n");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(pushed_orientations(r.out), (std::vector<std::string>{"Top", c.button})) << r.out;
}

INSTANTIATE_TEST_SUITE_P(E2E, NextOrientation, ::testing::ValuesIn(kOrients),
                         [](const ::testing::TestParamInfo<OrientCase> &info) { return std::string(info.param.button); });

// ---- The element tree that cannot be built --------------------------------------------------

// The toolkit calls of a traced transcript after its first fault, up to the plug-in's stop.
std::vector<std::string> calls_after_fault(const std::string &out)
{
    static const std::regex call(R"(^call: (\w+)$)");
    std::vector<std::string> calls;
    bool after = false;
    each_line(out, [&](const std::string &line) {
        std::smatch m;
        if (line.rfind("fault: ", 0) == 0)
            after = true;
        else if (line == "host: plug-in stopped")
            after = false;
        else if (after && std::regex_match(line, m, call))
            calls.push_back(m[1]);
    });
    return calls;
}

struct TreeAddCase {
    const char *element;
    int adds_before;        // successful element adds before the one that fails
    bool copy_owned;        // the sketch plane's copy is still the add-in's
};

// The adds of the tree in their order: 387, 511, 447, 724, 725, 448, 451, 452, 454, 455.
const TreeAddCase kTreeAdds[] = {
    {"e387", 0, true}, {"e511", 1, true}, {"e447", 2, true}, {"e724", 3, true}, {"e725", 4, true},
    {"e448", 5, true}, {"e451", 6, true}, {"e452", 7, false}, {"e454", 8, false}, {"e455", 9, false},
};

void PrintTo(const TreeAddCase &c, std::ostream *os)
{
    *os << c.element;
}

class TreeAdd : public ::testing::TestWithParam<TreeAddCase> {};

// A failed add frees the element it made, then the tree, then the sketch plane's copy while the
// tree has not taken it yet; nothing else is called before the create ends.
TEST_P(TreeAdd, FreesTheTreeThenTheCopy)
{
    const TreeAddCase &c = GetParam();
    Scratch scratch(std::string("tree-add-") + c.element);
    Outcome r = run_text(scratch,
                         "mode part\n"
                         "button \"datum\" \"VyxTEXT\"\n"
                         "pick BLOCK_FRONT at 50 25 30\n"
                         "button \"TEXT DIR\" \"Okay\"\n"
                         "fail ProElemtreeElementAdd PRO_TK_GENERAL_ERROR after " + std::to_string(c.adds_before) + "\n"
                         "pick BLOCK_TOP at 50 50 15\n"
                         "expect calls ProFeatureCreate 0\n",
                         "--trace");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    std::vector<std::string> expected = {"ProElementFree", "ProElementFree"};
    if (c.copy_owned) {
        expected.push_back("ProSelectionUnhighlight");
        expected.push_back("ProSelectionFree");
    }
    EXPECT_EQ(calls_after_fault(r.out), expected) << r.out;
    EXPECT_EQ(r.out.find("not released by the plug-in"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(E2E, TreeAdd, ::testing::ValuesIn(kTreeAdds),
                         [](const ::testing::TestParamInfo<TreeAddCase> &info) { return std::string(info.param.element); });

// ---- Edits and Dones that fail -----------------------------------------------------------------

// The origin point of each text section of a saved model, in the order of the features: the
// first point entity after each section's "entities".
std::vector<std::pair<double, double>> origin_points(const std::string &model)
{
    static const std::regex point(R"("kind": "point",\s*"pnt": \[\s*(-?[\d.]+),\s*(-?[\d.]+)\s*\])");
    std::vector<std::pair<double, double>> points;
    for (size_t at = model.find("\"entities\": ["); at != std::string::npos; at = model.find("\"entities\": [", at + 1)) {
        std::smatch m;
        std::string rest = model.substr(at);
        if (std::regex_search(rest, m, point))
            points.emplace_back(std::stod(m[1]), std::stod(m[2]));
    }
    return points;
}

// A failed read-back of the origin moves no feature: the model after the refused modify is the
// one before, both origins where they were; the modify after it keeps the first in place.
void origins_stay(const Outcome &r)
{
    std::string before = slurp(r.dir / "before.json");
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before, slurp(r.dir / "after.json"));
    const std::vector<std::pair<double, double>> both = {{100, 50}, {0, 0}};
    EXPECT_EQ(origin_points(slurp(r.dir / "after.json")), both);
    EXPECT_EQ(origin_points(slurp(r.dir / "modified.json")), both);
}

// The value of a parameter of the first feature that has it in a saved model, as "TYPE VALUE".
std::string saved_param(const std::string &model, const std::string &name)
{
    std::regex param("\"name\": \"" + name + R"re(",\s*"type": "(\w+)",\s*"value": ([^\s,}]+))re");
    std::smatch m;
    if (!std::regex_search(model, m, param))
        return "absent";
    return m[1].str() + " " + m[2].str();
}

// Each Done wrote VYXT_DEFORM back as an integer, with the change it made.
void deform_written_again(const Outcome &r)
{
    for (const char *file : {"double.json", "boolean.json", "string.json"}) {
        std::string model = slurp(r.dir / file);
        EXPECT_EQ(saved_param(model, "VYXT_DEFORM"), "integer 0") << file;
    }
    EXPECT_EQ(saved_param(slurp(r.dir / "double.json"), "VYXT_SIZE"), "double 20.0");
    EXPECT_EQ(saved_param(slurp(r.dir / "boolean.json"), "VYXT_SIZE"), "double 15.0");
    EXPECT_EQ(saved_param(slurp(r.dir / "string.json"), "VYXT_LINE"), "string \"NORVELS\"");
}

const SessionCase kFailureSessions[] = {
    {"edit-deform-type", false, deform_written_again},
    {"edit-origin-failed", false, origins_stay},
    {"done-count-failed", false, no_check},
    {"edit-refused-message", false, no_check},
};

INSTANTIATE_TEST_SUITE_P(E2EFailures, Sessions, ::testing::ValuesIn(kFailureSessions), case_name);

// ---- Every call failing in turn -------------------------------------------------------------

struct SweepCase {
    const char *name;
    bool truetype;
};

const SweepCase kSweeps[] = {
    {"create-references", false},
    {"create-quit", false},
    {"create-done", false},
    {"modify", false},
    {"redefine", true},
    {"edit-deform-type", false},
};

std::string sweep_name(const ::testing::TestParamInfo<SweepCase> &info)
{
    std::string n = info.param.name;
    std::replace(n.begin(), n.end(), '-', '_');
    return n;
}

void PrintTo(const SweepCase &c, std::ostream *os)
{
    *os << c.name;
}

class Sweep : public ::testing::TestWithParam<SweepCase> {};

// Each toolkit call of the session fails in turn (the one after K successful calls, for K = 0
// up to the session's own count of calls): the host ends the session or reports its error, and
// the add-in never crashes, leaves nothing allocated and no incomplete feature in the model.
// Where the fault hits a free or the deletion itself, what it would have released stays.
TEST_P(Sweep, EveryCallFailingInTurn)
{
    const SweepCase &c = GetParam();
    if (c.truetype && !fs::exists(kDejaVu))
        GTEST_SKIP() << "needs DejaVu Sans (" << kDejaVu << ") from the Debian package " << kDejaVuPackage;
    Scratch scratch(std::string("sweep-") + c.name);
    // The pictures are left out: they make no toolkit call, and drawing them (and converting
    // them where rsvg-convert is installed) would cost most of each run.
    const std::string session = (scratch.root() / (std::string(c.name) + ".ses")).string();
    {
        std::ifstream in(session_file(c.name));
        std::ofstream out(session);
        std::string line;
        while (std::getline(in, line))
            out << (line.rfind("render ", 0) == 0 ? "# " + line : line) << "\n";
    }
    Outcome clean = run_host(scratch.root() / "clean", scratch.exec_path(), session);
    ASSERT_EQ(clean.status, 0) << clean.err << clean.out;
    const long calls = session_calls(clean.out);
    ASSERT_GT(calls, 10);
    const size_t own_faults = faulted_calls(clean.out).size();

    std::mutex lock;
    std::vector<std::string> faults;
    std::atomic<long> next{0};
    auto worker = [&] {
        for (long k = next++; k <= calls; k = next++) {
            fs::path dir = scratch.root() / ("k" + std::to_string(k));
            Outcome r = run_host(dir, scratch.exec_path(), session,
                                 "--fail '* PRO_TK_GENERAL_ERROR after " + std::to_string(k) + "'");
            std::vector<std::string> hit = faulted_calls(r.out);
            std::string call;
            for (auto &h : hit)
                call += (call.empty() ? "" : ", ") + h;
            bool freed = false, deleted = false, binding = false;
            for (auto &h : hit) {
                freed |= ends_with(h, "Free");
                deleted |= h == "ProFeatureDelete";
                binding |= h.rfind("vyxtk_", 0) == 0;
            }
            // A free that fails leaves what it would have released (the leak checker reports
            // it).
            bool leaked = only_leaks(r) && freed;
            std::string why;
            // The toolkit layer refuses to start the add-in when the host's binding fails
            // (exit status 3); everything after it ends the session or reports its error.
            if (r.status != 0 && r.status != 2 && !(binding && r.status == 3) && !leaked)
                why = "exit status " + std::to_string(r.status);
            else if (crashed(r) && !leaked)
                why = "a crash or sanitizer report";
            else if (k == calls && hit.size() != own_faults)
                why = "the fault still fired after the session's own count of calls";
            else if (r.out.find("not released by the plug-in") != std::string::npos && !freed)
                why = "something left unreleased";
            else if (!left_incomplete(r.out).empty() && !deleted)
                why = "an incomplete feature left in the model";
            else if (!completed_without_parameters(r.out).empty())
                why = "a feature completed without its twelve parameters";
            if (!why.empty()) {
                std::lock_guard<std::mutex> g(lock);
                faults.push_back("K=" + std::to_string(k) + " (" + (call.empty() ? "no fault" : call) + "): " + why +
                                 "\n" + r.err.substr(0, 2000) + "\n" + r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0));
            } else {
                fs::remove_all(dir);
            }
        }
    };
    unsigned n = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < n; ++i)
        pool.emplace_back(worker);
    for (auto &t : pool)
        t.join();
    std::sort(faults.begin(), faults.end());
    std::string all;
    for (auto &f : faults)
        all += f + "\n----\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " runs went wrong:\n" << all.substr(0, 20000);
}

INSTANTIATE_TEST_SUITE_P(E2E, Sweep, ::testing::ValuesIn(kSweeps), sweep_name);

}  // namespace
