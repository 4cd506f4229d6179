#pragma once

// UTF-8 text as the tools take it from the command line and from font sources.

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The characters of a UTF-8 text; a byte that starts no valid sequence stands for itself.
inline std::vector<uint32_t> utf8CodePoints(const std::string& text) {
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const size_t more = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        uint32_t code = more ? lead & (0x3Fu >> more) : lead;
        size_t k = 1;
        for (; k <= more && i + k < text.size(); ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) break;
            code = code << 6 | (next & 0x3Fu);
        }
        if (k <= more) code = lead, k = 1;  // cut or broken sequence
        out.push_back(code);
        i += k;
    }
    return out;
}

}  // namespace tools
