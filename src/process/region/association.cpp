// Giving an image its region, and changing and reading it.
#include "process/region/placed_region.hpp"
#include "quillmark/module/region.h"

namespace qm {
namespace {

// How far y is shifted in a packed position; x has the bits below.
constexpr uint32_t position_bits = 16;

Status iQM_IP_NR_ROI_control_set(image_record& image, int32_t item, intptr_t value) {
    // Edits go to a copy, so that the image's region changes only if the result has a valid mask.
    NRA_record changed = image.region;
    switch (item) {
        case QM_REGION_MASK: changed.mask = reinterpret_cast<HQUIL>(value); break;
        case QM_REGION_POSITION:
            // Both halves are read as unsigned: 0x00020005 gives x = 5 and y = 2, and 0xFFFF gives
            // 65535, not -1. Negative offsets have to come through QM_REGION_X and QM_REGION_Y.
            changed.x = static_cast<uint16_t>(value);
            changed.y = static_cast<uint16_t>(value >> position_bits);
            break;
        // Goes straight to the image, so the switch changes even when there is no valid mask.
        case QM_REGION_ENABLED: image.is_region_on = static_cast<int32_t>(value); break;
        case QM_REGION_X: changed.x = static_cast<int32_t>(value); break;
        case QM_REGION_Y: changed.y = static_cast<int32_t>(value); break;
        default: return fail(QM_ERR_OUT_OF_LIMITS, item);
    }
    // Without a valid mask the new position is dropped and the call still succeeds. A mask must
    // therefore be set before its position.
    if (region_mask(changed)) image.region = changed;
    return {};
}

uint32_t packed_position(const NRA_record& region) {
    // Narrowing x to 16 bits keeps the sign bits of a negative x out of y's half: x = -1 and y = 2
    // give 0x0002FFFF.
    return (static_cast<uint32_t>(region.y) << position_bits) | static_cast<uint16_t>(region.x);
}

Status iQM_IP_NR_ROI_control_get(const image_record& image, int32_t item, intptr_t* value) {
    switch (item) {
        case QM_REGION_MASK: return write_required(value, reinterpret_cast<intptr_t>(image.region.mask));
        case QM_REGION_POSITION: return write_required(value, packed_position(image.region));
        case QM_REGION_ENABLED: return write_required(value, image.is_region_on);
        case QM_REGION_X: return write_required(value, image.region.x);
        case QM_REGION_Y: return write_required(value, image.region.y);
        // Worked out at each call, not stored with the region.
        case QM_REGION_IS_VALID: return write_required(value, intptr_t{region_mask(image.region) != nullptr});
        default: return fail(QM_ERR_OUT_OF_LIMITS, item);
    }
}

/// A record without a valid mask is passed over, and the image keeps the region it had.
void take_region(image_record& image, const QM_NRA_record* region, int32_t enabled) {
    // The switch is left alone too, so `enabled` has no effect without a valid mask.
    if (!region || !region_mask(*region)) return;
    image.region = *region;
    image.is_region_on = enabled;
}

/// The switch keeps its value.
void iQM_IP_NR_ROI_mask_unassociate(image_record& image) { image.region = {}; }

}  // namespace

// Applies the same test as take_region(), which has no result of its own to say that a record was
// passed over. Null gives 0.
QM_API int32_t QM_CALL QPr_NRA_mask_validate(const QM_NRA_record* region) { return region && region_mask(*region); }

QM_API int32_t QM_CALL QM_IP_NR_ROI_mask_associate(HQUIL image, const QM_NRA_record* region, int32_t enabled) {
    return framed(image, [&](image_record& record) { take_region(record, region, enabled); });
}

QM_API int32_t QM_CALL QM_IP_NR_ROI_mask_unassociate(HQUIL image) {
    return framed(image, iQM_IP_NR_ROI_mask_unassociate);
}

QM_API int32_t QM_CALL QM_IP_NR_ROI_control_set(HQUIL image, int32_t item, intptr_t value) {
    return framed(image, [&](image_record& record) { return iQM_IP_NR_ROI_control_set(record, item, value); });
}

QM_API int32_t QM_CALL QM_IP_NR_ROI_control_get(HQUIL image, int32_t item, intptr_t* value) {
    return framed(image, [&](const image_record& record) { return iQM_IP_NR_ROI_control_get(record, item, value); });
}

}  // namespace qm
