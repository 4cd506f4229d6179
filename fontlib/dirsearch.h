// Directory search with the wildcard semantics of the font listing, over the POSIX directory
// calls: a pattern "dir/*.ttf" lists the entries of "dir" whose names match "*.ttf", letters
// compared without regard to case; "*.*" matches every name. And the way back: a path whose
// last component differs only in letter case from a file's name is resolved to that file.
#pragma once

#include <cstddef>
#include <cstdint>

enum { DIRSEARCH_NAME_MAX = 256 };

struct DirSearch {
    void* dir;                          // the open directory stream
    char directory[4096];               // the directory part of the pattern ("." when none)
    char pattern[DIRSEARCH_NAME_MAX];   // the name part of the pattern
};

struct DirEntry {
    char name[DIRSEARCH_NAME_MAX];  // NUL-terminated entry name
    int isDirectory;                // 1 for a directory
};

// 1 with the first matching entry, 0 when nothing matches or the directory cannot be read
// (the search is then already closed).
int DirSearch_first(DirSearch* search, const char* pattern, DirEntry* entry);
// 1 with the next matching entry, 0 at the end.
int DirSearch_next(DirSearch* search, DirEntry* entry);
void DirSearch_close(DirSearch* search);

// Wildcard match of a name ('*' any run, '?' one character), letters A-Z and a-z alike;
// "*.*" matches every name. 1 on a match.
int DirSearch_match(const char* pattern, const char* name);

// Finds the file a path names: the path itself when it exists, otherwise the entry of its
// directory whose name equals the last component without regard to letter case (the first
// such entry in name order when several do). Writes the resolved path into out (outSize bytes);
// 1 when found, 0 when not (out then holds the path unchanged, when it fits).
int DirSearch_resolveCase(const char* path, char* out, size_t outSize);
