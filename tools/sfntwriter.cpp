/*
 * Turns a list of glyph outlines and some font-wide values into the bytes of a TrueType font file.
 * writeSfnt first checks the input and stops at the first fault, because the Bytes buffer it
 * writes through keeps only the low bits of a number and reports nothing. The checks run in a
 * needed order: the composite walk rules out cycles and bad references, then the boxes are
 * computed, and both results feed the tables. The tables are built separately in memory, then
 * joined behind a directory, and the checksum of the whole file is patched in last. glyphBox gives
 * the box of one glyph using the same recursive walk as the writer.
 */
#include "sfntwriter.h"
#include "utf8.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace nlf {

// The first point sets both corners. Without the empty flag, the starting corner values would
// count as a point and stretch the box.
void Box::add(int x, int y) {
    if (empty) {
        xMin = xMax = x;
        yMin = yMax = y;
        empty = false;
        return;
    }
    xMin = std::min(xMin, x);
    xMax = std::max(xMax, x);
    yMin = std::min(yMin, y);
    yMax = std::max(yMax, y);
}

// Adding the two opposite corners is enough to cover the shifted box. An empty box must be
// skipped, since its corners stand for no point.
void Box::add(const Box& b, int dx, int dy) {
    if (b.empty) return;
    add(b.xMin + dx, b.yMin + dy);
    add(b.xMax + dx, b.yMax + dy);
}

namespace {

// A growing byte buffer that stores numbers with the most significant byte first, as the font
// format requires. Wider writes are built from u8, so the byte order is decided in u16, u32 and
// put32.
class Bytes {
public:
    std::vector<uint8_t> b;
    void u8(unsigned v) { b.push_back(static_cast<uint8_t>(v)); }
    void u16(unsigned v) {
        u8(v >> 8 & 0xFF);
        u8(v & 0xFF);
    }
    // Negative values become two's complement: -2 is stored as FF FE. A value outside 16 bits
    // would be cut without notice, so callers check ranges beforehand.
    void s16(int v) { u16(static_cast<unsigned>(v) & 0xFFFF); }
    void u32(uint32_t v) {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }
    void tag(const char* t) {
        for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(t[i]));
    }
    void zeros(size_t n) { b.insert(b.end(), n, 0); }
    void pad4() {
        while (b.size() % 4) u8(0);
    }
    // Overwrites four bytes that already exist and does not grow the buffer, so at + 3 must be
    // below size().
    void put32(size_t at, uint32_t v) {
        b[at] = v >> 24;
        b[at + 1] = v >> 16 & 0xFF;
        b[at + 2] = v >> 8 & 0xFF;
        b[at + 3] = v & 0xFF;
    }
    size_t size() const { return b.size(); }
};

// Sums the table as big-endian 32-bit words, wrapping modulo 2^32. Bytes beyond the end count as
// zero, so the result is the same with or without the padding: 01 02 03 04 05 gives 0x01020304 +
// 0x05000000 = 0x06020304.
uint32_t checksum(const std::vector<uint8_t>& t) {
    uint32_t sum = 0;
    for (size_t i = 0; i < t.size(); i += 4) {
        uint32_t w = 0;
        for (size_t k = 0; k < 4; ++k) w = w << 8 | (i + k < t.size() ? t[i + k] : 0);
        sum += w;
    }
    return sum;
}

// UTF-8 to UTF-16 code units (characters above U+FFFF as surrogate pairs); s is well-formed.
std::vector<uint16_t> utf16(const std::string& s) {
    std::vector<uint16_t> out;
    for (uint32_t cp : tools::utf8CodePoints(s)) {
        if (cp > 0xFFFF) {
            // For example, U+1F600 leaves 0xF600; its upper part 0x3D gives 0xD83D and its lower
            // ten bits 0x200 give 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<uint16_t>(cp));
        }
    }
    return out;
}

struct Flat {  // a glyph with its composites resolved; the counts stop growing at kCountCap
    int64_t points = 0, contours = 0, components = 0;
    int depth = 0;
};

// Two capped counts plus one stay near 2^41, so a sum in int64_t cannot overflow before capped()
// cuts it back.
const int64_t kCountCap = int64_t(1) << 40;

