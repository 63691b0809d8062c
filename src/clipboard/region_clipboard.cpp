// The clipboard exports, which honour an image's region: its part under the region travels with the mask, and a paste
// of it changes only the pixels under that mask.
#include "clipboard/clipboard.hpp"

#include "pipeline/load.hpp"
#include "process/region/layer.hpp"
#include "quillmark/clipboard.h"

namespace qm {
namespace {

constexpr char region_format_name[] = "Quillmark NRA";

Result<uint32_t> region_format() {
    const uint32_t format = OS_clipboard_format_register(region_format_name);
    if (format == 0) return fail(QM_ERR_CLIPBOARD_PUT);
    return format;
}

/// The part of the image under the region, and the part of the mask that lies over the image, so that a paste finds
/// the two aligned.
Status region_content_add(clipboard_content& content, const image_record& image, const placed_region& region) {
    const owned_image part = QM_TRY(NRA_duplicate_rect(image, region.area()));
    QM_TRY(clipboard_content_add_image(content, *part, bounds_of(part->pixels)));
    const bitmap* mask = region_mask(image.region);
    if (!mask) return fail(QM_ERR_REGION);
    return clipboard_content_add_DIB(content, QM_TRY(region_format()), *mask, region.mask_window());
}

Status NRA_clipboard_copy(image_record& image, const rect* area) {
    if (!image.is_region_on) return iQM_clipboard_copy(image, area);
    const auto region = QM_TRY(placed_region::of(image));
    if (!region) return {};
    clipboard_content content;
    QM_TRY(region_content_add(content, image, *region));
    return content.publish();
}

Status NRA_clipboard_cut(image_record& image, const rect* area, uint32_t fill) {
    if (!image.is_region_on) return iQM_clipboard_cut(image, area, fill);
    const auto region = QM_TRY(placed_region::of(image));
    if (!region) return {};
    clipboard_content content;
    QM_TRY(region_content_add(content, image, *region));
    QM_TRY(content.publish());
    return region->clear(region_side::inside, image.pixels, region->area().left, region->area().top);
}

/// Gives the pasted image the mask from the clipboard as its region, at (0, 0) and on. A mask that cannot be a region
/// is dropped.
Status region_attach(image_record& pasted, uint32_t format) {
    auto loaded = with_clipboard_data(format, dib_block_load);
    if (loaded.failed()) return fail(QM_ERR_CLIPBOARD_OPEN, format);
    owned_image mask = std::move(loaded).value();
    QM_TRY(iQM_IP_convert_DIB_to_runs(*mask));

    if (!region_mask({0, 0, mask->handle()})) return {};
    // The mask goes to the caller with the image, as every region's does.
    pasted.region = {0, 0, mask.release()->handle()};
    pasted.is_region_on = 1;
    return {};
}

Result<owned_image> NRA_clipboard_paste() {
    const uint32_t format = held_private_format(region_format_name);
    if (format == 0 || !OS_clipboard_image_available()) return iQM_clipboard_paste();
    auto pasted = iQM_clipboard_paste();
    if (pasted.failed()) return fail(QM_ERR_CLIPBOARD_OPEN);
    QM_TRY(region_attach(*pasted.value(), format));
    return pasted;
}

Status iQM_clipboard_paste_available_ex(int32_t* available, int32_t* kind) {
    if (!available) return {};
    QM_TRY(require(kind));
    const bool has_image = OS_clipboard_image_available();
    const bool has_region = held_private_format(region_format_name) != 0;
    *available = has_image || has_region;
    *kind = has_region ? QM_CLIPBOARD_WITH_REGION : has_image ? QM_CLIPBOARD_PLAIN : QM_CLIPBOARD_NOTHING;
    return {};
}

Status iQM_clipboard_paste_merge_ex(image_record& target, int32_t x, int32_t y) {
    int32_t available = 0;
    int32_t kind = QM_CLIPBOARD_NOTHING;
    QM_TRY(iQM_clipboard_paste_available_ex(&available, &kind));
    if (!available) return fail(QM_ERR_CLIPBOARD_EMPTY);
    if (kind == QM_CLIPBOARD_PLAIN) return iQM_clipboard_paste_merge(target, x, y);

    const owned_image pasted = QM_TRY(NRA_clipboard_paste());
    const owned_image mask(find_image(pasted->region.mask));
    const uint32_t operation = target.paste_operation;
    return with_packed_rows(target, [&]() -> Status {
        const bool was_bitonal = pasted->pixels.bits() == 1;
        // A paste that cannot be brought to the target's depth keeps its error, and the merge then refuses the
        // depths that still differ.
        paste_depth_match(*pasted, target).ignore();
        return through_source_region(
            target, *pasted, nullptr, x, y, [&](image_record& work, const rect* area, int32_t left, int32_t top) {
                return paste_by_operation(work, *pasted, area, left, top, operation, was_bitonal);
            });
    });
}

/// The pasted image, with its region where the clipboard holds one, goes to the caller's handle.
Status hand_out_paste(HQUIL& pasted) {
    pasted = QM_TRY(NRA_clipboard_paste()).release()->handle();
    return {};
}

}  // namespace

QM_API int32_t QM_CALL QM_clipboard_copy(HQUIL image, const QM_rect* area) {
    return framed(image, [&](image_record& record) { return NRA_clipboard_copy(record, area); });
}

QM_API int32_t QM_CALL QM_clipboard_cut(HQUIL image, const QM_rect* area, uint32_t fill) {
    return framed(image, [&](image_record& record) { return NRA_clipboard_cut(record, area, fill); });
}

QM_API int32_t QM_CALL QM_clipboard_paste(HQUIL* image) { return framed_load(image, hand_out_paste); }

QM_API int32_t QM_CALL QM_clipboard_paste_available_ex(int32_t* available, int32_t* kind) {
    return framed([&] { return iQM_clipboard_paste_available_ex(available, kind); });
}

QM_API int32_t QM_CALL QM_clipboard_paste_merge_ex(HQUIL image, int32_t x, int32_t y) {
    return framed(image, [&](image_record& target) { return iQM_clipboard_paste_merge_ex(target, x, y); });
}

}  // namespace qm
