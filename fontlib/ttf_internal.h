// Inside the font library: the bounded reading of a font's bytes (spans and cursors), the named
// bits and codes of the format, the reading of the font file (ttf_file.cpp), and the steps of
// the open, the character map and the glyph outlines that the public header does not offer.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fontlib/ttf.h"

namespace ttf_internal {

// The small readers below run for every field of a font: inlined even in an unoptimised build
// (the sanitizer and fuzzing builds), where a call per field would cost more than the reading.
#define TTF_READER inline __attribute__((always_inline))

TTF_READER uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
TTF_READER int16_t bes16(const uint8_t* p) { return static_cast<int16_t>(be16(p)); }
TTF_READER uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// True when [offset, offset + size) lies inside a block of total bytes, without overflow.
TTF_READER bool fits(uint64_t offset, uint64_t size, uint64_t total) {
    return offset <= total && size <= total - offset;
}

// ---------------------------------------------------------------------------------------------
// Bounded reading. A Span is a table, or a part of one, as it has been read from the file;
// a Cursor reads big-endian fields from a span one after the other and cannot pass its end: a
// read that would gives 0 and marks the cursor failed, and every later read fails too. The
// reader checks ok() once after a record and fails that table or glyph.

struct Span {
    const uint8_t* data = nullptr;
    uint32_t length = 0;

    TTF_READER bool has(uint64_t offset, uint64_t size) const { return fits(offset, size, length); }
    // The bytes [offset, offset + size), or an empty span when they are not all inside.
    TTF_READER Span part(uint64_t offset, uint64_t size) const {
        return has(offset, size) ? Span{data + offset, static_cast<uint32_t>(size)} : Span{};
    }
    // From offset to the end; empty when offset lies past the end.
    TTF_READER Span from(uint64_t offset) const {
        return offset <= length ? Span{data + offset, static_cast<uint32_t>(length - offset)} : Span{};
    }
    // One field at an offset; 0 when it is not inside.
    TTF_READER uint16_t u16(uint64_t offset) const { return has(offset, 2) ? be16(data + offset) : 0; }
    TTF_READER uint32_t u32(uint64_t offset) const { return has(offset, 4) ? be32(data + offset) : 0; }
};

class Cursor {
public:
    TTF_READER explicit Cursor(Span span, uint64_t offset = 0)
        : data_(span.data), length_(span.length),
          at_(offset <= span.length ? static_cast<uint32_t>(offset) : span.length),
          ok_(offset <= span.length) {}

    TTF_READER uint8_t u8() { return take(1) ? data_[at_ - 1] : 0; }
    TTF_READER int8_t s8() { return static_cast<int8_t>(u8()); }
    TTF_READER uint16_t u16() { return take(2) ? be16(data_ + at_ - 2) : 0; }
    TTF_READER int16_t s16() { return static_cast<int16_t>(u16()); }
    TTF_READER uint32_t u32() { return take(4) ? be32(data_ + at_ - 4) : 0; }
    TTF_READER void skip(uint64_t bytes) { take(bytes); }
    // The bytes [here, here + bytes) as a span, the cursor moved past them; empty when they
    // are not all inside.
    TTF_READER Span span(uint64_t bytes) {
        const uint32_t start = at_;
        return take(bytes) ? Span{data_ + start, static_cast<uint32_t>(bytes)} : Span{};
    }

