// A packed bitmap: an info header, masks, a palette and rows, as BMP files and several other formats hold it.
#pragma once

#include <limits>

#include "formats/frame/color_masks.hpp"
#include "formats/frame/conventions.hpp"
#include "formats/frame/fields.hpp"
#include "formats/frame/query.hpp"
#include "quillmark/tags.h"

namespace qm {

/// The values of the compression field, beside the library's own storage codes.
enum dib_coding : uint32_t { DIB_plain = 0, DIB_rle8 = 1, DIB_rle4 = 2, DIB_bit_fields = 3 };

/// The 40-byte info header.
struct DIB_info {
    uint32_t size = sizeof(bitmap_header);
    int32_t width = 0;
    int32_t height = 0;  ///< negative when the top row comes first
    uint16_t planes = 1;
    uint16_t bits = 0;
    uint32_t compression = DIB_plain;
    uint32_t image_size = 0;
    int32_t x_pixels_per_meter = 0;
    int32_t y_pixels_per_meter = 0;
    uint32_t colors_used = 0;
    uint32_t colors_important = 0;

    row_order order() const { return height < 0 ? row_order::top_down : row_order::bottom_up; }

    /// The header that the rows are delivered under; 16 and 32 bits become 24.
    bitmap_header delivered_header() const;

    /// The entries of the palette in the file: those used, if they are 1 to 256, else all that the depth has.
    uint32_t stored_colors() const {
        return colors_used >= 1 && colors_used <= max_indexed_colors ? colors_used : palette_entries(bits);
    }
};

inline constexpr field_table DIB_info_fields{
    field{&DIB_info::size, QM_TAG_BMP_HEADER_SIZE},
    field{&DIB_info::width, QM_TAG_BMP_WIDTH},
    field{&DIB_info::height, QM_TAG_BMP_HEIGHT},
    field{&DIB_info::planes, QM_TAG_BMP_PLANES},
    field{&DIB_info::bits, QM_TAG_BMP_BITS},
    field{&DIB_info::compression, QM_TAG_BMP_COMPRESSION},
    field{&DIB_info::image_size},
    field{&DIB_info::x_pixels_per_meter, QM_TAG_BMP_X_PIXELS_PER_METER, settable},
    field{&DIB_info::y_pixels_per_meter, QM_TAG_BMP_Y_PIXELS_PER_METER, settable},
    field{&DIB_info::colors_used, QM_TAG_BMP_COLORS_USED, settable},
    field{&DIB_info::colors_important, QM_TAG_BMP_COLORS_IMPORTANT, settable},
};

inline constexpr field_table color_mask_fields{field{&color_masks::red}, field{&color_masks::green},
                                               field{&color_masks::blue}};

/// @name Reading
/// @{
/// Reads up to 256 entries of 3 or 4 bytes; the others are black. A short palette is QM_ERR_PALETTE_READ.
Result<palette_table> DIB_palette_read(IO_descriptor& io, uint32_t count, size_t entry_size = sizeof(palette_entry));

/// Two equal entries would show nothing, so they become black and white.
void repair_bitonal_palette(palette_table& palette);

/// Reads the masks of a bitmap of bit fields. Masks that overlap become 5-6-5 at 16 bits; at 32 bits those, and masks
/// of zeros, become 8-8-8. Short masks are `error`.
Result<color_masks> dib_masks_read(IO_descriptor& io, std::endian order, int32_t bits,
                                   int32_t error = QM_ERR_PALETTE_READ);

/// For rows that the stream holds to its end. A container passes the size of the part that holds them instead, so
/// that rows which end early never take the bytes of what follows.
inline constexpr int64_t up_to_the_end = std::numeric_limits<int64_t>::max();

/// Each delivers the rows at the stream's position, after IO_DIB_create() with `header`, from at most `length` bytes.
/// Plain rows that end early are a warning bottom-up, and QM_ERR_PIXELS_READ top-down or when `must_be_whole`.
Status BMP_raster_read_plain(IO_descriptor& io, const bitmap_header& header, row_order order,
                             int64_t length = up_to_the_end, bool must_be_whole = false);

/// The same rows written straight into an image's stored rows, as IO_DIB_create_in_place() passes them.
Status bmp_raster_fill_plain(IO_descriptor& io, const bitmap_header& header, row_order order, bytes stored_rows);

/// The coding of the header's depth, which is 4 or 8.
Status BMP_raster_read_rle(IO_descriptor& io, const bitmap_header& header, row_order order,
                           int64_t length = up_to_the_end);

/// Pixels of 16 or 32 `bits` under a header of 24.
Status BMP_raster_read_masked(IO_descriptor& io, const bitmap_header& header, row_order order, int32_t bits,
                              const color_masks& masks, int64_t length = up_to_the_end);

/// Chooses among the three by the info header. `masks` count only for bit fields; a run-length coding that does not
/// suit the depth is read as plain rows.
Status DIB_rows_read(IO_descriptor& io, const bitmap_header& header, const DIB_info& info, const color_masks& masks,
                     int64_t length = up_to_the_end);
/// @}

/// @name Writing
/// @{
/// For the query.
compression_list DIB_compressions_for(const bitmap_header& header);

/// The info header for saving an image. Any `compression` but 0 means run-length coding, which needs 4 or 8 bits
/// (QM_ERR_COMPRESSION) and is always bottom-up.
Result<DIB_info> DIB_info_for(const bitmap_header& header, int32_t compression, row_order order = row_order::bottom_up);

/// A short write is QM_ERR_PALETTE_WRITE.
Status DIB_palette_write(IO_descriptor& io, const_palette_span palette, size_t entry_size = sizeof(palette_entry));

/// Fetches the rows and writes them in the info header's coding and order.
Status DIB_rows_write(IO_descriptor& io, const bitmap_header& header, const DIB_info& info);
/// @}

}  // namespace qm
