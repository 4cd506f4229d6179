// The font library: reads TrueType-format font files (the TrueType fonts and the line fonts),
// and hands out glyph outlines, metrics, kerning values and name strings.
//
// A font file is untrusted input. Every count and offset is checked against the table or the
// file that holds it; a broken font is refused with one of the error texts below (the open
// fails, or that one glyph fails with result 0).
//
// Only a regular file is a font file: a directory, a FIFO, a device or a socket (after
// following links) is refused at once with TTF_ERR_OPEN, without waiting and without reading
// it, and so is a file larger than the format's 32-bit offsets reach. The library holds no
// process-wide state besides ttf_last_error: no signal handler, no mapping. A font file is read
// with pread, the tables at the open and each glyph's data when the glyph is read, so a file
// cut short while its font is open gives "Unable to read file" for the glyphs read after the
// cut, never a signal (ttf_file.cpp). Bytes the caller holds open through TTF_initializeMemory.
//
// Memory: every string and array handed out (name strings, outline arrays) comes from malloc
// and is released with free (TTF_freeGlyphData for outlines).
//
// In this header: the error codes and the limits of an outline request; the records an open
// font keeps and the font context; the outline records and the working records of the outline
// code; then the functions: font file and tables, character map and kerning, glyph outlines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fontlib/dynarray.h"

// ---------------------------------------------------------------------------------------------
// Error codes and texts (TTF_error). -1 to -6 and the two codes of a broken font (-13, -14)
// are raised; -7 to -12 are offered with their texts.
enum {
    TTF_ERR_OPEN = -1,             // "\n Unable to open file '%s'. \n"
    TTF_ERR_READ = -2,             // "\n Unable to read file '%s'. \n"
    TTF_ERR_CLOSE = -3,            // "\n Unable to close file '%s'. \n"
    TTF_ERR_NO_MEMORY = -4,        // "\n Not enough memory to complete operation. \n"
    TTF_ERR_MISSING_TABLE = -5,    // "\n Missing internal font table '%s'. \n"
    TTF_ERR_ENCODING = -6,         // "\n Encoding format not supported. \n"
    TTF_ERR_CHECKSUM = -7,         // "\n Bad table checksum '%s'. \n"
    TTF_ERR_DIRECTORY = -8,        // "\n Unable to open/read directory '%s'. \n"
    TTF_ERR_DUPLICATE_ALIAS = -9,  // "\n Duplicate alias entry '%S' (ignored). \n" (wide string)
    TTF_ERR_ALIAS = -10,           // "\n Alias too long or not defined (position: %u). \n"
    TTF_ERR_SYNTAX = -11,          // "\n Syntax error in input string (position: %u). \n"
    TTF_ERR_CODE_TOO_BIG = -12,    // "\nCharacter code too big (position: %u). \n"
    TTF_ERR_BAD_TABLE = -13,       // "\n Bad internal font table '%s'. \n" (the tag)
    TTF_ERR_BAD_GLYPH = -14,       // "\n Bad glyph data (glyph index: %u). \n"
};

// Limits of one outline request (composite glyphs).
enum {
    TTF_MAX_COMPONENT_DEPTH = 16,     // levels of nested composite glyphs below the first one
    TTF_MAX_COMPONENTS = 4096,        // components parsed over the whole request
    TTF_MAX_OUTLINE_POINTS = 65535,   // points of one outline
    TTF_MAX_OUTLINE_CONTOURS = 65535, // contours of one outline
};

extern int32_t ttf_last_error;  // the last code given to TTF_error; 0 at load

// ---------------------------------------------------------------------------------------------
// Records kept by an open font, in host byte order.

struct TTF_TableDirEntry {  // 16 bytes, as in the file
    uint32_t tag;
    uint32_t checkSum;
    uint32_t offset;
    uint32_t length;
};

struct TTF_HeadTable {  // 56-byte block, the first 54 bytes the table
    uint32_t version;
    uint32_t fontRevision;
    uint32_t checkSumAdjustment;
    uint32_t magicNumber;
    uint16_t flags;
    uint16_t unitsPerEm;         // byte 18
    uint8_t created[8];          // big-endian, not converted
    uint8_t modified[8];         // big-endian, not converted
    int16_t xMin;
    int16_t yMin;
    int16_t xMax;
    int16_t yMax;
    uint16_t macStyle;
    uint16_t lowestRecPPEM;
    int16_t fontDirectionHint;
    int16_t indexToLocFormat;    // byte 50
    int16_t glyphDataFormat;
    uint16_t pad;
};

