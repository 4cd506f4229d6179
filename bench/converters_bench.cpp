// Google Benchmark: conversion and simplification of every glyph of a font into sketch
// entities, as the text data runs it (outline cleaned first, a fresh host array per glyph,
// the entities freed afterwards). The outlines are read and cleaned before timing.
//
// Counters: glyphs (with an outline), entities per glyph, and time per glyph. BM_BigGlyph: one
// synthetic glyph of 256 to 65535 points of each shape, with the fitted growth. The converters'
// log goes to /dev/null (it is written all the same, as the add-in writes its log file); the
// report goes to the terminal.

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bspline.h"
#include "glyph_outlines.h"
#include "log_aside_main.h"

#ifndef VYX_SOURCE_ROOT
#define VYX_SOURCE_ROOT "."
#endif

namespace {

using bench_glyphs::Outline;

// Converts one outline into a fresh host array and frees what was made; the entity count.
long ConvertOnce(Outline &o, bool truetype)
{
    ProArray array = nullptr;
    ProArrayAlloc(0, sizeof(P_Pro2dEntdef), 1, &array);
    if (truetype)
        TTF_GlyphData_to_Pro2dEntdefArray(o.g(), B_SPLINE_PRESNOST, &array);
    else
        LineF_GlyphData_to_Pro2dEntdefArray(o.g(), B_SPLINE_PRESNOST, &array);
    int n = 0;
    ProArraySizeGet(array, &n);
    for (int i = 0; i < n; i++)
        ZOK_Pro2dEntdefFree(((P_Pro2dEntdef *)array)[i]);
    ProArrayFree(&array);
    return n;
}

void ConvertFont(benchmark::State &state, const std::string &path, bool truetype)
{
    std::vector<Outline> glyphs = bench_glyphs::FontOutlines(path, truetype);
    if (glyphs.empty()) {
        state.SkipWithError((path + " is not there").c_str());
        return;
    }
    long entities = 0;
    for (auto _ : state) {
        entities = 0;
        for (auto &o : glyphs)
            entities += ConvertOnce(o, truetype);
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

// One big synthetic glyph of n points, n from 256 to 65535: the conversion must grow as n or
// n log n (the fitted complexity is printed after each shape's runs).
void ConvertSynthetic(benchmark::State &state, int shape)
{
    const int n = (int)state.range(0);
    Outline o = bench_glyphs::Synthetic(shape, n);
    const bool truetype = bench_glyphs::ShapeIsTrueType(shape);
    long entities = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(entities = ConvertOnce(o, truetype));
    state.counters["points"] = (double)o.points.size();
    state.counters["entities"] = (double)entities;
    state.SetComplexityN(n);
}

void RegisterSynthetic()
{
    for (int shape = bench_glyphs::LINE_RUN; shape <= bench_glyphs::TRUETYPE_RING; shape++)
        benchmark::RegisterBenchmark((std::string("BM_BigGlyph/") + bench_glyphs::ShapeName(shape)).c_str(),
                                     ConvertSynthetic, shape)
            ->RangeMultiplier(4)
            ->Range(256, 65535)
            ->Unit(benchmark::kMillisecond)
            ->Complexity();
}

}  // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksWithLogAside(argc, argv, RegisterSynthetic);
}
