// Following the mouse over a window from a button press to its release: the rubber-band selection and the pan,
// magnifier, pixel-dump and line-profile tracks.
//
// A track is an object of a class derived from mouse_track, made by track_start under a memory tag of its own. While
// it runs it holds the mouse capture and its cursor, hangs under its property on the tracked window and takes the
// window's messages through the subclass chain. It has one way to end, end(), which lets go of all of that and then
// frees the track; the tracked window's destruction and the start of another track of the same kind end it too,
// without the end callback.
//
//     class band : public mouse_track {
//         using mouse_track::mouse_track;
//         LRESULT on_track_message(HWND w, UINT m, WPARAM wp, LPARAM lp, const pass_on& next) override {
//             if (is_release_of(m, button())) end(true);
//             return next();
//         }
//         void on_ended(bool report) override { if (report) callback(...); }
//     };
//     QM_TRY(track_start<band>(window, "SEL1", *button, track_cursor::system(IDC_CROSS), more arguments...));
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "core/frame.hpp"
#include "core/memory.hpp"
#include "gui/caller_error.hpp"
#include "gui/subclass.hpp"
#include "image/rect.hpp"

namespace qm {

/// The button that a track follows, as the messages name it (the logical button).
enum class track_button : int32_t { left = VK_LBUTTON, right = VK_RBUTTON, middle = VK_MBUTTON };

/// The one mouse button that is down now and went down since the last look, or none when no button or several are.
/// The key state names the physical buttons, so with swapped buttons the left one is reported as the right one.
std::optional<track_button> single_button_down();

/// Whether the message is the release of that button, or of any button.
bool is_release_of(UINT message, track_button button);
inline bool is_button_release(UINT message) {
    return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP;
}

/// The cursor of a track: a shared one of the system, or one of the library's own, which the track destroys.
struct track_cursor {
    HCURSOR handle = nullptr;
    bool is_owned = false;

    static track_cursor system(const char* name) { return {LoadCursorA(nullptr, name), false}; }

    /// Destroys the cursor when it is the track's own.
    void release() const {
        if (is_owned) DestroyCursor(handle);
    }
};

class mouse_track : public message_handler {
public:
    HWND window() const { return window_; }
    track_button button() const { return button_; }
    bool has_ended() const { return has_ended_; }

    /// Ends the track: on_stopping, then the window's procedure, the property, the cursor and the capture are given
    /// back, then on_ended(report), and the track is freed as soon as it is no longer handling a message. Only the
    /// first call counts.
    void end(bool report);

protected:
    mouse_track(mem_tag tag, HWND window, const char* property, track_button button)
        : tag_(tag), window_(window), property_(property), button_(button) {}
    mouse_track(const mouse_track&) = delete;
    mouse_track& operator=(const mouse_track&) = delete;
    virtual ~mouse_track() = default;

    /// The last step of the start, before the hold on the window: a failure leaves nothing behind, and so does a
    /// container that throws, which it meets before it changes anything outside the track. When the hold fails after
    /// it, on_stopping and on_ended(false) undo it.
    virtual Status on_starting() { return {}; }
    /// The messages of the tracked window while the track runs, except its destruction.
    virtual LRESULT on_track_message(HWND window, UINT message, WPARAM w, LPARAM l, const pass_on& next) = 0;
    /// While the track still holds the window: erase what it drew.
    virtual void on_stopping() {}
    /// After it let go: report to the application. The window may be gone when `report` is false.
    virtual void on_ended(bool /*report*/) {}

    mem_tag tag() const { return tag_; }

private:
    template <class Track, class... Arguments>
    friend Status track_begin(HWND window, const char* property, track_button button, track_cursor cursor,
                              Arguments&&... arguments);

    LRESULT on_message(HWND window, UINT message, WPARAM w, LPARAM l, const pass_on& next) final;
    Status hold(track_cursor cursor);
    void abandon();
    void free_when_idle();

    mem_tag tag_;
    HWND window_;
    const char* property_;
    track_button button_;
    track_cursor cursor_;
    HCURSOR previous_cursor_ = nullptr;
    int32_t busy_ = 0;
    bool has_ended_ = false;
};

/// The track that runs on the window under this property, if any.
mouse_track* running_track(HWND window, const char* property);

/// Ends that track, without its report.
void end_running_track(HWND window, const char* property);

/// Starts a track: Track(tag, window, property, button, arguments...) is made under a new memory tag. A track of the
/// same kind that runs on the window is ended first, without its report.
template <class Track, class... Arguments>
Status track_begin(HWND window, const char* property, track_button button, track_cursor cursor,
                   Arguments&&... arguments) {
    end_running_track(window, property);

    const mem_tag tag = mem_unique_tag_get();
    Track* track = mem_new<Track>(tag, tag, window, property, button, std::forward<Arguments>(arguments)...);
    if (!track) {
        cursor.release();
        return fail(QM_ERR_NO_MEMORY, sizeof(Track));
    }
    mouse_track& common = *track;
    if (const Status started = guarded([&] { return common.on_starting(); }); started.failed()) {
        cursor.release();
        mem_free_all(tag);
        return started;
    }
    return common.hold(cursor);
}

/// The same for the tracks that an earlier error keeps from starting: while the error stack holds an error no track
/// starts and nothing is changed.
template <class Track, class... Arguments>
Status track_start(HWND window, const char* property, track_button button, track_cursor cursor,
                   Arguments&&... arguments) {
    if (error_waits_for_caller()) {
        cursor.release();
        return {};
    }
    return track_begin<Track>(window, property, button, cursor, std::forward<Arguments>(arguments)...);
}

/// Inverts exactly the pixels that lie in one of the two rectangles and not in the other, so that a mark inverted at
/// `old_area` moves to `new_area`. Either may be empty.
void invert_difference(HDC context, const RECT& old_area, const RECT& new_area);

/// Moves `area` into `bounds`: it keeps its size where it fits, and is cut at the left and top edges of `bounds` where
/// it is larger.
rect_xywh move_inside(rect_xywh area, const rect_xywh& bounds);

}  // namespace qm
