#include "codecs/jpeg/scan_decoder.hpp"

#include "codecs/jpeg/markers.hpp"
#include "codecs/jpeg/prediction.hpp"
#include "codecs/jpeg/scan_blocks.hpp"
#include "os/cpu.hpp"
#include "quillmark/jpeg.h"

namespace qm::jpeg {
namespace {

constexpr const char* damaged_interval = "Damaged JPEG data were passed over up to a restart marker";

const JPG_huff_table* defined_table(std::span<const JPG_huff_table, table_count> tables, int number) {
    return number < table_count && tables[number].is_defined() ? &tables[number] : nullptr;
}

struct portable_target {
    static position_set without_first_few(position_set set, int count) {
        for (int i = 0; i < count; ++i) set = without_first(set);
        return set;
    }
};

/// The difference that each unit decodes to, by its symbol (ITU-T T.81 H.1.2.2).
int32_t lossless_difference(const coded_value& symbol) {
    return halves(symbol.run, symbol.size) == largest_difference_category ? largest_difference : symbol.value;
}

}  // namespace

void decode_block_row(scan_decoder& decoder, coefficient_planes& units, int32_t mcu_row) {
    decoder.decode_blocks<portable_target>(units, mcu_row);
}

Status allocate_coefficient_planes(coefficient_planes& targets, const frame_header& frame, int32_t mcu_rows) {
    QM_TRY(allocate_planes(targets.blocks, frame, mcu_rows));
    if (frame.mode != coding_mode::progressive) return {};
    QM_TRY(allocate_planes(targets.dc, frame, mcu_rows));
    return allocate_planes(targets.nonzero, frame, mcu_rows);
}

block_row_decoder fastest_block_row_decoder() {
    static const block_row_decoder chosen = OS_cpu_has_avx2() ? decode_block_row_avx2 : decode_block_row;
    return chosen;
}

Status check_scan(const JPG_state& state, const scan_header& scan) {
    const coding_mode mode = state.frame.mode;
    if (mode == coding_mode::lossless && scan.first > last_predictor)
        return fail(QM_ERR_INTERNAL, QM_JPEG_PREDICTOR_FIRST, QM_JPEG_PREDICTOR_SECOND);

    const bool is_progressive = mode == coding_mode::progressive;
    const bool needs_dc = !is_progressive || (scan.first == 0 && !scan.is_refinement());
    const bool needs_ac = is_progressive ? scan.last >= std::max<int>(scan.first, 1) : mode == coding_mode::sequential;
    for (const scan_component& member : scan.components()) {
        if ((needs_dc && !defined_table(state.dc_tables, member.table(dc_class))) ||
            (needs_ac && !defined_table(state.ac_tables, member.table(ac_class)))) {
            return fail(QM_ERR_JPEG_HUFFMAN_TABLE, member.tables);
        }
    }
    return {};
}

scan_decoder::scan_decoder(buffered_reader& input, const JPG_state& state, const scan_header& scan, bool finds_restarts,
                           block_row_decoder decode_blocks)
    : frame_(state.frame),
      scan_(scan),
      order_(state.frame, scan),
      bits_(input),
      restart_interval_(state.restart_interval),
      finds_restarts_(finds_restarts),
      band_first_(std::max<int>(scan.first, 1)),
      band_last_(std::min<int>(scan.last, last_position)),
      decode_blocks_(decode_blocks) {
    for (const scan_component& member : scan.components()) {
        components_[member.component] = {defined_table(state.dc_tables, member.table(dc_class)),
                                         defined_table(state.ac_tables, member.table(ac_class))};
    }
}

int16_t& scan_decoder::dc_of(coefficient_planes& units, const component_state& component, block& coefficients) {
    if (!units.keeps_dc_apart()) return coefficients[0];
    return units.beside(units.dc, static_cast<int>(&component - components_.data()), coefficients);
}

/// A marker is searched for further on where none is near; when the scan has none, the count runs on, and no other
/// is looked for until it wraps.
void scan_decoder::restart_if_due() {
    if (mcus_to_skip_ == 0) {
        const bool may_search = restart_interval_ != 0;
        const bool is_due = may_search ? mcus_since_restart_ == restart_interval_ : bits_.is_at_marker();
        if (is_due) {
            if (const std::optional<restart_marker> marker = bits_.restart(may_search)) resume_after(*marker);
        }
    }
    is_skipping_ = mcus_to_skip_ > 0;
    if (is_skipping_) {
        --mcus_to_skip_;
    } else {
        ++mcus_since_restart_;
    }
    ++mcus_begun_;
}

/// Markers are numbered in turn (ITU-T T.81 B.2.1), so one with another number than the due one begins a later
/// interval, and those between were lost with their markers, whether it stands where it was due or further on. A
/// number that would put its interval past the end of the scan cannot mean that: the writer numbered its markers
/// wrongly, and the marker is taken for the due one.
int scan_decoder::lost_intervals_before(const restart_marker& marker) const {
    if (restart_interval_ == 0) return 0;
    const int lost = (marker.number - next_restart_number_ + restart_numbers) % restart_numbers;
    const int64_t first_mcu = mcus_begun_ + int64_t{lost} * restart_interval_;
    return first_mcu < order_.mcu_count() ? lost : 0;
}

/// Decoding goes on at the interval that the marker begins. Only a warning tells of the damage, as the rest of the
/// image is sound.
void scan_decoder::resume_after(const restart_marker& marker) {
    for (component_state& component : components_) component = {component.dc_table, component.ac_table};
    end_of_band_run_ = 0;
    mcus_since_restart_ = 0;
    const int lost_intervals = lost_intervals_before(marker);
    mcus_to_skip_ = static_cast<uint32_t>(lost_intervals) * restart_interval_;
    const bool was_damaged =
        lost_intervals != 0 || marker.found == restart_marker::place::further_on || marker.was_short;
    if (was_damaged && !std::exchange(has_warned_, true)) {
        warn(QM_ERR_JPEG_MARKER, RST0 + next_restart_number_, RST0 + marker.number, damaged_interval);
    }
    next_restart_number_ = (marker.number + 1) % restart_numbers;
}

/// Past the data, every block of a component decodes to the same coefficients, but for the DC predictor that it moves
/// on.
void scan_decoder::fill_blocks_past_data(planes<block>& blocks, int32_t mcu_row) {
    std::array<block, max_components> known_blocks{};
    for (const scan_component& member : scan_.components()) {
        const component_state& component = components_[member.component];
        block& known = known_blocks[member.component];
        bit_cursor bits = bit_reader::past_end();
        known[0] = static_cast<int16_t>(bits.decode(*component.dc_table).value);
        decode_sequential_ac(bits, *component.ac_table, known);
    }
    order_.walk_row(
        blocks, mcu_row, [] {},
        [&](const mcu_place& place, block* row, int32_t x) {
            component_state& component = components_[place.component];
            const block& known = known_blocks[place.component];
            row[x] = known;
            row[x][0] = component.dc_predictor = static_cast<int16_t>(component.dc_predictor + known[0]);
        });
}

void scan_decoder::decode_row(coefficient_planes& units, int32_t mcu_row) {
    if (frame_.mode == coding_mode::sequential && is_past_data()) {
        fill_blocks_past_data(units.blocks, mcu_row);
    } else {
        decode_blocks_(*this, units, mcu_row);
    }
    note_row_end(mcu_row);
}

/// A scan of one component has a row of its blocks in each MCU row, which may cover fewer image rows than the frame's
/// MCU rows do.
int32_t scan_decoder::rows_before_end() const {
    const int32_t most_down = frame_.max_factors().down;
    const int32_t own_down = scan_.count > 1 ? 1 : frame_.factors(scan_.members[0].component).down;
    const int64_t rows = int64_t{mcu_rows_before_end_} * frame_.unit_side() * most_down / own_down;
    return static_cast<int32_t>(std::min<int64_t>(rows, frame_.lines));
}

/// H.1.2.1, on the samples as they were before the point transform. Predictor 0 repeats the last prediction.
int32_t scan_decoder::predict(component_state& component, const mcu_place& place, const uint16_t* row,
                              const uint16_t* above, int32_t x) {
    const int shift = scan_.point_transform();
    if (std::exchange(component.is_before_first_sample, false)) return first_prediction(frame_.precision - shift);
    if (x == 0) return above[x] >> shift;
    if (component.is_in_first_line && place.y == 0) return row[x - 1] >> shift;
    if (scan_.first == 0) return last_prediction_;
    return predicted(scan_.first, row[x - 1] >> shift, above[x] >> shift, above[x - 1] >> shift);
}

bool scan_decoder::is_past_data() {
    const bool looks_for_restarts = restart_interval_ != 0 || finds_restarts_;
    return bits_.has_overrun() && !(looks_for_restarts && bits_.has_restart_ahead(restart_interval_ != 0));
}

/// Past the data, the differences are known, and only the predictions are left to work out.
template <bool IsPastData>
void scan_decoder::decode_samples(planes<uint16_t>& samples, int32_t mcu_row) {
    std::array<int32_t, max_components> known_differences{};
    if constexpr (IsPastData) {
        for (const scan_component& member : scan_.components()) {
            known_differences[member.component] =
                lossless_difference(bit_reader::past_end().decode(*components_[member.component].dc_table));
        }
    }
    const int shift = scan_.point_transform();
    const auto decode_sample = [&](const mcu_place& place, uint16_t* row, int32_t x) {
        component_state& component = components_[place.component];
        last_prediction_ = predict(component, place, row, row - samples[place.component].stride(), x);
        const auto put = [&](int32_t known) { row[x] = static_cast<uint16_t>((last_prediction_ + known) << shift); };
        if constexpr (IsPastData) {
            put(known_differences[place.component]);
        } else if (is_skipping_) {
            put(0);
        } else {
            bits_.decode_unit([&](bit_cursor& bits) { put(lossless_difference(bits.decode(*component.dc_table))); });
        }
    };
    const auto begin = [&] {
        if constexpr (!IsPastData) begin_mcu();
    };
    order_.walk_row(samples, mcu_row, begin, decode_sample);
}

/// A component's row past the data, worked out on its own in a loop that asks once what is known for the whole row.
/// The component must have one sample in each MCU, and its predictions may not depend on other components.
void scan_decoder::predict_past_data(int component_index, plane<uint16_t>& samples, int32_t y) {
    const mcu_place place{.component = component_index, .factors = {1, 1}};
    component_state& component = components_[place.component];
    const int32_t known = lossless_difference(bit_reader::past_end().decode(*component.dc_table));
    const int shift = scan_.point_transform();
    uint16_t* const row = samples.row(y).data();
    const uint16_t* const above = row - samples.stride();
    const auto put = [&](int32_t x, int32_t prediction) {
        row[x] = static_cast<uint16_t>((prediction + known) << shift);
    };

    last_prediction_ = predict(component, place, row, above, 0);
    put(0, last_prediction_);
    const auto fill = [&](auto prediction_at) {
        for (int32_t x = 1; x < order_.mcus_per_row(); ++x) put(x, last_prediction_ = prediction_at(x));
    };
    const auto left = [&](int32_t x) { return row[x - 1] >> shift; };
    if (component.is_in_first_line) {
        fill(left);
    } else if (scan_.first == 0) {
        fill([prediction = last_prediction_](int32_t) { return prediction; });
    } else {
        fill([&, predictor = scan_.first](int32_t x) {
            return predicted(predictor, left(x), above[x] >> shift, above[x - 1] >> shift);
        });
    }
}

/// Predictor 0 carries the last prediction from one component to the next, and other predictors take only the
/// component's own samples: where each has one sample in each MCU, the components can then be worked out one by one.
bool scan_decoder::has_separate_components() const {
    const auto has_one_sample = [&](const scan_component& member) {
        const grid factors = frame_.factors(member.component);
        return factors.across == 1 && factors.down == 1;
    };
    return scan_.count == 1 || (scan_.first != 0 && std::ranges::all_of(scan_.components(), has_one_sample));
}

void scan_decoder::decode_row(planes<uint16_t>& samples, int32_t mcu_row) {
    if (!is_past_data()) {
        decode_samples<false>(samples, mcu_row);
    } else if (has_separate_components()) {
        for (const scan_component& member : scan_.components())
            predict_past_data(member.component, samples[member.component], mcu_row);
    } else {
        decode_samples<true>(samples, mcu_row);
    }
    for (component_state& component : components_) component.is_in_first_line = false;
    note_row_end(mcu_row);
}

}  // namespace qm::jpeg
