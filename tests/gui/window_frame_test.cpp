/*
 * Creates real windows through create_library_window and checks their size, their closing and the
 * wait cursor. The closing test sets the answer in owner_state, and owner_procedure returns it and
 * records the WM_NOTIFY that close_on_request sends. The wait cursor is observed through the
 * window class, so that test compares class_cursor before, during and after a load.
 */
#include "gui/window_frame.hpp"

#include <gtest/gtest.h>

#include "core/error_stack.hpp"
#include "support/checks.hpp"
#include "support/desktop.hpp"

namespace qm {
namespace {

using namespace test;

TEST(LibraryWindows, TheClientAreaHasTheSizeAsked) {
    // The three styles have frames of different thickness, so a size passed on without allowing
    // for the frame would fail here.
    for (const DWORD style : {DWORD{WS_OVERLAPPEDWINDOW}, DWORD{WS_POPUP | WS_BORDER}, DWORD{WS_CAPTION}}) {
        const Result<HWND> made =
            create_library_window({.id = gui_class::pan, .title = "pan", .style = style, .placement = {5, 6, 123, 45}});
        ASSERT_TRUE(made.ok());
        RECT client{}, frame{};
        GetClientRect(made.value(), &client);
        GetWindowRect(made.value(), &frame);
        // The placement mixes two measures: 5, 6 is the outer corner of the frame, while 123 by 45
        // is the client area inside it.
        EXPECT_EQ(client.right, 123);
        EXPECT_EQ(client.bottom, 45);
        EXPECT_EQ(frame.left, 5);
        EXPECT_EQ(frame.top, 6);
        EXPECT_FALSE(IsWindowVisible(made.value()));
        DestroyWindow(made.value());
    }
}

TEST(LibraryWindows, ARefusedCreationIsReported) {
    iQM_error_clear();
    // Windows refuses a WS_CHILD window that has no parent, which makes this a dependable failure.
    const Result<HWND> made = create_library_window(
        {.id = gui_class::pan, .style = WS_CHILD, .placement = {0, 0, 10, 10}, .parent = nullptr});
    EXPECT_TRUE(made.failed());
    EXPECT_EQ(errors(), codes{QM_ERR_WINDOW_CREATE});
    iQM_error_clear();
}

struct close_answer {
    // A nonzero answer keeps the window open, and zero lets it close.
    LRESULT answer = 0;
    NMHDR seen{};
    int32_t count = 0;
};
close_answer owner_state;

LRESULT CALLBACK owner_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NOTIFY) {
        // The structure belongs to the sender and is good only during the message, so it is
        // copied.
        owner_state.seen = *reinterpret_cast<const NMHDR*>(l);
        ++owner_state.count;
        return owner_state.answer;
    }
    return DefWindowProcA(window, message, w, l);
}

TEST(LibraryWindows, TheOwnerMayKeepAWindowOpenThatIsAskedToClose) {
    desktop::app_window owner(100, 100, owner_procedure);
    const HWND pan = create_library_window({.id = gui_class::pan, .placement = {0, 0, 50, 50}}).value();

    // Assigning a whole new value also resets the count and the notification seen before.
    owner_state = {.answer = 1};
    close_on_request(pan, owner, close_request::magnifier);
    EXPECT_TRUE(IsWindow(pan));
    EXPECT_EQ(owner_state.count, 1);
    EXPECT_EQ(owner_state.seen.hwndFrom, pan);
    EXPECT_EQ(owner_state.seen.idFrom, 1u);
    EXPECT_EQ(owner_state.seen.code, close_request_code);

    owner_state = {.answer = 0};
    close_on_request(pan, owner, close_request::thumbnail);
    EXPECT_FALSE(IsWindow(pan));
    EXPECT_EQ(owner_state.seen.idFrom, 3u);

    // Without an owner there is nobody to ask, so the window closes at once.
    const HWND orphan = create_library_window({.id = gui_class::pan, .placement = {0, 0, 50, 50}}).value();
    close_on_request(orphan, nullptr, close_request::pan);
    EXPECT_FALSE(IsWindow(orphan));
}

// The cursor belongs to the window class, so a change left behind would show in other windows of
// that class too.
HCURSOR class_cursor(HWND window) { return reinterpret_cast<HCURSOR>(GetClassLongPtrA(window, GCLP_HCURSOR)); }

/// Loads "files" until one fails or Escape is pressed, the way the loading windows do.
int32_t load_with_wait_cursor(HWND window, int32_t files, int32_t failing, HCURSOR& seen) {
    // The destructor restores the cursor on all three return paths below.
    const wait_cursor_scope busy(window);
    seen = class_cursor(window);
    for (int32_t file = 0; file < files; ++file) {
        if (file == failing) return file;
        // Escape before file 2 gives -2, but before file 0 it gives plain 0.
        if (escape_pressed(window)) return -file;
    }
    return files;
}

TEST(LibraryWindows, TheWaitCursorGoesAtEveryExit) {
    const HWND page = create_library_window({.id = gui_class::page, .placement = {0, 0, 50, 50}}).value();
    const HCURSOR arrow = class_cursor(page);
    HCURSOR seen = nullptr;

    EXPECT_EQ(load_with_wait_cursor(page, 3, -1, seen), 3);
    EXPECT_EQ(seen, LoadCursorA(nullptr, IDC_WAIT));
    EXPECT_EQ(class_cursor(page), arrow);

    EXPECT_EQ(load_with_wait_cursor(page, 3, 1, seen), 1);
    EXPECT_EQ(class_cursor(page), arrow);

    // Escape is queued behind other keys, so it must be found past them, and the whole keyboard
    // queue emptied.
    PostMessageA(page, WM_KEYDOWN, 'A', 0);
    PostMessageA(page, WM_CHAR, 'a', 0);
    PostMessageA(page, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageA(page, WM_KEYUP, VK_ESCAPE, 0);
    EXPECT_EQ(load_with_wait_cursor(page, 3, -1, seen), 0);
    EXPECT_EQ(class_cursor(page), arrow);
    MSG left{};
    EXPECT_FALSE(PeekMessageA(&left, page, WM_KEYFIRST, 0x0108, PM_NOREMOVE)) << "keyboard messages stayed queued";

    PostMessageA(page, WM_KEYDOWN, 'B', 0);
    EXPECT_FALSE(escape_pressed(page));
    DestroyWindow(page);
}

// Only 64-bit processes under Wine can count their GDI objects (see gdi_object_count).
#if INTPTR_MAX > INT32_MAX
TEST(TestSupport, GdiObjectsAreCounted) {
    // Leak tests rely on this count, so it must see one object come and go.
    const int32_t before = desktop::gdi_object_count();
    const gdi_object<HPEN> pen(CreatePen(PS_DOT, 1, RGB(1, 2, 3)));
    EXPECT_EQ(desktop::gdi_object_count(), before + 1);
}
#endif

}  // namespace
}  // namespace qm
