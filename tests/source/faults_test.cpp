// The outline converters under failing host calls and a failing C heap: each fault in turn,
// the converter returns its status, leaves no entity behind in the array, leaks nothing and
// never crashes; a fault that does not stop the conversion leaves a valid result. Each glyph,
// each call swept and each row of a table runs as a test of its own.
//
// This program is linked with malloc, calloc, realloc and free wrapped (see CMakeLists.txt):
// the wrappers below can make the n-th allocation from now fail and keep the set of blocks
// that the add-in's code allocated and has not freed.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <vector>

#include "bspline.h"
#include "case_names.h"
#include "ent2d.h"
#include "host.h"
#include "source_test_util.h"
#include "transform.h"

namespace {

// The blocks allocated while armed and not yet freed. Built on first use: free() runs during
// static initialisation too, before any global here would be constructed.
bool live_used = false;
std::set<void *> &Live()
{
    static std::set<void *> blocks;
    live_used = true;
    return blocks;
}

struct Heap {
    long fail_at = -1;  // the allocation (counted from 0 when armed) that fails; -1: none
    long calls = 0;     // allocations since armed
    bool failed = false;
    bool tracking = false;
    // Starts a new count: nothing failed, nothing live.
    static Heap Fresh()
    {
        Live().clear();
        return Heap{};
    }
};
Heap heap;

bool ShouldFail()
{
    if (!heap.tracking)
        return false;
    long n = heap.calls++;
    if (n == heap.fail_at) {
        heap.failed = true;
        return true;
    }
    return false;
}

}  // namespace

extern "C" {
void *__real_malloc(size_t);
void *__real_calloc(size_t, size_t);
void *__real_realloc(void *, size_t);
void __real_free(void *);

void *__wrap_malloc(size_t n)
{
    if (ShouldFail())
        return nullptr;
    void *p = __real_malloc(n);
    if (heap.tracking && p)
        Live().insert(p);
    return p;
}

void *__wrap_calloc(size_t n, size_t size)
{
    if (ShouldFail())
        return nullptr;
    void *p = __real_calloc(n, size);
    if (heap.tracking && p)
        Live().insert(p);
    return p;
}

void *__wrap_realloc(void *old, size_t n)
{
    if (ShouldFail())
        return nullptr;
    bool tracked = old == nullptr || Live().count(old) > 0;
    void *p = __real_realloc(old, n);
    if (heap.tracking && p) {
        Live().erase(old);
        if (tracked)
            Live().insert(p);
    }
    return p;
}

void __wrap_free(void *p)
{
    if (live_used)
        Live().erase(p);
    __real_free(p);
}
}

