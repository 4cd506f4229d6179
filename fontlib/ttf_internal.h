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

// Eight 16-bit or four 32-bit words at a time (the compiler's vector types; plain code on a
// target without vector registers).
typedef uint16_t U16x8 __attribute__((vector_size(16)));
typedef uint32_t U32x4 __attribute__((vector_size(16)));
typedef uint32_t U32x8 __attribute__((vector_size(32)));
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

inline U16x8 swapWords(U16x8 v) { return v << 8 | v >> 8; }

// count big-endian 16-bit words from src into dst in host order (dst and src do not overlap).
inline void copySwap16(void* dst, const uint8_t* src, size_t count) {
    auto* d = static_cast<uint8_t*>(dst);
    size_t i = 0;
    if constexpr (kLittleEndian) {
        for (; i + 8 <= count; i += 8) {
            U16x8 v;
            std::memcpy(&v, src + 2 * i, 16);
            v = swapWords(v);
            std::memcpy(d + 2 * i, &v, 16);
        }
    }
    for (; i < count; ++i) {
        const uint16_t v = be16(src + 2 * i);
        std::memcpy(d + 2 * i, &v, 2);
    }
}

// count big-endian 32-bit words from src into dst in host order.
inline void copySwap32(uint32_t* dst, const uint8_t* src, size_t count) {
    size_t i = 0;
    if constexpr (kLittleEndian) {
        for (; i + 4 <= count; i += 4) {
            U32x4 v;
            std::memcpy(&v, src + 4 * i, 16);
            v = v << 24 | (v & 0xFF00) << 8 | (v >> 8 & 0xFF00) | v >> 24;
            std::memcpy(dst + i, &v, 16);
        }
    }
    for (; i < count; ++i) dst[i] = be32(src + 4 * i);
}

// count big-endian 16-bit words from src into dst as 32-bit values, each times 2.
inline void copySwap16Doubled(uint32_t* dst, const uint8_t* src, size_t count) {
    size_t i = 0;
    if constexpr (kLittleEndian) {
        for (; i + 8 <= count; i += 8) {
            U16x8 v;
            std::memcpy(&v, src + 2 * i, 16);
            const U32x8 w = __builtin_convertvector(swapWords(v), U32x8) << 1;
            std::memcpy(dst + i, &w, 32);
        }
    }
    for (; i < count; ++i) dst[i] = static_cast<uint32_t>(be16(src + 2 * i)) * 2;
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
