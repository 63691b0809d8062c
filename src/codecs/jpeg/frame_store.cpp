#include "codecs/jpeg/frame_store.hpp"

#include "codecs/jpeg/kernels.hpp"

namespace qm::jpeg {
namespace {

int32_t mcu_rows_of(const frame_header& frame, store_extent extent) {
    return extent == store_extent::mcu_row ? 1 : frame.mcus().down;
}

}  // namespace

Status coefficient_store::allocate(store_extent extent) {
    QM_TRY(allocate_planes(blocks_, frame_, mcu_rows_of(frame_, extent)));
    return frame_.precision == extended_precision ? allocate_planes(samples_12_, frame_, 1, block_side)
                                                  : allocate_planes(samples_8_, frame_, 1, block_side);
}

void coefficient_store::begin_scan(const JPG_state& state, const scan_header& scan) {
    const auto scale = frame_.precision == extended_precision ? DCT_dequant_table_scale_12 : DCT_dequant_table_scale_8;
    for (const scan_component& member : scan.components()) {
        const int number = frame_.components[member.component].quant_table;
        tables_[member.component] = scale(number < table_count ? state.quant[number] : quant_table{});
    }
}

template <class Sample>
Status coefficient_store::deliver(int32_t mcu_row, planes<Sample>& samples, auto transform, row_output& output) {
    // A progressive frame is delivered once, after its last scan, so its blocks can be put in order in place.
    const bool is_zigzag = frame_.mode == coding_mode::progressive;
    for (int c = 0; c < frame_.component_count; ++c) {
        const int32_t block_rows = frame_.factors(c).down;
        for (int32_t y = 0; y < block_rows; ++y) {
            const std::span<block> row = blocks_[c].row(mcu_row * block_rows + y);
            if (is_zigzag) fastest_kernels().zigzag_to_rows(row);
            transform(row, tables_[c], samples[c].row(y * block_side).data(), samples[c].stride());
        }
    }
    return output.deliver(samples, mcu_row);
}

Status coefficient_store::deliver(int32_t mcu_row, row_output& output) {
    if (frame_.precision == extended_precision) return deliver(mcu_row, samples_12_, DCT_inverse_12, output);
    const kernels& fast = fastest_kernels();
    return deliver(mcu_row, samples_8_, uses_processor_extension_ ? fast.inverse_8_mmx : fast.inverse_8, output);
}

void coefficient_store::advance() {
    for (int c = 0; c < frame_.component_count; ++c) {
        std::memset(blocks_[c].all().data(), 0, blocks_[c].all().size_bytes());
    }
}

Status sample_store::allocate(store_extent extent) {
    constexpr int32_t rows_above = 1;
    return allocate_planes(samples_, frame_, mcu_rows_of(frame_, extent), 1, rows_above);
}

void sample_store::advance() {
    for (int c = 0; c < frame_.component_count; ++c) {
        std::ranges::copy(samples_[c].row(samples_[c].rows() - 1), samples_[c].all().begin());
    }
}

}  // namespace qm::jpeg
