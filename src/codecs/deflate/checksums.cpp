/*
 * Updates running CRC-32 and Adler-32 values over a piece of data, so a long input can be fed in
 * successive calls. The public functions pick an AVX2 or a portable version by processor. The
 * portable ones take data in wide steps, eight bytes through tables or rows of sixteen columns,
 * and treat the remainder separately.
 */
#include "codecs/deflate/checksums.hpp"

#include <array>

#include "os/cpu.hpp"

namespace qm {
namespace {

constexpr uint32_t crc_polynomial = 0xEDB88320;
constexpr size_t crc_step = sizeof(uint64_t);

/// Table n holds the effect of a byte that is followed by n more, so that a step's look-ups are independent.
constexpr auto crc_tables = [] {
    std::array<std::array<uint32_t, 256>, crc_step> tables{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t crc = byte;
        // The value carries over from table to table, so table n has had 8 * (n + 1) shifts.
        for (auto& table : tables) {
            for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? crc_polynomial : 0);
            table[byte] = crc;
        }
    }
    return tables;
}();

/// The Adler sums are kept for each of this many interleaved columns of the data, which the compiler does in vectors.
constexpr uint32_t adler_columns = 16;
// A running total reaches at most 255 * (4095 * 4096 / 2) = 2,138,572,800, which fits 32 bits.
constexpr size_t adler_rows_before_overflow = 4096;

struct adler_sums {
    uint64_t plain;
    uint64_t weighted;

    void add_rows(const uint8_t* data, size_t rows) {
        uint32_t totals[adler_columns]{};
        uint32_t running_totals[adler_columns]{};
        for (size_t row = 0; row < rows; ++row, data += adler_columns) {
            for (uint32_t column = 0; column < adler_columns; ++column) {
                // Added before this row's byte, so a byte counts once for each later row.
                running_totals[column] += totals[column];
                totals[column] += data[column];
            }
        }
        // Needs `plain` as it was before these rows: every byte adds that old sum once more.
        weighted += plain * rows * adler_columns;
        for (uint32_t column = 0; column < adler_columns; ++column) {
            plain += totals[column];
            weighted += uint64_t{running_totals[column]} * adler_columns;
            // Within its own row, a byte in column 0 counts 16 times, one in column 15 once.
            weighted += uint64_t{totals[column]} * (adler_columns - column);
        }
        plain %= adler32_modulus;
        weighted %= adler32_modulus;
    }
};

}  // namespace

uint32_t crc32_update_portable(uint32_t crc, const_bytes data) {
    for (; data.size() >= crc_step; data = data.subspan(crc_step)) {
        const uint64_t word = load_le<uint64_t>(data.data()) ^ crc;
        crc = 0;
        // The first byte has seven more behind it, hence table 7.
        for (size_t i = 0; i < crc_step; ++i) crc ^= crc_tables[crc_step - 1 - i][(word >> (8 * i)) & 0xFF];
    }
    for (const uint8_t byte : data) crc = crc_tables[0][(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t adler32_update_portable(uint32_t adler, const_bytes data) {
    adler_sums sums{adler & 0xFFFF, adler >> 16};
    while (const size_t rows = std::min(data.size() / adler_columns, adler_rows_before_overflow)) {
        sums.add_rows(data.data(), rows);
        data = data.subspan(rows * adler_columns);
    }
    return adler32_finish(sums.plain, sums.weighted, data);
}

uint32_t crc32_update(uint32_t crc, const_bytes data) {
    // Chosen once, on the first call.
    static const auto update = OS_cpu_has_avx2() ? crc32_update_avx2 : crc32_update_portable;
    return update(crc, data);
}

uint32_t adler32_update(uint32_t adler, const_bytes data) {
    static const auto update = OS_cpu_has_avx2() ? adler32_update_avx2 : adler32_update_portable;
    return update(adler, data);
}

}  // namespace qm
