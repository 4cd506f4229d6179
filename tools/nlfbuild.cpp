// nlfbuild: writes the line fonts of fonts/.
//
//   nlfbuild source <font.src> <out.nlf>     a line font from its stroke source
//   nlfbuild hershey <font.jhf> <out.nlf>    a line font from a Hershey font file
//   nlfbuild check <font.src>                only parse the source and report stroke joints
//
// The source is text, one glyph per block:
//
//   font
//     grid 70                  font units per design unit; coordinates below are design units
//     unitsPerEm 1000
//     revision 1.000
//     capHeight 10             checked against the top of M (the letter the add-in measures)
//     xHeight 7
//     loca short               or long
//     name 0 "Copyright ..."   Windows US-English name strings by name ID
//   end
//
//   glyph A U+0041 advance 8   name, the characters it maps (none or more), advance width
//     stroke 1,0 4,10 7,0      a stroke: points x,y on the curve, ~x,y quadratic control points;
//     stroke 2.2,3 5.8,3       the first point is where the pen goes down. Lines that begin with
//                              a point continue the stroke above.
//     copy dot 3,0             the strokes of an earlier glyph, moved (they become this glyph's own)
//   end
//
//   shape dot                  strokes for copy only; not a glyph of the font
//     stroke ...
//   end
//
//   glyph Aacute U+00C1 advance 8
//     ref A 0,0                a composite glyph: components with their offsets
//     ref acute 2,3
//   end
//
// Comments run from '#' to the end of the line.
#include "sfntwriter.h"
#include "utf8.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

struct Fail {
    std::string text;
};

[[noreturn]] void fail(const std::string& file, int line, const std::string& what) {
    throw Fail{file + ":" + std::to_string(line) + ": " + what};
}

long roundHalfAway(double v) { return v >= 0 ? static_cast<long>(v + 0.5) : -static_cast<long>(-v + 0.5); }

// Splits a line into tokens; a double-quoted string is one token (quotes kept); '#' starts a
// comment outside quotes.
std::vector<std::string> tokens(const std::string& line, const std::string& file, int lineNo) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == '#') break;
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '"') {
            size_t e = line.find('"', i + 1);
            if (e == std::string::npos) fail(file, lineNo, "unterminated string");
            out.push_back(line.substr(i, e - i + 1));
            i = e + 1;
            continue;
        }
        size_t e = i;
        while (e < line.size() && line[e] != ' ' && line[e] != '\t' && line[e] != '\r' && line[e] != '#') ++e;
        out.push_back(line.substr(i, e - i));
        i = e;
    }
    return out;
}

double number(const std::string& s, const std::string& file, int line) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0' || !std::isfinite(v)) fail(file, line, "not a number: '" + s + "'");
    return v;
}

bool isPoint(const std::string& t) {
    return !t.empty() && (t[0] == '~' || t[0] == '-' || t[0] == '.' || (t[0] >= '0' && t[0] <= '9'));
}

struct DesignPoint {
    double x, y;
    bool on;
};

DesignPoint point(const std::string& t, const std::string& file, int line) {
    std::string s = t;
    bool on = true;
    if (!s.empty() && s[0] == '~') on = false, s = s.substr(1);
    size_t comma = s.find(',');
    if (comma == std::string::npos) fail(file, line, "a point is x,y: '" + t + "'");
    return {number(s.substr(0, comma), file, line), number(s.substr(comma + 1), file, line), on};
}

// U+XXXX: one to six hexadecimal digits, a character the format-4 map can hold (below U+FFFF,
// no surrogate).
uint32_t code(const std::string& t, const std::string& file, int line) {
    const std::string digits = t.substr(2);
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        fail(file, line, "bad character code '" + t + "'");
    const unsigned long v = std::strtoul(digits.c_str(), nullptr, 16);
    if (v >= 0xFFFF || (v >= 0xD800 && v <= 0xDFFF))
        fail(file, line, "character code '" + t + "' is not one the character map can hold (U+0000 to U+FFFE, no surrogates)");
    return static_cast<uint32_t>(v);
}

