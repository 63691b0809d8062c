// The Huffman coding of a sequential scan's blocks, written once for the symbol counter and the writer. The writer's
// copy is compiled again for processors with AVX2, whose bit manipulation instructions (shifts by a register without
// flags, counts of leading zeros, masks of the low bits) take about a quarter off the time of coding; the bytes are the
// same.
#pragma once

#include "codecs/jpeg/symbol_sink.hpp"

namespace qm::jpeg {

/// The DC value of the block before, for each component.
using dc_predictors = std::array<int16_t, max_components>;

/// The pixels that the next MCU row will be made from, asked for from memory a slice for each MCU coded. The coder
/// waits on its own chains of look-ups and leaves the memory idle, while the colour conversion after it would wait for
/// the pixels; asked for meanwhile, they are in the cache by then. Without rows that lie in memory, it does nothing.
struct pixels_ahead {
    static constexpr int max_rows = max_sampling_factor * block_side;
    static constexpr size_t cache_line = 64;

    std::array<const uint8_t*, max_rows> rows{};
    int row_count = 0;
    size_t bytes_per_mcu = 0;

    /// The slice of each row that the MCU at `mcu` of a row of MCUs covers, give or take a cache line.
    [[gnu::always_inline]] void touch(int32_t mcu) const {
        for (int i = 0; i < row_count; ++i) {
            const uint8_t* first = rows[i] + static_cast<size_t>(mcu) * bytes_per_mcu;
            for (size_t at = 0; at < bytes_per_mcu; at += cache_line) __builtin_prefetch(first + at);
            __builtin_prefetch(first + bytes_per_mcu - 1);
        }
    }
};

/// Codes a DC value as its difference from the one before.
[[gnu::always_inline]] inline void code_dc(auto& out, auto& table, int16_t value, int16_t& predictor) {
    const sized_value difference = sized(static_cast<int16_t>(value - std::exchange(predictor, value)));
    out.symbol(table, difference.size, difference);
}

/// Codes the coefficients at `present`, each with the run of zeros before it, from position `first` on.
[[gnu::always_inline]] inline void code_ac(auto& out, auto& table, const block& coefficients, position_set present,
                                           int first, int shift) {
    for (; present != 0; present = without_first(present)) {
        const int k = first_of(present);
        unsigned run = k - std::exchange(first, k + 1);
        for (; run > longest_run; run -= longest_run + 1) out.symbol(table, sixteen_zeros);
        const sized_value value = sized_magnitude(std::abs(coefficients[k]) >> shift, coefficients[k] < 0);
        out.symbol(table, run << 4 | value.size, value);
    }
}

/// Codes one MCU row of `blocks`. `find_nonzero` gives the positions of a block that are not 0; each processor's copy
/// passes a function of its own file, so that the linker cannot take one copy for the other.
template <position_set (*find_nonzero)(const block&), class Sink>
[[gnu::always_inline]] inline void code_mcu_row(Sink& sink, const scan_order& order, const scan_header& scan,
                                                const planes<block>& blocks, int32_t mcu_row, dc_predictors& predictors,
                                                const pixels_ahead& next_pixels) {
    // By the component's index in the frame, which is not its place in a scan of fewer components.
    std::array<decltype(&sink.table(dc_class, 0)), max_components> dc_tables{}, ac_tables{};
    for (const scan_component& member : scan.components()) {
        dc_tables[member.component] = &sink.table(dc_class, member.table(dc_class));
        ac_tables[member.component] = &sink.table(ac_class, member.table(ac_class));
    }
    // Each place finds the positions of its block in the next MCU before it codes the present one. The loads of the
    // next block are then under way during the coding, and are not thrown away with the work after the mispredicted
    // end of the present block's loop, which otherwise waits for them afresh each time.
    std::array<position_set, max_components * max_sampling_factor * max_sampling_factor> ahead{};
    int32_t mcu = -1;
    int place_index = 0;
    const auto begin_mcu = [&] {
        ++mcu;
        place_index = 0;
        next_pixels.touch(mcu);
    };
    const auto code_block = [&](const mcu_place& place, const block* row, int32_t x) {
        auto& dc_table = *dc_tables[place.component];
        auto& ac_table = *ac_tables[place.component];
        position_set& next = ahead[place_index++];
        const position_set found = mcu == 0 ? find_nonzero(row[x]) : next;
        if (mcu + 1 < order.mcus_per_row()) next = find_nonzero(row[x + place.factors.across]);
        const position_set present = found & positions(1, last_position);
        sink.code_unit([&](auto& out) {
            code_dc(out, dc_table, row[x][0], predictors[place.component]);
            code_ac(out, ac_table, row[x], present, 1, 0);
            if (present >> last_position == 0) out.symbol(ac_table, end_of_block);
        });
    };
    order.walk_row(blocks, mcu_row, begin_mcu, code_block);
}

/// Writes one MCU row of a sequential scan; the fastest for this processor is in fastest_kernels().
void jpg_mcu_row_write(JPG_bit_writer& writer, const scan_order& order, const scan_header& scan,
                       const planes<block>& blocks, int32_t mcu_row, dc_predictors& predictors,
                       const pixels_ahead& ahead);
void jpg_mcu_row_write_avx2(JPG_bit_writer& writer, const scan_order& order, const scan_header& scan,
                            const planes<block>& blocks, int32_t mcu_row, dc_predictors& predictors,
                            const pixels_ahead& ahead);

}  // namespace qm::jpeg
