// The toolkit layer of the plug-in: it checks the host, sets up the text directories and only
// then starts the add-in, handing its result back. Each refusal runs as a test of its own.

#include "fixture.h"

#include "ProToolkitLayer.h"
#include "case_names.h"

namespace {

int started = 0;
int start_result = 0;
int stopped_count = 0;

using namespace vyx::host;

class Layer : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        config().message_dir.clear();
        config().menu_dir.clear();
        started = 0;
        start_result = 0;
        stopped_count = 0;
    }
    int start(const char *version, char16_t *errbuf)
    {
        char arg0[] = "host";
        char *argv[] = {arg0, nullptr};
        return user_initialize_plus(1, argv, version, "build-7", errbuf);
    }
};

TEST_F(Layer, StartsTheAddInAfterSettingUpTheDirectories)
{
    char16_t err[80] = {};
    start_result = 5;
    EXPECT_EQ(start("1.0", err), 5);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(config().message_dir, std::string(VYX_TEXT_DIR) + "/usascii");
    EXPECT_EQ(config().menu_dir, std::string(VYX_TEXT_DIR) + "/usascii/menus");
    user_terminate_plus();
    EXPECT_EQ(stopped_count, 1);
}

// A start the layer refuses: the host's release, the text directory, a host call that fails.
struct Refusal {
    const char *what;
    const char *version;
    std::string text_dir;
    const char *fault;
    int status;
    std::u16string error;
};

void PrintTo(const Refusal &c, std::ostream *os)
{
    *os << c.what;
}

class Refusals : public Layer, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, RefusesAnOldHostAMissingDirectoryAndAFailingHost)
{
    const Refusal &c = GetParam();
    config().text_dir = c.text_dir;
    if (c.fault != nullptr)
        faults().inject(c.fault, PRO_TK_GENERAL_ERROR);
    char16_t err[80] = {};
    EXPECT_EQ(start(c.version, err), c.status) << c.text_dir;
    EXPECT_EQ(std::u16string(err).substr(0, c.error.size()), c.error);
    EXPECT_EQ(started, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Layer, Refusals,
    ::testing::Values(
        Refusal{"an older release", "0.9", VYX_TEXT_DIR, nullptr, PRO_TK_BAD_CONTEXT, u"toolkit: host release 0.9 is older than 1"},
        Refusal{"no release", nullptr, VYX_TEXT_DIR, nullptr, PRO_TK_BAD_CONTEXT,
                u"toolkit: host release (none) is older than 1"},
        Refusal{"no text directory", "2", "", nullptr, PRO_TK_INVALID_DIR, u"toolkit: the application has no text directory"},
        Refusal{"a missing directory", "2", "/nonexistent", nullptr, PRO_TK_INVALID_DIR,
                u"toolkit: no text directory /nonexistent/usascii"},
        Refusal{"a directory without usascii", "2", VYX_TEXT_DIR "/usascii", nullptr, PRO_TK_INVALID_DIR,
                u"toolkit: no text directory"},
        Refusal{"a host that does not answer", "2", VYX_TEXT_DIR, "vyxtk_host_info", PRO_TK_COMM_ERROR,
                u"toolkit: the host does not answer"},
        Refusal{"a host that refuses the directory", "2", VYX_TEXT_DIR, "vyxtk_directories_set", PRO_TK_GENERAL_ERROR,
                u"toolkit: the host refuses the text directory"}),
    casenames::NamedBy<&Refusal::what>());

TEST_F(Layer, ALongDirectoryNameIsCutToTheErrorBuffer)
{
    // A long directory name is cut to the 79 units the error buffer holds.
    config().text_dir = "/" + std::string(200, 'x');
    char16_t err[81];
    for (auto &u : err)
        u = u'#';
    EXPECT_EQ(start("1", err), PRO_TK_INVALID_DIR);
    EXPECT_EQ(std::u16string(err).size(), 79u);
    EXPECT_EQ(err[80], u'#');
}

}  // namespace

int AddinInitialize(int argc, char *argv[], const char *version, const char *build, char16_t errbuf[80])
{
    (void)argc;
    (void)argv;
    (void)errbuf;
    EXPECT_STREQ(build, "build-7");
    EXPECT_NE(version, nullptr);
    ++started;
    return start_result;
}

int AddinTerminate(void)
{
    ++stopped_count;
    return 0;
}
