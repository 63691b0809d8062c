// The image window: one image under one display group, shown and kept shown in a window of the library's class or in
// any application window that it is bound to (property "QUIL1").
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "core/memory.hpp"
#include "core/status.hpp"
#include "gui/subclass.hpp"
#include "image/rect.hpp"
#include "quillmark/gui.h"

namespace qm {

/// One image of an animation, drawn over the main image.
struct animation_frame {
    HQUIL image = nullptr;
    uint32_t due = 0;  ///< tick count at which the next frame is due
    uint32_t group = 0;
    double horizontal_scale = 1, vertical_scale = 1;
    int32_t x_offset = 0, y_offset = 0;  ///< from the main image's place when the frame was added
};

/// The frames that take turns at one place of the window.
struct frame_group {
    std::vector<animation_frame> frames;
    size_t current = 0;
};

struct GUI_window_record final : message_handler {
    static constexpr uint32_t signature_value = 0xA1B47FAA;

    GUI_window_record(mem_tag owner, HWND bound);

    LRESULT on_message(HWND target, UINT message, WPARAM w, LPARAM l, const pass_on& next) override;

    mem_tag tag;
    uint32_t signature = signature_value;
    HQUIL image = nullptr;
    uint32_t group = 0;
    HWND window;
    bool is_subclassed = false;
    int32_t painting_on = 0;
    int32_t resize_on = 1;
    bool timer_running = false;
    QM_GUI_window_destroy_callback destroy_callback = nullptr;
    void* destroy_user = nullptr;
    std::vector<frame_group> frame_groups;  ///< the newest first
    int32_t keyboard_on = 1;
    int32_t hooks_off = 0;
    UINT paint_message;
};

/// The record bound to the window, or null.
GUI_window_record* find_window_record(HWND window);

/// The procedure of the class "QUILWindowClass".
LRESULT CALLBACK image_window_procedure(HWND window, UINT message, WPARAM w, LPARAM l);

Status iQM_GUI_window_associate(HQUIL image, uint32_t group, HWND window, int32_t flag);

}  // namespace qm
