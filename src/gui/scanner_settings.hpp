// The scan settings that a scanner window keeps, how they reach the scanning layer, and the arithmetic of its two
// settings dialogs. Nothing here needs a window, so every build compiles and tests it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/status.hpp"
#include "quillmark/scan_window.h"

namespace qm {

struct scanner_settings {
    int32_t use_interface = 1;
    int32_t remove_pages = 1;
    int32_t contrast = 0;
    int32_t brightness = 0;
    int32_t x_resolution = 75;
    int32_t y_resolution = 75;
    int32_t bits = 1;
    int32_t pages = 1;
    int32_t pixel_type = 0;
    int32_t flavor = 0;
    std::array<double, 4> frame{0.0, 0.0, 8.5, 11.0};  ///< left, top, right, bottom
    uint16_t transfer_mode = QM_SCAN_NATIVE;
    int32_t buffer_size = 32768;
    int32_t uses_default_buffer = 1;
};

/// Hands every setting to the scanning layer, in the order in which a source has always received them. A refused
/// setting leaves its record on the stack and the others are still handed over; the first refusal is returned.
Status scanner_settings_hand_over(const scanner_settings& settings);

/// What setting an attribute did.
enum class attribute_outcome { stored, handed_over, unknown };

/// Stores one of the integer attributes; the window hands the settings over when the outcome says so.
attribute_outcome scanner_attribute_store(scanner_settings& settings, int32_t code, intptr_t value);

/// The 32-bit attributes, or nothing for a code that is not one of them.
std::optional<int32_t> scanner_attribute_read(const scanner_settings& settings, int32_t code);

/// @name The scan parameters dialog
/// @{
/// A rectangle field's room, terminator included.
inline constexpr int32_t frame_field_room = 20;

/// A coordinate as the field shows it: the shortest text that reads back as the same number.
std::string frame_field_text(double value);

/// What a field's text stands for: its leading number, 0 when it starts with none, and 1 when it is empty.
double frame_field_value(std::string_view text);

/// The depths of the radio buttons, in order.
inline constexpr std::array<int32_t, 4> dialog_depths{1, 4, 8, 24};

/// The button that shows a depth, or nothing for a depth that no button offers.
std::optional<int32_t> depth_button(int32_t bits);

/// The depth of the first checked button (-1: none), 1 without one.
int32_t depth_of_button(int32_t first_checked);
/// @}

}  // namespace qm
