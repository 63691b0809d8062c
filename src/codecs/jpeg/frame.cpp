/*
 * Derives a frame's geometry from its sampling factors. The largest factors fix how many samples
 * an MCU spans, and so the MCU count; a component's own factors, relative to them, give its units.
 * The scan order builds on both to list the places that are visited in every MCU.
 */
#include "codecs/jpeg/frame.hpp"

#include "core/arithmetic.hpp"

namespace qm::jpeg {

bool frame_header::has_valid_sampling() const {
    const auto is_valid = [&](int factor) {
        // A lone component may exceed the limit because factors() ignores its sampling, but a zero
        // is still refused.
        return factor >= 1 && (factor <= max_sampling_factor || component_count == 1);
    };
    return component_count > 0 &&
           std::ranges::all_of(std::span(components).first(stored_count()), [&](const frame_component& component) {
               return is_valid(high_half(component.sampling)) && is_valid(low_half(component.sampling));
           });
}

grid frame_header::factors(int component) const {
    const uint8_t sampling = component_count == 1 ? unit_sampling : components[component].sampling;
    return {high_half(sampling), low_half(sampling)};
}

grid frame_header::max_factors() const {
    grid most;
    for (int c = 0; c < stored_count(); ++c) {
        most = {std::max(most.across, factors(c).across), std::max(most.down, factors(c).down)};
    }
    return most;
}

grid frame_header::mcus() const {
    const grid most = max_factors();
    return {divide_rounding_up(samples_per_line, most.across * unit_side()),
            divide_rounding_up(lines, most.down * unit_side())};
}

grid frame_header::units(int component) const {
    const grid own = factors(component);
    const grid most = max_factors();
    // At 101 samples, a factor of 2 out of 2 and 8-sample units, this gives 202 / 16, rounded up
    // to 13, though the 7 MCUs have room for 14. The size is 64 bits wide so that the product
    // cannot overflow.
    const auto count = [&](int64_t size, int32_t factor, int32_t max_factor) {
        return static_cast<int32_t>(divide_rounding_up(size * factor, max_factor * unit_side()));
    };
    return {count(samples_per_line, own.across, most.across), count(lines, own.down, most.down)};
}

scan_header full_scan(const frame_header& frame, uint8_t (*tables_of)(int component)) {
    scan_header scan{.count = frame.stored_count()};
    for (int c = 0; c < scan.count; ++c) scan.members[c] = {c, tables_of(c)};
    return scan;
}

scan_order::scan_order(const frame_header& frame, const scan_header& scan) {
    const bool is_interleaved = scan.count > 1;
    // A scan of one component takes one unit per MCU, so its count leaves out the units that only
    // fill up interleaved MCUs.
    mcus_ = is_interleaved ? frame.mcus() : frame.units(scan.members[0].component);
    for (const scan_component& member : scan.components()) {
        const grid factors = is_interleaved ? frame.factors(member.component) : grid{1, 1};
        // Places go row by row: factors of 2x2 give (0,0), (1,0), (0,1), (1,1) as x and y.
        for (int32_t y = 0; y < factors.down; ++y) {
            for (int32_t x = 0; x < factors.across; ++x) places_[place_count_++] = {member.component, factors, x, y};
        }
    }
}

}  // namespace qm::jpeg
