// What the pixel-dump and line-profile windows share: both read the pixels that a track of the left button marks on an
// image window. They share the head of their records, their creation, the start and the messages of that track, the
// image pixel under a point of the image window, and the frame of their exports.
#pragma once

#include <windows.h>

#include <concepts>
#include <cstdint>

#include "core/frame.hpp"
#include "core/memory.hpp"
#include "gui/mouse_track.hpp"
#include "gui/tool_view.hpp"
#include "gui/window_frame.hpp"
#include "image/image.hpp"
#include "image/rect.hpp"
#include "quillmark/display.h"
#include "quillmark/handles.h"

namespace qm {

/// The head of both records.
struct reading_record : tool_record {
    using tool_record::tool_record;

    HWND parent = nullptr;
    HFONT font = nullptr;  ///< owned
    mouse_track* track = nullptr;
};

struct reading_request {
    HQUIL image = nullptr;
    uint32_t group = 0;
    HWND parent = nullptr;
    HWND image_window = nullptr;
    DWORD style = 0;
    const char* title = nullptr;
    window_placement placement;
};

/// The font of both windows, owned by the caller.
HFONT reading_font();

/// Makes the window of class `id` around a new Record, which takes the request and the font. It is not shown yet.
template <std::derived_from<reading_record> Record>
Result<Record*> create_reading_window(gui_class id, const reading_request& request) {
    Record* record = QM_TRY(create_tool_window<Record>({.id = id,
                                                        .title = request.title,
                                                        .style = request.style,
                                                        .placement = request.placement,
                                                        .parent = request.parent}));
    record->image = request.image;
    record->group = request.group;
    record->parent = request.parent;
    record->image_window = request.image_window;
    record->font = reading_font();
    return record;
}

/// Shows and paints the new window, and hands it to the caller when `output` is given; when that fails the window
/// is destroyed.
Status show_reading_window(HWND window, HWND* output);

/// The end of the window: a running track ends without its report, the font is deleted and the record freed.
void destroy_reading_record(HWND window, reading_record* record);

/// Whether a track may start for the record, which then takes the image and group: never while the error stack holds
/// an error, so that the caller's error is not buried, and only over a window. A track of the record that runs still is
/// ended first, where it is.
bool prepare_reading_track(reading_record& record, HQUIL image, uint32_t group);

/// The palette through which the image's pixels are indices; empty for deeper pixels, whose palette only suggests
/// colours.
const_palette_span index_palette(const image_record& image);

/// The group's image rectangle, or the whole image where the group sets none.
rect_xywh shown_image_rect(HQUIL image, uint32_t group);

/// The image pixel under a point of the window. An upright image goes by the plain scale of the image rectangle over
/// the image's place, so that the coordinates shown match the values shown; a turned one as the display turns it.
QM_point image_pixel_under(HQUIL image, uint32_t group, HWND window, POINT point);

/// The track over the image window: it ends at the left button's release, a cancel or the loss of the focus, holds a
/// device context of the image window for its mark while it runs, and passes every message on.
template <std::derived_from<reading_record> Record>
class reading_track : public mouse_track {
public:
    reading_track(mem_tag tag, HWND window, const char* property, track_button button, Record* owner)
        : mouse_track(tag, window, property, button), owner_(owner) {}

protected:
    Record& owner() const { return *owner_; }
    HDC context() const { return context_; }

    /// Draws the mark at the start, moves it with the mouse, and erases it at the end. What the mark computes may
    /// throw, before it draws anything.
    virtual void mark() {}
    virtual void follow(POINT point) = 0;
    virtual void erase() {}
    /// The image window's WM_PAINT, which the previous procedure answers.
    virtual LRESULT on_paint(const pass_on& next) { return next(); }

private:
    Status on_starting() final {
        context_ = GetDC(window());
        if (const Status marked = guarded([&] { mark(); }); marked.failed()) {
            ReleaseDC(window(), context_);
            return marked;
        }
        owner_->track = this;
        return {};
    }

    LRESULT on_track_message(HWND, UINT message, WPARAM, LPARAM l, const pass_on& next) final {
        switch (message) {
            case WM_MOUSEMOVE: follow(mouse_point(l)); break;
            case WM_PAINT: return on_paint(next);
            case WM_LBUTTONUP:
            case WM_CANCELMODE:
            case WM_KILLFOCUS: end(true); break;
            default: break;
        }
        return next();
    }

    void on_stopping() final {
        erase();
        ReleaseDC(window(), context_);
        context_ = nullptr;
    }

    void on_ended(bool) final {
        if (owner_->track == this) owner_->track = nullptr;
    }

    Record* owner_;
    HDC context_ = nullptr;
};

}  // namespace qm
