/*
 * Settles with the source, through capability sets and gets, how the coming transfers are to run.
 * negotiate_before_enable drives this in a fixed order: transfer count, feeder, transfer
 * mechanism, then the values of state.settings unless the interface is shown, and last the
 * capability callback, which can thus override what was sent before. Refusals are treated in two
 * ways: set_or_fail reports them and set_unchecked passes over them. A step that reports a failure
 * ends the run, but within a group of settings the remaining ones are still sent.
 */
#include "scan/negotiation.hpp"

#include <array>
#include <cstring>
#include <limits>
#include <optional>

#include "core/buffer.hpp"
#include "core/error_stack.hpp"
#include "quillmark/formats.h"
#include "scan/capabilities.hpp"
#include "scan/session.hpp"

namespace qm {
namespace {

using namespace twain;

// This is -1 in 16 bits, which CAP_XFERCOUNT takes as no limit.
constexpr uint32_t all_transfers = 0xffff;
constexpr int32_t callback_apply = 0;
constexpr int32_t callback_cancel = 2;
// One above the largest 16-bit return code, so the callback can tell a container that could not be
// made from every answer a source can give.
constexpr int32_t container_refused = 0x10000;

/// Sets one value; a failure (no container, or an answer other than success) pushes `code`.
Status set_or_fail(TW_state& state, uint16_t capability, uint16_t item_type, uint32_t value, int32_t code,
                   error_value first = 0, error_value second = QM_SCAN_ONE_POINT) {
    const auto answer = TW_cap_set_onevalue(state, capability, item_type, value);
    if (answer.ok() && answer.value() == TWRC_SUCCESS) return {};
    // The record shows the source's answer when there is one; first takes its place only when no
    // container could be made. TWRC_CHECKSTATUS counts as a failure, like any other answer but
    // success.
    return fail(code, answer.ok() ? error_value(answer.value()) : first, second);
}

/// Sets one value whose answer the library does not look at. Only a container that cannot be made is reported.
void set_unchecked(TW_state& state, uint16_t capability, uint16_t item_type, uint32_t value) {
    TW_cap_set_onevalue(state, capability, item_type, value).status().ignore();
}

// Only the low 16 bits reach Whole, where they are signed: 300 stays 300 and 65535 becomes -1. The
// fraction is 0.
uint32_t fix32_whole(int32_t value) { return bits_of_fix32({static_cast<TW_INT16>(value & 0xffff), 0}); }

Status feeder_mode_apply(TW_state& state) {
    switch (state.settings.feeder_mode) {
        case QM_SCAN_FEEDER_AUTO: {
            // The flatbed, unless the feeder is on and holds paper; a source that cannot tell keeps its choice.
            const auto enabled = tw_bool_try_read(state, CAP_FEEDERENABLED);
            // The feeder is asked about paper only when it is known to be on. An empty optional
            // equals neither true nor false, so a value that could not be read never leads to a
            // set.
            const auto loaded = enabled == true ? tw_bool_try_read(state, CAP_FEEDERLOADED) : std::nullopt;
            if (enabled == true && loaded == false) set_unchecked(state, CAP_FEEDERENABLED, TWTY_BOOL, tw_false);
            return {};
        }
        case QM_SCAN_FEEDER_DISABLE:
            // A feeder that is already off or cannot be read counts as disabled, and nothing is
            // sent.
            if (tw_bool_try_read(state, CAP_FEEDERENABLED, MSG_GET) != true) return {};
            return set_or_fail(state, CAP_FEEDERENABLED, TWTY_BOOL, tw_false, QM_ERR_TW_FEEDER_DISABLE);
        case QM_SCAN_FEEDER_ENABLE: {
            const auto enabled = TW_cap_get_current(state, CAP_FEEDERENABLED, TWTY_BOOL, MSG_GET);
            // Being unreadable is a failure here, unlike when disabling, and the record's second
            // value tells it from a refusal. The value itself is not looked at, so true is sent
            // even to a feeder that is already on.
            if (enabled.failed()) return fail(QM_ERR_TW_FEEDER_ENABLE, 0, QM_SCAN_FEEDER_UNREAD);
            return set_or_fail(state, CAP_FEEDERENABLED, TWTY_BOOL, tw_true, QM_ERR_TW_FEEDER_ENABLE, 0,
                               QM_SCAN_FEEDER_REFUSED);
        }
        // The quiet modes send at once, without a read before, and succeed whatever the source
        // answers.
        case QM_SCAN_FEEDER_DISABLE_QUIET: set_unchecked(state, CAP_FEEDERENABLED, TWTY_BOOL, tw_false); return {};
        case QM_SCAN_FEEDER_ENABLE_QUIET: set_unchecked(state, CAP_FEEDERENABLED, TWTY_BOOL, tw_true); return {};
        default: return {};
    }
}

/// The mechanisms besides native that the source offers.
struct offered_mechanisms {
    bool file = false;
    bool memory = false;
};

Result<offered_mechanisms> mechanisms_offered(TW_state& state) {
    TW_CAPABILITY record{ICAP_XFERMECH, TWON_DONTCARE16, nullptr};
    if (source_call(state, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &record) != TWRC_SUCCESS) {
        return fail(QM_ERR_TW_TRANSFER_MODES_GET);
    }
    // Taken over before the container type is tested, so that the early returns below free it too.
    source_container container(record.hContainer);
    if (record.ConType != TWON_ENUMERATION) {
        return fail(QM_ERR_TW_TRANSFER_MODES_GET, record.ConType, QM_SCAN_OFFER_CONTAINER);
    }
    // Locked here and not through container.read, so that a failed lock gets a record of this
    // step. A block that is too short still passes on the failure of container_read.
    const auto block = container.lock();
    if (block.failed()) return fail(QM_ERR_TW_TRANSFER_MODES_GET, 0, QM_SCAN_OFFER_LOCK);
    const container_view list = QM_TRY(container_read(record.ConType, block.value()));
    offered_mechanisms offered;
    // Items of another type leave both flags false, which mechanism_negotiate then reports as an
    // unsupported mechanism.
    if (list.item_type != TWTY_UINT16 && list.item_type != TWTY_INT16) return offered;
    for (uint32_t i = 0; i < list.count; ++i) {
        // Only the low 8 bits of an item are compared, so 0x0102 counts as 2.
        const auto mechanism = static_cast<uint8_t>(list.item(i));
        offered.file |= mechanism == TWSX_FILE;
        offered.memory |= mechanism == TWSX_MEMORY;
    }
    return offered;
}

int32_t file_format_from_twain(uint32_t format) {
    switch (format) {
        case TWFF_TIFF: return QM_FORMAT_TIFF;
        case TWFF_PICT: return QM_FORMAT_PICT;
        case TWFF_BMP: return QM_FORMAT_BMP;
        case TWFF_XBM: return QM_FORMAT_XBM;
        case TWFF_JFIF: return QM_FORMAT_JPEG;
        default: return 0;
    }
}

// Succeeds as soon as one offered format, translated to the library's code, equals the wanted one.
// Otherwise the record carries the last format looked at, where 0 stands for a format without a
// translation or for an empty list.
Status file_format_check(TW_state& state) {
    TW_CAPABILITY record{ICAP_IMAGEFILEFORMAT, TWON_DONTCARE16, nullptr};
    if (source_call(state, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &record) != TWRC_SUCCESS) {
        return fail(QM_ERR_TW_FILE_FORMATS_GET);
    }
    source_container container(record.hContainer);
    if (record.ConType != TWON_ENUMERATION && record.ConType != TWON_ONEVALUE) {
        return fail(QM_ERR_TW_FILE_FORMATS_GET, record.ConType, QM_SCAN_OFFER_CONTAINER);
    }
    const auto block = container.lock();
    if (block.failed()) return fail(QM_ERR_TW_FILE_FORMATS_GET, 0, QM_SCAN_OFFER_LOCK);
    const container_view formats = QM_TRY(container_read(record.ConType, block.value()));

    const int32_t wanted = state.settings.file_format;
    int32_t last = 0;
    if (formats.type == TWON_ONEVALUE) {
        // The item of a one value fills 32 bits whatever its type, so it is cut to its width
        // first. Items of a list are already loaded at their own width.
        last = file_format_from_twain(one_value_item(formats.item_type, formats.values[0]));
        if (last == wanted) return {};
    } else {
        // Only a list of UINT16 formats can be checked; the source then knows better.
        if (formats.item_type != TWTY_UINT16) return {};
        for (uint32_t i = 0; i < formats.count; ++i) {
            last = file_format_from_twain(formats.item(i));
            if (last == wanted) return {};
        }
    }
    return fail(QM_ERR_TW_FILE_FORMAT_UNSUPPORTED, QM_SCAN_FILE, last);
}

// Native returns before the source is asked anything. Memory and file are set only when the offer
// lists them, so a mechanism that is not offered and one that is refused give different errors.
Status mechanism_negotiate(TW_state& state, bool pages) {
    const uint16_t mechanism = state.settings.mechanism;
    if (mechanism == QM_SCAN_NATIVE) return {};
    const offered_mechanisms offered = QM_TRY(mechanisms_offered(state));
    if (mechanism == QM_SCAN_MEMORY) {
        if (!offered.memory) return fail(QM_ERR_TW_TRANSFER_MODE_UNSUPPORTED, 0, QM_SCAN_MEMORY);
        return set_or_fail(state, ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY, QM_ERR_TW_TRANSFER_MODE_SET, 0,
                           QM_SCAN_MEMORY);
    }
    if (mechanism != QM_SCAN_FILE) return {};
    if (!offered.file) return fail(QM_ERR_TW_TRANSFER_MODE_UNSUPPORTED, 0, QM_SCAN_FILE);
    // Each step stands on the one before: a source that refuses file transfer is not asked for its
    // formats, and no file name goes to one that fails the format check.
    QM_TRY(set_or_fail(state, ICAP_XFERMECH, TWTY_UINT16, TWSX_FILE, QM_ERR_TW_TRANSFER_MODE_SET, 0, QM_SCAN_FILE));
    QM_TRY(file_format_check(state));
    // Pages get a file each as they come.
    return pages ? Status() : TW_file_xfer_setup(state, state.settings.transfer_file);
}

// A pixel type within the range wins over the bits. Outside it, 24 bits mean RGB, 8 mean gray, and
// any other number, such as 1 or 4, means black and white.
uint16_t pixel_type_to_send(const scan_settings& settings) {
    if (settings.pixel_type >= TWPT_BW && settings.pixel_type <= TWPT_PALETTE) {
        return static_cast<uint16_t>(settings.pixel_type);
    }
    switch (settings.bits) {
        case 24: return TWPT_RGB;
        case 8: return TWPT_GRAY;
        default: return TWPT_BW;
    }
}

/// The core settings. Only the units are checked: sources answer the others as they can, and checking them would fail
/// scans that work.
Status core_settings_send(TW_state& state) {
    scan_settings& settings = state.settings;
    // The pixel type goes first, because in TWAIN a bit depth applies to the pixel type that is
    // current.
    set_unchecked(state, ICAP_PIXELTYPE, TWTY_UINT16, pixel_type_to_send(settings));
    set_unchecked(state, ICAP_BITDEPTH, TWTY_UINT16, static_cast<uint16_t>(settings.bits));

    first_failure result;
    // The units go before the resolutions and the frame, which TWAIN measures in the current
    // units.
    if (settings.units != unset) {
        result.add(set_or_fail(state, ICAP_UNITS, TWTY_UINT16, static_cast<uint16_t>(settings.units),
                               QM_ERR_TW_UNITS_SET, 0, settings.units));
    }
    const auto x_answer = TW_cap_set_onevalue(state, ICAP_XRESOLUTION, TWTY_FIX32,
                                              fix32_whole(resolution_to_send(settings.x_resolution)));
    // A refused resolution is passed to TW_condition_error but leaves the result alone. When no
    // container could be made, the source gave no answer to follow up.
    if (x_answer.ok() && x_answer.value() != TWRC_SUCCESS) TW_condition_error(state);
    set_unchecked(state, ICAP_YRESOLUTION, TWTY_FIX32, fix32_whole(resolution_to_send(settings.y_resolution)));

    TW_IMAGELAYOUT layout{};
    // The edges keep their fractions, unlike the resolutions: 8.5 becomes Whole 8 and Frac 0x8000.
    // TW_double_to_fix32 returns bits, which fix32_of_bits puts back into the fields of the
    // struct.
    layout.Frame = {fix32_of_bits(TW_double_to_fix32(settings.frame_left)),
                    fix32_of_bits(TW_double_to_fix32(settings.frame_top)),
                    fix32_of_bits(TW_double_to_fix32(settings.frame_right)),
                    fix32_of_bits(TW_double_to_fix32(settings.frame_bottom))};
    layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 1;
    if (source_call(state, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout) != TWRC_SUCCESS) TW_condition_error(state);

    set_unchecked(state, ICAP_BRIGHTNESS, TWTY_FIX32, fix32_whole(tone_to_send(settings.brightness)));
    set_unchecked(state, ICAP_CONTRAST, TWTY_FIX32, fix32_whole(tone_to_send(settings.contrast)));
    // Only the two flavours that the standard has are sent.
    if (settings.pixel_flavor == TWPF_CHOCOLATE || settings.pixel_flavor == TWPF_VANILLA) {
        set_unchecked(state, ICAP_PIXELFLAVOR, TWTY_UINT16, static_cast<uint16_t>(settings.pixel_flavor));
    }
    // Only a failure of the units can be in here; nothing else above is added to it.
    return result.status;
}

// An unknown code gives nothing, which value_to_send passes on and further_setting_send reports as
// a wrong value.
std::optional<uint16_t> compression_to_twain(int32_t compression) {
    switch (compression) {
        case QM_COMPRESSION_NONE: return TWCP_NONE;
        case QM_COMPRESSION_PACKBITS: return TWCP_PACKBITS;
        case QM_COMPRESSION_HUFFMAN: return TWCP_GROUP31D;
        case QM_COMPRESSION_G3: return TWCP_GROUP31DEOL;
        case QM_COMPRESSION_G4: return TWCP_GROUP4;
        case QM_COMPRESSION_G3_2D: return TWCP_GROUP32D;
        case QM_COMPRESSION_JPEG: return TWCP_JPEG;
        case QM_COMPRESSION_LZW: return TWCP_LZW;
        default: return std::nullopt;
    }
}

/// A further setting: where it is kept and what stands for "not set", the capability and item type that take it, the
/// values that may be sent, and the records of a value outside them and of a source that refuses it. The record of a
/// wrong integer carries the value, that of a wrong fixed-point value 0.
struct further_setting {
    // Each row sets exactly one of number and fixed. The functions below test one of the two and
    // then use the other without a test, so a row with neither would go through a null member
    // pointer.
    int32_t scan_settings::* number = nullptr;
    double scan_settings::* fixed = nullptr;
    // A double holds every int32_t exactly, so one field serves both kinds of setting.
    double unset_value = unset;
    uint16_t capability = 0;
    uint16_t item_type = TWTY_UINT16;
    // Both bounds are themselves allowed. A row that leaves them out takes every number at this
    // test, as the compression does, whose codes are checked by to_twain instead.
    double lowest = -std::numeric_limits<double>::infinity();
    double highest = std::numeric_limits<double>::infinity();
    std::optional<uint16_t> (*to_twain)(int32_t) = nullptr;  ///< for a value that the source knows by another code
    // Used for a value that may not be sent. The JPEG pixel type has neither bounds nor to_twain,
    // so no value of it is wrong and its row leaves this and value_step at 0.
    int32_t value_error = 0;
    int32_t value_step = 0;
    int32_t set_error = 0;
    int32_t refused_step = 0;
};

/// The least value above 0.
constexpr double above_zero = std::numeric_limits<double>::denorm_min();
// The upper bound of highlight and shadow; 255.0 itself may be sent.
constexpr double tone_white = 255.0;

/// In the order in which they are sent.
constexpr std::array further_settings{
    further_setting{.number = &scan_settings::compression,
                    .capability = ICAP_COMPRESSION,
                    .to_twain = compression_to_twain,
                    .value_error = QM_ERR_TW_COMPRESSION_SET,
                    .value_step = QM_SCAN_COMPRESSION_UNKNOWN,
                    .set_error = QM_ERR_TW_COMPRESSION_SET,
                    .refused_step = QM_SCAN_COMPRESSION_REFUSED},
    further_setting{.fixed = &scan_settings::highlight,
                    .unset_value = unset_tone,
                    .capability = ICAP_HIGHLIGHT,
                    .item_type = TWTY_FIX32,
                    .lowest = 0.0,
                    .highest = tone_white,
                    .value_error = QM_ERR_TW_HIGHLIGHT_VALUE,
                    .value_step = QM_SCAN_ONE_POINT,
                    .set_error = QM_ERR_TW_HIGHLIGHT_SET,
                    .refused_step = QM_SCAN_ONE_POINT},
    further_setting{.fixed = &scan_settings::shadow,
                    .unset_value = unset_tone,
                    .capability = ICAP_SHADOW,
                    .item_type = TWTY_FIX32,
                    .lowest = 0.0,
                    .highest = tone_white,
                    .value_error = QM_ERR_TW_SHADOW_VALUE,
                    .value_step = QM_SCAN_ONE_POINT,
                    .set_error = QM_ERR_TW_SHADOW_SET,
                    .refused_step = QM_SCAN_ONE_POINT},
    further_setting{.fixed = &scan_settings::x_scaling,
                    .unset_value = unset_scaling,
                    .capability = ICAP_XSCALING,
                    .item_type = TWTY_FIX32,
                    .lowest = above_zero,
                    .value_error = QM_ERR_TW_X_SCALING_VALUE,
                    .value_step = QM_SCAN_ONE_POINT,
                    .set_error = QM_ERR_TW_X_SCALING_SET,
                    .refused_step = QM_SCAN_ONE_POINT},
    further_setting{.fixed = &scan_settings::y_scaling,
                    .unset_value = unset_scaling,
                    .capability = ICAP_YSCALING,
                    .item_type = TWTY_FIX32,
                    .lowest = above_zero,
                    .value_error = QM_ERR_TW_Y_SCALING_VALUE,
                    .value_step = QM_SCAN_ONE_POINT,
                    .set_error = QM_ERR_TW_Y_SCALING_SET,
                    .refused_step = QM_SCAN_ONE_POINT},
    // A value that is not a truth value is not sent.
    further_setting{.number = &scan_settings::tiles,
                    .capability = ICAP_TILES,
                    .item_type = TWTY_BOOL,
                    .lowest = 0,
                    .highest = 1,
                    .value_error = QM_ERR_TW_TILES_SET,
                    .value_step = QM_SCAN_TILES_WRONG,
                    .set_error = QM_ERR_TW_TILES_SET,
                    .refused_step = QM_SCAN_TILES_REFUSED},
    // Any value is sent, in 16 bits.
    further_setting{.number = &scan_settings::jpeg_pixel_type,
                    .capability = ICAP_JPEGPIXELTYPE,
                    .set_error = QM_ERR_TW_JPEG_PIXEL_TYPE_SET,
                    .refused_step = QM_SCAN_ONE_POINT},
    further_setting{.number = &scan_settings::k_factor,
                    .capability = ICAP_CCITTKFACTOR,
                    .lowest = 0,
                    .highest = UINT16_MAX,
                    .value_error = QM_ERR_TW_K_FACTOR_VALUE,
                    .value_step = QM_SCAN_ONE_POINT,
                    .set_error = QM_ERR_TW_K_FACTOR_SET,
                    .refused_step = QM_SCAN_ONE_POINT},
    further_setting{.number = &scan_settings::photometric,
                    .capability = ICAP_PIXELFLAVORCODES,
                    .lowest = 0,
                    .highest = 1,
                    .value_error = QM_ERR_TW_PMI_VALUE,
                    .value_step = QM_SCAN_ONE_POINT,
                    .set_error = QM_ERR_TW_PMI_SET,
                    .refused_step = QM_SCAN_ONE_POINT},
};

// A value equal to unset_value is skipped and not reported, even where it lies outside the bounds.
bool is_set(const scan_settings& settings, const further_setting& setting) {
    return (setting.number ? settings.*setting.number : settings.*setting.fixed) != setting.unset_value;
}

/// What goes to the source, or nothing for a value that may not be sent.
std::optional<uint32_t> value_to_send(const scan_settings& settings, const further_setting& setting) {
    // As the bounds are inclusive, above_zero as the lowest value shuts out a scaling of 0 and
    // lets 0.1 pass. NaN fails both comparisons and is refused.
    const auto is_within = [&](double value) { return value >= setting.lowest && value <= setting.highest; };
    if (setting.fixed) {
        const double value = settings.*setting.fixed;
        return is_within(value) ? std::optional(TW_double_to_fix32(value)) : std::nullopt;
    }
    const int32_t value = settings.*setting.number;
    if (!is_within(value)) return std::nullopt;
    if (setting.to_twain) return setting.to_twain(value);
    // Only a row without bounds can lose bits here: a JPEG pixel type of 65537 is sent as 1.
    return static_cast<uint16_t>(value);
}

// Two failures are told apart: a value that may not be sent gives value_error and the source hears
// nothing, while a refusal gives set_error with the source's answer in the record.
Status further_setting_send(TW_state& state, const further_setting& setting) {
    const std::optional<uint32_t> value = value_to_send(state.settings, setting);
    if (!value) {
        const error_value shown = setting.number ? error_value(state.settings.*setting.number) : error_value(0);
        return fail(setting.value_error, shown, setting.value_step);
    }
    return set_or_fail(state, setting.capability, setting.item_type, *value, setting.set_error, 0,
                       setting.refused_step);
}

/// The further settings: each wrong value is reported and the others are still sent.
Status further_settings_send(TW_state& state) {
    const scan_settings& settings = state.settings;
    first_failure result;
    for (const further_setting& setting : further_settings) {
        // A setting left unset sends nothing, so the source keeps its own value for it.
        if (is_set(settings, setting)) result.add(further_setting_send(state, setting));
    }
    // Two settings share the duplex capability, and only switching it on is checked.
    if (settings.duplex_on != 0) {
        result.add(
            set_or_fail(state, CAP_DUPLEXENABLED, TWTY_BOOL, tw_true, QM_ERR_TW_DUPLEX_SET, 0, QM_SCAN_DUPLEX_REFUSED));
    } else if (settings.duplex_off != 0) {
        set_unchecked(state, CAP_DUPLEXENABLED, TWTY_BOOL, tw_false);
    }
    return result.status;
}

// Calls the callback in a loop, sends at most one value per turn and hands the answer to it back
// as previous in the next call. The loop has no limit of its own: it runs until the callback
// answers something other than callback_apply. Cancel fails the negotiation, and any other number
// ends the loop with success.
Status capability_callback_run(TW_state& state) {
    const scan_callbacks& callbacks = state.callbacks;
    if (!callbacks.capabilities) return {};
    auto values = QM_TRY(buffer<int32_t>::create(std::max(callbacks.capability_room, 0), QM_ERR_ALLOC_FAILED));
    // The first call gets 0, the same number as TWRC_SUCCESS, though nothing has been sent yet.
    int32_t previous = 0;
    for (;;) {
        // These start at 0 on every turn, so a callback that leaves container alone has nothing
        // sent for it. The buffer of values is made once, outside the loop, and is not reset
        // between turns.
        int32_t capability = 0;
        int32_t item_type = 0;
        int32_t container = 0;
        int32_t further = 0;
        const int32_t answer = callbacks.capabilities(previous, &capability, &item_type, &container, values.data(),
                                                      callbacks.capability_room, &further, callbacks.capabilities_user);
        if (answer == callback_cancel)
            return fail(QM_ERR_TW_CALLBACK_CANCELED, QM_SCAN_ONE_POINT, QM_SCAN_CANCELED_BY_CAPABILITIES);
        if (answer != callback_apply) return {};
        // Any other container type is passed over: previous keeps its number and the callback is
        // asked again.
        if (container != TWON_ONEVALUE) continue;
        // A callback that gave no room has no value to give.
        const uint32_t value = values.empty() ? 0 : static_cast<uint32_t>(values[0]);
        const error_mark mark;
        const auto set =
            TW_cap_set_onevalue(state, static_cast<uint16_t>(capability), static_cast<uint16_t>(item_type), value);
        // The callback learns through previous that the container could not be made, and the loop
        // goes on, so the failure's record is not kept.
        if (set.failed()) mark.drop();
        previous = set.ok() ? set.value() : container_refused;
    }
}

}  // namespace

// The way back from file_format_from_twain. An unknown format gives nothing rather than 0, because
// 0 is a real format in TWAIN, TWFF_TIFF.
std::optional<uint16_t> file_format_to_twain(int32_t format) {
    switch (format) {
        case QM_FORMAT_BMP: return TWFF_BMP;
        case QM_FORMAT_JPEG: return TWFF_JFIF;
        case QM_FORMAT_PICT: return TWFF_PICT;
        case QM_FORMAT_TIFF: return TWFF_TIFF;
        case QM_FORMAT_XBM: return TWFF_XBM;
        default: return std::nullopt;
    }
}

Status TW_file_xfer_setup(TW_state& state, std::string_view file_name) {
    TW_SETUPFILEXFER setup{};
    // The name needs room for its terminating zero, so a field of 256 bytes takes at most 255
    // characters. A longer name fails and is not cut.
    if (file_name.size() >= sizeof setup.FileName) {
        return fail(QM_ERR_FILE_NAME, file_name.size(), sizeof setup.FileName - 1);
    }
    const auto format = file_format_to_twain(state.settings.file_format);
    if (!format) return fail(QM_ERR_TW_FILE_FORMAT_UNSUPPORTED, QM_SCAN_FILE, state.settings.file_format);
    // copy writes no terminating zero; the zeroed setup provides it.
    file_name.copy(setup.FileName, file_name.size());
    setup.Format = *format;
    // A volume number, which TWAIN uses on the Macintosh only.
    setup.VRefNum = -1;
    if (source_call(state, DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup) != TWRC_SUCCESS) {
        return fail(QM_ERR_TW_TRANSFER_SETUP_SET, 0, QM_SCAN_FILE);
    }
    return {};
}

// A container that could not be made passes on its own status. Any answer but success becomes
// QM_ERR_TW_FEEDER_SET, and the answer itself is not carried along.
Status TW_feeder_enable_set(TW_state& state, bool on) {
    const auto answer = TW_cap_set_onevalue(state, CAP_FEEDERENABLED, TWTY_BOOL, on ? tw_true : tw_false);
    if (answer.failed()) return answer.status();
    return answer.value() == TWRC_SUCCESS ? Status() : Status::from_code(QM_ERR_TW_FEEDER_SET);
}

// With pages set, the feeder is switched on for a run of many transfers and feeder_mode is not
// looked at; without it, one transfer is asked for and feeder_mode decides. The mechanism is
// negotiated in both cases, also when the interface is shown.
Status negotiate_before_enable(TW_state& state, bool show_interface, bool pages) {
    const int32_t count = state.settings.transfer_count;
    // A given count is cut to 16 bits: 10 is sent as 10, and 65537 as 1.
    set_unchecked(state, CAP_XFERCOUNT, TWTY_UINT16,
                  pages ? (count == unset ? all_transfers : uint32_t(count) & 0xffff) : 1);
    if (!pages) QM_TRY(feeder_mode_apply(state));
    QM_TRY(mechanism_negotiate(state, pages));
    if (!show_interface) {
        // A failure among the core settings keeps the further ones from being sent. The record
        // added here names the group that failed, while the records of the single settings are
        // made where they fail.
        if (core_settings_send(state).failed()) return fail(QM_ERR_TW_PARAMETERS_SET, 0, QM_SCAN_SETTINGS_CORE);
        if (further_settings_send(state).failed()) return fail(QM_ERR_TW_PARAMETERS_SET, 0, QM_SCAN_SETTINGS_FURTHER);
    }
    if (pages) {
        // The feeder goes on before automatic feeding, which in TWAIN depends on an enabled
        // feeder. Neither answer is looked at, so a source without a feeder does not fail here.
        set_unchecked(state, CAP_FEEDERENABLED, TWTY_BOOL, tw_true);
        set_unchecked(state, CAP_AUTOFEED, TWTY_BOOL, tw_true);
    }
    return capability_callback_run(state);
}

}  // namespace qm
