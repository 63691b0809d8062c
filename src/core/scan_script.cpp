#include "core/scan_script.hpp"

#include <algorithm>
#include <array>

namespace qm {
namespace {

constexpr int32_t component_count = 3;
constexpr int32_t coefficient_count = 64;
constexpr int32_t bit_count = 8;

bool is_well_formed(const JPG_scan_spec& scan) {
    const bool has_band = scan.first >= 0 && scan.first <= scan.last && scan.last < coefficient_count;
    const bool mixes_dc_and_ac = scan.first == 0 && scan.last != 0;
    const bool has_bits = scan.low_bit >= 0 && scan.low_bit <= scan.high_bit && scan.high_bit < bit_count;
    return has_band && !mixes_dc_and_ac && has_bits && scan.component >= 0 && scan.component <= component_count;
}

}  // namespace

bool JPG_scan_script_validate(std::span<const JPG_scan_spec> script) {
    std::array<std::array<int32_t, coefficient_count>, component_count> bits_coded{};
    for (const JPG_scan_spec& scan : script) {
        if (!is_well_formed(scan)) return false;
        for (int32_t component = 1; component <= component_count; ++component) {
            if (scan.component != 0 && scan.component != component) continue;
            for (int32_t& coded :
                 std::span(bits_coded[component - 1]).subspan(scan.first, scan.last - scan.first + 1)) {
                const bool refines_several_bits = coded > 0 && scan.high_bit != scan.low_bit;
                if (refines_several_bits || scan.high_bit != bit_count - 1 - coded) return false;
                coded = bit_count - scan.low_bit;
            }
        }
    }
    return true;
}

}  // namespace qm
