// Font file and tables: the context, the open and the close, the table directory, the loaders
// of the tables the library uses, the name strings and the error texts.
#include "fontlib/ttf.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "fontlib/dirsearch.h"
#include "fontlib/ttf_internal.h"

using namespace ttf_internal;

int32_t ttf_last_error = 0;

namespace {

constexpr uint32_t kHead = tag("head"), kMaxp = tag("maxp"), kHhea = tag("hhea"),
                   kHmtx = tag("hmtx"), kKern = tag("kern"), kLoca = tag("loca"),
                   kName = tag("name"), kCmap = tag("cmap"), kGlyf = tag("glyf"),
                   kOS2 = tag("OS/2");

template <typename T>
void release(T*& pointer) {
    if (pointer) std::free(const_cast<std::remove_const_t<T>*>(pointer));
    pointer = nullptr;
}

// Everything a context holds, the file closed without a report: the clean-up of a failed open.
void releaseAll(TTF_Font* font) {
    release(font->tableDir);
    release(font->head);
    release(font->hhea);
    release(font->hmtx);
    release(font->maxp);
    release(font->loca);
    release(font->cmapTable);
    release(font->glyfTable);
    release(font->kernPairs);
    release(font->nameTable);
    release(font->os2);
    for (auto& name : font->names) release(name);
    if (font->file) std::fclose(font->file);
    release(font->path);
    std::memset(font, 0, sizeof *font);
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

void* openFontFile(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (file || errno != ENOENT) return file;
    char resolved[4096];
    if (DirSearch_resolveCase(path, resolved, sizeof resolved) != 1) return nullptr;
    return std::fopen(resolved, "rb");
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
    if (tableTag == kHead && length >= 12) sum -= be32(table + 8);  // checkSumAdjustment as 0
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

int TTF_initialize(TTF_Font* font, const char* path) {
    std::memset(font, 0, sizeof *font);
    if (!path) {
        TTF_error(TTF_ERR_OPEN, "");
        return 0;
    }
    const size_t size = std::strlen(path) + 1;
    font->path = static_cast<char*>(std::malloc(size));
    if (!font->path) {
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    std::memcpy(font->path, path, size);
    if (TTF_openFile(font) && TTF_loadTables(font) && TTF_readNames(font) && TTF_selectCmap(font))
        return 1;
    releaseAll(font);
    return 0;
}

int TTF_done(TTF_Font* font) {
    release(font->tableDir);
    release(font->head);
    release(font->hhea);
    release(font->hmtx);
    release(font->maxp);
    release(font->loca);
    release(font->cmapTable);
    release(font->glyfTable);
    release(font->kernPairs);
    release(font->nameTable);
    release(font->os2);
    for (auto& name : font->names) release(name);
    font->cmapSub = nullptr;
    font->nameRecords = nullptr;
    font->nameStorage = nullptr;
    font->numTables = font->numKernPairs = font->numNames = 0;
    font->kernPairsAscending = 0;
    font->fileSize = font->cmapLength = font->glyfLength = font->nameLength = font->nameStorageLength = 0;
    int result = 1;
    if (font->file) {
        const int closed = std::fclose(font->file);
        font->file = nullptr;
        if (closed != 0) {
            TTF_error(TTF_ERR_CLOSE, font->path);
            result = 0;
        }
    }
    release(font->path);  // also after a failed close: the stream is gone either way
    return result;
}

int TTF_openFile(TTF_Font* font) {
    font->file = font->path ? static_cast<FILE*>(openFontFile(font->path)) : nullptr;
    if (!font->file) {
        TTF_error(TTF_ERR_OPEN, font->path ? font->path : "");
        return 0;
    }
    // Every read of a font is one whole table or a run of tables, each in one read: the stream's
    // own buffer would only add a copy and reads beyond what is wanted.
    std::setvbuf(font->file, nullptr, _IONBF, 0);

    // The offset table and, for up to 64 tables, the directory in one read from the start.
    uint8_t start[12 + 64 * 16];
    const size_t got = std::fread(start, 1, sizeof start, font->file);
    if (got < 12) {
        TTF_error(TTF_ERR_READ, font->path);
        return 0;
    }
    long size = -1;
    if (std::fseek(font->file, 0, SEEK_END) == 0) size = std::ftell(font->file);
    if (size < 0) {
        TTF_error(TTF_ERR_READ, font->path);
        return 0;
    }
    font->fileSize = static_cast<uint64_t>(size) > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);

    font->numTables = be16(start + 4);
    const size_t bytes = static_cast<size_t>(font->numTables) * 16;
    // A directory that the file cannot hold is refused before anything is allocated for it.
    if (bytes == 0 || 12 + bytes > font->fileSize) {
        TTF_error(TTF_ERR_READ, font->path);
        return 0;
    }
    font->tableDir = static_cast<TTF_TableDirEntry*>(std::malloc(bytes));
    if (!font->tableDir) {
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    const size_t have = got - 12 < bytes ? got - 12 : bytes;
    std::memcpy(font->tableDir, start + 12, have);
    // The rest of a longer directory follows what the first read delivered.
    if (have < bytes && (got < sizeof start || std::fseek(font->file, static_cast<long>(got), SEEK_SET) != 0 ||
                         std::fread(reinterpret_cast<uint8_t*>(font->tableDir) + have, 1, bytes - have,
                                    font->file) != bytes - have)) {
        TTF_error(TTF_ERR_READ, font->path);
        return 0;
    }
    TTF_swap32(font->tableDir, static_cast<uint32_t>(font->numTables) * 4);
    return 1;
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

int TTF_loadTable(TTF_Font* font, uint32_t wanted, uint8_t** buffer, uint32_t* length) {
    *buffer = nullptr;
    const TTF_TableDirEntry* entry = TTF_findTable(font, wanted);
    if (!entry) {
        char text[5];
        TTF_tagToString(wanted, text);
        TTF_error(TTF_ERR_MISSING_TABLE, text);
        return 0;
    }
    // A table that reaches past the end of the file cannot be read whole; a table of length 0
    // cannot be read at all.
    if (entry->length == 0 || !fits(entry->offset, entry->length, font->fileSize)) {
        TTF_error(TTF_ERR_READ, font->path);
        return 0;
    }
    auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(entry->length) + 3));
    if (!block) {
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    std::memset(block + entry->length, 0, 3);
    if (std::fseek(font->file, static_cast<long>(entry->offset), SEEK_SET) != 0 ||
        std::fread(block, 1, entry->length, font->file) != entry->length) {
        std::free(block);
        TTF_error(TTF_ERR_READ, font->path);
        return 0;
    }
    *buffer = block;
    if (length) *length = entry->length;
    return 1;
}

namespace {

// The tables of one open, read ahead: the glyph data into its own block (which becomes
// glyfTable), every other table the open needs into one scratch block, each run of tables
// that lie close together in the file with one read, and the runs in file order. The loaders
// take their tables from here; a table that is not here (missing, empty, beyond the file, or
// the read-ahead failed) is read on its own, which reports what is wrong with it.
struct TableStage {
    struct Slice {
        uint32_t tag;
        uint32_t length;
        const uint8_t* data;
    };
    Slice slices[8];
    int count = 0;
    uint8_t* scratch = nullptr;
    uint8_t* glyf = nullptr;  // glyfLength + 3 bytes, the last 3 zero
    uint32_t glyfLength = 0;

    TableStage() = default;
    TableStage(const TableStage&) = delete;
    TableStage& operator=(const TableStage&) = delete;
    ~TableStage() { clear(); }
    void clear() {
        std::free(scratch);
        std::free(glyf);
        scratch = glyf = nullptr;
        count = 0;
        glyfLength = 0;
    }
    const Slice* find(uint32_t wanted) const {
        for (int i = 0; i < count; ++i)
            if (slices[i].tag == wanted) return &slices[i];
        return nullptr;
    }
};

// Tables closer than this in the file are read together, the bytes between them with them:
// reading a few kilobytes more costs less than another seek and read.
constexpr uint32_t kReadGap = 16 * 1024;

void stageTables(TTF_Font* font, TableStage* stage) {
    struct Wanted {
        uint32_t tag, offset, length;
    };
    static constexpr uint32_t kTags[8] = {kHead, kMaxp, kHhea, kHmtx, kKern, kLoca, kName, kCmap};
    Wanted wanted[8];
    int n = 0;
    for (uint32_t t : kTags) {
        const TTF_TableDirEntry* e = TTF_findTable(font, t);
        if (!e || e->length == 0 || !fits(e->offset, e->length, font->fileSize)) continue;
        Wanted w{t, e->offset, e->length};
        int i = n++;
        for (; i > 0 && wanted[i - 1].offset > w.offset; --i) wanted[i] = wanted[i - 1];
        wanted[i] = w;
    }
    // Runs of tables: [start, end) in the file, at byte `at` of the scratch block.
    struct Run {
        uint64_t start, end;
        size_t at;
        uint8_t* into;
    };
    Run runs[9];
    int numRuns = 0;
    size_t scratchSize = 0;
    for (int i = 0; i < n; ++i) {
        const uint64_t start = wanted[i].offset, end = start + wanted[i].length;
        if (numRuns > 0 && start <= runs[numRuns - 1].end + kReadGap) {
            if (end > runs[numRuns - 1].end) runs[numRuns - 1].end = end;
        } else {
            runs[numRuns++] = Run{start, end, 0, nullptr};
        }
    }
    const TTF_TableDirEntry* g = TTF_findTable(font, kGlyf);
    if (g && (g->length == 0 || !fits(g->offset, g->length, font->fileSize))) g = nullptr;
    for (int r = 0; r < numRuns; ++r) {
        // A run that ends a little before the glyph data reaches it: the glyph data's read
        // then goes on from where this one ends.
        if (g && runs[r].end < g->offset && g->offset - runs[r].end <= kReadGap) runs[r].end = g->offset;
        runs[r].at = scratchSize;
        scratchSize += static_cast<size_t>(runs[r].end - runs[r].start);
    }
    if (scratchSize > 0 && !(stage->scratch = static_cast<uint8_t*>(std::malloc(scratchSize)))) return;
    for (int r = 0; r < numRuns; ++r) runs[r].into = stage->scratch + runs[r].at;

    if (g) {
        stage->glyf = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(g->length) + 3));
        if (!stage->glyf) {
            stage->clear();
            return;
        }
        std::memset(stage->glyf + g->length, 0, 3);
        stage->glyfLength = g->length;
        Run run{g->offset, static_cast<uint64_t>(g->offset) + g->length, 0, stage->glyf};
        int i = numRuns++;
        for (; i > 0 && runs[i - 1].start > run.start; --i) runs[i] = runs[i - 1];
        runs[i] = run;
    }

    uint64_t position = UINT64_MAX;
    for (int r = 0; r < numRuns; ++r) {
        const size_t bytes = static_cast<size_t>(runs[r].end - runs[r].start);
        if ((position != runs[r].start && std::fseek(font->file, static_cast<long>(runs[r].start), SEEK_SET) != 0) ||
            std::fread(runs[r].into, 1, bytes, font->file) != bytes) {
            stage->clear();
            return;
        }
        position = runs[r].end;
    }
    for (int i = 0; i < n; ++i) {
        int r = 0;
        while (runs[r].into == stage->glyf || wanted[i].offset >= runs[r].end) ++r;
        stage->slices[stage->count++] = TableStage::Slice{
            wanted[i].tag, wanted[i].length, runs[r].into + (wanted[i].offset - runs[r].start)};
    }
}

// A table that a loader converts and then drops: from the stage, or read on its own.
struct TableBytes {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    uint8_t* owned = nullptr;

    TableBytes() = default;
    TableBytes(const TableBytes&) = delete;
    TableBytes& operator=(const TableBytes&) = delete;
    ~TableBytes() { std::free(owned); }
};

int fetchTable(TTF_Font* font, const TableStage* stage, uint32_t wanted, TableBytes* out) {
    if (const TableStage::Slice* slice = stage ? stage->find(wanted) : nullptr) {
        out->data = slice->data;
        out->length = slice->length;
        return 1;
    }
    if (!TTF_loadTable(font, wanted, &out->owned, &out->length)) return 0;
    out->data = out->owned;
    return 1;
}

// A table that the context keeps, in a block of its own (length + 3 bytes, the last 3 zero),
// as TTF_loadTable gives it.
int keepTable(TTF_Font* font, TableStage* stage, uint32_t wanted, uint8_t** buffer, uint32_t* length) {
    if (stage && wanted == kGlyf && stage->glyf) {
        *buffer = stage->glyf;
        *length = stage->glyfLength;
        stage->glyf = nullptr;
        return 1;
    }
    const TableStage::Slice* slice = stage ? stage->find(wanted) : nullptr;
    if (!slice) return TTF_loadTable(font, wanted, buffer, length);
    auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(slice->length) + 3));
    if (!block) {
        *buffer = nullptr;
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    std::memcpy(block, slice->data, slice->length);
    std::memset(block + slice->length, 0, 3);
    *buffer = block;
    *length = slice->length;
    return 1;
}

int loadHead(TTF_Font* font, const TableStage* stage) {
    auto* head = static_cast<TTF_HeadTable*>(std::calloc(1, sizeof(TTF_HeadTable)));
    if (!head) {
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    TableBytes t;
    if (!fetchTable(font, stage, kHead, &t)) {
        std::free(head);
        return 0;
    }
    if (t.length < 54) {  // indexToLocFormat and glyphDataFormat end at byte 54
        std::free(head);
        return badTable(kHead);
    }
    const uint8_t* b = t.data;
    head->version = be32(b);
    head->fontRevision = be32(b + 4);
    head->checkSumAdjustment = be32(b + 8);
    head->magicNumber = be32(b + 12);
    head->flags = be16(b + 16);
    head->unitsPerEm = be16(b + 18);
    std::memcpy(head->created, b + 20, 8);
    std::memcpy(head->modified, b + 28, 8);
    head->xMin = bes16(b + 36);
    head->yMin = bes16(b + 38);
    head->xMax = bes16(b + 40);
    head->yMax = bes16(b + 42);
    head->macStyle = be16(b + 44);
    head->lowestRecPPEM = be16(b + 46);
    head->fontDirectionHint = bes16(b + 48);
    head->indexToLocFormat = bes16(b + 50);
    head->glyphDataFormat = bes16(b + 52);
    font->head = head;
    return 1;
}

int loadMaxp(TTF_Font* font, const TableStage* stage) {
    auto* maxp = static_cast<TTF_MaxpTable*>(std::calloc(1, sizeof(TTF_MaxpTable)));
    if (!maxp) {
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    TableBytes t;
    if (!fetchTable(font, stage, kMaxp, &t)) {
        std::free(maxp);
        return 0;
    }
    // numGlyphs is needed; fields that a short table lacks stay 0.
    if (t.length < 6 || be16(t.data + 4) == 0) {
        std::free(maxp);
        return badTable(kMaxp);
    }
    uint8_t copy[32] = {};
    std::memcpy(copy, t.data, t.length < 32 ? t.length : 32);
    maxp->version = be32(copy);
    uint16_t* const fields[14] = {&maxp->numGlyphs, &maxp->maxPoints, &maxp->maxContours,
                                  &maxp->maxCompositePoints, &maxp->maxCompositeContours,
                                  &maxp->maxZones, &maxp->maxTwilightPoints, &maxp->maxStorage,
                                  &maxp->maxFunctionDefs, &maxp->maxInstructionDefs,
                                  &maxp->maxStackElements, &maxp->maxSizeOfInstructions,
                                  &maxp->maxComponentElements, &maxp->maxComponentDepth};
    for (int i = 0; i < 14; ++i) *fields[i] = be16(copy + 4 + 2 * i);
    font->maxp = maxp;
    return 1;
}

int loadHhea(TTF_Font* font, const TableStage* stage) {
    auto* hhea = static_cast<TTF_HheaTable*>(std::calloc(1, sizeof(TTF_HheaTable)));
    if (!hhea) {
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    TableBytes t;
    if (!fetchTable(font, stage, kHhea, &t)) {
        std::free(hhea);
        return 0;
    }
    if (t.length < 36) {  // numberOfHMetrics ends at byte 36
        std::free(hhea);
        return badTable(kHhea);
    }
    const uint8_t* b = t.data;
    hhea->version = be32(b);
    hhea->ascender = bes16(b + 4);
    hhea->descender = bes16(b + 6);
    hhea->lineGap = bes16(b + 8);
    hhea->advanceWidthMax = be16(b + 10);
    hhea->minLeftSideBearing = bes16(b + 12);
    hhea->minRightSideBearing = bes16(b + 14);
    hhea->xMaxExtent = bes16(b + 16);
    hhea->caretSlopeRise = bes16(b + 18);
    hhea->caretSlopeRun = bes16(b + 20);
    hhea->caretOffset = bes16(b + 22);
    for (int i = 0; i < 4; ++i) hhea->reserved[i] = bes16(b + 24 + 2 * i);
    hhea->metricDataFormat = bes16(b + 32);
    hhea->numberOfHMetrics = be16(b + 34);
    font->hhea = hhea;
    return 1;
}

int loadHmtx(TTF_Font* font, const TableStage* stage) {
    const uint32_t numGlyphs = font->maxp->numGlyphs;
    const uint32_t numLong = font->hhea->numberOfHMetrics;
    // Every glyph needs a metric: at least one long entry, and no more of them than glyphs.
    if (numLong == 0 || numLong > numGlyphs) return badTable(kHhea);
    // Every metric is written below before the open succeeds.
    TTF_HorMetric* hmtx = static_cast<TTF_HorMetric*>(std::malloc(numGlyphs * sizeof(TTF_HorMetric)));
    font->hmtx = hmtx;
    if (!hmtx) {
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    TableBytes t;
    if (!fetchTable(font, stage, kHmtx, &t)) return 0;
    const uint64_t needed = 4ull * numLong + 2ull * (numGlyphs - numLong);
    if (t.length < needed) return badTable(kHmtx);
    static_assert(sizeof(TTF_HorMetric) == 4, "a metric is the two 16-bit words of the long entry");
    copySwap16(hmtx, t.data, 2 * static_cast<size_t>(numLong));  // advance width, side bearing
    const uint16_t lastAdvance = hmtx[numLong - 1].advanceWidth;
    const uint8_t* lsb = t.data + 4 * static_cast<size_t>(numLong);
    for (uint32_t g = numLong; g < numGlyphs; ++g) {
        hmtx[g].advanceWidth = lastAdvance;
        hmtx[g].lsb = bes16(lsb + 2 * (g - numLong));
    }
    return 1;
}

int loadKern(TTF_Font* font, const TableStage* stage) {
    TableBytes t;
    if (!fetchTable(font, stage, kKern, &t)) return TTF_lastError() == TTF_ERR_MISSING_TABLE ? 1 : 0;
    const uint8_t* b = t.data;
    const uint32_t length = t.length;
    if (length < 4) return badTable(kKern);
    const uint32_t nTables = be16(b + 2);
    uint64_t at = 4;
    for (uint32_t s = 0; s < nTables; ++s) {
        if (!fits(at, 6, length)) return badTable(kKern);
        const uint32_t subLength = be16(b + at + 2);
        const uint16_t coverage = be16(b + at + 4);
        if (coverage == 0x0001) {
            // The pairs are bounded by the table: the 16-bit length of a large subtable
            // wraps in many fonts, so it is not used for the chosen one.
            if (!fits(at, 14, length)) return badTable(kKern);
            const uint32_t nPairs = be16(b + at + 6);
            if (!fits(at + 14, 6ull * nPairs, length)) return badTable(kKern);
            if (nPairs == 0) return 1;
            TTF_KernPair* pairs = static_cast<TTF_KernPair*>(std::malloc(6ull * nPairs));
            if (!pairs) {
                TTF_error(TTF_ERR_NO_MEMORY, nullptr);
                return 0;
            }
            static_assert(sizeof(TTF_KernPair) == 6, "a pair is its three 16-bit words");
            copySwap16(pairs, b + at + 14, 3 * static_cast<size_t>(nPairs));  // left, right, value
            font->kernPairs = pairs;
            font->numKernPairs = static_cast<uint16_t>(nPairs);
            // Each pair's key (left << 16 | right: its first four bytes, big-endian) against the
            // one before it, with no branch in the loop.
            const uint8_t* p = b + at + 14;
            uint32_t previous = be32(p), unordered = 0;
            for (uint32_t i = 1; i < nPairs; ++i) {
                const uint32_t key = be32(p + 6 * static_cast<size_t>(i));
                unordered |= key <= previous;
                previous = key;
            }
            font->kernPairsAscending = unordered ? 0 : 1;
            return 1;
        }
        if (subLength < 6) return badTable(kKern);  // a subtable shorter than its header would not move the walk on
        at += subLength;
    }
    return 1;
}

int loadLoca(TTF_Font* font, const TableStage* stage) {
    // numGlyphs + 1 counted in 32 bits: a font of 65535 glyphs has 65536 offsets.
    const uint32_t count = static_cast<uint32_t>(font->maxp->numGlyphs) + 1;
    // Every offset is written below before the open succeeds.
    uint32_t* loca = static_cast<uint32_t*>(std::malloc(count * sizeof(uint32_t)));
    font->loca = loca;
    if (!loca) {
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    TableBytes t;
    if (!fetchTable(font, stage, kLoca, &t)) return 0;
    const bool shortOffsets = font->head->indexToLocFormat == 0;
    if (t.length < static_cast<uint64_t>(count) * (shortOffsets ? 2 : 4)) return badTable(kLoca);
    const uint8_t* b = t.data;
    if (shortOffsets)
        copySwap16Doubled(loca, b, count);
    else
        copySwap32(loca, b, count);
    return 1;
}

int loadName(TTF_Font* font, TableStage* stage) {
    uint32_t length = 0;
    if (!keepTable(font, stage, kName, &font->nameTable, &length)) return 0;
    uint8_t* b = font->nameTable;
    if (length < 6) {
        release(font->nameTable);
        return badTable(kName);
    }
    TTF_swap16(b, 3);
    uint16_t header[3];
    std::memcpy(header, b, 6);
    const uint32_t count = header[1];
    const uint32_t stringOffset = header[2];
    if (!fits(6, 12ull * count, length)) {  // every record lies inside the table
        release(font->nameTable);
        return badTable(kName);
    }
    TTF_swap16(b + 6, count * 6);
    font->nameLength = length;
    font->numNames = static_cast<uint16_t>(count);
    font->nameRecords = reinterpret_cast<TTF_NameRecord*>(b + 6);
    // A storage offset beyond the table leaves no bytes for any string.
    const uint32_t storage = stringOffset <= length ? stringOffset : length;
    font->nameStorage = b + storage;
    font->nameStorageLength = length - storage;
    return 1;
}

}  // namespace

int TTF_loadTables(TTF_Font* font) {
    TableStage stage;
    stageTables(font, &stage);
    return loadHead(font, &stage) && loadMaxp(font, &stage) && loadHhea(font, &stage) &&
           loadHmtx(font, &stage) && loadKern(font, &stage) && loadLoca(font, &stage) &&
           loadName(font, &stage) && keepTable(font, &stage, kCmap, &font->cmapTable, &font->cmapLength) &&
           keepTable(font, &stage, kGlyf, &font->glyfTable, &font->glyfLength);
}

int TTF_loadHead(TTF_Font* font) { return loadHead(font, nullptr); }
int TTF_loadMaxp(TTF_Font* font) { return loadMaxp(font, nullptr); }
int TTF_loadHhea(TTF_Font* font) { return loadHhea(font, nullptr); }
int TTF_loadHmtx(TTF_Font* font) { return loadHmtx(font, nullptr); }
int TTF_loadKern(TTF_Font* font) { return loadKern(font, nullptr); }
int TTF_loadLoca(TTF_Font* font) { return loadLoca(font, nullptr); }
int TTF_loadName(TTF_Font* font) { return loadName(font, nullptr); }

int TTF_loadOS2(TTF_Font* font) {
    uint8_t* b = nullptr;
    uint32_t length = 0;
    if (!TTF_loadTable(font, kOS2, &b, &length)) return 0;
    auto* os2 = static_cast<TTF_OS2Table*>(std::calloc(1, sizeof(TTF_OS2Table)));
    if (!os2) {
        std::free(b);
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    uint8_t copy[100] = {};
    std::memcpy(copy, b, length < 100 ? length : 100);
    std::free(b);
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
    if (!fits(record->offset, record->length, storageLength)) return badTable(kName);
    const uint32_t units = record->length / 2u;
    auto* text = static_cast<char16_t*>(std::calloc(units + 1, sizeof(char16_t)));
    if (!text) {
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    const uint8_t* p = storage + record->offset;
    for (uint32_t i = 0; i < units; ++i) text[i] = static_cast<char16_t>(be16(p + 2 * i));
    *wide = text;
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
        if (r.platformID != 3 || r.languageID != 0x0409 || r.nameID > 7 || font->names[r.nameID]) continue;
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
