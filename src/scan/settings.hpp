// The scan settings that callers store by code, and the callbacks they register. Nothing here speaks to a source:
// the settings wait for the next acquisition, which sends them (scan/negotiation.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/status.hpp"
#include "quillmark/formats.h"
#include "quillmark/scan.h"
#include "scan/twain.hpp"

namespace qm {

/// Room of the texts, terminator included.
inline constexpr size_t product_name_room = QM_SCAN_NAME_SIZE;
inline constexpr size_t transfer_file_room = twain::str255_size;

/// "Unset" of the settings that send nothing unless a caller sets them.
inline constexpr int32_t unset = -1;
inline constexpr double unset_tone = -1000.0;
inline constexpr double unset_scaling = -1.0;

struct scan_settings {
    int32_t bits = 1;
    double frame_left = 0.0;
    double frame_top = 0.0;
    double frame_right = 8.5;
    double frame_bottom = 11.0;
    int32_t x_resolution = 300;
    int32_t y_resolution = 300;
    int32_t brightness = 0;
    int32_t contrast = 0;
    int32_t pixel_type = unset;
    int32_t transfer_count = unset;
    int32_t pixel_flavor = unset;
    int32_t feeder_mode = QM_SCAN_FEEDER_AUTO;
    int32_t append = 0;
    int32_t no_display = 0;
    int32_t file_per_page = 0;
    int32_t early_return = 0;
    std::string product_name = "Quillmark application";
    uint16_t mechanism = QM_SCAN_NATIVE;
    uint16_t file_format = QM_FORMAT_BMP;
    std::string transfer_file;
    int32_t buffer_size = unset;
    std::string preferred_source;
    int32_t compression = unset;
    double highlight = unset_tone;
    double shadow = unset_tone;
    double x_scaling = unset_scaling;
    double y_scaling = unset_scaling;
    int32_t tiles = unset;
    int32_t units = unset;
    int32_t jpeg_pixel_type = unset;
    int32_t fill_order = 1;
    int32_t k_factor = unset;
    int32_t photometric = unset;
    int32_t duplex_on = 0;
    int32_t duplex_off = 0;
};

/// The default file of file transfers in `folder` (as the system gives it, with or without its last separator). A
/// name that would not fit its room, or a missing folder, gives the bare name in the current folder: a cut name would
/// point elsewhere.
std::string default_transfer_file(std::string_view folder, char separator);

/// Stores an integer setting; `value` is the address of a text for the text codes. Unknown codes are ignored.
Status scan_setting_set_int(scan_settings& settings, int32_t code, intptr_t value);

/// Stores a double setting. Codes of other settings are ignored.
void scan_setting_set_float(scan_settings& settings, int32_t code, double value);

/// The core settings in one go; `frame` (left, top, right, bottom) may be null. The others are stored even when the
/// bits are refused.
Status scan_capabilities_store(scan_settings& settings, int32_t bits, const double* frame, int32_t x_resolution,
                               int32_t y_resolution, int32_t brightness, int32_t contrast);

/// The corrections made as the settings are sent, which are stored back.
int32_t resolution_to_send(int32_t& resolution);
int32_t tone_to_send(int32_t& value);

/// The callbacks of QM_scan_CB_register, with their user data and extra values.
struct scan_callbacks {
    QM_scan_layout_callback layout = nullptr;
    QM_scan_page_callback page = nullptr;
    QM_scan_end_callback end = nullptr;
    QM_scan_capability_callback capabilities = nullptr;
    void* layout_user = nullptr;
    void* page_user = nullptr;
    void* end_user = nullptr;
    void* capabilities_user = nullptr;
    int32_t page_mode = QM_SCAN_PAGE_FILES;
    int32_t capability_room = 0;  ///< of the capability callback's value buffer, in 32-bit values
};

Status scan_callback_register(scan_callbacks& callbacks, QM_function function, int32_t type, const int32_t* extra,
                              int32_t extra_count, void* user);

}  // namespace qm
