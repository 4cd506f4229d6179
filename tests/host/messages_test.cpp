// Messages with placeholders, and typed input with ranges, empty answers and aborts.

#include "fixture.h"

#include <fstream>

namespace {

using namespace vyx::host;

class Messages : public HostTest {
protected:
    std::string last_message() const
    {
        auto m = entries("message");
        return m.empty() ? "" : m.back();
    }
    // A message directory of the test's own, made the host's.
    std::string message_dir(const std::string &name)
    {
        std::string dir = scratch_dir(name);
        vyx::host::config().message_dir = dir;
        return dir;
    }
};

const char16_t *msgfile = u"vyxtext_msg.txt";

TEST_F(Messages, PlaceholdersAreFilledByNumberFromPointers)
{
    double range[2] = {0.01, 1000.0};
    double size = 2.5;
    ASSERT_EQ(ProMessageDisplay(msgfile, "VYXTEXT Enter text size between %0(5.3)f and %1(5.3)f [%2(5.3)f] :", &range[0],
                                &range[1], &size),
              PRO_TK_NO_ERROR);
    EXPECT_EQ(last_message(), "Enter the text size between 0.010 and 1000.000 [2.500]:");
    int spacing[3] = {-100, 200, 15};
    ASSERT_EQ(ProMessageDisplay(msgfile, "VYXTEXT Enter text spacing between %0d and %1d [%2d] :", &spacing[0],
                                &spacing[1], &spacing[2]),
              PRO_TK_NO_ERROR);
    EXPECT_EQ(last_message(), "Enter the letter spacing in percent between -100 and 200 [15]:");
    char16_t text[] = u"\u017Dlu\u0165ou\u010Dk\u00FD";
    ASSERT_EQ(ProMessageDisplay(msgfile, "VYXTEXT Enter text [%0w]:", text), PRO_TK_NO_ERROR);
    EXPECT_EQ(last_message(), "Enter the text, at most 80 characters [\xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD]:");
    char font[] = "csnn.nlf";
    ASSERT_EQ(ProMessageDisplay(msgfile, "VYXTEXT Use default font %0s", font), PRO_TK_NO_ERROR);
    EXPECT_EQ(last_message(), "The font of the feature cannot be used; using the default font csnn.nlf.");
}

TEST_F(Messages, AMessageFileOfOurOwnFormat)
{
    // Placeholders out of order, a per cent sign, a placeholder used twice, a stray per cent.
    std::string dir = message_dir("msgdir");
    std::ofstream(dir + "/t.txt") << "# test\n\nK two %0d %1s | %1s before %0d, 100%% and %1s, 5% off\nK plain|  spaced text  \n";
    int n = 7;
    char s[] = "it";
    ASSERT_EQ(ProMessageDisplay(u"t.txt", "K two %0d %1s", &n, s), PRO_TK_NO_ERROR);
    EXPECT_EQ(last_message(), "it before 7, 100% and it, 5% off");
    ASSERT_EQ(ProMessageDisplay(u"t.txt", "K plain"), PRO_TK_NO_ERROR);
    EXPECT_EQ(last_message(), "spaced text");

    // A key missing from the file: the status, and the key is shown.
    EXPECT_EQ(ProMessageDisplay(u"t.txt", "VYXTEXT No such key"), PRO_TK_MSG_NOT_FOUND);
    EXPECT_EQ(transcript().entries().back().key, "VYXTEXT No such key");
    EXPECT_NE(last_message().find("VYXTEXT No such key"), std::string::npos);
    EXPECT_EQ(ProMessageDisplay(u"none.txt", "K plain"), PRO_TK_MSG_NOT_FOUND);
    EXPECT_EQ(ProMessageDisplay(u"../t.txt", "K plain"), PRO_TK_BAD_INPUTS);

    // A text that asks for more values than its key names is refused before any is read.
    std::ofstream(dir + "/more.txt") << "K %0d | %0d and %1s\n";
    EXPECT_EQ(ProMessageDisplay(u"more.txt", "K %0d", &n), PRO_TK_MSG_FMT_ERROR);
    EXPECT_NE(last_message().find("more.txt:1: its text asks for %1, which the key does not pass"), std::string::npos)
        << last_message();

    // A broken file is refused as a whole, naming the line.
    std::ofstream(dir + "/bad.txt") << "A | one\nno bar here\n";
    EXPECT_EQ(ProMessageDisplay(u"bad.txt", "A"), PRO_TK_MSG_NOT_FOUND);
    EXPECT_NE(last_message().find("bad.txt:2: expected KEY | TEXT"), std::string::npos);
    std::ofstream(dir + "/twice.txt") << "A | one\nA | two\n";
    EXPECT_EQ(ProMessageDisplay(u"twice.txt", "A"), PRO_TK_MSG_NOT_FOUND);
    EXPECT_NE(last_message().find("twice.txt:2: key \"A\" is listed twice"), std::string::npos);
}

// Texts whose placeholders do not fit their key, in number or in kind: each is refused with
// the key, the file's line and why, before a value is read (a double read where an int was
// passed, a string where a number was); the key is shown instead.
struct UnfitText {
    const char *name;
    const char *entry;   // the file's line
    const char *why;
};

void PrintTo(const UnfitText &c, std::ostream *os)
{
    *os << c.name;
}

class MessageUnfit : public Messages, public ::testing::WithParamInterface<UnfitText> {};

TEST_P(MessageUnfit, IsRefusedWithTheKeyAndTheLine)
{
    std::string dir = message_dir(std::string("msgunfit-") + GetParam().name);
    std::ofstream(dir + "/u.txt") << "# first\nOTHER | fine\n" << GetParam().entry << "\n";
    int values[3] = {1, 2, 3};
    const std::string entry = GetParam().entry;
    const std::string key = entry.substr(0, entry.find(" |"));
    EXPECT_EQ(ProMessageDisplay(u"u.txt", key.c_str(), &values[0], &values[1], &values[2]), PRO_TK_MSG_FMT_ERROR);
    EXPECT_EQ(transcript().entries().back().key, key);
    EXPECT_EQ(last_message(), key + "   (u.txt:3: " + GetParam().why + ")");
    // The other entries of the file stay usable.
    EXPECT_EQ(ProMessageDisplay(u"u.txt", "OTHER"), PRO_TK_NO_ERROR);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MessageUnfit,
    ::testing::Values(
        UnfitText{"DoubleForInt", "K %0d %1d %2d | %2f", "its text reads %2 as a number (f), the key passes a whole number (d)"},
        UnfitText{"StringForInt", "K %0d | %0s", "its text reads %0 as a string (s), the key passes a whole number (d)"},
        UnfitText{"WideForNarrow", "K %0s | %0w", "its text reads %0 as a wide string (w), the key passes a string (s)"},
        UnfitText{"IntForDouble", "K %0(5.3)f | %0d", "its text reads %0 as a whole number (d), the key passes a number (f)"},
        UnfitText{"MoreThanTheKey", "K %0d | %0d %1d", "its text asks for %1, which the key does not pass"},
        UnfitText{"NoneInTheKey", "K plain | %0s", "its text asks for %0, which the key does not pass"},
        UnfitText{"GapInTheKey", "K %0d %2d | %1d", "its text asks for %1, which the key does not pass"},
        UnfitText{"TwoKindsInTheText", "K %0d | %0d %0f", "its text is ambiguous: %0 is read as two kinds of value"},
        UnfitText{"TwoKindsInTheKey", "K %0d %0s | %0d", "the key itself is ambiguous: %0 is read as two kinds of value"}),
    [](const ::testing::TestParamInfo<UnfitText> &i) { return std::string(i.param.name); });

TEST_F(Messages, TextsMayDropOrReorderTheKeysValuesAndChangeTheirFormat)
{
    std::string dir = message_dir("msgfit");
    std::ofstream(dir + "/f.txt") << "K %0(5.3)f %1d %2s | %2s: %1d, %0(4.1)e %0g\nL %0d %1d | only %1d\n";
    double d = 2.5;
    int i = 7;
    char s[] = "x";
    ASSERT_EQ(ProMessageDisplay(u"f.txt", "K %0(5.3)f %1d %2s", &d, &i, s), PRO_TK_NO_ERROR) << last_message();
    EXPECT_EQ(last_message(), "x: 7, 2.5e+00 2.5");
    int a = 1, b = 2;
    ASSERT_EQ(ProMessageDisplay(u"f.txt", "L %0d %1d", &a, &b), PRO_TK_NO_ERROR);
    EXPECT_EQ(last_message(), "only 2");
}

TEST_F(Messages, MessageAndMenuFilesAreReadWithALimit)
{
    // A device that never ends, and a directory, as the message file and as a menu file.
    std::string dir = message_dir("msglimit");
    std::system(("mkdir -p '" + dir + "/sub.txt' && ln -sf /dev/zero '" + dir + "/zero.txt'").c_str());
    EXPECT_EQ(ProMessageDisplay(u"zero.txt", "K"), PRO_TK_MSG_NOT_FOUND);
    EXPECT_NE(last_message().find("zero.txt: larger than a message file may be (1 MiB)"), std::string::npos)
        << last_message();
    EXPECT_EQ(ProMessageDisplay(u"sub.txt", "K"), PRO_TK_MSG_NOT_FOUND);
    EXPECT_NE(last_message().find("sub.txt: is a directory, not a message file"), std::string::npos) << last_message();
    std::string error;
    EXPECT_EQ(menus().load_file("X", dir + "/zero.txt", false, error), PRO_TK_INVALID_FILE);
    EXPECT_NE(error.find("zero.txt: larger than a menu file may be (1 MiB)"), std::string::npos) << error;
}

TEST_F(Messages, TheShippedFileHoldsEveryKey)
{
    const char *keys[] = {
        "VYXTEXT Select Plane", "VYXTEXT Select Second Plane", "VYXTEXT Select Third Plane",
        "VYXTEXT Invalid Plane Selection", "VYXTEXT Invalid Ref1 Selection", "VYXTEXT Invalid Ref2 Selection",
        "VYXTEXT Select Text Direction", "VYXTEXT Select Orient", "VYXTEXT Select VyxText feature",
        "VYXTEXT Testing section", "VYXTEXT Use default font %0s", "VYXTEXT Error in section", "VYXTEXT Create section",
        "VYXTEXT Solve section", "VYXTEXT Enter text [%0w]:", "VYXTEXT Select Font [%0s]:",
        "VYXTEXT Unable to open font file %0s",
        "VYXTEXT Enter text size between %0(5.3)f and %1(5.3)f [%2(5.3)f] :",
        "VYXTEXT Enter text spacing between %0d and %1d [%2d] :",
        "VYXTEXT Enter text shear between %0(5.3)f and %1(5.3)f [%2(5.3)f] :",
        "VYXTEXT Enter text rotate between %0(5.3)f and %1(5.3)f [%2(5.3)f] :", "VYXTEXT Enter radius [%0(5.3)f] :",
        "VYXTEXT Enter text coordinate X [%0(5.3)f] :", "VYXTEXT Enter text coordinate Y [%0(5.3)f] :",
        "VYXTEXT Cannot deform", "VYXTEXT Memory error", "VYXTEXT VyxoraTEXT is supported only in Part mode"};
    // Placeholder values for any key: pointers that suit every conversion of the key's text.
    double d[3] = {1, 2, 3};
    for (const char *key : keys) {
        std::string k = key;
        ProError st;
        if (k.find("%0w") != std::string::npos)
            st = ProMessageDisplay(msgfile, key, u"w");
        else if (k.find("%0s") != std::string::npos)
            st = ProMessageDisplay(msgfile, key, "s");
        else if (k.find("%0d") != std::string::npos) {
            int i[3] = {1, 2, 3};
            st = ProMessageDisplay(msgfile, key, &i[0], &i[1], &i[2]);
        } else
            st = ProMessageDisplay(msgfile, key, &d[0], &d[1], &d[2]);
        EXPECT_EQ(st, PRO_TK_NO_ERROR) << key;
        EXPECT_EQ(last_message().find("(null)"), std::string::npos) << key;
    }
}

class Reads : public Messages {};

TEST_F(Reads, AnAnswerOutsideTheRangeIsAskedAgain)
{
    double range[2] = {0.01, 1000.0};
    double size = 10.0;
    ASSERT_EQ(ProMessageDisplay(msgfile, "VYXTEXT Enter text size between %0(5.3)f and %1(5.3)f [%2(5.3)f] :", &range[0],
                                &range[1], &size),
              PRO_TK_NO_ERROR);
    user("type 2000\ntype 0\ntype twelve\ntype 12.5e0\n");
    ASSERT_EQ(ProMessageDoubleRead(range, &size), PRO_TK_NO_ERROR);
    EXPECT_DOUBLE_EQ(size, 12.5);
    auto input = entries("input");
    ASSERT_EQ(input.size(), 3u);
    EXPECT_EQ(input[0], "2000 is outside the range [0.01, 1000]; asked again");
    EXPECT_EQ(input[1], "0 is outside the range [0.01, 1000]; asked again");
    EXPECT_EQ(input[2], "\"twelve\" is not a number; asked again");
    // The prompt is shown again each time.
    EXPECT_EQ(entries("message").size(), 4u);

    int spacing = 5;
    int irange[2] = {-100, 200};
    user("type 201\ntype 1.5\ntype -100\n");
    ASSERT_EQ(ProMessageIntegerRead(irange, &spacing), PRO_TK_NO_ERROR);
    EXPECT_EQ(spacing, -100);
    // No range: any number.
    user("type -1e300\n");
    ASSERT_EQ(ProMessageDoubleRead(nullptr, &size), PRO_TK_NO_ERROR);
    EXPECT_DOUBLE_EQ(size, -1e300);
    user("type inf\ntype 4\n");
    ASSERT_EQ(ProMessageDoubleRead(nullptr, &size), PRO_TK_NO_ERROR);
    EXPECT_DOUBLE_EQ(size, 4);
}

TEST_F(Reads, ANumberTooSmallOrTooLargeToBeHeldIsOutOfRange)
{
    // A number all the same, so the answer says so rather than "not a number".
    double d = 1;
    user("type 1e-400\ntype -1e400\ntype 4\n");
    ASSERT_EQ(ProMessageDoubleRead(nullptr, &d), PRO_TK_NO_ERROR);
    EXPECT_DOUBLE_EQ(d, 4);
    int i = 1;
    user("type 99999999999\ntype 3\n");
    ASSERT_EQ(ProMessageIntegerRead(nullptr, &i), PRO_TK_NO_ERROR);
    EXPECT_EQ(i, 3);
    auto input = entries("input");
    ASSERT_EQ(input.size(), 3u);
    EXPECT_EQ(input[0], "\"1e-400\" is out of range (too small); asked again");
    EXPECT_EQ(input[1], "\"-1e400\" is out of range (too large); asked again");
    EXPECT_EQ(input[2], "\"99999999999\" is out of range; asked again");
}

TEST_F(Reads, AnEmptyAnswerOrAnAbortLeavesTheValue)
{
    double d = 3.25;
    int i = 42;
    char16_t text[8] = u"KEEP";
    user("type\nabort\ntype   \nabort\ntype\nabort\n");
    EXPECT_NE(ProMessageDoubleRead(nullptr, &d), PRO_TK_NO_ERROR);
    EXPECT_NE(ProMessageDoubleRead(nullptr, &d), PRO_TK_NO_ERROR);
    EXPECT_NE(ProMessageIntegerRead(nullptr, &i), PRO_TK_NO_ERROR);
    EXPECT_NE(ProMessageIntegerRead(nullptr, &i), PRO_TK_NO_ERROR);
    EXPECT_NE(ProMessageStringRead(8, text), PRO_TK_NO_ERROR);
    EXPECT_NE(ProMessageStringRead(8, text), PRO_TK_NO_ERROR);
    EXPECT_DOUBLE_EQ(d, 3.25);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(std::u16string(text), u"KEEP");
    EXPECT_FALSE(stopped());

    // A session that ends while the host waits: an error, and the value stays.
    EXPECT_NE(ProMessageDoubleRead(nullptr, &d), PRO_TK_NO_ERROR);
    EXPECT_DOUBLE_EQ(d, 3.25);
    EXPECT_TRUE(stopped());
    EXPECT_NE(error().find("the session ends while the host waits for typed input"), std::string::npos) << error();
}

TEST_F(Reads, AStringReadNeverWritesPastItsLength)
{
    char16_t buf[6];
    for (auto &c : buf)
        c = u'#';
    user("type \"  two words  \"\ntype abcdefghij\ntype abcd\xF0\x9F\x98\x80\n");
    ASSERT_EQ(ProMessageStringRead(6, buf), PRO_TK_NO_ERROR);
    EXPECT_EQ(std::u16string(buf), u"  two");
    ASSERT_EQ(ProMessageStringRead(6, buf), PRO_TK_NO_ERROR);
    EXPECT_EQ(std::u16string(buf), u"abcde");
    // A character of two units is not split.
    ASSERT_EQ(ProMessageStringRead(6, buf), PRO_TK_NO_ERROR);
    EXPECT_EQ(std::u16string(buf), u"abcd");
    EXPECT_EQ(ProMessageStringRead(0, buf), PRO_TK_BAD_INPUTS);
}

TEST_F(Reads, AnEventOfAnotherKindStopsTheSession)
{
    double d = 1;
    user("# the user picks instead of typing\npick FRONT\n");
    EXPECT_NE(ProMessageDoubleRead(nullptr, &d), PRO_TK_NO_ERROR);
    EXPECT_DOUBLE_EQ(d, 1);
    EXPECT_EQ(error(), "test.ses:2: a pick while the host waits for typed input (a number)");
}

}  // namespace
