// Antialiasing of bitonal images: each scaled pixel stands for a cell of source pixels, and takes its value from how
// many of them are 1.
#pragma once

#include <array>

#include "display/scalers/sampler.hpp"

namespace qm {

/// The part of an antialiasing sampler that does not depend on the storage.
class cell_sampler : public row_sampler {
public:
    /// To be called once, before the first fetch.
    Status allocate();

    void fetch(source_rows rows, bytes samples) final;

protected:
    explicit cell_sampler(sampler_request& request);

    /// Sets each entry to the number of 1-bits in the rows between the first column edge and the edge of that index.
    /// The entries start at 0, and all may be off by the same amount.
    virtual void count_ones(source_rows rows, std::span<int64_t> left_of_edge) = 0;

    const bitmap& pixels_;
    const column_map columns_;

private:
    /// The values of a cell of one size. A large cell has no table, since few of its entries would be used.
    struct cell_values {
        int64_t size = 0;
        buffer<uint8_t> table;
    };

    uint8_t value_of_cell(int64_t ones, int64_t size) const;

    const antialiasing_rule rule_;
    const int32_t fewest_rows_;
    std::array<std::array<cell_values, 2>, 2> values_;  // by extra row, then by extra column
    buffer<int64_t> left_of_edge_;
};

}  // namespace qm
