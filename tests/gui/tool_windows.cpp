/*
 * Gives tool-window tests a real window painting a four-colour image, driven by mouse input. The
 * window procedure reads its picture from the shared `shown`, which SetUp fills and TearDown
 * clears. The mouse helpers pump messages before returning, so tests check state after the window
 * has had time to react.
 */
#include "tool_windows.hpp"

namespace qm::test {

using namespace std::chrono_literals;

shown_image shown;

image quadrant_image(int32_t width, int32_t height) {
    return make_image(width, height, 24, [=](int32_t x, int32_t y) -> uint32_t {
        // Halves round down, so at width 5 columns 0 and 1 are left and 2 to 4 right.
        const bool is_right = x >= width / 2;
        const bool is_lower = y >= height / 2;
        if (!is_lower) return is_right ? 0x00FF00 : 0xFF0000;
        return is_right ? 0xFFFFFF : 0x0000FF;
    });
}

LRESULT CALLBACK image_window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            // BeginPaint validates the update region even with no image; without it WM_PAINT would
            // keep coming.
            const HDC context = BeginPaint(window, &paint);
            if (shown.image) QM_dspl_image_draw(shown.image, shown.group, window, context, nullptr);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        default: return DefWindowProcA(window, message, w, l);
    }
}

void ToolWindows::SetUp() {
    iQM_error_clear();
    shown = {picture, 0};
    QM_dspl_layout_set(picture, 0, QM_LAYOUT_FIT, nullptr, nullptr, nullptr, QM_FIT_ACTUAL_SIZE, 0, 0, 0);
    InvalidateRect(host, nullptr, FALSE);
    desktop::move_mouse(host, {150, 100});
    desktop::pump_for(30ms);
    // Counted last, so objects created by the initial paint belong to the baseline.
    gdi_before = desktop::gdi_object_count();
}

void ToolWindows::TearDown() {
    desktop::pump();
    EXPECT_EQ(subclass_chain_count(), 0);
    EXPECT_EQ(GetCapture(), nullptr);
    // The next fixture's window exists before its SetUp runs, so it must not find this test's
    // handle.
    shown = {};
    iQM_error_clear();
}

void ToolWindows::press_at(POINT point, desktop::button which) {
    desktop::move_mouse(host, point);
    desktop::press(which);
    desktop::pump_for(30ms);
}

void ToolWindows::move_to(POINT point) {
    desktop::move_mouse(host, point);
    desktop::pump_for(30ms);
}

void ToolWindows::release(desktop::button which) {
    desktop::release(which);
    desktop::pump_for(30ms);
}

QM_scroll_state ToolWindows::scroll() const {
    QM_scroll_state state{};
    QM_dspl_scroll_get(picture, 0, host, nullptr, &state);
    return state;
}

bool ToolWindows::holds_no_track(const char* property) const {
    return GetPropA(host, property) == nullptr && subclass_chain_count() == 0 && GetCapture() != host;
}

}  // namespace qm::test
