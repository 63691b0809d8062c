// What the ready-made windows share beyond their classes: creating a window around a client area of a given size, the
// close request that the owner may refuse, painting and pen scopes, and the wait cursor of the windows that load
// files. The GDI owners of display/win32/gdi.hpp (gdi_object, selected_object, memory_context, window_context) serve
// here too.
#pragma once

#include <windows.h>

#include <concepts>
#include <cstdint>
#include <optional>

#include "core/error_stack.hpp"
#include "core/frame.hpp"
#include "core/memory.hpp"
#include "core/status.hpp"
#include "display/win32/gdi.hpp"
#include "gui/classes.hpp"
#include "image/image.hpp"
#include "quillmark/display.h"
#include "quillmark/gui.h"

namespace qm {

struct window_placement {
    int32_t x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    int32_t client_width = 0,
            client_height = 0;  ///< the window is made larger by its frame, as AdjustWindowRectEx says
};

struct window_request {
    gui_class id;
    const char* title = nullptr;
    DWORD style = WS_OVERLAPPEDWINDOW;
    DWORD extended_style = 0;
    window_placement placement;
    HWND parent = nullptr;
    void* creation_data = nullptr;  ///< lParam of WM_CREATE
    bool sizes_client = true;       ///< false: the placement's size is that of the whole window
};

/// Creates a window of one of the library's classes, not yet visible unless the style says so, or pushes
/// QM_ERR_WINDOW_CREATE with the module handle as its first value. A window whose creation messages failed is
/// destroyed, with their error.
Result<HWND> create_library_window(const window_request& request);

/// Makes Record(tag) under a memory tag of its own and the window of the request around it, which gets the record as
/// its creation data; record->window is set. When the window cannot be made, the record and its tag are freed.
template <class Record>
Result<Record*> create_record_window(window_request request) {
    const mem_tag tag = mem_unique_tag_get();
    Record* record = mem_new<Record>(tag, tag);
    if (!record) return fail(QM_ERR_NO_MEMORY, sizeof(Record));
    request.creation_data = record;
    const Result<HWND> made = create_library_window(request);
    if (made.failed()) {
        mem_free_all(tag);
        return made.status();
    }
    record->window = made.value();
    return record;
}

/// Makes Record(tag) and its window as create_record_window does; the window holds the record in word 0 from its
/// creation on.
template <class Record>
Result<Record*> create_tool_window(const window_request& request) {
    Record* record = QM_TRY(create_record_window<Record>(request));
    window_word_set(record->window, window_word::record, record);
    return record;
}

/// Runs the steps that give a window just made its view, which report failures only on the error stack, as do the
/// messages that they send. When they leave an error the window is destroyed and that error returned: a window is
/// handed out whole or not at all.
template <std::invocable Steps>
Status fill_or_destroy(HWND window, Steps&& steps) {
    const error_mark mark;
    guarded(steps).ignore();
    const Status filled = mark.status();
    if (filled.failed()) DestroyWindow(window);
    return filled;
}

/// What the export answers for a window that is not the worker's own, or a code that it does not know.
inline constexpr int32_t not_ours = -1;

/// The answer of such a worker: nothing for not_ours, else how it went.
using window_answer = std::optional<Status>;

/// Runs such a worker for not_ours or the error count, as the usual frame counts.
template <std::invocable Body>
int32_t answer_of(Body&& body) noexcept {
    return guarded(int32_t{QM_ERR_NO_MEMORY}, [&] {
        const window_answer answer = body();
        return answer ? unframed([&] { return *answer; }) : not_ours;
    });
}

/// The frame of the exports whose worker gives a window_answer: the stack is cleared first.
template <std::invocable Body>
int32_t framed_answer(Body&& body) noexcept {
    iQM_error_clear();
    return answer_of(body);
}

/// The same for those that take an image: an invalid one gives 0 at once.
template <std::invocable<image_record&> Body>
int32_t framed_answer(HQUIL handle, Body&& body) noexcept {
    iQM_error_clear();
    image_record* image = find_image(handle);
    return image ? answer_of([&] { return body(*image); }) : 0;
}

/// Invalidates the window, erasing or not, and paints it now.
inline void repaint_now(HWND window, bool erases) {
    InvalidateRect(window, nullptr, erases ? TRUE : FALSE);
    UpdateWindow(window);
}

/// The client coordinates of a mouse message, sign-extended from 16 bits.
inline POINT mouse_point(LPARAM l) { return {static_cast<int16_t>(LOWORD(l)), static_cast<int16_t>(HIWORD(l))}; }

/// A caller's callback with the value that it is handed back.
template <class Callback>
struct registered {
    Callback function = nullptr;
    void* user = nullptr;
};

/// The identifiers of the close request, which tell the owner which window asks.
enum class close_request : UINT_PTR {
    pan = QM_GUI_CLOSE_PAN,
    magnifier = QM_GUI_CLOSE_MAGNIFIER,
    palette = QM_GUI_CLOSE_PALETTE,
    thumbnail = QM_GUI_CLOSE_THUMBNAIL,
};

/// The notification code of a close request.
inline constexpr UINT close_request_code = QM_GUI_CLOSE_REQUEST;

/// Answers WM_CLOSE: `owner` is told with WM_NOTIFY and may keep the window open by a non-zero answer, which is
/// returned; otherwise, or without an owner, the window is destroyed and the result is 0.
LRESULT close_on_request(HWND window, HWND owner, close_request identifier);

/// The shades of the stock brushes, for text and lines on their ground.
inline constexpr COLORREF light_grey = RGB(0xC0, 0xC0, 0xC0);  ///< LTGRAY_BRUSH
inline constexpr COLORREF dark_grey = RGB(0x80, 0x80, 0x80);   ///< GRAY_BRUSH

/// The size of the window's client area.
SIZE client_size(HWND window);

/// A line from the first point up to, not including, the second, with the selected pen.
void draw_line(HDC context, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

/// Fills the area with one colour.
void fill_solid(HDC context, const RECT& area, COLORREF color);

/// BeginPaint and EndPaint.
class paint_scope : scope_bound {
public:
    explicit paint_scope(HWND window) : window_(window), context_(BeginPaint(window, &paint_)) {}
    ~paint_scope() { EndPaint(window_, &paint_); }

    operator HDC() const { return context_; }
    const RECT& area() const { return paint_.rcPaint; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC context_;
};

/// Keeps a mix mode (R2_XORPEN, R2_NOT ...) set on a context.
class mix_mode_scope : scope_bound {
public:
    mix_mode_scope(HDC context, int mode) : context_(context), previous_(SetROP2(context, mode)) {}
    ~mix_mode_scope() {
        if (previous_) SetROP2(context_, previous_);
    }

private:
    HDC context_;
    int previous_;
};

/// While a window loads files: its class cursor is the system's wait cursor, and at every exit of the scope the class
/// cursor is put back and shown again.
class wait_cursor_scope : scope_bound {
public:
    explicit wait_cursor_scope(HWND window);
    ~wait_cursor_scope();

private:
    HWND window_;
    LONG_PTR class_cursor_;
};

/// Takes every keyboard message of the window out of the queue, and tells whether one of them pressed Escape: the
/// loading loops ask after each file.
bool escape_pressed(HWND window);

}  // namespace qm
