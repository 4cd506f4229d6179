// libFuzzer target: arbitrary bytes opened as a font file. The library reads fonts by path, so
// each input goes to a temporary file of this process first.
#include "exercise.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string g_path;

}  // namespace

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
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    g_path = std::string(dir) + "/vyx_font_fuzz_" + std::to_string(getpid()) + ".ttf";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(g_path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    vyxfuzz::exerciseFontFile(g_path.c_str(), size);
    return 0;
}
