/*
 * Drives real windows from the thread that owns them: it creates them, injects mouse and keyboard
 * input, handles the messages that follow, and reads pixels back. Injected input reaches a window
 * only once the thread handles its queue, so a test sends, then pumps, then looks. A modal dialog
 * blocks its caller, so a thread timer acts from within the dialog's own loop and finds its driver
 * through one shared pointer. Window captures and drawings go through the same bitmap reader,
 * which makes them comparable.
 */
#include "support/desktop.hpp"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "quillmark/formats.h"
#include "quillmark/save.h"
#include "support/images.hpp"

namespace qm::test::desktop {

void pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        pump();
        // The condition is tested after pumping and before the clock, so even a limit of zero
        // handles what has arrived and can succeed.
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // Sleeps until a message arrives, but for 5 ms at most, so that a condition that changes
        // without any message is noticed too.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

void pump_for(std::chrono::milliseconds duration) {
    // A condition that never holds keeps the loop going to its deadline.
    pump_until([] { return false; }, duration);
}

namespace {

constexpr char app_class_name[] = "QuillmarkTestApplication";

// One class serves windows with different procedures. Each window's own procedure comes in as the
// creation parameter and is kept in its user data from WM_NCCREATE on. Messages that arrive
// earlier find null there and go to DefWindowProc.
LRESULT CALLBACK forwarding_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        procedure = reinterpret_cast<WNDPROC>(reinterpret_cast<CREATESTRUCTA*>(l)->lpCreateParams);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(procedure));
    }
    return procedure ? CallWindowProcA(procedure, window, message, w, l) : DefWindowProcA(window, message, w, l);
}

void register_app_class() {
    WNDCLASSA description{};
    // The class outlives the windows, so each window after the first finds it registered.
    if (GetClassInfoA(GetModuleHandleA(nullptr), app_class_name, &description)) return;
    description.lpfnWndProc = forwarding_procedure;
    description.hInstance = GetModuleHandleA(nullptr);
    description.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    description.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    description.lpszClassName = app_class_name;
    RegisterClassA(&description);
}

}  // namespace

app_window::app_window(int32_t client_width, int32_t client_height, WNDPROC procedure, DWORD style) {
    register_app_class();
    RECT frame{0, 0, client_width, client_height};
    // Grows the client size by the frame that the style brings. The left and top edges can become
    // negative, so the window's size is the difference of the edges: -8 to 408 makes it 416 wide
    // for a client width of 400.
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    window_ = CreateWindowExA(WS_EX_TOPMOST, app_class_name, "test", style, 20, 20, frame.right - frame.left,
                              frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleA(nullptr),
                              reinterpret_cast<void*>(procedure));
    if (style & WS_VISIBLE) {
        SetForegroundWindow(window_);
        SetFocus(window_);
        // Paints at once instead of when the queue runs empty. The pump below handles what showing
        // and activating the window posted.
        UpdateWindow(window_);
    }
    pump();
}

app_window::~app_window() {
    if (window_) DestroyWindow(window_);
    pump();
}

// Hands the window to the caller. The null left behind keeps the destructor from destroying it.
HWND app_window::release() { return std::exchange(window_, nullptr); }

WNDPROC app_window::class_procedure(HWND /*window*/) { return forwarding_procedure; }

int32_t message_log::count(UINT message) const { return static_cast<int32_t>(std::ranges::count(messages, message)); }

// One log serves every window that uses logging_procedure, and nothing here empties it, so counts
// include messages from earlier windows unless the test clears it.
message_log& log() {
    static message_log messages;
    return messages;
}

LRESULT CALLBACK logging_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // The three lists grow together, so one index gives a message and both its parameters.
    log().messages.push_back(message);
    log().w.push_back(w);
    log().l.push_back(l);
    return DefWindowProcA(window, message, w, l);
}