struct TTF_HheaTable {  // 36 bytes
    uint32_t version;
    int16_t ascender;
    int16_t descender;
    int16_t lineGap;
    uint16_t advanceWidthMax;
    int16_t minLeftSideBearing;
    int16_t minRightSideBearing;
    int16_t xMaxExtent;
    int16_t caretSlopeRise;
    int16_t caretSlopeRun;
    int16_t caretOffset;
    int16_t reserved[4];
    int16_t metricDataFormat;
    uint16_t numberOfHMetrics;  // byte 34
};

struct TTF_MaxpTable {  // 32 bytes
    uint32_t version;
    uint16_t numGlyphs;  // byte 4
    uint16_t maxPoints;
    uint16_t maxContours;
    uint16_t maxCompositePoints;
    uint16_t maxCompositeContours;
    uint16_t maxZones;
    uint16_t maxTwilightPoints;
    uint16_t maxStorage;
    uint16_t maxFunctionDefs;
    uint16_t maxInstructionDefs;
    uint16_t maxStackElements;
    uint16_t maxSizeOfInstructions;
    uint16_t maxComponentElements;
    uint16_t maxComponentDepth;
};

struct TTF_HorMetric {  // one per glyph index
    uint16_t advanceWidth;
    int16_t lsb;
};

struct TTF_KernPair {
    uint16_t left;   // glyph index
    uint16_t right;  // glyph index
    int16_t value;   // font units
};

struct TTF_NameRecord {  // 12 bytes, as in the file
    uint16_t platformID;
    uint16_t encodingID;
    uint16_t languageID;
    uint16_t nameID;
    uint16_t length;
    uint16_t offset;
};

struct TTF_OS2Table {  // host-order copy of "OS/2" (versions 0 to 5); fields past the table are 0
    uint16_t version;
    int16_t xAvgCharWidth;
    uint16_t usWeightClass;
    uint16_t usWidthClass;
    uint16_t fsType;
    int16_t ySubscriptXSize;
    int16_t ySubscriptYSize;
    int16_t ySubscriptXOffset;
    int16_t ySubscriptYOffset;
    int16_t ySuperscriptXSize;
    int16_t ySuperscriptYSize;
    int16_t ySuperscriptXOffset;
    int16_t ySuperscriptYOffset;
    int16_t yStrikeoutSize;
    int16_t yStrikeoutPosition;
    int16_t sFamilyClass;
    uint8_t panose[10];
    uint32_t ulUnicodeRange[4];
    uint8_t achVendID[4];
    uint16_t fsSelection;
    uint16_t usFirstCharIndex;
    uint16_t usLastCharIndex;
    int16_t sTypoAscender;
    int16_t sTypoDescender;
    int16_t sTypoLineGap;
    uint16_t usWinAscent;
    uint16_t usWinDescent;
    uint32_t ulCodePageRange[2];
    int16_t sxHeight;
    int16_t sCapHeight;
    uint16_t usDefaultChar;
    uint16_t usBreakChar;
    uint16_t usMaxContext;
    uint16_t usLowerOpticalPointSize;
    uint16_t usUpperOpticalPointSize;
};

// Where the context reads its font from (TTF_Font::fileKind).
enum {
    TTF_FILE_NONE = 0,    // nothing held
    TTF_FILE_READ = 2,    // a regular file, read as the tables and glyphs are needed
    TTF_FILE_CALLER = 3,  // bytes the caller holds until TTF_done (TTF_initializeMemory)
};

// The glyph data of a font file read last: a window of "glyf" that the glyphs that lie inside
// it are read from, so that the glyphs of a text line, which mostly lie close together, take a
// few reads rather than one each.
struct TTF_GlyphWindow {
    uint8_t* data;      // heap, capacity bytes
    uint32_t capacity;
    uint32_t start;     // offset in "glyf" of data[0]
    uint32_t length;    // bytes of data that hold "glyf"; 0 before the first read
};

