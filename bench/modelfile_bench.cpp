// modelfile_bench: the model file's write and read at growing sizes, to see that each is linear
// in the file. Each model is a text feature made as a user makes one: a character whose glyph is
// one zigzag contour (tests/hostile/hostile_fonts.h), of 8,191, 16,383, 32,767 and 65,535
// points, created through the stand-in host: a section of as many lines, a model file of about
// 5.5, 11, 22 and 44 MiB. For each size it times, best of a few runs:
//
//   write       model_to_text, the model as the text of its file
//   read        model_from_text, the text checked and read back into a model
//   save        save_model: the write, the check that `model load` reads it, the file written
//   load        load_model: the file read and the model installed
//
// and, side by side, the JSON library alone on the same text, as references: "parse" the plain
// parse into a document, "parse+cb" the parse with a callback that keeps every value (the
// library's callback parser, which scans the parent for discarded values at each object's end).
// It ends with the log-log slope of each column from the smallest size to the largest (1 is
// linear, 2 quadratic).
//
// `--quick` runs two small sizes once (a run that shows the program works; its figures mean
// nothing); `--repeat N` sets the runs per figure (3). The add-in's log and standard error go to
// /dev/null.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ProToolkit.h"
#include "command_steps.h"
#include "feattree.h"
#include "hostile_fonts.h"
#include "host.h"
#include "model.h"
#include "modelfile.h"
#include "transform.h"
#include "vmain.h"
#include "vy_text.h"

#ifndef VYX_SOURCE_ROOT
#define VYX_SOURCE_ROOT "."
#endif

namespace {

namespace fs = std::filesystem;

// The columns of the report, in order.
const char *const kColumns[] = {"write", "read", "save", "load", "parse", "parse+cb"};
const int kColumnCount = sizeof kColumns / sizeof kColumns[0];

// The best time of runs calls of step, in seconds.
double Best(int runs, const std::function<void()> &step)
{
    double best = 1e30;
    for (int k = 0; k < runs; k++) {
        auto start = std::chrono::steady_clock::now();
        step();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

struct Row {
    int points = 0;
    size_t bytes = 0;
    double seconds[kColumnCount] = {};
    bool ok = false;
};

// A text of one character whose glyph is a zigzag of the given points, created in a fresh part
// from a font written into dir; false when the create does not complete.
bool CreateZigzagText(int points, const fs::path &dir)
{
    const fs::path fonts = dir / "fonts";
    fs::create_directories(fonts);
    const std::string file = "zigzag" + std::to_string(points) + ".ttf";
    const std::vector<uint8_t> font =
        hostile::OneGlyphFont(sfnt::simpleGlyph({hostile::Zigzag(points, -(points / 2), 100)}));
    {
        std::ofstream f(fonts / file, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char *>(font.data()), static_cast<std::streamsize>(font.size()));
    }
    if (!benchsteps::FontAndLine(fonts.string() + "/", file, u"A") || !benchsteps::CreateUpToText())
        return false;
    bool created = ZOK_TextDataInit(&Textdata) == PRO_TK_NO_ERROR && IncompleteDtmCurveRedefine() == PRO_TK_NO_ERROR;
    ZOK_TextDataDone(&Textdata);
    return created;
}

Row Measure(int points, const fs::path &dir, int runs, std::FILE *report)
{
    Row row;
    row.points = points;
    if (!CreateZigzagText(points, dir)) {
        std::fprintf(report, "%6d points: the create does not complete\n", points);
        return row;
    }
    const std::string text = vyx::host::model_to_text(*vyx::host::current_model());
    row.bytes = text.size();
    const std::string path = (dir / "model.json").string();
    bool ok = true;
    double *s = row.seconds;
    s[0] = Best(runs, [&] { ok &= vyx::host::model_to_text(*vyx::host::current_model()) == text; });
    s[1] = Best(runs, [&] {
        std::string error;
        ok &= vyx::host::model_from_text(text, path, error) != nullptr;
    });
    s[2] = Best(runs, [&] {
        std::string error;
        ok &= vyx::host::save_model(*vyx::host::current_model(), path, error);
    });
    s[3] = Best(runs, [&] {
        std::string error;
        ok &= vyx::host::load_model(path, error);
    });
    s[4] = Best(runs, [&] { ok &= nlohmann::json::parse(text).is_object(); });
    s[5] = Best(runs, [&] {
        nlohmann::json::parser_callback_t keep = [](int, nlohmann::json::parse_event_t, nlohmann::json &) { return true; };
        ok &= nlohmann::json::parse(text, keep).is_object();
    });
    std::remove(path.c_str());
    row.ok = ok;
    std::fprintf(report, "%6d  %7.2f", points, static_cast<double>(row.bytes) / (1 << 20));
    for (double t : row.seconds)
        std::fprintf(report, "  %8.3f", t);
    std::fprintf(report, "%s\n", ok ? "" : "  FAILED");
    std::fflush(report);
    return row;
}

}  // namespace

int main(int argc, char **argv)
{
    bool quick = false;
    int runs = 3;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0)
            runs = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: %s [--quick] [--repeat N]\n", argv[0]);
            return 2;
        }
    }
    const std::vector<int> sizes = quick ? std::vector<int>{255, 511} : std::vector<int>{8191, 16383, 32767, 65535};
    if (quick)
        runs = 1;

    // The report to where standard output went; the add-in's log and standard error aside.
    std::FILE *report = benchsteps::ReportAsideStart(nullptr);
    if (report == nullptr)
        return 2;

    char scratch[] = "/tmp/modelfile_bench_XXXXXX";
    if (mkdtemp(scratch) == nullptr) {
        std::fprintf(report, "no scratch directory\n");
        return 2;
    }
    std::fprintf(report, "seconds, best of %d\n%6s  %7s", runs, "points", "MiB");
    for (const char *c : kColumns)
        std::fprintf(report, "  %8s", c);
    std::fprintf(report, "\n");
    std::vector<Row> rows;
    bool failed = false;
    for (int points : sizes) {
        rows.push_back(Measure(points, fs::path(scratch), runs, report));
        failed |= !rows.back().ok;
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    if (failed) {
        std::fclose(report);
        return 1;
    }
    const Row &first = rows.front(), &last = rows.back();
    std::fprintf(report, "%-15s", "slope");
    const double size_ratio = std::log(static_cast<double>(last.bytes) / static_cast<double>(first.bytes));
    for (int c = 0; c < kColumnCount; c++)
        std::fprintf(report, "  %8.2f", std::log(last.seconds[c] / first.seconds[c]) / size_ratio);
    std::fprintf(report, "\n");
    std::fclose(report);
    return 0;
}
