// Paste merge: the clipboard's image combined into an existing one by the image's paste operation.
#include "clipboard/clipboard.hpp"

#include "core/settings.hpp"
#include "process/colour/promote.hpp"
#include "process/effects/merge.hpp"
#include "process/reduce/reduce.hpp"

namespace qm {
namespace {

// Shared by the reductions to 1 bit and to 4 bits.
constexpr uint32_t diffusion_threshold = 128;

bool is_gray16(const image_record& image) {
    return image.pixels.bits() == 16 && image.pixels.storage() == QM_STORAGE_GRAY16;
}

/// A 1-bit paste copied into 8 bits shows its 1-pixels at full strength, whatever the promotion made of them.
void raise_bitonal_values(const bitmap_view& pixels) {
    // One byte per pixel is visited, and anything a row holds beyond its width is left alone. A
    // value of 0 stays 0, and 1 becomes 255.
    const auto width = static_cast<size_t>(pixels.width());
    for (int32_t y = 0; y < pixels.height(); ++y) {
        for (uint8_t& value : pixels.row(y).first(width)) {
            if (value != 0) value = UINT8_MAX;
        }
    }
}

/// 16-bit grey takes a paste of any kind through the hooks, which know its meaning.
Status gray16_paste_merge(image_record& target, int32_t x, int32_t y) {
    const owned_image pasted = QM_TRY(iQM_clipboard_paste());
    // Without a promotion hook the converted image keeps its depth, and the merge below gets it as
    // it is.
    if (pasted->pixels.bits() != 16) {
        QM_TRY(iQM_IP_convert_to_gray(*pasted));
        if (const auto promote = hook<QM_gray16_promote_hook>(QM_HOOK_GRAY16_PROMOTE))
            promote(pasted->handle(), 16, 15);
    }
    // The negations reduce each flag to zero or nonzero, so 1 and 2 both count as signed and the
    // hook runs only where the two images really differ.
    if (!pasted->is_signed != !target.is_signed) {
        if (const auto sign = hook<QM_gray16_sign_hook>(QM_HOOK_CLIPBOARD_PASTE))
            sign(pasted->handle(), target.is_signed);
    }
    // An operation of 0 has to be named for the arithmetic merge, whereas paste_by_operation sends
    // 0 to ARITH_copy.
    const uint32_t operation = target.paste_operation != 0 ? target.paste_operation : uint32_t{QM_ARITH_COPY};
    return iQM_IP_arithmetic_merge(target, *pasted, nullptr, x, y, static_cast<int32_t>(operation));
}

}  // namespace

// Changes the paste in place and leaves the target alone. Reductions to 4 and 8 bits are given the
// target's palette. Equal depths return at once, even if the palettes differ, and a target depth
// without a case, such as 32, leaves the paste unchanged for the merge to deal with.
Status paste_depth_match(image_record& pasted, const image_record& target) {
    const int32_t from = pasted.pixels.bits();
    const int32_t to = target.pixels.bits();
    if (from == to) return {};
    switch (to) {
        case 1: return iQM_IP_color_reduce_diffuse(pasted, 1, diffusion_threshold, nullptr);
        case 4:
            if (from > 4) {
                return iQM_IP_color_reduce_diffuse(pasted, 4, diffusion_threshold, target.pixels.palette().data());
            }
            return iQM_IP_color_promote(pasted, QM_PROMOTE_TO_4);
        case 8:
            if (from < 8) return iQM_IP_color_promote(pasted, QM_PROMOTE_TO_8);
            // 16-bit grey becomes 8-bit grey there, and deeper colour is refused.
            return iQM_IP_color_reduce_bayer(pasted, 8, target.pixels.palette().data());
        case 24: return iQM_IP_color_promote(pasted, QM_PROMOTE_TO_24);
        default: return {};
    }
}

Status paste_by_operation(image_record& target, image_record& pasted, const rect* area, int32_t x, int32_t y,
                          uint32_t operation, bool was_bitonal) {
    if (operation != 0) return iQM_IP_arithmetic_merge(target, pasted, area, x, y, static_cast<int32_t>(operation));
    // Raising belongs to the plain copy; an arithmetic operation gets the promoted values as they
    // are.
    if (was_bitonal && target.pixels.bits() == 8 && pasted.pixels.bits() == 8) raise_bitonal_values(pasted.pixels);
    return ARITH_copy(target, pasted, area, x, y);
}

Status iQM_clipboard_paste_merge(image_record& target, int32_t x, int32_t y) {
    if (x < 0 || y < 0) return fail(QM_ERR_OUT_OF_LIMITS, x, y);
    // This has to branch off before the depth match, which has no case for a 16-bit target.
    if (is_gray16(target)) return gray16_paste_merge(target, x, y);

    const owned_image pasted = QM_TRY(iQM_clipboard_paste());
    if (is_gray16(*pasted)) {
        if (const auto prepare = hook<QM_image_hook>(QM_HOOK_CLIPBOARD_GRAY16)) prepare(pasted->handle());
    }
    return with_packed_rows(target, [&]() -> Status {
        // Noted before the depth match, because a 1-bit paste into an 8-bit target has 8 bits
        // afterwards and paste_by_operation could no longer tell that its values need raising.
        const bool was_bitonal = pasted->pixels.bits() == 1;
        QM_TRY(paste_depth_match(*pasted, target));
        return paste_by_operation(target, *pasted, nullptr, x, y, target.paste_operation, was_bitonal);
    });
}

QM_API int32_t QM_CALL QM_clipboard_paste_merge(HQUIL image, int32_t x, int32_t y) {
    return framed(image, [&](image_record& target) { return iQM_clipboard_paste_merge(target, x, y); });
}

}  // namespace qm
