// Google Benchmark: the add-in's commands through the stand-in host, in one process, for the
// longest line the add-in takes (80 characters) in csnn.nlf, in DejaVu Sans and in the largest TrueType font installed
// on the machine (named in the output). Each step is what the user waits for after one button:
//
//   Rebuild        a new text line: the text data released and built again (TextEnter's work)
//   Preview        the preview of the placed line (the objects of the previous one deleted)
//   CreateDone     the Done of a create: the section filled, dimensioned and solved, the
//                  parameters written and the feature completed
//   ModifyDone     the Done of a modify: the section's text entities replaced in place, solved,
//                  the feature redefined and its parameters written
//   RedefineDone   the same in insert mode, as the Done of a redefine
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
// The build's conversion is Rebuild less FontLibrary. Set-up between iterations (picks, the
// incomplete feature, the selection of the feature to edit) is not timed. The add-in's log goes
// to /dev/null; the report to where standard output went.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "ProToolkit.h"
#include "addtosec.h"
#include "exttext.h"
#include "feattree.h"
#include "fontlib/ttf.h"
#include "host.h"
#include "model.h"
#include "log_aside_main.h"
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
const char kLine[] = "The quick brown fox jumps over the lazy dog; PACK MY BOX WITH FIVE DOZEN LIQUOR!";
static_assert(sizeof kLine - 1 == 80, "the line fills the text parameter");

struct FontChoice {
    std::string dir;   // with its closing slash
    std::string file;
};

FontChoice Csnn()
{
    return {VYX_SOURCE_ROOT "/fonts/", "csnn.nlf"};
}

FontChoice DejaVu()
{
    return {"/usr/share/fonts/truetype/dejavu/", "DejaVuSans.ttf"};
}

// The largest *.ttf below /usr/share/fonts/truetype.
FontChoice Largest()
{
    static FontChoice largest = [] {
        FontChoice best;
        std::uintmax_t best_size = 0;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator("/usr/share/fonts/truetype", ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().extension() != ".ttf")
                continue;
            std::uintmax_t size = fs::file_size(it->path(), ec);
            if (!ec && size > best_size) {
                best_size = size;
                best = {it->path().parent_path().string() + "/", it->path().filename().string()};
            }
        }
        return best;
    }();
    return largest;
}

