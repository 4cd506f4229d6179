// The font library against FreeType on the fonts that Debian ships.
//
// The cases are instantiated three times: Fonts, the three fonts this file names with their
// known amount of data; Packaged, the other fonts of the three Debian packages that CI installs
// (fonts-dejavu-core, fonts-liberation2, fonts-freefont-ttf); Installed, every other TrueType
// font below /usr/share/fonts/truetype, which ctest labels installed-fonts and leaves to a run of
// its own (their number follows what the machine has installed). The kerning comparison
// (FontRefKerning) has a case only for the fonts whose "kern" table has a horizontal format-0
// subtable; for the others the character-map case checks that the library holds no pair.
//
// For every character that the library's chosen character-map subtable maps, the glyph index,
// the contours, the points with their on-curve flags and the advance must equal what FreeType
// reads (FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING). FreeType differs from the library in two
// deliberate ways, and the comparison treats them so:
//
//  1. FreeType moves every outline right by hmtx lsb - glyf xMin (it puts the left phantom
//     point at the origin; for a composite glyph with a component that asks for its metrics
//     to be used, flag 0x0200, the phantom point and the advance of that component). The
//     library keeps the coordinates of "glyf" and the glyph's own metrics. The points are
//     compared after adding that shift, worked out from the font's own "hmtx" and "glyf", to
//     the library's points; the advance is compared with FreeType's where no component takes
//     over the metrics, and with the glyph's "hmtx" width always.
//  2. FreeType moves a scaled component by its unscaled offset (unless the component asks for
//     a scaled one with flag 0x0800) and multiplies in 16.16 fixed point; the library always
//     scales the offset by the Apple rule (m, n) and computes in floating point. Where no
//     component of a glyph's tree is scaled, both rules are "add the offset" and the points
//     are compared directly. For a glyph with a scaled component anywhere in its tree:
//       - the library's outline must equal, exactly, the outline composed from FreeType's own
//         component outlines by the library's rule;
//       - FreeType's outline must equal, exactly, the same composition by FreeType's rule
//         (which shows that the two compositions start from the same component data);
//       - and every point of the library lies within the difference of the two offset rules
//         (plus one unit of rounding per level) of FreeType's point.
//  Contour ends and on-curve flags do not depend on either rule and are always compared.

#include "fontlib/ttf.h"
#include "fontlib/fontlist.h"

#include "reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <unistd.h>

using namespace fontref;

