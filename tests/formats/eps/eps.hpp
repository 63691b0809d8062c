#pragma once

#include <algorithm>
#include <cstring>

#include "support/formats.hpp"
#include "support/options.hpp"

namespace qm::test {

using values = std::vector<uint32_t>;

inline uint32_t eps(int32_t compression = QM_COMPRESSION_NONE) { return QM_SAVE_FORMAT(QM_FORMAT_EPS, compression); }

inline std::string text_of(const byte_vector& file) { return {file.begin(), file.end()}; }

/// An indexed image of two colours, in this order.
inline image two_colors(uint32_t first, uint32_t second) {
    image made = make_image(40, 9, 1, [](int32_t x, int32_t y) { return (x / 3 + y) % 4 == 0 ? 1U : 0U; });
    set_palette(made, {first, second});
    return made;
}

/// Calls the writer as a module would, past the conversions of a save: its errors, left on the stack.
inline codes writer_errors(HQUIL source, int32_t compression, uint32_t encoding) {
    struct callbacks {
        static int32_t QM_CALL header(void* user, QM_DIB_header* header, QM_palette_entry* palette) {
            const auto from = static_cast<HQUIL>(user);
            *header = *QPb_DIB_pointer_get(from);
            std::copy_n(QPb_palette_pointer_get(from), QPb_palette_entries_get(from), palette);
            return 0;
        }
        static int32_t QM_CALL row(void* user, uint8_t* row, int32_t y, uint32_t size) {
            const auto from = static_cast<HQUIL>(user);
            std::memcpy(row, QPb_image_pointer_get(from) + size_t{size} * (QPb_height_get(from) - 1 - y), size);
            return 0;
        }
    };
    QM_filter_write write = nullptr;
    QPb_QPr_filter_write_func_get(QPb_QPr_filter_search(QM_FORMAT_EPS), &write);
    uint32_t options[13] = {0, 0, 2, 0, 8500, 11000, 250, 250, 250, 250, 300, 300, encoding};

    byte_vector file(1 << 16);
    QM_IO_descriptor io;
    QPb_IO_inst_lookup(&io);
    QPb_IO_mem_IO_set(&io, file.data(), static_cast<uint32_t>(file.size()), 0);
    io.DIB_get = callbacks::header;
    io.row_get = callbacks::row;
    io.DIB_get_context = io.row_get_context = source;
    QM_error_clear();
    write(&io, options, 1, 1, compression, nullptr);
    EXPECT_EQ(io.high_water_mark, 0U);
    return errors();
}

}  // namespace qm::test
