// A small writer of TrueType-format font files for tests: the tables head, hhea, maxp, hmtx,
// loca, glyf, cmap, kern and name built byte by byte, with helpers for simple and composite
// glyphs and for breaking a file on purpose, and the names of the offsets of the file's header
// and table directory. Header only, so that any test or tool can use it.
//
//   sfnt::FontBuilder font;                      // glyph 0: an empty .notdef
//   font.addGlyph(sfnt::simpleGlyph({{{0, 0}, {100, 0}, {100, 100}}}), 500, 0);
//   font.map(u'A', 1);
//   std::vector<uint8_t> bytes = font.build();
//   font.table("kern") = sfnt::kernTable({{0x0001, {{1, 2, -50}}}});  // any table replaced
//   font.omit("kern");                            // or left out
//   font.layout = {{"glyf"}, {"head", 16384}};    // glyf first, head 16 KB after it, the rest after
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sfnt {

using Bytes = std::vector<uint8_t>;

// ----------------------------------------------------------------------------------------------
// The file's header: the offset table (sfntVersion, numTables, searchRange, entrySelector,
// rangeShift), then the table directory, one record per table (tag, checkSum, offset, length).
// A test that breaks a file writes into these fields by name:
//   set32(file, FontBuilder::directoryEntry(file, "glyf") + kRecordLength, 0xFFFFFFF0u);

constexpr size_t kSfntVersion = 0;
constexpr size_t kNumTables = 4;
constexpr size_t kOffsetTableSize = 12;  // where the directory starts
constexpr size_t kRecordTag = 0;
constexpr size_t kRecordChecksum = 4;
constexpr size_t kRecordOffset = 8;
constexpr size_t kRecordLength = 12;
constexpr size_t kRecordSize = 16;

// ----------------------------------------------------------------------------------------------
// Big-endian writing

inline void put8(Bytes& b, uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
inline void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
inline void put32(Bytes& b, uint32_t v) {
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}
inline void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
// Overwrites at a position (the file or table must already be that long).
inline void set16(Bytes& b, size_t at, uint32_t v) {
    b.at(at) = static_cast<uint8_t>(v >> 8);
    b.at(at + 1) = static_cast<uint8_t>(v);
}
inline void set32(Bytes& b, size_t at, uint32_t v) {
    set16(b, at, v >> 16);
    set16(b, at + 2, v & 0xFFFF);
}
inline uint16_t get16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b.at(at) << 8 | b.at(at + 1)); }
inline uint32_t get32(const Bytes& b, size_t at) { return uint32_t(get16(b, at)) << 16 | get16(b, at + 2); }

inline uint32_t tagValue(const std::string& tag) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(i < tag.size() ? tag[i] : ' ');
    return v;
}

// ----------------------------------------------------------------------------------------------
// Glyphs

struct Point {
    int x = 0, y = 0;
    bool on = true;
    Point(int x_ = 0, int y_ = 0, bool on_ = true) : x(x_), y(y_), on(on_) {}
};
using Contour = std::vector<Point>;

// A simple glyph in the plainest encoding: one flag byte per point (no repeats), x and y as
// short values where they fit, else words. The box is computed from the points unless given.
struct SimpleGlyphOptions {
    Bytes instructions;
    bool useRepeat = false;      // pack equal neighbouring flags with the repeat bit
    std::optional<std::array<int16_t, 4>> box;  // xMin, yMin, xMax, yMax
};

