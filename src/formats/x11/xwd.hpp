// Window dumps of the X Window System, version 7.
#pragma once

#include "formats/frame/conventions.hpp"
#include "formats/frame/fields.hpp"
#include "formats/frame/filter.hpp"
#include "quillmark/tags.h"

namespace qm {

inline constexpr uint32_t xwd_version = 7;
// Serves for both byte_order and bit_order. The reader takes any other value as least significant
// first.
inline constexpr uint32_t xwd_most_significant_first = 1;
inline constexpr uint32_t xwd_greatest_depth = 32;

/// The XY formats hold one whole bit plane after the other, the most significant first.
enum : uint32_t { xwd_xy_bitmap = 0, xwd_xy_pixmap = 1, xwd_z_pixmap = 2 };

/// Visual classes.
enum : uint32_t { xwd_static_gray = 0, xwd_static_color = 2, xwd_true_color = 4 };

// The 25 numbers of 4 bytes make 100 bytes at the start of the file. The defaults describe a
// version 7 file with the most significant byte and bit first.
struct XWD_header {
    // Counted from the start of the file to the colour entries, so it may be more than the 100
    // bytes of the fields but not less.
    uint32_t header_size = 0;
    uint32_t version = xwd_version;
    uint32_t format = 0;
    // The significant bits of a pixel, which can be fewer than the bits_per_pixel it is stored in.
    // In an XY pixmap it is the number of planes.
    uint32_t depth = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t x_offset = 0;
    uint32_t byte_order = xwd_most_significant_first;
    // In bits. It matters for lines of single bits, whose bytes may have to be swapped within
    // units of 16 or 32.
    uint32_t unit = 0;
    uint32_t bit_order = xwd_most_significant_first;
    uint32_t pad = 0;
    uint32_t bits_per_pixel = 0;
    // Includes the padding at the end of a line; in the XY formats it is the line of one plane.
    uint32_t bytes_per_line = 0;
    uint32_t visual_class = 0;
    // The masks pick the components out of a pixel when the bitmap becomes a 24-bit one.
    uint32_t red_mask = 0;
    uint32_t green_mask = 0;
    uint32_t blue_mask = 0;
    uint32_t bits_per_color = 0;
    uint32_t map_entries = 0;
    // The number of xwd_color entries between the header and the pixels. With 0, the reader uses a
    // ramp of grays for indexed images.
    uint32_t color_count = 0;
    uint32_t window_width = 0;
    uint32_t window_height = 0;
    uint32_t window_x = 0;
    uint32_t window_y = 0;
    uint32_t border_width = 0;
};

// The order of this table, not that of the struct, is the layout in the file, so a field moved
// here changes which bytes are read for it.
inline constexpr field_table xwd_fields{
    field{&XWD_header::header_size, QM_TAG_XWD_HEADER_SIZE, settable},
    field{&XWD_header::version, QM_TAG_XWD_VERSION, settable},
    field{&XWD_header::format, QM_TAG_XWD_FORMAT, settable},
    field{&XWD_header::depth, QM_TAG_XWD_DEPTH, settable},
    field{&XWD_header::width, QM_TAG_XWD_WIDTH, settable},
    field{&XWD_header::height, QM_TAG_XWD_HEIGHT, settable},
    field{&XWD_header::x_offset, QM_TAG_XWD_X_OFFSET, settable},
    field{&XWD_header::byte_order, QM_TAG_XWD_BYTE_ORDER, settable},
    field{&XWD_header::unit, QM_TAG_XWD_UNIT, settable},
    field{&XWD_header::bit_order, QM_TAG_XWD_BIT_ORDER, settable},
    field{&XWD_header::pad, QM_TAG_XWD_PAD, settable},
    field{&XWD_header::bits_per_pixel, QM_TAG_XWD_BITS_PER_PIXEL, settable},
    field{&XWD_header::bytes_per_line, QM_TAG_XWD_BYTES_PER_LINE, settable},
    field{&XWD_header::visual_class, QM_TAG_XWD_VISUAL_CLASS, settable},
    field{&XWD_header::red_mask, QM_TAG_XWD_RED_MASK, settable},
    field{&XWD_header::green_mask, QM_TAG_XWD_GREEN_MASK, settable},
    field{&XWD_header::blue_mask, QM_TAG_XWD_BLUE_MASK, settable},
    field{&XWD_header::bits_per_color, QM_TAG_XWD_BITS_PER_COLOR, settable},
    field{&XWD_header::map_entries, QM_TAG_XWD_MAP_ENTRIES, settable},
    field{&XWD_header::color_count, QM_TAG_XWD_COLOR_COUNT, settable},
    field{&XWD_header::window_width, QM_TAG_XWD_WINDOW_WIDTH, settable},
    field{&XWD_header::window_height, QM_TAG_XWD_WINDOW_HEIGHT, settable},
    field{&XWD_header::window_x, QM_TAG_XWD_WINDOW_X, settable},
    field{&XWD_header::window_y, QM_TAG_XWD_WINDOW_Y, settable},
    field{&XWD_header::border_width, QM_TAG_XWD_BORDER_WIDTH, settable},
};

// The components have 16 bits, of which read_palette keeps the high 8. It uses the place of an
// entry as the palette index and doesn't look at pixel or flags.
struct xwd_color {
    uint32_t pixel = 0;
    uint16_t red = 0, green = 0, blue = 0;
    uint8_t flags = 0;
};

// The filler brings an entry to 12 bytes: 4 for the pixel, 6 for the components, 1 for the flags
// and 1 unused.
inline constexpr field_table xwd_color_fields{
    field{&xwd_color::pixel}, field{&xwd_color::red},   field{&xwd_color::green},
    field{&xwd_color::blue},  field{&xwd_color::flags}, filler{1},
};

bool XWD_detect(const_bytes start);
Result<page_info> XWD_info_get(filter_frame& frame);
Status XWD_read(filter_frame& frame);
Status XWD_write(filter_frame& frame);

}  // namespace qm
