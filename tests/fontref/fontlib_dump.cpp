// fontlib_dump: writes down everything the font library gives for font files, so that two
// builds of the library can be compared byte for byte (a change of how the library reads a
// file must not change what it gives). Per file:
//  - the open: its result, the last error code, and the texts it printed on standard output and
//    standard error; after a successful open the units per em, the eight name strings, the
//    number of glyphs, the character-map format, the table directory and the converted records
//    ("head", "hhea", "maxp", every metric, every "loca" offset, every kerning pair);
//  - the outline of every glyph index (and of numGlyphs, numGlyphs + 1 and 0xFFFF): result,
//    box, bearings, end points, points and the printed texts;
//  - the glyph index of all 65536 character codes;
//  - the outline of each character of a sample line and of every printable ASCII code;
//  - kerning values: every pair of printable ASCII codes and pseudo-random pairs over the range;
//  - the close: its result and texts;
//  - the light name lookup: its result, the name and the texts.
// Bulky sections are written as a count and a 64-bit hash; --full writes them out instead.
// With --dir DIR the font file listing of a directory is written too.
//
//   fontlib_dump [--full] [--dir DIR]... FILE...
// Uses only the library's public calls, so the same source builds against an older library.
#include "fontlib/fontlist.h"
#include "fontlib/ttf.h"
#if __has_include("fontlib/ttf_internal.h")
#include "fontlib/ttf_internal.h"
#endif

#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

FILE* g_out = nullptr;
bool g_full = false;

// The library's standard output and standard error, caught per call in two memory files.
struct Capture {
    int fd[2] = {-1, -1};
    int saved[2] = {-1, -1};
    void begin() {
        std::fflush(stdout);
        std::fflush(stderr);
        for (int i = 0; i < 2; ++i) {
            if (fd[i] < 0) fd[i] = memfd_create(i == 0 ? "out" : "err", 0);
            if (ftruncate(fd[i], 0) != 0 || lseek(fd[i], 0, SEEK_SET) != 0) std::abort();
            saved[i] = dup(1 + i);
            dup2(fd[i], 1 + i);
        }
    }
    // "out" and "err" as written since begin().
    void end(std::string& out, std::string& err) {
        std::fflush(stdout);
        std::fflush(stderr);
        for (int i = 0; i < 2; ++i) {
            dup2(saved[i], 1 + i);
            close(saved[i]);
            std::string& text = i == 0 ? out : err;
            text.clear();
            const off_t size = lseek(fd[i], 0, SEEK_END);
            text.resize(static_cast<size_t>(size));
            if (size > 0 && pread(fd[i], text.data(), text.size(), 0) != size) std::abort();
        }
    }
};
Capture g_capture;

std::string escaped(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '\n') out += "\\n";
        else if (c == '\\') out += "\\\\";
        else if (c < 0x20 || c >= 0x7F) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", c);
            out += b;
        } else out += static_cast<char>(c);
    }
    return out;
}

std::string wideHex(const char16_t* s) {
    if (!s) return "(null)";
    std::string out;
    for (size_t i = 0; s[i] != 0; ++i) {
        char b[8];
        std::snprintf(b, sizeof b, "%04X ", static_cast<unsigned>(s[i]));
        out += b;
    }
    return out;
}

void line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(g_out, format, args);
    va_end(args);
    std::fputc('\n', g_out);
}

// A bulky section: its lines hashed (FNV-1a, 64 bits) and counted, or written out with --full.
class Section {
public:
    explicit Section(const char* name) : name_(name) {}
    ~Section() {
        if (!g_full) line("%s: %llu items, hash %016llx", name_, static_cast<unsigned long long>(count_),
                          static_cast<unsigned long long>(hash_));
    }
    void add(const std::string& item) {
        ++count_;
        if (g_full) {
            line("%s %s", name_, item.c_str());
            return;
        }
        for (unsigned char c : item) hash_ = (hash_ ^ c) * 0x100000001B3ull;
        hash_ = (hash_ ^ 0xFF) * 0x100000001B3ull;
    }
    void addf(const char* format, ...) {
        char buf[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buf, sizeof buf, format, args);
        va_end(args);
        add(buf);
    }

private:
    const char* name_;
    unsigned long long count_ = 0;
    unsigned long long hash_ = 0xCBF29CE484222325ull;
};

