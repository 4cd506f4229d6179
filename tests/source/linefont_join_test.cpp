// The line-font simplification and sort against a plain reference: every pair of entities
// compared in order, merges done on the spot, and the selection sort comparing pairs with
// LineF_SortBefore, as the rules state them. The converter finds the joints through a hash of
// point cells and direction sectors and sorts by keys; on every case here (points within the
// tolerance across a cell border, directions near a sector border and near the 5-degree limit,
// loops, lines meeting splines, far and odd coordinates, random glyphs) both must leave exactly
// the same entities in the same order with the same end data.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "bspline.h"
#include "source_test_util.h"
#include "transform.h"

namespace {

// One entity before the simplification: its points (a line has two) and its end data.
struct Piece {
    std::vector<std::pair<double, double>> pts;  // 2: a line; more: a spline
    double after[2], before[2];                  // the run's second and last-but-one points
};

// The arrays of the converter: entities and their end data, in host arrays.
struct Arrays {
    ProArray ents = nullptr;
    LineF_TanData *tan = nullptr;
    explicit Arrays(const std::vector<Piece> &pieces)
    {
        EXPECT_EQ(ProArrayAlloc(0, sizeof(P_Pro2dEntdef), 1, &ents), PRO_TK_NO_ERROR);
        EXPECT_EQ(ProArrayAlloc(0, sizeof(LineF_TanData), 1, (ProArray *)&tan), PRO_TK_NO_ERROR);
        for (const Piece &p : pieces) {
            Pro2dEntdef *e = nullptr;
            double pts[2][2] = {{p.pts.front().first, p.pts.front().second}, {p.pts.back().first, p.pts.back().second}};
            if (p.pts.size() == 2) {
                Pro2dLinedef *l = nullptr;
                EXPECT_EQ(ZOK_Pro2dLinedefAlloc(pts, &l), PRO_TK_NO_ERROR);
                e = (Pro2dEntdef *)l;
            } else {
                Pro2dSplinedef *s = nullptr;
                EXPECT_EQ(ZOK_Pro2dSplinedefAlloc((int)p.pts.size(), &s), PRO_TK_NO_ERROR);
                for (size_t k = 0; k < p.pts.size(); k++) {
                    s->point_arr[k][0] = p.pts[k].first;
                    s->point_arr[k][1] = p.pts[k].second;
                }
                e = (Pro2dEntdef *)s;
            }
            EXPECT_EQ(ProArrayObjectAdd(&ents, PRO_VALUE_UNUSED, 1, &e), PRO_TK_NO_ERROR);
            LineF_TanData t{};
            Pnt2dCopy(t.start, pts[0]);
            Pnt2dCopy(t.after_start, p.after);
            Pnt2dCopy(t.before_end, p.before);
            Pnt2dCopy(t.end, pts[1]);
            EXPECT_EQ(ProArrayObjectAdd((ProArray *)&tan, PRO_VALUE_UNUSED, 1, &t), PRO_TK_NO_ERROR);
        }
    }
    ~Arrays()
    {
        int n = 0;
        ProArraySizeGet(ents, &n);
        for (int i = 0; i < n; i++)
            ZOK_Pro2dEntdefFree(((P_Pro2dEntdef *)ents)[i]);
        ProArrayFree(&ents);
        ProArrayFree((ProArray *)&tan);
    }
    P_Pro2dEntdef *E() { return (P_Pro2dEntdef *)ents; }
    int Size()
    {
        int n = 0;
        ProArraySizeGet(ents, &n);
        return n;
    }
    // Everything that the result holds, exactly.
    std::string Dump()
    {
        std::string out;
        char b[160];
        int n = Size();
        for (int i = 0; i < n; i++) {
            const Pro2dEntdef *e = E()[i];
            const LineF_TanData &t = tan[i];
            std::snprintf(b, sizeof b, "%d: flags %d  %a %a  %a %a  %a %a  %a %a\n", i, t.flags, t.start[0], t.start[1],
                          t.after_start[0], t.after_start[1], t.before_end[0], t.before_end[1], t.end[0], t.end[1]);
            out += b;
            if (e->type == ENTTYPE_LINE) {
                auto *l = (const Pro2dLinedef *)e;
                std::snprintf(b, sizeof b, "   line %a %a %a %a\n", l->end1[0], l->end1[1], l->end2[0], l->end2[1]);
                out += b;
            } else {
                auto *s = (const Pro2dSplinedef *)e;
                std::snprintf(b, sizeof b, "   spline %d %a %a:", s->tangency_type, s->start_tang_angle, s->end_tang_angle);
                out += b;
                for (int k = 0; k < s->n_points; k++) {
                    std::snprintf(b, sizeof b, " %a,%a", s->point_arr[k][0], s->point_arr[k][1]);
                    out += b;
                }
                out += "\n";
            }
        }
        return out;
    }
};

void Reverse(Pro2dEntdef *e, LineF_TanData *t)
{
    if (e->type == ENTTYPE_SPLINE)
        ZOK_Pro2dSplinedefReverse((Pro2dSplinedef *)e);
    else
        ZOK_Pro2dLinedefReverse((Pro2dLinedef *)e);
    LineF_TanDataReverse(t);
}

void Mark(Pro2dEntdef *e, LineF_TanData *t, int bit)
{
    ZOK_Pro2dSplinedefTangencySet(e, bit);
    LineF_TanDataFlagSet(t, bit);
}

// The rules as they are written: every pair in order, the merged entity compared on with those
// between the removed one and it.
void ReferenceSimplify(Arrays &a)
{
    int count = a.Size();
    for (int i = 1; i < count; i++) {
        for (int j = 0; j < i; j++) {
            int f = LineF_TanDataJoinFlags(&a.tan[i], &a.tan[j]);
            if (f == 0)
                continue;
            Pro2dEntdef *ei = a.E()[i];
            Pro2dEntdef *ej = a.E()[j];
            if (ei->type == ej->type) {
                if (f & 1)
                    Reverse(ei, &a.tan[i]);
                if (f & 8)
                    Reverse(ej, &a.tan[j]);
                if (ei->type == ENTTYPE_SPLINE)
                    ASSERT_EQ(ZOK_Pro2dSplinedefMerge((Pro2dSplinedef *)ei, (Pro2dSplinedef *)ej), PRO_TK_NO_ERROR);
                else
                    ZOK_Pro2dLinedefMerge((Pro2dLinedef *)ei, (Pro2dLinedef *)ej);
                ZOK_Pro2dEntdefFree(ej);
                ASSERT_EQ(ProArrayObjectRemove(&a.ents, j, 1), PRO_TK_NO_ERROR);
                LineF_TanDataJoin(&a.tan[i], &a.tan[j]);  // the end data is removed after
                ASSERT_EQ(ProArrayObjectRemove((ProArray *)&a.tan, j, 1), PRO_TK_NO_ERROR);
                i--;
                j--;
                count--;
            } else {
                if (f & (1 | 16))
                    Mark(ei, &a.tan[i], 1);
                if (f & (2 | 16))
                    Mark(ei, &a.tan[i], 2);
                if (f & (4 | 16))
                    Mark(ej, &a.tan[j], 1);
                if (f & (8 | 16))
                    Mark(ej, &a.tan[j], 2);
            }
        }
    }
}

void ReferenceSort(Arrays &a)
{
    int count = a.Size();
    for (int i = 0; i < count - 1; i++) {
        int best = i;
        for (int j = i + 1; j < count; j++)
            if (LineF_SortBefore(j, best, a.tan, a.E()))
                best = j;
        if (best != i) {
            std::swap(a.tan[i], a.tan[best]);
            std::swap(a.E()[i], a.E()[best]);
        }
    }
}

// A line from (x0, y0) to (x1, y1).
Piece L(double x0, double y0, double x1, double y1)
{
    return {{{x0, y0}, {x1, y1}}, {x1, y1}, {x0, y0}};
}

// A spline from (x0, y0) over the control (cx, cy) to (x1, y1), sampled as the converter samples.
Piece S(double x0, double y0, double cx, double cy, double x1, double y1)
{
    const double run[3][2] = {{x0, y0}, {cx, cy}, {x1, y1}};
    double out[4][2];
    QuadSplineSample(run, 3, out, B_SPLINE_PRESNOST);
    Piece p;
    for (auto &q : out)
        p.pts.push_back({q[0], q[1]});
    p.after[0] = p.before[0] = cx;
    p.after[1] = p.before[1] = cy;
    return p;
}

// A line from the origin at angle deg (degrees) of length r.
Piece Ray(double deg, double r, double x = 0, double y = 0)
{
    const double a = deg * M_PI / 180;
    return L(x, y, x + r * std::cos(a), y + r * std::sin(a));
}

struct Case {
    const char *name;
    std::vector<Piece> pieces;
};

std::vector<Piece> RandomPieces(uint32_t seed, int n, double jitter)
{
    std::vector<Piece> v;
    auto next = [&]() { return seed = seed * 1664525u + 1013904223u, (seed >> 9) % 7; };
    auto off = [&]() { return jitter * ((double)(next() % 5) - 2) / 2; };
    for (int i = 0; i < n; i++) {
        double x0 = next() + off(), y0 = next() + off(), x1 = next() + off(), y1 = next() + off();
        if (next() % 2)
            v.push_back(L(x0, y0, x1, y1));
        else
            v.push_back(S(x0, y0, (x0 + x1) / 2 + off(), (y0 + y1) / 2 + off(), x1, y1));
    }
    return v;
}

std::vector<Case> Cases()
{
    std::vector<Case> c;
    c.push_back({"CollinearChain", {L(0, 0, 1, 0), L(1, 0, 2, 0), L(2, 0, 3, 0), L(3, 0, 4, 0)}});
    c.push_back({"ChainGivenBackwards", {L(3, 0, 4, 0), L(2, 0, 3, 0), L(1, 0, 2, 0), L(0, 0, 1, 0)}});
    // Ends within the tolerance, on both sides of a cell border (cells are whole units around
    // whole numbers: the border lies at .5).
    c.push_back({"EndsAcrossACellBorder", {L(-3, 0.5 - 4e-7, 0.5 - 4e-7, 0.5 - 4e-7), L(0.5 + 4e-7, 0.5 + 4e-7, 4, 0.5 + 4e-7)}});
    c.push_back({"EndsJustOutsideTheTolerance", {L(-3, 0, 0.5 - 6e-7, 0), L(0.5 + 6e-7, 0, 4, 0)}});
    // Directions near the borders of the 12-degree sectors, turning just under and just over 5
    // degrees.
    for (double border : {0.0, 12.0, 24.0, 180.0, 348.0}) {
        for (double turn : {4.99, 5.01, 0.0}) {
            std::string name = "Sector" + std::to_string((int)border) + "Turn" + std::to_string((int)(turn * 100));
            static std::deque<std::string> names;  // the case names live as long as the program
            names.push_back(name);
            c.push_back({names.back().c_str(), {Ray(border + 180 - turn / 2, 100), Ray(border + turn / 2, 100)}});
        }
    }
    c.push_back({"LineMeetsSplineTangentially", {L(0, 0, 10, 0), S(10, 0, 20, 0, 30, 10), L(30, 10, 40, 20)}});
    c.push_back({"SplinesCloseALoop", {S(0, 0, 0, 10, 10, 10), S(10, 10, 10, 0, 0, 0)}});
    c.push_back({"SplinesCloseALoopBackwards", {S(0, 0, 0, 10, 10, 10), S(0, 0, 10, 0, 10, 10)}});
    c.push_back({"LinesCloseALoop", {L(0, 0, 10, 0), L(10, 0, 0, 0)}});
    {
        std::vector<Piece> star;
        for (int k = 0; k < 90; k++)
            star.push_back(Ray(k * 4.01, 50 + k));
        c.push_back({"StarThroughOnePoint", star});
    }
    {
        std::vector<Piece> mixed;
        for (int k = 0; k < 30; k++) {
            mixed.push_back(L(k * 3, 0, k * 3 + 1, 0));
            mixed.push_back(S(k * 3 + 1, 0, k * 3 + 1.5, 0, k * 3 + 3, 0));
        }
        c.push_back({"LinesAndSplinesAlternating", mixed});
    }
    c.push_back({"ZeroLengthLegs", {L(0, 0, 0, 0), L(0, 0, 5, 0), S(5, 0, 5, 0, 9, 0), L(9, 0, 9, 0)}});
    c.push_back({"FarCoordinates", {L(-1e16, 0, 0, 0), L(0, 0, 1e16, 0), L(1e300, 1e300, 3e300, 3e300),
                                    L(3e300, 3e300, 5e300, 5e300)}});
    c.push_back({"NotANumber", {L(NAN, 0, 1, 1), L(1, 1, 2, 2), L(2, 2, NAN, NAN), L(INFINITY, 0, 0, 0), L(0, 0, -5, 0)}});
    c.push_back({"RandomOnAGrid", RandomPieces(1, 400, 0)});
    c.push_back({"RandomWithinTheTolerance", RandomPieces(7, 400, 8e-7)});
    c.push_back({"RandomAroundTheTolerance", RandomPieces(99, 400, 1.2e-6)});
    return c;
}

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class LineFontJoinsMatchTheRules : public ::testing::TestWithParam<Case> {};

TEST_P(LineFontJoinsMatchTheRules, SameEntitiesInTheSameOrder)
{
    vyxtest::LogCapture log;
    Arrays converter(GetParam().pieces);
    Arrays reference(GetParam().pieces);
    ASSERT_EQ(LineF_Pro2dEntdefArray_Simplify(&converter.tan, (P_P_Pro2dEntdef *)&converter.ents), PRO_TK_NO_ERROR);
    ASSERT_EQ(LineF_Pro2dEntdefArray_Sort(converter.tan, converter.E()), PRO_TK_NO_ERROR);
    ReferenceSimplify(reference);
    ReferenceSort(reference);
    EXPECT_EQ(converter.Dump(), reference.Dump());
}

INSTANTIATE_TEST_SUITE_P(Glyphs, LineFontJoinsMatchTheRules, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

}  // namespace
