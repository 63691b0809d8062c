/*
 * Helpers for tests of raster formats: sample makes images that exercise both runs and noise,
 * values_in and text_of turn files into something to compare, and save_with_option calls a
 * format's writer directly through callbacks, without the usual save functions.
 */
#pragma once

#include <cstring>

#include "support/formats.hpp"
#include "support/options.hpp"

namespace qm::test {

using values = std::vector<uint32_t>;

// Packbits stands for the binary form of the format, not for real packing.
inline constexpr uint32_t raw_PBM = QM_SAVE_FORMAT(QM_FORMAT_PBM, QM_COMPRESSION_PACKBITS);

inline values values_in(const byte_vector& file, int32_t page = 1) { return pixels_of(load_bytes(file, page)).values; }

inline std::string text_of(const byte_vector& file) { return {file.begin(), file.end()}; }

/// Runs and noise; indexed images have colours, unless `is_gray`.
inline image sample(int32_t width, int32_t height, int32_t bits, bool is_gray = false) {
    image made = make_image(width, height, bits, [&](int32_t x, int32_t y) {
        // Every third row has runs of five equal pixels. The multiplication scatters neighbouring
        // seeds, and the shift keeps the top `bits` bits, so `bits` must be from 1 to 32. With 4
        // bits, seed 1 gives 9.
        const uint32_t seed = y % 3 == 1 ? x / 5 + y : x + 31 * y;
        return (seed * 2'654'435'761U) >> (32 - bits);
    });
    if (bits == 1 || bits > 8 || is_gray) return made;
    values colors(size_t{1} << bits);
    // Entry 1 is 0x1B5537; the mask drops what overflows 24 bits.
    for (uint32_t i = 0; i < colors.size(); ++i) colors[i] = (i * 0x0B3507 + 0x102030) & 0xFFFFFF;
    set_palette(made, colors);
    return made;
}

/// Calls a writer as a module would, with one word of its options changed. The image has packed rows.
inline byte_vector save_with_option(HQUIL source, int32_t format, size_t word, uint32_t value) {
    struct callbacks {
        static int32_t QM_CALL header(void* user, QM_DIB_header* header, QM_palette_entry* palette) {
            const auto from = static_cast<HQUIL>(user);
            *header = *QPb_DIB_pointer_get(from);
            std::copy_n(QPb_palette_pointer_get(from), QPb_palette_entries_get(from), palette);
            return 0;
        }
        static int32_t QM_CALL row(void* user, uint8_t* row, int32_t y, uint32_t size) {
            const auto from = static_cast<HQUIL>(user);
            // Rows are stored bottom up, so y = 0 is the last in memory. The step is `size`, hence
            // the need for packed rows.
            std::memcpy(row, QPb_image_pointer_get(from) + size_t{size} * (QPb_height_get(from) - 1 - y), size);
            return 0;
        }
    };
    const int32_t index = QPb_QPr_filter_search(format);
    QM_filter_write write = nullptr;
    QPb_QPr_filter_write_func_get(index, &write);
    // All other options stay 0, and `word` must be below 16.
    uint32_t options[16] = {};
    options[word] = value;

    byte_vector file(1 << 16);
    QM_IO_descriptor io;
    QPb_IO_inst_lookup(&io);
    QPb_IO_mem_IO_set(&io, file.data(), static_cast<uint32_t>(file.size()), 0);
    io.DIB_get = callbacks::header;
    io.row_get = callbacks::row;
    io.DIB_get_context = io.row_get_context = source;
    EXPECT_OK(write(&io, options, 1, 1, 0, nullptr));
    // Cuts the 65536 bytes down to what was written.
    file.resize(io.high_water_mark);
    return file;
}

}  // namespace qm::test