// A whole number of the source in [lo, hi], else the line's fault naming what.
long wholeNumber(double v, long lo, long hi, const std::string& what, const std::string& file, int line) {
    if (!(v >= static_cast<double>(lo) && v <= static_cast<double>(hi)) || v != std::floor(v))
        fail(file, line, what + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<long>(v);
}

bool fits16(long v) { return v >= -32768 && v <= 32767; }

std::string unquote(const std::string& t) { return t.size() >= 2 && t.front() == '"' ? t.substr(1, t.size() - 2) : t; }

struct Source {
    nlf::FontInfo info;
    std::vector<nlf::Glyph> glyphs;
    double grid = 1;
    double capHeight = 0;
    std::vector<int> glyphLines;  // source line of each glyph
};

Source readSource(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw Fail{"cannot open '" + path + "'"};
    Source src;
    std::map<std::string, int> byName;
    std::map<std::string, nlf::Glyph> shapes;  // stroke groups for copy, not glyphs of the font
    struct PendingRef {
        int glyph, line;
        std::string name;
        double dx, dy;
    };
    std::vector<PendingRef> refs;
    enum { Top, FontBlock, GlyphBlock } state = Top;
    nlf::Glyph* g = nullptr;
    bool inStroke = false;
    bool haveGrid = false;
    size_t nameBytes = 0;  // UTF-16 bytes of the names so far
    std::string line;
    int lineNo = 0;
    // Design units to font units; every font unit value of the file is a 16-bit field, so one
    // outside the 16-bit range (or far outside any) is refused on its line.
    auto fu = [&](double v, const std::string& what) {
        const double scaled = v * src.grid;
        if (!(std::fabs(scaled) < 1e9)) fail(path, lineNo, what + " is outside the 16-bit range of font units");
        const long u = roundHalfAway(scaled);
        if (!fits16(u))
            fail(path, lineNo, what + " is " + std::to_string(u) + " font units, outside the 16-bit range (-32768 to 32767)");
        return static_cast<int>(u);
    };
    std::map<uint32_t, std::string> codeOwner;  // each character maps to one glyph
    while (std::getline(in, line)) {
        ++lineNo;
        auto t = tokens(line, path, lineNo);
        if (t.empty()) continue;
        if (state == Top) {
            if (t[0] == "font" && t.size() == 1) {
                state = FontBlock;
            } else if (t[0] == "shape" && t.size() == 2) {
                if (shapes.count(t[1])) fail(path, lineNo, "shape '" + t[1] + "' defined twice");
                shapes[t[1]].name = t[1];
                g = &shapes[t[1]];
                state = GlyphBlock;
                inStroke = false;
            } else if (t[0] == "glyph") {
                if (!haveGrid) fail(path, lineNo, "the font block with its grid comes first");
                if (t.size() < 4 || t[t.size() - 2] != "advance") fail(path, lineNo, "glyph NAME [U+XXXX ...] advance N");
                nlf::Glyph ng;
                ng.name = t[1];
                if (byName.count(ng.name)) fail(path, lineNo, "glyph '" + ng.name + "' defined twice");
                for (size_t k = 2; k + 2 < t.size(); ++k) {
                    if (t[k].rfind("U+", 0) != 0) fail(path, lineNo, "expected U+XXXX, found '" + t[k] + "'");
                    ng.codes.push_back(code(t[k], path, lineNo));
                    auto [owner, fresh] = codeOwner.emplace(ng.codes.back(), ng.name);
                    if (!fresh) fail(path, lineNo, "character " + t[k] + " is mapped by glyph '" + owner->second + "' already");
                }
                {
                    const double a = number(t.back(), path, lineNo) * src.grid;
                    if (!(a >= -0.5 && a < 65535.5))
                        fail(path, lineNo, "the advance must lie from 0 to 65535 font units");
                    ng.advance = static_cast<int>(roundHalfAway(a));
                }
                if (src.glyphs.empty() && ng.name != ".notdef") fail(path, lineNo, "the first glyph is .notdef");
                byName[ng.name] = static_cast<int>(src.glyphs.size());
                src.glyphs.push_back(ng);
                src.glyphLines.push_back(lineNo);
                g = &src.glyphs.back();
                state = GlyphBlock;
                inStroke = false;
            } else {
                fail(path, lineNo, "expected 'font' or 'glyph', found '" + t[0] + "'");
            }
            continue;
        }
        if (state == FontBlock) {
            const std::string& k = t[0];
            if (k == "end") {
                if (!haveGrid) fail(path, lineNo, "the font block needs a grid");
                state = Top;
            } else if (t.size() < 2) {
                fail(path, lineNo, "'" + k + "' needs a value");
            } else if (k == "grid") {
                src.grid = number(t[1], path, lineNo);
                haveGrid = src.grid > 0;
            } else if (k == "unitsPerEm") {
                src.info.unitsPerEm =
                    static_cast<int>(wholeNumber(number(t[1], path, lineNo), 16, 16384, "unitsPerEm", path, lineNo));
            } else if (k == "revision") {
                const double r = number(t[1], path, lineNo);
                if (!(r >= 0 && r < 32768)) fail(path, lineNo, "the revision must lie from 0 to below 32768");
                src.info.revision = static_cast<uint32_t>(roundHalfAway(r * 65536));
            } else if (k == "capHeight") {
                src.capHeight = number(t[1], path, lineNo);
                src.info.capHeight = fu(src.capHeight, "the capital height");
            } else if (k == "xHeight") {
                src.info.xHeight = fu(number(t[1], path, lineNo), "the x-height");
            } else if (k == "loca") {
                if (t[1] != "short" && t[1] != "long") fail(path, lineNo, "loca short or long");
                src.info.longLoca = t[1] == "long";
            } else if (k == "name" && t.size() == 3) {
                const int id = static_cast<int>(wholeNumber(number(t[1], path, lineNo), 0, 32767, "a name ID", path, lineNo));
                const std::string text = unquote(t[2]);
                const size_t bad = tools::utf8Fault(text);
                if (bad != std::string::npos)
                    fail(path, lineNo, "name " + std::to_string(id) + " is not well-formed UTF-8 (at byte " +
                                           std::to_string(bad) + " of the text)");
                size_t units = 0;
                for (uint32_t c : tools::utf8CodePoints(text)) units += c > 0xFFFF ? 2 : 1;
                if (units * 2 > 0xFFFF)
                    fail(path, lineNo, "name " + std::to_string(id) + " takes " + std::to_string(units * 2) +
                                           " bytes in UTF-16; a name holds at most 65535");
                if (src.info.names.count(id)) fail(path, lineNo, "name " + std::to_string(id) + " given twice");
                nameBytes += units * 2;
                if (nameBytes > 0xFFFF)
                    fail(path, lineNo, "the names take more than the 65535 bytes that the name table can address");
                src.info.names[id] = text;
            } else {
                fail(path, lineNo, "unknown font setting '" + k + "'");
            }
            continue;
        }
        // In a glyph block.
        if (t[0] == "end") {
            state = Top;
            continue;
        }
        size_t first = 0;
        if (t[0] == "stroke") {
            g->contours.emplace_back();
            inStroke = true;
            first = 1;
        } else if (isPoint(t[0])) {
            if (!inStroke) fail(path, lineNo, "points outside a stroke");
        } else if ((t[0] == "ref" || t[0] == "copy") && t.size() == 3) {
            inStroke = false;
            DesignPoint off = point(t[2], path, lineNo);
            if (t[0] == "ref") {
                if (shapes.count(g->name) && &shapes[g->name] == g) fail(path, lineNo, "a shape has no refs");
                refs.push_back({static_cast<int>(src.glyphs.size()) - 1, lineNo, t[1], off.x, off.y});
                continue;
            }
            const nlf::Glyph* fromp = nullptr;
            if (auto sh = shapes.find(t[1]); sh != shapes.end() && &sh->second != g) fromp = &sh->second;
            auto it = byName.find(t[1]);
            if (!fromp && it != byName.end() && &src.glyphs[it->second] != g) fromp = &src.glyphs[it->second];
            if (!fromp) fail(path, lineNo, "copy of '" + t[1] + "', which is not defined above");
            const nlf::Glyph& from = *fromp;
            if (!from.components.empty()) fail(path, lineNo, "copy of a composite glyph");
            const int dx = fu(off.x, "the offset"), dy = fu(off.y, "the offset");
            for (auto c : from.contours) {
                for (auto& p : c) {
                    if (!fits16(static_cast<long>(p.x) + dx) || !fits16(static_cast<long>(p.y) + dy))
                        fail(path, lineNo, "the copy moves a point outside the 16-bit range (-32768 to 32767)");
                    p.x += dx, p.y += dy;
                }
                g->contours.push_back(c);
            }
            continue;
        } else {
            fail(path, lineNo, "unknown glyph line '" + t[0] + "'");
        }
        for (size_t k = first; k < t.size(); ++k) {
            DesignPoint p = point(t[k], path, lineNo);
            const std::string what = "point '" + t[k] + "'";
            g->contours.back().push_back({fu(p.x, what), fu(p.y, what), p.on});
        }
    }
    if (state != Top) fail(path, lineNo, "missing 'end'");
    for (const auto& r : refs) {
        lineNo = r.line;
        auto it = byName.find(r.name);
        if (it == byName.end()) fail(path, r.line, "ref to unknown glyph '" + r.name + "'");
        src.glyphs[r.glyph].components.push_back({it->second, fu(r.dx, "the offset"), fu(r.dy, "the offset")});
    }
    for (size_t i = 0; i < src.glyphs.size(); ++i) {
        const auto& gl = src.glyphs[i];
        if (!gl.components.empty() && !gl.contours.empty())
            fail(path, src.glyphLines[i], "glyph '" + gl.name + "' mixes strokes and refs");
        for (const auto& c : gl.contours)
            if (c.size() < 2) fail(path, src.glyphLines[i], "glyph '" + gl.name + "' has a stroke of fewer than two points");
    }
    return src;
}

// The capital height as the add-in measures it: the top of the first of these letters that has
// an outline.
int measuredCapHeight(const std::vector<nlf::Glyph>& glyphs) {
    for (char c : std::string("MTNHLEFIABDKPRVWXYZJU1bdhklt"))
        for (size_t i = 0; i < glyphs.size(); ++i)
            for (uint32_t code : glyphs[i].codes)
                if (code == static_cast<unsigned char>(c)) {
                    nlf::Box b = nlf::glyphBox(glyphs, static_cast<int>(i));
                    if (!b.empty && b.yMax > 0) return b.yMax;
                }
    return -1;
}

// Reports the joints inside each stroke whose angle is near the 5-degree limit under which the
// add-in treats two pieces as one smooth path: such a joint was probably meant to be smooth.
void reportJoints(const std::vector<nlf::Glyph>& glyphs) {
    for (const auto& g : glyphs)
        for (size_t c = 0; c < g.contours.size(); ++c) {
            const auto& s = g.contours[c];
            for (size_t i = 1; i + 1 < s.size(); ++i) {
                if (!s[i].on) continue;
                double ax = s[i].x - s[i - 1].x, ay = s[i].y - s[i - 1].y;
                double bx = s[i + 1].x - s[i].x, by = s[i + 1].y - s[i].y;
                double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
                if (la == 0 || lb == 0) continue;
                double deg = std::acos(std::max(-1.0, std::min(1.0, (ax * bx + ay * by) / (la * lb)))) * 180 / M_PI;
                if (deg > 0.5 && deg < 12)
                    std::printf("%s stroke %zu point %zu: joint of %.2f degrees%s\n", g.name.c_str(), c, i, deg,
                                deg < 5 ? " (smooth)" : " (corner)");
            }
        }
}

// Hershey font: one glyph per record "NNNNNCCC" then CCC coordinate pairs (the first pair the
// left and right bounds), each coordinate a character whose distance from 'R' is its value, y
// growing downward; " R" lifts the pen. A record may run over several lines. Record k is the
// character 32 + k.
std::vector<nlf::Glyph> readHershey(const std::string& path, double scale, int baseline) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Fail{"cannot open '" + path + "'"};
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<nlf::Glyph> glyphs;
    size_t i = 0;
    int record = 0;
    auto skipNewlines = [&] {
        while (i < all.size() && (all[i] == '\n' || all[i] == '\r')) ++i;
    };
    while (true) {
        skipNewlines();
        if (i >= all.size()) break;
        if (i + 8 > all.size()) throw Fail{path + ": record " + std::to_string(record) + " is cut short"};
        int count = std::atoi(all.substr(i + 5, 3).c_str());
        i += 8;
        std::vector<std::pair<int, int>> pairs;
        while (static_cast<int>(pairs.size()) < count) {
            skipNewlines();
            if (i + 2 > all.size()) throw Fail{path + ": record " + std::to_string(record) + " is cut short"};
            pairs.push_back({all[i] - 'R', all[i + 1] - 'R'});
            bool penUp = all[i] == ' ' && all[i + 1] == 'R';
            if (penUp) pairs.back() = {1000, 1000};
            i += 2;
        }
        if (pairs.empty()) throw Fail{path + ": record " + std::to_string(record) + " has no bounds"};
        nlf::Glyph g;
        g.name = "char" + std::to_string(32 + record);
        g.codes.push_back(static_cast<uint32_t>(32 + record));
        const int left = pairs[0].first, right = pairs[0].second;
        g.advance = static_cast<int>(roundHalfAway((right - left) * scale));
        std::vector<nlf::Point> stroke;
        auto flush = [&] {
            if (stroke.size() >= 2) g.contours.push_back(stroke);
            stroke.clear();
        };
        for (size_t k = 1; k < pairs.size(); ++k) {
            if (pairs[k].first == 1000) {
                flush();
                continue;
            }
            nlf::Point p{static_cast<int>(roundHalfAway((pairs[k].first - left) * scale)),
                         static_cast<int>(roundHalfAway((baseline - pairs[k].second) * scale)), true};
            if (!stroke.empty() && stroke.back().x == p.x && stroke.back().y == p.y) continue;
            stroke.push_back(p);
        }
        flush();
        glyphs.push_back(g);
        ++record;
    }
    return glyphs;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int usage() {
    std::cerr << "usage: nlfbuild source <font.src> <out.nlf>\n"
                 "       nlfbuild hershey <font.jhf> <out.nlf>\n"
                 "       nlfbuild check <font.src>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string mode = argv[1];
    try {
        nlf::FontInfo info;
        std::vector<nlf::Glyph> glyphs;
        if (mode == "source" || mode == "check") {
            Source src = readSource(argv[2]);
            // What the writer refuses is refused by check too, at the glyph's line.
            std::string error;
            int fault = -1;
            if (nlf::writeSfnt(src.info, src.glyphs, error, &fault).empty()) {
                std::string where = argv[2];
                if (fault >= 0 && fault < static_cast<int>(src.glyphLines.size()))
                    where += ":" + std::to_string(src.glyphLines[fault]);
                throw Fail{where + ": " + error};
            }
            int cap = measuredCapHeight(src.glyphs);
            if (src.info.capHeight && cap != src.info.capHeight)
                throw Fail{std::string(argv[2]) + ": capital height " + std::to_string(cap) + " measured, " +
                           std::to_string(src.info.capHeight) + " declared"};
            if (mode == "check") {
                reportJoints(src.glyphs);
                std::printf("%zu glyphs, capital height %d\n", src.glyphs.size(), cap);
                return 0;
            }
            info = src.info;
            glyphs = std::move(src.glyphs);
        } else if (mode == "hershey") {
            // Roman simplex: capitals from y -12 to the baseline at 9, 21 units, made 700 high.
            const double scale = 700.0 / 21.0;
            std::vector<nlf::Glyph> chars = readHershey(argv[2], scale, 9);
            nlf::Glyph notdef;
            notdef.name = ".notdef";
            notdef.advance = 600;
            notdef.contours.push_back({{100, 0}, {100, 700}, {500, 700}, {500, 0}, {100, 0}});
            glyphs.push_back(notdef);
            for (auto& g : chars)  // printable ASCII; the file's record after '~' is no character
                if (g.codes[0] <= 0x7E) glyphs.push_back(std::move(g));
            info.unitsPerEm = 1000;
            info.revision = 0x00010000;
            info.capHeight = 700;
            info.xHeight = 467;
            info.longLoca = true;
            info.names[0] =
                "The Hershey Fonts were originally created by Dr. A. V. Hershey while working at the U. S. "
                "National Bureau of Standards. The format of the Font data in this distribution was originally "
                "created by James Hurt, Cognition, Inc.";
            info.names[1] = "Hershey Simplex";
            info.names[2] = "Regular";
            info.names[3] = "vyxtext: Hershey Simplex: 1.000";
            info.names[4] = "Hershey Roman Simplex";
            info.names[5] = "Version 1.000";
            info.names[6] = "HersheySimplex-Regular";
            info.names[13] =
                "The Hershey Fonts were originally created by Dr. A. V. Hershey while working at the U. S. "
                "National Bureau of Standards. The format of the Font data in this distribution was originally "
                "created by James Hurt, Cognition, Inc., 900 Technology Park Drive, Billerica, MA 01821 "
                "(mit-eddie!ci-dandelion!hurt). Converted from the Roman simplex set (rowmans.jhf) into a line "
                "font by the vyxtext project.";
        } else {
            return usage();
        }
        if (argc < 4) return usage();
        std::string error;
        std::vector<uint8_t> bytes = nlf::writeSfnt(info, glyphs, error);
        if (bytes.empty()) throw Fail{std::string(argv[2]) + ": " + error};
        if (!writeFile(argv[3], bytes)) throw Fail{std::string("cannot write '") + argv[3] + "'"};
    } catch (const Fail& f) {
        std::cerr << "nlfbuild: " << f.text << "\n";
        return 1;
    }
    return 0;
}
