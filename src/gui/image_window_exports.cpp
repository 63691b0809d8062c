// The functions of the image window.
#include "core/error_stack.hpp"
#include "core/frame.hpp"
#include "gui/animation.hpp"
#include "gui/caller_error.hpp"
#include "gui/image_window.hpp"
#include "gui/window_frame.hpp"
#include "image/image.hpp"

namespace qm {
namespace {

/// The record of a bound window: QM_ERR_WINDOW_HANDLE for what is not a window, and QM_ERR_WINDOW_NOT_ASSOCIATED,
/// with what the property held, for a window without a record.
Result<GUI_window_record*> require_window_record(HWND window) {
    if (!IsWindow(window)) return fail(QM_ERR_WINDOW_HANDLE, window);
    if (GUI_window_record* record = find_window_record(window)) return record;
    return fail(QM_ERR_WINDOW_NOT_ASSOCIATED, GetPropA(window, "QUIL1"));
}

Status iQM_GUI_window_create(HQUIL image, uint32_t group, HWND parent, const char* title,
                             const window_placement& placement, HWND* window) {
    // No new image window is handed out while an error that the caller kept on the stack waits there. The window is
    // still made and attached first, as it is when that goes well, and then destroyed again.
    const bool caller_error_waits = error_waits_for_caller();
    // Creating and attaching run the window's first messages and the caller's hooks, whose failures show only on the
    // stack.
    const error_mark attaching;
    const HWND made = QM_TRY(create_library_window({.id = gui_class::image,
                                                    .title = title,
                                                    .style = WS_OVERLAPPEDWINDOW,
                                                    .placement = placement,
                                                    .parent = parent}));
    // A failed attach keeps the window from being handed out; the errors are the answer.
    const Status associated = iQM_GUI_window_associate(image, group, made, 1);
    if (caller_error_waits || associated.failed() || attaching.status().failed()) {
        DestroyWindow(made);
        // Only the caller's waiting error held the window back when neither step failed.
        return associated.failed() ? associated : attaching.status();
    }
    GUI_window_record* record = find_window_record(made);
    if (!record) return fail(QM_ERR_WINDOW_NOT_ASSOCIATED, made);

    record->painting_on = 1;
    // Showing runs the window's first messages and the caller's hooks, whose failures show only on the stack; a
    // window that failed there is not handed out either.
    const error_mark showing;
    ShowWindow(made, SW_SHOW);
    if (const Status shown = showing.status(); shown.failed()) {
        DestroyWindow(made);
        return shown;
    }
    write_optional(window, made);
    return {};
}

Status iQM_GUI_window_attribute_set(HWND window, int32_t code, uint32_t group, intptr_t value) {
    GUI_window_record* record = QM_TRY(require_window_record(window));
    const auto flag = static_cast<int32_t>(value);
    switch (code) {
        case QM_GUI_WINDOW_PAINTING: record->painting_on = flag; break;
        case QM_GUI_WINDOW_RESIZING: record->resize_on = flag; break;
        case QM_GUI_WINDOW_FRAME_ADD:
            return animation_frame_add(*record, window, reinterpret_cast<HQUIL>(value), group);
        case QM_GUI_WINDOW_FRAME_REMOVE: animation_frame_remove(*record, window, reinterpret_cast<HQUIL>(value)); break;
        case QM_GUI_WINDOW_KEYBOARD: record->keyboard_on = flag; break;
        case QM_GUI_WINDOW_HOOKS_OFF: record->hooks_off = flag; break;
        default: break;
    }
    return {};
}

Status iQM_GUI_window_attribute_get(HWND window, int32_t code, int32_t* value) {
    const GUI_window_record* record = QM_TRY(require_window_record(window));
    switch (code) {
        case QM_GUI_WINDOW_PAINTING: return write_required(value, record->painting_on);
        case QM_GUI_WINDOW_RESIZING: return write_required(value, record->resize_on);
        case QM_GUI_WINDOW_KEYBOARD: return write_required(value, record->keyboard_on);
        case QM_GUI_WINDOW_HOOKS_OFF: return write_required(value, record->hooks_off);
        default: return {};
    }
}

Status destroy_callback_set(HWND window, QM_GUI_window_destroy_callback callback, void* user) {
    GUI_window_record* record = QM_TRY(require_window_record(window));
    record->destroy_callback = callback;
    record->destroy_user = user;
    return {};
}

}  // namespace

QM_API int32_t QM_CALL QM_GUI_window_create(HQUIL image, uint32_t group, QM_HWND parent, const char* title, int32_t x,
                                            int32_t y, int32_t width, int32_t height, QM_HWND* window) {
    return framed(image, [&](image_record&) {
        return iQM_GUI_window_create(image, group, parent, title, {x, y, width, height}, window);
    });
}

QM_API int32_t QM_CALL QM_GUI_window_associate(HQUIL image, uint32_t group, QM_HWND window, int32_t attach) {
    return framed(image, [&](image_record&) { return iQM_GUI_window_associate(image, group, window, attach); });
}

QM_API int32_t QM_CALL QM_GUI_window_CB_register(QM_HWND window, QM_GUI_window_destroy_callback callback, void* user) {
    return framed([&] { return destroy_callback_set(window, callback, user); });
}

QM_API int32_t QM_CALL QM_GUI_window_attribute_set(QM_HWND window, int32_t code, uint32_t group, intptr_t value) {
    return framed([&] { return iQM_GUI_window_attribute_set(window, code, group, value); });
}

QM_API int32_t QM_CALL QM_GUI_window_attribute_get(QM_HWND window, int32_t code, int32_t* value) {
    return framed([&] { return iQM_GUI_window_attribute_get(window, code, value); });
}

}  // namespace qm
