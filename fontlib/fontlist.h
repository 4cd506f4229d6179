// Font file listing (line fonts "*.nlf", then TrueType fonts "*.ttf", of one directory, as a
// sorted list of lower-case names), what kind of file a listed name is, and the light lookup
// of a font file's full name.
#pragma once

#include <cstdint>

#include "fontlib/dirsearch.h"
#include "fontlib/dynarray.h"
#include "fontlib/ttf.h"

enum { FONTLIST_PATH_MAX = 260 };  // directory, pattern and terminating NUL

// list: a set-up, empty DynArray of char* (heap strings that the owner releases with free).
// dir ends with the directory separator '/'.
int FontList_scan(const char* dir, DynArray* list);
int FontList_addFiles(const char* dir, DynArray* list, const char* pattern);
int FontList_addSubdirs(const char* dir, DynArray* list);
int FontList_addDirEntry(const char* name, DynArray* list);
// a and b: addresses of two name pointers (element, key); userData is not used.
int FontList_compare(const void* a, const void* b, void* userData = nullptr);
char* FontList_strdup(const char* text);

// What a path names, found as the open finds it (a last component of another letter case
// resolved), without opening it: only a regular file can be a font; anything else the open and
// the light lookup refuse with TTF_ERR_OPEN.
enum {
    FONTLIST_FILE_REGULAR = 0,      // a regular file that a font's 32-bit offsets can reach
    FONTLIST_FILE_MISSING = 1,      // nothing of that name, or it cannot be examined
    FONTLIST_FILE_NOT_REGULAR = 2,  // a directory, a FIFO, a device or a socket (after following links)
    FONTLIST_FILE_TOO_LARGE = 3,    // a regular file larger than a font can be (4 GiB - 1 bytes)
};
int FontList_fileKind(const char* path);

// The full name (ID 4, Windows, US English) of a font file; *name is a new heap string (free).
int TTF_getFileFontName(TTF_Font* font, const char* path, char16_t** name);
// The same over size bytes in memory; path stands for the file in the error texts.
int TTF_getMemoryFontName(TTF_Font* font, const void* data, size_t size, const char* path, char16_t** name);
int TTF_hexDigitValue(char16_t character);
