// The font file: what kind of file a path names, its open, and the reading of its bytes.
//
// Only a regular file is opened as a font. The path is examined first (stat, following links),
// so that a directory, a FIFO, a device or a socket is refused without being opened at all; the
// open itself does not wait (O_NONBLOCK), and what it opened is examined again (fstat), so that
// a file put in the path's place meanwhile is refused the same way instead of blocking the
// caller or being read without end. A file larger than the format's 32-bit offsets reach is
// refused before anything is read.
//
// Nothing is mapped and no signal is caught: every byte comes from pread (or, for bytes the
// caller holds, a copy), the tables at the open and the glyph data when a glyph is read,
// through a window of "glyf" that the context keeps. A file that is cut short while its font is
// open makes the next read that reaches past the new end fail with "Unable to read file"; what
// was read before stays as it was read. Bytes that change under an open font are read as they
// are at the time of the read; every read is bounded by its table, so changed bytes can give a
// wrong outline or an error, never a read outside the buffers.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fontlib/dirsearch.h"
#include "fontlib/ttf.h"
#include "fontlib/ttf_internal.h"

namespace ttf_internal {

namespace {

// The glyph window's usual size: the glyphs of a line of Latin text lie within about 16 KB of
// each other in the fonts seen, and a read of 16 KB costs little more than one of a few bytes.
constexpr uint32_t kGlyphWindow = 16 * 1024;
// Where the window begins relative to the glyph it is read for: a little before, since the
// glyphs of a line come in any order, but mostly after, since fonts keep related glyphs in
// ascending order.
constexpr uint32_t kGlyphWindowBefore = 2 * 1024;

FileKind kindOf(const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return FILE_KIND_OTHER;
    if (static_cast<uint64_t>(st.st_size) > UINT32_MAX) return FILE_KIND_TOO_LARGE;
    return FILE_KIND_REGULAR;
}

// The descriptor of the regular file at path opened for reading, or -1.
int openRegular(const char* path, uint32_t* size) {
    char resolved[4096];
    if (findFile(path, resolved, sizeof resolved) != FILE_KIND_REGULAR) return -1;
    const int fd = open(resolved, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || kindOf(st) != FILE_KIND_REGULAR) {
        close(fd);
        return -1;
    }
    *size = static_cast<uint32_t>(st.st_size);
    return fd;
}

}  // namespace

FileKind findFile(const char* path, char* resolved, size_t resolvedSize) {
    if (resolved && resolvedSize > 0) std::snprintf(resolved, resolvedSize, "%s", path);
    struct stat st;
    if (stat(path, &st) == 0) {
        if (resolved && std::strlen(path) >= resolvedSize) return FILE_KIND_MISSING;  // cannot be named
        return kindOf(st);
    }
    if (errno != ENOENT) return FILE_KIND_MISSING;
    char other[4096];
    if (DirSearch_resolveCase(path, other, sizeof other) != 1 || stat(other, &st) != 0) return FILE_KIND_MISSING;
    if (resolved) {
        if (std::strlen(other) >= resolvedSize) return FILE_KIND_MISSING;
        std::memcpy(resolved, other, std::strlen(other) + 1);
    }
    return kindOf(st);
}

int openView(TTF_Font* font) {
    font->fileDescriptor = -1;
    uint32_t size = 0;
    const int fd = font->path ? openRegular(font->path, &size) : -1;
    FILE* file = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (!file) {
        if (fd >= 0) close(fd);
        TTF_error(TTF_ERR_OPEN, font->path ? font->path : "");
        return 0;
    }
    font->file = file;
    font->fileDescriptor = fd;
    font->fileSize = size;
    font->fileKind = TTF_FILE_READ;
    return 1;
}

void releaseView(TTF_Font* font) {
    std::free(font->glyphWindow.data);
    std::memset(&font->glyphWindow, 0, sizeof font->glyphWindow);
    font->fileData = nullptr;
    font->fileSize = 0;
    font->fileKind = TTF_FILE_NONE;
}

namespace {

// Up to size bytes from offset into dst, fewer only where the file ends; -1 after a failed read.
ssize_t readUpTo(const TTF_Font* font, uint64_t offset, size_t size, uint8_t* dst) {
    if (font->fileKind == TTF_FILE_CALLER) {
        const size_t there = offset < font->fileSize ? font->fileSize - offset : 0;
        const size_t n = size < there ? size : there;
        if (n > 0) std::memcpy(dst, font->fileData + offset, n);
        return static_cast<ssize_t>(n);
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(font->fileDescriptor, dst + done, size - done, static_cast<off_t>(offset + done));
        if (got > 0)
            done += static_cast<size_t>(got);
        else if (got == 0)
            break;
        else if (errno != EINTR)
            return -1;
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

int readBytes(const TTF_Font* font, uint64_t offset, size_t size, void* dst) {
    // A short read: the file is shorter now than it was at the open.
    if (readUpTo(font, offset, size, static_cast<uint8_t*>(dst)) != static_cast<ssize_t>(size)) {
        TTF_error(TTF_ERR_READ, font->path);
        return 0;
    }
    return 1;
}

uint8_t* readBlock(const TTF_Font* font, uint64_t offset, size_t size, size_t spare) {
    auto* block = static_cast<uint8_t*>(std::malloc(size + spare > 0 ? size + spare : 1));
    if (!block) {
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return nullptr;
    }
    if (!readBytes(font, offset, size, block)) {
        std::free(block);
        return nullptr;
    }
    std::memset(block + size, 0, spare);
    return block;
}

int glyphBytes(const TTF_Font* font, uint32_t start, uint32_t end, Span* bytes) {
    *bytes = Span{};
    if (font->fileKind == TTF_FILE_CALLER) {
        *bytes = Span{font->fileData + font->glyfOffset + start, end - start};
        return 1;
    }
    TTF_GlyphWindow& w = font->glyphWindow;
    if (w.length > 0 && start >= w.start && end - w.start <= w.length) {
        *bytes = Span{w.data + (start - w.start), end - start};
        return 1;
    }
    // A new window: from a little before the glyph to the usual size past it, or the glyph
    // alone when it is larger, inside "glyf".
    const uint32_t from = start > kGlyphWindowBefore ? start - kGlyphWindowBefore : 0;
    uint32_t length = end - from > kGlyphWindow ? end - from : kGlyphWindow;
    if (length > font->glyfLength - from) length = font->glyfLength - from;
    if (length > w.capacity) {
        void* grown = std::malloc(length);
        if (!grown) {
            TTF_error(TTF_ERR_NO_MEMORY, nullptr);
            return 0;
        }
        std::free(w.data);
        w.data = static_cast<uint8_t*>(grown);
        w.capacity = length;
    }
    // The glyph's own bytes must all be there; the rest of the window may be cut off by the end
    // of a file that has shrunk since the open.
    w.length = 0;
    const ssize_t got = readUpTo(font, static_cast<uint64_t>(font->glyfOffset) + from, length, w.data);
    if (got < 0 || static_cast<uint64_t>(got) < static_cast<uint64_t>(end - from)) {
        TTF_error(TTF_ERR_READ, font->path);
        return 0;
    }
    w.start = from;
    w.length = static_cast<uint32_t>(got);
    *bytes = Span{w.data + (start - from), end - start};
    return 1;
}

int readDirectory(TTF_Font* font) {
    if (font->fileSize < kSfntHeaderSize) {
        TTF_error(TTF_ERR_READ, font->path);
        return 0;
    }
    // The offset table and, for up to 64 tables, the directory in one read from the start.
    constexpr uint32_t kTablesInFirstRead = 64;
    uint8_t start[kSfntHeaderSize + kTablesInFirstRead * kTableRecordSize];
    const size_t first = font->fileSize < sizeof start ? font->fileSize : sizeof start;
    if (!readBytes(font, 0, first, start)) return 0;
    if (!checkDirectory(font, be16(start + kSfntNumTablesOffset))) return 0;
    const size_t bytes = static_cast<size_t>(font->numTables) * kTableRecordSize;
    if (kSfntHeaderSize + bytes <= first) return convertDirectory(font, start + kSfntHeaderSize);
    // A longer directory: read whole on its own.
    uint8_t* entries = readBlock(font, kSfntHeaderSize, bytes);
    if (!entries) return 0;
    const int converted = convertDirectory(font, entries);
    std::free(entries);
    return converted;
}

}  // namespace ttf_internal
