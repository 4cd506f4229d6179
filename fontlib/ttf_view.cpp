// The view of an open font file: the file mapped read-only where the system allows it, else
// read whole into one heap buffer; the guard that keeps a mapped file that is cut short while it
// is open from ending the process; and the light open of the font menu, which reads only the
// directory and "name" and maps nothing.
//
// A read of a mapped page that lies wholly past the end of a file that has shrunk raises
// SIGBUS. The guard's handler, installed with the first mapping (and again with a later one
// when something has replaced it since) and kept for the life of the process, looks whether the faulting address lies inside a font that is mapped now: if so it
// puts zero pages in place of the rest of that mapping, marks the font's slot as lost and lets
// the read run again (it then reads zeros, which the bounded readers take as any other bytes);
// the next outline request of that font fails with "Unable to read file" (viewLost). A fault
// anywhere else goes on to the handler that was there before, or to the default action. Bytes
// that change under a mapped font are read as they are now: every read is bounded by its
// table, so changed bytes can give a wrong outline or an error, but never a read outside the
// view.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fontlib/ttf.h"
#include "fontlib/ttf_internal.h"

namespace ttf_internal {

namespace {

// Fonts mapped at one time that the guard watches; a font beyond them is read into a buffer.
constexpr int kGuardSlots = 64;

struct GuardSlot {
    std::atomic<uintptr_t> start{0};  // 0: free
    std::atomic<uintptr_t> end{0};
    std::atomic<int> lost{0};
};

GuardSlot g_slots[kGuardSlots];
struct sigaction g_previous;  // the disposition the guard's handler passes other faults on to
uintptr_t g_pageSize = 4096;

void passOn(int signal, siginfo_t* info, void* context) {
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction) {
            g_previous.sa_sigaction(signal, info, context);
            return;
        }
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
        return;
    }
    // The default action: put it back and let the signal come again (a fault recurs when the
    // handler returns; a sent signal is raised again and delivered then).
    struct sigaction fallback;
    std::memset(&fallback, 0, sizeof fallback);
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGBUS, &fallback, nullptr);
    if (info->si_code <= 0) raise(signal);
}

void onBusError(int signal, siginfo_t* info, void* context) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    if (info->si_code > 0) {
        for (GuardSlot& slot : g_slots) {
            const uintptr_t start = slot.start.load(std::memory_order_acquire);
            const uintptr_t end = slot.end.load(std::memory_order_acquire);
            if (start == 0 || address < start || address >= end) continue;
            const uintptr_t page = address & ~(g_pageSize - 1);
            void* zeros = mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
            if (zeros == MAP_FAILED) break;
            slot.lost.store(1, std::memory_order_release);
            return;
        }
    }
    passOn(signal, info, context);
}

// The guard's handler in place (again, when someone has replaced it since).
bool installGuard() {
    struct sigaction current;
    if (sigaction(SIGBUS, nullptr, &current) != 0) return false;
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == onBusError) return true;
    const long page = sysconf(_SC_PAGESIZE);
    if (page > 0) g_pageSize = static_cast<uintptr_t>(page);
    struct sigaction ours;
    std::memset(&ours, 0, sizeof ours);
    ours.sa_sigaction = onBusError;
    ours.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&ours.sa_mask);
    g_previous = current;
    return sigaction(SIGBUS, &ours, nullptr) == 0;
}

int claimSlot(const void* data, size_t size) {
    for (int i = 0; i < kGuardSlots; ++i) {
        if (g_slots[i].start.load(std::memory_order_relaxed) != 0) continue;
        g_slots[i].lost.store(0, std::memory_order_relaxed);
        g_slots[i].end.store(reinterpret_cast<uintptr_t>(data) + size, std::memory_order_release);
        g_slots[i].start.store(reinterpret_cast<uintptr_t>(data), std::memory_order_release);
        return i;
    }
    return -1;
}

// The file as it is mapped read-only, watched by the guard; false when it cannot be.
bool mapFile(TTF_Font* font, int fd) {
    if (!installGuard()) return false;
    void* data = mmap(nullptr, font->fileSize, PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED) return false;
    const int slot = claimSlot(data, font->fileSize);
    if (slot < 0) {
        munmap(data, font->fileSize);
        return false;
    }
    font->fileData = static_cast<const uint8_t*>(data);
    font->fileKind = TTF_FILE_MAPPED;
    font->fileGuard = static_cast<int8_t>(slot);
    return true;
}