inline Bytes simpleGlyph(const std::vector<Contour>& contours, const SimpleGlyphOptions& options = {}) {
    Bytes b;
    std::vector<Point> points;
    for (const auto& c : contours) points.insert(points.end(), c.begin(), c.end());
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    if (!points.empty()) {
        xMin = xMax = static_cast<int16_t>(points[0].x);
        yMin = yMax = static_cast<int16_t>(points[0].y);
        for (const auto& p : points) {
            xMin = std::min<int16_t>(xMin, static_cast<int16_t>(p.x));
            xMax = std::max<int16_t>(xMax, static_cast<int16_t>(p.x));
            yMin = std::min<int16_t>(yMin, static_cast<int16_t>(p.y));
            yMax = std::max<int16_t>(yMax, static_cast<int16_t>(p.y));
        }
    }
    if (options.box) {
        xMin = (*options.box)[0];
        yMin = (*options.box)[1];
        xMax = (*options.box)[2];
        yMax = (*options.box)[3];
    }
    put16(b, static_cast<uint16_t>(contours.size()));
    put16(b, static_cast<uint16_t>(xMin));
    put16(b, static_cast<uint16_t>(yMin));
    put16(b, static_cast<uint16_t>(xMax));
    put16(b, static_cast<uint16_t>(yMax));
    int end = -1;
    for (const auto& c : contours) {
        end += static_cast<int>(c.size());
        put16(b, static_cast<uint16_t>(end));
    }
    put16(b, static_cast<uint16_t>(options.instructions.size()));
    append(b, options.instructions);

    std::vector<uint8_t> flags;
    Bytes xs, ys;
    int px = 0, py = 0;
    for (const auto& p : points) {
        uint8_t f = p.on ? 0x01 : 0x00;
        const int dx = p.x - px, dy = p.y - py;
        if (dx == 0) {
            f |= 0x10;
        } else if (dx > -256 && dx < 256) {
            f |= 0x02;
            if (dx > 0) f |= 0x10;
            put8(xs, static_cast<uint32_t>(dx > 0 ? dx : -dx));
        } else {
            put16(xs, static_cast<uint16_t>(static_cast<int16_t>(dx)));
        }
        if (dy == 0) {
            f |= 0x20;
        } else if (dy > -256 && dy < 256) {
            f |= 0x04;
            if (dy > 0) f |= 0x20;
            put8(ys, static_cast<uint32_t>(dy > 0 ? dy : -dy));
        } else {
            put16(ys, static_cast<uint16_t>(static_cast<int16_t>(dy)));
        }
        flags.push_back(f);
        px = p.x;
        py = p.y;
    }
    for (size_t i = 0; i < flags.size();) {
        size_t run = 1;
        while (options.useRepeat && i + run < flags.size() && flags[i + run] == flags[i] && run < 256) ++run;
        if (run > 1) {
            put8(b, flags[i] | 0x08);
            put8(b, static_cast<uint32_t>(run - 1));
        } else {
            put8(b, flags[i]);
        }
        i += run;
    }
    append(b, xs);
    append(b, ys);
    return b;
}

// A glyph whose header, end points, instructions, flags and coordinates are given as they are
// to be stored: for the glyphs that break the rules.
inline Bytes rawSimpleGlyph(int16_t numberOfContours, const std::vector<uint16_t>& endPts,
                            const Bytes& afterEndPts, std::array<int16_t, 4> box = {0, 0, 0, 0}) {
    Bytes b;
    put16(b, static_cast<uint16_t>(numberOfContours));
    for (int16_t v : box) put16(b, static_cast<uint16_t>(v));
    for (uint16_t e : endPts) put16(b, e);
    append(b, afterEndPts);
    return b;
}

enum ComponentScale { kNoScale, kOneScale, kXYScale, kTwoByTwo };

struct Component {
    uint16_t glyph = 0;
    int dx = 0, dy = 0;
    bool wordArgs = false;                   // 0x0001; also chosen when an offset needs it
    ComponentScale scale = kNoScale;
    std::array<uint16_t, 4> f2dot14 = {0x4000, 0, 0, 0x4000};  // a, b, c, d as stored
    uint16_t extraFlags = 0x0002;            // ARGS_ARE_XY_VALUES, as fonts write it
    Component(uint16_t glyph_ = 0, int dx_ = 0, int dy_ = 0, bool wordArgs_ = false,
              ComponentScale scale_ = kNoScale, std::array<uint16_t, 4> f2dot14_ = {0x4000, 0, 0, 0x4000})
        : glyph(glyph_), dx(dx_), dy(dy_), wordArgs(wordArgs_), scale(scale_), f2dot14(f2dot14_) {}
};

inline Bytes compositeGlyph(const std::vector<Component>& components, std::array<int16_t, 4> box = {0, 0, 0, 0}) {
    Bytes b;
    put16(b, 0xFFFF);  // numberOfContours -1
    for (int16_t v : box) put16(b, static_cast<uint16_t>(v));
    for (size_t i = 0; i < components.size(); ++i) {
        const Component& c = components[i];
        const bool words = c.wordArgs || c.dx < -128 || c.dx > 127 || c.dy < -128 || c.dy > 127;
        uint16_t flags = c.extraFlags;
        if (words) flags |= 0x0001;
        if (i + 1 < components.size()) flags |= 0x0020;
        if (c.scale == kOneScale) flags |= 0x0008;
        if (c.scale == kXYScale) flags |= 0x0040;
        if (c.scale == kTwoByTwo) flags |= 0x0080;
        put16(b, flags);
        put16(b, c.glyph);
        if (words) {
            put16(b, static_cast<uint16_t>(static_cast<int16_t>(c.dx)));
            put16(b, static_cast<uint16_t>(static_cast<int16_t>(c.dy)));
        } else {
            put8(b, static_cast<uint8_t>(static_cast<int8_t>(c.dx)));
            put8(b, static_cast<uint8_t>(static_cast<int8_t>(c.dy)));
        }
        if (c.scale == kOneScale) put16(b, c.f2dot14[0]);
        if (c.scale == kXYScale) {
            put16(b, c.f2dot14[0]);
            put16(b, c.f2dot14[3]);
        }
        if (c.scale == kTwoByTwo)
            for (uint16_t v : c.f2dot14) put16(b, v);
    }
    return b;
}