// The font context. The caller provides the record and never looks inside it.
//
// The open reads the offset table, the directory and the tables it keeps from the file, each
// with one read, and checks them; the glyph data of "glyf" is read when a glyph is read. Kept
// as read (big-endian, checked once, read field by field): "cmap", the metrics of "hmtx", the
// offsets of "loca" and the kerning pairs; kept in host byte order: the directory, "head",
// "hhea", "maxp", and "name" with its header and records.
struct TTF_Font {
    char* path;                    // heap copy (TTF_initialize) or the caller's string (light open)
    FILE* file;                    // the font file, opened for reading; null for bytes in memory
    uint16_t numTables;
    TTF_TableDirEntry* tableDir;   // numTables entries
    const uint8_t* cmapSub;        // the chosen character-map subtable, inside cmapTable
    TTF_HeadTable* head;
    TTF_HheaTable* hhea;
    const uint8_t* hmtx;           // heap: the metrics of numGlyphs glyphs as stored (TTF_getGlyphMetric)
    TTF_MaxpTable* maxp;
    const uint8_t* loca;           // heap: numGlyphs + 1 offsets into "glyf" as stored (TTF_getGlyphOffsets)
    uint16_t numKernPairs;
    const uint8_t* kernPairs;      // heap: the pairs as stored, 6 bytes each (TTF_getKernPair); null when none
    TTF_OS2Table* os2;             // not loaded by the open: always null after it
    const uint8_t* cmapTable;      // heap: "cmap" as stored (big-endian)
    uint8_t* nameTable;            // heap copy of "name", its header and records in host order
    uint16_t numNames;
    TTF_NameRecord* nameRecords;   // inside nameTable, from byte 6
    const uint8_t* nameStorage;    // inside nameTable, at stringOffset
    char16_t* names[8];            // name IDs 0 to 7
    // Sizes that bound every read.
    uint32_t fileSize;             // bytes of the file at the open (or of the caller's bytes)
    uint32_t cmapLength;           // bytes of cmapTable
    uint32_t glyfOffset;           // where "glyf" lies in the file
    uint32_t glyfLength;           // bytes of "glyf"; 0 until the open has checked it
    uint32_t nameLength;           // bytes of the "name" table
    uint32_t nameStorageLength;    // bytes from nameStorage to the end of "name"
    uint32_t hmtxLength;           // bytes of hmtx
    uint32_t locaLength;           // bytes of loca
    // 1 when the kerning pairs stand in strictly ascending order of (left, right), as the format
    // prescribes: each pair is then found by binary search, with the same result as the scan.
    uint8_t kernPairsAscending;
    // Where the bytes come from.
    uint8_t fileKind;              // TTF_FILE_...
    int fileDescriptor;            // of file, for the reads; -1 when there is none
    const uint8_t* fileData;       // the caller's bytes (TTF_FILE_CALLER), fileSize of them
    // Changed by the reading of glyphs, which otherwise leaves the context as the open made it.
    mutable TTF_GlyphWindow glyphWindow;
};

// ---------------------------------------------------------------------------------------------
// Glyph outlines

struct TTF_POINT {
    int32_t x;
    int32_t y;
    int32_t onCurve;  // 1 on the outline, 0 quadratic control point
};

struct TTF_GlyphData {
    int32_t xMin;
    int32_t yMin;
    int32_t xMax;
    int32_t yMax;
    int32_t lsb;
    int32_t rsb;
    int32_t numEndPts;   // contours
    int32_t* endPts;     // last point of each contour; null when numEndPts is 0
    TTF_POINT* points;   // endPts[numEndPts - 1] + 1 points; null when numEndPts is 0
};

struct TTF_Component {
    uint16_t flags;
    uint16_t glyphIndex;
    int32_t arg1;  // x offset
    int32_t arg2;  // y offset
    float s00;
    float s01;
    float s10;
    float s11;
};

// The working record of one simple glyph.
struct TTF_SimpleGlyphParse {
    const uint8_t* data;          // the glyph's data in "glyf"
    int16_t numberOfContours;
    int16_t xMin;
    int16_t yMin;
    int16_t xMax;
    int16_t yMax;
    const TTF_HorMetric* metric;  // the glyph's "hmtx" metric
    uint16_t numPoints;
    const uint8_t* packedFlags;
    uint8_t* flags;               // one byte per point, heap
    const uint8_t* xCoords;       // follow the packed flags
    const uint8_t* end;           // first byte after the glyph's data
    uint32_t glyphIndex;          // named in the error text of a broken glyph
};

