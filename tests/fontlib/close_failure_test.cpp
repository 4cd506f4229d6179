// A font file whose close fails: the open font and the light name lookup report it and still
// release what they hold. Its own program, because its fclose stand-in replaces the C
// runtime's for the whole program.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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
    testing::internal::CaptureStderr();
    ASSERT_EQ(TTF_initialize(&font, path.c_str()), 1);
    testing::internal::GetCapturedStderr();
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

}  // namespace
