// The window classes of the ready-made windows, and how their windows and records are recognised.
//
// Every class is registered at attach from one table (classes.cpp), whose row names the window procedure. A window
// keeps its record in window word 0 (the thumbnail popup has a second word) or in a property; these helpers find a
// word record only on a window of the expected class of this library, so a foreign window whose word 0 happens to be
// set is never taken for one of ours:
//
//     auto* record = find_word_record<pan_record>(window, gui_class::pan);
//     if (!record) return -1;  // or QM_TRY(require_word_record<...>(...)) where QM_ERR_WINDOW_HANDLE is the answer
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/status.hpp"

namespace qm {

/// In the order of registration.
enum class gui_class : uint8_t {
    image,
    pan,
    magnifier,
    magnifier_popup,
    palette,
    thumbnail,
    thumbnail_popup,
    page,
    pixel_dump,
    histogram,
    line_profile,
    scanner,
};
inline constexpr size_t gui_class_count = static_cast<size_t>(gui_class::scanner) + 1;

/// The registered name, such as "QUILPanWindowClass".
const char* gui_class_name(gui_class id);

/// Registers every class that does not exist yet for the library's module, going on after a refusal. Pushes
/// QM_ERR_CLASS_REGISTER for each refusal, except for the thumbnail and page classes, whose refusal leaves no record,
/// and fails with the first that it pushed.
Status GUI_classes_register();

/// Unregisters every class, going on after a refusal, which pushes QM_ERR_CLASS_UNREGISTER. Fails with the first.
Status GUI_classes_unregister();

/// Whether the handle is a window of this class, registered by this library.
bool is_window_of(HWND window, gui_class id);

/// The pointer-sized window words of the library's classes.
enum class window_word : int32_t { record = 0, second = 1 };

inline void* window_word_get(HWND window, window_word word) {
    return reinterpret_cast<void*>(GetWindowLongPtrA(window, static_cast<int>(word) * int{sizeof(LONG_PTR)}));
}

inline void window_word_set(HWND window, window_word word, const void* value) {
    SetWindowLongPtrA(window, static_cast<int>(word) * int{sizeof(LONG_PTR)}, reinterpret_cast<LONG_PTR>(value));
}

/// The record in word 0 of a window of class `id`; null for any other window, and for one without a record.
template <class Record>
Record* find_word_record(HWND window, gui_class id) {
    return is_window_of(window, id) ? static_cast<Record*>(window_word_get(window, window_word::record)) : nullptr;
}

/// The same, and without a record pushes QM_ERR_WINDOW_HANDLE with the handle as its first value.
template <class Record>
Result<Record*> require_word_record(HWND window, gui_class id,
                                    std::source_location where = std::source_location::current()) {
    if (Record* record = find_word_record<Record>(window, id)) return record;
    return fail(QM_ERR_WINDOW_HANDLE, window, 0, nullptr, where);
}

}  // namespace qm
