// The table of the pixel-dump window: how wide its columns are, which part of the image window it covers, which pixel
// its first cell shows, and how a pixel's value reads.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "image/palette.hpp"
#include "image/rect.hpp"

namespace qm {

/// The table's measures, from the size of one character of its font.
struct dump_metrics {
    int32_t label_width = 0;  ///< the column of row numbers
    int32_t row_height = 0;
    int32_t value_width = 0;
};

struct value_format {
    uint32_t flags = 0;    ///< QM_PIXDUMP_HEXADECIMAL, QM_PIXDUMP_PALETTE_COLOR
    int32_t selector = 8;  ///< a QM_CHANNEL_, or any other value for all three
};

/// The characters that one value takes, for pixels of `bytes` bytes.
int32_t value_characters(int32_t bytes, bool has_palette, const value_format& format);

dump_metrics dump_metrics_for(SIZE character, int32_t bytes, bool has_palette, const value_format& format);

/// The text of one pixel, whose bytes are as stored (blue, green, red for three and more).
std::string pixel_value_text(const uint8_t* pixel, int32_t bytes, const_palette_span palette,
                             const value_format& format);

/// How many columns and rows of values the client area holds; at least one of each.
SIZE table_cells(const dump_metrics& metrics, SIZE client);

/// The part of the image window whose pixels the table shows, centred on the point and kept inside the image's place.
/// `image_rect` is the group's in image pixels, `placement` the image's place in the window; `is_turned` says that the
/// group shows image columns from top to bottom.
rect_xywh table_area(POINT point, SIZE cells, const rect_xywh& image_rect, const rect_xywh& placement, bool is_turned);

/// The image column (or row) that a window coordinate shows, by the group's plain scale: `start` and `length` of the
/// image rectangle, `placed` and `shown` of the image's place in the window.
int32_t image_coordinate(int32_t coordinate, int32_t start, int32_t length, int32_t placed, int32_t shown);

}  // namespace qm
