// The scanner window's two settings dialogs. Each shows what the window keeps, so that OK without an edit changes
// nothing, and OK stores what the controls hold into the record of the dialog's owner.
#include <array>
#include <string>

#include "core/instance.hpp"
#include "gui/resources.hpp"
#include "gui/scanner_window.hpp"

namespace qm {
namespace {

// The numbers must match the controls of the dialog templates. The `first_` values open runs that
// are indexed by addition: depths take 1015 to 1018 in the order of dialog_depths, pixel types
// 1021 to 1024, and vanilla must follow chocolate directly.
enum : int {
    field_left = 1007,
    field_x_resolution = 1008,
    field_right = 1009,
    field_top = 1010,
    field_y_resolution = 1011,
    field_bottom = 1012,
    field_brightness = 1013,
    field_contrast = 1014,
    first_depth_button = 1015,
    first_pixel_type_button = 1021,
    button_chocolate = 1025,
    button_vanilla = 1026,
    field_pages = 1027,
    button_native = 1033,
    button_memory = 1035,
    field_buffer_size = 1037,
    box_default_buffer = 1044,
};
constexpr int32_t pixel_types = 4;

/// The fields of the rectangle, in the order of the record's four values.
constexpr std::array<int, 4> frame_fields{field_left, field_top, field_right, field_bottom};

bool is_checked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }

// CheckDlgButton changes this one control and leaves the other buttons of its group alone, so a
// caller that switches between radio buttons has to clear the others itself.
void check(HWND dialog, int control, bool is_on) {
    CheckDlgButton(dialog, control, is_on ? BST_CHECKED : BST_UNCHECKED);
}

/// The first checked of `count` buttons from `first`, or -1.
int32_t first_checked(HWND dialog, int first, int32_t count) {
    for (int32_t index = 0; index < count; ++index) {
        if (is_checked(dialog, first + index)) return index;
    }
    return -1;
}

// GetDlgItemInt gives 0 for text that it cannot translate, and the null argument drops its success
// flag, so an empty field and a typed 0 read alike.
int32_t signed_field(HWND dialog, int control) {
    return static_cast<int32_t>(GetDlgItemInt(dialog, control, nullptr, TRUE));
}

int32_t unsigned_field(HWND dialog, int control) {
    return static_cast<int32_t>(GetDlgItemInt(dialog, control, nullptr, FALSE));
}

void show_signed(HWND dialog, int control, int32_t value) {
    SetDlgItemInt(dialog, control, static_cast<UINT>(value), TRUE);
}

// A negative value shows as its unsigned counterpart: -1 appears as 4294967295, and unsigned_field
// turns that back into -1.
void show_unsigned(HWND dialog, int control, int32_t value) {
    SetDlgItemInt(dialog, control, static_cast<UINT>(value), FALSE);
}

// Only sets checks and clears none, so it relies on a fresh dialog whose buttons are still
// unchecked. A depth, pixel type or flavor without a button leaves its group as the template has
// it.
void parameters_show(HWND dialog, const scanner_settings& settings) {
    for (size_t side = 0; side < frame_fields.size(); ++side) {
        SetDlgItemTextA(dialog, frame_fields[side], frame_field_text(settings.frame[side]).c_str());
    }
    show_unsigned(dialog, field_x_resolution, settings.x_resolution);
    show_unsigned(dialog, field_y_resolution, settings.y_resolution);
    show_signed(dialog, field_brightness, settings.brightness);
    show_signed(dialog, field_contrast, settings.contrast);
    show_signed(dialog, field_pages, settings.pages);
    // A depth of 8 is at index 2 of dialog_depths and checks button 1017.
    if (const std::optional<int32_t> button = depth_button(settings.bits))
        check(dialog, first_depth_button + *button, true);
    // The range test keeps the sum inside its run: a pixel type of 4 would give 1025, the
    // chocolate button.
    if (settings.pixel_type >= 0 && settings.pixel_type < pixel_types) {
        check(dialog, first_pixel_type_button + settings.pixel_type, true);
    }
    if (settings.flavor == 0 || settings.flavor == 1) check(dialog, button_chocolate + settings.flavor, true);
}

// Overwrites every setting that the dialog shows, without a range check; use_interface,
// remove_pages and the transfer settings keep their values.
void parameters_store(HWND dialog, scanner_settings& settings) {
    settings.bits = depth_of_button(first_checked(dialog, first_depth_button, std::ssize(dialog_depths)));
    for (size_t side = 0; side < frame_fields.size(); ++side) {
        std::array<char, frame_field_room> text{};
        // The length leaves out the terminator, so an emptied field arrives as an empty view,
        // which frame_field_value reads as 1.
        const UINT length = GetDlgItemTextA(dialog, frame_fields[side], text.data(), frame_field_room);
        settings.frame[side] = frame_field_value({text.data(), length});
    }
    settings.x_resolution = unsigned_field(dialog, field_x_resolution);
    settings.y_resolution = unsigned_field(dialog, field_y_resolution);
    settings.contrast = signed_field(dialog, field_contrast);
    settings.brightness = signed_field(dialog, field_brightness);
    settings.pages = signed_field(dialog, field_pages);
    // With no button checked first_checked gives -1, which becomes pixel type 0.
    settings.pixel_type = std::max(first_checked(dialog, first_pixel_type_button, pixel_types), 0);
    // Flavor is 1 only when vanilla alone is checked; both or neither give 0.
    settings.flavor = is_checked(dialog, button_vanilla) && !is_checked(dialog, button_chocolate) ? 1 : 0;
}

void transfer_show(HWND dialog, const scanner_settings& settings) {
    show_unsigned(dialog, field_buffer_size, settings.buffer_size);
    check(dialog, box_default_buffer, settings.uses_default_buffer != 0);
    check(dialog, button_native, settings.transfer_mode == QM_SCAN_NATIVE);
    check(dialog, button_memory, settings.transfer_mode == QM_SCAN_MEMORY);
}

// With neither mode button checked the transfer mode stays as it was. The buffer size is stored
// even when the default buffer is chosen, so a later switch back finds it.
void transfer_store(HWND dialog, scanner_settings& settings) {
    if (is_checked(dialog, button_native)) {
        settings.transfer_mode = QM_SCAN_NATIVE;
    } else if (is_checked(dialog, button_memory)) {
        settings.transfer_mode = QM_SCAN_MEMORY;
    }
    settings.buffer_size = unsigned_field(dialog, field_buffer_size);
    settings.uses_default_buffer = is_checked(dialog, box_default_buffer) ? 1 : 0;
}

// What sets one dialog apart from the other: how its controls are filled from the settings, and
// how they are read back.
struct dialog_kind {
    void (*show)(HWND, const scanner_settings&);
    void (*store)(HWND, scanner_settings&);
};

// Each pair is a template argument of dialog_procedure, which yields a separate callback for each
// dialog, so the procedure needs no run-time lookup of its kind.
constexpr dialog_kind parameters_dialog{parameters_show, parameters_store};
constexpr dialog_kind transfer_dialog{transfer_show, transfer_store};

/// The dialog's parameter is the record of the window that runs it. The dialog keeps that window's handle rather than
/// asking for its owner: the owner of a child scanner window's dialog is the top-level window above it.
template <const dialog_kind& kind>
INT_PTR CALLBACK dialog_procedure(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_INITDIALOG:
            if (const auto* record = reinterpret_cast<const scanner_window_record*>(l)) {
                SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(record->window));
                kind.show(dialog, record->settings);
            }
            // TRUE lets the system give the focus to the first control.
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(w) == IDOK) {
                const auto scanner = reinterpret_cast<HWND>(GetWindowLongPtrA(dialog, DWLP_USER));
                // The record is looked up again from the window handle, as the window may have
                // gone while the dialog was open. In that case nothing is stored and the dialog
                // ends with 0, like a cancel.
                scanner_window_record* record = find_scanner_record(scanner);
                if (record) kind.store(dialog, record->settings);
                EndDialog(dialog, record ? 1 : 0);
                return TRUE;
            }
            // Esc and the close box arrive here as well, since the system turns both into
            // IDCANCEL.
            if (LOWORD(w) == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

}  // namespace

// Runs the dialog modally and returns true only when OK stored settings. Messages are dispatched
// meanwhile, so a caller must look its record up again afterwards. An identifier other than
// scan_settings_dialog gets the transfer procedure.
bool scanner_dialog_run(HWND window, WORD dialog) {
    scanner_window_record* record = find_scanner_record(window);
    if (!record) return false;
    const HINSTANCE module = static_cast<HINSTANCE>(inst_module_handle_get());
    const DLGPROC procedure =
        dialog == scan_settings_dialog ? dialog_procedure<parameters_dialog> : dialog_procedure<transfer_dialog>;
    // DialogBoxParamA gives -1 or 0 when it cannot open the dialog, so comparing with 1 counts a
    // failure as a cancel.
    return DialogBoxParamA(module, MAKEINTRESOURCEA(dialog), window, procedure, reinterpret_cast<LPARAM>(record)) == 1;
}

}  // namespace qm
