// Font file listing, what kind of file a listed name is, and the light lookup of a font file's full name.
#include "fontlib/fontlist.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fontlib/ttf_internal.h"

namespace {

const char* extensionOf(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot ? dot : "";
}

// Inserts a heap name at its place in the order; on failure the name is released.
int insertSorted(DynArray* list, char* copy) {
    int32_t index = 0;
    ArrayBinarySearch(list, &copy, FontList_compare, nullptr, &index);
    const int status = ArrayInsert(list, &copy, index);
    if (status != DYNARRAY_OK) {
        std::free(copy);
        ArrayStatusPrint(status);
        return 0;
    }
    return 1;
}

// dir + pattern into the path buffer; a directory too long for it is refused.
bool searchPath(const char* dir, const char* pattern, char (&path)[FONTLIST_PATH_MAX]) {
    const size_t d = std::strlen(dir), p = std::strlen(pattern);
    if (d + p + 1 > FONTLIST_PATH_MAX) {
        TTF_error(TTF_ERR_DIRECTORY, dir);
        return false;
    }
    std::memcpy(path, dir, d);
    std::memcpy(path + d, pattern, p + 1);
    return true;
}

}  // namespace

int FontList_scan(const char* dir, DynArray* list) {
    if (FontList_addFiles(dir, list, "*.nlf") != 1) return 0;
    return FontList_addFiles(dir, list, "*.ttf");
}

int FontList_addFiles(const char* dir, DynArray* list, const char* pattern) {
    char path[FONTLIST_PATH_MAX];
    if (!searchPath(dir, pattern, path)) return 0;
    DirSearch search;
    DirEntry entry;
    if (!DirSearch_first(&search, path, &entry)) return 1;
    int result = 1;
    do {
        char* copy = FontList_strdup(entry.name);
        if (!copy) {
            TTF_error(TTF_ERR_NO_MEMORY, nullptr);
            result = 0;
            break;
        }
        for (char* c = copy; *c; ++c)
            if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
        if (!insertSorted(list, copy)) {
            result = 0;
            break;
        }
    } while (DirSearch_next(&search, &entry));
    DirSearch_close(&search);
    return result;
}

int FontList_addSubdirs(const char* dir, DynArray* list) {
    char path[FONTLIST_PATH_MAX];
    if (!searchPath(dir, "*.*", path)) return 0;
    DirSearch search;
    DirEntry entry;
    if (!DirSearch_first(&search, path, &entry)) return 1;
    int result = 1;
    do {
        if (!entry.isDirectory || std::strcmp(entry.name, ".") == 0) continue;
        if (!FontList_addDirEntry(entry.name, list)) {
            result = 0;
            break;
        }
    } while (DirSearch_next(&search, &entry));
    DirSearch_close(&search);
    return result;
}

int FontList_addDirEntry(const char* name, DynArray* list) {
    const bool up = std::strcmp(name, "..") == 0;
    const size_t length = up ? 5 : std::strlen(name) + 1;
    char* text = static_cast<char*>(std::malloc(length + 1));
    if (!text) {
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    if (up)
        std::memcpy(text, "/..UP", 6);
    else
        std::snprintf(text, length + 1, "/%s", name);
    return insertSorted(list, text);
}

int FontList_compare(const void* a, const void* b, void*) {
    const char* x = *static_cast<const char* const*>(a);
    const char* y = *static_cast<const char* const*>(b);
    if (!x) x = "";
    if (!y) y = "";
    const int byExtension = std::strcmp(extensionOf(x), extensionOf(y));  // unsigned bytes
    return byExtension != 0 ? byExtension : std::strcmp(x, y);
}

char* FontList_strdup(const char* text) {
    if (!text) return nullptr;
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy) std::memcpy(copy, text, size);
    return copy;
}

int FontList_fileKind(const char* path) {
    switch (ttf_internal::findFile(path, nullptr, 0)) {
    case ttf_internal::FILE_KIND_REGULAR: return FONTLIST_FILE_REGULAR;
    case ttf_internal::FILE_KIND_OTHER: return FONTLIST_FILE_NOT_REGULAR;
    case ttf_internal::FILE_KIND_TOO_LARGE: return FONTLIST_FILE_TOO_LARGE;
    case ttf_internal::FILE_KIND_MISSING: break;
    }
    return FONTLIST_FILE_MISSING;
}

namespace {

// The light lookup on a context whose path (and, for bytes in memory, bytes) is set: only the
// directory and "name" are read.
int lookUpFullName(TTF_Font* font, char16_t** name) {
    const char* path = font->path;
    *name = nullptr;
    uint16_t index = 0;
    int result;
    bool named = false;  // the name came from the file, not "N/A"
    if (!(TTF_openFile(font) && TTF_loadName(font) &&
          TTF_findNameRecord(font, ttf_internal::NAME_ID_FULL_NAME, ttf_internal::PLATFORM_WINDOWS,
                             ttf_internal::LANGUAGE_WINDOWS_US_ENGLISH, &index))) {
        result = TTF_allocNotAvailable(name);
    } else if (TTF_nameRecordToWide(&font->nameRecords[index], font->nameStorage, font->nameStorageLength, name)) {
        result = 1;
        named = true;
    } else {
        // A string outside the table: the font's name is not available, the menu goes on.
        result = TTF_lastError() == TTF_ERR_BAD_TABLE ? TTF_allocNotAvailable(name) : 0;
    }
    if (font->tableDir) std::free(font->tableDir);
    if (font->nameTable) std::free(font->nameTable);
    ttf_internal::releaseView(font);
    // Only a close that follows a name read from the file fails the lookup: a font that got
    // "N/A" keeps it, so that the font menu goes on with the next file.
    const bool closeFailed = font->file && std::fclose(font->file) != 0;
    if (closeFailed && named) {
        TTF_error(TTF_ERR_CLOSE, path);
        std::free(*name);
        *name = nullptr;
        result = 0;
    }
    std::memset(font, 0, sizeof *font);
    font->path = const_cast<char*>(path);
    font->fileDescriptor = -1;
    return result;
}

}  // namespace

int TTF_getFileFontName(TTF_Font* font, const char* path, char16_t** name) {
    std::memset(font, 0, sizeof *font);
    font->path = const_cast<char*>(path);
    font->fileDescriptor = -1;
    return lookUpFullName(font, name);
}

int TTF_getMemoryFontName(TTF_Font* font, const void* data, size_t size, const char* path, char16_t** name) {
    std::memset(font, 0, sizeof *font);
    font->path = const_cast<char*>(path);
    font->fileDescriptor = -1;
    font->fileData = data ? static_cast<const uint8_t*>(data) : nullptr;
    font->fileSize = !data ? 0 : size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
    font->fileKind = TTF_FILE_CALLER;
    return lookUpFullName(font, name);
}

int TTF_hexDigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return 16;
}