namespace {

using vyxtest::EntArray;
using vyxtest::LogCapture;
using vyxtest::Outline;
using vyxtest::Summary;

using Converter = ProError (*)(const TTF_GlyphData *, int, ProArray *);

struct Result {
    ProError status = 0;
    std::string summary;
    int size = 0;
    bool all_null = true;
    size_t leaked = 0;
    long allocations = 0;
    long calls = 0;  // how often the failing host call was made
};

struct HostFault {
    const char *call = nullptr;  // none
    int times = 1;
    int after = 0;
};

// One conversion into a fresh array, with the heap armed to fail allocation fail_at (-1: none)
// and the host call of fault failing.
Result Convert(Converter convert, TTF_GlyphData *g, long fail_at, HostFault fault = {})
{
    Result r;
    {
        EntArray a;
        {
            LogCapture log;  // the converters' log and the status check's lines
            vyx::host::faults().clear();
            if (fault.call)
                vyx::host::faults().inject(fault.call, PRO_TK_GENERAL_ERROR, fault.times, fault.after);
            heap = Heap::Fresh();
            heap.fail_at = fail_at;
            heap.tracking = true;
            r.status = convert(g, B_SPLINE_PRESNOST, &a.array);
            heap.tracking = false;
            r.allocations = heap.calls;
            if (fault.call)
                r.calls = vyx::host::faults().count(fault.call);
            vyx::host::faults().clear();
        }
        r.size = a.Size();
        for (int i = 0; i < r.size; i++)
            r.all_null = r.all_null && a[i] == nullptr;
        if (r.status == PRO_TK_NO_ERROR && (r.size == 0 || !r.all_null))
            r.summary = Summary(a);
    }
    // Once the array and its entities are released, nothing the conversion allocated is left.
    r.leaked = Live().size();
    vyx::host::transcript().clear();
    return r;
}

struct Glyph {
    std::string name;
    Converter convert;
    std::function<TTF_GlyphData *()> outline;
};

void PrintTo(const Glyph &g, std::ostream *os)
{
    *os << g.name;
}

// Outlines that take every path of the converters: lines and splines, merges of both kinds,
// tangency marks, a closing merge, reversals and the sort.
std::vector<Glyph> Glyphs()
{
    static Outline ttf{{{0, 0, 1}, {100, 0, 1}, {200, 0, 1}, {300, 0, 0}, {300, 100, 1}, {300, 200, 0}, {200, 200, 1},
                        {100, 200, 0}, {0, 200, 0}, {-100, 200, 1}, {-100, 0, 0}},
                       {{0, 0, 1}, {0, 50, 0}, {50, 50, 1}, {100, 50, 0}, {100, 0, 1}, {50, -50, 0}}};
    static Outline stroke{{{0, 0, 1}, {100, 0, 1}, {200, 3, 1}},
                          {{200, 3, 1}, {300, 6, 0}, {300, 100, 1}},
                          {{-100, 100, 1}, {-100, 0, 0}, {0, 0, 1}},
                          {{300, 100, 1}, {300, 200, 0}, {200, 200, 1}},
                          {{500, 0, 1}, {600, 0, 1}}};
    std::vector<Glyph> list = {
        {"TrueType outline", TTF_GlyphData_to_Pro2dEntdefArray, [] { return ttf.g(); }},
        {"line-font strokes", LineF_GlyphData_to_Pro2dEntdefArray, [] { return stroke.g(); }},
    };
    return list;
}

// A real glyph, cleaned as the text data cleans it, when the font is installed.
struct RealGlyph {
    vyxtest::Outline outline{};
    bool Load(const std::string &path, uint16_t code, bool truetype)
    {
        struct stat st;
        if (stat(path.c_str(), &st) != 0)
            return false;
        LogCapture quiet;
        TTF_Font font{};
        if (!TTF_initialize(&font, path.c_str()))
            return false;
        TTF_GlyphData raw{};
        bool ok = TTF_getGlyphOutline(&font, code, &raw) && raw.numEndPts > 0;
        if (ok) {
            outline = vyxtest::Outline(raw);
            outline.Clean(truetype);
        }
        TTF_freeGlyphData(&raw);
        TTF_done(&font);
        return ok;
    }
    TTF_GlyphData *g() { return outline.g(); }
};

class GlyphAllocations : public testing::TestWithParam<Glyph> {};

TEST_P(GlyphAllocations, EveryAllocationFailingInTurn)
{
    const Glyph &glyph = GetParam();
    SCOPED_TRACE(glyph.name);
    Result ref = Convert(glyph.convert, glyph.outline(), -1);
    ASSERT_EQ(ref.status, PRO_TK_NO_ERROR);
    ASSERT_EQ(ref.leaked, 0u);
    ASSERT_GT(ref.allocations, 5);
    for (long k = 0; k < ref.allocations; k++) {
        Result r = Convert(glyph.convert, glyph.outline(), k);
        EXPECT_EQ(r.status, PRO_TK_OUT_OF_MEMORY) << "allocation " << k;
        EXPECT_TRUE(r.all_null) << "allocation " << k << ": " << r.size << " entities left";
        EXPECT_EQ(r.leaked, 0u) << "allocation " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(ConverterFaults, GlyphAllocations, testing::ValuesIn(Glyphs()), casenames::NamedBy<&Glyph::name>());

// Fails call the (k+1)-th time it is made during the conversion, for every k in turn; with
// times -1 every call from then on fails.
void SweepHostCall(const Glyph &glyph, const char *call, int times, bool stops)
{
    Result ref = Convert(glyph.convert, glyph.outline(), -1);
    ASSERT_EQ(ref.status, PRO_TK_NO_ERROR);
    for (int k = 0; k <= 1000; k++) {
        SCOPED_TRACE(std::string(call) + " failing after " + std::to_string(k) + " calls");
        Result r = Convert(glyph.convert, glyph.outline(), -1, HostFault{call, times, k});
        EXPECT_EQ(r.leaked, 0u);
        if (r.calls <= k) {
            // The call was made k times or fewer: nothing failed.
            EXPECT_EQ(r.status, PRO_TK_NO_ERROR);
            EXPECT_EQ(r.summary, ref.summary);
            return;
        }
        if (stops) {
            EXPECT_EQ(r.status, PRO_TK_OUT_OF_MEMORY);
            EXPECT_TRUE(r.all_null) << r.size << " entities left";
        } else {
            // A failed size query costs simplification, never validity.
            EXPECT_EQ(r.status, PRO_TK_NO_ERROR);
            EXPECT_FALSE(r.summary.empty());
            EXPECT_GE(r.size, ref.size);
        }
    }
    ADD_FAILURE() << call << ": no end to the calls";
}

// A host call swept by SweepHostCall: failing once (times 1) or from then on (times -1), and
// whether its failure stops the conversion.
struct SweptCall {
    const char *call;
    int times;
    bool stops;
};

const SweptCall kSweptCalls[] = {
    {"ProArrayObjectAdd", 1, true},   {"ProArrayObjectAdd", -1, true}, {"ProArrayObjectRemove", 1, true},
    {"ProArrayObjectRemove", -1, true}, {"ProArrayAlloc", 1, true},  {"ProArraySizeGet", 1, false},
    {"ProArraySizeGet", -1, false},
};

void PrintTo(const SweptCall &c, std::ostream *os)
{
    *os << c.call << (c.times == 1 ? " once" : " from then on");
}

// The glyphs of Glyphs() and two real ones, by name; the real ones when their font is installed.
const std::string kSweptGlyphs[] = {"TrueType outline", "line-font strokes", "DejaVu Sans g", "CSNN letter B"};

class FailingAppendsRemovalsAndArrays
    : public testing::TestWithParam<std::tuple<std::string, SweptCall>> {};

TEST_P(FailingAppendsRemovalsAndArrays, EachFailingInTurn)
{
    const std::string &name = std::get<0>(GetParam());
    const SweptCall &swept = std::get<1>(GetParam());
    std::vector<Glyph> glyphs = Glyphs();
    static RealGlyph dejavu_g, csnn_b;
    if (name == "DejaVu Sans g") {
        if (!dejavu_g.Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 'g', true))
            GTEST_SKIP() << "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf is not installed";
        glyphs.push_back({"DejaVu Sans g", TTF_GlyphData_to_Pro2dEntdefArray, [] { return dejavu_g.g(); }});
    }
    if (name == "CSNN letter B") {
        if (!csnn_b.Load(std::string(VYX_SOURCE_ROOT) + "/fonts/csnn.nlf", 'B', false))
            GTEST_SKIP() << "fonts/csnn.nlf cannot be read";
        glyphs.push_back({"CSNN letter B", LineF_GlyphData_to_Pro2dEntdefArray, [] { return csnn_b.g(); }});
    }
    for (auto &glyph : glyphs) {
        if (glyph.name != name)
            continue;
        SCOPED_TRACE(glyph.name);
        SweepHostCall(glyph, swept.call, swept.times, swept.stops);
        return;
    }
    FAIL() << "no glyph " << name;
}

// "CsnnB_ProArraySizeGetOnce": the glyph, the call, once or from then on.
INSTANTIATE_TEST_SUITE_P(ConverterFaults, FailingAppendsRemovalsAndArrays,
                         testing::Combine(testing::ValuesIn(kSweptGlyphs), testing::ValuesIn(kSweptCalls)),
                         [](const testing::TestParamInfo<std::tuple<std::string, SweptCall>> &info) {
                             const SweptCall &swept = std::get<1>(info.param);
                             return casenames::Identifier(std::get<0>(info.param)) + "_" + swept.call +
                                    (swept.times == 1 ? "Once" : "FromThenOn");
                         });

// The line-font sort without its working memory, each of its allocations failing in turn:
// PRO_TK_OUT_OF_MEMORY before it has moved or logged anything, and nothing left allocated; with
// its memory it sorts (lines before splines, a tangent end before none) and logs the order.
TEST(ConverterFaults, SortWithoutMemoryChangesNothing)
{
    EntArray ents;
    LineF_TanData *tan = nullptr;
    ASSERT_EQ(ProArrayAlloc(0, sizeof(LineF_TanData), 1, (ProArray *)&tan), PRO_TK_NO_ERROR);
    const struct {
        Pro2dEntdef *ent;
        int flags;
    } given[] = {{(Pro2dEntdef *)vyxtest::MakeSpline({{0, 0}, {1, 1}, {2, 0}}), 0},
                 {(Pro2dEntdef *)vyxtest::MakeLine(5, 0, 6, 0), 0},
                 {(Pro2dEntdef *)vyxtest::MakeLine(2, 0, 5, 0), TANGENCY_START}};
    for (const auto &g : given) {
        ents.Add(g.ent);
        LineF_TanData t{};
        Pnt2dCopy(t.start, ZOK_Pro2dEntdefStartPoint(g.ent));
        Pnt2dCopy(t.end, ZOK_Pro2dEntdefEndPoint(g.ent));
        t.flags = g.flags;
        ASSERT_EQ(ProArrayObjectAdd((ProArray *)&tan, PRO_VALUE_UNUSED, 1, &t), PRO_TK_NO_ERROR);
    }
    auto order = [&] {
        std::string o;
        for (int i = 0; i < ents.Size(); i++)
            o += std::to_string(ents[i] == given[0].ent ? 0 : ents[i] == given[1].ent ? 1 : 2) +
                 std::to_string(tan[i].flags) + " ";
        return o;
    };
    const std::string before = order();
    bool sorted = false;
    for (long k = 0; k < 100 && !sorted; k++) {
        std::string text;
        ProError status;
        {
            LogCapture log;
            heap = Heap::Fresh();
            heap.fail_at = k;
            heap.tracking = true;
            status = LineF_Pro2dEntdefArray_Sort(tan, (P_Pro2dEntdef *)ents.array);
            heap.tracking = false;
            text = log.Text();
        }
        EXPECT_EQ(Live().size(), 0u) << "allocation " << k;
        sorted = !heap.failed;
        if (sorted) {
            EXPECT_GT(k, 0) << "the sort makes no allocation to fail";
            EXPECT_EQ(status, PRO_TK_NO_ERROR);
            EXPECT_EQ(order(), "21 10 00 ");
            EXPECT_EQ(text, "After Simplify & Sort: l1 l0 s0 \n");
        } else {
            EXPECT_EQ(status, PRO_TK_OUT_OF_MEMORY) << "allocation " << k;
            EXPECT_EQ(order(), before) << "allocation " << k;
            EXPECT_EQ(text, "") << "allocation " << k;
        }
    }
    EXPECT_TRUE(sorted);
    ProArrayFree((ProArray *)&tan);
}

TEST(ConverterFaults, FailureIsLoggedWithTheCallText)
{
    Outline o{{{0, 0, 1}, {100, 0, 1}, {100, 100, 1}}};
    EntArray a;
    LogCapture log;
    vyx::host::faults().inject("ProArrayObjectAdd", PRO_TK_GENERAL_ERROR, 1, 1);
    EXPECT_EQ(TTF_GlyphData_to_Pro2dEntdefArray(o.g(), B_SPLINE_PRESNOST, &a.array), PRO_TK_OUT_OF_MEMORY);
    vyx::host::faults().clear();
    EXPECT_NE(log.Text().find("ProArrayObjectAdd( array, PRO_VALUE_UNUSED, 1, &linedef ); ../source/bspline.cpp, "
                              "line "),
              std::string::npos)
        << log.Text();
    EXPECT_NE(log.Text().find(": Error number -1 (PRO_TK_GENERAL_ERROR)\n"), std::string::npos);
    EXPECT_EQ(a.Size(), 0);
}

// The call text of each failing call, as the status check logs it.
struct CallTextCase {
    Converter convert;
    TTF_GlyphData *glyph;
    const char *call;
    int after;
    const char *text;
    ProError status;
};

void PrintTo(const CallTextCase &c, std::ostream *os)
{
    *os << c.text;
}

std::vector<CallTextCase> CallTextCases()
{
    static Outline ttf{{{0, 0, 1}, {100, 0, 1}, {200, 0, 1}, {200, 100, 1}, {100, 100, 0}, {0, 100, 0}},
                       {{0, 0, 1}, {10, 0, 1}, {20, 0, 1}, {20, 10, 1}, {-10, 10, 1}, {-10, 0, 1}}};
    static Outline strokes{{{0, 0, 1}, {100, 0, 1}, {200, 0, 1}}, {{300, 0, 1}, {300, 100, 0}, {400, 100, 1}}};
    return {
        {TTF_GlyphData_to_Pro2dEntdefArray, ttf.g(), "ProArrayObjectAdd", 0,
         "ProArrayObjectAdd( array, PRO_VALUE_UNUSED, 1, &linedef )", PRO_TK_OUT_OF_MEMORY},
        {TTF_GlyphData_to_Pro2dEntdefArray, ttf.g(), "ProArrayObjectAdd", 3,
         "ProArrayObjectAdd( array, PRO_VALUE_UNUSED, 1, &splinedef )", PRO_TK_OUT_OF_MEMORY},
        {TTF_GlyphData_to_Pro2dEntdefArray, ttf.g(), "ProArrayObjectRemove", 0,
         "ProArrayObjectRemove( (ProArray *)entity, entindex+1, 1 )", PRO_TK_OUT_OF_MEMORY},
        {TTF_GlyphData_to_Pro2dEntdefArray, ttf.g(), "ProArrayObjectRemove", 2,
         "ProArrayObjectRemove( (ProArray *)entity, firstent, 1 )", PRO_TK_OUT_OF_MEMORY},
        {TTF_GlyphData_to_Pro2dEntdefArray, ttf.g(), "ProArraySizeGet", 0,
         "ProArraySizeGet( (ProArray)*entity, &count )", PRO_TK_NO_ERROR},
        {LineF_GlyphData_to_Pro2dEntdefArray, strokes.g(), "ProArrayAlloc", 0,
         "ProArrayAlloc(0, sizeof(LineF_TanData), 1, (ProArray *)&tandata_array)", PRO_TK_OUT_OF_MEMORY},
        {LineF_GlyphData_to_Pro2dEntdefArray, strokes.g(), "ProArrayObjectAdd", 1,
         "ProArrayObjectAdd( (ProArray*)&tandata_array, PRO_VALUE_UNUSED, 1, &tandata )", PRO_TK_OUT_OF_MEMORY},
        {LineF_GlyphData_to_Pro2dEntdefArray, strokes.g(), "ProArrayObjectRemove", 0,
         "ProArrayObjectRemove( (ProArray *)entity, j, 1 )", PRO_TK_OUT_OF_MEMORY},
        {LineF_GlyphData_to_Pro2dEntdefArray, strokes.g(), "ProArrayObjectRemove", 1,
         "ProArrayObjectRemove( (ProArray *)tandata_array, j, 1 )", PRO_TK_OUT_OF_MEMORY},
        {LineF_GlyphData_to_Pro2dEntdefArray, strokes.g(), "ProArraySizeGet", 0,
         "ProArraySizeGet( (ProArray)(*tandata_array), &count )", PRO_TK_NO_ERROR},
        {LineF_GlyphData_to_Pro2dEntdefArray, strokes.g(), "ProArraySizeGet", 1,
         "ProArraySizeGet( (ProArray)tandata_array, &count )", PRO_TK_NO_ERROR},
    };
}

class FailingCalls : public testing::TestWithParam<CallTextCase> {};

TEST_P(FailingCalls, EachFailureIsLoggedWithItsCallText)
{
    const CallTextCase &c = GetParam();
    SCOPED_TRACE(c.text);
    EntArray a;
    std::string text;
    ProError status;
    {
        LogCapture log;
        vyx::host::faults().clear();
        vyx::host::faults().inject(c.call, PRO_TK_GENERAL_ERROR, 1, c.after);
        status = c.convert(c.glyph, B_SPLINE_PRESNOST, &a.array);
        vyx::host::faults().clear();
        text = log.Text();
    }
    vyx::host::transcript().clear();
    EXPECT_EQ(status, c.status);
    std::string line = std::string(c.text) + "; ../source/bspline.cpp, line ";
    size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << text;
    const std::string tail = ": Error number -1 (PRO_TK_GENERAL_ERROR)\n";
    EXPECT_EQ(text.compare(text.find(':', at + line.size()), tail.size(), tail), 0) << text.substr(at);
}

// "TrueTypeProArrayObjectAddAfter3": the converter, the call, the calls of it that pass first.
INSTANTIATE_TEST_SUITE_P(ConverterFaults, FailingCalls, testing::ValuesIn(CallTextCases()),
                         [](const testing::TestParamInfo<CallTextCase> &info) {
                             const CallTextCase &c = info.param;
                             return casenames::Identifier(
                                 std::string(c.convert == TTF_GlyphData_to_Pro2dEntdefArray ? "TrueType " : "LineFont ") + c.call +
                                 " after " + std::to_string(c.after));
                         });

// The deformation keeps a valid record when its arc cannot be made.
TEST(EntityFaults, DeformWithoutMemoryKeepsTheLine)
{
    Pro2dEntdef *e = (Pro2dEntdef *)vyxtest::MakeLine(-3, 5, 3, 5);
    std::string log_text;
    ProError status;
    testing::internal::CaptureStderr();
    {
        LogCapture log;
        heap = Heap::Fresh();
        heap.fail_at = 0;
        heap.tracking = true;
        status = ZOK_Pro2dEntdefDeform(&e);
        heap.tracking = false;
        log_text = log.Text();
    }
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, PRO_TK_OUT_OF_MEMORY);
    EXPECT_TRUE(heap.failed);
    ASSERT_EQ(e->type, ENTTYPE_LINE);
    auto *l = (Pro2dLinedef *)e;
    EXPECT_DOUBLE_EQ(l->end1[0], -3);
    EXPECT_DOUBLE_EQ(l->end1[1], 4);  // bent point by point onto the circle of radius 5
    EXPECT_DOUBLE_EQ(l->end2[1], 4);
    EXPECT_EQ(errors, "Error: Out of MEMORY !\n");
    EXPECT_EQ(log_text.rfind("Deform LINE -> ARC\nZOK_Pro2dArcdefAlloc( &arcdef ); ../source/ent2d.cpp, line ", 0), 0u)
        << log_text;
    EXPECT_NE(log_text.find("Error number -10 (PRO_TK_OUT_OF_MEMORY)\n"), std::string::npos);
    ZOK_Pro2dEntdefFree(e);
}

// Flushing an empty array logs and removes nothing: a failing removal is never reached.
TEST(EntityFaults, FlushOfAnEmptyArrayMakesNoRemoval)
{
    EntArray empty;
    std::string text;
    ProError status;
    {
        LogCapture log;
        vyx::host::faults().clear();
        vyx::host::faults().inject("ProArrayObjectRemove", PRO_TK_GENERAL_ERROR, -1, 0);
        status = ZOK_Pro2dEntdefArrayFlush(&empty.array);
        EXPECT_EQ(vyx::host::faults().count("ProArrayObjectRemove"), 0);
        vyx::host::faults().clear();
        text = log.Text();
    }
    vyx::host::transcript().clear();
    EXPECT_EQ(status, PRO_TK_NO_ERROR);
    EXPECT_EQ(text, "Free :\n");
}

// A size query that fails once does not leak the records: the flush asks again and frees them.
TEST(EntityFaults, FlushAsksTheSizeAgainAfterOneFailure)
{
    EntArray array;
    // Only the records are counted, not the host's array block.
    heap = Heap::Fresh();
    heap.tracking = true;
    Pro2dEntdef *line = (Pro2dEntdef *)vyxtest::MakeLine(0, 0, 1, 0);
    Pro2dEntdef *spline = (Pro2dEntdef *)vyxtest::MakeSpline({{0, 0}, {1, 1}, {2, 0}});
    heap.tracking = false;
    ASSERT_GT(Live().size(), 0u);
    array.Add(line);
    array.Add(spline);
    heap.tracking = true;
    ProError status;
    {
        LogCapture log;
        vyx::host::faults().inject("ProArraySizeGet", PRO_TK_GENERAL_ERROR, 1, 0);
        status = ZOK_Pro2dEntdefArrayFlush(&array.array);
        vyx::host::faults().clear();
    }
    heap.tracking = false;
    vyx::host::transcript().clear();
    EXPECT_EQ(status, PRO_TK_NO_ERROR);
    EXPECT_EQ(array.Size(), 0);
    EXPECT_EQ(Live().size(), 0u);
}

// A copy that fails half-way empties the target and says so.
struct CopyFault {
    long fail_at;          // heap
    const char *call;      // or host call
    int after;
};

void PrintTo(const CopyFault &c, std::ostream *os)
{
    *os << (c.call ? c.call : "heap") << " " << (c.call ? c.after : c.fail_at);
}

class CopyFaults : public testing::TestWithParam<CopyFault> {};

TEST_P(CopyFaults, ArrayCopyFailureFlushesTheTarget)
{
    const CopyFault &c = GetParam();
    EntArray source;
    source.Add((Pro2dEntdef *)vyxtest::MakeLine(0, 0, 1, 0));
    source.Add((Pro2dEntdef *)vyxtest::MakeSpline({{0, 0}, {1, 1}, {2, 0}}));
    source.Add((Pro2dEntdef *)vyxtest::MakeLine(2, 0, 3, 0));
    EntArray target;
    ProError status;
    testing::internal::CaptureStderr();
    {
        LogCapture log;
        if (c.call)
            vyx::host::faults().inject(c.call, PRO_TK_GENERAL_ERROR, 1, c.after);
        heap = Heap::Fresh();
        heap.fail_at = c.fail_at;
        heap.tracking = true;
        status = ZOK_Pro2dEntdefArrayCopy(&target.array, source.array);
        heap.tracking = false;
        vyx::host::faults().clear();
    }
    std::string errors = testing::internal::GetCapturedStderr();
    vyx::host::transcript().clear();
    EXPECT_EQ(status, PRO_TK_OUT_OF_MEMORY);
    EXPECT_EQ(errors, " Error: array copy ( Pro2dEntdef )\n");
    EXPECT_EQ(target.Size(), 0);
    EXPECT_EQ(Live().size(), 0u);
    EXPECT_EQ(source.Size(), 3);
}

// "HeapAllocation2", "ProArrayObjectAddAfter1": what fails.
INSTANTIATE_TEST_SUITE_P(EntityFaults, CopyFaults,
                         testing::ValuesIn(std::vector<CopyFault>{
                             {0, nullptr, 0}, {2, nullptr, 0}, {-1, "ProArrayObjectAdd", 0}, {-1, "ProArrayObjectAdd", 1}}),
                         [](const testing::TestParamInfo<CopyFault> &info) {
                             const CopyFault &c = info.param;
                             return casenames::Identifier(c.call ? std::string(c.call) + " after " + std::to_string(c.after)
                                                                 : "heap allocation " + std::to_string(c.fail_at));
                         });

}  // namespace
