// The font file listing, the directory search under it, and the light lookup of the full name.
// Tables of cases run each case as a test of its own, named after its row.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "case_names.h"
#include "fontlib/fontlist.h"
#include "test_util.h"

using fonttest::TempDir;
using fonttest::wide;

namespace {

// Holds a list of char* whose strings the list functions allocate. ArrayFree releases only the
// block of pointers, so the destructor has to free the strings first, while the pointers can still
// be read.
struct List {
    DynArray a{};
    List() { EXPECT_EQ(ArrayInit(&a, sizeof(char*), 20, 10), DYNARRAY_OK); }
    ~List() {
        for (int i = 0; i < ArrayCount(&a); ++i) std::free(static_cast<char**>(ArrayData(&a))[i]);
        ArrayFree(&a);
    }
    // Makes std::string copies, so a result stays usable after the list and its strings are gone.
    std::vector<std::string> names() const {
        std::vector<std::string> v;
        for (int i = 0; i < ArrayCount(&a); ++i) v.push_back(static_cast<char**>(ArrayData(&a))[i]);
        return v;
    }
};

// Three bytes are no font, which is enough here because the listing goes by file name and does not
// look inside.
void touch(const TempDir& dir, const std::string& name) { dir.write(name, {1, 2, 3}); }

TEST(FontList, LineFontsFirstThenTrueTypeEachByName) {
    TempDir dir;
    for (const char* name : {"B.TTF", "a.ttf", "csnn.nlf", "Z.NLF", "readme.txt", "ttf", "x.ttf.bak", "m.Ttf"})
        touch(dir, name);
    List list;
    // The directory is passed with its closing slash, because the scan puts the pattern directly
    // behind it.
    EXPECT_EQ(FontList_scan((dir.path() + "/").c_str(), &list.a), 1);
    // Names are listed in lower case whatever the file is called on disk. "ttf" has no dot and
    // "x.ttf.bak" goes on after the extension, so neither matches "*.ttf".
    EXPECT_EQ(list.names(), (std::vector<std::string>{"csnn.nlf", "z.nlf", "a.ttf", "b.ttf", "m.ttf"}));
}

TEST(FontList, MissingOrEmptyDirectories) {
    TempDir dir;
    touch(dir, "only.ttf");
    {
        List list;
        EXPECT_EQ(FontList_scan((dir.path() + "/").c_str(), &list.a), 1);
        EXPECT_EQ(list.names(), (std::vector<std::string>{"only.ttf"}));
    }
    List none;
    // A directory that does not exist counts as one without fonts: the result is 1 and the list
    // stays empty. Only a path that does not fit gives 0, as in the next test.
    EXPECT_EQ(FontList_scan((dir.path() + "/no/such/dir/").c_str(), &none.a), 1);
    EXPECT_EQ(ArrayCount(&none.a), 0);
    TempDir empty;
    EXPECT_EQ(FontList_scan((empty.path() + "/").c_str(), &none.a), 1);
    EXPECT_EQ(ArrayCount(&none.a), 0);
}

TEST(FontList, ADirectoryTooLongForThePathBufferIsRefused) {
    // The sum is 1 + 255 + 1 = 257 bytes of directory, 5 of pattern and 1 for the NUL, three more
    // than the buffer of 260 holds.
    const std::string dir = "/" + std::string(255, 'd') + "/";  // + "*.nlf" and the NUL: 263 bytes
    List list;
    testing::internal::CaptureStderr();
    EXPECT_EQ(FontList_scan(dir.c_str(), &list.a), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n Unable to open/read directory '" + dir + "'. \n");
    EXPECT_EQ(ArrayCount(&list.a), 0);
    // 254 bytes of directory + "*.ttf" + the NUL fill the buffer exactly: accepted.
    const std::string fits = "/" + std::string(252, 'd') + "/";
    ASSERT_EQ(fits.size() + 5 + 1, 260u);
    // Success here means only that the path fitted, since the directory need not exist for a
    // result of 1.
    EXPECT_EQ(FontList_addFiles(fits.c_str(), &list.a, "*.ttf"), 1);
}

struct OrderCase {
    const char* a;
    const char* b;
    int sign;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.a << " " << c.b; }

class Order : public testing::TestWithParam<OrderCase> {};

TEST_P(Order, OfTwoNames) {
    const OrderCase& c = GetParam();
    // FontList_compare gets the addresses of two list elements, as a qsort comparison does, so it
    // needs pointers to these char pointers and not the strings themselves.
    const char* a = c.a;
    const char* b = c.b;
    const int r = FontList_compare(&a, &b);
    // Reduces the result to -1, 0 or 1, because a comparison promises a sign and not a particular
    // number.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
}

// The extension decides first: none comes before .nlf, and .nlf before .ttf, so "z.nlf" precedes
// "a.ttf". With equal extensions the whole names are compared: "a.b.ttf" precedes "a.ttf" because
// 'b' is below 't', though "a.b" alone would follow "a". In the last row byte 0xC3 counts as 195
// and sorts after 'z'; as a signed char it would be -61 and sort before it.
INSTANTIATE_TEST_SUITE_P(FontList, Order,
                         testing::ValuesIn(std::vector<OrderCase>{{"noext", "a.nlf", -1},
                                                                  {"z.nlf", "a.ttf", -1},
                                                                  {"a.ttf", "b.ttf", -1},
                                                                  {"b.ttf", "b.ttf", 0},
                                                                  {"a.tt", "a.ttf", -1},
                                                                  {"a.b.ttf", "a.ttf", -1},
                                                                  {"\xC3\xA9.ttf", "z.ttf", 1}}),
                         [](const testing::TestParamInfo<OrderCase>& info) {
                             return casenames::Identifier(casenames::Spelled(info.param.a) + " against " +
                                                          casenames::Spelled(info.param.b));
                         });

TEST(FontList, SubdirectoriesAndTheParent) {
    TempDir dir;
    mkdir(dir.file("Zeta").c_str(), 0700);
    mkdir(dir.file("alpha").c_str(), 0700);
    touch(dir, "file.ttf");
    List list;
    EXPECT_EQ(FontList_addSubdirs((dir.path() + "/").c_str(), &list.a), 1);
    // Each entry carries a leading slash, and the plain file is left out. "Zeta" precedes "alpha"
    // since 'Z' (90) is below 'a' (97): directory names keep their letter case, unlike the font
    // names, and are compared by it.
    EXPECT_EQ(list.names(), (std::vector<std::string>{"/Zeta", "/alpha", "/..UP"}));  // "/..UP" has an extension
}

TEST(FontList, Strdup) {
    // A null string gives null back and is not read. Any other result belongs to the caller, who
    // releases it with free.
    EXPECT_EQ(FontList_strdup(nullptr), nullptr);
    char* copy = FontList_strdup("abc");
    EXPECT_STREQ(copy, "abc");
    std::free(copy);
}

// A value of 16 means that the character is no hexadecimal digit. It is one more than the highest
// digit, so a caller can test for it with a single comparison.
struct HexDigitCase {
    char16_t c;
    int value;
};

void PrintTo(const HexDigitCase& c, std::ostream* os) { *os << static_cast<int>(c.c); }

class HexDigits : public testing::TestWithParam<HexDigitCase> {};

TEST_P(HexDigits, GiveTheirValueOr16) {
    const HexDigitCase& c = GetParam();
    EXPECT_EQ(TTF_hexDigitValue(c.c), c.value) << static_cast<int>(c.c);
}

// G and g are the first letters past the digits in either case. 0xFF21 is the fullwidth form of A
// and does not count as a digit, so the full 16-bit character has to be compared.
INSTANTIATE_TEST_SUITE_P(FontList, HexDigits,
                         testing::ValuesIn(std::vector<HexDigitCase>{{u'a', 10}, {u'A', 10}, {u'9', 9}, {u'0', 0}, {u'f', 15},
                                                                     {u'F', 15}, {u'G', 16}, {u'g', 16}, {u' ', 16}, {u'\xFF21', 16}}),
                         [](const testing::TestParamInfo<HexDigitCase>& info) { return casenames::Character(info.param.c); });

struct WildcardCase {
    const char* pattern;
    const char* name;
    int match;
};

void PrintTo(const WildcardCase& c, std::ostream* os) { *os << c.pattern << " " << c.name; }

class Wildcards : public testing::TestWithParam<WildcardCase> {};

TEST_P(Wildcards, IgnoreLetterCase) {
    const WildcardCase& c = GetParam();
    EXPECT_EQ(DirSearch_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// "*" may stand for nothing (".ttf" matches "*.ttf") while "?" needs exactly one character, so
// "ac.x" fails "a?c.*". "*.*" also matches names without a dot, as the "noext" row shows. A
// pattern must cover the name to its end: "xxaxxbc" fails "*a*b" because of the final c.
INSTANTIATE_TEST_SUITE_P(DirectorySearch, Wildcards,
                         testing::ValuesIn(std::vector<WildcardCase>{{"*.ttf", "a.TTF", 1}, {"*.ttf", "a.ttf.bak", 0}, {"*.ttf", "ttf", 0},
                                                                     {"*.ttf", ".ttf", 1}, {"*.*", "noext", 1}, {"*.*", ".", 1},
                                                                     {"a?c.*", "ABC.x", 1}, {"a?c.*", "ac.x", 0}, {"*a*b", "xxaxxb", 1},
                                                                     {"*a*b", "xxaxxbc", 0}, {"", "", 1}, {"*", "", 1}}),
                         [](const testing::TestParamInfo<WildcardCase>& info) {
                             return casenames::Identifier(casenames::Spelled(info.param.pattern) + " for " +
                                                          casenames::Spelled(info.param.name));
                         });

TEST(DirectorySearch, ResolvesALastComponentOfOtherLetterCase) {
    TempDir dir;
    touch(dir, "Font.TTF");
    char out[4096];
    // The file system tells the two spellings apart, so the function has to look through the
    // directory. It returns 1 and writes the name as it is stored, and a name that already matches
    // exactly comes back unchanged.
    EXPECT_EQ(DirSearch_resolveCase(dir.file("font.ttf").c_str(), out, sizeof out), 1);
    EXPECT_EQ(std::string(out), dir.file("Font.TTF"));
    EXPECT_EQ(DirSearch_resolveCase(dir.file("Font.TTF").c_str(), out, sizeof out), 1);
    EXPECT_EQ(std::string(out), dir.file("Font.TTF"));
    EXPECT_EQ(DirSearch_resolveCase(dir.file("other.ttf").c_str(), out, sizeof out), 0);
    // With 8 bytes the path cannot be stored, and the result is 0 just as for a file that is not
    // found.
    EXPECT_EQ(DirSearch_resolveCase(dir.file("font.ttf").c_str(), out, 8), 0);  // does not fit
}

// Names that begin with the wanted one, or that it begins with, are other files. The case: the
// name of the file that is there when "font.ttf" is looked for.
class OtherLetterCase : public testing::TestWithParam<const char*> {};

TEST_P(OtherLetterCase, MatchesOnlyTheWholeName) {
    const char* other = GetParam();
    TempDir dir;
    touch(dir, other);
    char out[4096];
    EXPECT_EQ(DirSearch_resolveCase(dir.file("font.ttf").c_str(), out, sizeof out), 0) << other;
    // When nothing matches, the output still receives the path as it was asked for, so a caller
    // can go on to open it and report that name.
    EXPECT_EQ(std::string(out), dir.file("font.ttf")) << other;
}

// One name is longer than "font.ttf" and one is shorter, so a comparison that stops at the end of
// either string would accept one of them.
INSTANTIATE_TEST_SUITE_P(DirectorySearch, OtherLetterCase, testing::Values("Font.TTF.bak", "FONT.TT"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return casenames::Identifier(casenames::Spelled(info.param));
                         });

sfnt::Bytes fontNamed(const std::vector<sfnt::NameRecord>& names) {
    sfnt::FontBuilder b;
    b.names = names;
    return b.build();
}

// The lookup returns 1 in all of these cases, so a failure shows only in the name "N/A" and in the
// text printed.
struct LightLookupCase {
    const char* what;
    sfnt::Bytes bytes;
    std::u16string name;
    std::string errors;  // "%s" stands for the path
};

void PrintTo(const LightLookupCase& c, std::ostream* os) { *os << c.what; }

std::vector<LightLookupCase> lightLookupCases() {
    using Case = LightLookupCase;
    // Each record below starts as a valid Windows US-English full name (name ID 4) and has one
    // field changed, so a case turns on that field alone.
    sfnt::NameRecord mac = sfnt::windowsName(4, u"Mac");
    mac.platform = 1;
    sfnt::NameRecord first = sfnt::windowsName(4, u"First");
    // Another Windows encoding with the right language and name ID is still accepted, and because
    // this record comes first it wins over the "Second" one.
    first.encoding = 0;
    sfnt::NameRecord french = sfnt::windowsName(4, u"Francais");
    french.language = 0x040C;
    sfnt::NameRecord outside = sfnt::windowsName(4, u"Outside");
    // Far beyond the end of the small "name" table, so the string must be refused before any byte
    // of it is read.
    outside.offset = 5000;
    sfnt::FontBuilder noName;
    noName.omit("name");
    // The search passes over a French record and goes on to a later English one. An sfnt file
    // starts with a 12-byte header, so 11 bytes cannot even hold that and count as a read failure.
    return std::vector<Case>{
        {"full name", fontNamed({sfnt::windowsName(1, u"Fam"), sfnt::windowsName(4, u"Full Name")}), u"Full Name", ""},
        {"Macintosh only", fontNamed({mac}), u"N/A", ""},
        {"first of two encodings", fontNamed({first, sfnt::windowsName(4, u"Second")}), u"First", ""},
        {"Windows full name in French only", fontNamed({french}), u"N/A", ""},
        {"US English after French", fontNamed({french, sfnt::windowsName(4, u"English")}), u"English", ""},
        {"shorter than 12 bytes", sfnt::Bytes(11, 0), u"N/A", "\n Unable to read file '%s'. \n"},
        {"no name table", noName.build(), u"N/A", "\n Missing internal font table 'name'. \n"},
        {"string outside the table", fontNamed({outside}), u"N/A", "\n Bad internal font table 'name'. \n"},
    };
}

class LightLookup : public testing::TestWithParam<LightLookupCase> {};

TEST_P(LightLookup, GivesTheFullNameOrNotAvailable) {
    const LightLookupCase& c = GetParam();
    TempDir dir;
    // Counted before the lookup opens the font, as the number to which the process must return.
    const int descriptors = fonttest::openDescriptors();
    const std::string path = dir.write("f.ttf", c.bytes);
    TTF_Font font;
    char16_t* name = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(TTF_getFileFontName(&font, path.c_str(), &name), 1) << c.what;
    std::string errors = testing::internal::GetCapturedStderr();
    // The file is closed on every outcome (the context's fields are cleared either way, so
    // only the process's descriptors show it).
    EXPECT_EQ(fonttest::openDescriptors(), descriptors) << c.what << ": the font file was left open";
    std::string expected = c.errors;
    // Puts the path of this run's temporary directory into the message. One replacement is enough,
    // as no expected text holds the mark twice.
    if (const size_t at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, path);
    EXPECT_EQ(errors, expected) << c.what;
    EXPECT_EQ(wide(name), c.name) << c.what;
    EXPECT_EQ(font.file, nullptr) << c.what;
    EXPECT_EQ(font.tableDir, nullptr) << c.what;
    EXPECT_EQ(font.nameTable, nullptr) << c.what;
    // The caller owns the string in the "N/A" cases as well, so it is always on the heap and freed
    // in the same way.
    std::free(name);
}

INSTANTIATE_TEST_SUITE_P(FontName, LightLookup, testing::ValuesIn(lightLookupCases()),
                         casenames::NamedBy<&LightLookupCase::what>());

// A file that does not exist, and a listed lower-case name of a file stored in capitals.
TEST(FontName, LightLookupOfAMissingFileAndOfALowerCasedName) {
    TempDir dir;
    TTF_Font font;
    char16_t* name = nullptr;
    testing::internal::CaptureStderr();
    // A file that cannot be opened is reported on stderr, yet the result is still 1 with the name
    // "N/A", so a caller walking a list gets a string to show for this entry too.
    EXPECT_EQ(TTF_getFileFontName(&font, dir.file("gone.ttf").c_str(), &name), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n Unable to open file '" + dir.file("gone.ttf") + "'. \n");
    EXPECT_EQ(wide(name), u"N/A");
    // Freed before the next call, which overwrites the pointer.
    std::free(name);
    dir.write("UPPER.TTF", fontNamed({sfnt::windowsName(4, u"Upper")}));
    EXPECT_EQ(TTF_getFileFontName(&font, dir.file("upper.ttf").c_str(), &name), 1);
    EXPECT_EQ(wide(name), u"Upper");
    std::free(name);
}

TEST(FontName, EveryListedFontIsFoundAgain) {
    TempDir dir;
    dir.write("Alpha.TTF", fontNamed({sfnt::windowsName(4, u"Alpha")}));
    dir.write("BETA.ttf", fontNamed({sfnt::windowsName(4, u"Beta")}));
    dir.write("gamma.NLF", fontNamed({sfnt::windowsName(4, u"Gamma")}));
    List list;
    ASSERT_EQ(FontList_scan((dir.path() + "/").c_str(), &list.a), 1);
    ASSERT_EQ(list.names(), (std::vector<std::string>{"gamma.nlf", "alpha.ttf", "beta.ttf"}));
    const std::vector<std::u16string> expected = {u"Gamma", u"Alpha", u"Beta"};
    for (size_t i = 0; i < 3; ++i) {
        // The listed name is in lower case and differs from the stored one, so on a case-sensitive
        // file system both the light lookup and the full open have to find the real file for this
        // path.
        const std::string path = dir.path() + "/" + list.names()[i];
        TTF_Font font;
        char16_t* name = nullptr;
        ASSERT_EQ(TTF_getFileFontName(&font, path.c_str(), &name), 1);
        EXPECT_EQ(wide(name), expected[i]);
        std::free(name);
        {
            // The capture lives only for this block, so messages of the open stay out of the test
            // output while later ones appear again.
            fonttest::StderrCapture quiet;
            ASSERT_EQ(TTF_initialize(&font, path.c_str()), 1) << path;
        }
        // This string stays with the font and is not freed here, unlike the one from the light
        // lookup, so it is read before TTF_done.
        EXPECT_EQ(wide(TTF_getFullName(&font)), expected[i]);
        TTF_done(&font);
    }
}

}  // namespace
