/*
 * Turns the decoded units of a frame into rows of samples, one MCU row for each deliver() call.
 * allocate() comes first and sets whether units are kept for one MCU row or for the whole frame;
 * begin_scan() then fixes the scaled dequantisation tables, which deliver() hands to the inverse
 * transform. The samples of a DCT frame need room for one MCU row only, whatever the extent. A
 * lossless frame has no transform, and its advance() carries the last row over.
 */
#include "codecs/jpeg/frame_store.hpp"

#include "codecs/jpeg/kernels.hpp"

namespace qm::jpeg {
namespace {

int32_t mcu_rows_of(const frame_header& frame, store_extent extent) {
    return extent == store_extent::mcu_row ? 1 : frame.mcus().down;
}

void take_dc(std::span<block> blocks, const int16_t* dc) {
    block* const first = blocks.data();
    for (size_t i = 0; i < blocks.size(); ++i) first[i][0] = dc[i];
}

}  // namespace

Status coefficient_store::allocate(store_extent extent) {
    extent_ = extent;
    QM_TRY(allocate_coefficient_planes(units_, frame_, mcu_rows_of(frame_, extent)));
    return frame_.precision == extended_precision ? allocate_planes(samples_12_, frame_, 1, block_side)
                                                  : allocate_planes(samples_8_, frame_, 1, block_side);
}

void coefficient_store::begin_scan(const JPG_state& state, const scan_header& scan) {
    const auto scale = frame_.precision == extended_precision ? DCT_dequant_table_scale_12 : DCT_dequant_table_scale_8;
    for (const scan_component& member : scan.components()) {
        const int number = frame_.components[member.component].quant_table;
        // A table number out of range gets a table of zeros, so the look-up stays within
        // state.quant.
        tables_[member.component] = scale(number < table_count ? state.quant[number] : quant_table{});
    }
}

template <class Sample>
Status coefficient_store::deliver(int32_t mcu_row, planes<Sample>& samples, auto transform, row_output& output) {
    // A progressive frame is delivered once, after its last scan, and takes its DC coefficients then. A store of one
    // MCU row clears its blocks for the next a few at a time, while they are still in the cache.
    constexpr size_t blocks_at_once = 32;
    const bool clears = extent_ == store_extent::mcu_row;
    for (int c = 0; c < frame_.component_count; ++c) {
        const int32_t block_rows = frame_.factors(c).down;
        for (int32_t y = 0; y < block_rows; ++y) {
            const int32_t block_row = mcu_row * block_rows + y;
            const std::span<block> row = units_.blocks[c].row(block_row);
            Sample* const first = samples[c].row(y * block_side).data();
            for (size_t x = 0; x < row.size(); x += blocks_at_once) {
                // A row of 70 blocks goes as 32, 32 and 6.
                const std::span<block> some = row.subspan(x, std::min(blocks_at_once, row.size() - x));
                // The transform reads the DC coefficient from position 0 of each block, so this
                // has to come first.
                if (units_.keeps_dc_apart()) take_dc(some, units_.dc[c].row(block_row).data() + x);
                transform(some, tables_[c], first + x * block_side, samples[c].stride());
                if (clears) std::memset(some.data(), 0, some.size_bytes());
            }
        }
    }
    return output.deliver(samples, mcu_row);
}

Status coefficient_store::deliver(int32_t mcu_row, row_output& output) {
    if (frame_.precision == extended_precision) return deliver(mcu_row, samples_12_, DCT_inverse_12, output);
    const kernels& fast = fastest_kernels();
    return deliver(mcu_row, samples_8_, uses_processor_extension_ ? fast.inverse_8_mmx : fast.inverse_8, output);
}

Status sample_store::allocate(store_extent extent) {
    // The extra row lies before row 0 and gives the first row something above it to be predicted
    // from.
    constexpr int32_t rows_above = 1;
    return allocate_planes(samples_, frame_, mcu_rows_of(frame_, extent), 1, rows_above);
}

void sample_store::advance() {
    for (int c = 0; c < frame_.component_count; ++c) {
        // Copies the bottom row to the place above row 0, so that the next MCU row, decoded over
        // this one, still finds its neighbour above.
        std::ranges::copy(samples_[c].row(samples_[c].rows() - 1), samples_[c].all().begin());
    }
}

}  // namespace qm::jpeg
