// Paste: an image from what the clipboard holds, which any application may have put there and is checked as such.
#include "clipboard/clipboard.hpp"

#include "core/modules.hpp"
#include "formats/bmp/packed.hpp"
#include "image/display_options.hpp"
#include "pipeline/device_bitmap_import.hpp"
#include "pipeline/file_info.hpp"
#include "pipeline/load.hpp"
#include "quillmark/clipboard.h"

namespace qm {
namespace {

// Gives one error code to whatever the clipboard's content fails on, with up to two numbers as
// detail, such as the size claimed and the size held.
Status unreadable(error_value first = 0, error_value second = 0) { return fail(QM_ERR_CLIPBOARD_OPEN, first, second); }

/// The bytes that a device-independent bitmap with this header takes; nothing for a header that none can have.
std::optional<uint64_t> dib_block_size(const bitmap_header& header) {
    // Rows stored from the top down have a negative height. Widening before std::abs keeps even
    // INT32_MIN defined: it gives 2147483648 rows, which a signed 32-bit value could not hold.
    const int64_t rows = std::abs(int64_t{header.height});
    if (header.header_size != sizeof(bitmap_header) || header.width < 1 || rows < 1) return std::nullopt;
    if (!is_supported_depth(header.bits)) return std::nullopt;

    const bool is_deep = header.bits == 16 || header.bits == 32;
    // A count of 0, or one above max_indexed_colors, falls back to palette_entries() for the
    // depth; with 8 bits and colors_used 16, just 16 entries are counted. The pixels start behind
    // them, so this count shifts everything that follows.
    const uint32_t colors = header.colors_used >= 1 && header.colors_used <= max_indexed_colors
                                ? header.colors_used
                                : palette_entries(header.bits);
    uint64_t size = sizeof(bitmap_header) + uint64_t{colors} * sizeof(palette_entry);
    switch (header.storage) {
        case DIB_plain: return size + row_stride(header.width, header.bits) * rows;
        case DIB_bit_fields:
            if (!is_deep) return std::nullopt;
            // The masks take room of their own, on top of the header and the colours counted
            // above.
            return size + sizeof(color_masks) + row_stride(header.width, header.bits) * rows;
        case DIB_rle8:
        case DIB_rle4:
            // Coded rows end where their image size says; the decoder stops at the end of the block.
            if (header.bits != (header.storage == DIB_rle8 ? 8 : 4) || header.image_size == 0) return std::nullopt;
            return size + header.image_size;
        default: return std::nullopt;
    }
}

/// The file within a block of the private format for 16-bit grey, which the display table follows.
Result<const_bytes> gray16_file_of(const_bytes block) {
    if (block.size() < gray16_file_offset) return unreadable(block.size());
    const uint32_t file_size = load_le<uint32_t>(&block[gray16_size_offset]);
    // The file size is the block's own claim. Adding in 64 bits keeps a claim near UINT32_MAX from
    // wrapping round to a small sum and passing. Counting QM_LUT16_SIZE here is what lets
    // gray16_block_load take the table from the end of the file without a check of its own.
    if (gray16_file_offset + uint64_t{file_size} + QM_LUT16_SIZE > block.size()) {
        return unreadable(file_size, block.size());
    }
    return block.subspan(gray16_file_offset, file_size);
}

Result<owned_image> gray16_block_load(const_bytes block) {
    const const_bytes file = QM_TRY(gray16_file_of(block));
    auto loaded = iQM_load(file);
    if (loaded.failed()) return unreadable();
    owned_image image = std::move(loaded).value();
    QM_TRY(gray16_table_set(*image, std::to_address(file.end())));
    return image;
}

// The room for the display table is checked here too, although the table is not used, so a block
// too short for pasting gets no dimensions either.
Result<page_summary> gray16_block_describe(const_bytes block) {
    const auto summary = iQM_info_get(QM_TRY(gray16_file_of(block)));
    return summary.ok() ? summary : unreadable();
}

Result<owned_image> bitmap_paste() {
    // This object lives until the function returns, so the import is done with the bitmap and
    // palette handles before it is destroyed.
    const open_clipboard clipboard;
    if (!clipboard.is_open()) return unreadable();
    void* pixels = clipboard.bitmap();
    if (!pixels) return unreadable();
    auto imported =
        OS_dspl_DDB_import(nullptr, static_cast<QM_HBITMAP>(pixels), static_cast<QM_HPALETTE>(clipboard.palette()));
    // A conditional expression does not move a named result by itself, so the move is written out.
    return imported.ok() ? std::move(imported) : unreadable();
}

/// The id of the private format for 16-bit grey when it can be pasted: only a module that supplies 16-bit grey lets
/// the library read it back.
uint32_t pasteable_gray16_format() { return ext_supports_gray16() ? held_private_format(gray16_format_name) : 0; }

struct clipboard_dimensions {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;
};

// Looks through the formats in the same order as iQM_clipboard_paste, so that the size reported
// belongs to the image that a paste would fetch. The order has to change in both places together.
Result<clipboard_dimensions> iQM_clipboard_dimensions() {
    if (!OS_clipboard_image_available()) return fail(QM_ERR_CLIPBOARD_EMPTY);
    if (const uint32_t format = pasteable_gray16_format()) {
        const page_summary summary = QM_TRY(with_clipboard_data(format, gray16_block_describe));
        return clipboard_dimensions{summary.header.width, summary.header.height, summary.header.bits};
    }
    if (OS_clipboard_DIB_available()) {
        return with_clipboard_data(clipboard_DIB, [](const_bytes block) -> Result<clipboard_dimensions> {
            bitmap_header header;
            if (block.size() < sizeof header) return unreadable(block.size());
            // Copied out, since nothing here promises that the block is aligned for a
            // bitmap_header. Only the header is read; whether palette and pixels fit is for
            // dib_block_load to check.
            std::memcpy(&header, block.data(), sizeof header);
            if (header.header_size < sizeof header) return unreadable(header.header_size);
            return clipboard_dimensions{header.width, header.height, header.bits};
        });
    }

    const open_clipboard clipboard;
    if (!clipboard.is_open()) return unreadable();
    const auto description = OS_bitmap_info_get(clipboard.bitmap());
    if (!description) return unreadable();
    return clipboard_dimensions{description->width, description->height, description->bits};
}

Status write_clipboard_dimensions(int32_t* width, int32_t* height, int32_t* bits) {
    // A failure returns here, before any of the three outputs is written.
    const clipboard_dimensions found = QM_TRY(iQM_clipboard_dimensions());
    write_optional(width, found.width);
    write_optional(height, found.height);
    write_optional(bits, found.bits);
    return {};
}

}  // namespace

// The result 0 covers both a name that could not be registered and a format that the clipboard
// does not hold now, so a caller tests one value and then uses it as the id.
uint32_t held_private_format(const char* name) {
    const uint32_t format = OS_clipboard_format_register(name);
    return format != 0 && OS_clipboard_format_available(format) ? format : 0;
}

Result<owned_image> dib_block_load(const_bytes block) {
    bitmap_header header;
    if (block.size() < sizeof header) return unreadable(block.size());
    std::memcpy(&header, block.data(), sizeof header);
    const auto size = dib_block_size(header);
    if (!size) return unreadable(header.header_size, header.storage);
    // A shorter block is refused before the loader sees it, while a longer one is accepted and its
    // surplus cut off below. As the size is at most block.size() from here on, the cast to size_t
    // loses nothing.
    if (*size > block.size()) return unreadable(*size, block.size());

    auto loaded = iQM_load(block.first(static_cast<size_t>(*size)));
    return loaded.ok() ? std::move(loaded) : unreadable();
}

// The first format found decides: if its data turns out to be unreadable, that error is returned
// and the next format is not tried.
Result<owned_image> iQM_clipboard_paste() {
    if (!OS_clipboard_image_available()) return fail(QM_ERR_CLIPBOARD_EMPTY);
    if (const uint32_t format = pasteable_gray16_format()) return with_clipboard_data(format, gray16_block_load);
    if (OS_clipboard_DIB_available()) return with_clipboard_data(clipboard_DIB, dib_block_load);
    return bitmap_paste();
}

QM_API int32_t QM_CALL QM_clipboard_paste_available(int32_t* available) {
    return framed([&] { return write_required(available, OS_clipboard_image_available()); });
}

QM_API int32_t QM_CALL QM_clipboard_dimensions(int32_t* width, int32_t* height, int32_t* bits) {
    return framed([&] { return write_clipboard_dimensions(width, height, bits); });
}

}  // namespace qm
