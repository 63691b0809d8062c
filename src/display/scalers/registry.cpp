/*
 * Ties each storage form to the function that plans a draw and the one that creates its sampler.
 * Both public calls find their row through FM_lookup(), so plan and sampler for one form come from
 * the same row.
 */
#include "display/scalers/registry.hpp"

#include "core/instance.hpp"

namespace qm {
namespace {

// `prepare` cannot fail, unlike `create_sampler`, which returns a Result.
struct scaler {
    uint32_t storage;
    FM_display_prep (*prepare)(const bitmap_view& pixels, const display_request& request);
    Result<owned_sampler> (*create_sampler)(sampler_request request);
};

// Not const, since modules are given its address.
constinit scaler FM_registry[] = {
    {QM_STORAGE_PLAIN, std_display_prepare, std_sampler_create},
    {QM_STORAGE_RUNS, std_display_prepare, rle_sampler_create},
    {QM_STORAGE_CMYK, std_display_prepare, cmyk_sampler_create},
    {QM_STORAGE_GRAY16, med_display_prepare, med_sampler_create},
};

/// The first integer of a QM_ERR_DISPLAY_STORAGE record.
enum class scaler_operation { prepare = 6, map_pixels = 8 };

// A linear search by storage form. On success the pointer is not null; on failure `operation`
// tells which step met the unknown form.
Result<const scaler*> FM_lookup(uint32_t storage, scaler_operation operation) {
    const scaler* found = std::ranges::find(FM_registry, storage, &scaler::storage);
    if (found == std::end(FM_registry)) return fail(QM_ERR_DISPLAY_STORAGE, operation);
    return found;
}

}  // namespace

void FM_registry_create() { inst_slot_claim(slot::scalers, FM_registry); }

Result<FM_display_prep> FM_display_prepare(const bitmap_view& pixels, const display_request& request) {
    return QM_TRY(FM_lookup(pixels.storage(), scaler_operation::prepare))->prepare(pixels, request);
}

Result<owned_sampler> fm_sampler_create(sampler_request request) {
    // The form is read before the request, with its column map, is moved into the sampler.
    const scaler* found = QM_TRY(FM_lookup(request.image.pixels.storage(), scaler_operation::map_pixels));
    return found->create_sampler(std::move(request));
}

}  // namespace qm