namespace {

void send(INPUT input) { SendInput(1, &input, sizeof(input)); }

DWORD flag_of(button which, bool is_down) {
    switch (which) {
        case button::left: return is_down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
        case button::right: return is_down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
        case button::middle: return is_down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP;
    }
    return 0;
}

void send_button(button which, bool is_down) {
    INPUT input{.type = INPUT_MOUSE};
    input.mi.dwFlags = flag_of(which, is_down);
    send(input);
}

void send_key(WORD key, bool is_down) {
    INPUT input{.type = INPUT_KEYBOARD};
    input.ki.wVk = key;
    input.ki.dwFlags = is_down ? 0 : KEYEVENTF_KEYUP;
    send(input);
}

}  // namespace

void move_mouse(HWND window, POINT client_point) {
    ClientToScreen(window, &client_point);
    // Absolute positions count in 65,536ths of the primary screen.
    const int32_t width = GetSystemMetrics(SM_CXSCREEN);
    const int32_t height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input{.type = INPUT_MOUSE};
    // Adding half the width rounds to the nearest step: on a screen 1920 wide, x = 5 is 170.67
    // steps and becomes 171. The 64-bit factor keeps the product from overflowing from x = 32768
    // on.
    input.mi.dx = static_cast<LONG>((client_point.x * 65536LL + width / 2) / width);
    input.mi.dy = static_cast<LONG>((client_point.y * 65536LL + height / 2) / height);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    send(input);
    // Puts the pointer on the exact pixel, whatever the scaling above made of it.
    SetCursorPos(client_point.x, client_point.y);
}

void press(button which) { send_button(which, true); }
void release(button which) { send_button(which, false); }
void key_down(WORD key) { send_key(key, true); }
void key_up(WORD key) { send_key(key, false); }

// The swap applies to the whole desktop and not just this process, so it must be undone even when
// a test ends early.
swapped_buttons::swapped_buttons() { SwapMouseButton(TRUE); }
swapped_buttons::~swapped_buttons() { SwapMouseButton(FALSE); }

namespace {

// A timer callback gets no pointer of the caller's, so it finds the driver here. That allows one
// driver at a time.
modal_driver* active_driver = nullptr;

BOOL CALLBACK find_dialog(HWND window, LPARAM found) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof(name));
    // "#32770" is the window class of the system's dialog boxes. A longer class name is cut to 15
    // characters and cannot match. Returning FALSE ends the enumeration at the first match.
    if (std::string_view(name) == "#32770" && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

modal_driver::modal_driver(std::function<void(HWND)> action, std::chrono::milliseconds limit)
    : action_(std::move(action)), deadline_(std::chrono::steady_clock::now() + limit) {
    active_driver = this;
    // Without a window the timer belongs to the thread, so any message loop on it, a dialog's
    // included, runs the callback.
    timer_ = SetTimer(nullptr, 0, 50, on_timer);
}

modal_driver::~modal_driver() {
    KillTimer(nullptr, timer_);
    active_driver = nullptr;
}

void CALLBACK modal_driver::on_timer(HWND, UINT, UINT_PTR, DWORD) {
    modal_driver* driver = active_driver;
    // A timer message that was already queued can still be handled after the driver is gone.
    if (!driver) return;
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), find_dialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog && !driver->has_acted_) {
        // Set before the action runs, because an action that pumps messages lets the timer fire
        // again inside it, which would start the action a second time.
        driver->has_acted_ = true;
        driver->dialog_ = dialog;
        driver->action_(dialog);
        return;
    }
    // This comes after the action's turn, so a dialog that first shows up past the deadline is
    // still acted on. Past the deadline, a dialog still open is cancelled, and one that never came
    // counts as a timeout. If the action ran and its dialog is gone, nothing is flagged.
    if (std::chrono::steady_clock::now() < driver->deadline_) return;
    if (dialog) {
        driver->timed_out_ = true;
        EndDialog(dialog, IDCANCEL);
    } else if (!driver->has_acted_) {
        driver->timed_out_ = true;
    }
}

