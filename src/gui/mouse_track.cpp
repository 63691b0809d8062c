/*
 * Takes a track from the hold on its window to its release, and holds the helpers that pick the
 * button and draw the moving mark. After hold() succeeds, messages arrive in on_message, which
 * counts itself in busy_ while the derived class works on them. end() may be called from inside
 * such a message, so the memory goes only once has_ended_ is set and busy_ is back to 0. The
 * window property is what leads from a window to its running track.
 */
#include "gui/mouse_track.hpp"

#include <array>

#include "display/win32/gdi.hpp"

namespace qm {

// All three buttons are polled even after a hit, so that two fresh presses count as 2 and give
// none.
std::optional<track_button> single_button_down() {
    // Down now (bit 15) and pressed since the last look (bit 0).
    constexpr auto pressed = static_cast<SHORT>(0x8001);
    track_button found = track_button::left;
    int32_t count = 0;
    for (const track_button button : {track_button::left, track_button::middle, track_button::right}) {
        if ((GetAsyncKeyState(static_cast<int>(button)) & pressed) == pressed) {
            found = button;
            ++count;
        }
    }
    if (count != 1) return std::nullopt;
    if (GetSystemMetrics(SM_SWAPBUTTON) && found != track_button::middle) {
        return found == track_button::left ? track_button::right : track_button::left;
    }
    return found;
}

bool is_release_of(UINT message, track_button button) {
    switch (button) {
        case track_button::left: return message == WM_LBUTTONUP;
        case track_button::right: return message == WM_RBUTTONUP;
        case track_button::middle: return message == WM_MBUTTONUP;
    }
    return false;
}

namespace {

mouse_track* track_under(HWND window, const char* property) {
    return static_cast<mouse_track*>(GetPropA(window, property));
}

}  // namespace

mouse_track* running_track(HWND window, const char* property) {
    mouse_track* track = track_under(window, property);
    // While end() runs on_stopping the property is still in place, so an ended track can be found
    // here; it counts as none.
    return track && !track->has_ended() ? track : nullptr;
}

void end_running_track(HWND window, const char* property) {
    if (mouse_track* track = running_track(window, property)) track->end(false);
}

Status mouse_track::hold(track_cursor cursor) {
    cursor_ = cursor;
    const Status held = SetPropA(window_, property_, this) ? subclass_add(window_, *this) : fail(QM_ERR_NO_MEMORY);
    if (held.failed()) {
        abandon();
        return held;
    }
    SetCapture(window_);
    previous_cursor_ = SetCursor(cursor_.handle);
    return {};
}

void mouse_track::abandon() {
    // What the start did is undone as at an end, before the window was taken: the owner must not keep a freed track.
    has_ended_ = true;
    on_stopping();
    if (track_under(window_, property_) == this) RemovePropA(window_, property_);
    cursor_.release();
    on_ended(false);
    // The track itself was made under this tag, so no member may be touched after this call.
    mem_free_all(tag_);
}

void mouse_track::end(bool report) {
    if (has_ended_) return;
    has_ended_ = true;
    on_stopping();
    subclass_remove(window_, *this);
    if (track_under(window_, property_) == this) RemovePropA(window_, property_);
    // The previous cursor is put back first, because a cursor must not be destroyed while it is in
    // use.
    SetCursor(previous_cursor_);
    cursor_.release();
    if (GetCapture() == window_) ReleaseCapture();

    ++busy_;  // the report may start another track or destroy the window
    on_ended(report);
    --busy_;
    free_when_idle();
}

void mouse_track::free_when_idle() {
    if (has_ended_ && busy_ == 0) mem_free_all(tag_);
}

LRESULT mouse_track::on_message(HWND window, UINT message, WPARAM w, LPARAM l, const pass_on& next) {
    if (message == WM_DESTROY || message == WM_NCDESTROY) {
        end(false);
        return next();
    }
    ++busy_;
    const LRESULT result = on_track_message(window, message, w, l, next);
    --busy_;
    free_when_idle();
    return result;
}

void invert_difference(HDC context, const RECT& old_area, const RECT& new_area) {
    const gdi_object<HRGN> difference(CreateRectRgn(0, 0, 0, 0));
    const gdi_object<HRGN> old_region(CreateRectRgnIndirect(&old_area));
    const gdi_object<HRGN> new_region(CreateRectRgnIndirect(&new_area));
    if (!difference || !old_region || !new_region) return;
    // For a mark that moves from x 0..10 to 5..15, only 0..5 and 10..15 are inverted; the overlap
    // stays marked without a flicker.
    if (CombineRgn(difference.get(), old_region.get(), new_region.get(), RGN_XOR) != ERROR) {
        InvertRgn(context, difference.get());
    }
}

rect_xywh move_inside(rect_xywh area, const rect_xywh& bounds) {
    const int64_t right = int64_t{bounds.x} + bounds.width;
    const int64_t bottom = int64_t{bounds.y} + bounds.height;
    const auto fit = [](int32_t& start, int32_t& size, int32_t low, int32_t length, int64_t high) {
        start = std::max(start, low);
        if (int64_t{start} + size <= high) return;
        // With bounds from 10 to 110, a start of 90 and a size of 30 give a start of 80. A size of
        // 150 would start at -40, so it becomes start 10 and size 100.
        start = static_cast<int32_t>(high - size);
        if (start < low) {
            start = low;
            size = length;
        }
    };
    fit(area.x, area.width, bounds.x, bounds.width, right);
    fit(area.y, area.height, bounds.y, bounds.height, bottom);
    return area;
}

}  // namespace qm
