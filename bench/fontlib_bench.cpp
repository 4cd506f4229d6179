// The font library against FreeType on the work the add-in does with a font:
//  - the text build: open, the copyright, full name and version strings and the units per em,
//    the outlines of a 100-character line, its 99 kerning values, close;
//  - the font menu's light name lookup over every TrueType file of a directory.
// Both run side by side with FreeType doing the same work, and the ratios are printed at the end.
// The text build runs on DejaVu Sans, on FreeSerif (full coverage, many kerning pairs) and on the
// largest TrueType font installed, each named with its file before the runs. Each font's line
// is made of characters that it maps: those of a sample line of letters, digits, punctuation
// and kerned pairs, and where the font maps fewer of them, characters taken evenly from the
// font's own character map, so that no font is timed drawing the missing-glyph box.
//
//   fontlib_bench [--benchmark_filter=...] [--benchmark_min_time=...]
//   VYX_BENCH_FONT=/path/to/font.ttf adds a font; VYX_BENCH_DIR=/path/to/dir/ replaces the
//   directory of the name lookup.
#include "fontlib/fontlist.h"
#include "fontlib/ttf.h"

#include <benchmark/benchmark.h>

#include "tests/fontref/reference.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <tuple>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A line of the kind the add-in is given: letters, digits, punctuation and kerned pairs.
const char kLine[] =
    "AVATAR Wavy Typography: The quick brown fox jumps over the lazy dog 0123456789 (LT) To Ye Yo P.A. Ok";
constexpr size_t kLineLength = 100;
static_assert(sizeof kLine - 1 == kLineLength, "the text line must have 100 characters");

FT_Library g_ft = nullptr;

std::string endsWithTtf(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// The largest TrueType file among the installed fonts.
std::string largestInstalledTtf() {
    std::string best;
    std::uintmax_t bestSize = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator("/usr/share/fonts", ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || endsWithTtf(it->path()) != ".ttf") continue;
        const auto size = it->file_size(ec);
        if (!ec && size > bestSize) {
            bestSize = size;
            best = it->path().string();
        }
    }
    return best;
}

// The text line of a font: the characters of the sample line that the font maps, in their
// order, then characters of the font's map (16-bit codes, as the add-in passes them) taken
// evenly across it until the line is full (round it again for a font that maps fewer); how
// many came from the sample line.
std::u16string lineFor(const std::string& path, size_t* fromSample) {
    std::u16string line;
    *fromSample = 0;
    FT_Face face;
    if (FT_New_Face(g_ft, path.c_str(), 0, &face) != 0) return line;
    for (const char* p = kLine; *p; ++p)
        if (FT_Get_Char_Index(face, static_cast<unsigned char>(*p)) != 0) line.push_back(static_cast<char16_t>(*p));
    *fromSample = line.size();
    if (line.size() < kLineLength) {
        std::vector<char16_t> mapped;
        FT_UInt glyph = 0;
        for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0 && code <= 0xFFFF;
             code = FT_Get_Next_Char(face, code, &glyph))
            if (code >= 0x20 && (code < 0xD800 || code > 0xDFFF)) mapped.push_back(static_cast<char16_t>(code));
        const size_t missing = kLineLength - line.size();
        // Evenly across the map, or round it again where it holds fewer characters.
        for (size_t i = 0; i < missing && !mapped.empty(); ++i)
            line.push_back(mapped[mapped.size() >= missing ? i * mapped.size() / missing : i % mapped.size()]);
    }
    FT_Done_Face(face);
    return line;
}

// One font of the text build: its label, its file and its line.
struct BenchFont {
    std::string label;
    std::string path;
    std::u16string line;
    size_t fromSample = 0;
    std::string note;
};

