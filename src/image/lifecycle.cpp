// Making, importing, exporting, duplicating and deleting images.
#include "image/lifecycle.hpp"

#include "core/settings.hpp"
#include "os/global_memory.hpp"

namespace qm {
namespace {

// Hands the image's block to the caller and deletes the image. Run lists are converted first, so
// the block has packed rows where the conversion succeeds in producing them.
Result<bitmap_header*> iQM_image_export_DIB(image_record& image) {
    QM_TRY(iQM_IP_convert_runs_to_DIB(image));

    // The deletion hooks must still find a valid image, so it keeps a view of the block that it gives up.
    bitmap view = QM_TRY(bitmap::adopt(image.pixels.block(), mem_tag::none));
    bitmap_header* block = image.pixels.release_to_caller();
    if (block) {
        // The caller now owns the block. The view, adopted under no tag, lets the handle pass
        // find_image() while the hooks run.
        image.replace_bitmap(std::move(view));
    } else {
        // The block could not be handed over, so the caller gets a copy in global memory.
        const const_bytes source = image.pixels.block_bytes();
        block = static_cast<bitmap_header*>(OS_global_alloc(source.size(), false));
        // Returning before the deletion leaves the caller with a valid image.
        if (!block) return fail(QM_ERR_NO_MEMORY, source.size());
        std::memcpy(block, source.data(), source.size());
    }
    // Must come after the copy, whose source lies in the image.
    iQM_image_delete(image);
    return block;
}

}  // namespace

Result<owned_image> create_blank_image(int32_t width, int32_t height, int32_t bits, uint32_t storage) {
    // Top-down images are refused here, although DIB_init() accepts a negative height.
    if (height < 0) return fail(QM_ERR_OUT_OF_LIMITS, height);
    if (storage != QM_STORAGE_PLAIN && storage != QM_STORAGE_CMYK && storage != QM_STORAGE_GRAY16) {
        return fail(QM_ERR_OPTION, storage);
    }
    // The storage may be allowed and still not fit the depth, as QM_STORAGE_CMYK with 24 bits.
    if (!storage_suits_depth(storage, bits)) return fail(QM_ERR_OUT_OF_LIMITS, bits, storage);
    return make_image(QM_TRY(bitmap::create(DIB_init(width, height, bits, storage))));
}

Result<owned_image> iQM_image_duplicate(const image_record& image) {
    const bitmap& pixels = image.pixels;
    owned_image copy = QM_TRY(make_image(QM_TRY(pixels.bits() == 1 ? pixels.runs_copy() : pixels.copy())));
    // Replaces what make_image() worked out from the header with the record's own value.
    // Orientation and the other attributes are not carried over here.
    copy->resolution = image.resolution;

    const auto duplicated = hook<QM_image_duplicated_hook>(QM_HOOK_GRAY16_DUPLICATED);
    // Called once the copy is complete, so that the hook receives two valid handles.
    if (duplicated && image.info.type == QM_INFO_GRAY16) duplicated(image.handle(), copy->handle());
    return copy;
}

// Takes any value, as find_image() reads a record only after finding its address in the live set.
// It does not clear the error stack.
QM_API int32_t QM_CALL QM_image_is_valid(HQUIL image) { return find_image(image) != nullptr; }

namespace {

/// The output is set to null before anything else is tried.
Status iQM_image_import_DIB(QM_DIB_header* block, HQUIL* image) {
    // This comes before the import, so a failure further on leaves the caller with null and not
    // with an old handle.
    QM_TRY(write_required(image, nullptr));
    QM_TRY(require(block));
    *image = QM_TRY(make_image(QM_TRY(bitmap::import(block)))).release()->handle();
    return {};
}

// If the export fails, `*block` stays null and the image still exists, though its run lists may
// already have been converted.
Status write_exported_block(image_record& image, QM_DIB_header** block) {
    QM_TRY(write_required(block, nullptr));
    *block = QM_TRY(iQM_image_export_DIB(image));
    return {};
}

Status write_duplicate(const image_record& image, HQUIL* copy) {
    QM_TRY(write_required(copy, nullptr));
    *copy = QM_TRY(iQM_image_duplicate(image)).release()->handle();
    return {};
}

// find_record() also reaches a record that has no bitmap yet, which find_image() would reject. An
// unknown handle is passed over in silence.
void delete_if_found(HQUIL image) {
    if (image_record* record = find_record(image)) iQM_image_delete(*record);
}

}  // namespace

QM_API int32_t QM_CALL QM_image_import_DIB(QM_DIB_header* block, HQUIL* image) {
    return framed([&] { return iQM_image_import_DIB(block, image); });
}

QM_API int32_t QM_CALL QM_image_export_DIB(HQUIL image, QM_DIB_header** block) {
    return framed(image, [&](image_record& record) { return write_exported_block(record, block); });
}

QM_API int32_t QM_CALL QM_image_duplicate(HQUIL image, HQUIL* copy) {
    return framed(image, [&](image_record& record) { return write_duplicate(record, copy); });
}

// Clears the error stack first, and gives 0 for a handle without a bound image.
QM_API int32_t QM_CALL QM_image_delete(HQUIL image) { return framed(image, iQM_image_delete); }

// Unlike QM_image_delete(), keeps the errors already on the stack, so it can be used while
// cleaning up after a failure.
QM_API int32_t QM_CALL QPb_iQM_image_delete(HQUIL image) {
    return unframed([&] { delete_if_found(image); });
}

}  // namespace qm
