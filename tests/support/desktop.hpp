// Real windows under test: plain application windows, real input through SendInput, message pumping, modal dialogs
// driven from a timer, screenshots, and the counts that show that nothing leaks.
//
//     desktop::app_window host(400, 300);               // visible, on top, with its own procedure or DefWindowProc
//     desktop::move_mouse(host, {10, 10});
//     desktop::press(desktop::button::left);
//     desktop::pump_for(50ms);
//     const auto shot = desktop::capture(host);         // the client area's pixels
//     shot.save("image_window");                        // build/screenshots/image_window.png
//
// Input goes to the screen, so a test that uses it runs alone (DESKTOP in quillmark_test).
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qm::test::desktop {

using namespace std::chrono_literals;

/// Handles every message that has arrived, without waiting.
void pump();

/// Handles messages for this long.
void pump_for(std::chrono::milliseconds duration);

/// Handles messages until `done` holds or the time is up; tells whether it holds.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 2s);

/// A top-level window of an application's own class, shown and brought to the front, destroyed at the end of its
/// scope. Its procedure gets the messages that nothing in front of it took.
class app_window {
public:
    /// A window without a caption by default, which the test display maps and unmaps at once.
    app_window(int32_t client_width, int32_t client_height, WNDPROC procedure = DefWindowProcA,
               DWORD style = WS_POPUP | WS_VISIBLE);
    app_window(const app_window&) = delete;
    app_window& operator=(const app_window&) = delete;
    ~app_window();

    operator HWND() const { return window_; }
    HWND release();

    /// The procedure that the class gives its windows, for comparing with what a window has now.
    static WNDPROC class_procedure(HWND window);

private:
    HWND window_ = nullptr;
};

/// Remembers the messages that an application's procedure received.
struct message_log {
    std::vector<UINT> messages;
    std::vector<WPARAM> w;
    std::vector<LPARAM> l;

    int32_t count(UINT message) const;
};

/// A procedure that logs into `log()` and then calls DefWindowProc.
LRESULT CALLBACK logging_procedure(HWND window, UINT message, WPARAM w, LPARAM l);
message_log& log();

enum class button { left, right, middle };

/// Moves the pointer to a point of the window's client area.
void move_mouse(HWND window, POINT client_point);
void press(button which);
void release(button which);
void key_down(WORD key);
void key_up(WORD key);
/// Swaps the mouse buttons for the scope.
class swapped_buttons {
public:
    swapped_buttons();
    ~swapped_buttons();
    swapped_buttons(const swapped_buttons&) = delete;
    swapped_buttons& operator=(const swapped_buttons&) = delete;
};

/// Runs `action` on the first dialog box that this thread shows while the driver lives, from a timer that works within
/// the dialog's own message loop. When no dialog has appeared after `limit`, or the action leaves it open that long,
/// the dialog is cancelled and timed_out() says so.
class modal_driver {
public:
    explicit modal_driver(std::function<void(HWND dialog)> action, std::chrono::milliseconds limit = 5s);
    ~modal_driver();
    modal_driver(const modal_driver&) = delete;
    modal_driver& operator=(const modal_driver&) = delete;

    bool has_acted() const { return has_acted_; }
    bool timed_out() const { return timed_out_; }

private:
    static void CALLBACK on_timer(HWND, UINT, UINT_PTR, DWORD);

    std::function<void(HWND)> action_;
    std::chrono::steady_clock::time_point deadline_;
    UINT_PTR timer_ = 0;
    HWND dialog_ = nullptr;
    bool has_acted_ = false;
    bool timed_out_ = false;
};

/// The pixels of a window's client area as the screen shows them, 0xRRGGBB, row by row from the top.
struct capture_result {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int32_t x, int32_t y) const { return pixels.at(static_cast<size_t>(y) * width + x); }
    bool operator==(const capture_result&) const = default;

    /// Writes build/screenshots/NAME.png and NAME.bmp, for looking at.
    void save(const std::string& name) const;
};

capture_result capture(HWND window);

/// The same pixels drawn into a memory bitmap by `paint`, which gets a context of the client area's size.
capture_result capture_drawing(int32_t width, int32_t height, const std::function<void(HDC)>& paint);

/// The GDI objects that the process holds now. Wine does not count them for the program, so under Wine they are
/// counted in the process's handle table.
int32_t gdi_object_count();

}  // namespace qm::test::desktop
