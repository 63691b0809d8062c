/*
 * Moves scan settings between the scanner window's record, the scanning layer, the integer
 * attributes and the texts and buttons of the dialogs. Two lookup tables map attribute codes to
 * fields, and both storing and reading go through them. Storing changes only the record; its
 * outcome tells the caller whether scanner_settings_hand_over has to follow.
 */
#include "gui/scanner_settings.hpp"

#include <algorithm>
#include <charconv>

#include "scan/state.hpp"

namespace qm {

Status scanner_settings_hand_over(const scanner_settings& settings) {
    return with_twain_state([&](TW_state& state) {
        scan_settings& target = state.settings;
        first_failure outcome;
        const auto hand = [&](int32_t code, int32_t value) { outcome.add(scan_setting_set_int(target, code, value)); };
        hand(QM_SCAN_TRANSFER_MECHANISM, settings.transfer_mode);
        // The buffer size matters to memory transfers only, and -1 stands for the default: with
        // uses_default_buffer at 1, a stored 32768 is not sent.
        if (settings.transfer_mode == QM_SCAN_MEMORY) {
            hand(QM_SCAN_BUFFER_SIZE, settings.uses_default_buffer ? -1 : settings.buffer_size);
        }
        hand(QM_SCAN_CONTRAST, settings.contrast);
        hand(QM_SCAN_BRIGHTNESS, settings.brightness);
        hand(QM_SCAN_X_RESOLUTION, settings.x_resolution);
        hand(QM_SCAN_Y_RESOLUTION, settings.y_resolution);
        hand(QM_SCAN_BITS, settings.bits);
        hand(QM_SCAN_TRANSFER_COUNT, settings.pages);
        hand(QM_SCAN_PIXEL_TYPE, settings.pixel_type);
        hand(QM_SCAN_PIXEL_FLAVOR, settings.flavor);
        // The names follow the order of the stored array, left, top, right, bottom, while the
        // calls below go left, right, top, bottom.
        const auto& [left, top, right, bottom] = settings.frame;
        scan_setting_set_float(target, QM_SCAN_FRAME_LEFT, left);
        scan_setting_set_float(target, QM_SCAN_FRAME_RIGHT, right);
        scan_setting_set_float(target, QM_SCAN_FRAME_TOP, top);
        scan_setting_set_float(target, QM_SCAN_FRAME_BOTTOM, bottom);
        return outcome.status;
    });
}

namespace {

/// The field of a setting code, const or not as the settings are.
template <class Settings>
auto setting_field(Settings& settings, int32_t code) -> decltype(&settings.bits) {
    switch (code) {
        case QM_SCAN_PIXEL_TYPE: return &settings.pixel_type;
        case QM_SCAN_TRANSFER_COUNT: return &settings.pages;
        case QM_SCAN_PIXEL_FLAVOR: return &settings.flavor;
        case QM_SCAN_CONTRAST: return &settings.contrast;
        case QM_SCAN_BRIGHTNESS: return &settings.brightness;
        case QM_SCAN_X_RESOLUTION: return &settings.x_resolution;
        case QM_SCAN_Y_RESOLUTION: return &settings.y_resolution;
        case QM_SCAN_BITS: return &settings.bits;
        case QM_SCAN_BUFFER_SIZE: return &settings.buffer_size;
        default: return nullptr;
    }
}

// Flags that the window itself uses. They stay out of setting_field so that storing one does not
// hand the settings over.
template <class Settings>
auto flag_field(Settings& settings, int32_t code) -> decltype(&settings.bits) {
    switch (code) {
        case QM_SCAN_WINDOW_USE_INTERFACE: return &settings.use_interface;
        case QM_SCAN_WINDOW_REMOVE_PAGES: return &settings.remove_pages;
        default: return nullptr;
    }
}

}  // namespace

// The value is cut to 32 bits, and for the transfer mechanism to 16, without a range check. An
// unknown code changes nothing.
attribute_outcome scanner_attribute_store(scanner_settings& settings, int32_t code, intptr_t value) {
    const auto number = static_cast<int32_t>(value);
    if (code == QM_SCAN_TRANSFER_MECHANISM) {
        settings.transfer_mode = static_cast<uint16_t>(number);
        return attribute_outcome::handed_over;
    }
    if (int32_t* field = setting_field(settings, code)) {
        *field = number;
        return attribute_outcome::handed_over;
    }
    if (int32_t* field = flag_field(settings, code)) {
        *field = number;
        return attribute_outcome::stored;
    }
    return attribute_outcome::unknown;
}

std::optional<int32_t> scanner_attribute_read(const scanner_settings& settings, int32_t code) {
    if (code == QM_SCAN_TRANSFER_MECHANISM) return settings.transfer_mode;
    if (const int32_t* field = setting_field(settings, code)) return *field;
    if (const int32_t* field = flag_field(settings, code)) return *field;
    return std::nullopt;
}

// The shortest form of a double takes at most 24 characters, so 32 always suffice. to_chars writes
// no terminator, hence the end pointer: 8.5 gives "8.5" and 11.0 gives "11".
std::string frame_field_text(double value) {
    std::array<char, 32> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
    return {text.data(), written.ptr};
}

double frame_field_value(std::string_view text) {
    // Only a truly empty text gives 1; one of blanks alone gives 0 below.
    if (text.empty()) return 1.0;
    // As the C library reads a number, but in every locale: blanks, a sign, then the longest number that fits.
    const auto start = text.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string_view::npos) return 0.0;
    text.remove_prefix(start);
    const bool is_plus = text.starts_with('+');
    if (is_plus) text.remove_prefix(1);
    // from_chars takes a minus but no plus, so the plus is removed by hand. Without this test
    // "+-5" would then read as -5.
    if (is_plus && text.starts_with('-')) return 0.0;
    double value = 0.0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text after the number is ignored, so "8.5 in" gives 8.5. A number beyond the range of a
    // double, such as "1e999", gives 0.
    return read.ec == std::errc{} ? value : 0.0;
}

// The result is an index into dialog_depths: 24 gives 3, while 2 gives nothing.
std::optional<int32_t> depth_button(int32_t bits) {
    const auto found = std::ranges::find(dialog_depths, bits);
    if (found == dialog_depths.end()) return std::nullopt;
    return static_cast<int32_t>(found - dialog_depths.begin());
}

int32_t depth_of_button(int32_t first_checked) {
    // Tested while still signed, as -1 cast to size_t would index far past the end.
    if (first_checked < 0 || first_checked >= std::ssize(dialog_depths)) return dialog_depths[0];
    return dialog_depths[static_cast<size_t>(first_checked)];
}

}  // namespace qm
