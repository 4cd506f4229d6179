// A font file whose close fails: the open font and the light name lookup report it and still
// release what they hold. Its own program, because its fclose stand-in replaces the C
// runtime's for the whole program.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "case_names.h"
#include "fontlib/fontlist.h"
#include "test_util.h"

using fonttest::TempDir;
using fonttest::wide;

// When armed, the next fclose closes the stream and then reports a failure.
static bool failNextClose = false;
extern "C" int fclose(FILE* stream) {
    using Close = int (*)(FILE*);
    static const Close real = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "fclose"));
    const int result = real(stream);
    if (failNextClose) {
        failNextClose = false;
        return EOF;
    }
    return result;
}

namespace {

sfnt::Bytes namedFont() {
    sfnt::FontBuilder b;
    b.names = {sfnt::windowsName(4, u"Full Name")};
    return b.build();
}

TEST(CloseFailure, DoneReportsItAndReleasesThePathCopy) {
    TempDir dir;
    const std::string path = dir.write("a.ttf", namedFont());
    TTF_Font font;
    {
        fonttest::StderrCapture quiet;
        ASSERT_EQ(TTF_initialize(&font, path.c_str()), 1);
    }
    testing::internal::CaptureStderr();
    failNextClose = true;
    const int result = TTF_done(&font);
    failNextClose = false;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n Unable to close file '" + path + "'. \n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(TTF_lastError(), TTF_ERR_CLOSE);
    EXPECT_EQ(font.file, nullptr);
    EXPECT_EQ(font.path, nullptr);  // released after the failed close too (the leak check sees it)
    for (auto* n : font.names) EXPECT_EQ(n, nullptr);
}

TEST(CloseFailure, LightLookupOfANameGivesZeroAndNoString) {
    TempDir dir;
    const std::string path = dir.write("a.ttf", namedFont());
    TTF_Font font;
    char16_t* name = nullptr;
    testing::internal::CaptureStderr();
    failNextClose = true;
    const int result = TTF_getFileFontName(&font, path.c_str(), &name);
    failNextClose = false;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n Unable to close file '" + path + "'. \n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(name, nullptr);  // the string it had made is released, not handed out
    EXPECT_EQ(font.tableDir, nullptr);
    EXPECT_EQ(font.nameTable, nullptr);

    // The same lookup with a close that works gives the name.
    EXPECT_EQ(TTF_getFileFontName(&font, path.c_str(), &name), 1);
    EXPECT_EQ(wide(name), u"Full Name");
    std::free(name);
}

// Only a close that follows a name read from the file fails the lookup. A font that gets "N/A"
// (no "name" table, no Windows US-English full name) keeps it and result 1 when its close then
// fails, without the close text, so that the font menu goes on with the next file.
struct NotAvailableCase {
    const char* what;
    sfnt::Bytes bytes;
    std::string errors;
};

void PrintTo(const NotAvailableCase& c, std::ostream* os) { *os << c.what; }

std::vector<NotAvailableCase> notAvailableCases() {
    using Case = NotAvailableCase;
    sfnt::FontBuilder noName;
    noName.omit("name");
    sfnt::NameRecord mac = sfnt::windowsName(4, u"Mac");
    mac.platform = 1;
    sfnt::FontBuilder macOnly;
    macOnly.names = {mac};
    return std::vector<Case>{
        {"no name table", noName.build(), "\n Missing internal font table 'name'. \n"},
        {"Macintosh full name only", macOnly.build(), ""},
    };
}

class LightLookupKeepsNotAvailable : public testing::TestWithParam<NotAvailableCase> {};

TEST_P(LightLookupKeepsNotAvailable, WhenItsCloseFails) {
    const NotAvailableCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.write("f.ttf", c.bytes);
    TTF_Font font;
    char16_t* name = nullptr;
    testing::internal::CaptureStderr();
    failNextClose = true;
    const int result = TTF_getFileFontName(&font, path.c_str(), &name);
    failNextClose = false;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors) << c.what;
    EXPECT_EQ(result, 1) << c.what;
    EXPECT_EQ(wide(name), u"N/A") << c.what;
    std::free(name);
}

INSTANTIATE_TEST_SUITE_P(CloseFailure, LightLookupKeepsNotAvailable, testing::ValuesIn(notAvailableCases()),
                         casenames::NamedBy<&NotAvailableCase::what>());

}  // namespace
