/*
 * Finds a format's row in the filter table by its id, then reads the detection flag at the same
 * index or copies the options that the row's slot leads to.
 */
#include "formats/frame/built_in.hpp"

#include "core/controls.hpp"

namespace qm {

// Starts as zeros, so a filter stays out of detection until its flag is set.
constinit std::array<int32_t, built_in_filter_count> detection_flags{};

bool is_detection_on(int32_t format) {
    const auto row = std::ranges::find(filter_table, format, &filter_descriptor::format) - filter_table.begin();
    return detection_flags[static_cast<size_t>(row)] != 0;
}

namespace {

const auto& options_place(int32_t format) {
    return std::ranges::find(filter_table, format, &filter_descriptor::format)->options;
}

}  // namespace

std::vector<uint8_t> built_in_options(int32_t format) {
    const const_bytes options = option_block(options_place(format));
    return {options.begin(), options.end()};
}

std::vector<uint8_t> built_in_defaults(int32_t format) { return default_option_block(options_place(format)); }

}  // namespace qm
