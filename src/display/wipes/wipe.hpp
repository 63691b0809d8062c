#pragma once

#include "display/wipes/stage.hpp"

namespace qm {

struct wipe_options {
    uint32_t style;  ///< a QM_WIPE_; any other does nothing
    int32_t step;
    uint32_t duration;
};

/// Both views have the same window and no context. Without a window, or with an empty one, nothing happens.
Status dspl_image_wipe(const display_view& old_view, const display_view& new_view, const wipe_options& options,
                       const wipe_clock& clock);

}  // namespace qm
