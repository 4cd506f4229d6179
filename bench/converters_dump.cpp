// converters_dump: writes every entity the outline converters make, exactly (hexadecimal
// floating point), for every glyph of the given fonts and for the big synthetic glyphs, so that
// two builds of the converters can be compared byte for byte:
//
//   converters_dump OUT.txt [FONT.ttf|FONT.nlf]...
//
// A font whose name ends in .ttf is converted as TrueType, any other as a line font. The
// converters' log goes to /dev/null.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bspline.h"
#include "glyph_outlines.h"

namespace {

void Dump(std::FILE *out, bench_glyphs::Outline &o, bool truetype)
{
    ProArray array = nullptr;
    ProArrayAlloc(0, sizeof(P_Pro2dEntdef), 1, &array);
    ProError status = truetype ? TTF_GlyphData_to_Pro2dEntdefArray(o.g(), B_SPLINE_PRESNOST, &array)
                               : LineF_GlyphData_to_Pro2dEntdefArray(o.g(), B_SPLINE_PRESNOST, &array);
    int n = 0;
    ProArraySizeGet(array, &n);
    std::fprintf(out, "%s: status %d, %d entities\n", o.name.c_str(), (int)status, n);
    for (int i = 0; i < n; i++) {
        Pro2dEntdef *e = ((P_Pro2dEntdef *)array)[i];
        if (e->type == ENTTYPE_LINE) {
            auto *l = (Pro2dLinedef *)e;
            std::fprintf(out, " l %a %a %a %a\n", l->end1[0], l->end1[1], l->end2[0], l->end2[1]);
        } else if (e->type == ENTTYPE_SPLINE) {
            auto *s = (Pro2dSplinedef *)e;
            std::fprintf(out, " s %d %a %a %d:", s->tangency_type, s->start_tang_angle, s->end_tang_angle, s->n_points);
            for (int k = 0; k < s->n_points; k++)
                std::fprintf(out, " %a %a", s->point_arr[k][0], s->point_arr[k][1]);
            std::fprintf(out, "\n");
        } else {
            std::fprintf(out, " type %d\n", (int)e->type);
        }
        ZOK_Pro2dEntdefFree(e);
    }
    ProArrayFree(&array);
}

bool EndsWithTtf(const std::string &s)
{
    return s.size() > 4 && s.compare(s.size() - 4, 4, ".ttf") == 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: converters_dump OUT.txt [FONT]...\n");
        return 2;
    }
    std::FILE *out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::fprintf(stderr, "converters_dump: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fflush(stdout);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    for (int a = 2; a < argc; a++) {
        const bool truetype = EndsWithTtf(argv[a]);
        std::vector<bench_glyphs::Outline> glyphs = bench_glyphs::FontOutlines(argv[a], truetype);
        std::fprintf(out, "== %s: %zu glyphs\n", argv[a], glyphs.size());
        for (auto &o : glyphs)
            Dump(out, o, truetype);
    }
    for (int shape = bench_glyphs::LINE_RUN; shape <= bench_glyphs::TRUETYPE_RING; shape++)
        for (int n : {7, 100, 1000, 65535}) {
            bench_glyphs::Outline o = bench_glyphs::Synthetic(shape, n);
            Dump(out, o, bench_glyphs::ShapeIsTrueType(shape));
        }
    return std::fclose(out) == 0 ? 0 : 1;
}
