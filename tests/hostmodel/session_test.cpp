// The session lines of the model side: save and load, pictures, injected solver errors,
// parameters, and the expect forms on the model; each bad line a test of its own.

#include "fixture.h"

#include "case_names.h"

#include <cstdio>
#include <fstream>

namespace {

using namespace vyx::host;

// Each test feeds script text to run() and then checks the model itself. The single string result
// covers both a script that fails to load and one that stops while running.
class ModelSession : public ModelTest {
protected:
    // Runs host-side lines (no events); the session's error, "" when it ran through.
    std::string run(const std::string &lines)
    {
        // Only load_text is guarded here. Its SessionError becomes the returned text, so callers
        // compare both kinds of failure in the same way.
        try {
            session().load_text(lines, "t.ses");
        } catch (const SessionError &e) {
            return e.what();
        }
        // The body is empty because next_event is called for its effect: asking for the next event
        // runs the host-side lines on the way.
        while (session().next_event("test")) {
        }
        // The loop ends in the same way after a full run and after a stop, so stopped() has to
        // tell them apart.
        return session().stopped() ? session().error() : "";
    }
};

TEST_F(ModelSession, AModelSavedInOneSessionIsLoadedInTheNext)
{
    ProSection s = nullptr;
    ProFeature f = incomplete_feature(&s);
    // The second script uses this id again after reset(), so the test also requires the load to
    // keep feature ids.
    const std::string id = std::to_string(f.id);
    const std::string saved = scratch("session.json"), broken = scratch("broken.json");
    EXPECT_EQ(run("param " + id + " VYXT_ID string VyxText\n"
                  "param " + id + " VYXT_SPACING double 4\n"
                  "expect param " + id + " VYXT_ID string VyxText\n"
                  "expect param " + id + " VYXT_SPACING double 4\n"
                  "expect param " + id + " VYXT_DEFORM absent\n"
                  "expect feature " + id + " incomplete\n"
                  "expect element " + id + " 447/724/448/454 \"int 1\"\n"
                  "expect element " + id + " 447/458 section\n"
                  "expect section " + id + " entities 0\n"
                  "expect insert-mode off\n"
                  "save " + saved + "\n"),
              "");
    // A fresh host: the model comes from the file.
    reset();
    EXPECT_EQ(run("model load " + saved + "\n"
                  "expect feature " + id + " incomplete\n"
                  "expect param " + id + " VYXT_SPACING double 4\n"
                  "param " + id + " VYXT_SPACING delete\n"
                  "expect param " + id + " VYXT_SPACING absent\n"),
              "");
    // A wrong expectation stops the session with its line and what was found.
    std::string e = run("expect param " + id + " VYXT_ID integer 3\n");
    // The line number counts within the text of this run() alone: the five lines run before it do
    // not shift it from 1.
    EXPECT_NE(e.find("t.ses:1: parameter VYXT_ID of feature " + id + " is string \"VyxText\", not integer 3"),
              std::string::npos)
        << e;
    // A broken model file stops the session with the file's message; the model stays.
    {
        // The inner scope closes the stream, so the cut-off text is written out before the load
        // reads it.
        std::ofstream bad(broken);
        bad << "{\"format\": \"vyxhost-model\", \"version\": 1, \"model\": {";
    }
    e = run("model load " + broken + "\nexpect features 1\n");
    EXPECT_NE(e.find("t.ses:1: " + broken + ": not a model file (broken or cut short)"), std::string::npos) << e;
    EXPECT_NE(model().feature(f.id), nullptr);
}

TEST_F(ModelSession, InjectedSolverErrorsFailTheNextSolveOnly)
{
    ProSection s = nullptr;
    incomplete_feature(&s);
    ASSERT_EQ(run("solve-errors \"Section is underdimensioned\" \"Entity 7 is open\"\n"), "");
    ProError st = 0;
    // One solve takes both injected messages, in the order given. The next solve returns none and
    // sets st back to PRO_TK_NO_ERROR.
    std::vector<std::string> msgs = solve(s, &st);
    EXPECT_EQ(st, PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(msgs, (std::vector<std::string>{"Section is underdimensioned", "Entity 7 is open"}));
    EXPECT_TRUE(solve(s, &st).empty());
    EXPECT_EQ(st, PRO_TK_NO_ERROR);
    EXPECT_TRUE(transcript_has("not solved: 2 error(s)"));
}

TEST_F(ModelSession, InjectedFaultsReachTheModelCallsAndANewModelDropsTheDisplay)
{
    ProSection s = nullptr;
    ProFeature f = incomplete_feature(&s);
    auto l = line(0, 0, 10, 0);
    add_entity(s, &l);
    // Both faults are set before either call is made. Each is spent by one call, which is why the
    // second solve below succeeds.
    ASSERT_EQ(run("fail ProSectionSolve PRO_TK_OUT_OF_MEMORY\nfail ProFeatureDelete PRO_TK_GENERAL_ERROR\n"), "");
    ProError st = 0;
    solve(s, &st);
    EXPECT_EQ(st, PRO_TK_OUT_OF_MEMORY);
    EXPECT_FALSE(section_of(s)->solved);   // the failed call changed nothing
    // ProFeatureDelete takes an array of ids and a count; the address of this int serves as an
    // array of one.
    int id = f.id;
    EXPECT_EQ(ProFeatureDelete(handle_of(&model()), &id, 1, nullptr, 0), PRO_TK_GENERAL_ERROR);
    EXPECT_NE(model().feature(id), nullptr);
    solve(s, &st);
    EXPECT_EQ(st, PRO_TK_NO_ERROR);

    ProExtobjClass c{};
    ProStringToWstring(c.name, "ZOK_ExtFlipText");
    ASSERT_EQ(ProExtobjClassCreate(&c), PRO_TK_NO_ERROR);
    ProModelitem owner{};
    ASSERT_EQ(ProMdlToModelitem(handle_of(&model()), &owner), PRO_TK_NO_ERROR);
    ProExtobj obj{};
    ASSERT_EQ(ProExtobjCreate(&c, &owner, &obj), PRO_TK_NO_ERROR);
    // The count of 1 before "model new" proves the object existed, so the 0 afterwards comes from
    // the new model.
    ASSERT_EQ(run("expect extobjs ZOK_ExtFlipText 1\nmodel new\nexpect extobjs 0\n"), "");
    // obj still describes an object of the old model, so deleting it must report not found.
    EXPECT_EQ(ProExtobjDelete(&obj, &c), PRO_TK_E_NOT_FOUND);
    EXPECT_EQ(section_of(s), nullptr);   // the old model's section went with it
}

TEST_F(ModelSession, RenderWritesTheSvg)
{
    ProSection s = nullptr;
    ProFeature f = incomplete_feature(&s);
    auto l = line(0, 0, 10, 0);
    add_entity(s, &l);
    const std::string picture = scratch("session.svg");
    scratch("session.png");   // beside it where rsvg-convert is installed
    ASSERT_EQ(run("render " + picture + "\nexpect section " + std::to_string(f.id) + " entities 1\n"), "");
    std::ifstream in(picture);
    ASSERT_TRUE(in.good());
}

// A bad line of the model side and what its error says.
struct ModelLine {
    // Written without its newline, which the test adds; says is only a part of the expected
    // message.
    const char *line;
    const char *says;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ModelLine. Without it, a failing case would be listed as raw bytes.
void PrintTo(const ModelLine &c, std::ostream *os)
{
    *os << c.line;
}

class BadModelLines : public ModelSession, public ::testing::WithParamInterface<ModelLine> {};

TEST_P(BadModelLines, BadLinesAreNamed)
{
    const ModelLine &c = GetParam();
    std::string e = run(std::string(c.line) + "\n");
    EXPECT_NE(e.find(c.says), std::string::npos) << c.line << ": " << e;
    // rfind with position 0 can match only at the start, so 0 means the error begins with the
    // prefix; anything else gives npos.
    EXPECT_EQ(e.rfind("t.ses:1: ", 0), 0u) << c.line << ": " << e;
}

// A bare ".svg" is refused like "picture.png", since a file name must come before the ending.
INSTANTIATE_TEST_SUITE_P(ModelSession, BadModelLines,
                         ::testing::Values(ModelLine{"render", "usage: render FILE.svg"},
                                           ModelLine{"render picture.png", "\"picture.png\" does not end in .svg"},
                                           ModelLine{"render .svg", "\".svg\" does not end in .svg"},
                                           ModelLine{"save", "usage: save FILE"},
                                           ModelLine{"view-matrix 1 2 3", "usage: view-matrix scale S"},
                                           ModelLine{"param 99999 X double 1", "no feature \"99999\""},
                                           ModelLine{"param FRONT 9X double 1", "a parameter name is"},
                                           ModelLine{"expect section FRONT entities 0", "has no section"},
                                           ModelLine{"solve-errors", "usage: solve-errors"}),
                         casenames::NamedBy<&ModelLine::line>());

}  // namespace
