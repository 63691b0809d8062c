/*
 * Reads and writes the display options of one image or, for a null handle, of the library. The
 * exports pass through framed_or_null(), which turns the handle into a record pointer or null. The
 * 32-bit options are then words that option_word() locates, while the 16-bit grey table is a
 * buffer owned by the image.
 */
#include "image/display_options.hpp"

#include "core/settings.hpp"
#include "os/pointer.hpp"

namespace qm {
namespace {

/// Where a 32-bit option of an image is kept, or with no image the library's; null when there is no such option.
int32_t* option_word(image_record* image, int32_t option) {
    switch (option) {
        case QM_DISPLAY_OPTION_GRAY16_SHIFT: return image ? &image->gray16_shift : &settings.gray16_shift;
        case QM_DISPLAY_OPTION_LIBRARY_FLAG: return image ? nullptr : &settings.display_flag;
        case QM_DISPLAY_OPTION_IMAGE_FLAG: return image ? &image->display_flag : nullptr;
        case QM_DISPLAY_OPTION_MONOCHROME_DDB: return image ? &image->monochrome_DDB : nullptr;
        case QM_DISPLAY_OPTION_OFF_SCREEN: return image ? nullptr : &settings.draw_off_screen;
        default: return nullptr;
    }
}

Status iQM_display_option_set(image_record* image, int32_t option, intptr_t value) {
    // For this option `value` is an address. Without an image it falls through to option_word(),
    // which has no case for it and gives null.
    if (image && option == QM_DISPLAY_OPTION_GRAY16_LUT)
        return gray16_table_set(*image, reinterpret_cast<const uint8_t*>(value));
    write_optional(option_word(image, option), value);
    return {};
}

Status iQM_display_option_get(image_record* image, int32_t option, void* value) {
    if (option == QM_DISPLAY_OPTION_GRAY16_LUT) {
        // Asking for the table creates it if the image has none. The caller receives the address
        // of the image's own buffer, not a copy.
        uint8_t* table = image ? QM_TRY(gray16_table_get(*image)).data() : nullptr;
        return write_required(static_cast<uint8_t**>(value), table);
    }
    const int32_t* word = option_word(image, option);
    // An option without a word leaves `value` unwritten and still returns a default status.
    return word ? write_required(static_cast<int32_t*>(value), *word) : Status();
}

/// The frame of the exports for which a null image stands for the library.
int32_t framed_or_null(HQUIL handle, auto body) {
    // Null must be caught first, because framed() with a handle treats it as invalid and gives 0
    // without running the body. A bad handle other than null does not fall back on the library.
    if (!handle) return framed([&] { return body(nullptr); });
    return framed(handle, [&](image_record& image) { return body(&image); });
}

}  // namespace

Result<bytes> gray16_table_get(image_record& image) {
    if (image.gray16_table.empty()) {
        QM_TRY(image.gray16_table.resize(QM_LUT16_SIZE));
        // The default keeps the high byte: 0x1234 shows as 0x12.
        for (size_t i = 0; i < QM_LUT16_SIZE; ++i) image.gray16_table[i] = static_cast<uint8_t>(i >> 8);
    }
    return image.gray16_table.span();
}

Status gray16_table_set(image_record& image, const uint8_t* table) {
    if (!OS_pointer_is_readable(table, QM_LUT16_SIZE)) {
        // The next gray16_table_get() builds the default table again.
        image.gray16_table = {};
        return {};
    }
    if (image.gray16_table.empty()) QM_TRY(image.gray16_table.resize(QM_LUT16_SIZE));
    // The source may be this very buffer, since the getters hand out its address, so the copy must
    // allow overlap.
    std::memmove(image.gray16_table.data(), table, QM_LUT16_SIZE);
    return {};
}

QM_API int32_t QM_CALL QM_display_option_set(HQUIL image, int32_t option, intptr_t value, intptr_t /*reserved*/) {
    return framed_or_null(image, [&](image_record* record) { return iQM_display_option_set(record, option, value); });
}

QM_API int32_t QM_CALL QM_display_option_get(HQUIL image, int32_t option, void* value, intptr_t /*reserved*/) {
    return framed_or_null(image, [&](image_record* record) { return iQM_display_option_get(record, option, value); });
}

QM_API int32_t QM_CALL QM_display_LUT16_set(HQUIL image, const uint8_t* table) {
    return framed_or_null(image,
                          [&](image_record* record) { return record ? gray16_table_set(*record, table) : Status(); });
}

QM_API int32_t QM_CALL QM_display_LUT16_get(HQUIL image, uint8_t** table) {
    return framed_or_null(image, [&](image_record* record) {
        // Unlike the option QM_DISPLAY_OPTION_GRAY16_LUT, this does not create a table for an
        // image that lacks one.
        return write_required(table, record ? record->gray16_table.data() : nullptr);
    });
}

}  // namespace qm
