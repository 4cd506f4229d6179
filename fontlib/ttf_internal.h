// Helpers shared by the files of the font library.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ttf_internal {

inline uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline int16_t bes16(const uint8_t* p) { return static_cast<int16_t>(be16(p)); }
inline uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// True when [offset, offset + size) lies inside a block of total bytes, without overflow.
inline bool fits(uint64_t offset, uint64_t size, uint64_t total) {
    return offset <= total && size <= total - offset;
}

// count big-endian 16-bit words from src into dst in host order (dst and src do not overlap).
inline void copySwap16(void* dst, const uint8_t* src, size_t count) {
    auto* d = static_cast<uint8_t*>(dst);
    size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 4 <= count; i += 4) {  // four words at a time
            uint64_t w;
            std::memcpy(&w, src + 2 * i, 8);
            w = (w & 0x00FF00FF00FF00FFull) << 8 | (w >> 8 & 0x00FF00FF00FF00FFull);
            std::memcpy(d + 2 * i, &w, 8);
        }
    }
    for (; i < count; ++i) {
        const uint16_t v = be16(src + 2 * i);
        std::memcpy(d + 2 * i, &v, 2);
    }
}

constexpr uint32_t tag(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8 | static_cast<uint8_t>(s[3]);
}

// Reports TTF_ERR_BAD_TABLE with the tag's four letters; result 0.
int badTable(uint32_t tableTag);

// Opens a font file for binary reading, resolving a last component that differs in letter case.
void* openFontFile(const char* path);

}  // namespace ttf_internal
