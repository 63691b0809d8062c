// The two checksums of a PNG file.
#pragma once

#include "core/bytes.hpp"

namespace qm {

inline constexpr uint32_t crc32_preset = 0xFFFFFFFF;

/// Feeds bytes to a CRC register. Start with crc32_preset, and complement the last result.
uint32_t crc32_update(uint32_t crc, const_bytes data);

/// @name The forms that crc32_update chooses from
/// @{
uint32_t crc32_update_portable(uint32_t crc, const_bytes data);
uint32_t crc32_update_avx2(uint32_t crc, const_bytes data);
/// @}

inline uint32_t crc32_calc(const_bytes data) { return ~crc32_update(crc32_preset, data); }

inline constexpr uint32_t adler32_preset = 1;
inline constexpr uint32_t adler32_modulus = 65521;

/// Feeds bytes to the Adler-32 of RFC 1950. Start with adler32_preset.
uint32_t adler32_update(uint32_t adler, const_bytes data);

/// @name The forms that adler32_update chooses from
/// @{
uint32_t adler32_update_portable(uint32_t adler, const_bytes data);
uint32_t adler32_update_avx2(uint32_t adler, const_bytes data);
/// @}

namespace {

/// Adds the last bytes of an update one at a time to its two sums, and gives the checksum. It has internal linkage, as
/// each form compiles its own copy and the linker must not give the AVX2 copy to the portable form.
inline uint32_t adler32_finish(uint64_t plain, uint64_t weighted, const_bytes tail) {
    for (const uint8_t byte : tail) {
        plain += byte;
        weighted += plain;
    }
    return static_cast<uint32_t>((weighted % adler32_modulus) << 16 | plain % adler32_modulus);
}

}  // namespace

}  // namespace qm
