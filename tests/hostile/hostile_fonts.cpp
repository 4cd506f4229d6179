// hostile_fonts DIR: writes the hostile fonts (hostile_fonts.h) into DIR, to try them in the
// add-in as a user would, one font file in its fonts directory.
#include <cstdio>
#include <fstream>
#include <string>

#include "hostile_fonts.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 1;
    }
    for (const hostile::Font &f : hostile::Fonts()) {
        const std::string path = std::string(argv[1]) + "/" + f.file;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
            return 1;
        }
        std::printf("%s: %s (%zu bytes)\n", path.c_str(), f.what.c_str(), f.bytes.size());
    }
    return 0;
}
