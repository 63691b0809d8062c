/*
 * Copies parts of images out and puts them back through a region mask, with the checks that
 * region-aware operations share. The exports form a pair: one duplicates the rectangle under an
 * image's active region, the other copies the inside of the region from a part back into the
 * image. Both place the region anew from the image's record, so it should not change between the
 * two calls.
 */
#include "process/region/layer.hpp"

#include "image/display_options.hpp"
#include "process/region/packed_rows.hpp"
#include "quillmark/color.h"
#include "quillmark/module/region.h"

namespace qm {
namespace {

Result<image_record*> require_handle(HQUIL handle) {
    if (image_record* image = find_image(handle)) return image;
    return fail(QM_ERR_HANDLE, handle);
}

}  // namespace

Result<owned_image> NRA_duplicate_rect(const image_record& image, const rect& area) {
    if (image.pixels.bits() == 32) return fail(QM_ERR_BIT_COUNT, image.pixels.bits());
    owned_image part = QM_TRY(make_image(QM_TRY(packed_copy_of(image.pixels, area))));
    // The same 16-bit values mean something else without their signedness and table, so the part
    // takes both along.
    if (image.pixels.bits() == 16) {
        part->is_signed = image.is_signed;
        QM_TRY(gray16_table_set(*part, image.gray16_table.data()));
    }
    return part;
}

Status require_pixel_mode_for_region(const image_record& image, int32_t mode) {
    return image.is_region_on && mode != QM_CONTRAST_PIXELS ? fail(QM_ERR_REGION_UNSUPPORTED, mode) : Status();
}

Status require_compatible(const image_record& first, const image_record& second) {
    // The headers as they stand: a module may have rewritten one in place.
    const bitmap_header* a = first.pixels.block();
    // An image without a block is compatible with none, not even with another such image.
    const bitmap_header* b = second.pixels.block();
    if (a && b && a->width == b->width && a->height == b->height && a->bits == b->bits) return {};
    return fail(QM_ERR_INCOMPATIBLE, first.handle(), second.handle());
}

// The edges are inclusive. A source 10 wide on a target 5 wide with x = -3 gives columns 3 to 7;
// with x = 8 it gives 0 to -4, which is inverted. The 64-bit arithmetic keeps extreme shifts from
// overflowing.
rect pixels_that_land(const bitmap_view& source, const bitmap_view& target, int32_t x, int32_t y) {
    const auto first = [](int64_t shift) { return saturated<int32_t>(std::max<int64_t>(-shift, 0)); };
    const auto last = [](int64_t source_size, int64_t target_size, int64_t shift) {
        return saturated<int32_t>(std::min(source_size, target_size - shift) - 1);
    };
    return {first(x), first(y), last(source.width(), target.width(), x), last(source.height(), target.height(), y)};
}

namespace {

// On success the caller gets the part by its handle and owns it from then on.
Result<int32_t> duplicate_region_part(HQUIL image, HQUIL* part) {
    if (!part) return fail(QM_ERR_NULL_ARGUMENT);
    *part = nullptr;
    const image_record* record = find_image(image);
    // An unknown handle counts as having no region and is not an error here.
    if (!record || !record->is_region_on || !region_mask(record->region)) return int32_t{QM_REGION_PART_NONE};

    const auto region = QM_TRY(placed_region::of(*record));
    if (!region) return int32_t{QM_REGION_PART_OUTSIDE};
    *part = QM_TRY(NRA_duplicate_rect(*record, region->area())).release()->handle();
    return int32_t{QM_REGION_PART_MADE};
}

/// A failure leaves its record on the stack and gives no part.
int32_t region_part_outcome(HQUIL image, HQUIL* part) {
    const Result<int32_t> outcome = duplicate_region_part(image, part);
    return outcome.ok() ? outcome.value() : int32_t{QM_REGION_PART_NONE};
}

Status merge_masked(HQUIL image, HQUIL part) {
    image_record* target = QM_TRY(require_handle(image));
    const image_record* source = QM_TRY(require_handle(part));
    // Looks at the mask only, not at the switch: a region that is turned off is still merged, and
    // without a valid mask nothing is done and the call succeeds.
    if (!region_mask(target->region)) return {};

    const auto region = QM_TRY(placed_region::of(*target));
    return region ? region->copy(region_side::inside, source->pixels, target->pixels) : fail(QM_ERR_SIZES_DIFFER);
}

}  // namespace

QM_API int32_t QM_CALL _Image_duplicate_NRA_rect(HQUIL image, HQUIL* part) {
    return guarded(int32_t{QM_REGION_PART_NONE}, [&] { return region_part_outcome(image, part); });
}

QM_API int32_t QM_CALL QPr_ROI_Merge_Masked(HQUIL image, HQUIL part) {
    return unframed([&] { return merge_masked(image, part); });
}

}  // namespace qm