// ----------------------------------------------------------------------------------------------
// cmap

struct Segment {
    uint16_t start, end;
    int16_t delta;
    uint16_t rangeOffset;
};

// A format-4 subtable from explicit segments and a glyph index array (stored after the
// idRangeOffset array). segCountX2 may be given to break it; by default 2 x segments.
inline Bytes cmapFormat4(const std::vector<Segment>& segments, const std::vector<uint16_t>& glyphIds = {},
                         std::optional<uint16_t> segCountX2 = std::nullopt) {
    Bytes b;
    const uint16_t n = static_cast<uint16_t>(segments.size());
    put16(b, 4);
    put16(b, static_cast<uint16_t>(16 + 8 * n + 2 * glyphIds.size()));  // length (not used)
    put16(b, 0);                                                        // language
    put16(b, segCountX2 ? *segCountX2 : static_cast<uint16_t>(2 * n));
    put16(b, 0);
    put16(b, 0);
    put16(b, 0);  // searchRange, entrySelector, rangeShift: not used by readers that scan
    for (const auto& s : segments) put16(b, s.end);
    put16(b, 0);
    for (const auto& s : segments) put16(b, s.start);
    for (const auto& s : segments) put16(b, static_cast<uint16_t>(s.delta));
    for (const auto& s : segments) put16(b, s.rangeOffset);
    for (uint16_t g : glyphIds) put16(b, g);
    return b;
}

// A format-4 subtable for a code -> glyph map: one segment per code, then the final 0xFFFF.
inline Bytes cmapFormat4(const std::map<uint16_t, uint16_t>& map) {
    std::vector<Segment> segments;
    for (const auto& [code, glyph] : map)
        if (code != 0xFFFF) segments.push_back({code, code, static_cast<int16_t>(glyph - code), 0});
    segments.push_back({0xFFFF, 0xFFFF, 1, 0});
    return cmapFormat4(segments);
}

inline Bytes cmapFormat0(const std::array<uint8_t, 256>& glyphs) {
    Bytes b;
    put16(b, 0);
    put16(b, 262);
    put16(b, 0);
    b.insert(b.end(), glyphs.begin(), glyphs.end());
    return b;
}

inline Bytes cmapFormat6(uint16_t firstCode, const std::vector<uint16_t>& glyphs) {
    Bytes b;
    put16(b, 6);
    put16(b, static_cast<uint16_t>(10 + 2 * glyphs.size()));
    put16(b, 0);
    put16(b, firstCode);
    put16(b, static_cast<uint16_t>(glyphs.size()));
    for (uint16_t g : glyphs) put16(b, g);
    return b;
}

// A subtable of any other format: the format word and padding.
inline Bytes cmapOtherFormat(uint16_t format) {
    Bytes b;
    put16(b, format);
    b.resize(32, 0);
    return b;
}

struct Encoding {
    uint16_t platform, encoding;
    Bytes subtable;
    std::optional<uint32_t> offset;  // forced offset (to break it); by default where it is stored
    Encoding(uint16_t platform_, uint16_t encoding_, Bytes subtable_, std::optional<uint32_t> offset_ = std::nullopt)
        : platform(platform_), encoding(encoding_), subtable(std::move(subtable_)), offset(offset_) {}
};

inline Bytes cmapTable(const std::vector<Encoding>& encodings) {
    Bytes b;
    put16(b, 0);
    put16(b, static_cast<uint16_t>(encodings.size()));
    uint32_t at = 4 + 8 * static_cast<uint32_t>(encodings.size());
    Bytes subtables;
    for (const auto& e : encodings) {
        put16(b, e.platform);
        put16(b, e.encoding);
        put32(b, e.offset ? *e.offset : at + static_cast<uint32_t>(subtables.size()));
        append(subtables, e.subtable);
    }
    append(b, subtables);
    return b;
}

