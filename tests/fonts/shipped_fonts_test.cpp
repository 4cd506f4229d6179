// The line fonts shipped in fonts/: csnn.nlf (the default font, technical lettering) and
// hershey-simplex.nlf (converted from the Hershey Roman simplex set). Tables of letters run each
// letter as a test of its own, named after it.
#include "fontlib/ttf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "case_names.h"

#ifdef VYX_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace {

const std::string kFonts = VYX_FONTS_DIR;

std::string fontPath(const char* name) { return kFonts + "/" + name; }

std::string narrow(const char16_t* w) {
    std::string s;
    for (; w && *w; ++w) s += *w < 0x80 ? static_cast<char>(*w) : '?';
    return s;
}

// An open font, closed at the end of the test.
class OpenFont {
public:
    explicit OpenFont(const std::string& path) { ok_ = TTF_initialize(&font_, path.c_str()) == 1; }
    ~OpenFont() {
        if (ok_) TTF_done(&font_);
    }
    OpenFont(const OpenFont&) = delete;
    OpenFont& operator=(const OpenFont&) = delete;
    bool ok() const { return ok_; }
    const TTF_Font* get() const { return &font_; }

private:
    TTF_Font font_{};
    bool ok_ = false;
};

// An outline, released at the end of its scope.
struct Outline {
    TTF_GlyphData g{};
    bool ok = false;
    Outline(const TTF_Font* f, uint16_t code) { ok = TTF_getGlyphOutline(f, code, &g) == 1; }
    Outline(const TTF_Font* f, uint16_t index, bool) { ok = TTF_getGlyphByIndex(f, index, &g) == 1; }
    ~Outline() { TTF_freeGlyphData(&g); }
    Outline(const Outline&) = delete;
    Outline& operator=(const Outline&) = delete;
    int points() const { return g.numEndPts > 0 ? g.endPts[g.numEndPts - 1] + 1 : 0; }
    int advance() const { return g.lsb + (g.xMax - g.xMin) + g.rsb; }
    int first(int c) const { return c == 0 ? 0 : g.endPts[c - 1] + 1; }
};

// The capital height as the add-in measures it: the top of the first of these letters that has
// an outline, else the em.
int capitalHeight(const TTF_Font* font) {
    for (const char* p = "MTNHLEFIABDKPRVWXYZJU1bdhklt"; *p; ++p) {
        Outline o(font, static_cast<uint16_t>(*p));
        if (o.ok && o.g.numEndPts > 0 && o.g.yMax > 0) return o.g.yMax;
    }
    return TTF_getUnitsPerEm(font);
}

std::vector<uint16_t> mappedCodes(const TTF_Font* font) {
    std::vector<uint16_t> codes;
    for (uint32_t c = 0; c < 0xFFFF; ++c)
        if (TTF_charToGlyph(font, static_cast<uint16_t>(c)) != 0) codes.push_back(static_cast<uint16_t>(c));
    return codes;
}

struct ShippedFont {
    const char* file;
    const char* fullName;
    const char* copyrightHas;
    int capHeight;
    int spaceAdvance;
    int advanceOfA;
    int minCodes;  // characters mapped at least
};

const ShippedFont kShipped[] = {
    {"csnn.nlf", "CSNN Technical Lettering", "vyxtext", 700, 280, 560, 170},
    {"hershey-simplex.nlf", "Hershey Roman Simplex", "Dr. A. V. Hershey", 700, 533, 600, 95},
};

void PrintTo(const ShippedFont& s, std::ostream* os) { *os << s.file; }

class ShippedFonts : public ::testing::TestWithParam<ShippedFont> {};