int64_t capped(int64_t v) { return v < kCountCap ? v : kCountCap; }

bool fits16(long v) { return v >= -32768 && v <= 32767; }

// Simple glyph data: header, end points, no instructions, packed flags, x and y deltas.
std::vector<uint8_t> simpleGlyph(const Glyph& g, const Box& box) {
    Bytes o;
    o.s16(static_cast<int>(g.contours.size()));
    o.s16(box.xMin), o.s16(box.yMin), o.s16(box.xMax), o.s16(box.yMax);
    // Starts at -1 because the format stores the index of each contour's last point, not a count:
    // contours of 4 and 3 points give 3 and 6.
    int end = -1;
    for (const auto& c : g.contours) o.u16(static_cast<unsigned>(end += static_cast<int>(c.size())));
    o.u16(0);  // instructionLength
    std::vector<uint8_t> flags;
    Bytes xs, ys;
    // The first point is a step from the origin, and the previous point carries over from one
    // contour to the next. The range check in writeSfnt follows the same path.
    int px = 0, py = 0;
    for (const auto& c : g.contours)
        for (const Point& p : c) {
            uint8_t f = p.on ? 0x01 : 0x00;
            int dx = p.x - px, dy = p.y - py;
            px = p.x, py = p.y;
            // Bit 0x10 has two meanings. With 0x02 it gives the sign of a one-byte step; without
            // 0x02 it says that x is unchanged and no bytes follow. So -5 is stored as flag 0x02
            // and byte 5, while 300 sets neither bit and is stored as 01 2C.
            if (dx == 0) f |= 0x10;
            else if (std::abs(dx) < 256) f |= 0x02 | (dx > 0 ? 0x10 : 0), xs.u8(static_cast<unsigned>(std::abs(dx)));
            else xs.s16(dx);
            // The same scheme for y, with 0x04 for a one-byte step and 0x20 for the sign or for no
            // change.
            if (dy == 0) f |= 0x20;
            else if (std::abs(dy) < 256) f |= 0x04 | (dy > 0 ? 0x20 : 0), ys.u8(static_cast<unsigned>(std::abs(dy)));
            else ys.s16(dy);
            flags.push_back(f);
        }
    // Runs of equal flags are packed as the flag with 0x08 set and then the number of further
    // repeats: five equal flags become two bytes, the second being 4. A run stops at 256 so that
    // the repeat count fits a byte.
    for (size_t i = 0; i < flags.size();) {
        size_t n = 1;
        while (i + n < flags.size() && flags[i + n] == flags[i] && n < 256) ++n;
        if (n > 1) {
            o.u8(flags[i] | 0x08);
            o.u8(static_cast<unsigned>(n - 1));
        } else {
            o.u8(flags[i]);
        }
        i += n;
    }
    // All x steps come before all y steps, which is why they were collected in separate buffers.
    o.b.insert(o.b.end(), xs.b.begin(), xs.b.end());
    o.b.insert(o.b.end(), ys.b.begin(), ys.b.end());
    return o.b;
}

std::vector<uint8_t> compositeGlyph(const Glyph& g, const Box& box) {
    Bytes o;
    o.s16(-1);
    o.s16(box.xMin), o.s16(box.yMin), o.s16(box.xMax), o.s16(box.yMax);
    for (size_t i = 0; i < g.components.size(); ++i) {
        const Component& c = g.components[i];
        // One flag sets the width of both offsets, so a single large one widens the pair: dx = 200
        // with dy = 0 takes two 16-bit words.
        bool words = c.dx < -128 || c.dx > 127 || c.dy < -128 || c.dy > 127;
        unsigned flags = 0x0002 | 0x0004;  // offsets are x and y values, rounded to the grid
        if (words) flags |= 0x0001;
        // Bit 0x0020 announces another component. The last one must lack it, since no component
        // count is stored.
        if (i + 1 < g.components.size()) flags |= 0x0020;
        o.u16(flags);
        o.u16(static_cast<unsigned>(c.glyph));
        if (words) {
            o.s16(c.dx), o.s16(c.dy);
        } else {
            o.u8(static_cast<unsigned>(c.dx) & 0xFF), o.u8(static_cast<unsigned>(c.dy) & 0xFF);
        }
    }
    return o.b;
}

