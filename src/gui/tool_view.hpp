// What the pan, magnifier, pixel-dump and line-profile windows share: where an image window shows its image, a display
// group of their own on the image, and the conversion of image-window points to image pixels.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "core/frame.hpp"
#include "core/memory.hpp"
#include "gui/mouse_track.hpp"
#include "gui/window_frame.hpp"
#include "image/rect.hpp"
#include "quillmark/display.h"
#include "quillmark/handles.h"

namespace qm {

/// The head of the records of the windows that follow what an image window shows.
struct tool_record {
    explicit tool_record(mem_tag owner) : tag(owner) {}

    mem_tag tag;
    HQUIL image = nullptr;
    uint32_t group = 0;  ///< of the image window
    HWND image_window = nullptr;
    HWND window = nullptr;
};

/// The image's rectangle in the window under the group, computed without drawing; empty when nothing is shown or the
/// image is not valid.
rect_xywh image_placement(HQUIL image, uint32_t group, HWND window);

/// The top-left corner of the image in the window, each coordinate at least 0; (0, 0) for an invalid image.
POINT image_corner(HQUIL image, uint32_t group, HWND window);

/// The part of the window that the group paints: the client area, within the group's drawing rectangle when that is
/// set.
rect_xywh drawing_area(HQUIL image, uint32_t group, HWND window);

/// The group's image rectangle, (0, 0, 0, 0) for an invalid image.
rect_xywh group_image_rect(HQUIL image, uint32_t group);

int32_t group_orientation(HQUIL image, uint32_t group);

/// Converts points of the window to image pixels, and back, under the group. Points are left alone where nothing is
/// shown.
void device_to_image(HQUIL image, uint32_t group, HWND window, QM_point* points, int32_t count);
void image_to_device(HQUIL image, uint32_t group, HWND window, QM_point* points, int32_t count);

/// A display group that a window reserves on its image for itself, and releases when the image changes or the window
/// goes. It never takes the group of the image window that it follows.
class own_display_group {
public:
    own_display_group() = default;
    own_display_group(const own_display_group&) = delete;
    own_display_group& operator=(const own_display_group&) = delete;
    ~own_display_group() { release(); }

    /// Holds a group on `image`: the one held already when the image is the same, else a new one. An invalid image
    /// holds none.
    void hold(HQUIL image, uint32_t avoided);
    /// Resets the group, when its image is still valid.
    void release();

    bool is_held() const { return image_ != nullptr; }
    uint32_t id() const { return id_; }

private:
    HQUIL image_ = nullptr;
    uint32_t id_ = 0;
};

/// Whether the handle is a valid image.
bool is_valid_image(HQUIL image);

/// Word 0 takes the record that the creation hands over, before any other message comes. True for that message.
inline bool takes_creation_record(HWND window, UINT message, LPARAM l) {
    if (message != WM_NCCREATE) return false;
    window_word_set(window, window_word::record, reinterpret_cast<const CREATESTRUCTA*>(l)->lpCreateParams);
    return true;
}

/// A track that follows one button: it ends at that button's release or a cancel, swallows the release of another
/// button, and hands each move to follow().
class button_track : public mouse_track {
protected:
    using mouse_track::mouse_track;

    virtual void follow(POINT point) = 0;

private:
    LRESULT on_track_message(HWND window, UINT message, WPARAM w, LPARAM l, const pass_on& next) final;
};

/// One of the library's cursors, owned by the caller.
HCURSOR load_library_cursor(WORD resource);

}  // namespace qm