TEST_P(ShippedFonts, OpenWithTheirNamesMetricsAndNoKerning) {
    const ShippedFont& s = GetParam();
    ttf_last_error = 0;
    OpenFont font(fontPath(s.file));
    ASSERT_TRUE(font.ok()) << s.file;
    // The empty "kern" table spares the open the missing-table report.
    EXPECT_NE(TTF_lastError(), TTF_ERR_MISSING_TABLE);
    EXPECT_EQ(TTF_lastError(), 0);
    EXPECT_EQ(TTF_getUnitsPerEm(font.get()), 1000);
    EXPECT_EQ(narrow(TTF_getFullName(font.get())), s.fullName);
    EXPECT_NE(narrow(TTF_getCopyright(font.get())).find(s.copyrightHas), std::string::npos);
    EXPECT_EQ(narrow(TTF_getVersionString(font.get())), "Version 1.000");
    // The add-in keeps the copyright in 250 characters and the other two in 100.
    EXPECT_LT(narrow(TTF_getCopyright(font.get())).size(), 250u);
    EXPECT_LT(narrow(TTF_getFullName(font.get())).size(), 100u);
    EXPECT_EQ(capitalHeight(font.get()), s.capHeight);
    EXPECT_EQ(TTF_getKerning(font.get(), 'A', 'V'), 0);
    EXPECT_EQ(TTF_getKerning(font.get(), 'T', 'o'), 0);
    Outline space(font.get(), ' ');
    ASSERT_TRUE(space.ok);
    EXPECT_EQ(space.g.numEndPts, 0);
    EXPECT_EQ(space.advance(), s.spaceAdvance);
    Outline a(font.get(), 'A');
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.advance(), s.advanceOfA);
    EXPECT_GE(static_cast<int>(mappedCodes(font.get()).size()), s.minCodes);
}

