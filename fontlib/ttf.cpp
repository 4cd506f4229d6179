// Font file and tables: the error texts, byte order and checksums, the getters, the open and
// the close (over the file reading of ttf_file.cpp), the table directory, the loaders that check
// each table against the file, read it and convert the ones kept in host order, and the name
// strings.
#include "fontlib/ttf.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "fontlib/ttf_internal.h"

using namespace ttf_internal;

int32_t ttf_last_error = 0;

namespace {

template <typename T>
void release(T*& pointer) {
    if (pointer) std::free(const_cast<std::remove_const_t<T>*>(pointer));
    pointer = nullptr;
}

// The tables and names a context holds, each pointer into them cleared with them.
void releaseTables(TTF_Font* font) {
    release(font->tableDir);
    release(font->head);
    release(font->hhea);
    release(font->hmtx);
    release(font->maxp);
    release(font->loca);
    release(font->cmapTable);
    release(font->kernPairs);
    release(font->nameTable);
    release(font->os2);
    for (auto& name : font->names) release(name);
    font->cmapSub = nullptr;
    font->nameRecords = nullptr;
    font->nameStorage = nullptr;
    font->numTables = font->numKernPairs = font->numNames = 0;
    font->kernPairsAscending = 0;
    font->cmapLength = font->nameLength = font->nameStorageLength = 0;
    font->glyfOffset = font->glyfLength = 0;
    font->hmtxLength = font->locaLength = 0;
}

// Everything a context holds, the file closed without a report: the clean-up of a failed open.
void releaseAll(TTF_Font* font) {
    releaseTables(font);
    releaseView(font);
    if (font->file) std::fclose(font->file);
    release(font->path);
    std::memset(font, 0, sizeof *font);
    font->fileDescriptor = -1;
}

std::string toUtf8(const char16_t* text) {
    std::string out;
    if (!text) return out;
    for (size_t i = 0; text[i] != 0; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

namespace ttf_internal {

int badTable(uint32_t tableTag) {
    char text[5];
    TTF_tagToString(tableTag, text);
    TTF_error(TTF_ERR_BAD_TABLE, text);
    return 0;
}

}  // namespace ttf_internal

// ---------------------------------------------------------------------------------------------
// Errors

void TTF_error(int code, const void* argument) {
    ttf_last_error = code;
    const char* text = static_cast<const char*>(argument);
    const uint32_t position = (argument && ((code <= -10 && code >= -12) || code == TTF_ERR_BAD_GLYPH))
                                  ? *static_cast<const uint32_t*>(argument)
                                  : 0;
    switch (code) {
    case TTF_ERR_OPEN: std::fprintf(stderr, "\n Unable to open file '%s'. \n", text ? text : ""); break;
    case TTF_ERR_READ: std::fprintf(stderr, "\n Unable to read file '%s'. \n", text ? text : ""); break;
    case TTF_ERR_CLOSE: std::fprintf(stderr, "\n Unable to close file '%s'. \n", text ? text : ""); break;
    case TTF_ERR_NO_MEMORY: std::fputs("\n Not enough memory to complete operation. \n", stderr); break;
    case TTF_ERR_MISSING_TABLE:
        std::fprintf(stderr, "\n Missing internal font table '%s'. \n", text ? text : "");
        break;
    case TTF_ERR_ENCODING: std::fputs("\n Encoding format not supported. \n", stderr); break;
    case TTF_ERR_CHECKSUM: std::fprintf(stderr, "\n Bad table checksum '%s'. \n", text ? text : ""); break;
    case TTF_ERR_DIRECTORY:
        std::fprintf(stderr, "\n Unable to open/read directory '%s'. \n", text ? text : "");
        break;
    case TTF_ERR_DUPLICATE_ALIAS:
        std::fprintf(stderr, "\n Duplicate alias entry '%s' (ignored). \n",
                     toUtf8(static_cast<const char16_t*>(argument)).c_str());
        break;
    case TTF_ERR_ALIAS:
        std::fprintf(stderr, "\n Alias too long or not defined (position: %u). \n", position);
        break;
    case TTF_ERR_SYNTAX:
        std::fprintf(stderr, "\n Syntax error in input string (position: %u). \n", position);
        break;
    case TTF_ERR_CODE_TOO_BIG:
        std::fprintf(stderr, "\nCharacter code too big (position: %u). \n", position);
        break;
    case TTF_ERR_BAD_TABLE:
        std::fprintf(stderr, "\n Bad internal font table '%s'. \n", text ? text : "");
        break;
    case TTF_ERR_BAD_GLYPH:
        std::fprintf(stderr, "\n Bad glyph data (glyph index: %u). \n", position);
        break;
    default: break;
    }
}

int TTF_lastError() { return ttf_last_error; }

// ---------------------------------------------------------------------------------------------
// Byte order, tags, checksums

void TTF_swap16(void* buffer, uint32_t count) {
    auto* p = static_cast<uint8_t*>(buffer);
    for (uint32_t i = 0; i < count; ++i, p += 2) {
        const uint8_t t = p[0];
        p[0] = p[1];
        p[1] = t;
    }
}

void TTF_swap32(void* buffer, uint32_t count) {
    auto* p = static_cast<uint8_t*>(buffer);
    for (uint32_t i = 0; i < count; ++i, p += 4) {
        uint8_t t = p[0];
        p[0] = p[3];
        p[3] = t;
        t = p[1];
        p[1] = p[2];
        p[2] = t;
    }
}

void TTF_tagToString(uint32_t tableTag, char* text) {
    text[0] = static_cast<char>(tableTag >> 24 & 0xFF);
    text[1] = static_cast<char>(tableTag >> 16 & 0xFF);
    text[2] = static_cast<char>(tableTag >> 8 & 0xFF);
    text[3] = static_cast<char>(tableTag & 0xFF);
    text[4] = 0;
}

uint32_t TTF_calcChecksum(const uint8_t* table, uint32_t length) {
    uint32_t sum = 0;
    uint32_t i = 0;
    for (; length - i >= 4 && i < length; i += 4) sum += be32(table + i);
    if (i < length) {  // a last, partial word: the missing bytes count as zeros
        uint8_t word[4] = {0, 0, 0, 0};
        std::memcpy(word, table + i, length - i);
        sum += be32(word);
    }
    return sum;
}

uint32_t TTF_tableChecksum(uint32_t tableTag, const uint8_t* table, uint32_t length) {
    uint32_t sum = TTF_calcChecksum(table, length);
    if (tableTag == kTagHead && length >= 12) sum -= be32(table + 8);  // checkSumAdjustment as 0
    return sum;
}

int TTF_hostByteOrder() {
    const uint32_t probe = 0x01020304;
    uint8_t bytes[4];
    std::memcpy(bytes, &probe, 4);
    if (bytes[0] == 4 && bytes[1] == 3 && bytes[2] == 2 && bytes[3] == 1) return 1;
    if (bytes[0] == 1 && bytes[1] == 2 && bytes[2] == 3 && bytes[3] == 4) return 0;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Getters

uint16_t TTF_getUnitsPerEm(const TTF_Font* font) { return font->head ? font->head->unitsPerEm : 0; }
uint16_t TTF_getNumGlyphs(const TTF_Font* font) { return font->maxp ? font->maxp->numGlyphs : 0; }
uint16_t TTF_getCmapFormat(const TTF_Font* font) { return font->cmapSub ? be16(font->cmapSub) : 0; }
const char* TTF_getPath(const TTF_Font* font) { return font->path; }
const char16_t* TTF_getCopyright(const TTF_Font* font) { return font->names[0]; }
const char16_t* TTF_getFamilyName(const TTF_Font* font) { return font->names[1]; }
const char16_t* TTF_getSubfamilyName(const TTF_Font* font) { return font->names[2]; }
const char16_t* TTF_getUniqueName(const TTF_Font* font) { return font->names[3]; }
const char16_t* TTF_getFullName(const TTF_Font* font) { return font->names[4]; }
const char16_t* TTF_getVersionString(const TTF_Font* font) { return font->names[5]; }
const char16_t* TTF_getPostScriptName(const TTF_Font* font) { return font->names[6]; }
const char16_t* TTF_getTrademark(const TTF_Font* font) { return font->names[7]; }

// ---------------------------------------------------------------------------------------------
// Open and close

namespace {

// The path (or the name that stands for it) as the context's own heap copy.
int copyPath(TTF_Font* font, const char* path) {
    const size_t size = std::strlen(path) + 1;
    font->path = static_cast<char*>(std::malloc(size));
    if (!font->path) {
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    std::memcpy(font->path, path, size);
    return 1;
}

// The steps of an open after the path: the directory, the tables, the names, the character
// map; whatever fails releases everything.
int openFont(TTF_Font* font) {
    if (TTF_openFile(font) && TTF_loadTables(font) && TTF_readNames(font) && TTF_selectCmap(font)) return 1;
    releaseAll(font);
    return 0;
}

}  // namespace

int TTF_initialize(TTF_Font* font, const char* path) {
    std::memset(font, 0, sizeof *font);
    font->fileDescriptor = -1;
    if (!path) {
        TTF_error(TTF_ERR_OPEN, "");
        return 0;
    }
    if (!copyPath(font, path)) return 0;
    return openFont(font);
}

int TTF_initializeMemory(TTF_Font* font, const void* data, size_t size, const char* name) {
    std::memset(font, 0, sizeof *font);
    font->fileDescriptor = -1;
    if (!copyPath(font, name ? name : "")) return 0;
    font->fileData = static_cast<const uint8_t*>(data);
    font->fileSize = size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
    font->fileKind = TTF_FILE_CALLER;
    if (!data) font->fileSize = 0;
    return openFont(font);
}

int TTF_done(TTF_Font* font) {
    releaseTables(font);
    releaseView(font);
    int result = 1;
    if (font->file) {
        const int closed = std::fclose(font->file);
        font->file = nullptr;
        font->fileDescriptor = -1;
        if (closed != 0) {
            TTF_error(TTF_ERR_CLOSE, font->path);
            result = 0;
        }
    }
    release(font->path);  // also after a failed close: the stream is gone either way
    return result;
}

int TTF_openFile(TTF_Font* font) {
    // Bytes in memory (or a file already open) are there already; a path is opened.
    if (font->fileKind == TTF_FILE_NONE && !openView(font)) return 0;
    return readDirectory(font);
}

const TTF_TableDirEntry* TTF_findTable(const TTF_Font* font, uint32_t wanted) {
    if (!font->tableDir) return nullptr;
    int32_t low = 0, high = static_cast<int32_t>(font->numTables) - 1;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        const uint32_t found = font->tableDir[middle].tag;
        if (found == wanted) return &font->tableDir[middle];
        if (found > wanted)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return nullptr;
}

namespace ttf_internal {

int checkDirectory(TTF_Font* font, uint16_t numTables) {
    font->numTables = numTables;
    const uint64_t bytes = static_cast<uint64_t>(numTables) * kTableRecordSize;
    // A directory that the file cannot hold is refused before anything is allocated for it.
    if (bytes == 0 || !fits(kSfntHeaderSize, bytes, font->fileSize)) {
        TTF_error(TTF_ERR_READ, font->path);
        return 0;
    }
    return 1;
}

int convertDirectory(TTF_Font* font, const uint8_t* entries) {
    const size_t words = static_cast<size_t>(font->numTables) * (kTableRecordSize / 4);
    font->tableDir = static_cast<TTF_TableDirEntry*>(std::malloc(words * 4));
    if (!font->tableDir) {
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    static_assert(sizeof(TTF_TableDirEntry) == kTableRecordSize, "an entry is its four 32-bit words");
    copySwap32(reinterpret_cast<uint32_t*>(font->tableDir), entries, words);
    return 1;
}

int checkTable(const TTF_Font* font, uint32_t wanted, const TTF_TableDirEntry** found) {
    *found = TTF_findTable(font, wanted);
    if (!*found) {
        char text[5];
        TTF_tagToString(wanted, text);
        TTF_error(TTF_ERR_MISSING_TABLE, text);
        return 0;
    }
    // A table that reaches past the end of the file cannot be read whole; a table of length 0
    // cannot be read at all.
    if ((*found)->length == 0 || !fits((*found)->offset, (*found)->length, font->fileSize)) {
        TTF_error(TTF_ERR_READ, font->path);
        return 0;
    }
    return 1;
}

}  // namespace ttf_internal

namespace {

// The first size bytes (at most its length) of a checked table into dst.
int readTableStart(const TTF_Font* font, const TTF_TableDirEntry* entry, uint32_t size, void* dst) {
    return readBytes(font, entry->offset, size, dst);
}

// A walk over the headers of a table's subtables: the bytes near a place of the table through a
// small buffer that is read again only when the walk leaves it, so that the usual table of one
// or two subtables takes one read.
class HeaderReader {
public:
    HeaderReader(const TTF_Font* font, const TTF_TableDirEntry* entry) : font_(font), entry_(entry) {}
    // The bytes [at, at + size) of the table (size at most 64): empty when they are not all
    // inside the table, ok false after a failed read (reported).
    Span get(uint64_t at, uint32_t size) {
        if (!fits(at, size, entry_->length)) return Span{};
        if (at < start_ || at + size > start_ + length_) {
            const uint64_t left = entry_->length - at;
            length_ = static_cast<uint32_t>(left < sizeof buffer_ ? left : sizeof buffer_);
            start_ = at;
            if (!readBytes(font_, entry_->offset + at, length_, buffer_)) {
                ok_ = false;
                length_ = 0;
                return Span{};
            }
        }
        return Span{buffer_ + (at - start_), size};
    }
    bool ok() const { return ok_; }

private:
    const TTF_Font* font_;
    const TTF_TableDirEntry* entry_;
    uint8_t buffer_[256];
    uint64_t start_ = 0;
    uint32_t length_ = 0;
    bool ok_ = true;
};

}  // namespace

int TTF_loadTable(TTF_Font* font, uint32_t wanted, uint8_t** buffer, uint32_t* length) {
    *buffer = nullptr;
    const TTF_TableDirEntry* entry;
    if (!checkTable(font, wanted, &entry)) return 0;
    // 3 spare bytes, cleared, so that the table can be summed in whole 32-bit words.
    uint8_t* block = readBlock(font, entry->offset, entry->length, 3);
    if (!block) return 0;
    *buffer = block;
    if (length) *length = entry->length;
    return 1;
}

// Each loader finds its table, checks that the table holds what it reads, and only then reads
// those bytes, allocates its record and converts the fields into it.

int TTF_loadHead(TTF_Font* font) {
    const TTF_TableDirEntry* entry;
    if (!checkTable(font, kTagHead, &entry)) return 0;
    constexpr uint32_t kRead = 54;  // indexToLocFormat and glyphDataFormat end at byte 54
    if (entry->length < kRead) return badTable(kTagHead);
    uint8_t bytes[kRead];
    if (!readTableStart(font, entry, kRead, bytes)) return 0;
    auto* head = static_cast<TTF_HeadTable*>(std::calloc(1, sizeof(TTF_HeadTable)));
    if (!head) {
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    Cursor c(Span{bytes, kRead});
    head->version = c.u32();
    head->fontRevision = c.u32();
    head->checkSumAdjustment = c.u32();
    head->magicNumber = c.u32();
    head->flags = c.u16();
    head->unitsPerEm = c.u16();
    std::memcpy(head->created, c.span(8).data, 8);
    std::memcpy(head->modified, c.span(8).data, 8);
    head->xMin = c.s16();
    head->yMin = c.s16();
    head->xMax = c.s16();
    head->yMax = c.s16();
    head->macStyle = c.u16();
    head->lowestRecPPEM = c.u16();
    head->fontDirectionHint = c.s16();
    head->indexToLocFormat = c.s16();
    head->glyphDataFormat = c.s16();
    font->head = head;
    return 1;
}

int TTF_loadMaxp(TTF_Font* font) {
    const TTF_TableDirEntry* entry;
    if (!checkTable(font, kTagMaxp, &entry)) return 0;
    // numGlyphs is needed; fields that a short table lacks stay 0.
    if (entry->length < 6) return badTable(kTagMaxp);
    uint8_t bytes[32];
    const uint32_t read = entry->length < sizeof bytes ? entry->length : sizeof bytes;
    if (!readTableStart(font, entry, read, bytes)) return 0;
    const Span t{bytes, read};
    if (t.u16(4) == 0) return badTable(kTagMaxp);
    auto* maxp = static_cast<TTF_MaxpTable*>(std::calloc(1, sizeof(TTF_MaxpTable)));
    if (!maxp) {
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    maxp->version = t.u32(0);
    uint16_t* const fields[14] = {&maxp->numGlyphs, &maxp->maxPoints, &maxp->maxContours,
                                  &maxp->maxCompositePoints, &maxp->maxCompositeContours,
                                  &maxp->maxZones, &maxp->maxTwilightPoints, &maxp->maxStorage,
                                  &maxp->maxFunctionDefs, &maxp->maxInstructionDefs,
                                  &maxp->maxStackElements, &maxp->maxSizeOfInstructions,
                                  &maxp->maxComponentElements, &maxp->maxComponentDepth};
    for (int i = 0; i < 14; ++i) *fields[i] = t.u16(4 + 2 * i);
    font->maxp = maxp;
    return 1;
}

int TTF_loadHhea(TTF_Font* font) {
    const TTF_TableDirEntry* entry;
    if (!checkTable(font, kTagHhea, &entry)) return 0;
    constexpr uint32_t kRead = 36;  // numberOfHMetrics ends at byte 36
    if (entry->length < kRead) return badTable(kTagHhea);
    uint8_t bytes[kRead];
    if (!readTableStart(font, entry, kRead, bytes)) return 0;
    auto* hhea = static_cast<TTF_HheaTable*>(std::calloc(1, sizeof(TTF_HheaTable)));
    if (!hhea) {
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    Cursor c(Span{bytes, kRead});
    hhea->version = c.u32();
    hhea->ascender = c.s16();
    hhea->descender = c.s16();
    hhea->lineGap = c.s16();
    hhea->advanceWidthMax = c.u16();
    hhea->minLeftSideBearing = c.s16();
    hhea->minRightSideBearing = c.s16();
    hhea->xMaxExtent = c.s16();
    hhea->caretSlopeRise = c.s16();
    hhea->caretSlopeRun = c.s16();
    hhea->caretOffset = c.s16();
    for (auto& reserved : hhea->reserved) reserved = c.s16();
    hhea->metricDataFormat = c.s16();
    hhea->numberOfHMetrics = c.u16();
    font->hhea = hhea;
    return 1;
}

int TTF_loadHmtx(TTF_Font* font) {
    const uint32_t numGlyphs = font->maxp->numGlyphs;
    const uint32_t numLong = font->hhea->numberOfHMetrics;
    // Every glyph needs a metric: at least one long entry, and no more of them than glyphs.
    if (numLong == 0 || numLong > numGlyphs) return badTable(kTagHhea);
    const TTF_TableDirEntry* entry;
    if (!checkTable(font, kTagHmtx, &entry)) return 0;
    // The long entries (advance width, side bearing) and the side bearings after them: only
    // these are read.
    const uint32_t bytes = 4 * numLong + 2 * (numGlyphs - numLong);
    if (entry->length < bytes) return badTable(kTagHmtx);
    font->hmtx = readBlock(font, entry->offset, bytes);
    if (!font->hmtx) return 0;
    font->hmtxLength = bytes;
    return 1;
}

int TTF_loadKern(TTF_Font* font) {
    const TTF_TableDirEntry* entry;
    if (!checkTable(font, kTagKern, &entry)) return TTF_lastError() == TTF_ERR_MISSING_TABLE ? 1 : 0;
    if (entry->length < 4) return badTable(kTagKern);
    HeaderReader t(font, entry);
    const uint32_t nTables = t.get(2, 2).u16(0);
    if (!t.ok()) return 0;
    uint64_t at = 4;
    for (uint32_t s = 0; s < nTables; ++s) {
        const Span header = t.get(at, 6);  // version, length, coverage
        if (!t.ok()) return 0;
        if (!header.length) return badTable(kTagKern);
        const uint32_t subLength = header.u16(2);
        if (header.u16(4) == kKernHorizontalFormat0) {
            // The pairs are bounded by the table: the 16-bit length of a large subtable
            // wraps in many fonts, so it is not used for the chosen one.
            const Span format0 = t.get(at, 14);
            if (!t.ok()) return 0;
            if (!format0.length) return badTable(kTagKern);
            const uint32_t nPairs = format0.u16(6);
            if (!fits(at + 14, 6ull * nPairs, entry->length)) return badTable(kTagKern);
            if (nPairs == 0) return 1;
            // Kept as stored: a lookup reads the pair it compares, so the open converts none.
            uint8_t* pairs = readBlock(font, entry->offset + at + 14, 6ull * nPairs);
            if (!pairs) return 0;
            font->kernPairs = pairs;
            font->numKernPairs = static_cast<uint16_t>(nPairs);
            // Each pair's key (left << 16 | right, its first four bytes) against the one before
            // it, with no branch in the loop.
            uint32_t previous = be32(pairs), unordered = 0;
            for (uint32_t i = 1; i < nPairs; ++i) {
                const uint32_t key = be32(pairs + 6 * i);
                unordered |= key <= previous;
                previous = key;
            }
            font->kernPairsAscending = unordered ? 0 : 1;
            return 1;
        }
        if (subLength < 6) return badTable(kTagKern);  // a subtable shorter than its header would not move the walk on
        at += subLength;
    }
    return 1;
}

int TTF_loadLoca(TTF_Font* font) {
    // numGlyphs + 1 counted in 32 bits: a font of 65535 glyphs has 65536 offsets.
    const uint32_t count = static_cast<uint32_t>(font->maxp->numGlyphs) + 1;
    const TTF_TableDirEntry* entry;
    if (!checkTable(font, kTagLoca, &entry)) return 0;
    const bool shortOffsets = font->head->indexToLocFormat == kShortLocaOffsets;
    const uint32_t bytes = count * (shortOffsets ? 2 : 4);
    if (entry->length < bytes) return badTable(kTagLoca);
    font->loca = readBlock(font, entry->offset, bytes);
    if (!font->loca) return 0;
    font->locaLength = bytes;
    return 1;
}

int TTF_getGlyphMetric(const TTF_Font* font, uint32_t g, TTF_HorMetric* metric) {
    metric->advanceWidth = 0;
    metric->lsb = 0;
    if (!font->hmtx || !font->hhea || g >= TTF_getNumGlyphs(font)) return 0;
    const Span t{font->hmtx, font->hmtxLength};
    const uint32_t numLong = font->hhea->numberOfHMetrics;
    if (g < numLong) {
        metric->advanceWidth = t.u16(4ull * g);
        metric->lsb = static_cast<int16_t>(t.u16(4ull * g + 2));
    } else {
        metric->advanceWidth = t.u16(4ull * numLong - 4);
        metric->lsb = static_cast<int16_t>(t.u16(4ull * numLong + 2ull * (g - numLong)));
    }
    return 1;
}

int TTF_getGlyphOffsets(const TTF_Font* font, uint32_t g, uint32_t* start, uint32_t* end) {
    *start = *end = 0;
    if (!font->loca || !font->head || g >= TTF_getNumGlyphs(font)) return 0;
    const Span t{font->loca, font->locaLength};
    if (font->head->indexToLocFormat == kShortLocaOffsets) {
        *start = 2u * t.u16(2ull * g);
        *end = 2u * t.u16(2ull * g + 2);
    } else {
        *start = t.u32(4ull * g);
        *end = t.u32(4ull * g + 4);
    }
    return 1;
}

int TTF_loadName(TTF_Font* font) {
    const TTF_TableDirEntry* entry;
    if (!checkTable(font, kTagName, &entry)) return 0;
    uint8_t* table = readBlock(font, entry->offset, entry->length);
    if (!table) return 0;
    const int loaded = loadNameTable(font, table, entry->length);
    if (!loaded) std::free(table);
    return loaded;
}

int ttf_internal::loadNameTable(TTF_Font* font, uint8_t* table, uint32_t length) {
    const Span t{table, length};
    if (t.length < 6) return badTable(kTagName);
    const uint32_t count = t.u16(2);
    const uint32_t stringOffset = t.u16(4);
    if (!t.has(6, 12ull * count)) return badTable(kTagName);  // every record lies inside the table
    // The table becomes the context's, its header (format, count, stringOffset) and records
    // converted to host order in place and its string storage as stored. Strings are read from
    // it: where a font's storage overlaps its records, they read the records as converted.
    uint8_t* const converted = table;
    copySwap16(converted, table, 3);
    static_assert(sizeof(TTF_NameRecord) == 12, "a record is its six 16-bit words");
    copySwap16(converted + 6, table + 6, 6 * static_cast<size_t>(count));
    font->nameTable = converted;
    font->nameLength = t.length;
    font->numNames = static_cast<uint16_t>(count);
    font->nameRecords = reinterpret_cast<TTF_NameRecord*>(converted + 6);
    // A storage offset beyond the table leaves no bytes for any string.
    const Span storage = t.from(stringOffset <= t.length ? stringOffset : t.length);
    font->nameStorage = storage.data;
    font->nameStorageLength = storage.length;
    return 1;
}

namespace {

// "cmap" read whole; the character map chooses its subtable from it.
int loadCmap(TTF_Font* font) {
    const TTF_TableDirEntry* entry;
    if (!checkTable(font, kTagCmap, &entry)) return 0;
    font->cmapTable = readBlock(font, entry->offset, entry->length);
    if (!font->cmapTable) return 0;
    font->cmapLength = entry->length;
    return 1;
}

// "glyf" is checked against the file; its glyphs are read as they are needed.
int checkGlyf(TTF_Font* font) {
    const TTF_TableDirEntry* entry;
    if (!checkTable(font, kTagGlyf, &entry)) return 0;
    font->glyfOffset = entry->offset;
    font->glyfLength = entry->length;
    return 1;
}

}  // namespace

int TTF_loadTables(TTF_Font* font) {
    return TTF_loadHead(font) && TTF_loadMaxp(font) && TTF_loadHhea(font) && TTF_loadHmtx(font) &&
           TTF_loadKern(font) && TTF_loadLoca(font) && TTF_loadName(font) && loadCmap(font) && checkGlyf(font);
}

int TTF_loadOS2(TTF_Font* font) {
    const TTF_TableDirEntry* entry;
    if (!checkTable(font, kTagOS2, &entry)) return 0;
    // Fields past a short table read as 0.
    uint8_t copy[100] = {};
    if (!readTableStart(font, entry, entry->length < 100 ? entry->length : 100, copy)) return 0;
    auto* os2 = static_cast<TTF_OS2Table*>(std::calloc(1, sizeof(TTF_OS2Table)));
    if (!os2) {
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    const uint8_t* p = copy;
    os2->version = be16(p);
    os2->xAvgCharWidth = bes16(p + 2);
    os2->usWeightClass = be16(p + 4);
    os2->usWidthClass = be16(p + 6);
    os2->fsType = be16(p + 8);
    os2->ySubscriptXSize = bes16(p + 10);
    os2->ySubscriptYSize = bes16(p + 12);
    os2->ySubscriptXOffset = bes16(p + 14);
    os2->ySubscriptYOffset = bes16(p + 16);
    os2->ySuperscriptXSize = bes16(p + 18);
    os2->ySuperscriptYSize = bes16(p + 20);
    os2->ySuperscriptXOffset = bes16(p + 22);
    os2->ySuperscriptYOffset = bes16(p + 24);
    os2->yStrikeoutSize = bes16(p + 26);
    os2->yStrikeoutPosition = bes16(p + 28);
    os2->sFamilyClass = bes16(p + 30);
    std::memcpy(os2->panose, p + 32, 10);
    for (int i = 0; i < 4; ++i) os2->ulUnicodeRange[i] = be32(p + 42 + 4 * i);
    std::memcpy(os2->achVendID, p + 58, 4);
    os2->fsSelection = be16(p + 62);
    os2->usFirstCharIndex = be16(p + 64);
    os2->usLastCharIndex = be16(p + 66);
    os2->sTypoAscender = bes16(p + 68);
    os2->sTypoDescender = bes16(p + 70);
    os2->sTypoLineGap = bes16(p + 72);
    os2->usWinAscent = be16(p + 74);
    os2->usWinDescent = be16(p + 76);
    os2->ulCodePageRange[0] = be32(p + 78);
    os2->ulCodePageRange[1] = be32(p + 82);
    os2->sxHeight = bes16(p + 86);
    os2->sCapHeight = bes16(p + 88);
    os2->usDefaultChar = be16(p + 90);
    os2->usBreakChar = be16(p + 92);
    os2->usMaxContext = be16(p + 94);
    os2->usLowerOpticalPointSize = be16(p + 96);
    os2->usUpperOpticalPointSize = be16(p + 98);
    release(font->os2);
    font->os2 = os2;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Name strings

int TTF_nameRecordToWide(const TTF_NameRecord* record, const uint8_t* storage,
                         uint32_t storageLength, char16_t** wide) {
    const Span all{storage, storageLength};
    if (!all.has(record->offset, record->length)) return badTable(kTagName);
    const Span text = all.part(record->offset, record->length);
    const uint32_t units = record->length / 2u;
    auto* converted = static_cast<char16_t*>(std::calloc(units + 1, sizeof(char16_t)));
    if (!converted) {
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    // An odd last byte is dropped.
    copySwap16(converted, text.data, units);
    *wide = converted;
    return 1;
}

int TTF_allocNotAvailable(char16_t** wide) {
    auto* text = static_cast<char16_t*>(std::malloc(4 * sizeof(char16_t)));
    if (!text) {
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    text[0] = u'N';
    text[1] = u'/';
    text[2] = u'A';
    text[3] = 0;
    *wide = text;
    return 1;
}

int TTF_findNameRecord(const TTF_Font* font, uint16_t nameID, uint16_t platformID,
                       uint16_t languageID, uint16_t* index) {
    for (uint32_t i = 0; i < font->numNames; ++i) {
        const TTF_NameRecord& r = font->nameRecords[i];
        if (r.nameID == nameID && r.platformID == platformID && r.languageID == languageID) {
            *index = static_cast<uint16_t>(i);
            return 1;
        }
    }
    return 0;
}

int TTF_readNames(TTF_Font* font) {
    for (uint32_t i = 0; i < font->numNames; ++i) {
        const TTF_NameRecord& r = font->nameRecords[i];
        if (r.platformID != PLATFORM_WINDOWS || r.languageID != LANGUAGE_WINDOWS_US_ENGLISH ||
            r.nameID > NAME_ID_LAST_KEPT || font->names[r.nameID])
            continue;
        if (!TTF_nameRecordToWide(&r, font->nameStorage, font->nameStorageLength, &font->names[r.nameID]))
            return 0;
    }
    return TTF_fillEmptyNames(font);
}

int TTF_fillEmptyNames(TTF_Font* font) {
    for (auto& name : font->names) {
        if (name && name[0] == 0) release(name);
        if (!name && !TTF_allocNotAvailable(&name)) return 0;
    }
    return 1;
}