// A run of consecutive characters, both ends included, whose glyph index is the character code
// plus delta, modulo 65536.
struct Segment {
    uint16_t start, end;
    int16_t delta;
};

std::vector<uint8_t> cmapTable(const std::vector<Glyph>& glyphs) {
    // The ordered map yields the codes in ascending order, which both the merging below and the
    // format's segment search depend on. 0xFFFF is left out because the closing segment uses it.
    std::map<uint32_t, int> map;
    for (size_t i = 0; i < glyphs.size(); ++i)
        for (uint32_t c : glyphs[i].codes)
            if (c < 0xFFFF) map.emplace(c, static_cast<int>(i));
    std::vector<Segment> segs;
    for (auto [code, glyph] : map) {
        // Characters 65, 66 and 67 on glyphs 3, 4 and 5 all give -62, here 0xFFC2, and so share
        // one segment. The stored delta is signed and must be masked again before it is compared
        // with this value.
        int delta = (glyph - static_cast<int>(code)) & 0xFFFF;
        if (!segs.empty() && segs.back().end + 1u == code && (static_cast<int>(segs.back().delta) & 0xFFFF) == delta)
            segs.back().end = static_cast<uint16_t>(code);
        else
            segs.push_back({static_cast<uint16_t>(code), static_cast<uint16_t>(code), static_cast<int16_t>(delta)});
    }
    // The format demands a last segment ending at 0xFFFF. Its delta of 1 wraps 0xFFFF round to
    // glyph 0, the missing glyph.
    segs.push_back({0xFFFF, 0xFFFF, 1});
    unsigned n = static_cast<unsigned>(segs.size());
    // The largest power of two not above n, for the binary search fields. Five segments give pow 4
    // and log 2, so the fields after the doubled count of 10 are 8, 2 and 2.
    unsigned pow = 1, log = 0;
    while (pow * 2 <= n) pow *= 2, ++log;
    Bytes sub;
    sub.u16(4);
    sub.u16(16 + 8 * n);
    sub.u16(0);  // language
    sub.u16(2 * n);
    sub.u16(2 * pow);
    sub.u16(log);
    sub.u16(2 * n - 2 * pow);
    for (auto& s : segs) sub.u16(s.end);
    sub.u16(0);
    for (auto& s : segs) sub.u16(s.start);
    for (auto& s : segs) sub.s16(s.delta);
    // A zero range offset tells the reader to get the glyph from delta alone, so no glyph index
    // array follows.
    for (size_t i = 0; i < segs.size(); ++i) sub.u16(0);
    Bytes t;
    t.u16(0);
    t.u16(2);
    // The offset 20 is the 4-byte header plus two 8-byte encoding records.
    t.u16(0), t.u16(3), t.u32(20);  // Unicode BMP
    t.u16(3), t.u16(1), t.u32(20);  // Windows Unicode BMP, the same subtable
    t.b.insert(t.b.end(), sub.b.begin(), sub.b.end());
    return t.b;
}

