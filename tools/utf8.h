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

// Where text stops being well-formed UTF-8 from byte `from` on (the offset of the first byte of
// a sequence that is cut, broken, overlong, a surrogate or above U+10FFFF), or npos when the
// rest is whole.
inline size_t utf8Fault(const std::string& text, size_t from = 0) {
    size_t i = from;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const size_t more = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : 0;
        if (more == 0 || i + more >= text.size()) return i;  // no lead byte, or cut short
        uint32_t code = lead & (0x3Fu >> more);
        for (size_t k = 1; k <= more; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return i;
            code = code << 6 | (next & 0x3Fu);
        }
        const uint32_t least = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return i;
        i += more + 1;
    }
    return std::string::npos;
}

}  // namespace tools
