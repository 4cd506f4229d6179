// The view of the font file: a mapped file cut short or changed while the font is open, a bus
// error that is not the library's, and bytes in memory opened like a file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "case_names.h"
#include "fontlib/fontlist.h"
#include "test_util.h"

using fonttest::OpenFont;
using fonttest::TempDir;

namespace {

constexpr int kBigGlyphs = 60;

// A font whose glyph data fills many pages and lies last in the file: glyphs 1 to 60, each one
// contour of 400 points.
sfnt::FontBuilder bigFont() {
    sfnt::FontBuilder b;
    for (int g = 0; g < kBigGlyphs; ++g) {
        sfnt::Contour contour;
        for (int i = 0; i < 400; ++i) contour.push_back({(i * 37 + g) % 1000, (i * 91) % 1000, i % 3 != 0});
        b.map(static_cast<char16_t>(u'A' + g), b.addGlyph(sfnt::simpleGlyph({contour}), 1000, 0));
    }
    b.layout = {{"cmap"}, {"head"}, {"hhea"}, {"hmtx"}, {"kern"}, {"loca"}, {"maxp"}, {"name"}, {"glyf"}};
    return b;
}

struct Outline {
    int result;
    std::string errors;
};

Outline outlineOf(TTF_Font* font, uint16_t glyph) {
    TTF_GlyphData data{};
    testing::internal::CaptureStderr();
    const int result = TTF_getGlyphByIndex(font, glyph, &data);
    Outline o{result, testing::internal::GetCapturedStderr()};
    if (result == 1) TTF_freeGlyphData(&data);
    return o;
}

// A mapped file cut short under an open font: the pages past the new end read as zeros instead
// of ending the process with SIGBUS, and from the first read that meets them every outline
// request of that font fails with the read error. The close works as usual.
TEST(FontView, AFileCutShortWhileMappedFailsItsOutlinesWithoutEndingTheProcess) {
    const sfnt::Bytes file = bigFont().build();
    ASSERT_GT(file.size(), 8u * 4096);
    OpenFont f(file);
    ASSERT_TRUE(f.ok()) << f.errors();
    ASSERT_EQ(f.font()->fileKind, TTF_FILE_MAPPED);
    ASSERT_EQ(outlineOf(f.font(), kBigGlyphs).result, 1);  // the last glyph, far past the first page

    ASSERT_EQ(truncate(f.path().c_str(), 4096), 0);
    const std::string readError = "\n Unable to read file '" + f.path() + "'. \n";
    const Outline cut = outlineOf(f.font(), kBigGlyphs);
    EXPECT_EQ(cut.result, 0);
    EXPECT_EQ(cut.errors, readError);
    EXPECT_EQ(TTF_lastError(), TTF_ERR_READ);
    for (uint16_t g = 1; g <= kBigGlyphs; ++g) {  // the font's file is gone: no outline comes from it
        const Outline o = outlineOf(f.font(), g);
        EXPECT_EQ(o.result, 0) << g;
        EXPECT_NE(o.errors.find("Unable to read file"), std::string::npos) << g << o.errors;
    }
    // Lookups and kerning never fail; they give what the zeros give.
    for (char16_t c = u'A'; c < u'A' + kBigGlyphs; ++c) TTF_getKerning(f.font(), c, u'A');

    // A fresh open sees the short file and refuses it at the open.
    OpenFont again(sfnt::Bytes(file.begin(), file.begin() + 4096));
    EXPECT_FALSE(again.ok());
    EXPECT_NE(again.errors().find("Unable to read file"), std::string::npos) << again.errors();
}

// Bytes changed in place under an open font are read as they are now; every read stays inside
// the view whatever they say (the sanitizer build checks the rest).
TEST(FontView, AFileChangedWhileMappedIsReadWithinItsTables) {
    const sfnt::Bytes file = bigFont().build();
    for (uint8_t fill : {0x00, 0xFF, 0x7F, 0x88}) {
        SCOPED_TRACE(fill);
        OpenFont f(file);
        ASSERT_TRUE(f.ok()) << f.errors();
        ASSERT_EQ(f.font()->fileKind, TTF_FILE_MAPPED);
        {
            std::fstream out(f.path(), std::ios::in | std::ios::out | std::ios::binary);
            const std::string bytes(file.size() - 12, static_cast<char>(fill));
            out.seekp(12);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        testing::internal::CaptureStdout();
        for (uint32_t g = 0; g <= kBigGlyphs + 1; ++g) outlineOf(f.font(), static_cast<uint16_t>(g));
        testing::internal::CaptureStderr();
        for (uint32_t code = 0; code < 65536; code += 7) TTF_charToGlyph(f.font(), static_cast<uint16_t>(code));
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
    }
}

siginfo_t g_seen;
int g_calls = 0;
void recordBusError(int, siginfo_t* info, void*) {
    g_seen = *info;
    ++g_calls;
}

// The guard takes only faults inside a mapped font; any other SIGBUS goes on to the handler
// that was there before the first font was mapped.
TEST(FontView, AnotherBusErrorReachesTheHandlerBeforeTheLibrarys) {
    struct sigaction mine, saved;
    std::memset(&mine, 0, sizeof mine);
    mine.sa_sigaction = recordBusError;
    mine.sa_flags = SA_SIGINFO;
    sigemptyset(&mine.sa_mask);
    ASSERT_EQ(sigaction(SIGBUS, &mine, &saved), 0);
    {
        OpenFont f(bigFont());  // maps a file: the library's handler goes in front of mine
        ASSERT_TRUE(f.ok()) << f.errors();
        ASSERT_EQ(f.font()->fileKind, TTF_FILE_MAPPED);
        struct sigaction now;
        ASSERT_EQ(sigaction(SIGBUS, nullptr, &now), 0);
        EXPECT_NE(now.sa_sigaction, recordBusError);
        g_calls = 0;
        raise(SIGBUS);
        EXPECT_EQ(g_calls, 1);
        EXPECT_EQ(g_seen.si_signo, SIGBUS);
    }
    sigaction(SIGBUS, &saved, nullptr);
}

// The same bytes opened from memory and from a file give the same font and the same texts (the
// name given for the bytes standing for the path), for whole fonts and broken ones.
struct MemoryCase {
    const char* what;
    sfnt::Bytes bytes;
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.what; }

std::vector<MemoryCase> memoryCases() {
    sfnt::FontBuilder cut = bigFont();
    sfnt::FontBuilder noName = bigFont();
    noName.omit("name");
    sfnt::Bytes shortFile = bigFont().build();
    shortFile.resize(100);
    return std::vector<MemoryCase>{
        {"whole", bigFont().build()}, {"no name table", noName.build()}, {"cut short", shortFile}, {"empty", {}}};
}

class BytesInMemory : public testing::TestWithParam<MemoryCase> {};

TEST_P(BytesInMemory, OpenLikeTheFile) {
    const auto& [what, bytes] = GetParam();
    SCOPED_TRACE(what);
    OpenFont file(bytes);
    TTF_Font memory;
    testing::internal::CaptureStderr();
    const int opened = TTF_initializeMemory(&memory, bytes.data(), bytes.size(), file.path().c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), file.errors());
    ASSERT_EQ(opened == 1, file.ok());
    if (opened == 1) {
        EXPECT_EQ(memory.fileKind, TTF_FILE_CALLER);
        EXPECT_EQ(memory.file, nullptr);
        EXPECT_EQ(fonttest::wide(TTF_getFullName(&memory)), fonttest::wide(TTF_getFullName(file.font())));
        for (uint16_t g = 0; g <= kBigGlyphs + 1; ++g) {
            TTF_GlyphData a{}, b{};
            const int ra = TTF_getGlyphByIndex(&memory, g, &a);
            const int rb = TTF_getGlyphByIndex(file.font(), g, &b);
            ASSERT_EQ(ra, rb) << g;
            if (ra == 1) {
                ASSERT_EQ(a.numEndPts, b.numEndPts) << g;
                if (a.numEndPts > 0) {
                    const size_t points = static_cast<size_t>(a.endPts[a.numEndPts - 1]) + 1;
                    EXPECT_EQ(std::memcmp(a.points, b.points, sizeof(TTF_POINT) * points), 0) << g;
                }
            }
            TTF_freeGlyphData(&a);
            TTF_freeGlyphData(&b);
        }
        EXPECT_EQ(TTF_done(&memory), 1);
    }
    // The light lookup.
    TTF_Font light;
    char16_t* fromFile = nullptr;
    char16_t* fromMemory = nullptr;
    testing::internal::CaptureStderr();
    const int a = TTF_getFileFontName(&light, file.path().c_str(), &fromFile);
    const std::string fileErrors = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    const int b = TTF_getMemoryFontName(&light, bytes.data(), bytes.size(), file.path().c_str(), &fromMemory);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), fileErrors);
    EXPECT_EQ(a, b);
    EXPECT_EQ(fonttest::wide(fromFile), fonttest::wide(fromMemory));
    EXPECT_EQ(light.nameTable, nullptr);
    EXPECT_EQ(light.fileData, nullptr);
    std::free(fromFile);
    std::free(fromMemory);
}

