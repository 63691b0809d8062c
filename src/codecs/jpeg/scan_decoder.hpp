// Decodes one scan, an MCU row at a time, into the planes of its components.
#pragma once

#include "codecs/jpeg/bit_reader.hpp"
#include "codecs/jpeg/state.hpp"

namespace qm::jpeg {

class scan_decoder;

/// What the scans of a frame add to. A progressive frame keeps two things beside its blocks, in planes small enough to
/// stay in the cache: their DC coefficients, so that its DC scans do not pass over every block in memory, and the
/// zig-zag positions of their nonzero AC coefficients, so that a refining scan need not read a block to learn them,
/// nor touch one that has none and takes none. Each block's own DC coefficient stays zero until the block is
/// delivered, which takes it from there.
struct coefficient_planes {
    planes<block> blocks;
    planes<int16_t> dc;            ///< empty where the blocks hold their own
    planes<position_set> nonzero;  ///< empty where `dc` is

    bool keeps_dc_apart() const { return dc[0].rows() != 0; }

    /// The unit of `others`, a set of planes of the blocks' shape, that belongs to a block of `component`.
    template <class Unit>
    [[gnu::always_inline]] Unit& beside(planes<Unit>& others, int component, const block& coefficients) {
        return others[component].all().data()[&coefficients - blocks[component].all().data()];
    }
};

/// Allocates `dc` and `nonzero` too where the frame is progressive.
Status allocate_coefficient_planes(coefficient_planes& targets, const frame_header& frame, int32_t mcu_rows);

/// Decodes a row of DCT blocks into the planes. The second is compiled for processors with AVX2, and gives the same
/// blocks.
using block_row_decoder = void (*)(scan_decoder& decoder, coefficient_planes& units, int32_t mcu_row);
void decode_block_row(scan_decoder& decoder, coefficient_planes& units, int32_t mcu_row);
void decode_block_row_avx2(scan_decoder& decoder, coefficient_planes& units, int32_t mcu_row);

/// The fastest that this processor can run, chosen on the first call.
block_row_decoder fastest_block_row_decoder();

/// Fails when the scan needs a Huffman table or a predictor that does not exist.
Status check_scan(const JPG_state& state, const scan_header& scan);

class scan_decoder {
public:
    /// The scan must have passed check_scan(). Without a restart interval, `finds_restarts` still obeys the restart
    /// markers that stand between two MCUs.
    scan_decoder(buffered_reader& input, const JPG_state& state, const scan_header& scan, bool finds_restarts,
                 block_row_decoder decode_blocks = fastest_block_row_decoder());

    int32_t mcu_rows() const { return order_.mcu_rows(); }

    /// Adds to blocks that began as zeros, in row-major order.
    void decode_row(coefficient_planes& units, int32_t mcu_row);

    /// Lossless samples, shifted by the point transform. Each plane has the row before in its margin.
    void decode_row(planes<uint16_t>& samples, int32_t mcu_row);

    /// Whether the data ended before the scan did.
    bool is_cut_short() const { return bits_.has_overrun(); }

    /// The image rows that the MCU rows decoded before the data ended cover, where the scan is cut short.
    int32_t rows_before_end() const;

private:
    struct component_state {
        const JPG_huff_table* dc_table = nullptr;
        const JPG_huff_table* ac_table = nullptr;
        int16_t dc_predictor = 0;

        // Lossless: whether the scan's or the restart interval's first sample, and its first line, are still to come.
        bool is_before_first_sample = true;
        bool is_in_first_line = true;
    };

    void note_row_end(int32_t mcu_row) {
        if (!bits_.has_overrun()) mcu_rows_before_end_ = mcu_row + 1;
    }

    void begin_mcu() {
        if (restart_interval_ != 0 || finds_restarts_) restart_if_due();
    }
    void restart_if_due();
    void resume_after(const restart_marker& marker);
    int lost_intervals_before(const restart_marker& marker) const;

    /// Whether the data have run out for good: no restart marker can take decoding further, so each unit reads zero
    /// bits and each component's next symbol is known.
    bool is_past_data();

    template <bool IsPastData>
    void decode_samples(planes<uint16_t>& samples, int32_t mcu_row);
    void fill_blocks_past_data(planes<block>& blocks, int32_t mcu_row);
    bool has_separate_components() const;
    void predict_past_data(int component_index, plane<uint16_t>& samples, int32_t y);

    /// Decodes each block of the row but those of lost intervals, and those that `passes_block()` says take no bits.
    // Those of scan_blocks.hpp, with the Target of their file.
    friend void decode_block_row(scan_decoder& decoder, coefficient_planes& units, int32_t mcu_row);
    friend void decode_block_row_avx2(scan_decoder& decoder, coefficient_planes& units, int32_t mcu_row);
    template <class Target>
    void decode_blocks(coefficient_planes& units, int32_t mcu_row);
    template <class Target, class Planes>
    void walk_blocks(Planes& units, int32_t mcu_row, auto decode_block, auto passes_block);
    /// As walk_blocks(), with each block's nonzero positions as well.
    template <class Target>
    void walk_bands(coefficient_planes& units, int32_t mcu_row, auto decode_block, auto passes_block);
    /// Where the DC coefficient of a block of this component is kept.
    int16_t& dc_of(coefficient_planes& units, const component_state& component, block& coefficients);
    template <class Target>
    void decode_dc(bit_cursor& bits, component_state& component, int16_t& coefficient) const;
    template <class Target>
    void decode_band(bit_cursor& bits, const JPG_huff_table& table, block& coefficients, position_set& nonzero);
    template <class Target>
    void refine_band(bit_cursor& bits, const JPG_huff_table& table, block& coefficients, position_set& nonzero);
    int32_t predict(component_state& component, const mcu_place& place, const uint16_t* row, const uint16_t* above,
                    int32_t x);

    const frame_header& frame_;
    scan_header scan_;
    scan_order order_;
    bit_reader bits_;
    std::array<component_state, max_components> components_;  ///< in the frame's order

    uint16_t restart_interval_;
    uint16_t mcus_since_restart_ = 0;
    int64_t mcus_begun_ = 0;  ///< before the present one
    int32_t mcu_rows_before_end_ = 0;
    bool finds_restarts_;
    int next_restart_number_ = 0;
    uint32_t mcus_to_skip_ = 0;  ///< of intervals whose data were lost
    bool is_skipping_ = false;   ///< the present MCU keeps what it had
    bool has_warned_ = false;

    int band_first_;
    int band_last_;
    uint32_t end_of_band_run_ = 0;
    int32_t last_prediction_ = 0;
    block_row_decoder decode_blocks_;
};

}  // namespace qm::jpeg
