// Google Benchmark: the add-in's commands through the stand-in host, in one process, each step
// what the user waits for after one button:
//
//   Rebuild        a new text line: the text data released and built again (TextEnter's work)
//   Preview        the preview of the placed line (the objects of the previous one deleted)
//   CreateDone     the Done of a create: the section filled, dimensioned and solved, the
//                  parameters written and the feature completed
//   ModifyPick     the pick of a text feature for modify: its parameters read, the text data
//                  built, its element tree and section taken and tested against the text
//   ModifyDone     the Done of a modify: the section's text entities replaced in place, solved,
//                  the feature redefined and its parameters written
//   RedefinePick   the pick for redefine (the section's base test only)
//   RedefineDone   the Done of a redefine, in insert mode
//
// and the parts that make them up, so that the add-in's own cost stands apart from the host's:
//
//   FontLibrary    the font library's share of a build (open, outlines, kerning, close)
//   Place          the placement of the built line (the text transformation)
//   SectionFill    the origin point and every entity with its dimensions added to a section,
//                  placement included (the add-in's section work with the host's adds)
//   Solve          the host's solver on that filled section alone
//   FeatureRedefine the host's completion of the feature from its tree alone
//
// The lines: the longest the add-in takes (80 characters, a pangram) in csnn.nlf, DejaVu Sans
// and FreeSerif, fonts that map every character of it; and the worst real line: the 80
// characters with the most outline points of any installed TrueType font, chosen when the
// benchmark starts and named in its output. The Done steps of the worst line also run on its
// first 10, 20 and 40 characters, and the report ends with the log-log slope of each Done over
// the number of characters (a slope of 1 is linear, 2 quadratic).
//
// Set-up between iterations (picks, the incomplete feature, the feature to edit) is not timed.
// The add-in's log goes to /dev/null (COMMANDS_BENCH_LOG=FILE keeps it, to see why a step
// failed), and so does standard error, where the font library writes the errors of the fonts
// it scans (COMMANDS_BENCH_ERR=FILE keeps it); the report goes to where standard output went.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ProToolkit.h"
#include "addtosec.h"
#include "command_steps.h"
#include "exttext.h"
#include "feattree.h"
#include "fontlib/ttf.h"
#include "host.h"
#include "model.h"
#include "status.h"
#include "transform.h"
#include "vmain.h"
#include "vy_param.h"
#include "vy_text.h"

#ifndef VYX_SOURCE_ROOT
#define VYX_SOURCE_ROOT "."
#endif