std::string texts(const std::string& out, const std::string& err) {
    return "out \"" + escaped(out) + "\" err \"" + escaped(err) + "\"";
}

std::string glyphText(int result, const TTF_GlyphData& g) {
    std::string s = "result " + std::to_string(result);
    if (result != 1) return s;
    char b[160];
    std::snprintf(b, sizeof b, " box %d %d %d %d lsb %d rsb %d contours %d", g.xMin, g.yMin, g.xMax, g.yMax, g.lsb,
                  g.rsb, g.numEndPts);
    s += b;
    s += g.endPts ? " ends" : " no-ends";
    for (int c = 0; c < g.numEndPts && g.endPts; ++c) s += " " + std::to_string(g.endPts[c]);
    s += g.points ? " points" : " no-points";
    if (g.numEndPts > 0 && g.endPts && g.points) {
        const int n = g.endPts[g.numEndPts - 1] + 1;
        for (int i = 0; i < n; ++i) {
            std::snprintf(b, sizeof b, " %d,%d,%d", g.points[i].x, g.points[i].y, g.points[i].onCurve);
            s += b;
        }
    }
    return s;
}

// The outline of a glyph index or a character code, with what it printed.
template <typename Get>
std::string outline(Get get) {
    TTF_GlyphData g;
    std::memset(&g, 0x5A, sizeof g);  // what the library leaves alone after a failure shows
    std::string out, err;
    g_capture.begin();
    const int result = get(&g);
    g_capture.end(out, err);
    std::string s = glyphText(result, g) + " " + texts(out, err) + " last " + std::to_string(TTF_lastError());
    if (result == 1) TTF_freeGlyphData(&g);
    return s;
}

const char kSampleLine[] =
    "AVATAR Wavy Typography: The quick brown fox jumps over the lazy dog 0123456789 (LT) To Ye Yo P.A. Ok";