// ----------------------------------------------------------------------------------------------
// kern

struct KernPair {
    uint16_t left, right;
    int16_t value;
};

struct KernSubtable {
    uint16_t coverage = 0x0001;
    std::vector<KernPair> pairs;
    std::optional<uint16_t> nPairs;   // stored count, to break it
    std::optional<uint16_t> length;   // stored length, to break it
    KernSubtable(uint16_t coverage_, std::vector<KernPair> pairs_, std::optional<uint16_t> nPairs_ = std::nullopt,
                 std::optional<uint16_t> length_ = std::nullopt)
        : coverage(coverage_), pairs(std::move(pairs_)), nPairs(nPairs_), length(length_) {}
};

inline Bytes kernTable(const std::vector<KernSubtable>& subtables) {
    Bytes b;
    put16(b, 0);
    put16(b, static_cast<uint16_t>(subtables.size()));
    for (const auto& s : subtables) {
        const uint16_t n = static_cast<uint16_t>(s.pairs.size());
        put16(b, 0);
        put16(b, s.length ? *s.length : static_cast<uint16_t>(14 + 6 * n));
        put16(b, s.coverage);
        put16(b, s.nPairs ? *s.nPairs : n);
        put16(b, 0);
        put16(b, 0);
        put16(b, 0);
        for (const auto& p : s.pairs) {
            put16(b, p.left);
            put16(b, p.right);
            put16(b, static_cast<uint16_t>(p.value));
        }
    }
    return b;
}

// ----------------------------------------------------------------------------------------------
// name

struct NameRecord {
    uint16_t platform = 3, encoding = 1, language = 0x0409, nameID = 4;
    Bytes string;                     // as stored
    std::optional<uint16_t> length;   // stored length, to break it
    std::optional<uint16_t> offset;   // stored offset, to break it
};

inline Bytes utf16be(const std::u16string& text) {
    Bytes b;
    for (char16_t c : text) put16(b, c);
    return b;
}

inline NameRecord windowsName(uint16_t nameID, const std::u16string& text) {
    NameRecord r;
    r.nameID = nameID;
    r.string = utf16be(text);
    return r;
}

inline Bytes nameTable(const std::vector<NameRecord>& records, std::optional<uint16_t> stringOffset = std::nullopt) {
    Bytes b, storage;
    put16(b, 0);
    put16(b, static_cast<uint16_t>(records.size()));
    put16(b, stringOffset ? *stringOffset : static_cast<uint16_t>(6 + 12 * records.size()));
    for (const auto& r : records) {
        put16(b, r.platform);
        put16(b, r.encoding);
        put16(b, r.language);
        put16(b, r.nameID);
        put16(b, r.length ? *r.length : static_cast<uint16_t>(r.string.size()));
        put16(b, r.offset ? *r.offset : static_cast<uint16_t>(storage.size()));
        append(storage, r.string);
    }
    append(b, storage);
    return b;
}

// ----------------------------------------------------------------------------------------------
// The font

struct Metric {
    uint16_t advance = 0;
    int16_t lsb = 0;
};

// The place of one table in the file, for FontBuilder::layout: the tables are written in the
// order of the layout, each gapBefore zero bytes after the end of the one before it (the first
// after the directory), with no alignment. The directory entry claims sharedAfter bytes more
// than the table has: it then covers the start of what follows, which the two tables share.
struct Placement {
    std::string tag;
    uint32_t gapBefore = 0;
    uint32_t sharedAfter = 0;
};

class FontBuilder {
public:
    uint16_t unitsPerEm = 1000;
    int16_t indexToLocFormat = 0;             // 0 short offsets, 1 long
    std::optional<uint16_t> numGlyphs;        // maxp's count; by default the glyphs added
    std::optional<uint16_t> numberOfHMetrics; // by default one long metric per glyph
    std::vector<Bytes> glyphs;                // raw glyph data per index
    std::vector<Metric> metrics;
    std::map<uint16_t, uint16_t> charMap;     // written as a (3,1) format-4 subtable
    std::vector<KernPair> kerning;            // written as one format-0 horizontal subtable
    std::vector<NameRecord> names = {windowsName(0, u"Copyright test"), windowsName(1, u"Test"),
                                     windowsName(4, u"Test Regular"), windowsName(5, u"Version 1.0")};
    // Where the tables go in the file. Empty: one after another in tag order, each on a 4-byte
    // boundary. Tables that the layout does not name follow the ones it names, in tag order,
    // without a gap; a named table that the font does not have is skipped.
    std::vector<Placement> layout;

