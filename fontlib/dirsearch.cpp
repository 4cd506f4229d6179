// Directory search over opendir/readdir, names matched without regard to letter case.
#include "fontlib/dirsearch.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// Only ASCII letters are folded, whatever the locale; bytes above 127 come back as they are, so
// accented UTF-8 letters compare exactly.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (lower(*a) != lower(*b)) return false;
    // The loop stops at the shorter string, so this is true only when both ended together: "abc"
    // against "abcd" compares 0 with 'd' and fails.
    return *a == *b;
}

bool matchFrom(const char* p, const char* n) {
    // Iterative wildcard match with one back-tracking point per '*'.
    const char* star = nullptr;
    // Where in the name the last '*' stops matching. On a mismatch the '*' takes one more
    // character and the rest of the pattern is tried again: for "*.ttf" and "a.b.ttf" the first
    // dot matches, 'b' fails against 't', and the retry moves on until the second dot.
    const char* resume = nullptr;
    while (*n) {
        if (*p == '*') {
            star = p++;
            resume = n;
        } else if (*p == '?' || (*p && lower(*p) == lower(*n))) {
            ++p;
            ++n;
        } else if (star) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == 0;
}

// Splits "dir/pattern" into the directory ("." when there is none, "/" for the root) and the
// last component.
bool split(const char* path, std::string& directory, std::string& name) {
    const char* slash = std::strrchr(path, '/');
    if (!slash) {
        directory = ".";
        name = path;
    } else {
        directory.assign(path, static_cast<size_t>(slash - path));
        if (directory.empty()) directory = "/";
        name = slash + 1;
    }
    return true;
}

}  // namespace

int DirSearch_match(const char* pattern, const char* name) {
    // The general matcher would demand a dot, so this case is what lets "README" and subdirectory
    // names through.
    if (std::strcmp(pattern, "*.*") == 0) return 1;
    return matchFrom(pattern, name) ? 1 : 0;
}

int DirSearch_first(DirSearch* search, const char* pattern, DirEntry* entry) {
    // Clearing first leaves dir null, so after a refused pattern DirSearch_next and
    // DirSearch_close do nothing.
    std::memset(search, 0, sizeof *search);
    std::string directory, name;
    split(pattern, directory, name);
    if (directory.size() >= sizeof search->directory || name.size() >= sizeof search->pattern) return 0;
    std::memcpy(search->directory, directory.c_str(), directory.size() + 1);
    std::memcpy(search->pattern, name.c_str(), name.size() + 1);
    search->dir = opendir(search->directory);
    if (!search->dir) return 0;
    if (DirSearch_next(search, entry)) return 1;
    DirSearch_close(search);
    return 0;
}

int DirSearch_next(DirSearch* search, DirEntry* entry) {
    if (!search->dir) return 0;
    while (const dirent* d = readdir(static_cast<DIR*>(search->dir))) {
        const size_t length = std::strlen(d->d_name);
        if (length >= sizeof entry->name || !DirSearch_match(search->pattern, d->d_name)) continue;
        std::memcpy(entry->name, d->d_name, length + 1);
        entry->isDirectory = 0;
        // The entry type does not settle it for a link or when the file system reports none; stat
        // follows the link, and a dangling link stays a non-directory.
        if (d->d_type == DT_DIR) {
            entry->isDirectory = 1;
        } else if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
            const std::string full = std::string(search->directory) + "/" + d->d_name;
            struct stat st;
            if (stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) entry->isDirectory = 1;
        }
        return 1;
    }
    return 0;
}

void DirSearch_close(DirSearch* search) {
    if (search->dir) closedir(static_cast<DIR*>(search->dir));
    search->dir = nullptr;
}

int DirSearch_resolveCase(const char* path, char* out, size_t outSize) {
    const size_t pathLength = std::strlen(path);
    if (outSize > 0) {
        const size_t n = pathLength < outSize - 1 ? pathLength : outSize - 1;
        std::memcpy(out, path, n);
        out[n] = 0;
    }
    // An exact name wins over any other spelling, but counts as found only when out held all of
    // it.
    if (access(path, F_OK) == 0) return pathLength < outSize ? 1 : 0;
    std::string directory, name;
    split(path, directory, name);
    if (name.empty()) return 0;
    DIR* dir = opendir(directory.c_str());
    if (!dir) return 0;
    std::string best;
    // readdir gives no fixed order, so the smallest name in byte order is kept and the result does
    // not depend on it.
    while (const dirent* d = readdir(dir))
        if (equalIgnoringCase(d->d_name, name.c_str()) && (best.empty() || std::strcmp(d->d_name, best.c_str()) < 0))
            best = d->d_name;
    closedir(dir);
    if (best.empty()) return 0;
    const size_t prefix = pathLength - name.size();  // the directory part as written, with its '/'
    // Passing this check also means the earlier copy into out was not cut within the prefix. For
    // "fonts/ARIAL.TTF" the prefix is 15 - 9 = 6 bytes, and only the name after it is overwritten.
    if (prefix + best.size() + 1 > outSize) return 0;
    std::memcpy(out + prefix, best.c_str(), best.size() + 1);
    return 1;
}
