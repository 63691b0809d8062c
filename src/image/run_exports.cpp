// Whole-image conversion between packed rows and run lists, and the callers' access to single run lists.
#include "image/image.hpp"

namespace qm {
namespace {

/// The row, counted from the top, that a caller's stored row names.
Result<int32_t> checked_run_row(const bitmap& pixels, int32_t stored_row) {
    if (!pixels.has_runs()) return fail(QM_ERR_COMPRESSION);
    if (stored_row < 0 || stored_row >= pixels.height()) return fail(QM_ERR_ROW_NUMBER, stored_row, pixels.height());
    return pixels.height() - 1 - stored_row;
}

Status iQM_runs_row_get(const bitmap& pixels, int32_t stored_row, uint16_t* count, const uint16_t** entries) {
    const auto words = pixels.runs(QM_TRY(checked_run_row(pixels, stored_row))).words();
    QM_TRY(write_required(count, words.size() - 1));
    return write_required(entries, &words[1]);
}

Status iQM_runs_row_set(bitmap& pixels, int32_t stored_row, uint16_t count, const uint16_t* entries) {
    const int32_t y = QM_TRY(checked_run_row(pixels, stored_row));
    QM_TRY(require(entries));
    if (count > runs_row::max_changes + runs_row::closing_words) return fail(QM_ERR_OUT_OF_LIMITS, count);

    auto words = QM_TRY(buffer<uint16_t>::create(1 + count, QM_ERR_ALLOC_FAILED));
    words[0] = static_cast<uint16_t>(words.span().size_bytes());
    std::copy_n(entries, count, words.begin() + 1);

    const auto record = runs_row::checked(words, pixels.width());
    return record ? pixels.replace_runs(y, *record) : fail(QM_ERR_OUT_OF_LIMITS, count);
}

/// The address of a run record and, where an address takes 32 bits, its offset in the upper half.
uint64_t packed_place(const void* address, uint32_t offset) {
    const uint64_t upper_half = sizeof address == sizeof offset ? uint64_t{offset} << 32 : 0;
    return upper_half | reinterpret_cast<uintptr_t>(address);
}

/// No address and an offset of all ones for an image without run lists or a row it does not hold.
uint64_t run_record_place(HQUIL handle, int32_t stored_row) {
    const image_record* record = find_image(handle);
    if (record && record->pixels.has_runs() && stored_row >= 0 && stored_row < record->pixels.height()) {
        const bitmap& pixels = record->pixels;
        if (const auto offset = pixels.runs_offset(pixels.height() - 1 - stored_row))
            return packed_place(&pixels.rows()[*offset], *offset);
    }
    return packed_place(nullptr, UINT32_MAX);
}

}  // namespace

Status iQM_IP_convert_runs_to_DIB(image_record& image) {
    if (image.pixels.has_runs()) image.replace_bitmap(QM_TRY(image.pixels.packed_copy()));
    return {};
}

Status iQM_IP_convert_DIB_to_runs(image_record& image) {
    if (image.pixels.bits() != 1 || image.pixels.has_runs()) return {};
    bitmap converted = QM_TRY(image.pixels.runs_copy());
    if (converted.has_runs()) image.replace_bitmap(std::move(converted));
    return {};
}

QM_API int32_t QM_CALL QM_IP_convert_runs_to_DIB(HQUIL image) { return framed(image, iQM_IP_convert_runs_to_DIB); }

namespace {

/// Unlike the conversion inside the library, a caller learns of a 1-bit image that run lists cannot hold.
Status convert_to_runs_or_fail(image_record& image) {
    QM_TRY(iQM_IP_convert_DIB_to_runs(image));
    const bitmap& pixels = image.pixels;
    if (pixels.bits() == 1 && !pixels.has_runs()) return fail(QM_ERR_DIMENSIONS, pixels.width(), pixels.height());
    return {};
}

}  // namespace

QM_API int32_t QM_CALL QM_IP_convert_DIB_to_runs(HQUIL image) { return framed(image, convert_to_runs_or_fail); }

QM_API int32_t QM_CALL QM_runs_row_get(HQUIL image, int32_t stored_row, uint16_t* count, const uint16_t** entries) {
    return framed(image,
                  [&](image_record& record) { return iQM_runs_row_get(record.pixels, stored_row, count, entries); });
}

QM_API int32_t QM_CALL QM_runs_row_set(HQUIL image, int32_t stored_row, uint16_t count, const uint16_t* entries) {
    return framed(image,
                  [&](image_record& record) { return iQM_runs_row_set(record.pixels, stored_row, count, entries); });
}

QM_API uint64_t QM_CALL QPb_image_run_row_get(HQUIL image, int32_t stored_row) {
    return run_record_place(image, stored_row);
}

}  // namespace qm
