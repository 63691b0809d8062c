/*
 * Drives real palette windows on the desktop and judges them by captured pixels, mouse capture,
 * callback records and the state of the image's palette. Most tests build an image with 256
 * distinct colours, open a window on it and aim the mouse at the middle of a cell. Edits go
 * through the system's modal colour chooser, which a driver answers while the click is being
 * handled. Messages have to be pumped between an action and its check, since painting, hovering
 * and blinking depend on them.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "quillmark/quillmark.h"
#include "support/checks.hpp"
#include "support/desktop.hpp"
#include "support/images.hpp"

namespace qm::test {
namespace {

using namespace std::chrono_literals;

// Owns the window for one scope. Where a test has a parent window, declare that first, so that
// this one is destroyed before it.
struct palette_window {
    HWND handle = nullptr;

    explicit palette_window(HQUIL image, HWND parent = nullptr) {
        // A constructor cannot use gtest's fatal assertions, because they return a value-less
        // result from the function; after a failure here the test runs on.
        EXPECT_OK(QM_GUI_palette_window_create(image, 0, parent, "palette", 40, 40, 100, 100, &handle));
        SetForegroundWindow(handle);
        desktop::pump_for(30ms);
    }
    ~palette_window() {
        DestroyWindow(handle);
        desktop::pump();
    }
    // Lets the object stand in for an HWND in API calls. Comparisons inside gtest macros name the
    // handle member instead.
    operator HWND() const { return handle; }
};

/// The middle of cell `entry` of a 16 × 16 grid in the window of 100 × 100 (cells of 6 × 4 from 10, 10).
POINT middle_of_cell(int32_t entry) { return {10 + entry % 16 * 6 + 3, 10 + entry / 16 * 4 + 2}; }

uint32_t shown_at(HWND window, POINT point) { return desktop::capture(window).at(point.x, point.y); }

// Packs as 0xRRGGBB, the order in which captures are compared. A COLORREF has red in the low byte,
// so RGB(10, 200, 30) must not be compared with this value directly.
uint32_t rgb_of(const QM_palette_entry& entry) {
    return uint32_t{entry.red} << 16 | uint32_t{entry.green} << 8 | entry.blue;
}

image colourful_palette_image() {
    image made = make_image(16, 16, 8, [](int32_t x, int32_t y) { return static_cast<uint32_t>(y * 16 + x); });
    std::vector<uint32_t> colors;
    colors.reserve(256);
    // No two entries share a colour, so a cell showing the wrong entry is noticed. Entry 21 gets
    // 0x152A3F; the mask matters for entry 255 alone, whose product needs more than 24 bits.
    for (uint32_t i = 0; i < 256; ++i) colors.push_back(i * 0x010203U & 0xFFFFFFU);
    set_palette(made, colors);
    return made;
}

TEST(PaletteWindow, ShowsEachEntryInItsCell) {
    const image indexed = colourful_palette_image();
    const palette_window window(indexed);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 117);
    EXPECT_EQ(client.bottom, 116);

    const desktop::capture_result shot = desktop::capture(window);
    shot.save("palette_window");
    const QM_palette_entry* palette = QPb_palette_pointer_get(indexed);
    for (const int32_t entry : {0, 1, 17, 128, 254, 255}) {
        const POINT at = middle_of_cell(entry);
        EXPECT_EQ(shot.at(at.x, at.y), rgb_of(palette[entry])) << entry;
    }
    EXPECT_EQ(shot.at(10, 50), 0x000000u) << "grid line";
    EXPECT_EQ(shot.at(4, 4), 0xC0C0C0u);
    EXPECT_EQ(shot.at(0, 50), 0xFFFFFFu) << "raised border";
    EXPECT_EQ(shot.at(116, 50), 0x808080u);
    EXPECT_EQ(shot.at(9, 50), 0x808080u) << "sunken border";
}

TEST(PaletteWindow, ATrueColourImageShowsTheLibrarysPalette) {
    const image photo = noise_image(8, 8, 24);
    const palette_window window(photo);
    const desktop::capture_result shot = desktop::capture(window);
    shot.save("palette_window_true_colour");
    // Three bits of red, three of green and two of blue.
    struct row {
        int32_t entry;
        uint32_t shown;
    };
    // The index is split as 3, 3 and 2 bits: 224 is 7 << 5, full red; 28 is 7 << 2, full green; 3
    // is full blue.
    for (const row& r :
         {row{0, 0x000000}, row{3, 0x0000FF}, row{28, 0x00FF00}, row{224, 0xFF0000}, row{255, 0xFFFFFF}}) {
        const POINT at = middle_of_cell(r.entry);
        EXPECT_EQ(shot.at(at.x, at.y), r.shown) << r.entry;
    }
    // Its cells have no entries to edit: hovering takes no capture.
    desktop::move_mouse(window, middle_of_cell(5));
    desktop::pump_for(50ms);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(PaletteWindow, TheHoveredCellBlinksUntilTheMouseLeaves) {
    const image indexed = colourful_palette_image();
    const palette_window window(indexed);
    const POINT cell = middle_of_cell(40);
    // Read before the mouse arrives, as afterwards the cell may be in its inverted phase.
    const uint32_t plain = shown_at(window, cell);

    desktop::move_mouse(window, cell);
    bool was_inverted = false, was_plain = false;
    // One capture sees one phase of the blink, so the two flags collect what successive polls
    // find. Entry 40 is 0x285078, inverted 0xD7AF87.
    desktop::pump_until(
        [&] {
            const uint32_t now = shown_at(window, cell);
            was_inverted |= now == (~plain & 0xFFFFFFu);
            was_plain |= now == plain;
            return was_inverted && was_plain;
        },
        2s);
    EXPECT_TRUE(was_inverted);
    EXPECT_TRUE(was_plain);
    EXPECT_EQ(GetCapture(), window.handle);

    desktop::move_mouse(window, {-30, -30});
    desktop::pump_for(400ms);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(shown_at(window, cell), plain);
    // The values under the grid are cleared.
    const desktop::capture_result shot = desktop::capture(window);
    // Row 100 lies below the grid, which ends at 74. The fatal assertion stops at the first wrong
    // pixel instead of reporting up to 97.
    for (int32_t x = 10; x < 107; ++x) ASSERT_EQ(shot.at(x, 100), 0xC0C0C0u) << x;
}

// Shared by a test and on_edit through the user pointer, so it must live as long as clicks can
// reach the callback. The test sets answer beforehand: 0 refuses the colour, 1 takes it.
struct edit_log {
    int32_t calls = 0;
    int32_t entry = -1;
    uint32_t offered = 0;
    int32_t answer = 1;
};

int32_t QM_CALL on_edit(void* user, int32_t entry, QM_palette_entry* color) {
    auto& log = *static_cast<edit_log*>(user);
    ++log.calls;
    log.entry = entry;
    log.offered = rgb_of(*color);
    return log.answer;
}

/// Clicks cell `entry` and answers the colour chooser with this colour, or cancels it.
void choose(HWND window, int32_t entry, std::optional<COLORREF> chosen) {
    // The driver has to exist before the click, because the chooser runs a modal loop of its own.
    // Closing is posted rather than sent, so this function returns before the dialog handles it.
    desktop::modal_driver driver([&](HWND dialog) {
        if (!chosen) return (void)PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        // The red, green and blue fields of the chooser.
        SetDlgItemInt(dialog, 706, GetRValue(*chosen), FALSE);
        SetDlgItemInt(dialog, 707, GetGValue(*chosen), FALSE);
        SetDlgItemInt(dialog, 708, GetBValue(*chosen), FALSE);
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    desktop::move_mouse(window, middle_of_cell(entry));
    desktop::press(desktop::button::left);
    desktop::release(desktop::button::left);
    EXPECT_TRUE(desktop::pump_until([&] { return driver.has_acted(); }));
    // The driver acting is not the end of the edit: the dialog still has to close and the window
    // to deal with the chosen colour.
    desktop::pump_for(100ms);
    EXPECT_FALSE(driver.timed_out());
}

TEST(PaletteWindow, AClickEditsTheEntryOnceTheCallbackAgrees) {
    const image indexed = colourful_palette_image();
    const desktop::app_window parent(60, 60, desktop::logging_procedure);
    const palette_window window(indexed, parent);
    edit_log log;
    ASSERT_OK(QM_GUI_palette_CB_register(window, on_edit, &log));
    // Points at the image's own palette, so later reads through it see the edit; old is a copy and
    // keeps the first colour.
    const QM_palette_entry* palette = QPb_palette_pointer_get(indexed);
    const uint32_t old = rgb_of(palette[21]);

    // The same colour again: no callback, no change.
    choose(window, 21, RGB(palette[21].red, palette[21].green, palette[21].blue));
    EXPECT_EQ(log.calls, 0);

    // A refused colour: the image and the window keep the old one.
    log.answer = 0;
    choose(window, 21, RGB(10, 200, 30));
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.entry, 21);
    EXPECT_EQ(log.offered, 0x0AC81Eu);
    EXPECT_EQ(rgb_of(palette[21]), old);
    // Moves off the cell so that blinking cannot disturb the reading, then forces a fresh paint: a
    // refused colour must not turn up on repainting either.
    desktop::move_mouse(window, {-30, -30});
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(shown_at(window, middle_of_cell(21)), old);

    // Taken: the image has it, the cell shows it and the parent is to be repainted.
    log.answer = 1;
    // Drains paints still pending before the log is emptied, so the single WM_PAINT counted below
    // belongs to this edit.
    desktop::pump();
    desktop::log() = {};
    choose(window, 21, RGB(10, 200, 30));
    EXPECT_EQ(log.calls, 2);
    EXPECT_EQ(rgb_of(palette[21]), 0x0AC81Eu);
    EXPECT_EQ(desktop::log().count(WM_PAINT), 1);
    desktop::move_mouse(window, {-30, -30});
    desktop::pump_for(50ms);
    EXPECT_EQ(shown_at(window, middle_of_cell(21)), 0x0AC81Eu);

    // Cancelled: nothing.
    choose(window, 22, std::nullopt);
    EXPECT_EQ(log.calls, 2);
}

// Reports the colour as taken although the window is already gone, so the caller must cope with a
// dead handle after the callback returns.
int32_t QM_CALL destroying(void* user, int32_t, QM_palette_entry*) {
    DestroyWindow(*static_cast<HWND*>(user));
    return 1;
}

TEST(PaletteWindow, ACallbackMayDestroyTheWindow) {
    const image indexed = colourful_palette_image();
    HWND window = nullptr;
    // Held as a plain handle because the callback, not the scope, destroys the window.
    ASSERT_OK(QM_GUI_palette_window_create(indexed, 0, nullptr, "palette", 40, 40, 100, 100, &window));
    SetForegroundWindow(window);
    desktop::pump_for(30ms);
    ASSERT_OK(QM_GUI_palette_CB_register(window, destroying, &window));
    // The colour must differ from the present one or the callback is not called: entry 3 holds
    // 0x030609, the choice is 0x010203.
    choose(window, 3, RGB(1, 2, 3));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(PaletteWindow, FunctionsTellAWindowFromOthers) {
    const image indexed = colourful_palette_image();
    const image other = noise_image(4, 4, 1);
    const palette_window window(indexed);
    HWND histogram = nullptr;
    ASSERT_OK(QM_GUI_histogram_window_create(indexed, 0, nullptr, "", 0, 0, 80, 80, &histogram));

    const HWND not_a_window = reinterpret_cast<HWND>(0x4321);
    EXPECT_ERROR(QM_GUI_palette_update(indexed, 0, not_a_window), QM_ERR_WINDOW_HANDLE);
    EXPECT_ERROR(QM_GUI_palette_CB_register(not_a_window, on_edit, nullptr), QM_ERR_WINDOW_HANDLE);
    // Another of the library's windows is left alone.
    EXPECT_OK(QM_GUI_palette_update(other, 0, histogram));
    // A null user pointer will do here, as no cell is clicked; on_edit would dereference it.
    EXPECT_OK(QM_GUI_palette_CB_register(histogram, on_edit, nullptr));
    EXPECT_TRUE(IsWindow(histogram));
    EXPECT_EQ(QM_GUI_palette_update(nullptr, 0, window), 0);

    // A 1-bit image shows two cells side by side.
    EXPECT_OK(QM_GUI_palette_update(other, 0, window));
    // With cells 48 wide from x = 10, 30 falls in entry 0 and 80 in entry 1, which starts at 58.
    const desktop::capture_result shot = desktop::capture(window);
    EXPECT_EQ(shot.at(30, 40), 0x000000u);
    EXPECT_EQ(shot.at(80, 40), 0xFFFFFFu);
    DestroyWindow(histogram);
}

// The request to close arrives as WM_NOTIFY, recognised by idFrom. Its answer comes back as the
// result of WM_CLOSE, and 7 shows that the value itself is passed on, not just a yes.
LRESULT CALLBACK keeping_open(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NOTIFY) return reinterpret_cast<const NMHDR*>(l)->idFrom == QM_GUI_CLOSE_PALETTE ? 7 : 0;
    return DefWindowProcA(window, message, w, l);
}

TEST(PaletteWindow, ItsParentMayKeepItOpen) {
    const image indexed = colourful_palette_image();
    const desktop::app_window parent(60, 60, keeping_open);
    const palette_window window(indexed, parent);
    EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 7) << "the parent's answer";
    EXPECT_TRUE(IsWindow(window));
    // Without a parent there is nobody to object, so WM_CLOSE destroys the window.
    const palette_window orphan(indexed);
    SendMessageA(orphan, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(orphan));
}

TEST(PaletteWindow, LeavesNothingBehind) {
    const image indexed = colourful_palette_image();
    {
        // Opened and closed before counting, so objects that are created once and kept do not look
        // like a leak. A loss of one object per window would then show as a difference of ten.
        const palette_window warm_up(indexed);
    }
    const int32_t objects = desktop::gdi_object_count();
    for (int32_t i = 0; i < 10; ++i) {
        const palette_window window(indexed);
        desktop::move_mouse(window, middle_of_cell(i));
        desktop::pump_for(30ms);
        // Destroyed while the mouse is over a cell.
    }
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(desktop::gdi_object_count(), objects);
}

}  // namespace
}  // namespace qm::test
