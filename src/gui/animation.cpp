/*
 * Keeps the groups of frame images that take turns over the main image of a window. The state
 * lives in the window record: a list of groups, each with its frames and the index of the current
 * one, and a flag for the running timer. Adding, removing and stopping change the list and then
 * let timer_update start or kill the timer to match. A tick moves the due groups on and
 * invalidates their places, and painting draws the main image and then the current frame of each
 * group. Frames remember their offset and scale relative to the main image, from which frame_rect
 * finds their place after a zoom or scroll.
 */
#include "gui/animation.hpp"

#include <algorithm>
#include <cmath>

#include "core/arithmetic.hpp"
#include "core/frame.hpp"
#include "display/scrolling.hpp"
#include "display/win32/gdi.hpp"
#include "display/win32/render.hpp"

namespace qm {
namespace {

rect_xywh device_rect_of(image_record& image, uint32_t group) { return dspl_settings_load(image, group).device_rect; }

/// The main image's place in the window; empty when it shows nothing.
rect_xywh main_rect(const GUI_window_record& record, HWND window) {
    rect_xywh placement{};
    if (image_record* image = find_image(record.image)) {
        // The call is made for the placement it reports. If it fails, the rectangle stays as the
        // call left it, and the callers go on with that.
        dspl_image_render({*image, record.group, window}, &placement).ignore();
    }
    return placement;
}

// A size of 0 to divide by yields 1.0, so that an empty rectangle gives a usable factor and not an
// infinite one.
double scale_of(int32_t to, int32_t from) { return from != 0 ? static_cast<double>(to) / from : 1.0; }

/// A frame fills its device rectangle, draws no background and leaves the window's scroll bars alone.
void frame_group_prepare(image_record& image, uint32_t group, HWND window) {
    dspl_settings_record settings = dspl_settings_load(image, group);
    settings.scroll_flags = QM_SCROLL_HORIZONTAL_MANUAL | QM_SCROLL_VERTICAL_MANUAL;
    settings.stretches = 1;
    settings.background.mode = QM_BACKGROUND_NONE;
    // The view below carries just the image, group and window, not these settings, so they have to
    // be stored before dspl_settings_prepare works on the view.
    dspl_settings_store(image, group, settings);

    const display_view view{image, group, window};
    dspl_scroll_state steps = dspl_scroll_state_get(view, dspl_settings_prepare(view));
    steps.horizontal.page = 0;
    steps.vertical.page = 0;
    dspl_scroll_state_store(image, group, steps);
}

// A group with a single frame is painted but has nothing to change to, so it needs no timer.
bool animates(const frame_group& frames) { return frames.frames.size() >= 2; }

// To be called after each change to the groups. The flag keeps a second SetTimer from restarting
// the period of a running timer, and since it stays false when SetTimer fails, the next call tries
// again.
void timer_update(GUI_window_record& record, HWND window) {
    const bool is_needed = std::ranges::any_of(record.frame_groups, animates);
    if (is_needed && !record.timer_running) {
        record.timer_running = SetTimer(window, animation_timer, animation_period, nullptr) != 0;
    } else if (!is_needed && record.timer_running) {
        KillTimer(window, animation_timer);
        record.timer_running = false;
    }
}

void invalidate(HWND window, const rect_xywh& area) {
    // FALSE leaves the background unerased: animation_paint covers the area with a finished
    // picture, and erasing first would flicker.
    const RECT edges = to_RECT(area);
    InvalidateRect(window, &edges, FALSE);
}

}  // namespace

// The stored scale is main size over frame size when the frame was added; the same ratio now,
// divided by it, is the zoom since then. A frame 100 wide at offset 50, added over a main image
// 400 wide, has scale 4. With the main image at 800 the ratio is 8 and the zoom 2, so the frame
// lies 100 from the main image's edge and is 200 wide.
rect_xywh frame_rect(const animation_frame& frame, const rect_xywh& device_rect, const rect_xywh& main_rect) {
    // Offsets left of or above the main image are negative, so they round down, not towards zero.
    const auto rounded = [](double value) { return truncated<int32_t>(std::floor(value + 0.5)); };
    const auto place = [&](int32_t& start, int32_t& size, int32_t main_start, int32_t main_size, int32_t offset,
                           int32_t device_size, double scale) {
        // The scale is 0 when the main image had no extent as the frame was added. There is no
        // ratio to follow then, and the start and size stay 0 on this axis.
        if (scale == 0) return;
        const double zoom = scale_of(main_size, device_size) / scale;
        // The sum is formed in 64 bits and then limited, so a far scrolled image cannot overflow
        // the coordinate.
        start = saturated<int32_t>(int64_t{main_start} + rounded(offset * zoom));
        size = rounded(device_size * zoom);
    };
    rect_xywh placed{};
    place(placed.x, placed.width, main_rect.x, main_rect.width, frame.x_offset, device_rect.width,
          frame.horizontal_scale);
    place(placed.y, placed.height, main_rect.y, main_rect.height, frame.y_offset, device_rect.height,
          frame.vertical_scale);
    return placed;
}

Status animation_frame_add(GUI_window_record& record, HWND window, HQUIL frame_image, uint32_t frame_group_id) {
    image_record* image = find_image(frame_image);
    if (!image) return fail(QM_ERR_DISPLAY_IMAGE, frame_image);
    const rect_xywh place = device_rect_of(*image, frame_group_id);
    // A group is known by the device rectangle of its first frame. Calling front() is valid
    // because no group is ever left empty: a new one starts with a frame, and
    // animation_frame_remove erases a group along with its last frame. A group whose first image
    // no longer exists matches nothing.
    const auto target = std::ranges::find_if(record.frame_groups, [&](const frame_group& frames) {
        image_record* first = find_image(frames.frames.front().image);
        return first && device_rect_of(*first, frames.frames.front().group) == place;
    });

    frame_group_prepare(*image, frame_group_id, window);
    const rect_xywh shown = main_rect(record, window);
    // Since is_due asks for a later tick count, the first frame of a group can be replaced from
    // the next tick on, once a second frame has joined it. The due time of a later frame is set
    // anew when its turn comes.
    const animation_frame frame{
        .image = frame_image,
        .due = GetTickCount(),
        .group = frame_group_id,
        .horizontal_scale = scale_of(shown.width, place.width),
        .vertical_scale = scale_of(shown.height, place.height),
        .x_offset = saturated<int32_t>(int64_t{place.x} - shown.x),
        .y_offset = saturated<int32_t>(int64_t{place.y} - shown.y),
    };
    // Growing the lists may throw, which guarded turns into a failed Status.
    return guarded([&] {
        if (target != record.frame_groups.end()) {
            target->frames.push_back(frame);
        } else {
            // Painting follows the list order, so a new group at the head is drawn first and lies
            // beneath older groups that overlap it.
            record.frame_groups.insert(record.frame_groups.begin(), frame_group{{frame}, 0});
        }
        timer_update(record, window);
    });
}

void animation_frame_remove(GUI_window_record& record, HWND window, HQUIL frame_image) {
    for (auto frames = record.frame_groups.begin(); frames != record.frame_groups.end();) {
        const auto found = std::ranges::find(frames->frames, frame_image, &animation_frame::image);
        if (found == frames->frames.end()) {
            ++frames;
            continue;
        }
        if (image_record* image = find_image(frame_image)) image->display_groups.record_delete(found->group);
        // The index is taken before the erase, which invalidates the iterator found.
        const auto index = static_cast<size_t>(found - frames->frames.begin());
        frames->frames.erase(found);
        if (frames->frames.empty()) {
            frames = record.frame_groups.erase(frames);
            // With the group gone, nothing remembers where its frame was drawn, so the whole
            // window is repainted to uncover the main image.
            InvalidateRect(window, nullptr, FALSE);
            continue;
        }
        // The frame after the removed one takes its turn, or the first after the last.
        if (index < frames->current) --frames->current;
        // With frames A, B, C and C current (2), removing A moves the index to 1, still C.
        // Removing B while it is current leaves 1, now C. Removing C while it is current leaves 2
        // with two frames left, so the index returns to 0.
        if (frames->current >= frames->frames.size()) frames->current = 0;
        ++frames;
    }
    timer_update(record, window);
}

void animation_step(GUI_window_record& record, HWND window) {
    const uint32_t now = GetTickCount();
    const rect_xywh shown = main_rect(record, window);
    uint32_t delay = animation_period;  // a frame image's own delay stays for the groups after it
    for (frame_group& frames : record.frame_groups) {
        // Due times are looked at on ticks alone, so a delay lasts until the first tick past it:
        // with ticks 100 ms apart, a delay of 250 ends at about 300.
        if (!animates(frames) || !is_due(frames.frames[frames.current].due, now)) continue;
        frames.current = (frames.current + 1) % frames.frames.size();
        animation_frame& frame = frames.frames[frames.current];
        rect_xywh place{};
        if (image_record* image = find_image(frame.image)) {
            delay = image->animation_delay;
            place = device_rect_of(*image, frame.group);
        }
        // The sum may wrap around; is_due compares by signed difference and copes with that.
        frame.due = now + delay;
        invalidate(window, frame_rect(frame, place, shown));
        // The paint happens at once, so this group's new frame is on the screen before the next
        // group is handled.
        UpdateWindow(window);
    }
}

void animation_stop(GUI_window_record& record, HWND window) {
    // The groups go first, because timer_update decides from the list whether the timer is still
    // needed.
    record.frame_groups.clear();
    timer_update(record, window);
}

void animation_paint(GUI_window_record& record, image_record& image, HDC context, const RECT& area) {
    HWND window = record.window;
    RECT client{};
    GetClientRect(window, &client);
    const memory_context composed(context, client.right, client.bottom);
    // Without an off-screen bitmap the main image is drawn straight to the window and the frames
    // are left out of this paint.
    if (!composed) {
        dspl_image_render({image, record.group, window, context}).ignore();
        return;
    }
    // The whole client area is composed, so that the background around the image is painted as without frames.
    IntersectClipRect(composed, area.left, area.top, area.right, area.bottom);
    const rect_xywh shown = main_rect(record, window);
    dspl_image_render({image, record.group, window, composed}).ignore();
    for (const frame_group& frames : record.frame_groups) {
        const animation_frame& frame = frames.frames[frames.current];
        image_record* frame_image = find_image(frame.image);
        if (!frame_image) continue;
        dspl_settings_record settings = dspl_settings_load(*frame_image, frame.group);
        const rect_xywh place = settings.device_rect;
        // The scaled place is stored just for the render call and the original put back after it.
        // The original is the base of the next frame_rect and the key by which animation_frame_add
        // finds the group; if the scaled one stayed, each paint would scale it again.
        settings.device_rect = frame_rect(frame, place, shown);
        dspl_settings_store(*frame_image, frame.group, settings);
        dspl_image_render({*frame_image, frame.group, window, composed}).ignore();
        settings.device_rect = place;
        dspl_settings_store(*frame_image, frame.group, settings);
    }
    BitBlt(context, area.left, area.top, area.right - area.left, area.bottom - area.top, composed, area.left, area.top,
           SRCCOPY);
}

}  // namespace qm
