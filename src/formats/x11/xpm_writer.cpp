// The characters of a pixel are its index in decimal.
#include <string>

#include "formats/frame/bit_planes.hpp"
#include "formats/x11/text_formats.hpp"
#include "io/buffered.hpp"

namespace qm {
namespace {

/// The characters of all indices, one after the other.
struct pixel_codes {
    // The length comes from the count and not from the greatest index, so 10 colours already take
    // two characters, 00 to 09.
    explicit pixel_codes(size_t count) : size(std::to_string(count).size()) {
        for (size_t index = 0; index < count; ++index) {
            const std::string digits = std::to_string(index);
            // Zeros in front give the codes one length, which of() needs to find them by
            // multiplication. Of 256 colours, index 7 becomes 007 and starts at offset 21.
            all.append(size - digits.size(), '0').append(digits);
        }
        all.append(sizeof(uint32_t), ' ');  // so that any code can be copied as a whole word
    }

    // The index must be below the count given to the constructor. The view points into this object
    // and must not outlive it.
    std::string_view of(size_t index) const { return {all.data() + index * size, size}; }

    size_t size;
    std::string all;
};

std::string color_text(const palette_entry& entry) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    if (const std::string_view name = xpm_portable_name(entry); !name.empty()) return std::string(name);
    std::string text = "#";
    // Two digits per component, red first, so red 255, green 128 and blue 0 give #FF8000.
    // hex_color in the reader takes this form back.
    for (const uint8_t value : {entry.red, entry.green, entry.blue}) text += {digits[value >> 4], digits[value & 0xF]};
    return text;
}

Status XPM_header_write(IO_descriptor& io, const bitmap_info& image, const pixel_codes& codes) {
    const const_palette_span palette = image.colors();
    // The four numbers are in the order in which read_values of the reader expects them: width,
    // height, colours and characters per pixel.
    std::string text = "/* XPM */\r\nstatic char *Pixmap[] = {\r\n\"" + std::to_string(image.header.width) + ' ' +
                       std::to_string(image.header.height) + ' ' + std::to_string(palette.size()) + ' ' +
                       std::to_string(codes.size) + "\",\r\n";
    QM_TRY(write_exactly(io, text_bytes(text), QM_ERR_HEADER_WRITE));

    text.clear();
    for (size_t index = 0; index < palette.size(); ++index) {
        // The last colour has its comma too, because the pixel rows follow in the same array.
        text.append("\"").append(codes.of(index)).append(" c ").append(color_text(palette[index])).append("\",\r\n");
    }
    return write_exactly(io, text_bytes(text), QM_ERR_PALETTE_WRITE);
}

Status write_pixels(buffered_writer& out, const_bytes indices, const pixel_codes& codes) {
    constexpr size_t pixels_at_once = 4096;
    while (!indices.empty()) {
        const const_bytes part = indices.first(std::min(indices.size(), pixels_at_once));
        // The extra word is for the last copy, which may reach beyond its code.
        uint8_t* next = QM_TRY(out.room(part.size() * codes.size + sizeof(uint32_t))).data();
        for (const uint8_t index : part) {
            // Four bytes are copied whatever the size of a code, and the next copy overwrites the
            // surplus. For this a code may have at most 4 characters.
            std::memcpy(std::exchange(next, next + codes.size), codes.of(index).data(), sizeof(uint32_t));
        }
        // Counts just the characters of the codes, so what is written next replaces the surplus of
        // the last copy.
        out.advance(part.size() * codes.size);
        indices = indices.subspan(part.size());
    }
    return {};
}

Status XPM_raster_write(IO_descriptor& io, const bitmap_header& header, const pixel_codes& codes) {
    auto indices = QM_TRY(buffer<uint8_t>::create(header.width));
    buffered_writer out(io, std::endian::native);
    int32_t rows_left = header.height;
    QM_TRY(write_rows(io, header, row_order::top_down, [&](const_bytes row) {
        unpack_index_row(row, header.bits, indices);
        out.byte('"');
        QM_TRY(write_pixels(out, indices, codes));
        // The last row gets no comma and closes the array instead.
        out.text(--rows_left > 0 ? "\",\r\n" : "\"\r\n};\r\n");
        return out.status();
    }));
    return out.flush();
}

}  // namespace

Status XPM_write(filter_frame& frame) {
    const bitmap_info image = QM_TRY(IO_DIB_get(frame.io));
    // Eight bits allow at most 256 colours, so a code has no more than 3 characters and fits the
    // word that write_pixels copies.
    QM_TRY(require_depth(image.header.bits, {1, 4, 8}));
    const pixel_codes codes(image.colors().size());
    QM_TRY(XPM_header_write(frame.io, image, codes));
    return XPM_raster_write(frame.io, image.header, codes);
}

}  // namespace qm