    FontBuilder() { addGlyph({}, 500, 0); }  // glyph 0, without data

    // Adds a glyph (its data as stored, empty for none); result its index.
    uint16_t addGlyph(const Bytes& data, uint16_t advance, int16_t lsb) {
        glyphs.push_back(data);
        metrics.push_back({advance, lsb});
        return static_cast<uint16_t>(glyphs.size() - 1);
    }
    void map(uint16_t code, uint16_t glyph) { charMap[code] = glyph; }

    // A table as it will be written: replace it to write any bytes instead.
    Bytes& table(const std::string& tag) {
        if (!overrides_.count(tag)) overrides_[tag] = makeTable(tag);
        return overrides_[tag];
    }
    void omit(const std::string& tag) { omitted_.insert(tag); }
    // The loca offsets as computed from the glyphs (to edit and set with table("loca")).
    std::vector<uint32_t> locaOffsets() const {
        std::vector<uint32_t> offsets{0};
        uint32_t at = 0;
        for (const auto& g : glyphs) {
            at += static_cast<uint32_t>(paddedSize(g));
            offsets.push_back(at);
        }
        return offsets;
    }
    static Bytes locaTable(const std::vector<uint32_t>& offsets, bool shortOffsets) {
        Bytes b;
        for (uint32_t o : offsets) shortOffsets ? put16(b, o / 2) : put32(b, o);
        return b;
    }

    Bytes makeTable(const std::string& tag) const {
        const uint16_t count = numGlyphs ? *numGlyphs : static_cast<uint16_t>(glyphs.size());
        Bytes b;
        if (tag == "head") {
            put32(b, 0x00010000);
            put32(b, 0x00010000);
            put32(b, 0);           // checkSumAdjustment
            put32(b, 0x5F0F3CF5);  // magic
            put16(b, 0x000B);
            put16(b, unitsPerEm);
            for (int i = 0; i < 16; ++i) put8(b, 0);
            put16(b, 0);
            put16(b, 0);
            put16(b, 1000);
            put16(b, 1000);
            put16(b, 0);
            put16(b, 8);
            put16(b, 2);
            put16(b, static_cast<uint16_t>(indexToLocFormat));
            put16(b, 0);
        } else if (tag == "hhea") {
            put32(b, 0x00010000);
            put16(b, 800);
            put16(b, static_cast<uint16_t>(-200));
            for (int i = 0; i < 13; ++i) put16(b, 0);
            put16(b, numberOfHMetrics ? *numberOfHMetrics : static_cast<uint16_t>(metrics.size()));
        } else if (tag == "maxp") {
            put32(b, 0x00010000);
            put16(b, count);
            for (int i = 0; i < 13; ++i) put16(b, 0);
        } else if (tag == "hmtx") {
            const size_t nLong = numberOfHMetrics ? *numberOfHMetrics : metrics.size();
            for (size_t i = 0; i < metrics.size(); ++i) {
                if (i < nLong) put16(b, metrics[i].advance);
                put16(b, static_cast<uint16_t>(metrics[i].lsb));
            }
        } else if (tag == "loca") {
            b = locaTable(locaOffsets(), indexToLocFormat == 0);
        } else if (tag == "glyf") {
            for (const auto& g : glyphs) {
                append(b, g);
                b.resize(b.size() + (paddedSize(g) - g.size()), 0);
            }
            if (b.empty()) b.resize(4, 0);  // a table of length 0 cannot be read
        } else if (tag == "cmap") {
            b = cmapTable({{3, 1, cmapFormat4(charMap)}});
        } else if (tag == "kern") {
            b = kernTable({{0x0001, kerning}});
        } else if (tag == "name") {
            b = nameTable(names);
        }
        return b;
    }

