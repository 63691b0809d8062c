// The scaler of each storage form. An image in any other form cannot be shown.
#pragma once

#include "display/scalers/sampler.hpp"

namespace qm {

void FM_registry_create();

/// Both fail with QM_ERR_DISPLAY_STORAGE for a form without a scaler.
Result<FM_display_prep> FM_display_prepare(const bitmap_view& pixels, const display_request& request);
Result<owned_sampler> fm_sampler_create(sampler_request request);

}  // namespace qm
