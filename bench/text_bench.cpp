// Google Benchmark: the text data of a whole line (the longest the text line takes, 99
// characters) built from a font (open, outlines, clean-up, conversion, simplification), the
// font library's share of that build (the same font-library calls alone), and the placement of
// the built line straight, on a circle and deformed onto it, in DejaVu Sans and in csnn.nlf.
//
// The add-in's log goes to /dev/null (it is written all the same, as the add-in writes its log
// file); the report goes to where standard output went.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "ProToolkit.h"
#include "fontlib/ttf.h"
#include "log_aside_main.h"
#include "host.h"
#include "status.h"
#include "transform.h"
#include "vy_text.h"

#ifndef VYX_SOURCE_ROOT
#define VYX_SOURCE_ROOT "."
#endif

namespace {

const char kLine[] =
    "The quick brown fox jumps over the lazy dog; PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS! 0123456789 ?%";

struct FontChoice {
    const char *dir;
    const char *file;
};
const FontChoice kDejaVu = {"/usr/share/fonts/truetype/dejavu/", "DejaVuSans.ttf"};
const FontChoice kCsnn = {VYX_SOURCE_ROOT "/fonts/", "csnn.nlf"};

bool Select(benchmark::State &state, const FontChoice &font)
{
    std::string path = std::string(font.dir) + font.file;
    if (!std::filesystem::exists(path)) {
        state.SkipWithError((path + " is not there").c_str());
        return false;
    }
    std::snprintf(fonts_dir, sizeof fonts_dir, "%s", font.dir);
    std::snprintf(TTF_s_f.file, sizeof TTF_s_f.file, "%s", font.file);
    ProStringToWstring(TTF_s_f.str, kLine);
    std::memset(&transform, 0, sizeof transform);
    transform.size = 5;
    return true;
}

int Entities()
{
    int n = 0;
    ZOK_TextDataNumEntitiesGet(&Textdata, &n);
    return n;
}

void Counters(benchmark::State &state, int chars, int entities)
{
    state.counters["chars"] = chars;
    state.counters["entities"] = entities;
    state.counters["per_char"] = benchmark::Counter(static_cast<double>(state.iterations()) * chars,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The whole build of the text data; the release between builds is not timed.
void Build(benchmark::State &state, const FontChoice &font)
{
    if (!Select(state, font))
        return;
    int chars = 0, entities = 0;
    for (auto _ : state) {
        if (ZOK_TextDataInit(&Textdata) != PRO_TK_NO_ERROR) {
            state.SkipWithError("the text data cannot be built");
            break;
        }
        state.PauseTiming();
        chars = Textdata.char_count;
        entities = Entities();
        ZOK_TextDataDone(&Textdata);
        state.ResumeTiming();
    }
    Counters(state, chars, entities);
}

// The font library's share of a build: the open, the capital height, one outline and one
// kerning value per character, the release of the outlines and the close.
void FontLibrary(benchmark::State &state, const FontChoice &font)
{
    if (!Select(state, font))
        return;
    const std::string path = std::string(font.dir) + font.file;
    const size_t n = std::strlen(kLine) < VY_MAX_LINE_LEN - 1 ? std::strlen(kLine) : VY_MAX_LINE_LEN - 1;
    static TTF_GlyphData glyphs[VY_MAX_CHARS];
    for (auto _ : state) {
        TTF_Font f;
        std::memset(&f, 0, sizeof f);
        if (!TTF_initialize(&f, path.c_str())) {
            state.SkipWithError("the font does not open");
            break;
        }
        benchmark::DoNotOptimize(TTF_getCharHeight(&f));
        for (size_t i = 0; i < n; i++) {
            std::memset(&glyphs[i], 0, sizeof glyphs[i]);
            TTF_getGlyphOutline(&f, (uint16_t)kLine[i], &glyphs[i]);
            if (i > 0)
                benchmark::DoNotOptimize(TTF_getKerning(&f, (uint16_t)kLine[i - 1], (uint16_t)kLine[i]));
        }
        for (size_t i = 0; i < n; i++)
            TTF_freeGlyphData(&glyphs[i]);
        TTF_done(&f);
    }
    Counters(state, (int)n, 0);
}

// The placement of the built line in place; every iteration places a fresh build (not timed).
void Place(benchmark::State &state, const FontChoice &font, double radius, int deform)
{
    if (!Select(state, font))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        ZOK_TextDataDone(&Textdata);
        if (ZOK_TextDataInit(&Textdata) != PRO_TK_NO_ERROR) {
            state.SkipWithError("the text data cannot be built");
            break;
        }
        transform.radius = radius;
        transform.deform = deform;  // after the build: a line font switches it off
        Textdata.justify = TEXT_JUSTIFY_CENTER;
        state.ResumeTiming();
        ZOK_TextDataTransform(&Textdata);
    }
    Counters(state, Textdata.char_count, Entities());
    ZOK_TextDataDone(&Textdata);
}

BENCHMARK_CAPTURE(Build, dejavu_sans, kDejaVu)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FontLibrary, dejavu_sans, kDejaVu)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Build, csnn_nlf, kCsnn)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FontLibrary, csnn_nlf, kCsnn)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Place, dejavu_straight, kDejaVu, 0.0, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Place, dejavu_circle, kDejaVu, 400.0, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Place, dejavu_deformed, kDejaVu, 400.0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Place, csnn_straight, kCsnn, 0.0, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Place, csnn_circle, kCsnn, 400.0, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Place, csnn_deformed, kCsnn, 400.0, 1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksWithLogAside(argc, argv, [] {
        vyx::host::reset();
        TextInitDefaults();
    });
}
