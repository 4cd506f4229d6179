// libFuzzer target: arbitrary bytes opened as a font, straight from memory (the library's open
// over bytes in memory reads them as it reads a file's view).
#include "exercise.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The library reports every broken font on standard error and lists composite glyphs on
    // standard output. Both go to /dev/null; libFuzzer's -close_fd_mask=3 does that while
    // keeping its own and the sanitizers' reports on a copy of the old standard error.
    bool given = false;
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-close_fd_mask=", 15) == 0) given = true;
    if (!given) {
        static std::vector<char*> args;
        args.assign(*argv, *argv + *argc);
        static char mask[] = "-close_fd_mask=3";
        args.insert(args.begin() + 1, mask);
        args.push_back(nullptr);
        *argc += 1;
        *argv = args.data();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t empty = 0;  // an empty input is still bytes in memory, not a path
    vyxfuzz::exerciseFont(vyxfuzz::FontSource{"fuzz input", data ? data : &empty, size});
    return 0;
}
