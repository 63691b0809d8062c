// The load callbacks of the template, which build an image. Their context is a load_CB_data; that of the attributes is
// the address of the image's handle. They return 0, or after a failure the error count.
#pragma once

#include "image/image.hpp"
#include "io/rows.hpp"

namespace qm {

using load_CB_data = QM_load_CB_data;
using load_half = QM_load_half;

static_assert(!has_32_bit_pointers || (sizeof(load_CB_data) == 296 && offsetof(load_half, rect) == 52));

/// A block for loading into `*image`, with the present progress callback.
load_CB_data plain_load_CB_data(HQUIL* image);

int32_t QM_CALL load_DIB_create_default(void* context, const bitmap_header* header, const palette_entry* palette);
int32_t QM_CALL load_alpha_create_default(void* context, const bitmap_header* header, const palette_entry* palette);
int32_t QM_CALL load_raster_set_default(void* context, const uint8_t* row, int32_t y, uint32_t size);
int32_t QM_CALL load_alpha_raster_set_default(void* context, const uint8_t* row, int32_t y, uint32_t size);
int32_t QM_CALL load_raster_plane_set_default(void* context, const uint8_t* samples, int32_t y, uint32_t count,
                                              int32_t plane);
int32_t QM_CALL load_raster_post_process_default(void* context, int32_t y, int32_t unused, int32_t mode);
int32_t QM_CALL load_attribute_set_default(void* context, int32_t code, intptr_t value);

/// Whether nobody could tell if a reader left out rows of zeros: they would go into a new image of packed rows, with no
/// progress to report.
bool can_omit_zero_rows(const IO_descriptor& io);

/// @name What other sets of load callbacks are made of
/// @{
/// Runs the body of a callback and gives its result. Success costs nothing, since this runs for every row.
template <std::invocable Body>
int32_t callback_result(Body&& body) noexcept {
    return guarded(body).ok() ? 0 : std::max(iQM_err_error_check(), 1);
}

inline load_half& half_of(load_CB_data& block, layer which) {
    return which == layer::image ? block.main_half : block.alpha_half;
}

/// Makes the block's image, or gives that an alpha image. One of 1 bit is held as run lists. For fill::none see
/// bitmap::create().
Status create_loaded_image(load_CB_data& block, layer which, const bitmap_header& header, const palette_entry* palette,
                           fill rows = fill::zeros);

/// Null until it is made.
image_record* image_being_loaded(void* context, layer which);

/// Checks the row's number, reports the progress and gives the bitmap that the row belongs in.
Result<bitmap*> begin_loaded_row(void* context, layer which, int32_t y);

/// Stores as much of a packed row as there is, whatever the storage.
Status store_packed_row(bitmap& pixels, int32_t y, const_bytes row);

/// Planes and post-processing need the whole image as the file has it. Callbacks that hold no such image refuse them.
void refuse_planes(IO_descriptor& io);

/// A run record that a module's reader delivered; QM_ERR_TIFF_UNEXPECTED_DATA unless it is sound.
Result<runs_row> delivered_record(const_bytes row, int32_t width);
/// @}

}  // namespace qm