namespace {

const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* const kFreeSerif = "/usr/share/fonts/truetype/freefont/FreeSerif.ttf";
const char* const kTrueTypeDir = "/usr/share/fonts/truetype";

// The other fonts of the packages that CI installs (.ci/run), with their package.
struct PackagedFont {
    const char* path;
    const char* package;
};
const PackagedFont kPackagedFonts[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "fonts-dejavu-core"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf", "fonts-dejavu-core"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "fonts-dejavu-core"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", "fonts-dejavu-core"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", "fonts-dejavu-core"},
    {"/usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf", "fonts-liberation2"},
    {"/usr/share/fonts/truetype/liberation2/LiberationMono-BoldItalic.ttf", "fonts-liberation2"},
    {"/usr/share/fonts/truetype/liberation2/LiberationMono-Italic.ttf", "fonts-liberation2"},
    {"/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf", "fonts-liberation2"},
    {"/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf", "fonts-liberation2"},
    {"/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf", "fonts-liberation2"},
    {"/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf", "fonts-liberation2"},
    {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf", "fonts-liberation2"},
    {"/usr/share/fonts/truetype/liberation2/LiberationSerif-BoldItalic.ttf", "fonts-liberation2"},
    {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf", "fonts-liberation2"},
    {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", "fonts-liberation2"},
    {"/usr/share/fonts/truetype/freefont/FreeMono.ttf", "fonts-freefont-ttf"},
    {"/usr/share/fonts/truetype/freefont/FreeMonoBold.ttf", "fonts-freefont-ttf"},
    {"/usr/share/fonts/truetype/freefont/FreeMonoBoldOblique.ttf", "fonts-freefont-ttf"},
    {"/usr/share/fonts/truetype/freefont/FreeMonoOblique.ttf", "fonts-freefont-ttf"},
    {"/usr/share/fonts/truetype/freefont/FreeSans.ttf", "fonts-freefont-ttf"},
    {"/usr/share/fonts/truetype/freefont/FreeSansBold.ttf", "fonts-freefont-ttf"},
    {"/usr/share/fonts/truetype/freefont/FreeSansBoldOblique.ttf", "fonts-freefont-ttf"},
    {"/usr/share/fonts/truetype/freefont/FreeSansOblique.ttf", "fonts-freefont-ttf"},
    {"/usr/share/fonts/truetype/freefont/FreeSerifBold.ttf", "fonts-freefont-ttf"},
    {"/usr/share/fonts/truetype/freefont/FreeSerifBoldItalic.ttf", "fonts-freefont-ttf"},
    {"/usr/share/fonts/truetype/freefont/FreeSerifItalic.ttf", "fonts-freefont-ttf"},
};

// The library lists every composite glyph's components on standard output; thousands of
// composites would flood the test log, so standard output goes to /dev/null meanwhile.
class QuietStdout {
public:
    QuietStdout() {
        std::fflush(stdout);
        saved_ = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }
private:
    int saved_;
};

// The library's rounding: halves away from zero, through single precision.
long libRound(float x) {
    const float t = x >= 0 ? x + 0.5f : x - 0.5f;
    return static_cast<long>(t);
}

// FreeType's 16.16 multiplication, rounding to nearest, halves away from zero.
long ftMulFix(long a, long b) {
    const long long p = static_cast<long long>(a) * b;
    const long long r = p >= 0 ? (p + 0x8000) >> 16 : -((-p + 0x8000) >> 16);
    return static_cast<long>(r);
}

// Arguments of components that are matched by point number are read by the library as plain
// offsets; FreeType reads them unsigned. Both are brought to the library's signed reading.
int signedArg(const RefComponent& c, int v) {
    if (c.flags & 0x0002) return v;
    return (c.flags & 0x0001) ? static_cast<int16_t>(v) : static_cast<int8_t>(v);
}

enum class Rule { Library, FreeType };

// A glyph composed from FreeType's outlines of its simple glyphs, in glyf coordinates (the
// shift of each simple glyph taken off again), by one of the two offset rules.
bool compose(RefFont& f, int g, Rule rule, RefOutline& out, int depth = 0) {
    out = {};
    if (depth > 16) return false;
    const std::vector<RefComponent> comps = f.components(g);
    if (comps.empty()) {
        if (!f.load(g, out)) return false;
        for (RefPoint& p : out.points) p.x -= f.ftShift(g);
        return true;
    }
    for (const RefComponent& c : comps) {
        RefOutline sub;
        if (!compose(f, c.index, rule, sub, depth + 1)) return false;
        const int arg1 = signedArg(c, c.arg1), arg2 = signedArg(c, c.arg2);
        for (RefPoint& p : sub.points) {
            const long x = p.x, y = p.y;
            if (rule == Rule::Library) {
                double m = std::max(std::fabs(c.a), std::fabs(c.b));
                double n = std::max(std::fabs(c.c), std::fabs(c.d));
                if (std::fabs(std::fabs(c.a) - std::fabs(c.c)) <= 33.0 / 65536) m *= 2;
                if (std::fabs(std::fabs(c.b) - std::fabs(c.d)) <= 33.0 / 65536) n *= 2;
                const double fx = static_cast<float>(x), fy = static_cast<float>(y);
                p.x = libRound(static_cast<float>(c.a * fx + c.c * fy + m * static_cast<float>(arg1)));
                p.y = libRound(static_cast<float>(c.b * fx + c.d * fy + n * static_cast<float>(arg2)));
            } else {
                long ox = arg1, oy = arg2;
                const long xx = std::lround(c.a * 65536), yx = std::lround(c.b * 65536);
                const long xy = std::lround(c.c * 65536), yy = std::lround(c.d * 65536);
                if (c.scaled()) {
                    p.x = ftMulFix(x, xx) + ftMulFix(y, xy);
                    p.y = ftMulFix(x, yx) + ftMulFix(y, yy);
                    if (c.flags & 0x0800) {
                        ox = ftMulFix(ox, std::lround(std::hypot(double(xx), double(xy))));
                        oy = ftMulFix(oy, std::lround(std::hypot(double(yy), double(yx))));
                    }
                }
                p.x += ox;
                p.y += oy;
            }
        }
        const int base = static_cast<int>(out.points.size());
        for (int e : sub.ends) out.ends.push_back(e + base);
        out.points.insert(out.points.end(), sub.points.begin(), sub.points.end());
    }
    return true;
}

// Whether any component in a glyph's tree is scaled, and the largest distance by which the
// two offset rules can move one of its points apart (summed down the tree).
bool scaledTree(RefFont& f, int g, long& spread, int depth = 0) {
    spread = 0;
    if (depth > 16) return false;
    bool scaled = false;
    for (const RefComponent& c : f.components(g)) {
        long inner = 0;
        if (scaledTree(f, c.index, inner, depth + 1)) scaled = true;
        long here = 0;
        if (c.scaled()) {
            scaled = true;
            double m = std::max(std::fabs(c.a), std::fabs(c.b));
            double n = std::max(std::fabs(c.c), std::fabs(c.d));
            if (std::fabs(std::fabs(c.a) - std::fabs(c.c)) <= 33.0 / 65536) m *= 2;
            if (std::fabs(std::fabs(c.b) - std::fabs(c.d)) <= 33.0 / 65536) n *= 2;
            const int arg1 = signedArg(c, c.arg1), arg2 = signedArg(c, c.arg2);
            const double sx = (c.flags & 0x0800) ? std::hypot(c.a, c.c) : 1.0;
            const double sy = (c.flags & 0x0800) ? std::hypot(c.d, c.b) : 1.0;
            here = std::lround(std::ceil(std::max(std::fabs(m - sx) * std::abs(arg1),
                                                   std::fabs(n - sy) * std::abs(arg2)))) + 1;
            // The inner spread goes through this component's matrix.
            inner = std::lround(std::ceil(inner * std::max({std::fabs(c.a) + std::fabs(c.c),
                                                             std::fabs(c.b) + std::fabs(c.d)}))) + 1;
        }
        spread = std::max(spread, here + inner);
    }
    return scaled;
}

RefOutline fromLibrary(const TTF_GlyphData& g) {
    RefOutline o;
    for (int c = 0; c < g.numEndPts; ++c) o.ends.push_back(g.endPts[c]);
    const int n = g.numEndPts > 0 ? g.endPts[g.numEndPts - 1] + 1 : 0;
    for (int i = 0; i < n; ++i) o.points.push_back({g.points[i].x, g.points[i].y, g.points[i].onCurve});
    return o;
}

std::string describe(const RefOutline& o) {
    std::string s = "ends";
    for (int e : o.ends) s += " " + std::to_string(e);
    s += " points";
    for (const RefPoint& p : o.points)
        s += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + (p.on ? ")" : ")c");
    return s;
}

class OpenFont {
public:
    explicit OpenFont(const char* path) { ok_ = TTF_initialize(&font_, path) == 1; }
    ~OpenFont() { if (ok_) TTF_done(&font_); }
    OpenFont(const OpenFont&) = delete;
    OpenFont& operator=(const OpenFont&) = delete;
    bool ok() const { return ok_; }
    TTF_Font* get() { return &font_; }
private:
    TTF_Font font_{};
    bool ok_ = false;
};

struct FontCase {
    std::string name;
    std::string path;
    bool expectScaledComponents = false;
    bool known = true;  // one of the fonts this file names, with its known amount of data
    std::string package;  // the Debian package that installs it, named when it is missing
};

void PrintTo(const FontCase& c, std::ostream* os) { *os << c.name; }

// A case's name: the font's path below the fonts directory, punctuation as '_'. (The same file
// name can stand in several packages' directories: fonts-liberation and fonts-liberation2 both
// have LiberationMono-Bold.ttf.)
std::string caseName(const std::filesystem::path& path) {
    std::error_code ec;
    std::string name = std::filesystem::relative(path, kTrueTypeDir, ec).string();
    if (ec || name.empty()) name = path.string();
    name = name.substr(0, name.size() - 4);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

const std::vector<FontCase>& namedFonts() {
    static const std::vector<FontCase> fonts = {
        {"DejaVuSans", kDejaVuSans, false, true, "fonts-dejavu-core"},
        {"LiberationSans", kLiberationSans, false, true, "fonts-liberation2"},
        {"FreeSerif", kFreeSerif, true, true, "fonts-freefont-ttf"}};
    return fonts;
}

// The other fonts of CI's packages that are installed here.
const std::vector<FontCase>& packagedFonts() {
    static const std::vector<FontCase> fonts = [] {
        std::vector<FontCase> out;
        for (const PackagedFont& f : kPackagedFonts)
            if (std::filesystem::exists(f.path)) out.push_back({caseName(f.path), f.path, false, false, f.package});
        return out;
    }();
    return fonts;
}

// Every other TrueType font installed, compared by the same rules.
const std::vector<FontCase>& otherInstalledFonts() {
    static const std::vector<FontCase> fonts = [] {
        std::set<std::string> listed = {kDejaVuSans, kLiberationSans, kFreeSerif};
        for (const PackagedFont& f : kPackagedFonts) listed.insert(f.path);
        std::vector<FontCase> out;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(kTrueTypeDir, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const std::string path = it->path().string();
            if (it->path().extension() != ".ttf" || listed.count(path)) continue;
            out.push_back({caseName(it->path()), path, false, false, ""});
        }
        std::sort(out.begin(), out.end(), [](const FontCase& a, const FontCase& b) { return a.path < b.path; });
        // Paths that differ only in punctuation could still meet in one name: those get a number.
        std::set<std::string> taken;
        for (FontCase& c : out) {
            std::string name = c.name;
            for (int n = 2; !taken.insert(name).second; ++n) name = c.name + "_" + std::to_string(n);
            c.name = name;
        }
        return out;
    }();
    return fonts;
}

// Whether a font file's "kern" table has a horizontal format-0 subtable (coverage exactly
// 0x0001) with at least one pair inside the table: the subtable that RefFont::firstKernSubtable
// reads. Only the table directory and the subtable headers are read, so that listing the cases
// costs little for any number of installed fonts.
bool hasHorizontalFormat0Pairs(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    auto read = [fd](std::vector<uint8_t>& buf, size_t size, off_t at) {
        buf.assign(size, 0);
        return pread(fd, buf.data(), size, at) == static_cast<ssize_t>(size);
    };
    bool found = false;
    std::vector<uint8_t> b;
    if (read(b, 12, 0)) {
        const unsigned numTables = be16(b, 4);
        uint32_t kernAt = 0, kernLength = 0;
        if (read(b, 16 * size_t(numTables), 12)) {
            for (unsigned i = 0; i < numTables; ++i)
                if (be32(b, 16 * i) == TTAG_kern) {
                    kernAt = be32(b, 16 * i + 8);
                    kernLength = be32(b, 16 * i + 12);
                    break;
                }
        }
        if (kernLength >= 4 && read(b, 4, kernAt)) {
            const unsigned n = be16(b, 2);
            uint32_t at = 4;
            for (unsigned i = 0; i < n && at + 6 <= kernLength && read(b, 8, kernAt + at); ++i) {
                const unsigned length = be16(b, 2), coverage = be16(b, 4);
                if (coverage == 0x0001) {
                    found = be16(b, 6) > 0 && at + 20 <= kernLength;
                    break;
                }
                if (length == 0) break;
                at += length;
            }
        }
    }
    close(fd);
    return found;
}

// The fonts of a list that get a kerning case: the named fonts always (they have kerning, and
// a case that finds none fails), the others where their "kern" table has pairs to compare.
std::vector<FontCase> withKerning(const std::vector<FontCase>& fonts) {
    std::vector<FontCase> out;
    for (const FontCase& f : fonts)
        if (f.known || hasHorizontalFormat0Pairs(f.path)) out.push_back(f);
    return out;
}

class FontRef : public ::testing::TestWithParam<FontCase> {
protected:
    void SetUp() override {
        path_ = GetParam().path.c_str();
        if (!std::filesystem::exists(GetParam().path))
            GTEST_SKIP() << GetParam().path << " is not installed (Debian package " << GetParam().package << ")";
        ref_ = std::make_unique<RefFont>(path_);
        ASSERT_TRUE(ref_->ok()) << "FreeType cannot open " << GetParam().path;
        int platform = 0, encoding = 0;
        ASSERT_TRUE(ref_->preferredCmap(platform, encoding));
        ASSERT_TRUE(ref_->useCharmap(platform, encoding)) << platform << "," << encoding;
        lib_ = std::make_unique<OpenFont>(path_);
        ASSERT_TRUE(lib_->ok()) << "the library cannot open " << GetParam().path;
    }

    // Every character code that the library maps, with its glyph index.
    std::vector<std::pair<unsigned, unsigned>> mappedCharacters() {
        std::vector<std::pair<unsigned, unsigned>> out;
        for (unsigned code = 0; code <= 0xFFFF; ++code) {
            const unsigned g = TTF_charToGlyph(lib_->get(), static_cast<uint16_t>(code));
            if (g != 0) out.emplace_back(code, g);
        }
        return out;
    }

    const char* path_ = nullptr;
    std::unique_ptr<RefFont> ref_;
    std::unique_ptr<OpenFont> lib_;
};

// The character map: the same glyph index as FreeType on the same subtable, for every 16-bit
// code, mapped or not.
TEST_P(FontRef, EveryCharacterCodeMapsToFreeTypesGlyph) {
    size_t mapped = 0, wrong = 0;
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        const unsigned ours = TTF_charToGlyph(lib_->get(), static_cast<uint16_t>(code));
        const unsigned theirs = FT_Get_Char_Index(ref_->face(), code);
        if (ours != 0) ++mapped;
        if (ours != theirs && ++wrong <= 10)
            ADD_FAILURE() << "code U+" << std::hex << code << std::dec << ": glyph " << ours
                          << ", FreeType " << theirs;
    }
    EXPECT_EQ(wrong, 0u);
    if (GetParam().known) {
        EXPECT_GT(mapped, 200u) << "the chosen subtable maps hardly anything";
    }
    EXPECT_EQ(TTF_getNumGlyphs(lib_->get()), static_cast<unsigned>(ref_->numGlyphs()));
    EXPECT_EQ(TTF_getUnitsPerEm(lib_->get()), ref_->face()->units_per_EM);
    // A font without pairs of a horizontal format-0 subtable has no kerning case of its own
    // (the quick look at its "kern" table that chooses the cases must agree with the full
    // reading), and the library must hold no pair for it either.
    EXPECT_EQ(hasHorizontalFormat0Pairs(GetParam().path), !ref_->firstKernSubtable().empty());
    if (ref_->firstKernSubtable().empty()) {
        EXPECT_EQ(lib_->get()->numKernPairs, 0u);
        EXPECT_EQ(TTF_getKerning(lib_->get(), 'A', 'V'), 0);
    }
}

// How many glyphs were compared, and by which rule.
struct Tally {
    size_t checked = 0, direct = 0, composedOnly = 0, failures = 0;
};

// One outline of the library against FreeType's outline of the same glyph index, by the rules
// at the top of this file.
void compareGlyph(RefFont& ref, unsigned index, const TTF_GlyphData& g, Tally& tally) {
    const RefOutline ours = fromLibrary(g);
    const int advance = g.lsb + (g.xMax - g.xMin) + g.rsb;
    ++tally.checked;

    RefOutline theirs;
    if (!ref.load(static_cast<int>(index), theirs)) {
        ADD_FAILURE() << "FreeType cannot load the glyph";
        ++tally.failures;
        return;
    }
    const long ftAdvance = ref.face()->glyph->metrics.horiAdvance;

    // The advance is the glyph's own "hmtx" width, FreeType's too unless a component asks for
    // its metrics to be used (flag 0x0200), which the library does not honour.
    bool componentMetrics = false;
    for (const RefComponent& c : ref.components(static_cast<int>(index)))
        componentMetrics = componentMetrics || (c.flags & 0x0200);
    if (!componentMetrics) {
        EXPECT_EQ(advance, ftAdvance);
    }
    EXPECT_EQ(advance, ref.hmtxAdvance(static_cast<int>(index)));
    EXPECT_EQ(g.lsb, ref.hmtxLsb(static_cast<int>(index)));
    EXPECT_EQ(g.xMin, ref.glyfXMin(static_cast<int>(index)));

    // Structure: contour ends and on-curve flags, independent of either offset rule.
    bool same = ours.ends == theirs.ends && ours.points.size() == theirs.points.size();
    for (size_t i = 0; same && i < ours.points.size(); ++i) same = ours.points[i].on == theirs.points[i].on;
    if (!same) {
        ADD_FAILURE() << "contours or on-curve flags differ\nours " << describe(ours) << "\ntheirs "
                      << describe(theirs);
        ++tally.failures;
        return;
    }

    const int shift = ref.ftShift(static_cast<int>(index));
    long spread = 0;
    if (!scaledTree(ref, static_cast<int>(index), spread)) {
        // Both rules agree: compare after removing FreeType's shift.
        RefOutline moved = ours;
        for (RefPoint& p : moved.points) p.x += shift;
        same = moved.points == theirs.points;
        EXPECT_TRUE(same) << "ours (shifted by " << shift << ") " << describe(moved) << "\ntheirs "
                          << describe(theirs);
        tally.failures += !same;
        ++tally.direct;
        return;
    }
    ++tally.composedOnly;
    RefOutline byLibraryRule, byFreeTypeRule;
    if (!compose(ref, static_cast<int>(index), Rule::Library, byLibraryRule) ||
        !compose(ref, static_cast<int>(index), Rule::FreeType, byFreeTypeRule)) {
        ADD_FAILURE() << "the components cannot be composed";
        ++tally.failures;
        return;
    }
    for (RefPoint& p : byFreeTypeRule.points) p.x += shift;
    EXPECT_EQ(ours.points, byLibraryRule.points)
        << "ours " << describe(ours) << "\ncomposed " << describe(byLibraryRule);
    EXPECT_EQ(theirs.points, byFreeTypeRule.points)
        << "FreeType " << describe(theirs) << "\ncomposed " << describe(byFreeTypeRule);
    long worst = 0;
    for (size_t i = 0; i < ours.points.size(); ++i) {
        worst = std::max(worst, std::labs(ours.points[i].x + shift - theirs.points[i].x));
        worst = std::max(worst, std::labs(ours.points[i].y - theirs.points[i].y));
    }
    EXPECT_LE(worst, spread) << "ours " << describe(ours) << "\ntheirs " << describe(theirs);
    tally.failures += ours.points != byLibraryRule.points || worst > spread;
}

TEST_P(FontRef, OutlinesAndAdvancesOfEveryMappedCharacterEqualFreeTypes) {
    Tally tally;
    for (auto [code, index] : mappedCharacters()) {
        if (tally.failures > 10) break;
        SCOPED_TRACE(::testing::Message() << "code U+" << std::hex << code << std::dec << " glyph " << index);
        TTF_GlyphData g{};
        int loaded;
        {
            QuietStdout quiet;
            loaded = TTF_getGlyphOutline(lib_->get(), static_cast<uint16_t>(code), &g);
        }
        ASSERT_EQ(loaded, 1);
        compareGlyph(*ref_, index, g, tally);
        TTF_freeGlyphData(&g);
    }
    if (GetParam().known) {
        EXPECT_GT(tally.checked, 200u);
    }
    if (GetParam().expectScaledComponents) {
        EXPECT_GT(tally.composedOnly, 0u) << "expected characters built from scaled components";
    }
    std::printf("%s: %zu characters, %zu compared point by point, %zu with scaled components\n",
                GetParam().name.c_str(), tally.checked, tally.direct, tally.composedOnly);
}

// Every glyph index, also those that no character reaches.
TEST_P(FontRef, EveryGlyphIndexEqualsFreeTypesOutline) {
    Tally tally;
    for (int index = 0; index < ref_->numGlyphs() && tally.failures <= 10; ++index) {
        SCOPED_TRACE(::testing::Message() << "glyph " << index);
        TTF_GlyphData g{};
        int loaded;
        {
            QuietStdout quiet;
            loaded = TTF_getGlyphByIndex(lib_->get(), static_cast<uint16_t>(index), &g);
        }
        ASSERT_EQ(loaded, 1);
        compareGlyph(*ref_, static_cast<unsigned>(index), g, tally);
        TTF_freeGlyphData(&g);
    }
    EXPECT_EQ(tally.failures, 0u);
}

// Kerning: the values of the first horizontal format-0 subtable, first occurrence of a pair
// winning, and 0 for every other pair. Instantiated only for the fonts that have such pairs.
class FontRefKerning : public FontRef {};

TEST_P(FontRefKerning, EqualsTheFirstHorizontalFormat0Subtable) {
    int horizontal = 0;
    const std::vector<RefFont::KernPair> pairs = ref_->firstKernSubtable(&horizontal);
    ASSERT_FALSE(pairs.empty()) << GetParam().name << " has no horizontal format-0 kerning";
    // The library keeps exactly these pairs, in file order.
    const TTF_Font* font = lib_->get();
    ASSERT_EQ(font->numKernPairs, pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
        TTF_KernPair pair;
        ASSERT_EQ(TTF_getKernPair(font, static_cast<uint32_t>(i), &pair), 1) << "pair " << i;
        ASSERT_EQ(pair.left, pairs[i].left) << "pair " << i;
        ASSERT_EQ(pair.right, pairs[i].right) << "pair " << i;
        ASSERT_EQ(pair.value, pairs[i].value) << "pair " << i;
    }
    TTF_KernPair past;
    EXPECT_EQ(TTF_getKernPair(font, static_cast<uint32_t>(pairs.size()), &past), 0);

    // A subtable in the prescribed order is looked up by binary search.
    bool ascending = true;
    for (size_t i = 1; i < pairs.size(); ++i)
        ascending = ascending && (uint32_t(pairs[i - 1].left) << 16 | pairs[i - 1].right) <
                                     (uint32_t(pairs[i].left) << 16 | pairs[i].right);
    EXPECT_EQ(font->kernPairsAscending != 0, ascending);

    std::map<std::pair<unsigned, unsigned>, int> first;
    for (const auto& p : pairs) first.emplace(std::pair{unsigned(p.left), unsigned(p.right)}, p.value);

    // A character for every glyph that some character reaches.
    std::map<unsigned, unsigned> charOf;
    std::vector<unsigned> codes;
    for (auto [code, index] : mappedCharacters()) {
        charOf.emplace(index, code);
        codes.push_back(code);
    }

    size_t reached = 0, wrong = 0;
    for (const auto& [glyphs, value] : first) {
        auto l = charOf.find(glyphs.first), r = charOf.find(glyphs.second);
        if (l == charOf.end() || r == charOf.end()) continue;
        ++reached;
        const int ours = TTF_getKerning(lib_->get(), static_cast<uint16_t>(l->second), static_cast<uint16_t>(r->second));
        if (ours != value && ++wrong <= 10)
            ADD_FAILURE() << "glyphs " << glyphs.first << "," << glyphs.second << ": " << ours << ", table " << value;
        // FreeType adds up all horizontal format-0 subtables; with one it reads the same pairs.
        if (horizontal == 1) {
            FT_Vector k;
            ASSERT_EQ(FT_Get_Kerning(ref_->face(), glyphs.first, glyphs.second, FT_KERNING_UNSCALED, &k), 0);
            EXPECT_EQ(k.x, value);
        }
    }
    EXPECT_EQ(wrong, 0u);
    if (GetParam().known) {
        EXPECT_GT(reached, 50u);
    }

    // Random pairs of mapped characters, most of them without a value.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<size_t> pick(0, codes.size() - 1);
    for (int i = 0; i < 20000; ++i) {
        const unsigned a = codes[pick(rng)], b = codes[pick(rng)];
        const unsigned ga = TTF_charToGlyph(lib_->get(), static_cast<uint16_t>(a));
        const unsigned gb = TTF_charToGlyph(lib_->get(), static_cast<uint16_t>(b));
        auto it = first.find({ga, gb});
        const int expected = it == first.end() ? 0 : it->second;
        ASSERT_EQ(TTF_getKerning(lib_->get(), static_cast<uint16_t>(a), static_cast<uint16_t>(b)), expected)
            << "codes " << a << "," << b;
    }
}

TEST_P(FontRef, NameStringsEqualFreeTypesNameRecords) {
    EXPECT_EQ(std::u16string(TTF_getCopyright(lib_->get())), ref_->name(0));
    EXPECT_EQ(std::u16string(TTF_getFullName(lib_->get())), ref_->name(4));
    EXPECT_EQ(std::u16string(TTF_getVersionString(lib_->get())), ref_->name(5));

    // The light lookup of the font menu gives the same full name.
    TTF_Font light{};
    char16_t* name = nullptr;
    ASSERT_EQ(TTF_getFileFontName(&light, path_, &name), 1);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::u16string(name), ref_->name(4));
    std::free(name);
}

const auto kCaseName = [](const auto& info) { return info.param.name; };

INSTANTIATE_TEST_SUITE_P(Fonts, FontRef, ::testing::ValuesIn(namedFonts()), kCaseName);
INSTANTIATE_TEST_SUITE_P(Packaged, FontRef, ::testing::ValuesIn(packagedFonts()), kCaseName);
INSTANTIATE_TEST_SUITE_P(Installed, FontRef, ::testing::ValuesIn(otherInstalledFonts()), kCaseName);
INSTANTIATE_TEST_SUITE_P(Fonts, FontRefKerning, ::testing::ValuesIn(withKerning(namedFonts())), kCaseName);
INSTANTIATE_TEST_SUITE_P(Packaged, FontRefKerning, ::testing::ValuesIn(withKerning(packagedFonts())), kCaseName);
INSTANTIATE_TEST_SUITE_P(Installed, FontRefKerning, ::testing::ValuesIn(withKerning(otherInstalledFonts())),
                         kCaseName);

}  // namespace
