// PNG files made and taken apart by hand, with none of the library's code.
#pragma once

#include <string>

#include "quillmark/quillmark.h"
#include "support/checks.hpp"
#include "support/files.hpp"

namespace qm::test {

enum png_color : uint8_t { gray = 0, rgb = 2, indexed = 3, gray_alpha = 4, rgb_alpha = 6 };

struct chunk {
    std::string type;
    byte_vector data;
    bool has_wrong_crc = false;
};
using chunks = std::vector<chunk>;

byte_vector joined(std::initializer_list<byte_vector> pieces);
byte_vector big_endian(uint32_t value);

chunk header_chunk(uint32_t width, uint32_t height, uint8_t depth, uint8_t color, uint8_t interlace = 0);
inline const chunk end_chunk{"IEND"};

/// A zlib stream of stored blocks. Its Adler-32 is wrong.
byte_vector stored_stream(const byte_vector& data);

byte_vector png_file(const chunks& contents);

/// Expects every CRC to be right.
chunks chunks_of(const byte_vector& file);

int32_t load_png(const byte_vector& file, image& loaded);

/// Both expect success.
pixel_grid loaded_pixels(const byte_vector& file);
byte_vector saved_png(HQUIL source, int32_t level = 6);

}  // namespace qm::test
