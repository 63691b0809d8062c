// Copy and cut: a rectangle of an image as a device-independent bitmap that any application can paste, and 16-bit grey
// beside its 8-bit rendering in a format of the library's own.
#include "clipboard/clipboard.hpp"

#include "core/settings.hpp"
#include "formats/frame/color_masks.hpp"
#include "image/display_options.hpp"
#include "pipeline/save.hpp"
#include "process/access/segments.hpp"
#include "process/colour/models.hpp"
#include "process/geometry/crop.hpp"

namespace qm {
namespace {

/// What a pixel becomes on the clipboard, whose bitmaps know no storage codes of the library's own.
enum class pixel_change { none, inks_to_color, fields_to_color, lookup_to_gray };

// The depth a bitmap has on the clipboard and the conversion its pixels need to get there; the two
// are chosen together, since the header, the palette and the row loop all depend on both.
struct clipboard_form {
    int32_t bits;
    pixel_change change;
};

// The storage code decides, not the depth: a plain 32-bit image stays at 32 bits, while CMYK and
// bit fields of the same depth shrink to 24. Run lists need no conversion here because the row
// reader already delivers them packed.
clipboard_form clipboard_form_of(const bitmap_view& pixels) {
    switch (pixels.storage()) {
        case QM_STORAGE_CMYK: return {24, pixel_change::inks_to_color};
        case QM_STORAGE_BIT_FIELDS: return {24, pixel_change::fields_to_color};
        case QM_STORAGE_GRAY16_LUT: return {8, pixel_change::lookup_to_gray};
        case QM_STORAGE_RUNS: return {1, pixel_change::none};
        default: return {pixels.bits(), pixel_change::none};
    }
}

// Reads four bytes and writes three per pixel, so pixel 2 comes from byte 8 and lands at byte 6.
void inks_to_color(const_bytes inks, bytes row, size_t width) {
    for (size_t x = 0; x < width; ++x) {
        CMYK_pixel pixel;
        std::memcpy(pixel.data(), &inks[4 * x], pixel.size());
        const color shown = color_CMYK_to_RGB(pixel);
        std::memcpy(&row[3 * x], &shown, sizeof shown);
    }
}

// The depth is tested once per row, outside the pixel loop, and settles whether a pixel is loaded
// as two bytes or four before the masks split it.
void fields_to_color(const bitmap_view& pixels, const_bytes fields, bytes row, size_t width) {
    const std::span masks = pixels.masks();
    const color_masks split{masks[0], masks[1], masks[2]};
    if (pixels.bits() == 16) {
        spread_pixels(width, split, row.data(), [&](size_t x) { return load_le<uint16_t>(&fields[2 * x]); });
    } else {
        spread_pixels(width, split, row.data(), [&](size_t x) { return load_le<uint32_t>(&fields[4 * x]); });
    }
}

// Each 16-bit value indexes the palette directly, so the palette must have all 65,536 entries. The
// luminance written is itself an index into the grey ramp that the caller stores as the new
// palette.
void lookup_to_gray(const bitmap_view& pixels, const_bytes values, bytes row, size_t width) {
    const palette_span lookup = pixels.palette();
    for (size_t x = 0; x < width; ++x)
        row[x] = color_luminance_get(color_of(lookup[load_le<uint16_t>(&values[2 * x])]));
}

/// The header of the bitmap: the image's, with its resolution, for the new size and depth.
bitmap_header clipboard_header(const bitmap_view& pixels, const rect& area, int32_t bits) {
    // Starting from a copy keeps the resolution; the fields that describe size and layout are then
    // replaced.
    bitmap_header header = *pixels.block();
    header.header_size = sizeof(bitmap_header);
    header.width = rect_width(area);
    header.height = rect_height(area);
    header.planes = 1;
    header.bits = static_cast<uint16_t>(bits);
    // Plain storage has no colour masks, so the palette can follow the header directly.
    header.storage = QM_STORAGE_PLAIN;
    // Counts padded rows: 10 pixels at 24 bits take 30 bytes, padded to 32, so 5 rows make 160.
    header.image_size = packed_rows_size(header.width, header.height, bits);
    // The palette that follows is always complete.
    header.colors_used = 0;
    return header;
}

Status add_gray16(clipboard_content& content, image_record& image, const rect& area);

}  // namespace

Result<bytes> clipboard_content::add(uint32_t format, size_t size) {
    auto block = clipboard_block::allocate(size);
    if (!block) return fail(QM_ERR_NO_MEMORY, size);
    // The block moves into the list before its bytes are handed out, so the caller fills memory
    // that the content already owns.
    blocks_.emplace_back(format, std::move(*block));
    return blocks_.back().second.data();
}

// Blocks are allocated and filled beforehand, so a failed allocation or conversion is reported
// before the old clipboard content is emptied. They are set in the order in which they were added.
Status clipboard_content::publish() {
    const open_clipboard clipboard;
    if (!clipboard.is_open()) return fail(QM_ERR_CLIPBOARD_OPEN);
    if (!clipboard.empty()) return fail(QM_ERR_CLIPBOARD_PUT);
    for (auto& [format, block] : blocks_) {
        if (!clipboard.set(format, block)) return fail(QM_ERR_CLIPBOARD_PUT, format);
    }
    return {};
}

// Clips instead of refusing: on an image 100 pixels wide, an area from column 90 to 120 becomes 90
// to 99, as both edges are included. An area wholly outside is an error.
Result<rect> copied_area(const bitmap_view& pixels, const rect* area) {
    const auto inside = rect_overlap(area ? *area : bounds_of(pixels), bounds_of(pixels));
    if (!inside) return area ? fail(QM_ERR_RECTANGLE, area->left, area->top) : fail(QM_ERR_RECTANGLE);
    return *inside;
}

/// The rectangle of a bitmap as a device-independent bitmap under a format, its rows from the bottom.
Status clipboard_content_add_DIB(clipboard_content& content, uint32_t format, const bitmap& pixels, const rect& area) {
    const clipboard_form form = clipboard_form_of(pixels);
    const bitmap_header header = clipboard_header(pixels, area, form.bits);
    // A named local, because the palette span below may point into it until the copy is done.
    const palette_table gray = gray_ramp();
    const const_palette_span palette = form.change == pixel_change::lookup_to_gray ? const_palette_span(gray)
                                       : form.bits <= max_indexed_bits             ? pixels.palette()
                                                                                   : const_palette_span();
    // Computed in 64 bits and checked against the limit before the narrowing to size_t. With 8
    // bits per pixel the rows start at 40 + 256 * 4 = 1064.
    const uint64_t size = rows_offset(header) + uint64_t{header.image_size};
    if (size > max_block_size) return fail(QM_ERR_NO_MEMORY, size);

    const bytes block = QM_TRY(content.add(format, static_cast<size_t>(size)));
    // Holds one source row before conversion; the full stride suffices for any part of a row. If
    // this fails, the unfilled block stays in the content, so after an error the caller must not
    // publish it.
    auto scratch = QM_TRY(buffer<uint8_t>::create(pixels.stride()));
    std::memcpy(block.data(), &header, sizeof header);
    std::memcpy(block.data() + sizeof header, palette.data(), palette.size_bytes());

    const bytes rows = block.subspan(static_cast<size_t>(rows_offset(header)));
    const auto stride = static_cast<size_t>(row_stride(header.width, header.bits));
    const auto width = static_cast<size_t>(header.width);
    for (int32_t y = 0; y < header.height; ++y) {
        // Row 0 is the top of the area but goes last in the block: with a height of 5 it is
        // written at 4 * stride.
        const bytes row = rows.subspan((header.height - 1 - y) * stride, stride);
        const row_segment segment = segment_of(area, y);
        if (form.change == pixel_change::none) {
            DIB_row_segment_get_packed(pixels, segment, row);
            continue;
        }
        DIB_row_segment_get_packed(pixels, segment, scratch);
        switch (form.change) {
            case pixel_change::inks_to_color: inks_to_color(scratch, row, width); break;
            case pixel_change::fields_to_color: fields_to_color(pixels, scratch, row, width); break;
            case pixel_change::lookup_to_gray: lookup_to_gray(pixels, scratch, row, width); break;
            // Not reached, as such rows were finished above; it keeps the switch complete.
            case pixel_change::none: break;
        }
    }
    return {};
}

Status clipboard_content_add_image(clipboard_content& content, image_record& image, const rect& area) {
    // Grey with a look-up palette has its own storage code and takes the ordinary path below, so
    // it needs no hook.
    if (image.pixels.storage() == QM_STORAGE_GRAY16) return add_gray16(content, image, area);
    return clipboard_content_add_DIB(content, clipboard_DIB, image.pixels, area);
}

namespace {

/// The rendering that other applications see, which the hook makes and the library deletes.
Status add_gray16_rendering(clipboard_content& content, const image_record& image, const rect& area, bool is_whole) {
    const auto render = hook<QM_clipboard_render_hook>(QM_HOOK_CLIPBOARD_COPY);
    if (!render) return fail(QM_ERR_MODULE_MISSING, QM_HOOK_CLIPBOARD_COPY);

    HQUIL made = nullptr;
    // Success is judged by the handle alone, which therefore starts as null. A null area tells the
    // hook to render the whole image.
    render(image.handle(), is_whole ? nullptr : &area, &made);
    image_record* rendering = find_image(made);
    // The source itself is refused as a result, because the owner below would delete it.
    if (!rendering || rendering == &image) return fail(QM_ERR_CLIPBOARD_PUT, QM_HOOK_CLIPBOARD_COPY);
    const owned_image owned(rendering);
    // The hook has already applied the area, so the rendering is taken whole.
    return clipboard_content_add_DIB(content, clipboard_DIB, owned->pixels, bounds_of(owned->pixels));
}

Status add_gray16(clipboard_content& content, image_record& image, const rect& area) {
    const bool is_whole = area == bounds_of(image.pixels);
    QM_TRY(add_gray16_rendering(content, image, area, is_whole));

    owned_image part;
    // Cropping works in place, so a partial copy is cut from a duplicate and the source stays as
    // it is.
    if (!is_whole) {
        part = QM_TRY(iQM_image_duplicate(image));
        QM_TRY(iQM_IP_crop(*part, &area));
    }
    image_record& saved = part ? *part : image;
    const uint32_t file_format = image.info.type == QM_INFO_GRAY16 ? QM_FORMAT_GRAY16 : QM_FORMAT_TIFF;
    // The block cannot grow later, so the file's size is needed before the file is written. For a
    // file of 1000 bytes, the table starts at 40 + 1000 = 1040.
    const uint32_t file_size = QM_TRY(iQM_save_file_size_calc(saved, file_format));
    const uint64_t size = gray16_file_offset + uint64_t{file_size} + QM_LUT16_SIZE;
    if (size > max_block_size) return fail(QM_ERR_NO_MEMORY, size);

    const uint32_t format = OS_clipboard_format_register(gray16_format_name);
    if (format == 0) return fail(QM_ERR_CLIPBOARD_PUT);
    const bytes block = QM_TRY(content.add(format, static_cast<size_t>(size)));
    store_le<uint32_t>(&block[gray16_size_offset], file_size);

    uint32_t used = 0;
    QM_TRY(iQM_save_mem(saved, block.subspan(gray16_file_offset, file_size), used, {.format = file_format, .page = 1}));
    // The table's position follows from the stored size, so a file of another length would leave
    // the two in disagreement.
    if (used != file_size) return fail(QM_ERR_CLIPBOARD_PUT, used, file_size);

    const const_bytes table = QM_TRY(gray16_table_get(image));
    std::ranges::copy(table, block.begin() + static_cast<ptrdiff_t>(gray16_file_offset + file_size));
    return {};
}

}  // namespace

Status iQM_clipboard_copy(image_record& image, const rect* area) {
    const rect copied = QM_TRY(copied_area(image.pixels, area));
    clipboard_content content;
    QM_TRY(clipboard_content_add_image(content, image, copied));
    return content.publish();
}

Status iQM_clipboard_cut(image_record& image, const rect* area, uint32_t fill) {
    const rect copied = QM_TRY(copied_area(image.pixels, area));
    // Copying comes first: if it fails, the function returns before any pixel is filled.
    QM_TRY(iQM_clipboard_copy(image, &copied));
    return with_packed_rows(image, [&] {
        for (int32_t y = copied.top; y <= copied.bottom; ++y) {
            // Segments count rows from the top of the area, hence the subtraction: with a top of
            // 20, image row 23 is segment row 3.
            DIB_row_segment_fill(image.pixels, segment_of(copied, y - copied.top), fill);
        }
        return Status();
    });
}

}  // namespace qm
