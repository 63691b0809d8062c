#pragma once

#include "core/buffer.hpp"
#include "quillmark/types.h"

namespace qm {

/// The text of the warning for a page or slot range that runs past the end.
inline constexpr const char* page_out_of_range = "Page number is out of range";

/// The page array of a multi-page image. It holds handles, because callers may delete an image behind its back. Slots
/// that do not exist read as empty, and changes to them are dropped.
class mpi_slots {
public:
    int32_t count() const { return count_; }
    bool contains(int32_t slot) const { return slot >= 0 && slot < count_; }

    HQUIL get(int32_t slot) const { return contains(slot) ? handles_[slot] : nullptr; }
    void set(int32_t slot, HQUIL image) {
        if (contains(slot)) handles_[slot] = image;
    }

    /// The images of dropped slots are forgotten, except that a count of 0 deletes them. If giving memory back fails,
    /// the count has changed all the same.
    Status resize(int32_t count);

    /// Empties the slots from `first` up to but not including `end`.
    void delete_images(int32_t first, int32_t end);

    /// Deletes their images and closes the gap.
    Status erase(int32_t first, int32_t end);

private:
    Status reallocate(int64_t capacity, int32_t step);

    scoped_tag tag_;
    std::span<HQUIL> handles_;  ///< null from count_ on
    int32_t count_ = 0;
};

}  // namespace qm