// The whole file read from the stream into one heap buffer. known: the size the file had at
// the open, or 0 when it has none (a pipe): the stream is then read to its end.
int readFile(TTF_Font* font, uint64_t known) {
    size_t capacity = known > 0 ? static_cast<size_t>(known) : 64 * 1024;
    size_t size = 0;
    auto* buffer = static_cast<uint8_t*>(std::malloc(capacity));
    if (!buffer) {
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    for (;;) {
        size += std::fread(buffer + size, 1, capacity - size, font->file);
        if (size < capacity || size >= UINT32_MAX || (known > 0 && size == known)) break;
        void* grown = std::realloc(buffer, capacity * 2);
        if (!grown) {
            std::free(buffer);
            TTF_error(TTF_ERR_NO_MEMORY, nullptr);
            return 0;
        }
        buffer = static_cast<uint8_t*>(grown);
        capacity *= 2;
    }
    if (std::ferror(font->file)) {
        std::free(buffer);
        TTF_error(TTF_ERR_READ, font->path);
        return 0;
    }
    font->fileData = buffer;
    font->fileSize = size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
    font->fileKind = TTF_FILE_READ;
    return 1;
}

// Opens font->path as an unbuffered stream (the library reads it in whole blocks, where the
// stream's own buffer would only add a copy) and finds what kind of file it is; -1 after a
// reported failure, else the descriptor.
int openStream(TTF_Font* font, struct stat* st) {
    font->fileGuard = -1;
    font->file = font->path ? static_cast<FILE*>(openFontFile(font->path)) : nullptr;
    if (!font->file) {
        TTF_error(TTF_ERR_OPEN, font->path ? font->path : "");
        return -1;
    }
    std::setvbuf(font->file, nullptr, _IONBF, 0);
    const int fd = fileno(font->file);
    if (fstat(fd, st) != 0) {
        TTF_error(TTF_ERR_READ, font->path);
        return -1;
    }
    // The offsets of the format are 32-bit: a larger file is read as far as they reach.
    font->fileSize = static_cast<uint64_t>(st->st_size) > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(st->st_size);
    return fd;
}

}  // namespace

int openView(TTF_Font* font) {
    struct stat st;
    const int fd = openStream(font, &st);
    if (fd < 0) return 0;
    if (!S_ISREG(st.st_mode)) return readFile(font, 0);
    // A file shorter than the offset table is refused before anything is mapped.
    if (font->fileSize < 12) {
        TTF_error(TTF_ERR_READ, font->path);
        return 0;
    }
    if (mapFile(font, fd)) return 1;
    return readFile(font, font->fileSize);
}

int openNameOnly(TTF_Font* font) {
    struct stat st;
    const int fd = openStream(font, &st);
    if (fd < 0) return 0;
    if (!S_ISREG(st.st_mode)) {
        // A pipe or a device: read whole, as the open reads it.
        if (!readFile(font, 0)) return 0;
        return TTF_openFile(font) && TTF_loadName(font);
    }
    // The offset table and, for up to 64 tables, the directory in one read from the start.
    uint8_t start[12 + 64 * 16];
    const ssize_t got = pread(fd, start, sizeof start, 0);
    if (got < 12 || font->fileSize < 12) {
        TTF_error(TTF_ERR_READ, font->path);
        return 0;
    }
    if (!checkDirectory(font, be16(start + 4))) return 0;
    const size_t bytes = static_cast<size_t>(font->numTables) * 16;
    if (12 + bytes <= static_cast<size_t>(got)) {
        if (!convertDirectory(font, start + 12)) return 0;
    } else {
        // A longer directory: read whole on its own.
        auto* entries = static_cast<uint8_t*>(std::malloc(bytes));
        if (!entries) {
            TTF_error(TTF_ERR_NO_MEMORY, nullptr);
            return 0;
        }
        const bool read = pread(fd, entries, bytes, 12) == static_cast<ssize_t>(bytes);
        const int converted = read && convertDirectory(font, entries);
        std::free(entries);
        if (!read) TTF_error(TTF_ERR_READ, font->path);
        if (!converted) return 0;
    }
    const TTF_TableDirEntry* entry;
    if (!checkTable(font, kTagName, &entry)) return 0;
    auto* table = static_cast<uint8_t*>(std::malloc(entry->length));
    if (!table) {
        TTF_error(TTF_ERR_NO_MEMORY, nullptr);
        return 0;
    }
    int result = 0;
    if (pread(fd, table, entry->length, entry->offset) != static_cast<ssize_t>(entry->length))
        TTF_error(TTF_ERR_READ, font->path);  // the file is shorter now than it was a moment ago
    else
        result = loadNameTable(font, Span{table, entry->length});
    std::free(table);
    return result;
}

void releaseView(TTF_Font* font) {
    if (font->fileKind == TTF_FILE_MAPPED) {
        if (font->fileGuard >= 0) g_slots[font->fileGuard].start.store(0, std::memory_order_release);
        munmap(const_cast<uint8_t*>(font->fileData), font->fileSize);
    } else if (font->fileKind == TTF_FILE_READ) {
        std::free(const_cast<uint8_t*>(font->fileData));
    }
    font->fileData = nullptr;
    font->fileSize = 0;
    font->fileKind = TTF_FILE_NONE;
    font->fileGuard = -1;
}

bool viewLost(const TTF_Font* font) {
    return font->fileKind == TTF_FILE_MAPPED && font->fileGuard >= 0 &&
           g_slots[font->fileGuard].lost.load(std::memory_order_acquire) != 0;
}

}  // namespace ttf_internal
