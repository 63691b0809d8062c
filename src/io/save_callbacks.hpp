// The save callbacks of the template, which present an image. Their context is a save_CB_data; that of the attributes
// is the image's handle. They return 0, or after a failure the error count.
#pragma once

#include <optional>

#include "core/progress.hpp"
#include "image/image.hpp"
#include "image/rect.hpp"
#include "io/rows.hpp"

namespace qm {

/// An image, or a rectangle of it, as packed rows. Fetching a row reports the progress.
class image_source {
public:
    /// `image` may be null. `area` is clipped to it, and counts as none if nothing or everything is left.
    image_source(const image_record* image, const std::optional<rect>& area, bool reports_progress);

    const image_record* image() const { return image_; }
    const std::optional<rect>& area() const { return area_; }

    /// Of zeros without an image.
    bitmap_header header() const;
    size_t row_size() const { return image_ ? static_cast<size_t>(row_stride(width(), image_->pixels.bits())) : 0; }

    /// Good until the next.
    Result<const_bytes> row(int32_t y);

    /// All the packed rows in stored order (the bottom row first), where they can go out in one piece: those of the
    /// whole image, held as packed rows, with no progress to report. Empty otherwise.
    const_bytes stored_rows() const;

    bool has_whole_run_rows() const { return image_ && !area_ && image_->pixels.has_runs(); }
    Result<runs_row> runs(int32_t y) const;

private:
    int32_t width() const { return area_ ? rect_width(*area_) : image_->pixels.width(); }
    int32_t height() const { return area_ ? rect_height(*area_) : image_->pixels.height(); }
    Status begin_row(int32_t y) const;
    Result<const_bytes> cut(const_bytes whole_row, int32_t left);

    const image_record* image_;
    std::optional<rect> area_;
    progress_meter progress_;
    buffer<uint8_t> unpacked_;
    buffer<uint8_t> cut_;
};

struct save_CB_data {
    image_source main_half;
    image_source alpha_half;
};

/// Points the descriptor's callbacks at the block and its image.
void present_for_saving(IO_descriptor& io, save_CB_data& block);

/// The source that the descriptor's rows come from; null when they come from a caller's callbacks.
image_source* source_behind(const IO_descriptor& io, layer which);

int32_t QM_CALL save_DIB_get_default(void* context, bitmap_header* header, palette_entry* palette);
int32_t QM_CALL save_alpha_get_default(void* context, bitmap_header* header, palette_entry* palette);
int32_t QM_CALL save_raster_get_default(void* context, uint8_t* row, int32_t y, uint32_t size);
int32_t QM_CALL save_alpha_raster_get_default(void* context, uint8_t* row, int32_t y, uint32_t size);
int32_t QM_CALL save_attribute_get_default(void* context, int32_t code, void* value);

}  // namespace qm
