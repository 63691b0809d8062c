#pragma once

#include "support/formats.hpp"
#include "support/options.hpp"

namespace qm::test {

inline uint32_t eps(int32_t compression = QM_COMPRESSION_NONE) { return QM_SAVE_FORMAT(QM_FORMAT_EPS, compression); }

/// An indexed image of two colours, in this order.
inline image two_colors(uint32_t first, uint32_t second) {
    image made = make_image(40, 9, 1, [](int32_t x, int32_t y) { return (x / 3 + y) % 4 == 0 ? 1U : 0U; });
    set_palette(made, {first, second});
    return made;
}

/// Calls the writer as a module would, past the conversions of a save: its errors, left on the stack.
inline codes writer_errors(HQUIL source, int32_t compression, uint32_t encoding) {
    uint32_t options[13] = {0, 0, 2, 0, 8500, 11000, 250, 250, 250, 250, 300, 300, encoding};
    byte_vector file(1 << 16);
    QM_error_clear();
    write_as_module(source, QM_FORMAT_EPS, options, compression, file);
    EXPECT_TRUE(file.empty());
    return errors();
}

}  // namespace qm::test