    Bytes build() const {
        std::vector<std::string> tags = {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name"};
        if (!kerning.empty() || overrides_.count("kern")) tags.push_back("kern");
        for (const auto& [tag, bytes] : overrides_)
            if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
        tags.erase(std::remove_if(tags.begin(), tags.end(), [&](const std::string& t) { return omitted_.count(t) > 0; }),
                   tags.end());
        std::sort(tags.begin(), tags.end(), [](const std::string& a, const std::string& b) { return tagValue(a) < tagValue(b); });

        Bytes file;
        put32(file, 0x00010000);
        put16(file, static_cast<uint16_t>(tags.size()));
        put16(file, 0);
        put16(file, 0);
        put16(file, 0);
        const size_t directory = file.size();
        file.resize(directory + kRecordSize * tags.size(), 0);
        if (!layout.empty()) {
            placeTables(file, directory, tags);
            return file;
        }
        for (size_t i = 0; i < tags.size(); ++i) {
            const Bytes bytes = tableBytes(tags[i]);
            const size_t entry = directory + kRecordSize * i;
            set32(file, entry + kRecordTag, tagValue(tags[i]));
            set32(file, entry + kRecordChecksum, checksum(bytes));
            set32(file, entry + kRecordOffset, static_cast<uint32_t>(file.size()));
            set32(file, entry + kRecordLength, static_cast<uint32_t>(bytes.size()));
            append(file, bytes);
            while (file.size() % 4) file.push_back(0);
        }
        return file;
    }

    bool write(const std::string& path) const { return writeFile(path, build()); }

    static bool writeFile(const std::string& path, const Bytes& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out);
    }

    // Position of a table's directory entry in a built file (tag, checkSum, offset, length), or
    // 0 when the file has no such table.
    static size_t directoryEntry(const Bytes& file, const std::string& tag) {
        const uint16_t n = get16(file, kNumTables);
        for (size_t i = 0; i < n; ++i) {
            const size_t entry = kOffsetTableSize + kRecordSize * i;
            if (get32(file, entry + kRecordTag) == tagValue(tag)) return entry;
        }
        return 0;
    }
    // Offset of a table in a built file.
    static uint32_t tableOffset(const Bytes& file, const std::string& tag) {
        return get32(file, directoryEntry(file, tag) + kRecordOffset);
    }

    static uint32_t checksum(const Bytes& bytes) {
        uint32_t sum = 0;
        for (size_t i = 0; i < bytes.size(); i += 4) {
            uint32_t word = 0;
            for (size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < bytes.size() ? bytes[i + k] : 0);
            sum += word;
        }
        return sum;
    }

private:
    Bytes tableBytes(const std::string& tag) const {
        const auto it = overrides_.find(tag);
        return it != overrides_.end() ? it->second : makeTable(tag);
    }

    // The tables written as the layout says, after the directory that starts at `directory`;
    // tags: the directory's tables, in its order.
    void placeTables(Bytes& file, size_t directory, const std::vector<std::string>& tags) const {
        std::vector<Placement> order;
        const auto placed = [&](const std::string& t) {
            return std::any_of(order.begin(), order.end(), [&](const Placement& p) { return p.tag == t; });
        };
        for (const Placement& p : layout)
            if (std::find(tags.begin(), tags.end(), p.tag) != tags.end() && !placed(p.tag)) order.push_back(p);
        for (const std::string& t : tags)
            if (!placed(t)) order.push_back({t, 0, 0});
        for (const Placement& p : order) {
            const size_t entry = directory + kRecordSize * static_cast<size_t>(std::find(tags.begin(), tags.end(), p.tag) - tags.begin());
            const Bytes bytes = tableBytes(p.tag);
            file.resize(file.size() + p.gapBefore, 0);
            set32(file, entry + kRecordTag, tagValue(p.tag));
            set32(file, entry + kRecordOffset, static_cast<uint32_t>(file.size()));
            set32(file, entry + kRecordLength, static_cast<uint32_t>(bytes.size() + p.sharedAfter));
            append(file, bytes);
        }
        // Each checksum over the bytes its entry covers (as far as the file holds them).
        for (size_t i = 0; i < tags.size(); ++i) {
            const size_t entry = directory + kRecordSize * i;
            const size_t offset = get32(file, entry + kRecordOffset);
            const size_t end = std::min<size_t>(file.size(), offset + get32(file, entry + kRecordLength));
            set32(file, entry + kRecordChecksum, checksum(Bytes(file.begin() + static_cast<std::ptrdiff_t>(offset),
                                                  file.begin() + static_cast<std::ptrdiff_t>(end))));
        }
    }

    // Glyph data padded to an even length for short offsets, to 4 bytes for long ones.
    size_t paddedSize(const Bytes& g) const {
        const size_t unit = indexToLocFormat == 0 ? 2 : 4;
        return (g.size() + unit - 1) / unit * unit;
    }

    std::map<std::string, Bytes> overrides_;
    std::set<std::string> omitted_;
};

}  // namespace sfnt
