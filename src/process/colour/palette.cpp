// The callers' access to the palette of an image.
#include "quillmark/palette.h"

#include "image/image.hpp"
#include "process/colour/models.hpp"
#include "quillmark/module/process.h"

namespace qm {
namespace {

// The span refers to the image's own entries, so writing through it changes the image.
Result<palette_span> palette_of(const image_record& image) {
    const int32_t bits = image.pixels.bits();
    if (bits == 16 || bits == 24) return fail(QM_ERR_NO_PALETTE, bits);
    return image.pixels.palette();
}

// The limit is the size of this image's palette: with 16 entries, index 16 is refused. The pointer
// leads into the image, even from a const record.
Result<palette_entry*> entry_at(const image_record& image, uint32_t index) {
    const palette_span palette = QM_TRY(palette_of(image));
    if (index >= palette.size()) return fail(QM_ERR_OUT_OF_LIMITS, index);
    return &palette[index];
}

/// Either side may be the caller's pointer to the image's own palette.
Status copy_entries(palette_entry* target, const palette_entry* source, size_t count) {
    // An empty palette succeeds before the pointers are looked at, so both may then be null.
    if (count == 0) return {};
    QM_TRY(require(target));
    QM_TRY(require(source));
    // memmove, because the two ranges may overlap when the caller passes the image's own palette.
    std::memmove(target, source, count * sizeof(palette_entry));
    return {};
}

Status read_entry(const image_record& image, color* output, uint32_t index) {
    // The fourth byte of the entry is dropped, as a color has no place for it.
    return write_required(output, color_of(*QM_TRY(entry_at(image, index))));
}

// No count is passed, so the caller's array must have room for as many entries as the image's
// palette holds.
Status iQM_palette_get(const image_record& image, palette_entry* entries) {
    const palette_span palette = QM_TRY(palette_of(image));
    return copy_entries(entries, palette.data(), palette.size());
}

// Reads as many entries as the palette holds and copies their fourth bytes too, unlike
// iQM_palette_entry_set, which sets that byte to 0.
Status iQM_palette_set(image_record& image, const palette_entry* entries) {
    const palette_span palette = QM_TRY(palette_of(image));
    return copy_entries(palette.data(), entries, palette.size());
}

Status iQM_palette_entry_set(image_record& image, const color* input, uint32_t index) {
    // The index is checked before the pointer, so a bad index is the error reported when both are
    // wrong.
    palette_entry* entry = QM_TRY(entry_at(image, index));
    QM_TRY(require(input));
    *entry = entry_of(*input);
    return {};
}

}  // namespace

QM_API int32_t QM_CALL QM_palette_get(HQUIL image, QM_palette_entry* entries) {
    return framed(image, [&](const image_record& record) { return iQM_palette_get(record, entries); });
}

QM_API int32_t QM_CALL QM_palette_set(HQUIL image, const QM_palette_entry* entries) {
    return framed(image, [&](image_record& record) { return iQM_palette_set(record, entries); });
}

QM_API int32_t QM_CALL QM_palette_entry_get(HQUIL image, QM_color* color, uint32_t index) {
    return framed(image, [&](const image_record& record) { return read_entry(record, color, index); });
}

QM_API int32_t QM_CALL iQM_palette_entry_get(HQUIL image, QM_color* color, uint32_t index) {
    return unframed(image, [&](const image_record& record) { return read_entry(record, color, index); });
}

QM_API int32_t QM_CALL QM_palette_entry_set(HQUIL image, const QM_color* color, uint32_t index) {
    return framed(image, [&](image_record& record) { return iQM_palette_entry_set(record, color, index); });
}

}  // namespace qm
