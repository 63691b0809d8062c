// The vector kernels that turn rows into columns, against their scalar twins.
#include "process/geometry/transpose_kernels.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "os/cpu.hpp"

namespace qm {
namespace {

struct twins {
    int32_t bits;
    band_kernel scalar;
    band_kernel vector;
};

/// Source rows of their exact size, so that the sanitizers see a byte read beyond one, and results whose rows have
/// room on either side of the band's part, filled with a mark that shows a byte written there.
class band_case {
public:
    static constexpr size_t margin = 32;
    static constexpr uint8_t mark = 0xA5;

    band_case(int32_t bits, int32_t row_count, int32_t width) : width_(width) {
        std::mt19937 random(static_cast<uint32_t>(row_count * 1000 + width));
        for (int32_t i = 0; i < row_count; ++i) {
            auto& row = rows_.emplace_back(static_cast<size_t>(pixel_bytes(width, bits)));
            for (uint8_t& byte : row) byte = static_cast<uint8_t>(random());
            addresses_.push_back(row.data());
        }
        part_size_ = static_cast<size_t>(pixel_bytes(row_count, bits));
    }

    size_t stride() const { return part_size_ + 2 * margin; }

    std::vector<uint8_t> result(band_kernel kernel, bool runs_upward) const {
        std::vector<uint8_t> target(stride() * static_cast<size_t>(width_), mark);
        const auto step = static_cast<ptrdiff_t>(stride());
        kernel({.rows = addresses_,
                .row_count = static_cast<int32_t>(rows_.size()),
                .width = width_,
                .first_target = &target[margin + (runs_upward ? 0 : stride() * (width_ - 1))],
                .target_step = runs_upward ? step : -step});
        return target;
    }

    bool is_marked_outside_part(const std::vector<uint8_t>& result) const {
        const auto is_mark = [](uint8_t byte) { return byte == mark; };
        for (auto row = result.begin(); row != result.end(); row += static_cast<ptrdiff_t>(stride())) {
            const auto part = row + margin;
            if (!std::all_of(row, part, is_mark) || !std::all_of(part + part_size_, row + stride(), is_mark)) {
                return false;
            }
        }
        return true;
    }

private:
    int32_t width_;
    size_t part_size_ = 0;
    std::vector<std::vector<uint8_t>> rows_;
    std::vector<const uint8_t*> addresses_;
};

TEST(TransposeKernels, VectorKernelsGiveTheScalarBytes) {
    if (!OS_cpu_has_avx2()) GTEST_SKIP() << "no AVX2";
    // Bands of every height and width up to two whole blocks and a pixel, the widest row, and full bands.
    std::vector<std::pair<int32_t, int32_t>> sizes{{2, 65535}, {transposed_band_size, 2}, {transposed_band_size, 67}};
    for (int32_t rows = 1; rows <= 17; ++rows) {
        for (int32_t width = 1; width <= 17; ++width) sizes.emplace_back(rows, width);
    }
    for (const twins& kernels :
         {twins{8, transpose_bytes, transpose_bytes_avx2}, twins{24, transpose_triplets, transpose_triplets_avx2}}) {
        for (const auto& [row_count, width] : sizes) {
            const band_case band(kernels.bits, row_count, width);
            for (const bool runs_upward : {false, true}) {
                const std::vector<uint8_t> expected = band.result(kernels.scalar, runs_upward);
                ASSERT_TRUE(band.is_marked_outside_part(expected));
                ASSERT_TRUE(band.result(kernels.vector, runs_upward) == expected)
                    << kernels.bits << " bits, " << row_count << " rows of " << width << ", upward " << runs_upward;
            }
        }
    }
}

}  // namespace
}  // namespace qm