// The name table; empty with error set when a string or the storage outgrows its 16-bit
// length or offset, or a name ID is above 65535.
std::vector<uint8_t> nameTable(const FontInfo& info, std::string& error) {
    // All names are checked in a first pass, before any is written. The offsets can only be
    // checked after the second pass, when the storage is laid out.
    Bytes records, storage;
    for (const auto& [id, text] : info.names) {
        if (id < 0 || id > 0xFFFF) {
            error = "name ID " + std::to_string(id) + " is outside 0 to 65535";
            return {};
        }
        if (tools::utf8Fault(text) != std::string::npos) {
            error = "name " + std::to_string(id) + " is not well-formed UTF-8";
            return {};
        }
        // The limit applies to bytes, and each UTF-16 unit takes two; a character above U+FFFF
        // therefore takes four.
        const size_t bytes = utf16(text).size() * 2;
        if (bytes > 0xFFFF) {
            error = "name " + std::to_string(id) + " is " + std::to_string(bytes) +
                    " bytes long in UTF-16; a name holds at most 65535";
            return {};
        }
    }
    for (const auto& [id, text] : info.names) {
        auto units = utf16(text);
        // Platform 3 with encoding 1 is Windows Unicode BMP, and 0x0409 is US English.
        records.u16(3), records.u16(1), records.u16(0x0409), records.u16(static_cast<unsigned>(id));
        records.u16(static_cast<unsigned>(units.size() * 2));
        records.u16(static_cast<unsigned>(storage.size()));
        for (uint16_t u : units) storage.u16(u);
    }
    // Every string starts at a 16-bit offset into the storage.
    if (info.names.size() > 1) {
        // The last string has the highest start, so checking it covers the others. A single name
        // starts at 0 and needs no check.
        size_t lastStart = storage.size() - utf16(info.names.rbegin()->second).size() * 2;
        if (lastStart > 0xFFFF) {
            error = "the name strings take " + std::to_string(storage.size()) +
                    " bytes; the last one would start beyond the 16-bit offset of the name table";
            return {};
        }
    }
    // The 6-byte header is written even when there are no names, so an empty result can only mean
    // an error.
    Bytes t;
    t.u16(0);
    t.u16(static_cast<unsigned>(info.names.size()));
    t.u16(static_cast<unsigned>(6 + records.size()));
    t.b.insert(t.b.end(), records.b.begin(), records.b.end());
    t.b.insert(t.b.end(), storage.b.begin(), storage.b.end());
    return t.b;
}

}  // namespace

namespace {

// The boxes of the glyphs reachable from index, each computed once (a glyph used by many
// composites is not walked again for each use). state: 0 new, 1 on the path, 2 done.
Box boxOf(const std::vector<Glyph>& glyphs, int i, std::vector<Box>& boxes, std::vector<char>& state) {
    // A glyph already on the path counts as empty, which ends the recursion on a cycle. glyphBox
    // relies on this, since it does not check the structure first; an index out of range is
    // treated the same way.
    if (i < 0 || i >= static_cast<int>(glyphs.size()) || state[i] == 1) return Box{};
    if (state[i] == 2) return boxes[i];
    state[i] = 1;
    Box b;
    for (const auto& c : glyphs[i].contours)
        for (const Point& p : c) b.add(p.x, p.y);
    // Each component's box is finished before it is shifted: one spanning x from 0 to 100 with dx
    // = 50 adds 50 to 150.
    for (const Component& c : glyphs[i].components) b.add(boxOf(glyphs, c.glyph, boxes, state), c.dx, c.dy);
    state[i] = 2;
    return boxes[i] = b;
}

}  // namespace

// Each call starts with fresh working arrays sized to the whole font. writeSfnt calls boxOf
// directly to share one set of them among its glyphs.
Box glyphBox(const std::vector<Glyph>& glyphs, int index) {
    std::vector<Box> boxes(glyphs.size());
    std::vector<char> state(glyphs.size(), 0);
    return boxOf(glyphs, index, boxes, state);
}