namespace {

namespace fs = std::filesystem;

// The longest line the add-in takes: 80 characters, what a string parameter holds.
const char kPangram[] = "The quick brown fox jumps over the lazy dog; PACK MY BOX WITH FIVE DOZEN LIQUOR!";
static_assert(sizeof kPangram - 1 == 80, "the line fills the text parameter");
const size_t kLineLength = 80;

struct Line {
    std::string dir;     // with its closing slash
    std::string file;
    std::u16string text;
};

std::u16string Widen(const char *s)
{
    std::u16string w;
    for (; *s != '\0'; s++)
        w.push_back((char16_t)(unsigned char)*s);
    return w;
}

std::string Utf8(const std::u16string &w)
{
    std::string out;
    for (char16_t c : w) {
        if (c < 0x80) {
            out.push_back((char)c);
        } else if (c < 0x800) {
            out.push_back((char)(0xC0 | (c >> 6)));
            out.push_back((char)(0x80 | (c & 0x3F)));
        } else {
            out.push_back((char)(0xE0 | (c >> 12)));
            out.push_back((char)(0x80 | ((c >> 6) & 0x3F)));
            out.push_back((char)(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// ---- The worst real line --------------------------------------------------------------------

struct WorstLine {
    Line line;
    long points = 0;   // outline points of its 80 characters
    bool found = false;
};

// Outline points of every glyph of a font that a character maps to, by character.
std::vector<std::pair<long, char16_t>> CharacterPoints(const std::string &path)
{
    std::vector<std::pair<long, char16_t>> out;
    TTF_Font font;
    std::memset(&font, 0, sizeof font);
    if (!TTF_initialize(&font, path.c_str()))
        return out;
    std::map<uint16_t, long> by_glyph;
    std::set<uint16_t> taken;
    for (uint32_t code = 0x21; code <= 0xFFFD; code++) {
        if (code >= 0x7F && code < 0xA0)
            continue;   // control characters
        if (code >= 0xD800 && code < 0xE000)
            continue;   // surrogates: no characters of their own
        uint16_t glyph = TTF_charToGlyph(&font, (uint16_t)code);
        if (glyph == 0 || !taken.insert(glyph).second)
            continue;   // unmapped, or a shape already counted for another character
        TTF_GlyphData g;
        std::memset(&g, 0, sizeof g);
        if (TTF_getGlyphByIndex(&font, glyph, &g) != 1)
            continue;
        long points = g.numEndPts > 0 && g.endPts != nullptr ? (long)g.endPts[g.numEndPts - 1] + 1 : 0;
        TTF_freeGlyphData(&g);
        if (points > 0)
            out.push_back({points, (char16_t)code});
    }
    TTF_done(&font);
    return out;
}

// Of every installed TrueType font, the 80 characters of different shapes with the most outline
// points; the font whose 80 have the most. Ranked by their points, the characters stand in the
// line so that its first 10 are every eighth of them, its first 20 every fourth and its first 40
// every second: each shorter line is made like the whole one, and the Done steps over 10 to 80
// characters measure how a step grows with the line, not with what its characters are.
WorstLine FindWorstLine()
{
    WorstLine worst;
    std::vector<fs::path> fonts;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator("/usr/share/fonts/truetype", ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".ttf")
            fonts.push_back(it->path());
    std::sort(fonts.begin(), fonts.end());
    for (const fs::path &path : fonts) {
        if (path.parent_path().string().size() + 1 >= sizeof fonts_dir || path.filename().string().size() >= 80)
            continue;
        auto chars = CharacterPoints(path.string());
        if (chars.size() < kLineLength)
            continue;
        std::stable_sort(chars.begin(), chars.end(), [](auto &a, auto &b) { return a.first > b.first; });
        chars.resize(kLineLength);
        long points = 0;
        for (auto &c : chars)
            points += c.first;
        if (points <= worst.points)
            continue;
        worst.line = {path.parent_path().string() + "/", path.filename().string(), {}};
        for (size_t stride : {8, 4, 2, 1})
            for (size_t rank = 0; rank < kLineLength; rank += stride)
                if (stride == 8 || rank % (2 * stride) != 0)
                    worst.line.text.push_back(chars[rank].second);
        worst.points = points;
        worst.found = true;
    }
    return worst;
}

WorstLine &Worst()
{
    static WorstLine worst = FindWorstLine();
    return worst;
}

// ---- Set-up -----------------------------------------------------------------------------------

// The font and the line; false (the benchmark skipped) when the font is not there.
bool Select(benchmark::State &state, const Line &line)
{
    const std::string path = line.dir + line.file;
    if (line.file.empty() || !fs::exists(path)) {
        state.SkipWithError((path + " is not there").c_str());
        return false;
    }
    if (!benchsteps::FontAndLine(line.dir, line.file, line.text)) {
        state.SkipWithError((path + ": the path or the line does not fit the add-in's fields").c_str());
        return false;
    }
    state.SetLabel(line.file + ", " + std::to_string(line.text.size()) + " characters");
    return true;
}

int Entities()
{
    int n = 0;
    ZOK_TextDataNumEntitiesGet(&Textdata, &n);
    return n;
}

void Counters(benchmark::State &state)
{
    state.counters["chars"] = Textdata.char_count;
    state.counters["entities"] = Entities();
}

// A fresh part, and the create up to its text menus, its text built.
bool StartCreate(benchmark::State &state)
{
    if (!benchsteps::CreateUpToText()) {
        state.SkipWithError("the create does not reach its text menus");
        return false;
    }
    if (ZOK_TextDataInit(&Textdata) != PRO_TK_NO_ERROR) {
        state.SkipWithError("the text data cannot be built");
        return false;
    }
    return true;
}

// The pick of the text feature for modify (EDIT_MODE_MODIFY) or redefine: the settings, text
// data, element tree and section read back from it.
bool PickForEdit(int mode)
{
    ZOK_TextDataDone(&Textdata);
    std::string pick = "pick VyxTEXT_id_" + std::to_string(vyx_text_feature.id) + "\n";
    vyx::host::session().load_text(pick, "commands_bench_edit.ses");
    edit_mode = mode;
    return VyxTextFeatureSelect(&vyx_text_feature, mode == EDIT_MODE_MODIFY) == 0;
}

// What a Quit of the edit releases.
void QuitEdit()
{
    ElementTreeFree();
    VyxTextFeatureUnhighlight();
    ZOK_TextDataDone(&Textdata);
}

// A complete text feature of the line, to be edited.
bool MakeFeature(benchmark::State &state, const Line &line)
{
    if (!Select(state, line) || !StartCreate(state))
        return false;
    if (IncompleteDtmCurveRedefine() != PRO_TK_NO_ERROR) {
        state.SkipWithError("the text feature cannot be made");
        return false;
    }
    ZOK_TextDataDone(&Textdata);
    return true;
}

// ---- The steps -----------------------------------------------------------------------------

void Rebuild(benchmark::State &state, const Line &line)
{
    if (!Select(state, line))
        return;
    ZOK_TextDataInit(&Textdata);
    for (auto _ : state) {
        ZOK_TextDataDone(&Textdata);
        if (ZOK_TextDataInit(&Textdata) != PRO_TK_NO_ERROR) {
            state.SkipWithError("the text data cannot be built");
            break;
        }
    }
    Counters(state);
    ZOK_TextDataDone(&Textdata);
}

void Preview(benchmark::State &state, const Line &line)
{
    if (!Select(state, line) || !StartCreate(state))
        return;
    for (auto _ : state) {
        ExtPreviewTextShow();
        if (!preview_shown) {
            state.SkipWithError("no preview");
            break;
        }
    }
    state.counters["objects"] = extobj_count;
    Counters(state);
    ExtPreviewTextDelete(PRO_B_TRUE);
    IncompleteDtmCurveDelete(PRO_B_TRUE);
    ZOK_TextDataDone(&Textdata);
}

// Times step on a create freshly brought to its text menus in every iteration; step answers
// whether it worked, and is named in the error when it did not.
template <typename Step>
void OnFreshCreate(benchmark::State &state, const Line &line, const char *what, Step step)
{
    if (!Select(state, line))
        return;
    int entities = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bool started = StartCreate(state);
        entities = Entities();
        state.ResumeTiming();
        if (!started)
            break;
        if (!step()) {
            state.SkipWithError(what);
            break;
        }
    }
    state.counters["entities"] = entities;
    ZOK_TextDataDone(&Textdata);
}

void CreateDone(benchmark::State &state, const Line &line)
{
    OnFreshCreate(state, line, "the create's Done failed", [] { return IncompleteDtmCurveRedefine() == PRO_TK_NO_ERROR; });
}

void EditPick(benchmark::State &state, const Line &line, int mode)
{
    if (!MakeFeature(state, line))
        return;
    int entities = 0;
    for (auto _ : state) {
        bool picked = PickForEdit(mode);
        state.PauseTiming();
        entities = Entities();
        QuitEdit();
        state.ResumeTiming();
        if (!picked) {
            state.SkipWithError("the text feature cannot be picked for editing");
            break;
        }
    }
    state.counters["entities"] = entities;
}

void EditDone(benchmark::State &state, const Line &line, int mode)
{
    if (!MakeFeature(state, line))
        return;
    int entities = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bool picked = PickForEdit(mode);
        entities = Entities();
        state.ResumeTiming();
        if (!picked) {
            state.SkipWithError("the text feature cannot be picked for editing");
            break;
        }
        ProError status = ZOK_SectionEntitiesReplace(section, &Textdata);
        state.PauseTiming();
        VyxTextFeatureUnhighlight();
        ZOK_TextDataDone(&Textdata);
        state.ResumeTiming();
        if (status != PRO_TK_NO_ERROR) {
            state.SkipWithError("the Done of the edit failed");
            break;
        }
    }
    state.counters["entities"] = entities;
}

void ModifyPick(benchmark::State &state, const Line &line)
{
    EditPick(state, line, EDIT_MODE_MODIFY);
}

void ModifyDone(benchmark::State &state, const Line &line)
{
    EditDone(state, line, EDIT_MODE_MODIFY);
}

void RedefinePick(benchmark::State &state, const Line &line)
{
    EditPick(state, line, EDIT_MODE_REDEFINE);
}

void RedefineDone(benchmark::State &state, const Line &line)
{
    EditDone(state, line, EDIT_MODE_REDEFINE);
}

// ---- The parts -------------------------------------------------------------------------------

void FontLibrary(benchmark::State &state, const Line &line)
{
    if (!Select(state, line))
        return;
    const std::string path = line.dir + line.file;
    static TTF_GlyphData glyphs[VY_MAX_CHARS];
    const size_t n = line.text.size();
    for (auto _ : state) {
        TTF_Font ttf;
        std::memset(&ttf, 0, sizeof ttf);
        if (!TTF_initialize(&ttf, path.c_str())) {
            state.SkipWithError("the font does not open");
            break;
        }
        benchmark::DoNotOptimize(TTF_getCharHeight(&ttf));
        for (size_t i = 0; i < n; i++) {
            std::memset(&glyphs[i], 0, sizeof glyphs[i]);
            TTF_getGlyphOutline(&ttf, line.text[i], &glyphs[i]);
            if (i > 0)
                benchmark::DoNotOptimize(TTF_getKerning(&ttf, line.text[i - 1], line.text[i]));
        }
        for (size_t i = 0; i < n; i++)
            TTF_freeGlyphData(&glyphs[i]);
        TTF_done(&ttf);
    }
    state.counters["chars"] = static_cast<double>(n);
}

void Place(benchmark::State &state, const Line &line)
{
    if (!Select(state, line))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        ZOK_TextDataDone(&Textdata);
        bool built = ZOK_TextDataInit(&Textdata) == PRO_TK_NO_ERROR;
        transform.size = 10;
        state.ResumeTiming();
        if (!built) {
            state.SkipWithError("the text data cannot be built");
            break;
        }
        ZOK_TextDataTransform(&Textdata);
    }
    Counters(state);
    ZOK_TextDataDone(&Textdata);
}

// The origin point and the entities of a placed line added to the incomplete feature's section,
// as the create's Done does before it solves.
void FillSection()
{
    SectionEntData ent2D = {};
    ZOK_SectionAddOrigin(section, origin_in_sketch, ref2_id, ref1_id, &ent2D.origin_id);
    ent2D.origin[0] = origin_in_sketch[0];
    ent2D.origin[1] = origin_in_sketch[1];
    ZOK_AddSectionEntity(section, &Textdata, &ent2D);
}

void SectionFill(benchmark::State &state, const Line &line)
{
    OnFreshCreate(state, line, "the section cannot be filled", [&state] {
        FillSection();
        state.PauseTiming();
        IncompleteDtmCurveDelete(PRO_B_TRUE);
        state.ResumeTiming();
        return true;
    });
}

void Solve(benchmark::State &state, const Line &line)
{
    if (!Select(state, line) || !StartCreate(state))
        return;
    FillSection();
    for (auto _ : state) {
        ProWSecerror errors = nullptr;
        ProSecerrorAlloc(&errors);
        ProSectionEpsilonSet(section, SECTION_EPS);
        ProError status = ProSectionSolve(section, &errors);
        ProSecerrorFree(&errors);
        if (status != PRO_TK_NO_ERROR) {
            state.SkipWithError("the section does not solve");
            break;
        }
    }
    Counters(state);
    IncompleteDtmCurveDelete(PRO_B_TRUE);
    ZOK_TextDataDone(&Textdata);
}

// The host's completion of a filled and solved section: ProFeatureRedefine on the create's tree.
void FeatureRedefine(benchmark::State &state, const Line &line)
{
    OnFreshCreate(state, line, "the host does not complete the feature", [&state] {
        state.PauseTiming();
        FillSection();
        ZOK_SectionSolve(section);
        elem.parent = tree_section_elem;
        elem.id = ELEM_SECTION;
        elem.value_data.type = PRO_VALUE_TYPE_POINTER;
        elem.value_data.v.p = section;
        ZOK_ElemAdd(&elem);
        state.ResumeTiming();
        ProFeatureCreateOptions opts[] = {PRO_FEAT_CR_DEFINE_MISS_ELEMS};
        ProErrorlist errors;
        ProError status = ProFeatureRedefine(nullptr, &vyx_text_feature, elem.tree, opts, 1, &errors);
        state.PauseTiming();
        ProElementFree(&elem.tree);
        state.ResumeTiming();
        return status == PRO_TK_NO_ERROR;
    });
}

// ---- Registration and the slopes ----------------------------------------------------------

typedef void (*Step)(benchmark::State &, const Line &);

struct NamedStep {
    const char *name;
    Step step;
};

const NamedStep kSteps[] = {
    {"Rebuild", Rebuild},         {"Preview", Preview},           {"CreateDone", CreateDone},
    {"ModifyPick", ModifyPick},   {"ModifyDone", ModifyDone},     {"RedefinePick", RedefinePick},
    {"RedefineDone", RedefineDone}, {"FontLibrary", FontLibrary}, {"Place", Place},
    {"SectionFill", SectionFill}, {"Solve", Solve},               {"FeatureRedefine", FeatureRedefine},
};

const NamedStep kDoneSteps[] = {
    {"CreateDone", CreateDone},
    {"ModifyDone", ModifyDone},
    {"RedefineDone", RedefineDone},
};

const size_t kSlopeLengths[] = {10, 20, 40};
const bool kAllSteps = std::getenv("CB_ALL") != nullptr;   // and the whole line of 80

// Every benchmark's time as it is reported, by name: the median of its repetitions when it is
// repeated (--benchmark_repetitions), else its one run.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    explicit CollectingReporter(OutputOptions options) : benchmark::ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                times[name] = run.GetAdjustedRealTime();
        }
        benchmark::ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Times() const
    {
        std::map<std::string, double> all = times;
        for (auto &m : medians)
            all[m.first] = m.second;
        return all;
    }

private:
    std::map<std::string, double> times, medians;
};

void Register(const std::string &name, Step step, const Line &line)
{
    benchmark::RegisterBenchmark(name.c_str(), [step, line](benchmark::State &state) { step(state, line); })
        ->Unit(benchmark::kMicrosecond);
}

// The log-log slopes of each Done of the worst line over its length: between each length and
// the next, and the least-squares line through all of them.
void ReportSlopes(std::ostream &out, const std::map<std::string, double> &times)
{
    std::vector<size_t> lengths(std::begin(kSlopeLengths), std::end(kSlopeLengths));
    lengths.push_back(kLineLength);
    out << "\nLog-log slope of each Done of the worst line over its number of characters:\n";
    for (const NamedStep &done : kDoneSteps) {
        std::vector<std::pair<double, double>> points;   // log characters, log time
        std::string row = std::string("  ") + done.name + ":";
        for (size_t n : lengths) {
            auto it = times.find(std::string(done.name) + "/worst_line/" + std::to_string(n));
            if (it == times.end() || !(it->second > 0))
                continue;
            char cell[64];
            std::snprintf(cell, sizeof cell, " %zu: %.0f us", n, it->second);
            row += cell;
            points.push_back({std::log((double)n), std::log(it->second)});
        }
        for (size_t k = 1; k < points.size(); k++) {
            double slope = (points[k].second - points[k - 1].second) / (points[k].first - points[k - 1].first);
            char cell[64];
            std::snprintf(cell, sizeof cell, "%s%.0f-%.0f: %.2f", k == 1 ? ";  slopes " : ", ",
                          std::exp(points[k - 1].first), std::exp(points[k].first), slope);
            row += cell;
        }
        if (points.size() >= 2) {
            double mx = 0, my = 0;
            for (auto &p : points) {
                mx += p.first;
                my += p.second;
            }
            mx /= (double)points.size();
            my /= (double)points.size();
            double sxy = 0, sxx = 0;
            for (auto &p : points) {
                sxy += (p.first - mx) * (p.second - my);
                sxx += (p.first - mx) * (p.first - mx);
            }
            char cell[64];
            std::snprintf(cell, sizeof cell, "; fit %.2f", sxy / sxx);
            row += cell;
        }
        out << row << "\n";
    }
}

// Standard output and standard error go aside (to /dev/null, or the file named by the
// variable); the descriptor of where the stream went before is returned.
int SetAside(int fd, const char *variable)
{
    std::fflush(fd == 1 ? stdout : stderr);
    int kept = dup(fd);
    const char *file = std::getenv(variable);
    int aside = open(file != nullptr ? file : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (aside >= 0) {
        dup2(aside, fd);
        close(aside);
    }
    return kept;
}

}  // namespace

int main(int argc, char **argv)
{
    const int report_fd = SetAside(1, "COMMANDS_BENCH_LOG");
    const int error_fd = SetAside(2, "COMMANDS_BENCH_ERR");
    std::ofstream report("/dev/fd/" + std::to_string(report_fd));
    std::ofstream errors("/dev/fd/" + std::to_string(error_fd));

    vyx::host::reset();
    const std::string text = std::string(VYX_SOURCE_ROOT) + "/text/usascii";
    vyxtk_directories_set(text.c_str(), (text + "/menus").c_str());
    TextInitDefaults();
    SetTransform(nullptr, TRANSFORM_RESET);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const std::vector<std::pair<std::string, Line>> lines = {
        {"csnn_nlf", {VYX_SOURCE_ROOT "/fonts/", "csnn.nlf", Widen(kPangram)}},
        {"dejavu_sans", {"/usr/share/fonts/truetype/dejavu/", "DejaVuSans.ttf", Widen(kPangram)}},
        {"freeserif", {"/usr/share/fonts/truetype/freefont/", "FreeSerif.ttf", Widen(kPangram)}},
    };
    const WorstLine &worst = Worst();
    if (worst.found)
        report << "Worst real line: " << worst.line.file << " (" << worst.line.dir << "), " << worst.line.text.size()
               << " characters of " << worst.points << " outline points: " << Utf8(worst.line.text) << "\n";
    else
        report << "Worst real line: no installed TrueType font maps 80 characters\n";

    for (const NamedStep &s : kSteps) {
        for (auto &l : lines)
            Register(std::string(s.name) + "/" + l.first, s.step, l.second);
        if (worst.found)
            Register(std::string(s.name) + "/worst_line/" + std::to_string(kLineLength), s.step, worst.line);
    }
    if (worst.found)
        for (const NamedStep &d : kDoneSteps)
            for (size_t n : kSlopeLengths) {
                Line part = worst.line;
                part.text.resize(n);
                Register(std::string(d.name) + "/worst_line/" + std::to_string(n), d.step, part);
            }

    CollectingReporter console(isatty(report_fd) ? benchmark::ConsoleReporter::OO_Defaults
                                                 : benchmark::ConsoleReporter::OO_Tabular);
    console.SetOutputStream(&report);
    console.SetErrorStream(&errors);
    benchmark::RunSpecifiedBenchmarks(&console);
    if (worst.found)
        ReportSlopes(report, console.Times());
    benchmark::Shutdown();
    report.flush();
    errors.flush();
    close(report_fd);
    close(error_fd);
    return 0;
}
