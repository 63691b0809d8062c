/*
 * Writes the image of a filter frame as an X window dump: the header, then the colour table, then
 * the pixel lines. XWD_write checks the depth, and header_for derives from it the units, visual
 * class and line size that the line writers rely on. The pixels follow either as whole lines (Z
 * format) or as one bit plane after another (XY formats). Both ways go through write_lines, which
 * takes the rows from top to bottom and lets a callback fill each line.
 */
#include "formats/frame/bit_planes.hpp"
#include "formats/frame/color_masks.hpp"
#include "formats/x11/xwd.hpp"
#include "image/pixel_row.hpp"
#include "io/buffered.hpp"
#include "os/option_blocks.hpp"

namespace qm {
namespace {

constexpr uint8_t all_components_valid = 7;

Result<XWD_header> header_for(const bitmap_header& header, uint32_t format) {
    if (format > xwd_z_pixmap) return fail(QM_ERR_OPTION, format);
    // One bitmap plane can hold just 1-bit images, and 24-bit pixels have no palette indices that
    // could be split into planes, so both pairs are refused before anything is written.
    if ((format == xwd_xy_bitmap && header.bits != 1) || (format == xwd_xy_pixmap && header.bits == 24)) {
        return fail(QM_ERR_FORMAT_BIT_COUNT, header.bits);
    }

    XWD_header file{.header_size = xwd_fields.size(), .format = format, .depth = header.bits};
    file.width = file.window_width = header.width;
    file.height = file.window_height = header.height;
    if (header.bits == 24) {
        file.unit = file.pad = file.bits_per_pixel = 32;
        file.visual_class = xwd_true_color;
        file.red_mask = masks_888.red;
        file.green_mask = masks_888.green;
        file.blue_mask = masks_888.blue;
        file.bits_per_color = 8;
        file.map_entries = max_indexed_colors;
    } else {
        file.unit = file.pad = 8;
        file.bits_per_pixel = header.bits;
        file.visual_class = header.bits == 1 ? xwd_static_gray : xwd_static_color;
        file.map_entries = file.color_count = palette_entries(header.bits);
    }
    // An XY line holds one plane, so it is sized at 1 bit per pixel whatever the depth. A Z line
    // uses bits_per_pixel, which is 32 for a 24-bit image, or 4 bytes for each pixel.
    file.bytes_per_line =
        static_cast<uint32_t>(pixel_bytes(file.width, format == xwd_z_pixmap ? file.bits_per_pixel : 1));
    return file;
}

/// The caller may have asked for more colours than there are; those are black.
Status write_palette(IO_descriptor& io, const_palette_span palette, uint32_t count) {
    // The 8-bit component becomes the high byte of the 16-bit one: 0x80 turns into 0x8000.
    const auto wide = [](uint8_t value) { return static_cast<uint16_t>(value << 8); };
    buffered_writer out(io, std::endian::big, QM_ERR_PALETTE_WRITE);
    // The status is part of the condition so that a large count does not go on formatting entries
    // after a write has failed.
    for (uint32_t i = 0; i < count && out.status().ok(); ++i) {
        const palette_entry entry = i < palette.size() ? palette[i] : palette_entry{};
        const xwd_color color{i, wide(entry.red), wide(entry.green), wide(entry.blue), all_components_valid};
        out.write(xwd_color_fields.format(color, std::endian::big));
    }
    return out.flush();
}

/// Writes a line for each row, which `build(row, line)` fills.
Status write_lines(IO_descriptor& io, const bitmap_header& header, size_t line_size, auto build) {
    buffered_writer out(io, std::endian::big);
    QM_TRY(write_rows(io, header, row_order::top_down, [&](const_bytes row) {
        // The line is built directly in the writer's buffer; advance comes after build, once the
        // bytes are filled in.
        build(row, QM_TRY(out.room(line_size)).first(line_size));
        out.advance(line_size);
        return Status();
    }));
    return out.flush();
}

Status XWD_z_write(IO_descriptor& io, const bitmap_header& header, size_t line_size) {
    return write_lines(io, header, line_size, [&](const_bytes row, bytes line) {
        // Indexed rows already have the packing that the file uses, so the line is a plain copy of
        // the row's first bytes.
        if (header.bits != 24) {
            std::copy_n(row.begin(), line.size(), line.begin());
            return;
        }
        const const_pixel_row<24> pixels(row);
        for (size_t x = 0; x < line.size() / 4; ++x) store_be<uint32_t>(&line[4 * x], pixels.get(x));
    });
}

Status XWD_xy_write(IO_descriptor& io, const bitmap_header& header, size_t line_size, uint32_t depth) {
    auto indices = QM_TRY(buffer<uint8_t>::create(header.width));
    // Each plane is a full pass over the image, the most significant bit first: with 4 bits,
    // planes 0 to 3 take bits 3, 2, 1 and 0. The depth comes from the written header and may
    // exceed the image's; the bit number then stays at 0, so a depth of 6 repeats bit 0 for planes
    // 4 and 5.
    for (int32_t plane = 0; plane < static_cast<int32_t>(std::min(depth, xwd_greatest_depth)); ++plane) {
        QM_TRY(write_lines(io, header, line_size, [&](const_bytes row, bytes line) {
            unpack_index_row(row, header.bits, indices);
            split_bit_plane(indices, std::max(header.bits - 1 - plane, 0), line);
        }));
    }
    return {};
}

}  // namespace

Status XWD_write(filter_frame& frame) {
    const bitmap_info image = QM_TRY(IO_DIB_get(frame.io));
    QM_TRY(require_depth(image.header.bits, {1, 4, 8, 24}, QM_ERR_WRITE_BIT_COUNT));
    const XWD_header file = QM_TRY(header_for(image.header, frame.options<XWD_options>().pixmap_kind));

    // The options work on a copy. The colour count and the number of planes follow that copy,
    // while the format and line size come from the untouched header and so still fit the image's
    // rows.
    XWD_header written = file;
    xwd_fields.offer(frame.io, written);
    QM_TRY(xwd_fields.write(frame.io, std::endian::big, written));
    QM_TRY(write_palette(frame.io, image.colors(), written.color_count));
    return file.format == xwd_z_pixmap ? XWD_z_write(frame.io, image.header, file.bytes_per_line)
                                       : XWD_xy_write(frame.io, image.header, file.bytes_per_line, written.depth);
}

}  // namespace qm