// On failure the result is empty and error holds the reason. faultGlyph may be null; otherwise it
// receives the index of the faulty glyph, or -1 on success or when the fault belongs to no single
// glyph.
std::vector<uint8_t> writeSfnt(const FontInfo& info, const std::vector<Glyph>& glyphs, std::string& error,
                               int* faultGlyph) {
    int unusedFault = -1;
    int& fault = faultGlyph ? *faultGlyph : unusedFault;
    fault = -1;
    const int n = static_cast<int>(glyphs.size());
    if (n == 0 || n > 0xFFFE) {
        error = "a font needs between 1 and 65534 glyphs";
        return {};
    }
    if (info.unitsPerEm < 16 || info.unitsPerEm > 16384) {
        error = "units per em " + std::to_string(info.unitsPerEm) + " is outside 16 to 16384";
        return {};
    }
    if (!fits16(info.capHeight) || !fits16(info.xHeight) || !fits16(info.ascender) || !fits16(info.descender)) {
        error = "a capital height, x-height, ascender or descender is outside the 16-bit range";
        return {};
    }
    // A glyph fault: the message names the glyph, and faultGlyph receives it.
    auto glyphFault = [&](int i, const std::string& what) {
        // The empty vector lets a check return this call directly as the result of writeSfnt;
        // visit ignores it and returns false instead.
        error = "glyph '" + glyphs[i].name + "' " + what;
        fault = i;
        return std::vector<uint8_t>{};
    };
    // Each character once, and only those the format-4 map can hold.
    std::map<uint32_t, int> codeOwner;
    for (int i = 0; i < n; ++i)
        for (uint32_t c : glyphs[i].codes) {
            // 0xD800 to 0xDFFF are surrogate halves, not characters, and 0xFFFF belongs to the
            // closing segment of the map.
            if (c >= 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
                return glyphFault(i, std::string("maps ") + hex + ", which the character map cannot hold");
            }
            // emplace leaves an existing entry alone, so on a repeat the iterator still names the
            // first owner. A glyph that lists the same character twice is refused too.
            auto [it, fresh] = codeOwner.emplace(c, i);
            if (!fresh) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
                return glyphFault(i, std::string("maps ") + hex + ", which glyph '" + glyphs[it->second].name +
                                         "' maps already");
            }
        }
    // Every number must fit its field: coordinates, boxes and offsets 16-bit signed, advances
    // 16-bit unsigned, a glyph's points and contours 16-bit counts.
    for (int i = 0; i < n; ++i) {
        const Glyph& g = glyphs[i];
        if (g.advance < 0 || g.advance > 0xFFFF) return glyphFault(i, "has an advance outside 0 to 65535");
        size_t points = 0;
        long px = 0, py = 0;
        for (const auto& c : g.contours) {
            points += c.size();
            for (const Point& p : c) {
                if (!fits16(p.x) || !fits16(p.y)) return glyphFault(i, "has a point outside the 16-bit range");
                // Points are stored as 16-bit steps from the one before.
                if (!fits16(static_cast<long>(p.x) - px) || !fits16(static_cast<long>(p.y) - py))
                    return glyphFault(i, "has neighbouring points more than 32767 units apart");
                px = p.x, py = p.y;
            }
        }
        // The contour count stops at 0x7FFF because its field is signed and a negative value marks
        // a composite. These are the glyph's own counts; visit checks the totals with components
        // included.
        if (points > kMaxOutlinePoints || g.contours.size() > 0x7FFF || g.components.size() > kMaxComponents)
            return glyphFault(i, "has too many points, strokes or components");
        for (const Component& c : g.components)
            if (!fits16(c.dx) || !fits16(c.dy)) return glyphFault(i, "has a component offset outside the 16-bit range");
    }
    // Composite structure: components in range, no cycles; flattened counts for "maxp".
    std::vector<Flat> flat(n);
    std::vector<int> state(n, 0);  // 0 new, 1 on the path, 2 done
    // Walks depth first, so a component's entry in flat is complete before its parent adds it.
    // False means that glyphFault has already set the error.
    std::function<bool(int)> visit = [&](int i) {
        if (state[i] == 2) return true;
        if (state[i] == 1) {
            glyphFault(i, "contains itself");
            return false;
        }
        state[i] = 1;
        const Glyph& g = glyphs[i];
        // The glyph header holds either a contour count or the composite mark, so one glyph cannot
        // store both.
        if (!g.components.empty() && !g.contours.empty()) {
            glyphFault(i, "has both strokes and components");
            return false;
        }
        for (const auto& c : g.contours) {
            flat[i].points += static_cast<int64_t>(c.size());
            ++flat[i].contours;
        }
        for (const Component& c : g.components) {
            if (c.glyph < 0 || c.glyph >= n) {
                glyphFault(i, "refers to a glyph out of range");
                return false;
            }
            if (!visit(c.glyph)) return false;
            // A component counts once for each use, though it is walked only once. A glyph that
            // uses another twice, where that one has 3 components in total, gets 2 * (1 + 3) = 8.
            flat[i].points = capped(flat[i].points + flat[c.glyph].points);
            flat[i].contours = capped(flat[i].contours + flat[c.glyph].contours);
            flat[i].components = capped(flat[i].components + 1 + flat[c.glyph].components);
            // A glyph without components has depth 0, and one built only from such glyphs has
            // depth 1.
            flat[i].depth = std::max(flat[i].depth, flat[c.glyph].depth + 1);
        }
        if (flat[i].depth > kMaxComponentDepth) {
            glyphFault(i, "nests components more than " + std::to_string(kMaxComponentDepth) + " levels deep");
            return false;
        }
        if (flat[i].points > kMaxOutlinePoints || flat[i].contours > kMaxOutlineContours ||
            flat[i].components > kMaxComponents) {
            glyphFault(i, "has more points, strokes or components with its components than an outline holds (" +
                              std::to_string(kMaxOutlinePoints) + " points, " + std::to_string(kMaxComponents) +
                              " components)");
            return false;
        }
        state[i] = 2;
        return true;
    };
    for (int i = 0; i < n; ++i)
        if (!visit(i)) return {};
    // Every box, once per glyph; each must fit the glyph header's 16-bit fields, and so must the
    // side bearings that the metrics tables take from it.
    std::vector<Box> boxes(n);
    {
        std::vector<char> boxState(n, 0);
        for (int i = 0; i < n; ++i) {
            const Box b = boxOf(glyphs, i, boxes, boxState);
            if (b.empty) continue;
            if (!fits16(b.xMin) || !fits16(b.yMin) || !fits16(b.xMax) || !fits16(b.yMax))
                return glyphFault(i, "reaches outside the 16-bit range with its components");
            // Both numbers can fit while their difference does not: an advance of 40000 with a
            // right edge at 5000 leaves 35000. The left bearing is xMin itself, checked just
            // above.
            if (!fits16(static_cast<long>(glyphs[i].advance) - b.xMax))
                return glyphFault(i, "has a right side bearing (advance less the right edge) outside the 16-bit range");
        }
    }
    std::vector<uint8_t> names = nameTable(info, error);
    if (names.empty()) return {};

    // glyf and loca.
    Bytes glyf;
    std::vector<uint32_t> loca;
    Box all;
    int advanceMax = 0, minLsb = 0x7FFF, minRsb = 0x7FFF, maxExtent = -0x7FFF;
    int maxPoints = 0, maxContours = 0, maxCPoints = 0, maxCContours = 0, maxElements = 0, maxDepth = 0;
    for (int i = 0; i < n; ++i) {
        const Glyph& g = glyphs[i];
        // A glyph without points writes no data, so its offset equals the next one, which marks it
        // as having no outline.
        loca.push_back(static_cast<uint32_t>(glyf.size()));
        const Box b = boxes[i];
        advanceMax = std::max(advanceMax, g.advance);
        if (!b.empty) {
            all.add(b, 0, 0);
            minLsb = std::min(minLsb, b.xMin);
            minRsb = std::min(minRsb, g.advance - b.xMax);
            maxExtent = std::max(maxExtent, b.xMax);
            std::vector<uint8_t> data = g.components.empty() ? simpleGlyph(g, b) : compositeGlyph(g, b);
            glyf.b.insert(glyf.b.end(), data.begin(), data.end());
            // Padding keeps each offset even, which the short loca form needs because it stores
            // half the offset.
            glyf.pad4();
        }
        // The counts are within the outline limits (checked above), so they fit.
        if (g.components.empty()) {
            maxPoints = std::max(maxPoints, static_cast<int>(flat[i].points));
            maxContours = std::max(maxContours, static_cast<int>(flat[i].contours));
        } else {
            maxCPoints = std::max(maxCPoints, static_cast<int>(flat[i].points));
            maxCContours = std::max(maxCContours, static_cast<int>(flat[i].contours));
            maxElements = std::max(maxElements, static_cast<int>(g.components.size()));
            maxDepth = std::max(maxDepth, flat[i].depth);
        }
    }
    // One more entry than there are glyphs, so the length of the last glyph can be found too.
    loca.push_back(static_cast<uint32_t>(glyf.size()));
    if (all.empty) all.add(0, 0);
    // If no glyph has points, the starting extremes are still in place and must not reach the
    // metrics.
    if (minLsb == 0x7FFF) minLsb = minRsb = maxExtent = 0;
    // 0x1FFFC halves to 0xFFFE, which still fits 16 bits. The next padded size, 0x20000, would
    // halve to 0x10000.
    const bool longLoca = info.longLoca || glyf.size() > 0x1FFFC;
    Bytes locaT;
    for (uint32_t off : loca) longLoca ? locaT.u32(off) : locaT.u16(off / 2);

    // hmtx: the trailing glyphs of one advance share the last long metric.
    int numH = n;
    while (numH > 1 && glyphs[numH - 1].advance == glyphs[numH - 2].advance) --numH;
    // Advances 500, 600, 600, 600 bring numH down to 2: two entries carry an advance and a
    // bearing, and the last two only a bearing, taking 600 from the last full entry.
    Bytes hmtx;
    for (int i = 0; i < n; ++i) {
        int lsb = boxes[i].empty ? 0 : boxes[i].xMin;
        if (i < numH) hmtx.u16(static_cast<unsigned>(glyphs[i].advance));
        hmtx.s16(lsb);
    }

    // An ascender of 0 means that both values come from the outlines. The descender follows the
    // same test, so with an ascender set a descender of 0 is kept as 0.
    const int ascender = info.ascender ? info.ascender : all.yMax;
    const int descender = info.ascender ? info.descender : all.yMin;
    // Fills the line up to one em: 700 and -200 at 1000 units per em leave 100. Taller fonts get 0
    // rather than a negative gap.
    const int lineGap = std::max(0, info.unitsPerEm - (ascender - descender));

    Bytes head;
    head.u32(0x00010000);
    head.u32(info.revision);
    head.u32(0);  // checkSumAdjustment, set below
    head.u32(0x5F0F3CF5);
    head.u16(0x0003);  // baseline at y = 0, left side bearing at x = 0
    head.u16(static_cast<unsigned>(info.unitsPerEm));
    // Created and modified: a fixed date (2027-01-01), so that a build is reproducible.
    const uint32_t date = 3881606400u;
    head.u32(0), head.u32(date), head.u32(0), head.u32(date);
    head.s16(all.xMin), head.s16(all.yMin), head.s16(all.xMax), head.s16(all.yMax);
    head.u16(0);  // macStyle
    head.u16(8);  // lowestRecPPEM
    head.s16(2);  // fontDirectionHint
    // Must agree with the width used for loca above, or readers would take the wrong glyph
    // offsets.
    head.s16(longLoca ? 1 : 0);
    head.s16(0);

    Bytes hhea;
    hhea.u32(0x00010000);
    hhea.s16(ascender), hhea.s16(descender), hhea.s16(lineGap);
    hhea.u16(static_cast<unsigned>(advanceMax));
    hhea.s16(minLsb), hhea.s16(minRsb), hhea.s16(maxExtent);
    hhea.s16(1), hhea.s16(0), hhea.s16(0);  // caret upright
    hhea.zeros(8);
    hhea.s16(0);
    hhea.u16(static_cast<unsigned>(numH));

    Bytes maxp;
    maxp.u32(0x00010000);
    maxp.u16(static_cast<unsigned>(n));
    maxp.u16(static_cast<unsigned>(maxPoints)), maxp.u16(static_cast<unsigned>(maxContours));
    maxp.u16(static_cast<unsigned>(maxCPoints)), maxp.u16(static_cast<unsigned>(maxCContours));
    maxp.u16(2);  // maxZones
    maxp.zeros(12);  // twilight points, storage, function and instruction defs, stack, instructions
    maxp.u16(static_cast<unsigned>(maxElements)), maxp.u16(static_cast<unsigned>(maxDepth));

    // OS/2 version 4.
    uint32_t firstChar = 0xFFFF, lastChar = 0;
    long widthSum = 0;
    int widthCount = 0;
    bool latin1 = false, latinA = false;
    for (const Glyph& g : glyphs) {
        if (g.advance > 0) widthSum += g.advance, ++widthCount;
        for (uint32_t c : g.codes) {
            firstChar = std::min(firstChar, c);
            lastChar = std::max(lastChar, c);
            latin1 |= c >= 0xA0 && c <= 0xFF;
            latinA |= c >= 0x100 && c <= 0x17F;
        }
    }
    Bytes os2;
    os2.u16(4);
    // The average leaves out glyphs with no advance, such as combining marks; the count check
    // avoids a division by zero.
    os2.s16(widthCount ? static_cast<int>(widthSum / widthCount) : 0);
    os2.u16(400), os2.u16(5), os2.u16(0);  // weight, width, installable embedding
    const int em = info.unitsPerEm;
    os2.s16(em * 65 / 100), os2.s16(em * 60 / 100), os2.s16(0), os2.s16(em * 7 / 100);  // subscript
    os2.s16(em * 65 / 100), os2.s16(em * 60 / 100), os2.s16(0), os2.s16(em * 35 / 100);  // superscript
    os2.s16(em / 20), os2.s16(info.capHeight / 2);  // strikeout
    os2.s16(0);  // family class
    os2.zeros(10);  // panose
    // Bit 0, Basic Latin, is set whatever the font maps; bits 1 and 2, Latin-1 Supplement and
    // Latin Extended-A, need at least one mapped character in their range.
    os2.u32(1u | (latin1 ? 2u : 0u) | (latinA ? 4u : 0u)), os2.u32(0), os2.u32(0), os2.u32(0);
    os2.tag("VYXT");
    os2.u16(0x0040);  // regular
    os2.u16(std::min<uint32_t>(firstChar, 0xFFFF)), os2.u16(std::min<uint32_t>(lastChar, 0xFFFF));
    os2.s16(ascender), os2.s16(descender), os2.s16(lineGap);
    // These two fields are unsigned and the descent counts downwards: a yMin of -200 is stored as
    // 200, and a lowest point above the baseline as 0.
    os2.u16(static_cast<unsigned>(std::max(0, all.yMax))), os2.u16(static_cast<unsigned>(std::max(0, -all.yMin)));
    os2.u32(1u | (latinA ? 2u : 0u)), os2.u32(0);  // code pages Latin 1 and Latin 2
    os2.s16(info.xHeight), os2.s16(info.capHeight);
    os2.u16(0), os2.u16(32), os2.u16(0);

    Bytes post;
    // Version 3 of this table stores no glyph names, so in this writer they serve only the error
    // messages.
    post.u32(0x00030000);
    post.u32(0);  // italic angle
    post.s16(-em / 10), post.s16(em / 20);  // underline position and thickness
    post.u32(0);
    post.zeros(16);

    Bytes kern;  // no kerning: a table without subtables
    kern.u16(0), kern.u16(0);

    // Tables in ascending tag order, as the directory must list them.
    std::vector<std::pair<const char*, std::vector<uint8_t>>> tables = {
        {"OS/2", os2.b},      {"cmap", cmapTable(glyphs)}, {"glyf", glyf.b},  {"head", head.b},
        {"hhea", hhea.b},     {"hmtx", hmtx.b},            {"kern", kern.b},  {"loca", locaT.b},
        {"maxp", maxp.b},     {"name", names},             {"post", post.b},
    };
    const unsigned numTables = static_cast<unsigned>(tables.size());
    // The same search fields as in the character map, in units of 16-byte directory entries: 11
    // tables give 128, 3 and 48.
    unsigned pow = 1, log = 0;
    while (pow * 2 <= numTables) pow *= 2, ++log;
    Bytes file;
    file.u32(0x00010000);
    file.u16(numTables);
    file.u16(pow * 16), file.u16(log), file.u16(numTables * 16 - pow * 16);
    // The data starts after the 12-byte header and one 16-byte entry per table, at 188 for 11
    // tables, which is already a multiple of 4.
    size_t offset = 12 + 16 * tables.size();
    size_t headOffset = 0;
    for (auto& [tag, data] : tables) {
        file.tag(tag);
        file.u32(checksum(data));
        file.u32(static_cast<uint32_t>(offset));
        file.u32(static_cast<uint32_t>(data.size()));
        if (std::string(tag) == "head") headOffset = offset;
        // The directory records the true length, but the next table starts after the padding. This
        // rounding must match pad4 in the loop below, which writes the tables in the same order.
        offset += (data.size() + 3) / 4 * 4;
    }
    for (auto& [tag, data] : tables) {
        file.b.insert(file.b.end(), data.begin(), data.end());
        file.pad4();
    }
    // The adjustment is at byte 8 of head and must still be zero while the file is summed. Once it
    // is filled in, the whole file sums to 0xB1B0AFBA; the directory keeps the checksum of head
    // taken with the zero, as the format expects.
    file.put32(headOffset + 8, 0xB1B0AFBAu - checksum(file.b));
    return file.b;
}

}  // namespace nlf
