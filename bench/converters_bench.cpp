// Google Benchmark: conversion and simplification of every glyph of a font into sketch
// entities, as the text data runs it (outline cleaned first, a fresh host array per glyph,
// the entities freed afterwards). The outlines are read and cleaned before timing.
//
// Counters: glyphs (with an outline), entities per glyph, and time per glyph. The converters'
// log goes to /dev/null (it is written all the same, as the add-in writes its log file); the
// report goes to the terminal.

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bspline.h"
#include "fontlib/ttf.h"
#include "log_aside_main.h"
#include "vy_text.h"

#ifndef VYX_SOURCE_ROOT
#define VYX_SOURCE_ROOT "."
#endif

namespace {

struct Outline {
    std::vector<int32_t> ends;
    std::vector<TTF_POINT> points;
    TTF_GlyphData glyph{};
    TTF_GlyphData *g()
    {
        glyph.numEndPts = (int32_t)ends.size();
        glyph.endPts = ends.data();
        glyph.points = points.data();
        return &glyph;
    }
};

// Every glyph of the font that has an outline, cleaned for its font kind.
std::vector<Outline> LoadFont(const std::string &path, bool truetype)
{
    std::vector<Outline> list;
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return list;
    TTF_Font font{};
    if (!TTF_initialize(&font, path.c_str()))
        return list;
    const int n = TTF_getNumGlyphs(&font);
    for (int i = 0; i < n; i++) {
        TTF_GlyphData raw{};
        if (!TTF_getGlyphByIndex(&font, (uint16_t)i, &raw))
            continue;
        if (raw.numEndPts > 0) {
            Outline o;
            o.glyph = raw;
            o.ends.assign(raw.endPts, raw.endPts + raw.numEndPts);
            o.points.assign(raw.points, raw.points + raw.endPts[raw.numEndPts - 1] + 1);
            if (truetype)
                TTFOutlineClean(o.g());
            else
                LineFontOutlineClean(o.g());
            o.ends.resize(o.glyph.numEndPts);
            if (!o.ends.empty())
                list.push_back(std::move(o));
        }
        TTF_freeGlyphData(&raw);
    }
    TTF_done(&font);
    return list;
}

void ConvertFont(benchmark::State &state, const std::string &path, bool truetype)
{
    std::vector<Outline> glyphs = LoadFont(path, truetype);
    if (glyphs.empty()) {
        state.SkipWithError((path + " is not there").c_str());
        return;
    }
    long entities = 0;
    for (auto _ : state) {
        entities = 0;
        for (auto &o : glyphs) {
            ProArray array = nullptr;
            ProArrayAlloc(0, sizeof(P_Pro2dEntdef), 1, &array);
            if (truetype)
                TTF_GlyphData_to_Pro2dEntdefArray(o.g(), B_SPLINE_PRESNOST, &array);
            else
                LineF_GlyphData_to_Pro2dEntdefArray(o.g(), B_SPLINE_PRESNOST, &array);
            int n = 0;
            ProArraySizeGet(array, &n);
            entities += n;
            for (int i = 0; i < n; i++)
                ZOK_Pro2dEntdefFree(((P_Pro2dEntdef *)array)[i]);
            ProArrayFree(&array);
        }
        benchmark::DoNotOptimize(entities);
    }
    const double count = (double)glyphs.size();
    state.counters["glyphs"] = count;
    state.counters["entities_per_glyph"] = (double)entities / count;
    state.counters["time_per_glyph"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DejaVuSans(benchmark::State &state)
{
    ConvertFont(state, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", true);
}
BENCHMARK(BM_DejaVuSans)->Unit(benchmark::kMillisecond);

void BM_Csnn(benchmark::State &state)
{
    ConvertFont(state, std::string(VYX_SOURCE_ROOT) + "/fonts/csnn.nlf", false);
}
BENCHMARK(BM_Csnn)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksWithLogAside(argc, argv);
}
