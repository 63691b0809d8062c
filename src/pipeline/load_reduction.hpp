// The colour reduction of the load options: ordered dither to a fixed palette, or grey.
#pragma once

#include "io/rows.hpp"

namespace qm {

class row_reducer {
public:
    /// Nothing when a QM_LOAD_COLORS_ mode leaves this depth alone.
    static std::optional<row_reducer> create(int32_t mode, int32_t source_bits, const palette_entry* source_palette);

    int32_t bits() const;
    const_palette_span palette() const;

    /// `dither_row` picks the row of thresholds.
    void reduce(const_bytes source, int32_t width, int32_t dither_row, bytes target) const;

private:
    row_reducer(int32_t mode, int32_t source_bits) : mode_(mode), source_bits_(source_bits) {}

    int32_t mode_;
    int32_t source_bits_;
    palette_table source_palette_{};
};

}  // namespace qm
