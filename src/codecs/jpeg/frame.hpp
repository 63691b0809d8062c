// A frame's components, and the order in which a scan visits them (ITU-T T.81 A.2). Coders and decoders share it.
#pragma once

#include <array>
#include <span>

#include "codecs/jpeg/block.hpp"
#include "core/buffer.hpp"

namespace qm::jpeg {

inline constexpr int max_components = 4;
inline constexpr int max_sampling_factor = 4;
inline constexpr int table_count = 4;

// The precisions of DCT frames, and the most that a lossless one can have.
inline constexpr int baseline_precision = 8;
inline constexpr int extended_precision = 12;
inline constexpr int max_precision = 16;

constexpr bool is_dct_precision(int bits) { return bits == baseline_precision || bits == extended_precision; }

/// Many header bytes hold two numbers.
constexpr int high_half(int byte) { return byte >> 4; }
constexpr int low_half(int byte) { return byte & 0xF; }
constexpr uint8_t halves(int high, int low) { return static_cast<uint8_t>(low_half(high) << 4 | low_half(low)); }

inline constexpr uint8_t unit_sampling = halves(1, 1);

enum class coding_mode { sequential, lossless, progressive };

struct grid {
    int32_t across = 0;
    int32_t down = 0;
};

struct frame_component {
    uint8_t id = 0;
    uint8_t sampling = unit_sampling;
    uint8_t quant_table = 0;
};

/// A "unit" is what the entropy coder takes at a time: a block, or in a lossless frame a sample. The geometry needs
/// has_valid_sampling().
struct frame_header {
    coding_mode mode = coding_mode::sequential;
    uint8_t precision = baseline_precision;
    int32_t lines = 0;
    int32_t samples_per_line = 0;
    int component_count = 0;  ///< as the stream gives it; only the first four are stored
    std::array<frame_component, max_components> components{};

    int stored_count() const { return std::min(component_count, max_components); }
    int unit_side() const { return mode == coding_mode::lossless ? 1 : block_side; }

    bool has_valid_sampling() const;

    /// A component's units in an MCU. A lone component has one, whatever its factors say.
    grid factors(int component) const;
    grid max_factors() const;

    /// The MCUs of a scan of all components.
    grid mcus() const;

    /// The units that cover a component, without those that only fill up MCUs.
    grid units(int component) const;
};

/// The class of a Huffman table, in the high half of the byte that names it in a DHT segment.
enum table_class : uint8_t { dc_class = 0, ac_class = 1 };

struct scan_component {
    int component = 0;  ///< its index in the frame
    uint8_t tables = 0;

    int table(table_class kind) const { return kind == dc_class ? high_half(tables) : low_half(tables); }
};

struct scan_header {
    int count = 0;
    std::array<scan_component, max_components> members{};
    uint8_t first = 0;  ///< Ss, which in a lossless scan is the predictor
    uint8_t last = last_position;
    uint8_t approximation = 0;

    std::span<const scan_component> components() const { return std::span(members).first(count); }
    bool is_refinement() const { return high_half(approximation) != 0; }
    int point_transform() const { return low_half(approximation); }
};

constexpr uint8_t own_tables(int component) { return halves(component, component); }

/// A scan of all the frame's components, each with the tables that the function gives for its index.
scan_header full_scan(const frame_header& frame, uint8_t (*tables_of)(int component));

/// The units or samples of one component. It may hold a single MCU row, which then stands for each in turn.
template <class Unit>
class plane {
public:
    /// `margin` rows lie above the first.
    Status allocate(grid size, int32_t margin = 0) {
        size_ = size;
        margin_ = margin;
        return units_.resize(int64_t{size.across} * (size.down + margin));
    }

    size_t stride() const { return size_.across; }
    int32_t rows() const { return size_.down; }

    [[gnu::always_inline]] std::span<Unit> row(int32_t y) { return {units_.span().data() + offset(y), stride()}; }
    [[gnu::always_inline]] std::span<const Unit> row(int32_t y) const {
        return {units_.span().data() + offset(y), stride()};
    }
    std::span<Unit> all() { return units_.span(); }

private:
    size_t offset(int32_t y) const { return (y % size_.down + margin_) * stride(); }

    buffer<Unit> units_;
    grid size_;
    int32_t margin_ = 0;
};

template <class Unit>
using planes = std::array<plane<Unit>, max_components>;

/// Gives each component room for `mcu_rows` rows of MCUs, with `side` by `side` elements for each unit.
template <class Unit>
Status allocate_planes(planes<Unit>& targets, const frame_header& frame, int32_t mcu_rows, int side = 1,
                       int32_t margin = 0) {
    for (int c = 0; c < frame.component_count; ++c) {
        const grid factors = frame.factors(c);
        QM_TRY(
            targets[c].allocate({frame.mcus().across * factors.across * side, mcu_rows * factors.down * side}, margin));
    }
    return {};
}

/// The place of one unit within each MCU of a scan.
struct mcu_place {
    int component = 0;
    grid factors;
    int32_t x = 0;
    int32_t y = 0;
};

class scan_order {
public:
    scan_order(const frame_header& frame, const scan_header& scan);

    int32_t mcu_rows() const { return mcus_.down; }
    int32_t mcus_per_row() const { return mcus_.across; }
    int64_t mcu_count() const { return int64_t{mcus_.across} * mcus_.down; }
    int64_t unit_count() const { return int64_t{mcus_.across} * mcus_.down * place_count_; }

    /// Calls `begin_mcu()` before each MCU of a row, and `visit(place, row, x)` for each of its units, row[x].
    template <class Planes>
    void walk_row(Planes& units, int32_t mcu_row, auto begin_mcu, auto visit) const {
        std::array<decltype(units[0].row(0).data()), max_places> rows;
        for (int i = 0; i < place_count_; ++i) {
            const mcu_place& place = places_[i];
            rows[i] = units[place.component].row(mcu_row * place.factors.down + place.y).data();
        }
        for (int32_t mcu = 0; mcu < mcus_.across; ++mcu) {
            begin_mcu();
            for (int i = 0; i < place_count_; ++i) {
                visit(places_[i], rows[i], mcu * places_[i].factors.across + places_[i].x);
            }
        }
    }

private:
    static constexpr int max_places = max_components * max_sampling_factor * max_sampling_factor;

    grid mcus_;
    std::array<mcu_place, max_places> places_;
    int place_count_ = 0;
};

}  // namespace qm::jpeg
