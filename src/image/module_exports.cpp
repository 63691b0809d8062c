// The image record as add-on modules see it.
#include <functional>

#include "image/image.hpp"
#include "quillmark/module/bitmap.h"

namespace qm {
namespace {

/// `get` of the record behind a handle, or 0 when there is none.
auto from_record(HQUIL handle, auto get) {
    // The empty result takes the type that `get` returns, so a missing record reads as 0, false or
    // a null pointer. Callers cannot tell it from a stored value of the same kind.
    image_record* record = find_record(handle);
    return record ? get(*record) : decltype(get(*record)){};
}

// Works as from_record does, but looks the handle up with find_image and hands over the bitmap.
// Several getters below dereference block() inside `get` without a test, so they rely on
// find_image giving only images that hold a bitmap.
auto from_pixels(HQUIL handle, auto get) {
    const image_record* image = find_image(handle);
    return image ? get(image->pixels) : decltype(get(image->pixels)){};
}

bitmap_header* block_of(HQUIL handle) { return from_pixels(handle, std::mem_fn(&bitmap::block)); }

/// `get` of the block behind a handle, or 0 when there is none.
uint32_t from_block(HQUIL handle, auto get) {
    const bitmap_header* block = block_of(handle);
    return block ? static_cast<uint32_t>(get(*block)) : 0;
}

/// A new block that waits in the image's tag until the module binds or frees it.
bitmap_header* allocate_block(HQUIL handle, bitmap_header header, const palette_entry* palette) {
    // find_record is enough here, because the image needs no bitmap yet. The new block is not
    // bound to it either: image->pixels stays as it was until bind_block runs.
    const image_record* image = find_record(handle);
    if (!image) return nullptr;

    // A module may count on room for the packed rows, also in a block for run lists.
    const bool is_for_runs = header.bits == 1 && header.storage == QM_STORAGE_RUNS;
    if (is_for_runs) header.storage = QM_STORAGE_PLAIN;

    // The count comes from the depth and the storage form, not from the caller, so a palette that
    // is passed must have at least this many entries. Without a palette the span is empty.
    const size_t entries = palette ? palette_entries(header.bits, header.storage) : 0;
    Result<bitmap> created = image->new_bitmap(header, {palette, entries});
    if (created.failed()) return nullptr;

    // `created` would free the block at the end of this function. Releasing it to the tag lets the
    // bare pointer outlive it.
    bitmap_header* block = created.value().release_to(image->tag);
    if (!block) fail(QM_ERR_NO_MEMORY).ignore();
    // The run-list mark goes on only after the room was measured as plain. A row wider than
    // runs_row::max_width keeps QM_STORAGE_PLAIN, so a module must read the storage form from the
    // block it gets, not from the one it asked for.
    if (block && is_for_runs && block->width <= runs_row::max_width) block->storage = QM_STORAGE_RUNS;
    return block;
}

// Makes `block` the image's bitmap. With `keep_previous` the old block is first released to the
// image's tag, where the module can still use it and must free it; otherwise it is left to
// replace_bitmap.
Status bind_block(image_record& image, bitmap_header* block, bool keep_previous) {
    QM_TRY(require(block));
    if (block == image.pixels.block()) {
        // The module may have rewritten the header, but run lists must keep their table.
        if (image.pixels.has_runs() && block->storage == QM_STORAGE_RUNS) return {};
        // The image already owns this very block. Releasing it first keeps the old bitmap from
        // freeing the memory that is adopted again below.
        keep_previous = true;
    }
    // Checked before anything is released, so a bad header leaves the image with the bitmap it
    // had.
    QM_TRY(check_header(*block));
    if (keep_previous && image.pixels && !image.pixels.release_to(image.tag)) return fail(QM_ERR_NO_MEMORY);

    // Both tags are the same, so this serves as a test of whether the block was allocated under
    // the image's tag. A block from elsewhere is adopted under mem_tag::none instead.
    const bool is_in_tag = mem_retag(image.tag, block, image.tag);
    image.replace_bitmap(QM_TRY(bitmap::adopt(block, is_in_tag ? image.tag : mem_tag::none)));
    return {};
}

}  // namespace

// On success the record is released from its owner, so it outlives this call and the module holds
// it through the handle. A failure gives null.
QM_API HQUIL QM_CALL QPb_image_alloc(uint32_t tag) {
    Result<owned_image> image = allocate_image(mem_tag{tag});
    return image.ok() ? image.value().release()->handle() : nullptr;
}

QM_API QM_DIB_header* QM_CALL QPb_DIB_alloc(HQUIL image, const QM_DIB_header* header, const QM_palette_entry* palette) {
    if (require(header).failed()) return nullptr;
    bitmap_header wanted = *header;
    // One-bit images ask for run lists whatever the caller's header says. The change is made in a
    // copy, so the caller's header stays as it was.
    if (wanted.bits == 1) wanted.storage = QM_STORAGE_RUNS;
    return allocate_block(image, wanted, palette);
}

QM_API QM_DIB_header* QM_CALL QPb_IP_allocate_dest_DIB(HQUIL image, const QM_palette_entry* palette, int32_t width,
                                                       int32_t height, int32_t bits, uint32_t storage,
                                                       int32_t x_resolution, int32_t y_resolution) {
    // The storage form is passed on as given, so one-bit rows can stay plain here, unlike in
    // QPb_DIB_alloc. Despite the image argument the block is unbound until QPb_IP_replace_DIB or
    // QPb_image_associate takes it.
    return allocate_block(image, DIB_init(width, height, bits, storage, x_resolution, y_resolution), palette);
}

namespace {

/// A block the image holds is dropped with the image's bitmap; any other was allocated under the image's tag.
void free_block(QM_DIB_header* block, HQUIL image) {
    image_record* record = find_record(image);
    if (!record) return;
    if (block == record->pixels.block()) {
        // The bitmap owns its block, so it is emptied rather than its memory freed directly, which
        // would leave it pointing at freed memory. The record itself lives on without pixels.
        record->pixels = {};
    } else {
        mem_free(record->tag, block);
    }
}

// The old block moves to the tag and is not freed, so the module has to pass it to QPb_DIB_free.
// The new one is bound before initialize() runs, and a 0 from that call does not undo the binding
// here.
int32_t associate_block(image_record& record, QM_DIB_header* block, int32_t initialize) {
    if (bind_block(record, block, true).failed()) return 0;
    return initialize ? record.initialize() : 1;
}

}  // namespace

QM_API int32_t QM_CALL QPb_DIB_free(QM_DIB_header* block, HQUIL image) {
    return unframed([&] { free_block(block, image); });
}

QM_API int32_t QM_CALL QPb_image_associate(QM_DIB_header* block, HQUIL image, int32_t initialize) {
    return from_record(image, [&](image_record& record) { return associate_block(record, block, initialize); });
}

// Passes false for `keep_previous`, so a module must not count on the old block after this call,
// as it may after QPb_image_associate. Handing in the image's current block is allowed. The handle
// comes first here, but second in QPb_image_associate and QPb_DIB_free.
QM_API int32_t QM_CALL QPb_IP_replace_DIB(HQUIL image, QM_DIB_header* block) {
    return unframed(
        [&] { return from_record(image, [&](image_record& record) { return bind_block(record, block, false); }); });
}

// The lock is a flag, not a count: a first call returns 1, a second 0, and a single unlock then
// clears it. A 0 can also mean that there is no such image.
QM_API int32_t QM_CALL QPb_image_lock(HQUIL image) {
    return from_record(image, [](image_record& record) { return !std::exchange(record.is_locked, true); });
}

// Returns 1 only if the image was locked until now, so a second unlock in a row gives 0.
QM_API int32_t QM_CALL QPb_image_unlock(HQUIL image) {
    return from_record(image, [](image_record& record) { return std::exchange(record.is_locked, false); });
}

// The image still owns the block. A module that rewrites the header in place can pass the same
// pointer to QPb_IP_replace_DIB, which checks the header again unless the block still holds run
// lists.
QM_API QM_DIB_header* QM_CALL QPb_DIB_pointer_get(HQUIL image) { return block_of(image); }

QM_API uint8_t* QM_CALL QPb_image_pointer_get(HQUIL image) {
    // With no image the span is empty and its data() is null.
    return from_pixels(image, std::mem_fn(&bitmap::rows)).data();
}

QM_API QM_palette_entry* QM_CALL QPb_palette_pointer_get(HQUIL image) {
    const palette_span palette = from_pixels(image, std::mem_fn(&bitmap::palette));
    // An empty span may still carry an address, so an image without a palette is turned into null
    // explicitly.
    return palette.empty() ? nullptr : palette.data();
}

QM_API int32_t QM_CALL QPb_width_get(HQUIL image) { return from_pixels(image, std::mem_fn(&bitmap::width)); }

QM_API int32_t QM_CALL QPb_height_get(HQUIL image) { return from_pixels(image, std::mem_fn(&bitmap::height)); }

QM_API int32_t QM_CALL QPb_bits_per_pixel_get(HQUIL image) { return from_pixels(image, std::mem_fn(&bitmap::bits)); }

QM_API uint32_t QM_CALL QPb_bytes_per_raster_get(HQUIL image) {
    // Computed from width and depth for a single packed row, so a run-list image also reports its
    // packed row length and not what its runs take up.
    return from_block(image, [](const bitmap_header& block) { return packed_rows_size(block.width, 1, block.bits); });
}

QM_API uint32_t QM_CALL QPb_palette_entries_get(HQUIL image) {
    return from_block(image, [](const bitmap_header& block) { return palette_entries(block.bits, block.storage); });
}

QM_API uint32_t QM_CALL QPb_palette_size_get(HQUIL image) {
    return from_block(image, [](const bitmap_header& block) {
        return palette_entries(block.bits, block.storage) * sizeof(palette_entry);
    });
}

QM_API uint32_t QM_CALL QPb_header_size_get(HQUIL image) {
    return from_pixels(image, [](const bitmap& pixels) { return pixels.block()->header_size; });
}

QM_API uint32_t QM_CALL QPb_image_size_get(HQUIL image) {
    // Counts the bytes of the rows as the bitmap exposes them, whereas QPb_DIB_size_get computes
    // the size of a plain block from the dimensions alone.
    return from_pixels(image, [](const bitmap& pixels) { return static_cast<uint32_t>(pixels.rows().size()); });
}

QM_API uint32_t QM_CALL QPb_unpacked_bytes_per_raster_get(HQUIL image) {
    return from_pixels(image, [](const bitmap& pixels) { return unpacked_row_size(pixels.width(), pixels.bits()); });
}

QM_API uint32_t QM_CALL QPb_unpacked_image_size_get(HQUIL image) {
    return from_pixels(image, [](const bitmap& pixels) {
        return unpacked_image_size(pixels.width(), pixels.height(), pixels.bits());
    });
}

QM_API uint32_t QM_CALL QPb_DIB_size_get(HQUIL image) {
    return from_pixels(
        image, [](const bitmap& pixels) { return plain_block_size(pixels.width(), pixels.height(), pixels.bits()); });
}

QM_API int32_t QM_CALL QPb_compatible(HQUIL a, HQUIL b) {
    const bitmap_header* first = block_of(a);
    const bitmap_header* second = block_of(b);
    // Storage form, palette and resolution are not compared, so a run-list image can match a plain
    // one. A handle without a bitmap matches nothing, not even itself.
    return first && second && first->width == second->width && first->height == second->height &&
           first->bits == second->bits;
}

QM_API void QM_CALL QPb_image_info_type_set(HQUIL image, int32_t type) {
    if (image_record* record = find_record(image)) record->info.type = type;
}

QM_API int32_t QM_CALL QPb_image_info_type_get(HQUIL image) {
    return from_record(image, [](const image_record& record) { return record.info.type; });
}

QM_API void QM_CALL QPb_image_info_set(HQUIL image, void* info) {
    // Only the pointer is stored; the data behind it is not copied and must stay alive as long as
    // it is read back.
    if (image_record* record = find_record(image)) record->info.data = info;
}

QM_API void* QM_CALL QPb_image_info_get(HQUIL image) {
    return from_record(image, [](const image_record& record) { return record.info.data; });
}

QM_API void QM_CALL QPb_image_info_mem_tag_set(HQUIL image, uint32_t tag) {
    if (image_record* record = find_record(image)) record->set_info_tag(mem_tag{tag});
}

QM_API uint32_t QM_CALL QPb_image_info_mem_tag_get(HQUIL image) {
    return from_record(image, [](const image_record& record) { return static_cast<uint32_t>(record.info.tag); });
}

QM_API void* QM_CALL QPb_hook_data_pntr_get(HQUIL image) {
    // The pointer leads into storage held by the record, so it must not be used after the image is
    // gone.
    return from_record(image, [](image_record& record) { return record.hook_data.data(); });
}

// Reports 1 for any handle, even null, and touches nothing.
QM_API int32_t QM_CALL QPb_logical_palette_update(HQUIL /*image*/) { return 1; }

QM_API void QM_CALL QPr_NRA_get(HQUIL image, QM_NRA_record* region) {
    // Without a record `region` is left unwritten, so the caller should fill it beforehand. A null
    // `region` is accepted.
    if (const image_record* record = find_record(image)) write_optional(region, record->region);
}

QM_API void QM_CALL QPr_NRA_set(HQUIL image, const QM_NRA_record* region) {
    image_record* record = find_record(image);
    // Storing a region does not switch it on; that is the separate flag set by QPr_NRA_flag_set.
    if (record && region) record->region = *region;
}

QM_API int32_t QM_CALL QPr_NRA_flag_get(HQUIL image) {
    return from_record(image, [](const image_record& record) { return record.is_region_on; });
}

QM_API void QM_CALL QPr_NRA_flag_set(HQUIL image, int32_t enabled) {
    if (image_record* record = find_record(image)) record->is_region_on = enabled;
}

}  // namespace qm