namespace {

capture_result read_bits(HDC source, int32_t width, int32_t height) {
    capture_result shot{width, height, {}};
    if (width <= 0 || height <= 0) return shot;
    BITMAPINFO format{};
    // The negative height orders the rows from the top down, and 32 bits per pixel leave no
    // padding between rows, so the words can be copied in one run.
    format.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(source);
    HBITMAP section = CreateDIBSection(source, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, section);
    BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    // GDI may batch drawing calls. The copy has to be finished before the bits are read directly.
    GdiFlush();
    const auto* words = static_cast<const uint32_t*>(bits);
    shot.pixels.assign(words, words + static_cast<size_t>(width) * height);
    // The top byte carries no colour and may differ between sources, which would make equal
    // pictures compare unequal.
    for (uint32_t& pixel : shot.pixels) pixel &= 0xFFFFFF;
    // A bitmap cannot be deleted while a context has it selected, so the previous one goes back
    // first.
    SelectObject(memory, previous);
    DeleteObject(section);
    DeleteDC(memory);
    return shot;
}

}  // namespace

capture_result capture(HWND window) {
    UpdateWindow(window);
    pump();
    RECT client{};
    GetClientRect(window, &client);
    HDC screen = GetDC(window);
    capture_result shot = read_bits(screen, client.right, client.bottom);
    ReleaseDC(window, screen);
    return shot;
}

capture_result capture_drawing(int32_t width, int32_t height, const std::function<void(HDC)>& paint) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // Made to match the screen, not `memory`: a new memory context holds a monochrome bitmap, and
    // one made to match it would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    // Black like the class's background brush, so that areas `paint` leaves alone match those of
    // an app_window.
    PatBlt(memory, 0, 0, width, height, BLACKNESS);
    paint(memory);
    capture_result shot = read_bits(memory, width, height);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shot;
}

void capture_result::save(const std::string& name) const {
    std::filesystem::create_directories("screenshots");
    const std::string base = "screenshots/" + name;
    image picture = make_image(width, height, 24, [&](int32_t x, int32_t y) { return at(x, y); });
    QM_save_file(picture, (base + ".png").c_str(), QM_FORMAT_PNG);
    QM_save_file(picture, (base + ".bmp").c_str(), QM_FORMAT_BMP);
}

namespace {

/// Counts the used entries of the GDI handle table that the process environment block points to. Each entry holds an
/// address, a 16-bit owner and count, a 16-bit generation, and the object's type in the byte after it.
int32_t gdi_handle_table_count() {
    constexpr bool is_64_bit = sizeof(void*) == 8;
    constexpr size_t environment_offset = is_64_bit ? 0x60 : 0x30;
    constexpr size_t table_offset = is_64_bit ? 0xF8 : 0x94;
    constexpr size_t entry_size = is_64_bit ? 24 : 16;
    constexpr size_t type_offset = is_64_bit ? 14 : 10;
    constexpr size_t entry_count = 0x10000;

    const auto* thread = reinterpret_cast<const uint8_t*>(NtCurrentTeb());
    const auto* environment = *reinterpret_cast<const uint8_t* const*>(thread + environment_offset);
    const auto* table = *reinterpret_cast<const uint8_t* const*>(environment + table_offset);
    if (!table) return 0;
    int32_t count = 0;
    // An entry counts as used when its type byte is not zero. In a 64-bit process the type of
    // entry 2 lies at 2 * 24 + 14 = 62.
    for (size_t entry = 0; entry < entry_count; ++entry) count += table[entry * entry_size + type_offset] != 0;
    return count;
}

}  // namespace

int32_t gdi_object_count() {
    const auto counted = static_cast<int32_t>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
    if (counted > 0) return counted;
    // Wine counts nothing for the program. Its 64-bit processes keep the handle table where Windows does; its 32-bit
    // ones, run under an emulator, have none there to read.
    return sizeof(void*) == 8 ? gdi_handle_table_count() : 0;
}

}  // namespace qm::test::desktop
