// The status check: its line format, the host's status names (each a test of its own), and the
// wrapping macro.

#include "status.h"

#include "ProErrorNames.h"
#include "case_names.h"

#include <gtest/gtest.h>

namespace {

// Compares what the status check prints, character by character, with the expected line, and
// checks the status it gives back. The helper below captures stdout around one CheckStatus call
// and returns the text, with the status going out through result when a test asks for it. The name
// table is tested from both sides: the parameterised suite goes from status to name, a loop goes
// from name to status. The macro test shares last_status with the macro and so sets it before the
// first call.
std::string check(const char *call, const char *file, int line, int status, int *result = nullptr)
{
    testing::internal::CaptureStdout();
    int r = CheckStatus(call, file, line, status);
    std::fflush(stdout);
    if (result != nullptr)
        *result = r;
    return testing::internal::GetCapturedStdout();
}

// Hands its argument back, so the macro test can choose the status and look for the call's own
// text, "failing_step( -3 )", in the printed line.
int failing_step(int status)
{
    return status;
}

TEST(StatusCheck, WritesOneLineForAFailureAndReturnsTheStatus)
{
    // Starts at 1 so that the 0 expected below has to come from CheckStatus.
    int r = 1;
    EXPECT_EQ(check("ProMenuCreate( PROMENUTYPE_MAIN, \"TEXT DIR\", &menuId )", "../source/vmain.cpp", 120, 0, &r), "");
    EXPECT_EQ(r, 0);

    EXPECT_EQ(check("ProMenuCreate( PROMENUTYPE_MAIN, \"TEXT DIR\", &menuId )", "../source/vmain.cpp", 120, -4, &r),
              "ProMenuCreate( PROMENUTYPE_MAIN, \"TEXT DIR\", &menuId ); ../source/vmain.cpp, line 120: Error number -4 "
              "(PRO_TK_E_NOT_FOUND)\n");
    EXPECT_EQ(r, -4);

    // A call text with per cent signs is printed as it stands.
    EXPECT_EQ(check("ProMessageDisplay( msgfile, \"VYXTEXT Use default font %0s\", TTF_FILE )", "../source/vy_param.cpp",
                    7, -28),
              "ProMessageDisplay( msgfile, \"VYXTEXT Use default font %0s\", TTF_FILE ); ../source/vy_param.cpp, line 7: "
              "Error number -28 (PRO_TK_MSG_NOT_FOUND)\n");
}

// A status and its name, a blank for a status outside the toolkit's table.
struct StatusCase {
    int status;
    // The blank is a string of one space, neither empty nor null; EXPECT_STREQ tells these apart.
    const char *name;
};

void PrintTo(const StatusCase &c, std::ostream *os)
{
    *os << c.status << " " << c.name;
}

class Statuses : public ::testing::TestWithParam<StatusCase> {};

TEST_P(Statuses, NamesEveryStatusAndABlankForOthers)
{
    const StatusCase &c = GetParam();
    EXPECT_STREQ(StatusName(c.status), c.name) << c.status;
}

// The last four cases lie outside the table: 1 and 7 are above 0, -46 is one past the last of the
// 46 names (0 to -45), and -1000 is far beyond it.
INSTANTIATE_TEST_SUITE_P(StatusCheck, Statuses,
                         ::testing::Values(StatusCase{0, "PRO_TK_NO_ERROR"}, StatusCase{-1, "PRO_TK_GENERAL_ERROR"},
                                           StatusCase{-2, "PRO_TK_BAD_INPUTS"}, StatusCase{-3, "PRO_TK_USER_ABORT"},
                                           StatusCase{-4, "PRO_TK_E_NOT_FOUND"}, StatusCase{-5, "PRO_TK_E_FOUND"},
                                           StatusCase{-6, "PRO_TK_LINE_TOO_LONG"}, StatusCase{-7, "PRO_TK_CONTINUE"},
                                           StatusCase{-10, "PRO_TK_OUT_OF_MEMORY"}, StatusCase{-16, "PRO_TK_INVALID_FILE"},
                                           StatusCase{-17, "PRO_TK_CANT_WRITE"}, StatusCase{-18, "PRO_TK_INVALID_TYPE"},
                                           StatusCase{-24, "PRO_TK_CANT_OPEN"}, StatusCase{-26, "PRO_TK_NOT_VALID"},
                                           StatusCase{-28, "PRO_TK_MSG_NOT_FOUND"}, StatusCase{-45, "PRO_TK_EMPTY"},
                                           StatusCase{1, " "}, StatusCase{7, " "}, StatusCase{-46, " "},
                                           StatusCase{-1000, " "}),
                         [](const ::testing::TestParamInfo<StatusCase> &info) {
                             // GoogleTest needs test names that are unique and free of signs such
                             // as a minus. The list holds both 1 and -1, and both 7 and -7, so
                             // their names must still differ after the conversion.
                             return casenames::Identifier("status " + std::to_string(info.param.status));
                         });

TEST(StatusCheck, ALineForAStatusOutsideTheTableShowsABlankName)
{
    EXPECT_EQ(check("Step()", "../source/feattree.cpp", 3, 1), "Step(); ../source/feattree.cpp, line 3: Error number 1 ( )\n");
    EXPECT_EQ(check("Step()", "../source/feattree.cpp", 3, -46),
              "Step(); ../source/feattree.cpp, line 3: Error number -46 ( )\n");
}

TEST(StatusCheck, TheNamesAreAllDifferentAndEachMapsBackToItsValue)
{
    // The 46 names are all different and each maps back to its value.
    for (int k = 0; k < PRO_TK_STATUS_NAME_COUNT; ++k) {
        // The index is the negated status: entry 4 is the name of -4, so looking that name up must
        // give -4 again.
        EXPECT_EQ(ProTkStatusByName(pro_tk_status_names[k]), -k);
        for (int j = 0; j < k; ++j)
            EXPECT_STRNE(pro_tk_status_names[j], pro_tk_status_names[k]);
    }
    // An unknown name gives 1, which no name can stand for, as the named statuses run from 0
    // downwards.
    EXPECT_EQ(ProTkStatusByName("PRO_TK_NO_SUCH"), 1);
}

TEST(StatusCheck, TheMacroPassesItsCallTextFileAndLineAndKeepsTheStatus)
{
    last_status = 0;
    testing::internal::CaptureStdout();
    // The + 1 is the distance to the macro call on the next line. Keep the two lines together:
    // anything put between them, even a comment, makes the expected line number wrong.
    const int line = __LINE__ + 1;
    STATUS_CHECK( failing_step( -3 ) );
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(last_status, -3);
    EXPECT_EQ(out, "failing_step( -3 ); ../source/status_test.cpp, line " + std::to_string(line) +
                       ": Error number -3 (PRO_TK_USER_ABORT)\n");

    // A success writes nothing and stores 0.
    testing::internal::CaptureStdout();
    // The macro is also an expression with the status as its value. last_status still holds -3
    // from the first call, so the 0 checked below shows that a success overwrites it.
    int r = STATUS_CHECK( failing_step( 0 ) );
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(r, 0);
    EXPECT_EQ(last_status, 0);
}

TEST(StatusCheck, LogAndErrorLinesGoToTheirStreams)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // LogPrint adds no line end of its own, so the next text follows straight after the
    // exclamation mark in the expected output.
    LogPrint("No Action !");
    LogPrint("%d : typ = %d\n", 4, 2);
    ErrorPrint("Error %d message: %s\n", 0, "open section");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No Action !4 : typ = 2\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error 0 message: open section\n");
}

}  // namespace
