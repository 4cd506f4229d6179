// The real start-up module linked into a test (vyxaddin_main, not the stand-ins): what the
// sessions cannot reach of the dispatcher, driven through the stand-in host's library.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ProToolkit.h"
#include "ProToolkitLayer.h"
#include "feattree.h"
#include "host.h"
#include "vmain.h"

namespace {

class Dispatcher : public ::testing::Test {
protected:
    void SetUp() override { vyx::host::reset(); }
    void TearDown() override { vyx::host::reset(); }

    // What an action writes to the log (standard output), and the toolkit calls it makes.
    std::string Run(int action, long *calls = nullptr)
    {
        long before = vyx::host::faults().total();
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        EXPECT_EQ(CreateVyxText(NULL, action), 0) << action;
        std::fflush(stdout);
        std::string log = testing::internal::GetCapturedStdout();
        if (calls != nullptr)
            *calls = vyx::host::faults().total() - before;
        return log;
    }
};

// Codes that no button sends do nothing but say so, without a line end and without a call.
TEST_F(Dispatcher, CodesWithoutAnActionOnlySaySo)
{
    const int codes[] = {0, 9, 10, 14, 15, 16, 17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 30, 33, -1, 1000};
    for (int code : codes) {
        long calls = -1;
        EXPECT_EQ(Run(code, &calls), "No Action !") << code;
        EXPECT_EQ(calls, 0) << code;
    }
}

// The command mode is set before the first pick, also when the command stops at once.
TEST_F(Dispatcher, CommandModeIsSetBeforeTheFirstPick)
{
    vyx::host::session().load_text("pick none\n");
    edit_mode = EDIT_MODE_REDEFINE;
    std::string log = Run(MENU_VYXTEXT_START);
    EXPECT_EQ(edit_mode, EDIT_MODE_CREATE);
    EXPECT_NE(log.find("*** Create VyxoraTEXT ! ***\n"), std::string::npos) << log;
    EXPECT_NE(log.find("!!! Sketch plane not selected\n"), std::string::npos) << log;
    EXPECT_EQ(sket, nullptr);

    vyx::host::session().load_text("pick none\n");
    Run(MENU_MODIFY_START);
    EXPECT_EQ(edit_mode, EDIT_MODE_MODIFY);
    vyx::host::session().load_text("pick none\n");
    Run(MENU_REDEFINE_START);
    EXPECT_EQ(edit_mode, EDIT_MODE_REDEFINE);
}

// A view direction toggles between 1 and -1; a new sketch-plane pick sets 1.
TEST_F(Dispatcher, ViewDirectionToggles)
{
    view_dir = 1;
    ViewDirectionFlip();
    EXPECT_EQ(view_dir, -1);
    ViewDirectionFlip();
    EXPECT_EQ(view_dir, 1);
    view_dir = 0;
    ViewDirectionFlip();
    EXPECT_EQ(view_dir, 1);
}

// The stand-alone entry hands over to the toolkit's main and returns 0.
TEST_F(Dispatcher, StandAloneEntryReturnsZero)
{
    char name[] = "vyxtext";
    char *argv[] = {name, nullptr};
    EXPECT_EQ(AddinMain(1, argv), 0);
    EXPECT_EQ(vyx::host::faults().count("ProToolkitMain"), 1);
}

}  // namespace
