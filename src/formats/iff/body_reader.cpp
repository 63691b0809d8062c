#include "codecs/packbits.hpp"
#include "formats/frame/bit_planes.hpp"
#include "formats/frame/channels.hpp"
#include "formats/frame/conventions.hpp"
#include "formats/iff/layout.hpp"
#include "image/pixel_row.hpp"

namespace qm::iff {
namespace {

constexpr int32_t planes_per_byte = 8;

/// The two high bits of a hold-and-modify pixel.
enum ham_control { from_palette, modify_blue, modify_red, modify_green };

/// Gathers up to `count` planes, from `first` on, into a byte per pixel. Planes that the file lacks give zeros.
void merge_planes(const IFF_header& header, const_bytes stored, int32_t first, int32_t count, bytes values) {
    const size_t size = plane_row_size(header.width);
    std::ranges::fill(values, 0);
    for (int32_t bit = 0; bit < count && first + bit < header.planes; ++bit) {
        merge_bit_plane(stored.subspan((first + bit) * size, size), bit, values);
    }
}

/// Each row starts from the background colour, entry 0, as the display starts each line, so a row may begin by
/// changing one of its components. A changed component takes its new value in the high bits and again below, as the
/// display shows a 4-bit (or 6-bit) level.
void expand_HAM(const_bytes values, int32_t data_bits, const palette_table& palette, bytes row) {
    palette_entry held = palette[0];
    uint8_t* out = row.data();
    for (const uint8_t value : values) {
        const uint32_t data = value & ((1U << data_bits) - 1);
        const auto level = static_cast<uint8_t>(data << (8 - data_bits) | data >> (2 * data_bits - 8));
        switch (value >> data_bits) {
            case from_palette: held = palette[data]; break;
            case modify_blue: held.blue = level; break;
            case modify_red: held.red = level; break;
            default: held.green = level; break;
        }
        *out++ = held.blue;
        *out++ = held.green;
        *out++ = held.red;
    }
}

/// `scratch` has three bytes per pixel.
void convert_row(const IFF_header& header, const bitmap_info& image, const_bytes stored, bytes scratch, bytes row) {
    const size_t width = header.width;
    const bytes values = scratch.first(width);
    if (header.display_mode & hold_and_modify) {
        merge_planes(header, stored, 0, ham_data_planes(header) + 2, values);
        expand_HAM(values, ham_data_planes(header), image.palette, row);
    } else if (image.header.bits == 1) {
        std::ranges::copy(stored.first(plane_row_size(width)), row.begin());
    } else if (image.header.bits == 4) {
        merge_planes(header, stored, 0, planes_per_byte, values);
        pack_indices<4>(values, row, 0);
    } else if (image.header.bits == 8) {
        merge_planes(header, stored, 0, planes_per_byte, row.first(width));
    } else {
        const bytes green = scratch.subspan(width, width), blue = scratch.last(width);
        merge_planes(header, stored, 0, planes_per_byte, values);
        merge_planes(header, stored, planes_per_byte, planes_per_byte, green);
        merge_planes(header, stored, 2 * planes_per_byte, planes_per_byte, blue);
        interleave_channels(values, green, blue, row);
    }
}

}  // namespace

Status IFF_raster_read(IO_descriptor& io, const IFF_header& header, const bitmap_info& image) {
    const size_t size = (header.planes + (header.masking == has_mask_plane ? 1 : 0)) * plane_row_size(header.width);
    auto decoded = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(size)));
    auto scratch = QM_TRY(buffer<uint8_t>::create(header.width * std::ssize(red_green_blue)));

    buffered_reader in(io, std::endian::big);
    packbits_decoder decoder({.minus_128_repeats = true, .carries_over = true});
    return read_rows(io, image.header, row_order::top_down, [&](bytes row) -> Result<bool> {
        const const_bytes stored =
            header.compression == byte_run ? decoded.span().first(decoder.decode_row(in, decoded)) : in.take(size);
        if (stored.size() < size) return fail(QM_ERR_PIXELS_READ, size);
        convert_row(header, image, stored, scratch, row);
        return true;
    });
}

}  // namespace qm::iff
