// Frame animation in the image window: frame images take turns over the main image, each group of frames at its own
// place, driven by one window timer.
#pragma once

#include <windows.h>

#include "gui/image_window.hpp"
#include "image/image.hpp"

namespace qm {

inline constexpr UINT_PTR animation_timer = 7853;
inline constexpr UINT animation_period = 100;  ///< milliseconds, also the delay of a frame without its own

/// Adds a frame image under its display group: to the group of frames at the same device rectangle, or as a new group
/// at the head, which shows it without starting the timer.
Status animation_frame_add(GUI_window_record& record, HWND window, HQUIL frame_image, uint32_t frame_group_id);

/// Removes the first frame of each group that shows this image.
void animation_frame_remove(GUI_window_record& record, HWND window, HQUIL frame_image);

/// One tick of the timer: every group whose frame is due shows its next one.
void animation_step(GUI_window_record& record, HWND window);

/// Stops the timer and forgets every frame.
void animation_stop(GUI_window_record& record, HWND window);

/// Paints the main image and the current frames off-screen and copies the painted area to the window in one go.
void animation_paint(GUI_window_record& record, image_record& image, HDC context, const RECT& area);

/// Whether `due` lies before `now`, on a tick count that wraps around every 49.7 days.
constexpr bool is_due(uint32_t due, uint32_t now) { return static_cast<int32_t>(now - due) > 0; }

/// Where a frame lands in the window now: its offset and size follow the main image's scale since it was added.
rect_xywh frame_rect(const animation_frame& frame, const rect_xywh& device_rect, const rect_xywh& main_rect);

}  // namespace qm
