/*
 * Creates the library's windows, lets an owner refuse their closing, and offers small helpers for
 * drawing, the wait cursor and the Escape key. A window is handed out only when its creation left
 * no error, and close_on_request destroys it only when the owner does not object.
 */
#include "gui/window_frame.hpp"

#include "core/instance.hpp"

namespace qm {

Result<HWND> create_library_window(const window_request& request) {
    // Taken before the creation, because WM_NCCREATE and WM_CREATE are handled inside
    // CreateWindowExA and may record errors there.
    const error_mark mark;
    const HINSTANCE module = static_cast<HINSTANCE>(inst_module_handle_get());
    RECT frame{0, 0, request.placement.client_width, request.placement.client_height};
    // Moves the left and top edges below 0, which is why the size is passed on as differences. A
    // client area of 640 by 480 that becomes (-8, -31, 648, 488) makes a window of 656 by 519.
    if (request.sizes_client) AdjustWindowRectEx(&frame, request.style, FALSE, request.extended_style);
    const HWND window =
        CreateWindowExA(request.extended_style, gui_class_name(request.id), request.title, request.style,
                        request.placement.x, request.placement.y, frame.right - frame.left, frame.bottom - frame.top,
                        request.parent, nullptr, module, request.creation_data);
    if (!window) return fail(QM_ERR_WINDOW_CREATE, module);
    // A message that the window failed while it was made leaves it unfinished: it is not handed out.
    if (const Status made = mark.status(); made.failed()) {
        DestroyWindow(window);
        return made;
    }
    return window;
}

LRESULT close_on_request(HWND window, HWND owner, close_request identifier) {
    NMHDR header{window, static_cast<UINT_PTR>(identifier), close_request_code};
    const LRESULT answer =
        IsWindow(owner) ? SendMessageA(owner, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
    // An owner that is no longer a window counts as agreeing. The window may be gone on return, so
    // callers must not rely on it.
    if (answer == 0) DestroyWindow(window);
    return answer;
}

SIZE client_size(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

void draw_line(HDC context, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    MoveToEx(context, x0, y0, nullptr);
    LineTo(context, x1, y1);
}

void fill_solid(HDC context, const RECT& area, COLORREF color) {
    const gdi_object<HBRUSH> brush(CreateSolidBrush(color));
    FillRect(context, &area, brush.get());
}

// The class cursor is changed as well, since the default handling of mouse moves would bring the
// old one back. This affects other windows of the class too, until the destructor restores it.
wait_cursor_scope::wait_cursor_scope(HWND window)
    : window_(window),
      class_cursor_(
          SetClassLongPtrA(window, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(LoadCursorA(nullptr, IDC_WAIT)))) {
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
}

wait_cursor_scope::~wait_cursor_scope() {
    SetClassLongPtrA(window_, GCLP_HCURSOR, class_cursor_);
    SetCursor(reinterpret_cast<HCURSOR>(class_cursor_));
}

bool escape_pressed(HWND window) {
    // WM_KEYDOWN to WM_SYSDEADCHAR, as the loading loops have always taken them.
    constexpr UINT first_key_message = 0x0100;
    constexpr UINT last_key_message = 0x0108;
    bool is_pressed = false;
    MSG message;
    // The loop does not stop at Escape: it empties the queue of key messages, so other keys typed
    // meanwhile are dropped.
    while (PeekMessageA(&message, window, first_key_message, last_key_message, PM_REMOVE)) {
        is_pressed |= message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE;
    }
    return is_pressed;
}

}  // namespace qm
