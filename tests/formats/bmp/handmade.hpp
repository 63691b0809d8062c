// Bitmap files made by hand, for cases that no other program writes.
#pragma once

#include "support/formats.hpp"

namespace qm::test {

struct layout {
    int32_t width, height, bits;
    uint32_t compression = 0;
    uint32_t header_size = 40;
    byte_vector extra = {};  ///< from offset 40 of the info header on
};

/// An info header, a grey palette at up to 8 bits, and the rows: what a clipboard or a memory load holds.
inline byte_vector bare(const layout& shape, const byte_vector& rows) {
    file_builder file;
    file.u32({shape.header_size, shape.width, shape.height}).u16({1, shape.bits});
    file.u32({shape.compression, 0, 2835, 1000, 0, 0}).append(shape.extra);
    file.contents.resize(std::max<size_t>(file.contents.size(), shape.header_size));
    for (int64_t i = 0; shape.bits <= 8 && i < 1 << shape.bits; ++i) file.u32({i * 0x010101});
    return file.append(rows);
}

/// A whole file that begins `place` bytes into a larger one, which its data offset counts from.
inline byte_vector bmp(const layout& shape, const byte_vector& rows, int64_t place = 0) {
    const int64_t offset = place + 14 + std::ssize(bare(shape, {}));
    const byte_vector info = bare(shape, rows);
    return file_builder().text("BM").u32({14 + std::ssize(info), 0, offset}).append(info);
}

inline byte_vector words(file_builder::numbers list) { return file_builder().u16(list); }
inline byte_vector dwords(file_builder::numbers list) { return file_builder().u32(list); }

}  // namespace qm::test