void dumpOpenFont(TTF_Font* font) {
    line("unitsPerEm %u numGlyphs %u cmapFormat %u", TTF_getUnitsPerEm(font), TTF_getNumGlyphs(font),
         TTF_getCmapFormat(font));
    line("names 0 %s", wideHex(TTF_getCopyright(font)).c_str());
    line("names 1 %s", wideHex(TTF_getFamilyName(font)).c_str());
    line("names 2 %s", wideHex(TTF_getSubfamilyName(font)).c_str());
    line("names 3 %s", wideHex(TTF_getUniqueName(font)).c_str());
    line("names 4 %s", wideHex(TTF_getFullName(font)).c_str());
    line("names 5 %s", wideHex(TTF_getVersionString(font)).c_str());
    line("names 6 %s", wideHex(TTF_getPostScriptName(font)).c_str());
    line("names 7 %s", wideHex(TTF_getTrademark(font)).c_str());
    line("numTables %u numNames %u numKernPairs %u kernAscending %u os2 %s", font->numTables, font->numNames,
         font->numKernPairs, font->kernPairsAscending, font->os2 ? "set" : "null");
    {
        Section dir("directory");
        for (unsigned i = 0; i < font->numTables; ++i)
            dir.addf("%08X %08X %u %u", font->tableDir[i].tag, font->tableDir[i].checkSum, font->tableDir[i].offset,
                     font->tableDir[i].length);
    }
    {
        const TTF_HeadTable& h = *font->head;
        line("head %u %u %u %u %u %u %d %d %d %d %u %u %d %d %d", h.version, h.fontRevision, h.checkSumAdjustment,
             h.magicNumber, h.flags, h.unitsPerEm, h.xMin, h.yMin, h.xMax, h.yMax, h.macStyle, h.lowestRecPPEM,
             h.fontDirectionHint, h.indexToLocFormat, h.glyphDataFormat);
        std::string dates;
        for (uint8_t b : h.created) dates += std::to_string(b) + " ";
        for (uint8_t b : h.modified) dates += std::to_string(b) + " ";
        line("head dates %s", dates.c_str());
        const TTF_HheaTable& a = *font->hhea;
        line("hhea %u %d %d %d %u %d %d %d %d %d %d %d %d %d %d %d %u", a.version, a.ascender, a.descender, a.lineGap,
             a.advanceWidthMax, a.minLeftSideBearing, a.minRightSideBearing, a.xMaxExtent, a.caretSlopeRise,
             a.caretSlopeRun, a.caretOffset, a.reserved[0], a.reserved[1], a.reserved[2], a.reserved[3],
             a.metricDataFormat, a.numberOfHMetrics);
        const TTF_MaxpTable& m = *font->maxp;
        line("maxp %u %u %u %u %u %u %u %u %u %u %u %u %u %u %u", m.version, m.numGlyphs, m.maxPoints, m.maxContours,
             m.maxCompositePoints, m.maxCompositeContours, m.maxZones, m.maxTwilightPoints, m.maxStorage,
             m.maxFunctionDefs, m.maxInstructionDefs, m.maxStackElements, m.maxSizeOfInstructions,
             m.maxComponentElements, m.maxComponentDepth);
    }
    const unsigned numGlyphs = TTF_getNumGlyphs(font);
#if __has_include("fontlib/ttf_view.cpp") || __has_include("fontlib/ttf_file.cpp")
    // The metric and the data offsets of every glyph, as the library converts them (older
    // builds kept them as whole arrays).
    {
        Section s("hmtx");
        for (unsigned g = 0; g < numGlyphs; ++g) {
            TTF_HorMetric m;
            TTF_getGlyphMetric(font, g, &m);
            s.addf("%u %u %d", g, m.advanceWidth, m.lsb);
        }
    }
    {
        Section s("loca");
        for (unsigned g = 0; g < numGlyphs; ++g) {
            uint32_t start, end;
            TTF_getGlyphOffsets(font, g, &start, &end);
            s.addf("%u %u", g, start);
            if (g + 1 == numGlyphs) s.addf("%u %u", g + 1, end);
        }
    }
#else
    {
        Section s("hmtx");
        for (unsigned g = 0; g < numGlyphs; ++g) s.addf("%u %u %d", g, font->hmtx[g].advanceWidth, font->hmtx[g].lsb);
    }
    {
        Section s("loca");
        for (unsigned g = 0; g <= numGlyphs; ++g) s.addf("%u %u", g, font->loca[g]);
    }
#endif
    {
        Section s("kernPairs");
#if __has_include("fontlib/ttf_file.cpp")
        // Kept as stored since then: each pair converted as a lookup reads it.
        for (unsigned i = 0; i < font->numKernPairs; ++i) {
            TTF_KernPair pair;
            TTF_getKernPair(font, i, &pair);
            s.addf("%u %u %d", pair.left, pair.right, pair.value);
        }
#else
        for (unsigned i = 0; i < font->numKernPairs; ++i)
            s.addf("%u %u %d", font->kernPairs[i].left, font->kernPairs[i].right, font->kernPairs[i].value);
#endif
    }
    {
        Section s("glyphs");
        auto byIndex = [&](unsigned index) {
            s.add(std::to_string(index) + " " + outline([&](TTF_GlyphData* g) {
                      return TTF_getGlyphByIndex(font, static_cast<uint16_t>(index), g);
                  }));
        };
        for (unsigned g = 0; g < numGlyphs; ++g) byIndex(g);
        byIndex(numGlyphs);
        byIndex(numGlyphs + 1);
        byIndex(0xFFFF);
    }
    {
        Section s("charToGlyph");
        for (unsigned code = 0; code < 65536; ++code)
            s.addf("%u %u", code, TTF_charToGlyph(font, static_cast<uint16_t>(code)));
    }
    {
        Section s("outlines");
        std::vector<uint16_t> codes;
        for (const char* p = kSampleLine; *p; ++p) codes.push_back(static_cast<uint8_t>(*p));
        for (unsigned c = 32; c < 127; ++c) codes.push_back(static_cast<uint16_t>(c));
        for (uint16_t c : {0xFFFFu, 0xF041u, 0x00C5u, 0x20ACu}) codes.push_back(c);
        for (uint16_t code : codes)
            s.add(std::to_string(code) + " " +
                  outline([&](TTF_GlyphData* g) { return TTF_getGlyphOutline(font, code, g); }));
    }
    {
        Section s("kerning");
        for (unsigned l = 32; l < 127; ++l)
            for (unsigned r = 32; r < 127; ++r)
                s.addf("%u %u %d", l, r,
                       TTF_getKerning(font, static_cast<uint16_t>(l), static_cast<uint16_t>(r)));
        uint32_t x = 12345;
        for (int i = 0; i < 4000; ++i) {
            x = x * 1103515245u + 12345u;
            const uint16_t l = static_cast<uint16_t>(x >> 16);
            x = x * 1103515245u + 12345u;
            const uint16_t r = static_cast<uint16_t>(x >> 16);
            s.addf("%u %u %d", l, r, TTF_getKerning(font, l, r));
        }
        for (size_t i = 0; i + 1 < sizeof kSampleLine - 1; ++i)
            s.addf("line %zu %d", i,
                   TTF_getKerning(font, static_cast<uint8_t>(kSampleLine[i]), static_cast<uint8_t>(kSampleLine[i + 1])));
    }
}

