// Moving through the thumbnail window with the keyboard: which item a key makes current, and what it does to the
// selection. With multiple selection the arrows stop at the ends and Shift extends the selection; without it they wrap.
#pragma once

#include <cstdint>
#include <optional>

namespace qm {

enum class thumbnail_key { tab, left, right, up, down, home, end };

struct key_state {
    bool has_shift = false;
    bool has_caps_lock = false;  ///< toggled on
    bool has_multiple_selection = false;
};

/// What happens to the selected marks of the items before the new current item is selected.
struct selection_change {
    enum kind { none, clear, toggle } what = none;
    int32_t first = 0;  ///< the items that toggle, both ends included
    int32_t last = -1;

    friend bool operator==(const selection_change&, const selection_change&) = default;
};

struct key_move {
    int32_t current = 0;
    selection_change selection;

    friend bool operator==(const key_move&, const key_move&) = default;
};

/// For a window with `count` items (at least one) in `columns` columns.
key_move thumbnail_key_move(thumbnail_key key, const key_state& state, int32_t current, int32_t count, int32_t columns);

}  // namespace qm
