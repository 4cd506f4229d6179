// hostile_bench: the hostile fonts (tests/hostile/hostile_fonts.h), each put into a fonts
// directory of its own as a user would, and a create of a text in each through the stand-in
// host: one character, two and the longest line (80). For each it times the build of the text
// data (the new text line) and the create's Done (the section filled, solved and the feature
// completed), then saves the model and loads it again. The generous bounds that every case must
// keep:
//
//   - one character: built and created in under 1 s;
//   - a line of two or 80 characters: refused, or built and created, in under 10 s;
//   - the model is saved and loads again, or the save is refused: never a file that the host
//     cannot read back.
//
// It prints one row per case and exits with 1 when a case breaks a bound. `--case FONT:N` runs
// one case alone (FONT a file name such as zigzag.ttf); `--no-bounds` reports without judging
// (a quick run that shows the program works). The add-in's log and standard error go to
// /dev/null (HOSTILE_BENCH_LOG=FILE keeps the log).

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

const int kLengths[] = {1, 2, 80};
const double kGlyphBound = 1.0;   // seconds, for one character
const double kLineBound = 10.0;   // seconds, for a line

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Outcome {
    std::string text;   // what happened, for the row
    bool ok = true;     // within the bounds
};

int Entities()
{
    int n = 0;
    ZOK_TextDataNumEntitiesGet(&Textdata, &n);
    return n;
}

// One case: the text of n times 'A' in the font (written into dir), created; its model saved
// into dir and loaded again.
Outcome RunCase(const hostile::Font &font, int n, const fs::path &dir, bool bounds, std::FILE *report)
{
    Outcome out;
    const fs::path fonts = dir / "fonts";
    fs::create_directories(fonts);
    {
        std::ofstream f(fonts / font.file, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char *>(font.bytes.data()), static_cast<std::streamsize>(font.bytes.size()));
    }
    if (!benchsteps::FontAndLine(fonts.string() + "/", font.file, std::u16string(static_cast<size_t>(n), u'A')) ||
        !benchsteps::CreateUpToText()) {
        std::fprintf(report, "%-14s %3d  the create does not reach its text\n", font.file.c_str(), n);
        out.ok = false;
        return out;
    }

    auto start = std::chrono::steady_clock::now();
    ProError built = ZOK_TextDataInit(&Textdata);
    const double build_s = Seconds(start);
    const int entities = Entities();
    double done_s = 0.0;
    std::string what;
    bool created = false;
    if (built == PRO_TK_NO_ERROR && entities > 0) {
        auto done = std::chrono::steady_clock::now();
        created = IncompleteDtmCurveRedefine() == PRO_TK_NO_ERROR;
        done_s = Seconds(done);
        what = created ? "created, " + std::to_string(entities) + " entities" : "Done failed";
    } else {
        what = built == PRO_TK_NO_ERROR ? "no entities" : "refused (status " + std::to_string(built) + ")";
        IncompleteDtmCurveDelete(PRO_B_TRUE);
    }
    ZOK_TextDataDone(&Textdata);
    const double total = build_s + done_s;

    // The model goes to a file and comes back, or the save is refused.
    const std::string path = (dir / "model.json").string();
    std::remove(path.c_str());
    std::string error;
    auto save = std::chrono::steady_clock::now();
    bool saved = vyx::host::save_model(*vyx::host::current_model(), path, error);
    const double save_s = Seconds(save);
    std::string file;
    bool file_ok = true;
    if (saved) {
        std::error_code ec;
        const auto bytes = fs::file_size(path, ec);
        std::string load_error;
        bool loaded = vyx::host::load_model(path, load_error);
        file = "saved " + std::to_string(bytes >> 20) + " MiB, " + (loaded ? "loads again" : "DOES NOT LOAD AGAIN");
        file_ok = loaded;
    } else {
        file = fs::exists(path) ? "save refused, BUT A FILE WAS WRITTEN" : "save refused";
        file_ok = !fs::exists(path);
        const size_t at = error.find("not written: ");
        file += " (" + (at != std::string::npos ? error.substr(at + 13) : error) + ")";
    }
    std::remove(path.c_str());

    const double bound = n == 1 ? kGlyphBound : kLineBound;
    out.ok = !bounds || (total < bound && file_ok && (created || built != PRO_TK_NO_ERROR));
    char row[512];
    std::snprintf(row, sizeof row, "%-14s %3d  build %8.3f s  Done %8.3f s  total %8.3f s (bound %4.1f s)  %-28s  save %7.3f s: %s%s",
                  font.file.c_str(), n, build_s, done_s, total, bound, what.c_str(), save_s, file.c_str(),
                  !bounds ? "" : out.ok ? "  ok" : "  OVER THE BOUND");
    out.text = row;
    std::fprintf(report, "%s\n", row);
    std::fflush(report);
    return out;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string only;
    bool bounds = true;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--case") == 0 && i + 1 < argc)
            only = argv[++i];
        else if (std::strcmp(argv[i], "--no-bounds") == 0)
            bounds = false;
        else {
            std::fprintf(stderr, "usage: %s [--case FONT:N] [--no-bounds]\n", argv[0]);
            return 2;
        }
    }

    // The report to where standard output went; the add-in's log and standard error aside.
    std::FILE *report = benchsteps::ReportAsideStart(std::getenv("HOSTILE_BENCH_LOG"));
    if (report == nullptr)
        return 2;

    char scratch[] = "/tmp/hostile_bench_XXXXXX";
    if (mkdtemp(scratch) == nullptr) {
        std::fprintf(report, "no scratch directory\n");
        return 2;
    }
    int failed = 0, run = 0;
    for (const hostile::Font &font : hostile::Fonts()) {
        for (int n : kLengths) {
            if (!only.empty() && only != font.file + ":" + std::to_string(n))
                continue;
            const fs::path dir = fs::path(scratch) / (font.file + "-" + std::to_string(n));
            if (!RunCase(font, n, dir, bounds, report).ok)
                failed++;
            run++;
        }
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    if (run == 0)
        std::fprintf(report, "no case %s\n", only.c_str());
    else if (bounds)
        std::fprintf(report, "%d of %d cases within the bounds\n", run - failed, run);
    std::fclose(report);
    return run == 0 ? 2 : failed > 0 ? 1 : 0;
}