// The contours of a composite glyph while it is assembled.
struct TTF_CompositeArrays {
    DynArray endPts;  // int32_t elements
    DynArray points;  // TTF_POINT elements
};

// One outline request through the nested components of composite glyphs: the glyph indexes
// from the requested glyph down to the one being loaded (to refuse a glyph that contains
// itself), and what is left of the component budget.
struct TTF_GlyphLoad {
    uint16_t chain[TTF_MAX_COMPONENT_DEPTH + 1];
    int32_t depth;            // entries in chain
    int32_t componentsLeft;   // components that may still be parsed
};

// ---------------------------------------------------------------------------------------------
// Font file and tables

int TTF_initialize(TTF_Font* font, const char* path);
// TTF_initialize over size bytes in memory that the caller keeps unchanged until TTF_done; name
// stands for the path in the error texts (copied).
int TTF_initializeMemory(TTF_Font* font, const void* data, size_t size, const char* name);
int TTF_done(TTF_Font* font);
uint16_t TTF_getUnitsPerEm(const TTF_Font* font);
const char16_t* TTF_getCopyright(const TTF_Font* font);
const char16_t* TTF_getFullName(const TTF_Font* font);
const char16_t* TTF_getVersionString(const TTF_Font* font);
const char* TTF_getPath(const TTF_Font* font);
const char16_t* TTF_getFamilyName(const TTF_Font* font);
const char16_t* TTF_getSubfamilyName(const TTF_Font* font);
const char16_t* TTF_getUniqueName(const TTF_Font* font);
const char16_t* TTF_getPostScriptName(const TTF_Font* font);
const char16_t* TTF_getTrademark(const TTF_Font* font);

uint16_t TTF_getNumGlyphs(const TTF_Font* font);
// The metric of a glyph index below numGlyphs, converted from "hmtx": a long entry, or for a
// glyph past them the advance width of the last long entry and the glyph's own side bearing.
// 0 for an index the font does not have.
int TTF_getGlyphMetric(const TTF_Font* font, uint32_t glyphIndex, TTF_HorMetric* metric);
// The byte offsets in "glyf" where the data of a glyph index begins and ends (the glyph's
// "loca" entry and the next one); 0 for an index the font does not have.
int TTF_getGlyphOffsets(const TTF_Font* font, uint32_t glyphIndex, uint32_t* start, uint32_t* end);
uint16_t TTF_getCmapFormat(const TTF_Font* font);

int TTF_openFile(TTF_Font* font);
const TTF_TableDirEntry* TTF_findTable(const TTF_Font* font, uint32_t tag);
// On success *buffer is a new heap buffer of the table (length + 3 bytes) that the caller
// releases with free; *length (when not null) receives the table's length.
int TTF_loadTable(TTF_Font* font, uint32_t tag, uint8_t** buffer, uint32_t* length = nullptr);
int TTF_loadTables(TTF_Font* font);
int TTF_loadHead(TTF_Font* font);
int TTF_loadMaxp(TTF_Font* font);
int TTF_loadHhea(TTF_Font* font);
int TTF_loadHmtx(TTF_Font* font);
int TTF_loadKern(TTF_Font* font);
int TTF_loadLoca(TTF_Font* font);
int TTF_loadName(TTF_Font* font);
int TTF_loadOS2(TTF_Font* font);

int TTF_readNames(TTF_Font* font);
int TTF_fillEmptyNames(TTF_Font* font);
int TTF_findNameRecord(const TTF_Font* font, uint16_t nameID, uint16_t platformID,
                       uint16_t languageID, uint16_t* index);
// The string of a record: storageLength bytes are available at storage. A string that reaches
// past them is refused (TTF_ERR_BAD_TABLE "name").
int TTF_nameRecordToWide(const TTF_NameRecord* record, const uint8_t* storage,
                         uint32_t storageLength, char16_t** wide);
int TTF_allocNotAvailable(char16_t** wide);

void TTF_swap16(void* buffer, uint32_t count);
void TTF_swap32(void* buffer, uint32_t count);
void TTF_tagToString(uint32_t tag, char* text);  // text: 5 bytes
uint32_t TTF_calcChecksum(const uint8_t* table, uint32_t length);
uint32_t TTF_tableChecksum(uint32_t tag, const uint8_t* table, uint32_t length);
int TTF_hostByteOrder();