INSTANTIATE_TEST_SUITE_P(FontView, BytesInMemory, testing::ValuesIn(memoryCases()),
                         casenames::NamedBy<&MemoryCase::what>());

// A file that cannot be mapped (here a pipe) is read whole into one buffer: the open and the
// light lookup give what they give for the same bytes in a regular file.
TEST(FontView, AFileThatCannotBeMappedIsReadIntoOneBuffer) {
    const sfnt::Bytes bytes = bigFont().build();
    TempDir dir;
    const std::string pipe = dir.file("pipe.ttf");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    auto feed = [&] {
        std::FILE* out = std::fopen(pipe.c_str(), "wb");
        if (!out) return;
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    };
    OpenFont regular(bytes);
    ASSERT_TRUE(regular.ok()) << regular.errors();

    std::thread writer(feed);
    TTF_Font font;
    const int opened = TTF_initialize(&font, pipe.c_str());
    writer.join();
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(font.fileKind, TTF_FILE_READ);
    EXPECT_EQ(font.fileSize, bytes.size());
    for (uint16_t g = 0; g <= kBigGlyphs; ++g) {
        TTF_GlyphData a{}, b{};
        ASSERT_EQ(TTF_getGlyphByIndex(&font, g, &a), 1) << g;
        ASSERT_EQ(TTF_getGlyphByIndex(regular.font(), g, &b), 1) << g;
        EXPECT_EQ(a.numEndPts, b.numEndPts) << g;
        if (a.numEndPts > 0) {
            EXPECT_EQ(a.points[a.endPts[0]].x, b.points[b.endPts[0]].x) << g;
        }
        TTF_freeGlyphData(&a);
        TTF_freeGlyphData(&b);
    }
    EXPECT_EQ(TTF_done(&font), 1);

    std::thread again(feed);
    TTF_Font light;
    char16_t* name = nullptr;
    const int named = TTF_getFileFontName(&light, pipe.c_str(), &name);
    again.join();
    EXPECT_EQ(named, 1);
    EXPECT_EQ(fonttest::wide(name), u"Test Regular");
    std::free(name);
}

}  // namespace