// The font and the line; false (the benchmark skipped) when the font is not there.
bool Select(benchmark::State &state, const FontChoice &font)
{
    const std::string path = font.dir + font.file;
    if (font.file.empty() || !fs::exists(path)) {
        state.SkipWithError((path + " is not there").c_str());
        return false;
    }
    if (font.dir.size() >= sizeof fonts_dir || font.file.size() >= sizeof TTF_s_f.file) {
        state.SkipWithError((path + ": the path does not fit the add-in's fields").c_str());
        return false;
    }
    state.SetLabel(font.file + " " + std::to_string(fs::file_size(path) / 1024) + " KB");
    std::snprintf(fonts_dir, sizeof fonts_dir, "%s", font.dir.c_str());
    std::snprintf(TTF_s_f.file, sizeof TTF_s_f.file, "%s", font.file.c_str());
    std::memset(TTF_s_f.str, 0, sizeof TTF_s_f.str);
    ProStringToWstring(TTF_s_f.str, kLine);
    std::memset(&transform, 0, sizeof transform);
    Textdata.justify = TEXT_JUSTIFY_LEFT;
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

// A fresh part, and the create up to its text menus: the sketch plane, the orientation
// reference, the incomplete feature with the dimensioning reference and the origin, the
// settings and the text data.
bool StartCreate(benchmark::State &state)
{
    ZOK_TextDataDone(&Textdata);
    vyx::host::transcript().clear();
    vyx::host::new_part_model();
    vyx::host::session().load_text("pick BLOCK_FRONT at 50 25 30\n"
                                   "pick BLOCK_TOP at 50 50 15\n"
                                   "pick BLOCK_RIGHT at 100 25 15\n",
                                   "commands_bench.ses");
    edit_mode = EDIT_MODE_CREATE;
    sec_orient = PRO_SEC_ORIENT_DIR_UP;
    if (SelectSketPlane() != 0 || SaveSketSelection() != 0 || SelectPlane(SELECT_ORIENT_REF, &ref1) != 0 ||
        IncompleteDtmCurveCreate() != 0) {
        state.SkipWithError("the create does not reach its text menus");
        return false;
    }
    SetTransform(nullptr, TRANSFORM_INIT);
    if (ZOK_TextDataInit(&Textdata) != PRO_TK_NO_ERROR) {
        state.SkipWithError("the text data cannot be built");
        return false;
    }
    return true;
}

// A complete text feature picked for modify (EDIT_MODE_MODIFY) or redefine: the settings,
// text data, element tree and section read back from it.
bool StartEdit(benchmark::State &state, int mode)
{
    ZOK_TextDataDone(&Textdata);
    std::string pick = "pick VyxTEXT_id_" + std::to_string(vyx_text_feature.id) + "\n";
    vyx::host::session().load_text(pick, "commands_bench_edit.ses");
    edit_mode = mode;
    if (VyxTextFeatureSelect(&vyx_text_feature, mode == EDIT_MODE_MODIFY) != 0) {
        state.SkipWithError("the text feature cannot be picked for editing");
        return false;
    }
    return true;
}

void EndEdit()
{
    VyxTextFeatureUnhighlight();
    ZOK_TextDataDone(&Textdata);
}

// ---- The steps -----------------------------------------------------------------------------

void Rebuild(benchmark::State &state, FontChoice (*font)())
{
    if (!Select(state, font()))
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

void Preview(benchmark::State &state, FontChoice (*font)())
{
    if (!Select(state, font()) || !StartCreate(state))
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
void OnFreshCreate(benchmark::State &state, FontChoice (*font)(), const char *what, Step step)
{
    if (!Select(state, font()))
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

void CreateDone(benchmark::State &state, FontChoice (*font)())
{
    OnFreshCreate(state, font, "the create's Done failed", [] { return IncompleteDtmCurveRedefine() == PRO_TK_NO_ERROR; });
}

void EditDone(benchmark::State &state, FontChoice (*font)(), int mode)
{
    if (!Select(state, font()) || !StartCreate(state))
        return;
    if (IncompleteDtmCurveRedefine() != PRO_TK_NO_ERROR) {
        state.SkipWithError("the text feature cannot be made");
        return;
    }
    int entities = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bool started = StartEdit(state, mode);
        entities = Entities();
        state.ResumeTiming();
        if (!started)
            break;
        ProError status = ZOK_SectionEntitiesReplace(section, &Textdata);
        state.PauseTiming();
        EndEdit();
        state.ResumeTiming();
        if (status != PRO_TK_NO_ERROR) {
            state.SkipWithError("the Done of the edit failed");
            break;
        }
    }
    state.counters["entities"] = entities;
}

void ModifyDone(benchmark::State &state, FontChoice (*font)())
{
    EditDone(state, font, EDIT_MODE_MODIFY);
}

void RedefineDone(benchmark::State &state, FontChoice (*font)())
{
    EditDone(state, font, EDIT_MODE_REDEFINE);
}

// ---- The parts -------------------------------------------------------------------------------

void FontLibrary(benchmark::State &state, FontChoice (*font)())
{
    const FontChoice f = font();
    if (!Select(state, f))
        return;
    const std::string path = f.dir + f.file;
    const size_t n = std::strlen(kLine) < VY_MAX_LINE_LEN - 1 ? std::strlen(kLine) : VY_MAX_LINE_LEN - 1;
    static TTF_GlyphData glyphs[VY_MAX_CHARS];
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
            TTF_getGlyphOutline(&ttf, (uint16_t)kLine[i], &glyphs[i]);
            if (i > 0)
                benchmark::DoNotOptimize(TTF_getKerning(&ttf, (uint16_t)kLine[i - 1], (uint16_t)kLine[i]));
        }
        for (size_t i = 0; i < n; i++)
            TTF_freeGlyphData(&glyphs[i]);
        TTF_done(&ttf);
    }
    state.counters["chars"] = static_cast<double>(n);
}

void Place(benchmark::State &state, FontChoice (*font)())
{
    if (!Select(state, font()))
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

void SectionFill(benchmark::State &state, FontChoice (*font)())
{
    OnFreshCreate(state, font, "the section cannot be filled", [&state] {
        FillSection();
        state.PauseTiming();
        IncompleteDtmCurveDelete(PRO_B_TRUE);
        state.ResumeTiming();
        return true;
    });
}

void Solve(benchmark::State &state, FontChoice (*font)())
{
    if (!Select(state, font()) || !StartCreate(state))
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
void FeatureRedefine(benchmark::State &state, FontChoice (*font)())
{
    OnFreshCreate(state, font, "the host does not complete the feature", [&state] {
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

#define VYX_COMMAND_BENCH(step)                                                      \
    BENCHMARK_CAPTURE(step, csnn_nlf, Csnn)->Unit(benchmark::kMicrosecond);          \
    BENCHMARK_CAPTURE(step, dejavu_sans, DejaVu)->Unit(benchmark::kMicrosecond);     \
    BENCHMARK_CAPTURE(step, largest_ttf, Largest)->Unit(benchmark::kMicrosecond)

VYX_COMMAND_BENCH(Rebuild);
VYX_COMMAND_BENCH(Preview);
VYX_COMMAND_BENCH(CreateDone);
VYX_COMMAND_BENCH(ModifyDone);
VYX_COMMAND_BENCH(RedefineDone);
VYX_COMMAND_BENCH(FontLibrary);
VYX_COMMAND_BENCH(Place);
VYX_COMMAND_BENCH(SectionFill);
VYX_COMMAND_BENCH(Solve);
VYX_COMMAND_BENCH(FeatureRedefine);

}  // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksWithLogAside(argc, argv, [] {
        // COMMANDS_BENCH_LOG=FILE keeps the add-in's log, to see why a step failed.
        if (const char *log = std::getenv("COMMANDS_BENCH_LOG"))
            std::freopen(log, "w", stdout);
        vyx::host::reset();
        const std::string text = std::string(VYX_SOURCE_ROOT) + "/text/usascii";
        vyxtk_directories_set(text.c_str(), (text + "/menus").c_str());
        TextInitDefaults();
        SetTransform(nullptr, TRANSFORM_RESET);
    });
}
