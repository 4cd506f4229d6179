// The reading of the font file: only a regular file is a font (a FIFO, a device, a directory or
// a socket is refused at once, also by the light lookup, and so is a file larger than a font can
// be); a file cut short or changed while its font is open; no signal disposition changed by the
// library; bytes in memory opened like a file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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
// contour of 400 points (about 1.6 KB each, 96 KB in all).
sfnt::FontBuilder bigFont() {
    sfnt::FontBuilder b;
    for (int g = 0; g < kBigGlyphs; ++g) {
        sfnt::Contour contour;
        for (int i = 0; i < 400; ++i) contour.push_back({(i * 37 + g) % 1000, (i * 91) % 1000, i % 3 != 0});
        b.map(static_cast<char16_t>(u'A' + g), b.addGlyph(sfnt::simpleGlyph({contour}), 1000, 0));
    }
    b.kerning = {{1, 2, -40}, {2, 1, 30}};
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

// Where the data of a glyph ends in the file.
uint32_t glyphEnd(TTF_Font* font, uint16_t glyph) {
    uint32_t start = 0, end = 0;
    TTF_getGlyphOffsets(font, glyph, &start, &end);
    return font->glyfOffset + end;
}

// ---- A file cut short or changed while its font is open -------------------------------------

// The open has read the tables; a glyph is read when it is asked for. After the file is cut
// short, a glyph whose data lay past the new end fails with the read error, and so does every
// glyph read after it that lies past the end; names, the character map and kerning, read at the
// open, go on as before, and the close works as usual. No signal ends the process.
TEST(FontView, AFileCutShortWhileOpenFailsTheGlyphsReadPastTheCut) {
    const sfnt::Bytes file = bigFont().build();
    OpenFont f(file);
    ASSERT_TRUE(f.ok()) << f.errors();
    ASSERT_EQ(f.font()->fileKind, TTF_FILE_READ);
    ASSERT_GT(glyphEnd(f.font(), kBigGlyphs), glyphEnd(f.font(), 1) + 64 * 1024);  // far apart
    const uint16_t kerned = static_cast<uint16_t>(TTF_getKerning(f.font(), u'A', u'B'));

    // Cut inside the data of the first glyph.
    const uint32_t cut = f.font()->glyfOffset + 10;
    ASSERT_EQ(truncate(f.path().c_str(), cut), 0);
    const std::string readError = "\n Unable to read file '" + f.path() + "'. \n";
    for (uint16_t g = 1; g <= kBigGlyphs; ++g) {
        const Outline o = outlineOf(f.font(), g);
        EXPECT_EQ(o.result, 0) << g;
        EXPECT_EQ(o.errors, readError) << g;
    }
    EXPECT_EQ(TTF_lastError(), TTF_ERR_READ);
    EXPECT_EQ(fonttest::wide(TTF_getFullName(f.font())), u"Test Regular");
    EXPECT_EQ(TTF_charToGlyph(f.font(), u'B'), 2);
    EXPECT_EQ(static_cast<uint16_t>(TTF_getKerning(f.font(), u'A', u'B')), kerned);

    // A fresh open sees the short file and refuses it at the open.
    OpenFont again(sfnt::Bytes(file.begin(), file.begin() + cut));
    EXPECT_FALSE(again.ok());
    EXPECT_NE(again.errors().find("Unable to read file"), std::string::npos) << again.errors();
}

// The library reads some glyph data ahead of the glyph asked for; where a cut takes away only
// what lay ahead, the glyph itself is whole and is read, and the next glyph, cut off, fails.
TEST(FontView, AGlyphWholeBeforeTheCutIsStillRead) {
    const sfnt::Bytes file = bigFont().build();
    OpenFont f(file);
    ASSERT_TRUE(f.ok()) << f.errors();
    const uint16_t last = kBigGlyphs - 5;
    ASSERT_EQ(truncate(f.path().c_str(), glyphEnd(f.font(), last)), 0);
    EXPECT_EQ(outlineOf(f.font(), last).result, 1);
    const Outline next = outlineOf(f.font(), last + 1);
    EXPECT_EQ(next.result, 0);
    EXPECT_EQ(next.errors, "\n Unable to read file '" + f.path() + "'. \n");
    // The glyph whose data is still there is read again as before.
    EXPECT_EQ(outlineOf(f.font(), last).result, 1);
}

// Bytes changed in place under an open font are read as they are at the time of the read; every
// read stays inside its table whatever they say (the sanitizer build checks the rest).
TEST(FontView, AFileChangedWhileOpenIsReadWithinItsTables) {
    const sfnt::Bytes file = bigFont().build();
    for (uint8_t fill : {0x00, 0xFF, 0x7F, 0x88}) {
        SCOPED_TRACE(fill);
        OpenFont f(file);
        ASSERT_TRUE(f.ok()) << f.errors();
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

// ---- No process-wide state ------------------------------------------------------------------

bool sameDisposition(const struct sigaction& a, const struct sigaction& b) {
    if (a.sa_flags != b.sa_flags) return false;
    if ((a.sa_flags & SA_SIGINFO) ? a.sa_sigaction != b.sa_sigaction : a.sa_handler != b.sa_handler) return false;
    for (int s = 1; s < NSIG; ++s)
        if (sigismember(&a.sa_mask, s) != sigismember(&b.sa_mask, s)) return false;
    return true;
}

// The library lives inside the host's process: an open, its glyphs, its close, the light lookup
// and a file cut short leave the disposition of every signal as they found it (SIGBUS set to
// its default first, so that a handler that an earlier test left in place cannot hide one).
TEST(ProcessState, NoSignalDispositionChangesAcrossAnOpen) {
    struct sigaction standard;
    std::memset(&standard, 0, sizeof standard);
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    struct sigaction saved;
    ASSERT_EQ(sigaction(SIGBUS, &standard, &saved), 0);
    std::vector<struct sigaction> before(NSIG);
    for (int s = 1; s < NSIG; ++s) sigaction(s, nullptr, &before[s]);

    const sfnt::Bytes file = bigFont().build();
    {
        OpenFont f(file);
        ASSERT_TRUE(f.ok()) << f.errors();
        for (uint16_t g = 0; g <= kBigGlyphs; ++g) outlineOf(f.font(), g);
        ASSERT_EQ(truncate(f.path().c_str(), 4096), 0);
        outlineOf(f.font(), kBigGlyphs);
        TTF_Font light;
        char16_t* name = nullptr;
        testing::internal::CaptureStderr();
        TTF_getFileFontName(&light, f.path().c_str(), &name);
        testing::internal::GetCapturedStderr();
        std::free(name);
    }
    for (int s = 1; s < NSIG; ++s) {
        struct sigaction after;
        sigaction(s, nullptr, &after);
        EXPECT_TRUE(sameDisposition(before[s], after)) << "signal " << s << " (" << strsignal(s) << ")";
    }
    sigaction(SIGBUS, &saved, nullptr);
}

// ---- Only regular files ---------------------------------------------------------------------

class NotAFontFile : public testing::TestWithParam<fonttest::NotRegularFile> {};

// What the open, the light lookup and the file kind give, done in a child process that is
// killed when it takes longer than the limit (an open that waits for a FIFO's writer would
// never return).
std::string refusal(const std::string& path) {
    const int descriptors = fonttest::openDescriptors();
    TTF_Font font;
    testing::internal::CaptureStderr();
    const int opened = TTF_initialize(&font, path.c_str());
    const std::string openText = testing::internal::GetCapturedStderr();
    const int openError = TTF_lastError();
    TTF_Font light;
    char16_t* name = nullptr;
    testing::internal::CaptureStderr();
    const int named = TTF_getFileFontName(&light, path.c_str(), &name);
    const std::string lightText = testing::internal::GetCapturedStderr();
    const std::u16string fullName = fonttest::wide(name);
    std::free(name);
    return "open " + std::to_string(opened) + " " + std::to_string(openError) + " " + openText + "|light " +
           std::to_string(named) + " " + std::string(fullName.begin(), fullName.end()) + " " + lightText + "|kind " +
           std::to_string(FontList_fileKind(path.c_str())) + "|descriptors left " +
           std::to_string(fonttest::openDescriptors() - descriptors);
}

TEST_P(NotAFontFile, IsRefusedAtOnceByTheOpenAndTheLightLookup) {
    TempDir dir;
    const std::string path = dir.file("x.ttf");
    ASSERT_TRUE(GetParam().make(path)) << std::strerror(errno);
    const std::optional<std::string> got = fonttest::runWithin(std::chrono::seconds(20), [&] { return refusal(path); });
    ASSERT_TRUE(got.has_value()) << "the open did not return (or its process died)";
    const std::string text = "\n Unable to open file '" + path + "'. \n";
    EXPECT_EQ(*got, "open 0 " + std::to_string(TTF_ERR_OPEN) + " " + text + "|light 1 N/A " + text + "|kind " +
                        std::to_string(FONTLIST_FILE_NOT_REGULAR) + "|descriptors left 0");
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotAFontFile, testing::ValuesIn(fonttest::notRegularFiles()),
                         [](const testing::TestParamInfo<fonttest::NotRegularFile>& i) { return std::string(i.param.name); });

// A link to a font is the font; a name of other letter case is resolved to the file, and what
// it names is judged after that.
TEST(FontFileKind, LinksAreFollowedAndLetterCaseResolved) {
    TempDir dir;
    const std::string font = dir.write("Real.TTF", bigFont().build());
    ASSERT_EQ(symlink(font.c_str(), dir.file("link.ttf").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("Pipe.TTF").c_str(), 0600), 0);
    EXPECT_EQ(FontList_fileKind(font.c_str()), FONTLIST_FILE_REGULAR);
    EXPECT_EQ(FontList_fileKind(dir.file("link.ttf").c_str()), FONTLIST_FILE_REGULAR);
    EXPECT_EQ(FontList_fileKind(dir.file("real.ttf").c_str()), FONTLIST_FILE_REGULAR);
    EXPECT_EQ(FontList_fileKind(dir.file("pipe.ttf").c_str()), FONTLIST_FILE_NOT_REGULAR);
    EXPECT_EQ(FontList_fileKind(dir.file("gone.ttf").c_str()), FONTLIST_FILE_MISSING);
    ASSERT_EQ(symlink(dir.file("gone.ttf").c_str(), dir.file("dangling.ttf").c_str()), 0);
    EXPECT_EQ(FontList_fileKind(dir.file("dangling.ttf").c_str()), FONTLIST_FILE_MISSING);
    TTF_Font f;
    testing::internal::CaptureStderr();
    const int opened = TTF_initialize(&f, dir.file("link.ttf").c_str());
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(TTF_done(&f), 1);
}

// The format's offsets are 32-bit: a file of 4 GiB or more is refused before anything is read
// from it, one byte less is read (and, all zeros, refused as no font). Both files are sparse.
TEST(FontFileKind, AFileLargerThanAFontCanBeIsRefusedBeforeItIsRead) {
    TempDir dir;
    const std::string largest = dir.file("largest.ttf"), over = dir.file("over.ttf");
    ASSERT_EQ(truncate(dir.write("largest.ttf", {}).c_str(), 0xFFFFFFFFll), 0);
    ASSERT_EQ(truncate(dir.write("over.ttf", {}).c_str(), 0x100000000ll), 0);
    EXPECT_EQ(FontList_fileKind(largest.c_str()), FONTLIST_FILE_REGULAR);
    EXPECT_EQ(FontList_fileKind(over.c_str()), FONTLIST_FILE_TOO_LARGE);
    for (const auto& [path, text] : {std::pair{largest, "\n Unable to read file '" + largest + "'. \n"},
                                     std::pair{over, "\n Unable to open file '" + over + "'. \n"}}) {
        TTF_Font font;
        testing::internal::CaptureStderr();
        EXPECT_EQ(TTF_initialize(&font, path.c_str()), 0) << path;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), text);
        char16_t* name = nullptr;
        testing::internal::CaptureStderr();
        EXPECT_EQ(TTF_getFileFontName(&font, path.c_str(), &name), 1) << path;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), text);
        EXPECT_EQ(fonttest::wide(name), u"N/A");
        std::free(name);
    }
}

// ---- Bytes in memory ------------------------------------------------------------------------

// The same bytes opened from memory and from a file give the same font and the same texts (the
// name given for the bytes standing for the path), for whole fonts and broken ones.
struct MemoryCase {
    const char* what;
    sfnt::Bytes bytes;
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.what; }

std::vector<MemoryCase> memoryCases() {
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

}  // namespace
