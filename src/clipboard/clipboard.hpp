// Images on the system clipboard: what copy puts there, what paste takes, and the merge of a paste into an image.
#pragma once

#include <vector>

#include "image/image.hpp"
#include "image/rect.hpp"
#include "os/clipboard.hpp"

namespace qm {

/// The name under which 16-bit grey travels beside its 8-bit rendering.
inline constexpr char gray16_format_name[] = "Quillmark 16g image";

/// Its block: 12 zero bytes, the size S of the file that follows at 40, 24 zero bytes, the file, and the display
/// table.
inline constexpr size_t gray16_size_offset = 12;
inline constexpr size_t gray16_file_offset = 40;

/// The id of a format of the library's own (registered under this name) when the clipboard holds it, else 0.
uint32_t held_private_format(const char* name);

/// The blocks of one copy, which go on the clipboard together or not at all.
class clipboard_content {
public:
    /// QM_ERR_NO_MEMORY when the block cannot be had.
    Result<bytes> add(uint32_t format, size_t size);

    /// Empties the clipboard and puts the blocks there: QM_ERR_CLIPBOARD_OPEN, or QM_ERR_CLIPBOARD_PUT, in which case
    /// the clipboard may have lost its old content.
    Status publish();

private:
    std::vector<std::pair<uint32_t, clipboard_block>> blocks_;
};

/// The rectangle of the image that a copy takes: all of it for null, else the part of `area` within it.
Result<rect> copied_area(const bitmap_view& pixels, const rect* area);

/// Adds what a copy of the area puts on the clipboard. A 16-bit grey image needs QM_HOOK_CLIPBOARD_COPY.
Status clipboard_content_add_image(clipboard_content& content, image_record& image, const rect& area);

/// Adds a rectangle that lies within the bitmap as a device-independent bitmap under a format, without storage codes
/// of the library's own: CMYK and bit fields become 24-bit colour, and 16-bit grey with a look-up palette 8-bit grey.
Status clipboard_content_add_DIB(clipboard_content& content, uint32_t format, const bitmap& pixels, const rect& area);

Status iQM_clipboard_copy(image_record& image, const rect* area);
Status iQM_clipboard_cut(image_record& image, const rect* area, uint32_t fill);

/// QM_ERR_CLIPBOARD_EMPTY when nothing can be pasted.
Result<owned_image> iQM_clipboard_paste();

/// An image from a device-independent bitmap that the clipboard or any other outside party gave: QM_ERR_CLIPBOARD_OPEN
/// unless its block holds all that its header claims.
Result<owned_image> dib_block_load(const_bytes block);

Status iQM_clipboard_paste_merge(image_record& target, int32_t x, int32_t y);

/// Brings a pasted image to the depth of the image that it is merged into.
Status paste_depth_match(image_record& pasted, const image_record& target);

/// Merges a rectangle of a pasted image of the target's depth by a paste operation, 0 being a copy of the indices.
/// `was_bitonal` says that the paste was 1-bit before it was brought to the target's depth.
Status paste_by_operation(image_record& target, image_record& pasted, const rect* area, int32_t x, int32_t y,
                          uint32_t operation, bool was_bitonal);

/// Opens the clipboard and hands `read` the block of a format: QM_ERR_CLIPBOARD_OPEN when it cannot be had.
template <class Read>
auto with_clipboard_data(uint32_t format, Read&& read) -> decltype(read(const_bytes())) {
    const open_clipboard clipboard;
    if (!clipboard.is_open()) return fail(QM_ERR_CLIPBOARD_OPEN);
    const auto data = clipboard.get(format);
    if (!data) return fail(QM_ERR_CLIPBOARD_OPEN, format);
    return read(data->bytes());
}

}  // namespace qm