    TTF_READER bool ok() const { return ok_; }
    TTF_READER uint32_t offset() const { return at_; }
    TTF_READER uint32_t left() const { return length_ - at_; }

private:
    TTF_READER bool take(uint64_t bytes) {
        if (!ok_ || bytes > length_ - at_) {
            ok_ = false;
            at_ = length_;
            return false;
        }
        at_ += static_cast<uint32_t>(bytes);
        return true;
    }
    const uint8_t* data_;
    uint32_t length_;
    uint32_t at_;
    bool ok_;
};

// ---------------------------------------------------------------------------------------------
// Bits and codes of the format.

constexpr uint32_t tag(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8 | static_cast<uint8_t>(s[3]);
}

constexpr uint32_t kTagHead = tag("head"), kTagMaxp = tag("maxp"), kTagHhea = tag("hhea"),
                   kTagHmtx = tag("hmtx"), kTagKern = tag("kern"), kTagLoca = tag("loca"),
                   kTagName = tag("name"), kTagCmap = tag("cmap"), kTagGlyf = tag("glyf"),
                   kTagOS2 = tag("OS/2");

// Simple-glyph flags.
enum : uint8_t {
    GLYPH_ON_CURVE = 0x01,
    GLYPH_X_SHORT = 0x02,
    GLYPH_Y_SHORT = 0x04,
    GLYPH_REPEAT = 0x08,
    GLYPH_X_SAME_OR_POSITIVE = 0x10,
    GLYPH_Y_SAME_OR_POSITIVE = 0x20,
};

// Component flags of a composite glyph: the ones honoured, and the ones only listed by the
// component dump.
enum : uint16_t {
    COMPONENT_ARGS_ARE_WORDS = 0x0001,
    COMPONENT_ARGS_ARE_XY = 0x0002,
    COMPONENT_ROUND_XY_TO_GRID = 0x0004,
    COMPONENT_SCALE = 0x0008,
    COMPONENT_MORE = 0x0020,
    COMPONENT_XY_SCALE = 0x0040,
    COMPONENT_TWO_BY_TWO = 0x0080,
    COMPONENT_INSTRUCTIONS = 0x0100,
    COMPONENT_USE_MY_METRICS = 0x0200,
    COMPONENT_OVERLAP = 0x0400,
};

// The one "kern" subtable coverage that is used: horizontal, format 0, none of the minimum,
// cross-stream and override bits.
constexpr uint16_t kKernHorizontalFormat0 = 0x0001;

// Platforms, encodings and the language of the records that are read.
enum : uint16_t {
    PLATFORM_MACINTOSH = 1,
    PLATFORM_WINDOWS = 3,
    ENCODING_MAC_ROMAN = 0,
    ENCODING_WINDOWS_SYMBOL = 0,
    ENCODING_WINDOWS_UNICODE_BMP = 1,
    LANGUAGE_WINDOWS_US_ENGLISH = 0x0409,
};

// The name IDs that have a slot in the context: 0 copyright to 7 trademark.
enum : uint16_t { NAME_ID_FULL_NAME = 4, NAME_ID_LAST_KEPT = 7 };

// Character-map subtable formats that are read.
enum : uint16_t { CMAP_FORMAT_BYTE = 0, CMAP_FORMAT_SEGMENTS = 4, CMAP_FORMAT_TRIMMED = 6 };

// head's indexToLocFormat of short (16-bit, halved) "loca" offsets.
constexpr int16_t kShortLocaOffsets = 0;

// The file's header, the offset table (sfnt version, numTables, searchRange, entrySelector,
// rangeShift), with the place of numTables in it; and one record of the table directory right
// behind it (tag, checkSum, offset, length: four 32-bit words).
constexpr uint32_t kSfntHeaderSize = 12;
constexpr uint32_t kSfntNumTablesOffset = 4;
constexpr uint32_t kTableRecordSize = 16;

// ---------------------------------------------------------------------------------------------
// The font file (ttf_file.cpp). The open finds what kind of file the path names, opens a
// regular file without blocking and keeps its size; the tables are then read from it with
// pread as the loaders need them, and the glyph data as each glyph is read. Bytes the caller
// holds (TTF_initializeMemory) are read the same way, by copying. A read that finds the file
// shorter than it was at the open reports TTF_ERR_READ with the path.

// What a path names (FontList_fileKind is the public face of this).
enum FileKind {
    FILE_KIND_REGULAR,    // a regular file that the format's 32-bit offsets can reach
    FILE_KIND_MISSING,    // nothing of that name (or it cannot be examined)
    FILE_KIND_OTHER,      // a directory, a FIFO, a device or a socket (after following links)
    FILE_KIND_TOO_LARGE,  // a regular file larger than a font can be
};
// The kind of the file at path, found as the open finds it: a last component that differs
// only in letter case is resolved (into resolved, resolvedSize bytes, when it is given).
// Nothing is opened.
FileKind findFile(const char* path, char* resolved, size_t resolvedSize);

// Opens font->path (a regular file only) and keeps its descriptor and size; on failure
// TTF_ERR_OPEN with the path is reported and nothing is held.
int openView(TTF_Font* font);
// Gives up what the reading holds besides the stream: the glyph window. The stream is closed
// by the caller (TTF_done reports a failed close).
void releaseView(TTF_Font* font);

// The bytes [offset, offset + size) of the file into dst; 0 after TTF_ERR_READ. The caller has
// checked that they lie inside the file as it was at the open.
int readBytes(const TTF_Font* font, uint64_t offset, size_t size, void* dst);
// A new heap buffer of size bytes (plus spare zero bytes) holding [offset, offset + size) of the
// file; null after a reported failure (memory or read).
uint8_t* readBlock(const TTF_Font* font, uint64_t offset, size_t size, size_t spare = 0);
// The bytes [start, end) of "glyf", 0 < end - start: a span into the caller's bytes, or into the
// context's glyph window, which is read again from the file when the glyph lies outside it.
// The span stays valid until the next call. 0 after a reported failure.
int glyphBytes(const TTF_Font* font, uint32_t start, uint32_t end, Span* bytes);

// The offset table and the table directory, read from the start of the file (one read for a
// directory of up to 64 tables); errors as TTF_openFile gives them.
int readDirectory(TTF_Font* font);
// The table of a tag checked against the file: missing (TTF_ERR_MISSING_TABLE), empty or past
// the end of the file (TTF_ERR_READ) are reported, result 0.
int checkTable(const TTF_Font* font, uint32_t tableTag, const TTF_TableDirEntry** entry);
// numTables entries must fit in a file of fileSize bytes after the offset table (else
// TTF_ERR_READ); convertDirectory then makes tableDir from the entries as stored.
int checkDirectory(TTF_Font* font, uint16_t numTables);
int convertDirectory(TTF_Font* font, const uint8_t* entries);
// "name" from its bytes, a heap buffer of length bytes that becomes the context's on success
// (the caller releases it after a failure): TTF_loadName without finding and reading it.
int loadNameTable(TTF_Font* font, uint8_t* table, uint32_t length);

// Reports TTF_ERR_BAD_TABLE with the tag's four letters; result 0.
int badTable(uint32_t tableTag);

// ---------------------------------------------------------------------------------------------
// Byte order: big-endian words copied into host order.

// Eight 16-bit or four 32-bit words at a time (the compiler's vector types; plain code on a
// target without vector registers).
typedef uint16_t U16x8 __attribute__((vector_size(16)));
typedef uint32_t U32x4 __attribute__((vector_size(16)));
typedef uint32_t U32x8 __attribute__((vector_size(32)));
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

inline U16x8 swapWords(U16x8 v) { return v << 8 | v >> 8; }

// count big-endian 16-bit words from src into dst in host order (dst and src are the same or do
// not overlap).
inline void copySwap16(void* dst, const uint8_t* src, size_t count) {
    auto* d = static_cast<uint8_t*>(dst);
    size_t i = 0;
    if constexpr (kLittleEndian) {
        for (; i + 8 <= count; i += 8) {
            U16x8 v;
            std::memcpy(&v, src + 2 * i, 16);
            v = swapWords(v);
            std::memcpy(d + 2 * i, &v, 16);
        }
    }
    for (; i < count; ++i) {
        const uint16_t v = be16(src + 2 * i);
        std::memcpy(d + 2 * i, &v, 2);
    }
}

// count big-endian 32-bit words from src into dst in host order.
inline void copySwap32(uint32_t* dst, const uint8_t* src, size_t count) {
    size_t i = 0;
    if constexpr (kLittleEndian) {
        for (; i + 4 <= count; i += 4) {
            U32x4 v;
            std::memcpy(&v, src + 4 * i, 16);
            v = v << 24 | (v & 0xFF00) << 8 | (v >> 8 & 0xFF00) | v >> 24;
            std::memcpy(dst + i, &v, 16);
        }
    }
    for (; i < count; ++i) dst[i] = be32(src + 4 * i);
}

// count big-endian 16-bit words from src into dst as 32-bit values, each times 2.
inline void copySwap16Doubled(uint32_t* dst, const uint8_t* src, size_t count) {
    size_t i = 0;
    if constexpr (kLittleEndian) {
        for (; i + 8 <= count; i += 8) {
            U16x8 v;
            std::memcpy(&v, src + 2 * i, 16);
            const U32x8 w = __builtin_convertvector(swapWords(v), U32x8) << 1;
            std::memcpy(dst + i, &w, 32);
        }
    }
    for (; i < count; ++i) dst[i] = static_cast<uint32_t>(be16(src + 2 * i)) * 2;
}

}  // namespace ttf_internal
