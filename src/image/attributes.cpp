/*
 * Reads and changes what an image record holds beside its pixels, such as orientation, alpha image
 * and transparent colour, and hands out pointers into the bitmap block. The exported functions run
 * small workers inside a frame, which in most cases finds the record for the handle first. The
 * pointers refer to the image's own memory, not to a copy, so they last only while the block stays
 * in place. Alpha images link records into chains, and iQM_image_alpha_set refuses a link that
 * would close a loop.
 */
#include "image/attributes.hpp"

#include <algorithm>

#include "quillmark/image.h"

namespace qm {
namespace {

bool has_only_gray_pixels(const bitmap_view& pixels) {
    for (int32_t y = 0; y < pixels.height(); ++y) {
        // The span covers width() pixels, not the stride, so the padding of a row is not compared.
        const std::span row(reinterpret_cast<const color*>(pixels.row(y).data()), pixels.width());
        if (!std::ranges::all_of(row,
                                 [](color pixel) { return pixel.blue == pixel.green && pixel.green == pixel.red; }))
            return false;
    }
    return true;
}

// Follows the alpha links from `owner` until it meets `image` or a handle that finds no image. If
// B is the alpha image of A, is_or_owns(A, B) steps from A to B and answers true. The walk ends
// only because the links form no loop.
bool is_or_owns(const image_record* owner, const image_record& image) {
    while (owner && owner != &image) owner = find_image(owner->alpha);
    return owner != nullptr;
}

// An owner is listed once however often it is noted, so the setter and the getter of the alpha
// image can both call this.
void remember_owner(image_record* alpha, const image_record& owner) {
    if (alpha && std::ranges::count(alpha->alpha_owners, owner.handle()) == 0)
        alpha->alpha_owners.push_back(owner.handle());
}

/// The palette's place is written only for an image that has one; its size always.
Status write_palette_place(const image_record& image, QM_palette_entry** palette, int32_t* count) {
    const palette_span entries = image.pixels.palette();
    write_optional(count, entries.size());
    return entries.empty() ? Status() : write_required(palette, entries.data());
}

Status image_orientation_set(image_record& image, int32_t orientation) {
    if (!is_orientation(orientation)) return fail(QM_ERR_OPTION, orientation, QM_ORIENTATION_SETTING);
    image.orientation = orientation;
    return {};
}

/// The alpha image notes this image among its owners, as it does when it is set.
void write_alpha(const image_record& image, HQUIL* alpha) {
    remember_owner(find_image(image.alpha), image);
    write_optional(alpha, image.alpha);
}

Status transparent_color_set(image_record& image, const QM_color* color, int32_t enabled) {
    // The colour is required even when `enabled` is 0; a null pointer changes neither field.
    QM_TRY(require(color));
    image.transparent_color = *color;
    image.is_transparent = enabled;
    return {};
}

Status iQM_display_transparent_get(const image_record& image, QM_color* color, int32_t* enabled) {
    write_optional(color, image.transparent_color);
    write_optional(enabled, image.is_transparent);
    return {};
}

Status iQM_image_dimensions_get(const bitmap_view& pixels, int32_t* width, int32_t* height, int32_t* bits) {
    write_optional(width, pixels.width());
    write_optional(height, pixels.height());
    write_optional(bits, pixels.bits());
    return {};
}

/// Null for an invalid image, with no record.
Status write_block_place(HQUIL handle, QM_DIB_header** block) {
    const image_record* image = find_image(handle);
    return write_required(block, image ? image->pixels.block() : nullptr);
}

/// Unlike the other getters these write their output, 0, for an invalid image too.
Status write_orientation(HQUIL handle, int32_t* orientation) {
    const image_record* image = find_image(handle);
    return write_required(orientation, image ? image->orientation : 0);
}

Status write_is_signed(HQUIL handle, int32_t* is_signed) {
    const image_record* image = find_image(handle);
    return write_required(is_signed, image ? image->is_signed : 0);
}

}  // namespace

bool iQM_image_is_gray(const bitmap_view& pixels) {
    switch (pixels.bits()) {
        // Entries count whether or not a pixel uses them: one coloured entry makes the answer
        // false. The greys may stand in any order, unlike at 8 bits.
        case 4: return std::ranges::all_of(pixels.palette(), is_gray);
        case 8: return is_gray_scale(pixels.palette());
        case 24: return has_only_gray_pixels(pixels);
        default: return false;
    }
}

// All refusals come before the first change, so on an error the image keeps its alpha image. A
// handle that finds no image counts as none: the present alpha image is deleted and the link
// becomes null.
Status iQM_image_alpha_set(image_record& image, HQUIL alpha) {
    image_record* replacement = find_image(alpha);
    if (replacement) {
        const bitmap& mask = replacement->pixels;
        if (mask.width() != image.pixels.width() || mask.height() != image.pixels.height()) {
            return fail(QM_ERR_DIMENSIONS, mask.width(), mask.height());
        }
        // If B is the alpha image of A, making A the alpha image of B is refused here, since the
        // walk from A reaches B. An image cannot be its own alpha image either.
        if (is_or_owns(replacement, image)) return fail(QM_ERR_HANDLE, alpha);
    }

    remember_owner(replacement, image);
    image_record* present = find_image(image.alpha);
    if (present && present != replacement) iQM_image_delete(*present);
    // The handle is looked up anew because a deletion may have come in between; if it no longer
    // finds an image, none is stored instead of a dead handle.
    image.alpha = find_image(alpha) ? alpha : nullptr;
    return {};
}

QM_API int32_t QM_CALL QM_image_dimensions_get(HQUIL image, int32_t* width, int32_t* height, int32_t* bits) {
    return framed(image, [&](const image_record& record) {
        return iQM_image_dimensions_get(record.pixels, width, height, bits);
    });
}

QM_API int32_t QM_CALL QM_image_is_gray(HQUIL image, int32_t* is_gray) {
    return framed(
        image, [&](const image_record& record) { return write_required(is_gray, iQM_image_is_gray(record.pixels)); });
}

QM_API int32_t QM_CALL QM_image_compression_type_get(HQUIL image, uint32_t* storage) {
    return framed(image, [&](const image_record& record) { return write_required(storage, record.pixels.storage()); });
}

QM_API int32_t QM_CALL QM_image_DIB_pntr_get(HQUIL image, QM_DIB_header** block) {
    // Cleared ahead of the frame, so that an invalid image leaves null here and not the caller's
    // old value.
    write_optional(block, nullptr);
    return framed(image, [&](const image_record& record) { return write_required(block, record.pixels.block()); });
}

QM_API int32_t QM_CALL iQM_image_DIB_pntr_get(HQUIL image, QM_DIB_header** block) {
    return unframed([&] { return write_block_place(image, block); });
}

QM_API int32_t QM_CALL QM_image_DIB_palette_pntr_get(HQUIL image, QM_palette_entry** palette, int32_t* count) {
    return framed(image, [&](const image_record& record) { return write_palette_place(record, palette, count); });
}

QM_API int32_t QM_CALL QM_image_DIB_bitmap_pntr_get(HQUIL image, uint8_t** rows) {
    // Packed rows are stored from the bottom up: at height 3 the first byte belongs to row 2. For
    // run lists this is the start of the record area.
    return framed(image, [&](const image_record& record) { return write_required(rows, record.pixels.rows().data()); });
}

QM_API int32_t QM_CALL QPb_iQM_image_DIB_bitmap_pntr_get(HQUIL image, uint8_t** rows) {
    return unframed(image,
                    [&](const image_record& record) { return write_required(rows, record.pixels.rows().data()); });
}

QM_API int32_t QM_CALL QM_image_orientation_set(HQUIL image, int32_t orientation) {
    return framed_if_valid(image, [&](image_record& record) { return image_orientation_set(record, orientation); });
}

QM_API int32_t QM_CALL QM_image_orientation_get(HQUIL image, int32_t* orientation) {
    // The frame is not given the handle, so that the worker runs, and writes its 0, for an invalid
    // image too.
    return framed_code([&] { return write_orientation(image, orientation); });
}

QM_API int32_t QM_CALL QM_image_alpha_set(HQUIL image, HQUIL alpha) {
    return framed_if_valid(image, [&](image_record& record) { return iQM_image_alpha_set(record, alpha); });
}

QM_API int32_t QM_CALL QM_image_alpha_get(HQUIL image, HQUIL* alpha) {
    // Reading has a side effect: the owner list of the alpha image can grow.
    return framed_if_valid(image, [&](const image_record& record) { write_alpha(record, alpha); });
}

QM_API int32_t QM_CALL QM_image_is_signed_set(HQUIL image, int32_t is_signed) {
    return framed_if_valid(image, [&](image_record& record) { record.is_signed = is_signed; });
}

QM_API int32_t QM_CALL QM_image_is_signed_get(HQUIL image, int32_t* is_signed) {
    return framed([&] { return write_is_signed(image, is_signed); });
}

QM_API int32_t QM_CALL QM_display_transparent_set(HQUIL image, const QM_color* color, int32_t enabled) {
    return framed_code(image, [&](image_record& record) { return transparent_color_set(record, color, enabled); });
}

QM_API int32_t QM_CALL QM_display_transparent_get(HQUIL image, QM_color* color, int32_t* enabled) {
    return framed_code(image,
                       [&](const image_record& record) { return iQM_display_transparent_get(record, color, enabled); });
}

QM_API int32_t QM_CALL QM_display_animation_delay_set(HQUIL image, uint32_t delay) {
    return framed_code(image, [&](image_record& record) { record.animation_delay = delay; });
}

QM_API int32_t QM_CALL QM_display_animation_delay_get(HQUIL image, uint32_t* delay) {
    // A null `delay` is accepted here, whereas the getter of the paste operation requires its
    // pointer.
    return framed_code(image, [&](const image_record& record) { write_optional(delay, record.animation_delay); });
}

QM_API int32_t QM_CALL QM_clipboard_paste_op_set(HQUIL image, uint32_t operation) {
    return framed_code(image, [&](image_record& record) { record.paste_operation = operation; });
}

QM_API int32_t QM_CALL QM_clipboard_paste_op_get(HQUIL image, uint32_t* operation) {
    return framed_code(image,
                       [&](const image_record& record) { return write_required(operation, record.paste_operation); });
}

}  // namespace qm
