// What layout and scrolling need from the window system. Every handle may be null.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "display/groups.hpp"

namespace qm {

/// QM_SCROLL_BAR_HORIZONTAL and QM_SCROLL_BAR_VERTICAL as bits.
using scroll_bar_set = int32_t;

/// The window's client area, or without a window the whole device. With `bars`, the area that the window would have if
/// it showed just those.
rect_xywh OS_dspl_client_area_get(QM_HWND window, QM_HDC context, std::optional<scroll_bar_set> bars = std::nullopt);

/// In device pixels, and one pixel too wide and too high.
rect_xywh OS_dspl_clip_box_get(QM_HDC context);

/// Converts on the context, else on the window's, else on the screen's.
void OS_dspl_LP_to_DP(QM_HWND window, QM_HDC context, const coordinate_mapping& mapping, std::span<QM_point> points);

/// Marks an area, or with null the whole window, for repainting without erasing.
void OS_dspl_invalidate(QM_HWND window, const rect_xywh* area);
void OS_dspl_window_update(QM_HWND window);

/// Moves the pixels within `area` and marks what is uncovered for repainting.
void OS_dspl_window_scroll(QM_HWND window, const rect_xywh& area, QM_point distance);

scroll_bar_set OS_dspl_scroll_bars_get(QM_HWND window);
void OS_dspl_scroll_bar_show(QM_HWND window, int32_t bar, bool is_shown);

/// Here the maximum is the last position that the thumb can take, not the end of the last page as the system has it.
QM_scroll_axis OS_dspl_scroll_info_get(QM_HWND window, int32_t bar);
void OS_dspl_scroll_info_set(QM_HWND window, int32_t bar, const QM_scroll_axis& axis);

/// Where the user holds the thumb.
int32_t OS_dspl_scroll_track_get(QM_HWND window, int32_t bar);
void OS_dspl_scroll_thumb_set(QM_HWND window, int32_t bar, int32_t position);

}  // namespace qm
