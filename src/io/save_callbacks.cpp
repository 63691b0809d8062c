/*
 * Presents an image in memory, or a rectangle of it, to the writers. present_for_saving() puts the
 * default callbacks into a descriptor with the block as their context; they find the image_source
 * of the wanted layer there and turn its Status into a return code. source_behind() goes the other
 * way and recovers the source from a descriptor, so that rows can be read without the callbacks.
 * The block must therefore outlive the descriptor's use.
 */
#include "io/save_callbacks.hpp"

#include "image/bits.hpp"
#include "io/load_callbacks.hpp"

namespace qm {
namespace {

/// The user word of the second user-tag callback that stands for the handle of the image being saved.
constexpr uintptr_t saved_image_user = UINTPTR_MAX;

// A rectangle that covers the whole image counts as none, which keeps the quicker ways for whole
// images open. One that sticks out is clipped: columns -10 to 50 become 0 to 50.
std::optional<rect> proper_part(const image_record* image, const std::optional<rect>& area) {
    if (!image || !area) return std::nullopt;
    const rect whole = bounds_of(image->pixels);
    const std::optional<rect> part = rect_overlap(*area, whole);
    return part == whole ? std::nullopt : part;
}

// Resizes only when the size changes, so fetching row after row allocates once.
Status make_room(buffer<uint8_t>& room, size_t size) {
    return room.size() == size ? Status() : room.resize(static_cast<int64_t>(size));
}

image_source* source_in(void* context, layer which) {
    auto* block = static_cast<save_CB_data*>(context);
    image_source* source = !block ? nullptr : which == layer::image ? &block->main_half : &block->alpha_half;
    // A half without an image gives null, the same as no block at all, so callers have one case to
    // test.
    return source && source->image() ? source : nullptr;
}

Status copy_header(const image_source* source, bitmap_header& header, palette_entry* palette) {
    QM_TRY(require(source));
    // A locked image is refused before anything is written to the caller's header or palette.
    if (source->image()->is_locked) return fail(QM_ERR_LOCK_FAILED);
    header = source->header();

    // The look-up palette of 16-bit grey would not fit.
    const const_palette_span colors = source->image()->pixels.palette();
    if (palette && colors.size() <= max_indexed_colors) std::ranges::copy(colors, palette);
    return {};
}

Status copy_row(image_source* source, int32_t y, bytes target) {
    QM_TRY(require(source));
    const const_bytes row = QM_TRY(source->row(y));
    // Handles a target of any length: a 12-byte row fills a 16-byte target with 4 zero bytes at
    // the end, and a 10-byte target gets the first 10 bytes.
    const auto copied = std::ranges::copy(row.first(std::min(row.size(), target.size())), target.begin());
    std::fill(copied.out, target.end(), 0);
    return {};
}

int32_t get_attribute(const image_record& image, int32_t code, void* output) {
    // Copies as many bytes as the attribute's own type has, so `output` must have room for that
    // type. The value is written whatever `result` says: a 0 does not mean that the output is
    // untouched.
    const auto give = [&](const auto& value, int32_t result) {
        std::memcpy(output, &value, sizeof value);
        return result;
    };
    const bitmap& pixels = image.pixels;
    switch (code) {
        case QM_ATTRIBUTE_TRANSPARENT_COLOR: return give(image.transparent_color, image.is_transparent);
        case QM_ATTRIBUTE_ANIMATION_DELAY: return give(image.animation_delay, 1);
        case QM_ATTRIBUTE_CARRIED_WORD: return give(image.carried_word, 1);
        case QM_ATTRIBUTE_RESOLUTION: return give(readable_resolution(image.resolution), 1);
        case QM_ATTRIBUTE_ORIENTATION: return give(image.orientation, 1);
        case QM_ATTRIBUTE_RED_MASK:
        case QM_ATTRIBUTE_GREEN_MASK:
        case QM_ATTRIBUTE_BLUE_MASK:
            // The index relies on the three mask codes following each other in this order. For
            // other storage the && stops before anything is written.
            return pixels.storage() == QM_STORAGE_BIT_FIELDS && give(pixels.masks()[code - QM_ATTRIBUTE_RED_MASK], 1);
        case QM_ATTRIBUTE_GRAY16_MASK: return pixels.storage() == QM_STORAGE_GRAY16 && give(pixels.masks().back(), 1);
        case QM_ATTRIBUTE_INFO_TYPE: return give(image.info.type, 0);
        case QM_ATTRIBUTE_INFO_TAG: return give(image.info.tag, 0);
        case QM_ATTRIBUTE_INFO: return give(image.info.data, 0);
        case QM_ATTRIBUTE_SIGNED: return give(image.is_signed, 0);
        default: return 0;
    }
}

}  // namespace

// Accepts a null image, which then has no rows. The progress callback is taken from the settings
// now, and its total is the height of the whole image even for a rectangle.
image_source::image_source(const image_record* image, const std::optional<rect>& area, bool reports_progress)
    : image_(image),
      area_(proper_part(image, area)),
      progress_(reports_progress ? settings.progress_callback : nullptr, settings.progress_user,
                image ? image->pixels.height() : 0) {}

// The stored header describes the whole image, so the size fields are set anew for the part that
// is handed out. Run storage is given as plain because row() unpacks it.
bitmap_header image_source::header() const {
    if (!image_) return {};
    bitmap_header header = *image_->pixels.block();
    header.header_size = sizeof header;
    header.width = width();
    header.height = height();
    header.image_size = packed_rows_size(header.width, header.height, header.bits);
    if (header.storage == QM_STORAGE_RUNS) header.storage = QM_STORAGE_PLAIN;
    return header;
}

// Steps count from the bottom, but in a rectangle from the top.
Status image_source::begin_row(int32_t y) const {
    if (y < 0 || y >= height()) return fail(QM_ERR_ROW_NUMBER, y, height());
    // In a whole image of 80 rows, row 0 reports 79 and row 79 reports 0; in a rectangle whose top
    // is 10, row 0 reports 10. A failed report keeps the row from being delivered.
    return progress_.report(area_ ? area_->top + y : height() - 1 - y);
}

Result<const_bytes> image_source::row(int32_t y) {
    QM_TRY(begin_row(y));
    const bitmap& pixels = image_->pixels;
    // Only run lists need the buffer for unpacking. The row is unpacked whole even for a
    // rectangle, and cut() then takes its columns.
    if (pixels.has_runs()) QM_TRY(make_room(unpacked_, pixels.stride()));
    return area_ ? cut(pixels.packed_row(area_->top + y, unpacked_), area_->left) : pixels.packed_row(y, unpacked_);
}

const_bytes image_source::stored_rows() const {
    // Handing out everything at once passes by begin_row(), so it is ruled out while someone
    // listens to the progress.
    const bool is_whole = image_ && !area_ && !image_->pixels.has_runs() && !progress_.is_heard();
    return is_whole ? image_->pixels.rows() : const_bytes();
}

Result<const_bytes> image_source::cut(const_bytes whole_row, int32_t left) {
    QM_TRY(make_room(cut_, row_size()));
    const auto bits = static_cast<size_t>(image_->pixels.bits());
    // Below 8 bits the left edge may fall inside a byte, so bits are shifted into place: at 1 bit,
    // left 3 and width 10 move bits 3 to 12 to 0 to 9. Otherwise whole bytes are copied: at 24
    // bits, left 5 and width 4 take 12 bytes from byte 15.
    if (bits < 8) {
        bits_copy(cut_, 0, whole_row, left * bits, width() * bits);
    } else {
        std::ranges::copy(whole_row.subspan(left * (bits / 8), width() * (bits / 8)), cut_.begin());
    }
    return cut_.span();
}

Result<runs_row> image_source::runs(int32_t y) const {
    QM_TRY(begin_row(y));
    // The row number goes to the image without a rectangle's offset, so ask has_whole_run_rows()
    // first, as run_row_fetch::get() does.
    return image_->pixels.runs(y);
}

void present_for_saving(IO_descriptor& io, save_CB_data& block) {
    // The main half must have an image by now. Attributes are looked up by this handle, not
    // through the block.
    HQUIL handle = block.main_half.image()->handle();
    io.DIB_get = save_DIB_get_default;
    io.row_get = save_raster_get_default;
    io.alpha_get = save_alpha_get_default;
    io.alpha_row_get = save_alpha_raster_get_default;
    io.attribute_get = save_attribute_get_default;
    // Cleared so that IO_raster_get_second_exists() finds no rows by address.
    io.row_address_get = io.alpha_row_address_get = nullptr;
    io.DIB_get_context = io.row_get_context = io.alpha_get_context = io.alpha_row_get_context = &block;
    io.attribute_get_context = handle;
    // Only the placeholder is replaced; another user word stays as the caller set it.
    if (reinterpret_cast<uintptr_t>(io.second_user_tag_user) == saved_image_user) io.second_user_tag_user = handle;
}

// The callback is compared before its context is used, because the context of a foreign callback
// may be of any type.
image_source* source_behind(const IO_descriptor& io, layer which) {
    if (which == layer::image)
        return io.row_get == save_raster_get_default ? source_in(io.row_get_context, which) : nullptr;
    return io.alpha_row_get == save_alpha_raster_get_default ? source_in(io.alpha_row_get_context, which) : nullptr;
}

int32_t QM_CALL save_DIB_get_default(void* context, bitmap_header* header, palette_entry* palette) {
    return callback_result([&] { return copy_header(source_in(context, layer::image), *header, palette); });
}

int32_t QM_CALL save_alpha_get_default(void* context, bitmap_header* header, palette_entry* palette) {
    *header = {};
    const image_source* source = source_in(context, layer::alpha);
    // Missing alpha is no error: the result is 0 and the zeroed header, with its depth of 0, tells
    // IO_alpha_get() that there is none.
    return source ? callback_result([&] { return copy_header(source, *header, palette); }) : 0;
}

int32_t QM_CALL save_raster_get_default(void* context, uint8_t* row, int32_t y, uint32_t size) {
    return callback_result([&] { return copy_row(source_in(context, layer::image), y, {row, size}); });
}

int32_t QM_CALL save_alpha_raster_get_default(void* context, uint8_t* row, int32_t y, uint32_t size) {
    image_source* source = source_in(context, layer::alpha);
    // Without alpha the row is left as it was.
    return source ? callback_result([&] { return copy_row(source, y, {row, size}); }) : 0;
}

int32_t QM_CALL save_attribute_get_default(void* context, int32_t code, void* value) {
    // The handle is looked up at every call; if no image is found, or `value` is null, the answer
    // is 0 and nothing is written.
    const image_record* image = find_image(static_cast<HQUIL>(context));
    return image && require(value).ok() ? get_attribute(*image, code, value) : 0;
}

}  // namespace qm
