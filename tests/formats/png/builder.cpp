/*
 * Assembles PNG files from chunks and takes them apart again, working out lengths and CRCs itself
 * so that tests do not depend on the code they check. png_file is the centre: tests hand it
 * chunks, and chunks_of proves its own parse by building the file anew. The last three functions
 * are the way into the library, for loading a file and for saving one at a chosen level.
 */
#include "builder.hpp"

#include <algorithm>

namespace qm::test {
namespace {

const byte_vector signature = bytes_of("\x89PNG\r\n\x1A\n");

// The CRC covers the type and the data but not the length. A wrong one is made by leaving out the
// final inversion, which can never equal the right value.
uint32_t crc_of(const chunk& source) {
    uint32_t crc = 0xFFFFFFFF;
    for (const uint8_t byte : joined({bytes_of(source.type), source.data})) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320 : 0);
    }
    return source.has_wrong_crc ? crc : ~crc;
}

void append(byte_vector& target, const byte_vector& more) { target.insert(target.end(), more.begin(), more.end()); }

}  // namespace

byte_vector joined(std::initializer_list<byte_vector> pieces) {
    byte_vector result;
    for (const byte_vector& piece : pieces) append(result, piece);
    return result;
}

byte_vector big_endian(uint32_t value) {
    byte_vector result;
    for (const int shift : {24, 16, 8, 0}) result.push_back(static_cast<uint8_t>(value >> shift));
    return result;
}

chunk header_chunk(uint32_t width, uint32_t height, uint8_t depth, uint8_t color, uint8_t interlace) {
    return {"IHDR", joined({big_endian(width), big_endian(height), {depth, color, 0, 0, interlace}})};
}

// A stored block holds at most 65,535 bytes. For 70,000 bytes the first block starts 00 FF FF 00
// 00 and the second 01 71 11 8E EE: the last-block flag, the length 4465 low byte first, and its
// complement. Empty data gives no block at all.
byte_vector stored_stream(const byte_vector& data) {
    byte_vector stream{0x78, 0x01};
    for (auto next = data.begin(); next != data.end();) {
        const auto length = static_cast<uint32_t>(std::min<ptrdiff_t>(data.end() - next, 0xFFFF));
        stream.push_back(next + length == data.end());
        for (const uint32_t byte : {length, length >> 8, ~length, ~length >> 8}) {
            stream.push_back(static_cast<uint8_t>(byte));
        }
        stream.insert(stream.end(), next, next + length);
        next += length;
    }
    return joined({stream, big_endian(0)});
}

byte_vector png_file(const chunks& contents) {
    byte_vector file = signature;
    for (const chunk& next : contents) {
        const auto length = static_cast<uint32_t>(next.data.size());
        append(file, joined({big_endian(length), bytes_of(next.type), next.data, big_endian(crc_of(next))}));
    }
    return file;
}

// The file must have at least the eight signature bytes, which are stepped over unread. Each chunk
// takes 12 bytes besides its data, and a length that runs past the end is cut to what is left, so
// the parse stays inside the file.
chunks chunks_of(const byte_vector& file) {
    chunks found;
    for (auto next = file.begin() + 8; file.end() - next >= 12;) {
        const ptrdiff_t length = std::min<ptrdiff_t>(next[1] << 16 | next[2] << 8 | next[3], file.end() - next - 12);
        found.push_back({{next + 4, next + 8}, {next + 8, next + 8 + length}});
        next += length + 12;
    }
    // Rebuilding writes fresh lengths and CRCs, so a wrong CRC, a cut length or stray bytes at the
    // end make the comparison fail.
    EXPECT_TRUE(png_file(found) == file);
    return found;
}

int32_t load_png(const byte_vector& file, image& loaded) {
    return QM_load_mem(file.data(), static_cast<uint32_t>(file.size()), 1, 1, loaded.out());
}

pixel_grid loaded_pixels(const byte_vector& file) {
    image loaded;
    EXPECT_OK(load_png(file, loaded));
    // After a failed load an empty grid is returned, so the caller's comparison fails without
    // touching a missing image.
    return loaded ? pixels_of(loaded) : pixel_grid{};
}

// The level must be set before the size is calculated, because the file is then saved into a
// buffer of exactly that size. Afterwards the level is 6, whatever it was before the call.
byte_vector saved_png(HQUIL source, int32_t level) {
    EXPECT_OK(QM_image_control_set(QM_CONTROL_PNG_LEVEL, level));
    uint32_t size = 0, used = 0;
    EXPECT_OK(QM_save_file_size_calc(source, QM_FORMAT_PNG, &size));
    byte_vector file(size);
    EXPECT_OK(QM_save_mem(source, file.data(), 0, size, 1, 1, QM_FORMAT_PNG, &used));
    EXPECT_EQ(used, size);
    QM_image_control_set(QM_CONTROL_PNG_LEVEL, 6);
    return file;
}

}  // namespace qm::test