// Every printable character but the space is drawn, and every stroke is one the add-in turns
// into entities as it stands: two points or more, no point repeated in a row (the clean-up
// would drop it), and ending on the curve (points after the last on-curve point draw nothing).
TEST_P(ShippedFonts, EveryCharacterHasStrokesThatConvertWhole) {
    OpenFont font(fontPath(GetParam().file));
    ASSERT_TRUE(font.ok());
    for (uint16_t c = 0x21; c <= 0x7E; ++c) {
        EXPECT_NE(TTF_charToGlyph(font.get(), c), 0) << "U+" << std::hex << c;
        Outline o(font.get(), c);
        ASSERT_TRUE(o.ok);
        EXPECT_GT(o.g.numEndPts, 0) << "U+" << std::hex << c;
    }
    for (uint16_t c : mappedCodes(font.get())) {
        Outline o(font.get(), c);
        ASSERT_TRUE(o.ok) << "U+" << std::hex << c;
        EXPECT_GT(o.advance(), 0) << "U+" << std::hex << c;
        for (int k = 0; k < o.g.numEndPts; ++k) {
            const int first = o.first(k), last = o.g.endPts[k];
            EXPECT_GE(last - first, 1) << "U+" << std::hex << c << " stroke " << k;
            EXPECT_TRUE(o.g.points[last].onCurve) << "U+" << std::hex << c << " stroke " << k;
            for (int i = first + 1; i <= last; ++i)
                EXPECT_FALSE(o.g.points[i].x == o.g.points[i - 1].x && o.g.points[i].y == o.g.points[i - 1].y)
                    << "U+" << std::hex << c << " stroke " << k << " point " << std::dec << i - first;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, ShippedFonts, ::testing::ValuesIn(kShipped),
                         [](const auto& info) { return std::string(info.param.file[0] == 'c' ? "csnn" : "hershey"); });

class Csnn : public ::testing::Test {
protected:
    OpenFont font{fontPath("csnn.nlf")};
};

// The metrics of the design grid: d = 70 font units, capitals 10 d, x-height 7 d, descenders 3 d,
// 1 d of side bearing, digits of one advance.
struct GridCase {
    char c;
    int advance, lsb, yMin, yMax;
};

void PrintTo(const GridCase& k, std::ostream* os) { *os << k.c; }

class Letters : public Csnn, public ::testing::WithParamInterface<GridCase> {};

TEST_P(Letters, MetricsAreThoseOfTheGrid) {
    ASSERT_TRUE(font.ok());
    const GridCase& k = GetParam();
    Outline o(font.get(), static_cast<uint16_t>(k.c));
    ASSERT_TRUE(o.ok) << k.c;
    EXPECT_EQ(o.advance(), k.advance) << k.c;
    EXPECT_EQ(o.g.lsb, k.lsb) << k.c;
    EXPECT_EQ(o.g.lsb, o.g.xMin) << k.c;
    EXPECT_EQ(o.g.yMin, k.yMin) << k.c;
    EXPECT_EQ(o.g.yMax, k.yMax) << k.c;
}

INSTANTIATE_TEST_SUITE_P(Csnn, Letters,
                         ::testing::ValuesIn(std::vector<GridCase>{
                             {'H', 560, 70, 0, 700},   {'I', 140, 70, 0, 700},   {'M', 630, 70, 0, 700},  {'O', 630, 70, 0, 700},
                             {'W', 700, 70, 0, 700},   {'x', 490, 70, 0, 490},   {'n', 490, 70, 0, 490},  {'l', 140, 70, 0, 700},
                             {'p', 490, 70, -210, 490}, {'g', 490, 70, -210, 490}, {'0', 490, 70, 0, 700}, {'1', 490, 126, 0, 700},
                             {'8', 490, 63, 0, 700},   {'-', 385, 70, 280, 280},
                         }),
                         [](const ::testing::TestParamInfo<GridCase>& info) { return casenames::Character(info.param.c); });

TEST_F(Csnn, DigitsAreOfOneAdvance) {
    ASSERT_TRUE(font.ok());
    for (char c = '0'; c <= '9'; ++c) {
        Outline o(font.get(), static_cast<uint16_t>(c));
        EXPECT_EQ(o.advance(), 490) << c;
    }
}

// Round strokes are quadratic curves, straight ones lines only. Wherever pieces meet (inside a
// stroke, or the ends of different strokes on one point) they either continue each other within
// 2 degrees, well inside the 5 degrees under which the add-in joins them, or make a clear corner
// of 8 degrees or more. A piece runs from one on-curve point to the next (from the first point
// of its stroke whatever its flag); its direction at an end points to its neighbouring point.
TEST_F(Csnn, RoundLettersAreCurvesAndJointsAreSmoothOrCorners) {
    ASSERT_TRUE(font.ok());
    auto hasControlPoints = [&](char c) {
        Outline o(font.get(), static_cast<uint16_t>(c));
        for (int i = 0; i < o.points(); ++i)
            if (!o.g.points[i].onCurve) return true;
        return false;
    };
    for (char c : std::string("OCGSJUQDBPR023568@abcdefghjmnopqrstu"))
        EXPECT_TRUE(hasControlPoints(c)) << c;
    for (char c : std::string("AEFHIKLMNTVWXYZ147klvwxz"))
        EXPECT_FALSE(hasControlPoints(c)) << c;

    struct Ray {  // a piece leaving point (x, y) towards (tx, ty)
        int x, y, tx, ty;
    };
    for (uint16_t c : mappedCodes(font.get())) {
        Outline o(font.get(), c);
        std::vector<Ray> rays;
        for (int k = 0; k < o.g.numEndPts; ++k) {
            const int first = o.first(k), last = o.g.endPts[k];
            int s = first;
            for (int i = first + 1; i <= last; ++i) {
                if (!o.g.points[i].onCurve) continue;
                const TTF_POINT *p = o.g.points;
                rays.push_back({p[s].x, p[s].y, p[s + 1].x, p[s + 1].y});
                rays.push_back({p[i].x, p[i].y, p[i - 1].x, p[i - 1].y});
                s = i;
            }
        }
        for (size_t i = 0; i < rays.size(); ++i)
            for (size_t j = i + 1; j < rays.size(); ++j) {
                const Ray &a = rays[i], &b = rays[j];
                if (a.x != b.x || a.y != b.y) continue;
                const double ax = a.tx - a.x, ay = a.ty - a.y, bx = b.tx - b.x, by = b.ty - b.y;
                const double cosine = (ax * bx + ay * by) / (std::hypot(ax, ay) * std::hypot(bx, by));
                const double bend = 180 - std::acos(std::fmax(-1.0, std::fmin(1.0, cosine))) * 180 / M_PI;
                EXPECT_TRUE(bend < 2 || bend >= 8)
                    << "U+" << std::hex << c << std::dec << " at " << a.x << "," << a.y << ": " << bend << " degrees";
            }
    }
}

// Accented letters are composites: the outline is the letter's strokes followed by the accent's,
// moved by the component offset.
struct AccentedCase {
    uint16_t composite, base, accent;
    int dx, dy;
};

void PrintTo(const AccentedCase& k, std::ostream* os) { *os << casenames::Character(k.composite); }

class AccentedLetters : public Csnn, public ::testing::WithParamInterface<AccentedCase> {};

TEST_P(AccentedLetters, AreLetterAndAccent) {
    ASSERT_TRUE(font.ok());
    const AccentedCase& k = GetParam();
    Outline comp(font.get(), k.composite), base(font.get(), k.base), accent(font.get(), k.accent);
    ASSERT_TRUE(comp.ok && base.ok && accent.ok) << std::hex << k.composite;
    ASSERT_GT(base.g.numEndPts, 0);
    ASSERT_GT(accent.g.numEndPts, 0);
    ASSERT_EQ(comp.g.numEndPts, base.g.numEndPts + accent.g.numEndPts) << std::hex << k.composite;
    ASSERT_EQ(comp.points(), base.points() + accent.points());
    for (int c = 0; c < base.g.numEndPts; ++c) EXPECT_EQ(comp.g.endPts[c], base.g.endPts[c]);
    for (int c = 0; c < accent.g.numEndPts; ++c)
        EXPECT_EQ(comp.g.endPts[base.g.numEndPts + c], accent.g.endPts[c] + base.points());
    for (int i = 0; i < base.points(); ++i) {
        EXPECT_EQ(comp.g.points[i].x, base.g.points[i].x);
        EXPECT_EQ(comp.g.points[i].y, base.g.points[i].y);
        EXPECT_EQ(comp.g.points[i].onCurve, base.g.points[i].onCurve);
    }
    for (int i = 0; i < accent.points(); ++i) {
        const TTF_POINT& p = comp.g.points[base.points() + i];
        EXPECT_EQ(p.x, accent.g.points[i].x + k.dx) << std::hex << k.composite << std::dec << " point " << i;
        EXPECT_EQ(p.y, accent.g.points[i].y + k.dy) << std::hex << k.composite << std::dec << " point " << i;
        EXPECT_EQ(p.onCurve, accent.g.points[i].onCurve);
    }
    EXPECT_EQ(comp.advance(), base.advance()) << std::hex << k.composite;
    // The composite's own box covers both parts.
    EXPECT_EQ(comp.g.xMin, std::min(base.g.xMin, accent.g.xMin + k.dx));
    EXPECT_EQ(comp.g.yMax, std::max(base.g.yMax, accent.g.yMax + k.dy));
}

INSTANTIATE_TEST_SUITE_P(Csnn, AccentedLetters,
                         ::testing::ValuesIn(std::vector<AccentedCase>{
                             {0x00C1, 'A', 0x00B4, 175, 210},     // Á: acute over a capital, 3 d higher
                             {0x00E1, 'a', 0x00B4, 140, 0},       // á
                             {0x010D, 'c', 0x02C7, 140, 0},       // č
                             {0x0160, 'S', 0x02C7, 140, 210},     // Š
                             {0x016F, 'u', 0x02DA, 140, 0},       // ů
                             {0x00ED, 0x0131, 0x00B4, -35, 0},    // í over the dotless i
                             {0x00C7, 'C', 0x00B8, 196, 0},       // Ç: the cedilla under the letter
                             {0x00F6, 'o', 0x00A8, 140, 0},       // ö
                             {0x0158, 'R', 0x02C7, 140, 210},     // Ř
                         }),
                         [](const ::testing::TestParamInfo<AccentedCase>& info) {
                             return casenames::Character(info.param.composite);
                         });

TEST_F(Csnn, CoversTheCzechAndSlovakAlphabets) {
    ASSERT_TRUE(font.ok());
    const char16_t letters[] = u"áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽĺľŕôäĹĽŔÔÄ"
                               u"àâãåçèêëìîïñòõöùûüÿÀÂÃÅÇÈÊËÌÎÏÑÒÕÖÙÛÜ";
    for (const char16_t* p = letters; *p; ++p) {
        EXPECT_NE(TTF_charToGlyph(font.get(), *p), 0) << "U+" << std::hex << static_cast<unsigned>(*p);
        Outline o(font.get(), *p);
        ASSERT_TRUE(o.ok);
        EXPECT_GE(o.g.numEndPts, 2) << "U+" << std::hex << static_cast<unsigned>(*p);
    }
}

// The file is a valid sfnt: tables in ascending tag order, each within the file and with its
// checksum, and the whole file summing to the magic number through head's adjustment.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
uint32_t sum(const std::vector<uint8_t>& b, size_t from, size_t length) {
    uint32_t s = 0;
    for (size_t i = 0; i < length; i += 4) {
        uint32_t w = 0;
        for (size_t k = 0; k < 4; ++k) w = w << 8 | (i + k < length ? b[from + i + k] : 0);
        s += w;
    }
    return s;
}

TEST_P(ShippedFonts, AreValidSfntFiles) {
    const std::vector<uint8_t> f = readFile(fontPath(GetParam().file));
    ASSERT_GE(f.size(), 12u);
    EXPECT_EQ(be32(f, 0), 0x00010000u);
    const size_t n = static_cast<size_t>(f[4] << 8 | f[5]);
    ASSERT_GE(f.size(), 12 + 16 * n);
    std::vector<std::string> tags;
    uint32_t previous = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t e = 12 + 16 * i;
        const uint32_t tag = be32(f, e), check = be32(f, e + 4), offset = be32(f, e + 8), length = be32(f, e + 12);
        tags.push_back(std::string(reinterpret_cast<const char*>(&f[e]), 4));
        EXPECT_GT(tag, previous) << tags.back();
        previous = tag;
        ASSERT_LE(size_t(offset) + length, f.size()) << tags.back();
        EXPECT_EQ(offset % 4, 0u) << tags.back();
        std::vector<uint8_t> table(f.begin() + offset, f.begin() + offset + length);
        if (tags.back() == "head") table[8] = table[9] = table[10] = table[11] = 0;
        EXPECT_EQ(sum(table, 0, table.size()), check) << tags.back();
    }
    for (const char* t : {"OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "kern", "loca", "maxp", "name", "post"})
        EXPECT_NE(std::find(tags.begin(), tags.end(), t), tags.end()) << t;
    EXPECT_EQ(sum(f, 0, f.size()), 0xB1B0AFBAu);
}

#ifdef VYX_HAVE_FREETYPE
// FreeType reads the same glyphs: every glyph index has the points, contours and advance that
// the font library gives (composites resolved by both).
TEST_P(ShippedFonts, FreeTypeReadsTheSameOutlines) {
    const std::string path = fontPath(GetParam().file);
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(lib, path.c_str(), 0, &face), 0) << path;
    OpenFont font(path);
    ASSERT_TRUE(font.ok());
    EXPECT_EQ(face->units_per_EM, 1000);
    ASSERT_EQ(face->num_glyphs, TTF_getNumGlyphs(font.get()));
    for (int i = 0; i < face->num_glyphs; ++i) {
        ASSERT_EQ(FT_Load_Glyph(face, static_cast<FT_UInt>(i), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0) << i;
        const FT_Outline& ft = face->glyph->outline;
        Outline o(font.get(), static_cast<uint16_t>(i), true);
        ASSERT_TRUE(o.ok) << i;
        EXPECT_EQ(face->glyph->metrics.horiAdvance, o.advance()) << i;
        ASSERT_EQ(ft.n_contours, o.g.numEndPts) << i;
        ASSERT_EQ(ft.n_points, o.points()) << i;
        for (int k = 0; k < ft.n_contours; ++k) EXPECT_EQ(ft.contours[k], o.g.endPts[k]) << i;
        for (int p = 0; p < ft.n_points; ++p) {
            EXPECT_EQ(ft.points[p].x, o.g.points[p].x) << i << " point " << p;
            EXPECT_EQ(ft.points[p].y, o.g.points[p].y) << i << " point " << p;
            EXPECT_EQ((ft.tags[p] & 1) != 0, o.g.points[p].onCurve != 0) << i << " point " << p;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}
#endif

}  // namespace