void dumpFile(const char* path) {
    line("== %s", path);
    std::string out, err;
    TTF_Font font;
    std::memset(&font, 0x5A, sizeof font);
    g_capture.begin();
    const int opened = TTF_initialize(&font, path);
    g_capture.end(out, err);
    line("open %d last %d %s", opened, TTF_lastError(), texts(out, err).c_str());
    if (opened == 1) {
        dumpOpenFont(&font);
        g_capture.begin();
        const int closed = TTF_done(&font);
        g_capture.end(out, err);
        line("done %d last %d %s", closed, TTF_lastError(), texts(out, err).c_str());
    } else {
        line("after failed open: file %s path %s tableDir %s", font.file ? "set" : "null", font.path ? "set" : "null",
             font.tableDir ? "set" : "null");
    }
    TTF_Font light;
    std::memset(&light, 0x5A, sizeof light);
    char16_t* name = nullptr;
    g_capture.begin();
    const int named = TTF_getFileFontName(&light, path, &name);
    g_capture.end(out, err);
    line("light %d last %d name %s %s", named, TTF_lastError(), wideHex(name).c_str(), texts(out, err).c_str());
    line("light after: file %s tableDir %s nameTable %s path %s", light.file ? "set" : "null",
         light.tableDir ? "set" : "null", light.nameTable ? "set" : "null", light.path == path ? "caller's" : "other");
    std::free(name);
}

void dumpDir(const char* dir) {
    DynArray list;
    ArrayInit(&list, sizeof(char*), 20, 10);
    std::string out, err;
    g_capture.begin();
    const int result = FontList_scan(dir, &list);
    g_capture.end(out, err);
    line("== list %s: %d count %d %s", dir, result, ArrayCount(&list), texts(out, err).c_str());
    for (int32_t i = 0; i < ArrayCount(&list); ++i) {
        char* name = nullptr;
        ArrayGet(&list, &name, i);
        line("  %s", name);
        std::free(name);
    }
    ArrayFree(&list);
}

}  // namespace

int main(int argc, char** argv) {
    // The dump goes to the real standard output; the library's own output is caught per call.
    const int outFd = dup(1);
    g_out = fdopen(outFd, "w");
    if (!g_out) return 2;
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--full") == 0) {
            g_full = true;
        } else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
            dumpDir(argv[++i]);
        } else {
            dumpFile(argv[i]);
            ++files;
        }
    }
    std::fprintf(g_out, "files %d\n", files);
    std::fclose(g_out);
    return files > 0 ? 0 : 2;
}