// argument: narrow string (-1, -2, -3, -5, -7, -8, -13), char16_t string (-9), pointer to a
// uint32_t (-10, -11, -12, -14), ignored otherwise.
void TTF_error(int code, const void* argument);
int TTF_lastError();

// ---------------------------------------------------------------------------------------------
// Character map and kerning

int TTF_selectCmap(TTF_Font* font);
// records: the encoding records as stored (8 bytes each, big-endian).
uint32_t TTF_findCmapEncoding(const uint8_t* records, uint16_t count, uint16_t platformID,
                              uint16_t encodingID);
uint16_t TTF_charToGlyph(const TTF_Font* font, uint16_t code);
uint16_t TTF_cmapFormat0(const TTF_Font* font, uint16_t code);
uint16_t TTF_cmapFormat4(const TTF_Font* font, uint16_t code);
uint16_t TTF_cmapFormat6(const TTF_Font* font, uint16_t code);
int16_t TTF_getKerning(const TTF_Font* font, uint16_t left, uint16_t right);
// Kerning pair i (below numKernPairs) in host byte order; 0 (and a pair of zeros) otherwise.
int TTF_getKernPair(const TTF_Font* font, uint32_t index, TTF_KernPair* pair);

// ---------------------------------------------------------------------------------------------
// Glyph outlines

int TTF_getGlyphOutline(const TTF_Font* font, uint16_t code, TTF_GlyphData* glyph);
void TTF_freeGlyphData(TTF_GlyphData* glyph);
void TTF_printGlyphData(const TTF_GlyphData* glyph);

int TTF_getGlyphByIndex(const TTF_Font* font, uint16_t glyphIndex, TTF_GlyphData* glyph);
// The rest works inside one outline request (load): data and length are the glyph's bytes in
// "glyf", metric its "hmtx" entry.
int TTF_getGlyphData(const TTF_Font* font, const uint8_t* data, uint32_t length,
                     const TTF_HorMetric* metric, TTF_GlyphData* glyph, TTF_GlyphLoad* load);
void TTF_emptyGlyph(const TTF_HorMetric* metric, TTF_GlyphData* glyph);

int TTF_getSimpleGlyph(const uint8_t* data, uint32_t length, const TTF_HorMetric* metric,
                       TTF_GlyphData* glyph, uint32_t glyphIndex);
int TTF_simpleGlyphParse(TTF_SimpleGlyphParse* parse, const uint8_t* data, uint32_t length,
                         const TTF_HorMetric* metric, uint32_t glyphIndex);
int TTF_decodeFlags(TTF_SimpleGlyphParse* parse);
int TTF_buildSimpleGlyph(TTF_SimpleGlyphParse* parse, TTF_GlyphData* glyph);
int TTF_allocGlyphData(TTF_GlyphData* glyph, int32_t contours, int32_t points);
int TTF_readEndPoints(const TTF_SimpleGlyphParse* parse, TTF_GlyphData* glyph);
int TTF_decodeCoordinates(const TTF_SimpleGlyphParse* parse, TTF_GlyphData* glyph);
void TTF_simpleGlyphParseFree(TTF_SimpleGlyphParse* parse);

int TTF_getCompositeGlyph(const TTF_Font* font, const uint8_t* data, uint32_t length,
                          const TTF_HorMetric* metric, TTF_GlyphData* glyph, TTF_GlyphLoad* load);
int TTF_parseComponents(const uint8_t* data, uint32_t length, DynArray* components,
                        TTF_GlyphLoad* load);
int TTF_compositeArraysInit(TTF_CompositeArrays* collection);
int TTF_addComponents(const TTF_Font* font, DynArray* components,
                      TTF_CompositeArrays* collection, TTF_GlyphLoad* load);
void TTF_transformComponent(const TTF_Component* component, TTF_GlyphData* outline);
int TTF_appendComponent(TTF_CompositeArrays* collection, TTF_GlyphData* outline);
int TTF_compositeGlyphBuild(const uint8_t* data, const TTF_HorMetric* metric,
                            TTF_CompositeArrays* collection, TTF_GlyphData* glyph);
void TTF_compositeArraysFree(TTF_CompositeArrays* collection);
void TTF_printComponent(const TTF_Component* component);
float TTF_F2Dot14ToFloat(uint16_t value);
// Halves away from zero; values beyond the 32-bit range saturate.
int32_t TTF_round(float value);
