// Helpers shared by the files of the font library.
#pragma once

#include <cstdint>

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
