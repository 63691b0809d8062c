#include "scan/settings.hpp"

#include <algorithm>

namespace qm {
namespace {

constexpr std::string_view transfer_file_name = "diskfile.qm7";
constexpr int32_t tone_limit = 1000;
constexpr int32_t fallback_resolution = 75;

/// A caller's text, cut to its room. A null address leaves the setting.
void store_text(std::string& setting, intptr_t address, size_t room) {
    const auto* text = reinterpret_cast<const char*>(address);
    if (!text) return;
    setting.assign(text, std::find(text, text + room - 1, '\0'));
}

/// Callbacks come as any function and are called as their type.
template <class Function>
Function callback_as(QM_function function) {
    return reinterpret_cast<Function>(function);
}

}  // namespace

std::string default_transfer_file(std::string_view folder, char separator) {
    if (folder.empty()) return std::string(transfer_file_name);
    std::string name(folder);
    if (name.back() != separator) name += separator;
    name += transfer_file_name;
    return name.size() < transfer_file_room ? name : std::string(transfer_file_name);
}

Status scan_setting_set_int(scan_settings& settings, int32_t code, intptr_t value) {
    const auto number = static_cast<int32_t>(value);
    switch (code) {
        case QM_SCAN_PIXEL_TYPE: settings.pixel_type = number; break;
        case QM_SCAN_TRANSFER_COUNT: settings.transfer_count = number; break;
        case QM_SCAN_PIXEL_FLAVOR: settings.pixel_flavor = number; break;
        case QM_SCAN_CONTRAST: settings.contrast = number; break;
        case QM_SCAN_BRIGHTNESS: settings.brightness = number; break;
        case QM_SCAN_X_RESOLUTION: settings.x_resolution = number; break;
        case QM_SCAN_Y_RESOLUTION: settings.y_resolution = number; break;
        case QM_SCAN_BITS:
            if (number <= 0) return fail(QM_ERR_TW_BIT_DEPTH_VALUE, number);
            settings.bits = number;
            break;
        case QM_SCAN_FEEDER_MODE: settings.feeder_mode = number; break;
        case QM_SCAN_APPEND: settings.append = number; break;
        case QM_SCAN_NO_DISPLAY: settings.no_display = number; break;
        case QM_SCAN_FILE_PER_PAGE: settings.file_per_page = number; break;
        case QM_SCAN_EARLY_RETURN: settings.early_return = number; break;
        case QM_SCAN_PRODUCT_NAME: store_text(settings.product_name, value, product_name_room); break;
        case QM_SCAN_TRANSFER_MECHANISM: settings.mechanism = static_cast<uint16_t>(number); break;
        case QM_SCAN_FILE_FORMAT: settings.file_format = static_cast<uint16_t>(number); break;
        case QM_SCAN_TRANSFER_FILE:
            // One character more than fits, so that a name too long is refused when used instead of cut.
            store_text(settings.transfer_file, value, transfer_file_room + 1);
            break;
        case QM_SCAN_BUFFER_SIZE: settings.buffer_size = number; break;
        case QM_SCAN_COMPRESSION: settings.compression = number; break;
        case QM_SCAN_FILL_ORDER: settings.fill_order = number; break;
        case QM_SCAN_K_FACTOR: settings.k_factor = number; break;
        case QM_SCAN_PHOTOMETRIC: settings.photometric = number; break;
        case QM_SCAN_TILES: settings.tiles = number; break;
        case QM_SCAN_JPEG_PIXEL_TYPE: settings.jpeg_pixel_type = number; break;
        case QM_SCAN_UNITS: settings.units = number; break;
        case QM_SCAN_PREFERRED_SOURCE: store_text(settings.preferred_source, value, product_name_room); break;
        case QM_SCAN_DUPLEX_ON: settings.duplex_on = number; break;
        case QM_SCAN_DUPLEX_OFF: settings.duplex_off = number; break;
        default: break;
    }
    return {};
}

void scan_setting_set_float(scan_settings& settings, int32_t code, double value) {
    switch (code) {
        case QM_SCAN_FRAME_LEFT: settings.frame_left = value; break;
        case QM_SCAN_FRAME_RIGHT: settings.frame_right = value; break;
        case QM_SCAN_FRAME_TOP: settings.frame_top = value; break;
        case QM_SCAN_FRAME_BOTTOM: settings.frame_bottom = value; break;
        case QM_SCAN_HIGHLIGHT: settings.highlight = value; break;
        case QM_SCAN_SHADOW: settings.shadow = value; break;
        case QM_SCAN_X_SCALING: settings.x_scaling = value; break;
        case QM_SCAN_Y_SCALING: settings.y_scaling = value; break;
        default: break;
    }
}

Status scan_capabilities_store(scan_settings& settings, int32_t bits, const double* frame, int32_t x_resolution,
                               int32_t y_resolution, int32_t brightness, int32_t contrast) {
    if (frame) {
        settings.frame_left = frame[0];
        settings.frame_top = frame[1];
        settings.frame_right = frame[2];
        settings.frame_bottom = frame[3];
    }
    settings.x_resolution = x_resolution;
    settings.y_resolution = y_resolution;
    settings.brightness = brightness;
    settings.contrast = contrast;
    if (bits <= 0) return fail(QM_ERR_TW_BIT_DEPTH_VALUE, bits);
    settings.bits = bits;
    return {};
}

int32_t resolution_to_send(int32_t& resolution) {
    if (resolution < 1) resolution = fallback_resolution;
    return resolution;
}

int32_t tone_to_send(int32_t& value) {
    value = std::clamp(value, -tone_limit, tone_limit);
    return value;
}

Status scan_callback_register(scan_callbacks& callbacks, QM_function function, int32_t type, const int32_t* extra,
                              int32_t extra_count, void* user) {
    const bool has_extra = extra && extra_count > 0;
    switch (type) {
        case QM_SCAN_CB_LAYOUT:
            callbacks.layout = callback_as<QM_scan_layout_callback>(function);
            callbacks.layout_user = user;
            return {};
        case QM_SCAN_CB_PAGE:
            callbacks.page = callback_as<QM_scan_page_callback>(function);
            callbacks.page_user = user;
            if (has_extra) callbacks.page_mode = extra[0];
            return {};
        case QM_SCAN_CB_END:
            callbacks.end = callback_as<QM_scan_end_callback>(function);
            callbacks.end_user = user;
            return {};
        case QM_SCAN_CB_CAPABILITIES:
            callbacks.capabilities = callback_as<QM_scan_capability_callback>(function);
            callbacks.capabilities_user = user;
            if (has_extra) callbacks.capability_room = extra[0];
            return {};
        default: return fail(QM_ERR_TW_CALLBACK_TYPE, type);
    }
}

}  // namespace qm
