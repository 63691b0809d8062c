/*
 * Drives windows that show an image, both the library's own and application windows bound to it,
 * and checks captured pixels, logged messages and error codes. Windows made through the fixture's
 * create() are remembered, and TearDown destroys them and checks that the thread has none of the
 * library's class left. Application windows run a logging procedure, so a test sees which messages
 * got past the library; the log is shared, so it is emptied before messages are counted. The hook
 * functions record their calls in file-level variables that also hold the answer they give back.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "quillmark/module.h"
#include "quillmark/quillmark.h"
#include "support/checks.hpp"
#include "support/desktop.hpp"
#include "support/images.hpp"

namespace qm::test {
namespace {

using namespace std::chrono_literals;

/// Four colour blocks, so that any misplacement shows.
image blocks_image(int32_t width, int32_t height) {
    return make_image(width, height, 24, [&](int32_t x, int32_t y) {
        // The split lies at half of each side: in a 120 by 90 image, (59, 44) is still the upper
        // left block with 0xE0E0E0, and (60, 45) is already the lower right one with 0x2040C0.
        const bool right = x >= width / 2, low = y >= height / 2;
        return right ? (low ? 0x2040C0u : 0xC02020u) : (low ? 0x20C040u : 0xE0E0E0u);
    });
}

image flat_image(int32_t width, int32_t height, uint32_t color) {
    return make_image(width, height, 24, [&](int32_t, int32_t) { return color; });
}

/// What a direct draw of the image gives in a context of the window's client size.
desktop::capture_result drawn_directly(HQUIL picture, uint32_t group, HWND window) {
    // A client rectangle starts at 0, 0, so right and bottom are the width and height of the
    // drawing.
    RECT client{};
    GetClientRect(window, &client);
    return desktop::capture_drawing(client.right, client.bottom, [&](HDC context) {
        keeping_errors([&] { QM_dspl_image_draw(picture, group, window, context, nullptr); });
    });
}

// Adds 1 to the counter behind found for a window whose class name matches exactly, and 0 for
// another.
BOOL CALLBACK count_library_window(HWND window, LPARAM found) {
    // The name sought has 15 characters. A longer class name is cut at 31 here, which still cannot
    // compare equal to it.
    char name[32] = {};
    GetClassNameA(window, name, sizeof(name));
    *reinterpret_cast<int32_t*>(found) += std::string_view(name) == "QUILWindowClass";
    // TRUE keeps the enumeration going; FALSE would end it at the first window and leave the count
    // short.
    return TRUE;
}

// EnumThreadWindows visits the non-child windows of the calling thread, so a window made on
// another thread would not be counted.
int32_t library_windows() {
    int32_t count = 0;
    EnumThreadWindows(GetCurrentThreadId(), count_library_window, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Tests use create() for a window that should live to the end; one that destroys its window itself
// calls QM_GUI_window_create directly.
class ImageWindow : public testing::Test {
protected:
    void TearDown() override {
        // A hook is set without naming a window, so one left in place could be called for the
        // windows of a later test. Both go before the windows are destroyed.
        for (uint32_t hook : {QM_HOOK_WINDOW_MOUSE, QM_HOOK_WINDOW_CURSOR}) QPb_settings_hook_func_set(hook, nullptr);
        for (HWND window : made) DestroyWindow(window);
        made.clear();
        // The destruction and the messages it left in the queue must be done with before the
        // windows are counted.
        desktop::pump();
        EXPECT_EQ(library_windows(), 0) << "a window was left behind";
    }

    /// A window of the library's class, destroyed at the end of the test.
    HWND create(HQUIL picture, int32_t width = 200, int32_t height = 150, uint32_t group = 0) {
        HWND window = nullptr;
        EXPECT_OK(QM_GUI_window_create(picture, group, nullptr, "image", 30, 30, width, height, &window));
        // A failed creation stores null here, on which DestroyWindow merely fails in TearDown.
        made.push_back(window);
        desktop::pump();
        return window;
    }

    // Handles that TearDown destroys. A window destroyed earlier must not be in this list, or its
    // stale handle would be destroyed a second time.
    std::vector<HWND> made;
};

TEST_F(ImageWindow, ItIsMadeAroundItsClientAreaAndPaintsAsADirectDraw) {
    const image picture = blocks_image(120, 90);
    const HWND window = create(picture, 200, 150);
    ASSERT_TRUE(IsWindowVisible(window));
    RECT client{};
    GetClientRect(window, &client);
    // The 200 by 150 asked for is the client area, not the outer size with frame and caption.
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 150);
    // Starts at a value that no switch has, so a call that succeeds without writing anything fails
    // the test.
    int32_t painting = -1;
    EXPECT_OK(QM_GUI_window_attribute_get(window, QM_GUI_WINDOW_PAINTING, &painting));
    EXPECT_EQ(painting, 1);

    InvalidateRect(window, nullptr, TRUE);
    const desktop::capture_result shown = desktop::capture(window);
    shown.save("image_window");
    EXPECT_EQ(shown, drawn_directly(picture, 0, window));
    // 120 by 90 and 200 by 150 have the same proportions, so the image is enlarged by 5/3 both
    // ways and leaves no border. Window pixel (5, 5) comes from image pixel (3, 3), in the upper
    // left block.
    EXPECT_EQ(shown.at(5, 5), 0xE0E0E0u) << "the image fills the window, fitted whole";
}

TEST_F(ImageWindow, AnInvalidImageOrAnEarlierErrorMakesNoWindow) {
    // A marker that is neither null nor a real window: a null image returns 0 and must leave the
    // output argument as it was.
    HWND window = reinterpret_cast<HWND>(1);
    EXPECT_EQ(QM_GUI_window_create(nullptr, 0, nullptr, "none", 0, 0, 50, 50, &window), 0);
    EXPECT_EQ(window, reinterpret_cast<HWND>(1));

    const image picture = flat_image(8, 8, 0x102030);
    // With clearing on set turned off, the error pushed next is still on the stack when the
    // creation starts, which then returns 1 and makes nothing.
    QPb_error_clear_on_set(0);
    QM_error_set("test", 1, QM_ERR_FAILURE, 0, 0);
    // The marker from above is replaced, so that the null checked below shows that no handle was
    // written.
    window = nullptr;
    EXPECT_EQ(QM_GUI_window_create(picture, 0, nullptr, "late", 0, 0, 50, 50, &window), 1);
    EXPECT_EQ(window, nullptr);
    // Both the setting and the pushed error are put back, since they would otherwise reach the
    // tests that run after this one.
    QPb_error_clear_on_set(1);
    QM_err_stack_clear();
}

/// An application's window procedure that logs what reaches it.
LRESULT CALLBACK application(HWND window, UINT message, WPARAM w, LPARAM l) {
    return desktop::logging_procedure(window, message, w, l);
}

// The system gives the same number for the same string wherever it is registered, so this yields
// the message the library sends. The number is not a constant, hence a function.
UINT paint_message() { return RegisterWindowMessageA("QUILPaintEventMsg"); }

TEST_F(ImageWindow, AnApplicationWindowIsSubclassedOnceAndGetsItsProcedureBack) {
    const image picture = blocks_image(64, 48);
    desktop::app_window host(160, 120, application);
    // Reads the procedure anew at each call, so the same lambda shows it before binding, while
    // bound and after release.
    const auto procedure = [&] { return GetWindowLongPtrA(host, GWLP_WNDPROC); };
    const LONG_PTR own = procedure();

    EXPECT_OK(QM_GUI_window_associate(picture, 3, host, 1));
    const LONG_PTR bound = procedure();
    EXPECT_NE(bound, own);
    // The group changes from 3 to 4 while the procedure stays. A second subclassing would chain
    // the library to itself, and one release could not bring the first procedure back.
    EXPECT_OK(QM_GUI_window_associate(picture, 4, host, 1));
    EXPECT_EQ(procedure(), bound) << "a second attach changes only image and group";

    // Emptied after binding, so that the counts below cover this one paint.
    desktop::log() = {};
    InvalidateRect(host, nullptr, TRUE);
    const desktop::capture_result shown = desktop::capture(host);
    EXPECT_EQ(shown, drawn_directly(picture, 4, host));
    EXPECT_EQ(desktop::log().count(paint_message()), 1);
    EXPECT_EQ(desktop::log().count(WM_PAINT), 0) << "the application does not get the paint message itself";

    // Painting off: the application still hears of each paint.
    EXPECT_OK(QM_GUI_window_attribute_set(host, QM_GUI_WINDOW_PAINTING, 0, 0));
    InvalidateRect(host, nullptr, FALSE);
    // UpdateWindow sends WM_PAINT straight to the procedure, but only if something is invalid, so
    // the line above is needed for the count to go from 1 to 2.
    UpdateWindow(host);
    EXPECT_EQ(desktop::log().count(paint_message()), 2);

    EXPECT_OK(QM_GUI_window_associate(picture, 4, host, 0));
    EXPECT_EQ(procedure(), own);
    // Letting go a second time is an error, whereas a null image returns 0 and does not bind; in
    // both cases the procedure stays the application's.
    EXPECT_ERROR(QM_GUI_window_associate(picture, 4, host, 0), QM_ERR_WINDOW_NOT_ASSOCIATED);
    EXPECT_EQ(QM_GUI_window_associate(nullptr, 4, host, 1), 0) << "an invalid image does nothing";
    EXPECT_EQ(procedure(), own);
}

TEST_F(ImageWindow, TheLibrarysOwnWindowIsNeverSubclassed) {
    const image picture = blocks_image(16, 16);
    const HWND window = create(picture);
    // The procedure registered for the class serves as the reference: as long as the window's own
    // equals it, nobody has subclassed the window.
    const LONG_PTR own = GetClassLongPtrA(window, GCLP_WNDPROC);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), own);
    const image other = flat_image(4, 4, 0x00FF00);
    EXPECT_OK(QM_GUI_window_associate(other, 1, window, 1));
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), own);
    // TRUE from WM_SETCURSOR means that the message was handled and the cursor needs no further
    // processing.
    EXPECT_EQ(SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), HTCLIENT), TRUE);

    // A class named after the library's own is taken for it, on its first 15 characters.
    WNDCLASSA namesake{};
    namesake.lpfnWndProc = application;
    namesake.hInstance = GetModuleHandleA(nullptr);
    // Begins with the same 15 characters, QUILWindowClass, and goes on after them.
    namesake.lpszClassName = "QUILWindowClassOfTheApplication";
    ASSERT_TRUE(RegisterClassA(&namesake));
    const HWND alike = CreateWindowExA(0, namesake.lpszClassName, "", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr,
                                       namesake.hInstance, nullptr);
    EXPECT_OK(QM_GUI_window_associate(other, 1, alike, 1));
    // The binding succeeds, yet the procedure is untouched, which shows that the window was taken
    // for one of the library's.
    EXPECT_EQ(GetWindowLongPtrA(alike, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(application));
    EXPECT_OK(QM_GUI_window_associate(other, 1, alike, 0));
    // A class can be unregistered only when no window of it exists, so the window goes first.
    DestroyWindow(alike);
    UnregisterClassA(namesake.lpszClassName, namesake.hInstance);
}

TEST_F(ImageWindow, AHiddenApplicationWindowStartsWithPaintingOff) {
    const image picture = blocks_image(16, 16);
    // WS_POPUP without WS_VISIBLE leaves the window hidden, which is what turns painting off here;
    // the other switches have the values of a shown window.
    desktop::app_window hidden(50, 50, application, WS_POPUP);
    EXPECT_OK(QM_GUI_window_associate(picture, 0, hidden, 1));
    int32_t painting = -1, resizing = -1, keyboard = -1, hooks_off = -1;
    EXPECT_OK(QM_GUI_window_attribute_get(hidden, QM_GUI_WINDOW_PAINTING, &painting));
    EXPECT_OK(QM_GUI_window_attribute_get(hidden, QM_GUI_WINDOW_RESIZING, &resizing));
    EXPECT_OK(QM_GUI_window_attribute_get(hidden, QM_GUI_WINDOW_KEYBOARD, &keyboard));
    EXPECT_OK(QM_GUI_window_attribute_get(hidden, QM_GUI_WINDOW_HOOKS_OFF, &hooks_off));
    EXPECT_EQ(painting, 0);
    EXPECT_EQ(resizing, 1);
    EXPECT_EQ(keyboard, 1);
    EXPECT_EQ(hooks_off, 0);
    // An attribute code that is not known is no error: reading returns success and leaves the
    // value at 77, and setting it is accepted too.
    int32_t untouched = 77;
    EXPECT_OK(QM_GUI_window_attribute_get(hidden, 9, &untouched));
    EXPECT_EQ(untouched, 77);
    EXPECT_OK(QM_GUI_window_attribute_set(hidden, 9, 0, 5));
    EXPECT_OK(QM_GUI_window_associate(picture, 0, hidden, 0));
}

TEST_F(ImageWindow, WindowsThatAreNotBoundAreRefused) {
    desktop::app_window plain(20, 20);
    int32_t value = 0;
    // Two refusals are told apart: a value that is no window gives QM_ERR_WINDOW_HANDLE, and a
    // real window without a binding gives QM_ERR_WINDOW_NOT_ASSOCIATED.
    const auto not_a_window = reinterpret_cast<QM_HWND>(0x12345);
    EXPECT_ERROR(QM_GUI_window_attribute_get(not_a_window, 0, &value), QM_ERR_WINDOW_HANDLE);
    EXPECT_ERROR(QM_GUI_window_attribute_set(not_a_window, 0, 0, 1), QM_ERR_WINDOW_HANDLE);
    EXPECT_ERROR(QM_GUI_window_CB_register(not_a_window, nullptr, nullptr), QM_ERR_WINDOW_HANDLE);
    EXPECT_ERROR(QM_GUI_window_attribute_get(plain, 0, &value), QM_ERR_WINDOW_NOT_ASSOCIATED);
    EXPECT_ERROR(QM_GUI_window_attribute_set(plain, 0, 0, 1), QM_ERR_WINDOW_NOT_ASSOCIATED);
    EXPECT_ERROR(QM_GUI_window_CB_register(plain, nullptr, nullptr), QM_ERR_WINDOW_NOT_ASSOCIATED);
    // A property of that name that the library did not set is no record.
    SetPropA(plain, "QUIL1", reinterpret_cast<HANDLE>(&value));
    // The planted property points at a plain integer. Taking it for a record would read foreign
    // memory, so the call must refuse it like a missing one.
    EXPECT_ERROR(QM_GUI_window_attribute_get(plain, 0, &value), QM_ERR_WINDOW_NOT_ASSOCIATED);
    RemovePropA(plain, "QUIL1");
}

TEST_F(ImageWindow, KeysScrollAndZoom) {
    const image picture = blocks_image(400, 300);
    const HWND window = create(picture, 200, 150, 2);
    // At actual size the 400 by 300 image is twice as wide and high as the 200 by 150 client area,
    // so there is room to scroll both ways.
    QM_dspl_layout_set(picture, 2, QM_LAYOUT_FIT, nullptr, nullptr, nullptr, QM_FIT_ACTUAL_SIZE, 0, 0, 1);
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    // key_down names no window, so the keys arrive here only if this window is in front and has
    // the focus.
    SetForegroundWindow(window);
    SetFocus(window);
    QM_scroll_state before{}, after{};
    keeping_errors([&] { QM_dspl_scroll_get(picture, 2, window, nullptr, &before); });
    for (const WORD key : {WORD{VK_NEXT}, WORD{VK_END}, WORD{VK_RIGHT}}) {
        desktop::key_down(key);
        desktop::key_up(key);
    }
    // The keys are handled when their messages are dispatched, so the queue must run before the
    // scroll state is read again.
    desktop::pump_for(50ms);
    keeping_errors([&] { QM_dspl_scroll_get(picture, 2, window, nullptr, &after); });
    EXPECT_GT(after.vertical.position, before.vertical.position) << "Page Down";
    EXPECT_GT(after.horizontal.position, before.horizontal.position) << "End pages sideways";

    double x = 0, y = 0;
    // Plus adds 0.2. Taking 0.2 from 0.15 would give -0.05, so minus stops at the lower limit of
    // 0.01; two plus signs then give 0.01 + 0.2 + 0.2 = 0.41.
    QM_dspl_zoom_set(picture, 2, QM_ZOOM_BOTH, 0.15, 0.15);
    SendMessageA(window, WM_CHAR, '-', 1);
    keeping_errors([&] { QM_dspl_zoom_get(picture, 2, window, nullptr, &x, &y); });
    EXPECT_DOUBLE_EQ(x, 0.01);
    SendMessageA(window, WM_CHAR, '+', 1);
    SendMessageA(window, WM_CHAR, '+', 1);
    keeping_errors([&] { QM_dspl_zoom_get(picture, 2, window, nullptr, &x, &y); });
    // The limit is compared as an exact value above, but sums of 0.2 carry rounding and need a
    // tolerance.
    EXPECT_NEAR(x, 0.41, 1e-6);
    EXPECT_NEAR(y, 0.41, 1e-6);

    // With the keyboard off nothing moves.
    EXPECT_OK(QM_GUI_window_attribute_set(window, QM_GUI_WINDOW_KEYBOARD, 0, 0));
    SendMessageA(window, WM_CHAR, '+', 1);
    keeping_errors([&] { QM_dspl_zoom_get(picture, 2, window, nullptr, &x, &y); });
    EXPECT_NEAR(x, 0.41, 1e-6);
}

TEST_F(ImageWindow, TheApplicationSeesTheCharacterAndItsRepeatCountOnly) {
    const image picture = blocks_image(16, 16);
    desktop::app_window host(50, 50, application);
    EXPECT_OK(QM_GUI_window_associate(picture, 0, host, 1));
    desktop::log() = {};
    // The low 16 bits of a WM_CHAR parameter are the repeat count, here 3. Above them are the scan
    // code 0x1E and, in bit 30, the previous key state, and these the application must not see.
    SendMessageA(host, WM_CHAR, 'q', 0x401E0003);
    ASSERT_EQ(desktop::log().count(WM_CHAR), 1);
    // Position of the first WM_CHAR, which also indexes the lists w and l. The assertion above
    // guarantees that there is one.
    const auto at = std::find(desktop::log().messages.begin(), desktop::log().messages.end(), WM_CHAR) -
                    desktop::log().messages.begin();
    EXPECT_EQ(desktop::log().w[at], WPARAM{'q'});
    EXPECT_EQ(desktop::log().l[at], LPARAM{3});
    EXPECT_OK(QM_GUI_window_associate(picture, 0, host, 0));
}

// What a hook was last called with, and what it is to answer. The hook signatures have no user
// pointer, so the tests reach these records as file-level variables.
struct hook_calls {
    int32_t count = 0;
    // 0 means that the hook has taken the message, which then stops at the library; 1 lets it go
    // on to the application.
    int32_t answer = 1;
    uint32_t message_and_keys = 0;
    int32_t x = 0, y = 0;
};
hook_calls mouse_calls;

int32_t QM_CALL mouse_hook(HQUIL, uint32_t, QM_HWND, uint32_t message_and_keys, int32_t x, int32_t y) {
    ++mouse_calls.count;
    mouse_calls.message_and_keys = message_and_keys;
    mouse_calls.x = x;
    mouse_calls.y = y;
    return mouse_calls.answer;
}

TEST_F(ImageWindow, TheMouseHookMayTakeAButtonMessage) {
    const image picture = blocks_image(16, 16);
    desktop::app_window host(80, 80, application);
    EXPECT_OK(QM_GUI_window_associate(picture, 0, host, 1));
    QPb_settings_hook_func_set(QM_HOOK_WINDOW_MOUSE, reinterpret_cast<QM_function>(mouse_hook));
    const auto presses = [] { return desktop::log().count(WM_LBUTTONDOWN); };

    desktop::log() = {};
    // Members not named fall back to their defaults, so this also sets the count and the
    // coordinates to 0.
    mouse_calls = {.answer = 0};
    // The position is packed as two 16-bit halves, and -3 becomes 0xFFFD. The hook must get it
    // sign-extended, not as 65533.
    SendMessageA(host, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(-3, 7));
    EXPECT_EQ(mouse_calls.count, 1);
    // The message is in the low half and the keys are in the high half: 0x0201 with MK_LBUTTON |
    // MK_SHIFT, which is 5, gives 0x00050201.
    EXPECT_EQ(mouse_calls.message_and_keys, WM_LBUTTONDOWN | (MK_LBUTTON | MK_SHIFT) << 16);
    EXPECT_EQ(mouse_calls.x, -3);
    EXPECT_EQ(mouse_calls.y, 7);
    EXPECT_EQ(presses(), 0) << "taken by the hook";

    mouse_calls.answer = 1;
    SendMessageA(host, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(presses(), 1);

    // The hook would take this press if it were asked. With hooks off its count stays at 2, and
    // the application gets the press.
    mouse_calls.answer = 0;
    EXPECT_OK(QM_GUI_window_attribute_set(host, QM_GUI_WINDOW_HOOKS_OFF, 0, 1));
    SendMessageA(host, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(mouse_calls.count, 2);
    EXPECT_EQ(presses(), 2);
    EXPECT_OK(QM_GUI_window_associate(picture, 0, host, 0));
}

hook_calls cursor_calls;

int32_t QM_CALL cursor_hook(HQUIL, uint32_t, QM_HWND, int32_t x, int32_t y) {
    ++cursor_calls.count;
    cursor_calls.x = x;
    cursor_calls.y = y;
    return cursor_calls.answer;
}

TEST_F(ImageWindow, TheCursorHookMaySetTheCursorOverTheClientArea) {
    const image picture = blocks_image(16, 16);
    desktop::app_window host(80, 80, application);
    EXPECT_OK(QM_GUI_window_associate(picture, 0, host, 1));
    QPb_settings_hook_func_set(QM_HOOK_WINDOW_CURSOR, reinterpret_cast<QM_function>(cursor_hook));
    // WM_SETCURSOR carries no position, so the mouse itself must be at (12, 34) in the client area
    // for the hook to be given that point.
    desktop::move_mouse(host, {12, 34});
    desktop::pump_for(20ms);
    // The low half is the place hit and the high half is the mouse message that caused the
    // question.
    const auto ask = [&](WORD hit) {
        return SendMessageA(host, WM_SETCURSOR, reinterpret_cast<WPARAM>(static_cast<HWND>(host)),
                            MAKELPARAM(hit, WM_MOUSEMOVE));
    };

    // Moving the mouse may already have produced cursor messages, so log and record are emptied
    // only after those have been pumped.
    desktop::log() = {};
    cursor_calls = {.answer = 0};
    EXPECT_EQ(ask(HTCLIENT), TRUE);
    EXPECT_EQ(cursor_calls.count, 1);
    EXPECT_EQ(cursor_calls.x, 12);
    EXPECT_EQ(cursor_calls.y, 34);
    EXPECT_EQ(desktop::log().count(WM_SETCURSOR), 0) << "the hook set the cursor";

    ask(HTCAPTION);
    EXPECT_EQ(cursor_calls.count, 1) << "only over the client area";
    EXPECT_EQ(desktop::log().count(WM_SETCURSOR), 1);

    // With answer 1 the hook is called and the message still goes on, so the application's count
    // rises from 1 to 2.
    cursor_calls.answer = 1;
    ask(HTCLIENT);
    EXPECT_EQ(desktop::log().count(WM_SETCURSOR), 2);
    EXPECT_OK(QM_GUI_window_associate(picture, 0, host, 0));
}

struct destroy_call {
    void* user = nullptr;
    HQUIL image = nullptr;
    QM_HWND window = nullptr;
    bool was_bound = false;
};
destroy_call destroyed;

// Reads an attribute from inside the callback: a result of 0 shows that the window's record is
// still there at that moment.
void QM_CALL on_destroy(void* user, HQUIL image, QM_HWND window) {
    int32_t painting = 0;
    destroyed = {user, image, window, QM_GUI_window_attribute_get(window, 0, &painting) == 0};
}

TEST_F(ImageWindow, TheDestroyCallbackComesWhileTheWindowIsStillBound) {
    const image picture = blocks_image(16, 16);
    HWND window = nullptr;
    ASSERT_OK(QM_GUI_window_create(picture, 0, nullptr, "gone", 0, 0, 40, 40, &window));
    int32_t user = 5;
    EXPECT_OK(QM_GUI_window_CB_register(window, on_destroy, &user));
    // DestroyWindow sends its messages before it returns, so the callback has already filled the
    // record when the checks run.
    DestroyWindow(window);
    EXPECT_EQ(destroyed.user, &user);
    EXPECT_EQ(destroyed.image, picture);
    EXPECT_EQ(destroyed.window, window);
    EXPECT_TRUE(destroyed.was_bound);
}

void QM_CALL detach_on_destroy(void* user, HQUIL image, QM_HWND window) {
    *static_cast<int32_t*>(user) = QM_GUI_window_associate(image, 0, window, 0);
}

TEST_F(ImageWindow, TheDestroyCallbackMayLetTheWindowGoItself) {
    const image picture = blocks_image(16, 16);
    desktop::app_window host(40, 40, application);
    HWND own = nullptr;
    ASSERT_OK(QM_GUI_window_create(picture, 0, nullptr, "own", 0, 0, 40, 40, &own));
    ASSERT_OK(QM_GUI_window_associate(picture, 0, host, 1));
    // Covers a window of the library's class and a subclassed one. release() hands over the
    // handle, since the loop destroys the window itself.
    for (const HWND window : {own, host.release()}) {
        // Stays -1 if the callback is never called, so 0 proves both the call and a successful
        // release within it.
        int32_t detached = -1;
        ASSERT_OK(QM_GUI_window_CB_register(window, detach_on_destroy, &detached));
        DestroyWindow(window);
        EXPECT_EQ(detached, 0);
        EXPECT_TRUE(errors().empty()) << "the destruction found the record gone and must not report it";
    }
}

TEST_F(ImageWindow, MakingAndDestroyingWindowsLeavesNoGdiObjectBehind) {
    const image picture = blocks_image(64, 64);
    const image frame = flat_image(8, 8, 0xFF0000);
    desktop::app_window host(100, 100, application);
    // One round for each kind of window, with a paint in between, so that objects made for
    // painting are counted too. A failed ASSERT leaves only this lambda, not the test.
    const auto cycle = [&] {
        HWND window = nullptr;
        ASSERT_OK(QM_GUI_window_create(picture, 0, nullptr, "cycle", 0, 0, 80, 80, &window));
        // The frame image is passed as an integer holding its handle; it is declared outside the
        // lambda and so outlives the windows that use it.
        EXPECT_OK(QM_GUI_window_attribute_set(window, QM_GUI_WINDOW_FRAME_ADD, 9,
                                              reinterpret_cast<intptr_t>(static_cast<HQUIL>(frame))));
        UpdateWindow(window);
        DestroyWindow(window);
        ASSERT_OK(QM_GUI_window_associate(picture, 0, host, 1));
        InvalidateRect(host, nullptr, FALSE);
        UpdateWindow(host);
        ASSERT_OK(QM_GUI_window_associate(picture, 0, host, 0));
    };
    cycle();  // the first round makes what stays: the display groups' records, the system's caches
    const int32_t before = desktop::gdi_object_count();
    for (int32_t round = 0; round < 40; ++round) cycle();
    // Exact equality is meant: a single object lost per round would show as 40 more.
    EXPECT_EQ(desktop::gdi_object_count(), before);
    // After 41 rounds of binding and release the window must still have the procedure of its
    // class.
    EXPECT_EQ(GetWindowLongPtrA(host, GWLP_WNDPROC),
              reinterpret_cast<LONG_PTR>(desktop::app_window::class_procedure(host)));
}

}  // namespace
}  // namespace qm::test