std::string utf8(const std::u16string& s) {
    std::string out;
    for (char16_t u : s) {
        const uint32_t c = u;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::vector<std::string> ttfFilesOf(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && endsWithTtf(e.path()) == ".ttf") out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The add-in's text build on the font library.
void TextBuildFontlib(benchmark::State& state, std::string path, std::u16string text) {
    std::vector<TTF_GlyphData> glyphs(text.size());
    std::vector<int> kerning(text.size());
    for (auto _ : state) {
        TTF_Font font{};
        if (TTF_initialize(&font, path.c_str()) != 1) {
            state.SkipWithError("the font library cannot open the font");
            return;
        }
        const char16_t* copyright = TTF_getCopyright(&font);
        const char16_t* fullName = TTF_getFullName(&font);
        const char16_t* version = TTF_getVersionString(&font);
        const unsigned em = TTF_getUnitsPerEm(&font);
        benchmark::DoNotOptimize(copyright);
        benchmark::DoNotOptimize(fullName);
        benchmark::DoNotOptimize(version);
        benchmark::DoNotOptimize(em);
        for (size_t i = 0; i < text.size(); ++i) {
            glyphs[i] = TTF_GlyphData{};
            if (TTF_getGlyphOutline(&font, text[i], &glyphs[i]) != 1) {
                state.SkipWithError("an outline failed");
                return;
            }
        }
        for (size_t i = 0; i + 1 < text.size(); ++i) kerning[i] = TTF_getKerning(&font, text[i], text[i + 1]);
        benchmark::DoNotOptimize(kerning.data());
        TTF_done(&font);
        for (auto& g : glyphs) TTF_freeGlyphData(&g);
    }
}

// The same work on FreeType.
void TextBuildFreeType(benchmark::State& state, std::string path, std::u16string text) {
    std::vector<FT_Pos> kerning(text.size());
    for (auto _ : state) {
        FT_Face face;
        if (FT_New_Face(g_ft, path.c_str(), 0, &face) != 0) {
            state.SkipWithError("FreeType cannot open the font");
            return;
        }
        const std::u16string copyright = fontref::windowsName(face, 0);
        const std::u16string fullName = fontref::windowsName(face, 4);
        const std::u16string version = fontref::windowsName(face, 5);
        benchmark::DoNotOptimize(copyright.data());
        benchmark::DoNotOptimize(fullName.data());
        benchmark::DoNotOptimize(version.data());
        benchmark::DoNotOptimize(face->units_per_EM);
        std::vector<FT_UInt> index(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            index[i] = FT_Get_Char_Index(face, text[i]);
            if (FT_Load_Glyph(face, index[i], FT_LOAD_NO_SCALE) != 0) {
                state.SkipWithError("FreeType cannot load a glyph");
                return;
            }
            benchmark::DoNotOptimize(face->glyph->outline.points);
        }
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            FT_Vector k;
            FT_Get_Kerning(face, index[i], index[i + 1], FT_KERNING_UNSCALED, &k);
            kerning[i] = k.x;
        }
        benchmark::DoNotOptimize(kerning.data());
        FT_Done_Face(face);
    }
}

void NameLookupFontlib(benchmark::State& state, std::vector<std::string> files) {
    for (auto _ : state) {
        for (const std::string& f : files) {
            TTF_Font font{};
            char16_t* name = nullptr;
            if (TTF_getFileFontName(&font, f.c_str(), &name) != 1) {
                state.SkipWithError("the name lookup failed");
                return;
            }
            benchmark::DoNotOptimize(name);
            std::free(name);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(files.size()));
}

void NameLookupFreeType(benchmark::State& state, std::vector<std::string> files) {
    for (auto _ : state) {
        for (const std::string& f : files) {
            FT_Face face;
            if (FT_New_Face(g_ft, f.c_str(), 0, &face) != 0) {
                state.SkipWithError("FreeType cannot open a font");
                return;
            }
            std::u16string name = fontref::windowsName(face, 4);
            benchmark::DoNotOptimize(name.data());
            FT_Done_Face(face);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(files.size()));
}

// Console output as usual, and each fontlib/FreeType pair's ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(bool color) : ConsoleReporter(color ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // The median of repeated runs where there is one, else the (last) single run.
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                times_[name] = r.GetAdjustedRealTime();
                medians_.insert(name);
            } else if (r.run_type == Run::RT_Iteration && !medians_.count(name)) {
                times_[name] = r.GetAdjustedRealTime();
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::ostream& out = GetOutputStream();
        out << "\nfontlib time / FreeType time (below 1: the font library is faster)\n";
        for (const auto& [name, t] : times_) {
            const auto at = name.find("/fontlib/");
            if (at == std::string::npos) continue;
            std::string other = name;
            other.replace(at, 9, "/FreeType/");
            auto it = times_.find(other);
            if (it == times_.end() || it->second <= 0) continue;
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.3f", t / it->second);
            out << "  " << name.substr(0, at) << name.substr(at + 8) << ": " << buf << "\n";
        }
    }
private:
    std::map<std::string, double> times_;
    std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    if (FT_Init_FreeType(&g_ft) != 0) {
        std::fprintf(stderr, "fontlib_bench: FreeType does not start\n");
        return 1;
    }
    // The fonts of the text build, each file once.
    std::vector<BenchFont> fonts;
    auto add = [&](const std::string& label, const std::string& path, const std::string& note) {
        for (BenchFont& f : fonts)
            if (fs::exists(path) && fs::equivalent(f.path, path)) {
                f.note += (f.note.empty() ? "" : ", ") + note;
                return;
            }
        BenchFont f{label, path, {}, 0, ""};
        f.line = lineFor(path, &f.fromSample);
        if (f.line.size() != kLineLength) {
            std::fprintf(stderr, "fontlib_bench: %s (%s) maps too few characters or does not open\n", label.c_str(),
                         path.c_str());
            return;
        }
        fonts.push_back(f);
    };
    const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const char* freeSerif = "/usr/share/fonts/truetype/freefont/FreeSerif.ttf";
    if (const char* env = std::getenv("VYX_BENCH_FONT")) add("custom:" + fs::path(env).stem().string(), env, "");
    for (const auto& [label, path, package] : {std::tuple{"DejaVuSans", dejavu, "fonts-dejavu-core"},
                                               std::tuple{"FreeSerif", freeSerif, "fonts-freefont-ttf"}}) {
        if (fs::exists(path))
            add(label, path, "");
        else
            std::fprintf(stderr, "fontlib_bench: %s is not installed (%s)\n", path, package);
    }
    const std::string largest = largestInstalledTtf();
    if (!largest.empty()) add("largest:" + fs::path(largest).stem().string(), largest, "the largest TrueType font installed");

    for (const BenchFont& f : fonts) {
        benchmark::RegisterBenchmark(("TextBuild/fontlib/" + f.label).c_str(), TextBuildFontlib, f.path, f.line)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("TextBuild/FreeType/" + f.label).c_str(), TextBuildFreeType, f.path, f.line)
            ->Unit(benchmark::kMicrosecond);
    }
    const char* envDir = std::getenv("VYX_BENCH_DIR");
    const std::string dir = envDir ? envDir : "/usr/share/fonts/truetype/dejavu/";
    const std::vector<std::string> files = ttfFilesOf(dir);
    if (!files.empty()) {
        const std::string label = fs::path(dir).parent_path().filename().string() + "(" +
                                  std::to_string(files.size()) + "files)";
        benchmark::RegisterBenchmark(("NameLookup/fontlib/" + label).c_str(), NameLookupFontlib, files)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("NameLookup/FreeType/" + label).c_str(), NameLookupFreeType, files)
            ->Unit(benchmark::kMicrosecond);
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // The library lists every composite glyph on standard output (the add-in's log) and names
    // each font without "kern" on standard error; here both go to /dev/null, and the report to
    // the real standard output.
    std::fflush(stdout);
    std::fflush(stderr);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    close(null);
    std::ofstream report("/proc/self/fd/" + std::to_string(saved));
    report << "Text build fonts:\n";
    for (const BenchFont& f : fonts) {
        std::error_code ec;
        report << "  " << f.label << ": " << f.path << " (" << fs::file_size(f.path, ec) << " bytes"
               << (f.note.empty() ? "" : ", " + f.note) << "), line of " << f.fromSample
               << " characters of the sample line";
        if (f.fromSample < kLineLength) report << " and " << kLineLength - f.fromSample << " of the font's map";
        report << ": " << utf8(f.line) << "\n";
    }
    report << std::flush;
    RatioReporter reporter(isatty(saved) != 0);
    reporter.SetOutputStream(&report);
    reporter.SetErrorStream(&report);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    report.flush();
    FT_Done_FreeType(g_ft);
    return 0;
}
