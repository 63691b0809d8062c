/*
 * Answers the display code's questions about a window or device context through the Win32 API, and
 * carries out its repaints, scrolling and scroll bar changes. Areas come back as rectangles in
 * device pixels, whatever mapping the context has. Scroll axes are translated in both directions
 * between a range of reachable positions and the system's range, which includes the page. Without
 * a window most calls do nothing or fall back to zeros or to the device's size.
 */
#include "display/device.hpp"

#include <bit>

#include "display/win32/gdi.hpp"

namespace qm {
namespace {

int system_bar(int32_t bar) { return bar == QM_SCROLL_BAR_HORIZONTAL ? SB_HORZ : SB_VERT; }

SCROLLINFO read_scroll_info(HWND window, int32_t bar) {
    // SIF_ALL includes the track position, which OS_dspl_scroll_track_get reads. Without a window
    // the other fields stay zero.
    SCROLLINFO info{.cbSize = sizeof info, .fMask = SIF_ALL};
    if (window) GetScrollInfo(window, system_bar(bar), &info);
    return info;
}

}  // namespace

// With `bars`, gives the client area that the window would have if it showed exactly those,
// without changing it. Without a window it is the device's whole resolution, and `bars` has no
// effect.
rect_xywh OS_dspl_client_area_get(HWND window, HDC context, std::optional<scroll_bar_set> bars) {
    if (!window) return {0, 0, GetDeviceCaps(context, HORZRES), GetDeviceCaps(context, VERTRES)};

    RECT client{};
    GetClientRect(window, &client);
    if (bars) {
        const scroll_bar_set shown = OS_dspl_scroll_bars_get(window);
        // Gives 1 for a bar that would go, -1 for one that would come and 0 for no change. If a
        // vertical bar 17 pixels wide is shown but not in `bars`, a client width of 800 becomes
        // 817.
        const auto freed = [&](int32_t bar) { return int32_t{(shown & bar) != 0} - int32_t{(*bars & bar) != 0}; };
        client.right += freed(QM_SCROLL_BAR_VERTICAL) * GetSystemMetrics(SM_CXVSCROLL);
        client.bottom += freed(QM_SCROLL_BAR_HORIZONTAL) * GetSystemMetrics(SM_CYHSCROLL);
    }
    return {0, 0, client.right, client.bottom};
}

// GetClipBox answers in logical units, so both corners are converted. A mapping whose y axis
// points up swaps top and bottom, which is why the rectangle is rebuilt from two corners. Without
// a context, or on an error, it is empty.
rect_xywh OS_dspl_clip_box_get(HDC context) {
    RECT box{};
    if (!context || GetClipBox(context, &box) == ERROR) return {};
    POINT corners[] = {{box.left, box.top}, {box.right, box.bottom}};
    LPtoDP(context, corners, std::size(corners));
    return rect_between({corners[0].x, corners[0].y}, {corners[1].x, corners[1].y});
}

// Converts the points in place under a mapping that is set only for this call; the saved state
// puts the context's own mapping back.
void OS_dspl_LP_to_DP(HWND window, HDC context, const coordinate_mapping& mapping, std::span<QM_point> points) {
    const window_context target(window, context);
    const saved_state saved(target);
    SetMapMode(target, mapping.mode);
    // MM_ISOTROPIC fits the viewport's extent to the window's, so that one must be known first.
    SetWindowOrgEx(target, mapping.window.x, mapping.window.y, nullptr);
    SetWindowExtEx(target, mapping.window.width, mapping.window.height, nullptr);
    SetViewportOrgEx(target, mapping.viewport.x, mapping.viewport.y, nullptr);
    SetViewportExtEx(target, mapping.viewport.width, mapping.viewport.height, nullptr);
    for (QM_point& point : points) {
        auto converted = std::bit_cast<POINT>(point);
        LPtoDP(target, &converted, 1);
        point = std::bit_cast<QM_point>(converted);
    }
}

void OS_dspl_invalidate(HWND window, const rect_xywh* area) {
    // To the system, no window means every window.
    if (!window) return;
    // Without an area the whole client area is invalidated. FALSE leaves the background unerased,
    // which avoids a flash before the repaint.
    const RECT edges = area ? to_RECT(*area) : RECT{};
    InvalidateRect(window, area ? &edges : nullptr, FALSE);
}

void OS_dspl_window_update(HWND window) {
    // Sends the paint message at once if part of the window is invalid, instead of waiting for the
    // message queue.
    if (window) UpdateWindow(window);
}

void OS_dspl_window_scroll(HWND window, const rect_xywh& area, QM_point distance) {
    // The same rectangle limits what moves and where it may land, so nothing outside it changes.
    // The strip that the move uncovers is invalidated.
    const RECT edges = to_RECT(area);
    if (window) ScrollWindowEx(window, distance.x, distance.y, &edges, &edges, nullptr, nullptr, SW_INVALIDATE);
}

scroll_bar_set OS_dspl_scroll_bars_get(HWND window) {
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    return (style & WS_HSCROLL ? QM_SCROLL_BAR_HORIZONTAL : 0) | (style & WS_VSCROLL ? QM_SCROLL_BAR_VERTICAL : 0);
}

void OS_dspl_scroll_bar_show(HWND window, int32_t bar, bool is_shown) {
    ShowScrollBar(window, system_bar(bar), is_shown);
}

// The inverse of OS_dspl_scroll_info_set. The system lets a bar reach only nMax - (nPage - 1), and
// that position is the maximum given here: nMax 119 with a page of 20 gives 100.
QM_scroll_axis OS_dspl_scroll_info_get(HWND window, int32_t bar) {
    const SCROLLINFO info = read_scroll_info(window, bar);
    const int64_t overhang = info.nPage > 0 ? info.nPage - 1 : 0;
    return {info.nMin, saturated<int32_t>(info.nMax - overhang), info.nPos, saturated<int32_t>(info.nPage)};
}

void OS_dspl_scroll_info_set(HWND window, int32_t bar, const QM_scroll_axis& axis) {
    // An empty range gets no page, so that nMax equals the maximum.
    const int32_t page = axis.maximum > axis.minimum ? std::max(axis.page, 0) : 0;
    const SCROLLINFO info{.cbSize = sizeof info,
                          .fMask = SIF_RANGE | SIF_PAGE | SIF_POS,
                          .nMin = axis.minimum,
                          .nMax = saturated<int32_t>(int64_t{axis.maximum} + std::max(page - 1, 0)),
                          .nPage = static_cast<UINT>(page),
                          .nPos = axis.position};
    SetScrollInfo(window, system_bar(bar), &info, TRUE);
}

// The position of a thumb being dragged, in full 32 bits; the scroll messages themselves carry
// only 16.
int32_t OS_dspl_scroll_track_get(HWND window, int32_t bar) { return read_scroll_info(window, bar).nTrackPos; }

void OS_dspl_scroll_thumb_set(HWND window, int32_t bar, int32_t position) {
    // SIF_POS alone leaves the range and the page as they are.
    const SCROLLINFO info{.cbSize = sizeof info, .fMask = SIF_POS, .nPos = position};
    if (window) SetScrollInfo(window, system_bar(bar), &info, TRUE);
}

}  // namespace qm
