// The page window as a user and an application meet it: real windows, real input, callbacks that change the strip
// under the window's feet.
#include <gtest/gtest.h>
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/instance.hpp"
#include "core/settings.hpp"
#include "gui/page_window.hpp"
#include "quillmark/quillmark.h"
#include "support/checks.hpp"
#include "support/desktop.hpp"
#include "support/files.hpp"
#include "support/images.hpp"

namespace qm {
namespace {

using namespace test;
using namespace std::chrono_literals;

// Used both to create the strips and to draw the photo directly, so that the two pictures are made
// under the same settings.
constexpr uint32_t strip_group = 7;
constexpr uint32_t light_grey = 0xC0C0C0;

/// What the callbacks saw, and what a test wants them to do.
struct events {
    std::vector<std::string> log;
    std::function<void(HWND, int32_t page, int32_t is_destroying)> on_delete;
    std::function<void(HWND, int32_t page)> on_select;
    std::function<void(HWND)> on_order;
};
// Global because the callbacks are plain functions. Its address is also registered as their user
// pointer: the log is written through that pointer, while the hooks are read from here.
events seen;

void QM_CALL order_seen(void* user, QM_HWND window) {
    // The entry is logged before the hook runs, here and in the other two callbacks, so whatever a
    // hook causes appears after the event that set it off.
    static_cast<events*>(user)->log.push_back("order");
    if (seen.on_order) seen.on_order(window);
}

void QM_CALL select_seen(void* user, QM_HWND window, HQUIL, int32_t page) {
    static_cast<events*>(user)->log.push_back("select " + std::to_string(page));
    if (seen.on_select) seen.on_select(window, page);
}

void QM_CALL delete_seen(void* user, QM_HWND window, HQUIL, int32_t page, int32_t is_destroying) {
    // The suffix separates a page lost with its window from a page removed on its own.
    static_cast<events*>(user)->log.push_back("delete " + std::to_string(page) + (is_destroying ? " at end" : ""));
    if (seen.on_delete) seen.on_delete(window, page, is_destroying);
}

/// A flat colour per page, so that pages can be told apart on the screen.
image flat_page(uint32_t color, int32_t width = 40, int32_t height = 50) {
    return make_image(width, height, 24, [&](int32_t, int32_t) { return color; });
}

class PageWindows : public testing::Test {
protected:
    void SetUp() override {
        // Drops the log and the hooks of the test before, ahead of creating a strip that could
        // call them.
        seen = {};
        iQM_error_clear();
        // Two columns, with or without the vertical bar.
        window = make_strip(host, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 230, 320);
    }

    void TearDown() override {
        // Some tests destroy the strip themselves, or its parent with it.
        if (IsWindow(window)) DestroyWindow(window);
        desktop::pump();
    }

    static HWND make_strip(HWND parent, uint32_t style, int32_t width, int32_t height) {
        QM_HWND made = nullptr;
        // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT.
        EXPECT_EQ(QM_GUI_page_window_create_ex(parent, strip_group, style, nullptr, 0, 0, width, height, &made), 0);
        QM_GUI_page_order_CB_register(made, order_seen, &seen);
        QM_GUI_page_select_CB_register(made, select_seen, &seen);
        QM_GUI_page_delete_CB_register(made, delete_seen, &seen);
        return made;
    }

    /// Appends pages of distinct colours, which stay the test's.
    void append(int32_t count) {
        for (int32_t index = 0; index < count; ++index) {
            // The product is masked to 24 bits after the sum: the first page is 0x102030, the
            // second 0x204060.
            pages.push_back(flat_page(0x102030 * (static_cast<uint32_t>(pages.size()) + 1) & 0xFFFFFF));
            // A position past the end appends, so INT32_MAX puts the page last whatever the count
            // is.
            ASSERT_EQ(QM_GUI_page_insert(window, pages.back(), INT32_MAX), 0);
        }
    }

    // Reads the strip back handle by handle through the public calls, so tests compare what an
    // application would see.
    std::vector<HQUIL> order() const {
        int32_t count = 0;
        QM_GUI_page_count_get(window, &count);
        std::vector<HQUIL> shown;
        for (int32_t page = 1; page <= count; ++page) {
            HQUIL image = nullptr;
            QM_GUI_page_handle_get(window, page, &image);
            shown.push_back(image);
        }
        return shown;
    }

    int32_t active() const {
        // Starts at a value that is neither a page nor the 0 of an empty strip, so a call that
        // writes nothing shows up.
        int32_t page = -1;
        QM_GUI_page_active_get(window, &page);
        return page;
    }

    /// The centre of a page's cell in client coordinates, for the default thumbnail size and no scrolling.
    static POINT centre_of(int32_t page, int32_t columns) {
        const int32_t index = page - 1;
        // The margin is 5, the pitches are 93 and 151, and 44 and 56 are half of a cell of 88 by
        // 113. Page 3 in two columns has index 2, so column 0 and row 1, which gives 49, 212.
        return {5 + index % columns * 93 + 44, 5 + index / columns * 151 + 56};
    }

    // Gives 0 where no page lies, and -1 if the call wrote nothing.
    int32_t hit(POINT point) const {
        const QM_point where{point.x, point.y};
        int32_t page = -1;
        QM_GUI_page_hit_test(window, &where, &page);
        return page;
    }

    desktop::app_window host{400, 400};
    HWND window = nullptr;
    std::vector<image> pages;
};

TEST_F(PageWindows, PagesCountFromOneAndOutOfRangeNumbersAreIgnored) {
    int32_t count = -1;
    EXPECT_EQ(active(), 1) << "a new strip reports page 1";
    EXPECT_EQ(QM_GUI_page_count_get(window, &count), 0);
    EXPECT_EQ(count, 0);

    image first = flat_page(0xFF0000);
    EXPECT_EQ(QM_GUI_page_insert(window, first, 0), 0);
    QM_GUI_page_count_get(window, &count);
    EXPECT_EQ(count, 0) << "position 0 inserts nothing";
    // Position 99 in an empty strip is past the end, so the image becomes page 1.
    EXPECT_EQ(QM_GUI_page_insert(window, first, 99), 0);
    append(2);
    EXPECT_EQ(order(), (std::vector<HQUIL>{first, pages[0], pages[1]}));
    EXPECT_EQ(active(), 3) << "the page inserted last is active";

    // Just below the first page, just past the third and a negative number.
    for (const int32_t page : {0, 4, -1}) {
        // The outputs start out as something other than null, so the checks prove that the calls
        // wrote them.
        HQUIL image = first;
        QM_HBITMAP bitmap = reinterpret_cast<QM_HBITMAP>(1);
        QM_HPALETTE palette = reinterpret_cast<QM_HPALETTE>(1);
        EXPECT_EQ(QM_GUI_page_handle_get(window, page, &image), 0);
        EXPECT_EQ(image, nullptr);
        EXPECT_EQ(QM_GUI_page_thumbnail_get(window, page, &bitmap, &palette), 0);
        EXPECT_EQ(bitmap, nullptr);
        EXPECT_EQ(palette, nullptr);
        EXPECT_EQ(QM_GUI_page_remove(window, page), 0);
        EXPECT_EQ(QM_GUI_page_active_set(window, page), 0);
        EXPECT_EQ(QM_GUI_page_focus_set(window, page, 1), 0);
        EXPECT_EQ(QM_GUI_page_document_refresh(window, page), 0);
        EXPECT_EQ(QM_GUI_page_title_set(window, page, "x"), 0);
    }
    EXPECT_TRUE(seen.log.empty());
    QM_GUI_page_count_get(window, &count);
    EXPECT_EQ(count, 3);

    QM_HBITMAP bitmap = nullptr;
    QM_HPALETTE palette = nullptr;
    EXPECT_EQ(QM_GUI_page_thumbnail_get(window, 2, &bitmap, &palette), 0);
    BITMAP described{};
    ASSERT_NE(GetObjectA(bitmap, sizeof described, &described), 0);
    EXPECT_EQ(described.bmWidth, 85);
    EXPECT_EQ(described.bmHeight, 110);
    EXPECT_EQ(GetObjectType(palette), static_cast<DWORD>(OBJ_PAL));

    for (int32_t left = 3; left > 0; --left) EXPECT_EQ(QM_GUI_page_remove(window, 1), 0);
    EXPECT_EQ(active(), 0) << "no page is active once the last one has gone";
    // An order call follows a removal as long as pages remain, so the removal that empties the
    // strip has none.
    EXPECT_EQ(seen.log, (std::vector<std::string>{"delete 1", "order", "delete 1", "order", "delete 1"}));
}

TEST_F(PageWindows, AttributesAndWindowsOfOtherKinds) {
    // The window handle is read into a pointer-wide variable, while dragging and threshold are
    // read into 32 bits. The width of the output thus depends on the attribute code.
    intptr_t value = 0;
    int32_t small = 0;
    EXPECT_EQ(QM_GUI_page_attribute_get(window, QM_PAGE_DRAGGING, &small), 0);
    EXPECT_EQ(small, 1);
    EXPECT_EQ(QM_GUI_page_attribute_get(window, QM_PAGE_THRESHOLD, &small), 0);
    EXPECT_EQ(small, 50);
    EXPECT_EQ(QM_GUI_page_attribute_set(window, QM_PAGE_PALETTE_WINDOW, reinterpret_cast<intptr_t>(HWND{host})), 0);
    EXPECT_EQ(QM_GUI_page_attribute_get(window, QM_PAGE_PALETTE_WINDOW, &value), 0);
    EXPECT_EQ(value, reinterpret_cast<intptr_t>(HWND{host}));
    value = 1234;
    EXPECT_EQ(QM_GUI_page_attribute_set(window, 3, 99), 0);
    EXPECT_EQ(QM_GUI_page_attribute_get(window, 3, &value), 0);
    EXPECT_EQ(value, 1234) << "an unknown code leaves the output alone";

    int32_t width = 0, height = 0;
    EXPECT_EQ(QM_GUI_page_thumbnail_size_get(window, &width, &height), 0);
    EXPECT_EQ(width, 85);
    EXPECT_EQ(height, 110);

    // A window of another class whose word 0 is set is not taken for a page window.
    desktop::app_window foreign(50, 50);
    const HWND pan = CreateWindowExA(0, "QUILPanWindowClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     static_cast<HINSTANCE>(inst_module_handle_get()), nullptr);
    ASSERT_NE(pan, nullptr);
    SetWindowLongPtrA(pan, 0, reinterpret_cast<LONG_PTR>(&seen));
    for (const HWND other : {HWND{foreign}, pan, HWND{nullptr}}) {
        EXPECT_TRUE(failed_with(QM_GUI_page_attribute_set(other, QM_PAGE_DRAGGING, 0), QM_ERR_WINDOW_HANDLE));
        EXPECT_TRUE(failed_with(QM_GUI_page_attribute_get(other, QM_PAGE_DRAGGING, &small), QM_ERR_WINDOW_HANDLE));
        EXPECT_TRUE(failed_with(QM_GUI_page_update(other), QM_ERR_WINDOW_HANDLE));
        int32_t count = 5;
        // Unlike the three calls above, the count, insertion and registration calls return 0 for a
        // window of another kind. The count is set to 0 rather than left at 5.
        EXPECT_EQ(QM_GUI_page_count_get(other, &count), 0);
        EXPECT_EQ(count, 0);
        image page = flat_page(0);
        EXPECT_EQ(QM_GUI_page_insert(other, page, 1), 0);
        EXPECT_EQ(QM_GUI_page_order_CB_register(other, order_seen, &seen), 0);
    }
    // Cleared before the window is destroyed, so that its own procedure does not find the address
    // of the events object in that word.
    SetWindowLongPtrA(pan, 0, 0);
    DestroyWindow(pan);
}

TEST_F(PageWindows, TheGridFollowsTheClientAreaAlsoWhenMaximisedOrResized) {
    append(3);
    // Three pages in 230 pixels: two columns, two rows, and the empty place beside the third page is erased.
    EXPECT_EQ(hit(centre_of(1, 2)), 1);
    EXPECT_EQ(hit(centre_of(2, 2)), 2);
    EXPECT_EQ(hit(centre_of(3, 2)), 3);
    // Inside the cell that a fourth page would have, from 98, 156 to 186, 269.
    EXPECT_EQ(hit({140, 200}), 0);
    const desktop::capture_result shot = desktop::capture(window);
    EXPECT_EQ(shot.at(140, 200), light_grey);
    // The second column ends at 186, so this is the strip's bare right side.
    EXPECT_EQ(shot.at(190, 10), light_grey);

    // A maximised top-level strip lays out for its whole client area.
    const HWND top = make_strip(nullptr, WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL, 300, 200);
    ShowWindow(top, SW_MAXIMIZE);
    desktop::pump_for(50ms);
    std::vector<image> many;
    for (int32_t index = 0; index < 30; ++index) {
        many.push_back(flat_page(0x00FF00));
        ASSERT_EQ(QM_GUI_page_insert(top, many.back(), INT32_MAX), 0);
    }
    // The inserts may have scrolled the strip, and centre_of counts on position 0.
    SetScrollPos(top, SB_VERT, 0, TRUE);
    RECT client{};
    GetClientRect(top, &client);
    // The same sum as for the grid, capped at the 30 pages: a client 1,920 wide gives (1920 - 5) /
    // 93 = 20.
    const int32_t columns = std::min<int32_t>(30, (client.right - 5) / 93);
    ASSERT_GT(columns, 2);
    const QM_point last_of_row{centre_of(columns, columns).x, centre_of(columns, columns).y};
    int32_t page = 0;
    QM_GUI_page_hit_test(top, &last_of_row, &page);
    EXPECT_EQ(page, columns);

    // A new thumbnail size lays the strip out again, maximised or not.
    ASSERT_EQ(QM_GUI_page_thumbnail_size_set(top, 20, 30), 0);
    // The pitch is the thumbnail's width plus 8, so 28 here, as 85 gives 93. The second cell
    // begins at 33 and the point lies 10 pixels into it.
    const QM_point small_second{5 + 28 + 10, 5 + 15};
    QM_GUI_page_hit_test(top, &small_second, &page);
    EXPECT_EQ(page, 2);
    desktop::capture(top).save("page_window_maximised");
    DestroyWindow(top);
}

TEST_F(PageWindows, APageShowsWhatTheDisplayDrawsForItsGroup) {
    image photo(photo_image(120, 90));
    ASSERT_EQ(QM_GUI_page_insert(window, photo, 1), 0);
    const desktop::capture_result shot = desktop::capture(window);
    shot.save("page_window_photo");

    // The same drawing, straight from the display functions under the strip's settings.
    const desktop::capture_result direct = desktop::capture_drawing(
        85, 110, [&](HDC context) { EXPECT_EQ(QM_dspl_image_draw(photo, strip_group, nullptr, context, nullptr), 0); });
    // Not pressed, the bitmap sits one pixel in from the cell's corner at (5, 5).
    int32_t differing = 0;
    for (int32_t y = 0; y < 110; ++y) {
        // Each comparison adds 0 or 1, so the sum is the number of differing pixels, and the
        // result must be exact, not just close.
        for (int32_t x = 0; x < 85; ++x) differing += shot.at(6 + x, 6 + y) != direct.at(x, y);
    }
    EXPECT_EQ(differing, 0);

    // The frame: grey above, a black shadow on the right, light grey at the corners of the shadow.
    EXPECT_EQ(shot.at(50, 5), 0x808080u);
    EXPECT_EQ(shot.at(92, 60), 0x000000u);
    EXPECT_EQ(shot.at(92, 5), light_grey);

    // An invalid handle is a page all the same, shown as a plain light-grey box.
    ASSERT_EQ(QM_GUI_page_insert(window, reinterpret_cast<HQUIL>(0x1234), 2), 0);
    // The second cell starts at x = 98, and 44 more is its middle.
    EXPECT_EQ(desktop::capture(window).at(98 + 44, 60), light_grey);
}

TEST_F(PageWindows, AnInsertionRepaintsTheShiftedPagesAndTheirTitles) {
    append(5);
    // A title has to move with its page: the next insertion makes this page 5 and the one after it
    // page 6.
    ASSERT_EQ(QM_GUI_page_title_set(window, 4, "a title of its own"), 0);
    image front = flat_page(0x0000FF);
    ASSERT_EQ(QM_GUI_page_insert(window, front, 1), 0);
    // Starts from the top with a full repaint, so the second insertion below is measured from a
    // known picture.
    SetScrollPos(window, SB_VERT, 0, TRUE);
    InvalidateRect(window, nullptr, TRUE);
    const desktop::capture_result after_insert = desktop::capture(window);

    // Whatever the insertion painted must be what a full repaint paints.
    image second = flat_page(0x00FFFF);
    ASSERT_EQ(QM_GUI_page_insert(window, second, 2), 0);
    const desktop::capture_result incremental = desktop::capture(window);
    // Invalidating everything gives the reference picture for what the insertion painted by
    // itself.
    InvalidateRect(window, nullptr, TRUE);
    const desktop::capture_result repainted = desktop::capture(window);
    EXPECT_TRUE(incremental == repainted);
    // Without this, a strip that showed no change at all for the insertion would pass the
    // comparison above.
    EXPECT_FALSE(after_insert == repainted);
}

TEST_F(PageWindows, ClicksSelectAndKeysMoveTheActivePage) {
    append(5);  // two columns: 1 2 / 3 4 / 5
    // Page 5 lies in the third row and was active last, so the strip may have scrolled; the clicks
    // below need position 0.
    SetScrollPos(window, SB_VERT, 0, TRUE);
    InvalidateRect(window, nullptr, TRUE);
    desktop::pump();
    SetForegroundWindow(host);
    // Simulated keys go to the window with the focus, so the key moves below depend on this.
    SetFocus(window);

    desktop::move_mouse(window, centre_of(2, 2));
    desktop::press(desktop::button::left);
    desktop::pump_for(30ms);
    EXPECT_EQ(GetCapture(), window);
    desktop::release(desktop::button::left);
    desktop::pump_for(30ms);
    EXPECT_EQ(active(), 2);
    EXPECT_EQ(seen.log, (std::vector<std::string>{"select 2"}));
    EXPECT_EQ(GetCapture(), nullptr);

    // A press released over another page selects nothing.
    desktop::move_mouse(window, centre_of(1, 2));
    desktop::press(desktop::button::left);
    desktop::pump_for(30ms);
    desktop::move_mouse(window, centre_of(3, 2));
    desktop::release(desktop::button::left);
    desktop::pump_for(30ms);
    // The press alone already makes page 1 active. The select callback needs the release over the
    // same page, so the log does not grow.
    EXPECT_EQ(active(), 1);
    EXPECT_EQ(seen.log.size(), 1u);

    // Starts from page 1. Down from 4 goes back to 2, since the third row has no second page, and
    // up from 2 goes to 4 for the same reason. Tab from 5 and left from 1 wrap round the ends, and
    // up from 1 reaches 5, the last row of the first column.
    struct {
        WORD key;
        int32_t active;
    } const moves[] = {{VK_RIGHT, 2}, {VK_DOWN, 4}, {VK_DOWN, 2}, {VK_UP, 4}, {VK_END, 5},
                       {VK_TAB, 1},   {VK_LEFT, 5}, {VK_HOME, 1}, {VK_UP, 5}};
    for (const auto& move : moves) {
        desktop::key_down(move.key);
        desktop::key_up(move.key);
        desktop::pump_for(20ms);
        EXPECT_EQ(active(), move.active) << move.key;
    }

    // Return works like a mouse button on the active page: the key going down takes the capture,
    // the key going up selects.
    desktop::key_down(VK_RETURN);
    desktop::pump_for(20ms);
    EXPECT_EQ(GetCapture(), window);
    desktop::key_up(VK_RETURN);
    desktop::pump_for(20ms);
    EXPECT_EQ(seen.log.back(), "select 5");

    desktop::key_down(VK_DELETE);
    desktop::key_up(VK_DELETE);
    desktop::pump_for(20ms);
    EXPECT_EQ(order(), (std::vector<HQUIL>{pages[0], pages[1], pages[2], pages[3]}));
    // The removed page was the last, so the active number falls back to the new last page.
    EXPECT_EQ(active(), 4);
    EXPECT_EQ(seen.log.back(), "order");
    EXPECT_EQ(seen.log[seen.log.size() - 2], "delete 5");
}

class PageDrags : public PageWindows {
protected:
    void SetUp() override {
        PageWindows::SetUp();
        append(6);  // two columns, three rows, of which two fit
        // Appending left page 6 active; the drags start with page 1 active and the strip at the
        // top.
        QM_GUI_page_focus_set(window, 1, 0);
        SetScrollPos(window, SB_VERT, 0, TRUE);
        InvalidateRect(window, nullptr, TRUE);
        desktop::pump();
        SetForegroundWindow(host);
        // Taken before any drag, for comparing pixel by pixel after a drag is cancelled.
        first_shot = desktop::capture(window);
    }

    // Shift has to be down before the button, since a press without it is an ordinary click and
    // starts no drag.
    void shift_press_at(POINT point) {
        desktop::move_mouse(window, point);
        desktop::key_down(VK_SHIFT);
        desktop::press(desktop::button::left);
        desktop::pump_for(30ms);
    }

    // Both are let go even after a drag has already ended, or the held state would reach the next
    // test.
    void release_all() {
        desktop::release(desktop::button::left);
        desktop::key_up(VK_SHIFT);
        desktop::pump_for(30ms);
    }

    desktop::capture_result first_shot;
};

TEST_F(PageDrags, ADragMovesAPageAndKeepsTheActiveNumber) {
    shift_press_at(centre_of(1, 2));
    EXPECT_EQ(GetCapture(), window);
    desktop::move_mouse(window, centre_of(4, 2));
    desktop::pump_for(30ms);
    release_all();

    // Page 1 takes the fourth place and the three pages it passed each move up by one.
    EXPECT_EQ(order(), (std::vector<HQUIL>{pages[1], pages[2], pages[3], pages[0], pages[4], pages[5]}));
    EXPECT_EQ(active(), 1) << "the number stays, so it names the page now in that place";
    // A completed drag is told as one change of order, without a select or a delete.
    EXPECT_EQ(seen.log, (std::vector<std::string>{"order"}));
    EXPECT_EQ(GetCapture(), nullptr);

    // Over its own place, or over no page, nothing moves.
    for (const POINT end : {centre_of(2, 2), POINT{200, 60}}) {
        desktop::pump_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));  // two presses, not a double click
        shift_press_at(centre_of(2, 2));
        desktop::move_mouse(window, end);
        desktop::pump_for(30ms);
        release_all();
    }
    EXPECT_EQ(seen.log.size(), 1u);
    EXPECT_EQ(order()[1], pages[2]);
}

TEST_F(PageDrags, BelowTheWindowTheStripScrollsAndThePageCanGoThere) {
    // The moves that follow go to y = 330 and below, under a strip 320 high. They still reach it
    // because the press took the capture.
    shift_press_at(centre_of(1, 2));
    for (int32_t step = 0; step < 3; ++step) {
        // The pointer shifts by a pixel each time, so that every step is a new move and scrolls
        // once.
        desktop::move_mouse(window, {60, 330 + step});
        desktop::pump_for(15ms);
    }
    const int32_t scrolled = GetScrollPos(window, SB_VERT);
    // A quarter of the thumbnail height of 110 is 27 in whole pixels, so three moves give 81.
    EXPECT_EQ(scrolled, 3 * 27) << "one line of a quarter thumbnail per move";

    // The last page is in view now; the drop lands there.
    desktop::move_mouse(window, {centre_of(6, 2).x, centre_of(6, 2).y - scrolled});
    desktop::pump_for(30ms);
    release_all();
    EXPECT_EQ(order(), (std::vector<HQUIL>{pages[1], pages[2], pages[3], pages[4], pages[5], pages[0]}));
    EXPECT_EQ(seen.log, (std::vector<std::string>{"order"}));
}

TEST_F(PageDrags, CancellingADragOrAPressMovesNothingAndLeavesNoMarks) {
    shift_press_at(centre_of(1, 2));
    // Passing over several pages makes the strip draw and undo marks more than once before the
    // cancel.
    for (const int32_t page : {2, 3, 4}) {
        desktop::move_mouse(window, centre_of(page, 2));
        desktop::pump_for(20ms);
    }
    desktop::capture(window).save("page_window_drag");
    SendMessageA(window, WM_CANCELMODE, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    // The button goes up after the cancel, and this late release must not drop the page.
    release_all();
    EXPECT_EQ(order(), (std::vector<HQUIL>{pages[0], pages[1], pages[2], pages[3], pages[4], pages[5]}));
    EXPECT_TRUE(seen.log.empty());
    EXPECT_TRUE(desktop::capture(window) == first_shot) << "every inverted mark is undone";

    // The second half does the same to a plain press, which has a capture but no drag.
    desktop::move_mouse(window, centre_of(3, 2));
    desktop::press(desktop::button::left);
    desktop::pump_for(30ms);
    SendMessageA(window, WM_CANCELMODE, 0, 0);
    desktop::release(desktop::button::left);
    desktop::pump_for(30ms);
    EXPECT_TRUE(seen.log.empty()) << "a cancelled press selects nothing";
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(PageDrags, WithoutDraggingShiftAndAClickOnlySelect) {
    ASSERT_EQ(QM_GUI_page_attribute_set(window, QM_PAGE_DRAGGING, 0), 0);
    shift_press_at(centre_of(1, 2));
    // The pointer leaves the pressed page and returns before the release, so the click still
    // counts as one on page 1.
    desktop::move_mouse(window, centre_of(4, 2));
    desktop::pump_for(30ms);
    desktop::move_mouse(window, centre_of(1, 2));
    release_all();
    EXPECT_EQ(order()[0], pages[0]);
    EXPECT_EQ(seen.log, (std::vector<std::string>{"select 1"}));
}

TEST_F(PageDrags, DeletingDuringADragEndsItFirst) {
    shift_press_at(centre_of(1, 2));
    desktop::move_mouse(window, centre_of(4, 2));
    desktop::pump_for(30ms);
    // Removed while the button is still down over that very page, the place where the drag would
    // have dropped.
    ASSERT_EQ(QM_GUI_page_remove(window, 4), 0);
    release_all();
    EXPECT_EQ(order(), (std::vector<HQUIL>{pages[0], pages[1], pages[2], pages[4], pages[5]}));
    // Both entries come from the removal. The release that follows finds no drag to finish, so
    // page 1 stays in front.
    EXPECT_EQ(seen.log, (std::vector<std::string>{"delete 4", "order"}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(PageWindows, CallbacksMayChangeTheStripOrDestroyIt) {
    append(4);
    // A delete callback that removes another page, and one that removes the same page again.
    seen.on_delete = [&](HWND strip, int32_t page, int32_t) {
        seen.on_delete = nullptr;
        // The first "order" in the log comes from this nested call, since it stands before "delete
        // 1". The page is thus taken out here without being told again, and the outer call has
        // nothing left to report.
        QM_GUI_page_remove(strip, page);
        QM_GUI_page_remove(strip, 1);
    };
    ASSERT_EQ(QM_GUI_page_remove(window, 3), 0);
    // Of four pages the third and the first are gone, whichever call took them out.
    EXPECT_EQ(order(), (std::vector<HQUIL>{pages[1], pages[3]}));
    const std::vector<std::string> told{"delete 3", "order", "delete 1", "order"};
    EXPECT_EQ(seen.log, told) << "each page is told once";

    // An order callback that inserts a page.
    image extra = flat_page(0xFFFFFF);
    seen.on_order = [&](HWND strip) {
        seen.on_order = nullptr;
        QM_GUI_page_insert(strip, extra, 1);
    };
    ASSERT_EQ(QM_GUI_page_remove(window, 2), 0);
    // Removing page 2 leaves pages[1] alone, then the order callback puts the new image in front
    // of it.
    EXPECT_EQ(order(), (std::vector<HQUIL>{extra, pages[1]}));

    // A select callback that destroys the window, from a click.
    seen.on_select = [](HWND strip, int32_t) { DestroyWindow(strip); };
    seen.log.clear();
    SetScrollPos(window, SB_VERT, 0, TRUE);
    desktop::move_mouse(window, centre_of(2, 2));
    desktop::press(desktop::button::left);
    // Nothing is pumped between press and release, so both wait in the queue and the window is
    // destroyed while the click is being handled.
    desktop::release(desktop::button::left);
    desktop::pump_for(50ms);
    EXPECT_FALSE(IsWindow(window));
    // The two remaining pages are both told as number 1, since the second moves up when the first
    // has gone. No order follows the last one.
    EXPECT_EQ(seen.log, (std::vector<std::string>{"select 2", "delete 1 at end", "order", "delete 1 at end"}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(PageWindows, ADeleteCallbackMayDestroyTheWindowItself) {
    append(3);
    seen.on_delete = [](HWND strip, int32_t, int32_t is_destroying) {
        // While the window is being destroyed the callback runs again for the other pages, and
        // must not destroy it a second time.
        if (!is_destroying) DestroyWindow(strip);
    };
    EXPECT_EQ(QM_GUI_page_remove(window, 2), 0);
    EXPECT_FALSE(IsWindow(window));
    // The nested destruction tells page 1 and an order, then drops the page already told as 2,
    // which adds an order of its own, then tells the last page, by now number 1.
    EXPECT_EQ(seen.log, (std::vector<std::string>{"delete 2", "delete 1 at end", "order", "order", "delete 1 at end"}))
        << "the page on its way out is not told twice";
}

TEST_F(PageWindows, DestroyingTellsEveryPageWithTheFirstNumber) {
    append(3);
    // Destroying the parent destroys its child windows too, so the strip gets no call of its own
    // here.
    DestroyWindow(host.release());
    EXPECT_FALSE(IsWindow(window)) << "the strip goes with its parent";
    EXPECT_EQ(seen.log,
              (std::vector<std::string>{"delete 1 at end", "order", "delete 1 at end", "order", "delete 1 at end"}));
    for (const HQUIL page : pages) EXPECT_EQ(QM_image_is_valid(page), 1) << "the images stay the caller's";
}

// Here the images come from files, so no image object of the test owns them and the teardown has
// to delete them.
class PageFiles : public PageWindows {
protected:
    /// A file of `count` pages.
    std::string multipage_file(const std::string& name, int32_t count) {
        const std::string path = folder / name;
        for (int32_t page = 0; page < count; ++page) {
            image picture = flat_page(0x4080C0 + static_cast<uint32_t>(page));
            // Saving to the same path again adds a page to the TIFF file, which is how it comes to
            // hold as many as asked.
            EXPECT_EQ(QM_save_file(picture, path.c_str(), QM_FORMAT_TIFF), 0);
        }
        return path;
    }

    /// Hands the window files as the shell does.
    void drop(const std::vector<std::string>& names) {
        // The shell's list has a null after each name and one more at the end, which marks where
        // the names stop.
        std::string list;
        for (const std::string& name : names) list += name + '\0';
        list += '\0';
        // The zeroed header leaves fWide at 0, so the names are read as single-byte text, which is
        // what the list holds.
        const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size());
        auto* header = static_cast<DROPFILES*>(GlobalLock(block));
        // pFiles is the offset of the names from the start of the block, so they are copied
        // straight behind the header.
        header->pFiles = sizeof(DROPFILES);
        std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(), list.size());
        GlobalUnlock(block);
        // The block is not freed here: whoever handles WM_DROPFILES takes it over, as in a real
        // drop.
        SendMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
    }

    void TearDown() override {
        // The strip never deletes what it loaded: the delete callback's owner does.
        seen.on_delete = [](HWND strip, int32_t page, int32_t) {
            HQUIL image = nullptr;
            // The page can still be read while its delete callback runs, so the callback can fetch
            // the handle and delete the image.
            QM_GUI_page_handle_get(strip, page, &image);
            QM_image_delete(image);
        };
        // Comes after the hook is set, because destroying the window here is what makes the
        // callback run for the loaded pages.
        PageWindows::TearDown();
    }

    temporary_folder folder;
};

TEST_F(PageFiles, EveryPageOfAFileIsAppendedAndABadFileAmongGoodOnesIsSkippedAndReported) {
    const std::string three = multipage_file("three.tif", 3);
    const std::string bad = folder / "bad.tif";
    write_file(bad, bytes_of("not a picture of any kind, only some words"));
    const std::string two = multipage_file("two.tif", 2);

    // Emptied so that the count after the drop holds nothing from writing the files.
    iQM_error_clear();
    drop({three, bad, two});
    EXPECT_GE(iQM_err_error_check(), 1) << "the bad file is reported";
    int32_t count = 0;
    QM_GUI_page_count_get(window, &count);
    // Three and two pages; the bad file between them adds none and does not stop the one after it.
    EXPECT_EQ(count, 5);
    EXPECT_EQ(active(), 5);

    // With an earlier error kept on the stack, every page of a good file still comes.
    iQM_error_clear();
    const int32_t clears = settings.error_clear_on;
    // Keeps calls from clearing the stack at their start, so the error pushed next is still there
    // while the file loads. The setting is global and is therefore put back right after the call.
    settings.error_clear_on = 0;
    fail(QM_ERR_FAILURE).ignore();
    EXPECT_EQ(QM_GUI_page_file_append(window, two.c_str()), 1);
    settings.error_clear_on = clears;
    iQM_error_clear();
    QM_GUI_page_count_get(window, &count);
    EXPECT_EQ(count, 7);

    EXPECT_GE(QM_GUI_page_file_append(window, (folder / "missing.tif").c_str()), 1);
    QM_GUI_page_count_get(window, &count);
    EXPECT_EQ(count, 7);
    // The cursor belongs to the window class, so one left changed after a load, good or failed,
    // would show in every strip.
    EXPECT_EQ(GetClassLongPtrA(window, GCLP_HCURSOR), reinterpret_cast<LONG_PTR>(LoadCursorA(nullptr, IDC_ARROW)));
}

TEST_F(PageFiles, EscapeStopsLoadingAndKeepsWhatCame) {
    const std::string four = multipage_file("four.tif", 4);
    // Posted rather than sent, so the key waits in the queue until the loading loop looks for it.
    PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
    // Stopping is not an error, so the result is 0 although three pages of the file are left out.
    EXPECT_EQ(QM_GUI_page_file_append(window, four.c_str()), 0);
    int32_t count = 0;
    QM_GUI_page_count_get(window, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(GetClassLongPtrA(window, GCLP_HCURSOR), reinterpret_cast<LONG_PTR>(LoadCursorA(nullptr, IDC_ARROW)));
}

// Shared between the test and the timer callback, which Windows gives no pointer to the caller's
// data.
struct thumb_drag {
    HWND strip = nullptr;
    POINT target{};
    int32_t step = 0;
    int32_t tracked = 0;
    bool is_done = false;
};
thumb_drag thumb_run;

void CALLBACK thumb_step(HWND, UINT, UINT_PTR timer, DWORD) {
    // Counts the ticks of 40 ms: the second moves the thumb, the fifth reads the position and lets
    // go, the seventh stops the timer. The idle ticks give the scroll bar time to follow.
    switch (thumb_run.step++) {
        case 1: desktop::move_mouse(thumb_run.strip, thumb_run.target); break;
        case 4:
            // Read before the button goes up, so it shows the position during the tracking and not
            // the one set at the end.
            thumb_run.tracked = GetScrollPos(thumb_run.strip, SB_VERT);
            desktop::release(desktop::button::left);
            break;
        case 6:
            // A timer made without a window is known by its number alone, which is passed in here.
            KillTimer(nullptr, timer);
            thumb_run.is_done = true;
            break;
        default: break;
    }
}

TEST_F(PageWindows, TheThumbFollowsPastSixteenBits) {
    // One column of 500 pages is 75,500 pixels high.
    DestroyWindow(window);
    // At 100 pixels (100 - 5) / 93 gives one column, and with the vertical bar it stays at one,
    // which is the least.
    window = make_strip(host, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 100, 380);
    std::vector<image> many;
    for (int32_t index = 0; index < 500; ++index) {
        many.push_back(flat_page(0x808000));
        ASSERT_EQ(QM_GUI_page_insert(window, many.back(), INT32_MAX), 0);
    }
    SetScrollPos(window, SB_VERT, 0, TRUE);
    InvalidateRect(window, nullptr, TRUE);
    desktop::pump();
    SetForegroundWindow(host);

    SCROLLBARINFO bar{.cbSize = sizeof(SCROLLBARINFO)};
    ASSERT_TRUE(GetScrollBarInfo(window, OBJID_VSCROLL, &bar));
    // xyThumbTop counts from the top of the bar, and 2 more pixels put the pointer on the thumb
    // itself. The sum is in screen coordinates, so it is converted before the move.
    POINT thumb{(bar.rcScrollBar.left + bar.rcScrollBar.right) / 2, bar.rcScrollBar.top + bar.xyThumbTop + 2};
    ScreenToClient(window, &thumb);
    desktop::move_mouse(window, thumb);

    // The bar follows the thumb in a loop of its own until the button is released, so a timer moves and releases.
    thumb_run = {.strip = window, .target = {thumb.x, 370}};
    desktop::press(desktop::button::left);
    SetTimer(nullptr, 0, 40, thumb_step);
    // The limit of five seconds ends the test with a failure if the timer never reaches its last
    // step.
    ASSERT_TRUE(desktop::pump_until([] { return thumb_run.is_done; }, 5s));
    const int32_t tracked = thumb_run.tracked;
    desktop::pump_for(50ms);
    // The low 16 bits cannot go past 65,535: a place of 70,000 would come through as 4,464.
    EXPECT_GT(tracked, 65'536) << "the place of the thumb, not its low 16 bits";
    EXPECT_GT(GetScrollPos(window, SB_VERT), 65'536);

    // What shows is what a full repaint at that place shows.
    const desktop::capture_result shown = desktop::capture(window);
    InvalidateRect(window, nullptr, TRUE);
    EXPECT_TRUE(desktop::capture(window) == shown);
}

TEST_F(PageWindows, AStripOfTwoThousandPagesPaintsOnlyWhatShows) {
    const auto time_repaints = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t round = 0; round < 40; ++round) {
            InvalidateRect(window, nullptr, TRUE);
            // UpdateWindow paints before it returns, so the measured time covers the painting and
            // not just the request.
            UpdateWindow(window);
        }
        return std::chrono::steady_clock::now() - start;
    };
    append(8);
    const auto few = time_repaints();

    image shared = flat_page(0x336699);
    // One image serves as 1,992 pages, since a strip takes the same handle any number of times.
    for (int32_t index = 0; index < 1992; ++index) ASSERT_EQ(QM_GUI_page_insert(window, shared, INT32_MAX), 0);
    // 2,000 pages in two columns make 1,000 rows, so this is the middle, with as many rows skipped
    // above as below.
    SetScrollPos(window, SB_VERT, 500 * 151, TRUE);
    const auto many = time_repaints();
    // Painting all pages would be about 250 times the work of eight, far beyond a factor of 4,
    // while the 200 ms allow for a busy machine.
    EXPECT_LT(many, few * 4 + 200ms) << "2,000 pages: " << std::chrono::duration<double, std::milli>(many).count()
                                     << " ms for 40 repaints, 8 pages: "
                                     << std::chrono::duration<double, std::milli>(few).count() << " ms";
    desktop::capture(window).save("page_window_2000");
}

TEST_F(PageWindows, MakingAndDestroyingManyStripsLeavesNothingBehind) {
    image page = flat_page(0x123456);
    const auto cycle = [&] {
        const HWND strip = make_strip(host, WS_CHILD | WS_VISIBLE | WS_VSCROLL, 150, 150);
        for (int32_t index = 0; index < 5; ++index) QM_GUI_page_insert(strip, page, 1);
        QM_GUI_page_title_set(strip, 2, "two");
        DestroyWindow(strip);
        desktop::pump();
    };
    // One cycle runs before the counting, so that whatever is made once and kept, such as the
    // window class, is not taken for a leak.
    cycle();
    const int32_t gdi_before = desktop::gdi_object_count();
    const DWORD user_before = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    for (int32_t round = 0; round < 100; ++round) cycle();
    // One object lost per cycle would add 100, so even a small leak shows. A lower count is
    // accepted.
    EXPECT_LE(desktop::gdi_object_count(), gdi_before);
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user_before);
}

TEST_F(PageWindows, ThePlacementGivenAtCreationIsTheWholeWindowsFrameIncluded) {
    struct framed_strip {
        HWND parent;
        uint32_t style;
    };
    for (const framed_strip& asked : {framed_strip{nullptr, WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL},
                                      framed_strip{host, WS_CHILD | WS_BORDER | WS_CAPTION}}) {
        QM_HWND made = nullptr;
        ASSERT_EQ(
            QM_GUI_page_window_create_ex(asked.parent, strip_group, asked.style, "Pages", 15, 25, 320, 240, &made), 0);
        RECT placed{};
        GetWindowRect(made, &placed);
        // A child is placed in its parent's client coordinates, so the screen rectangle is
        // converted to them. Without a parent both sides are the desktop and nothing changes.
        MapWindowPoints(HWND_DESKTOP, asked.parent, reinterpret_cast<POINT*>(&placed), 2);
        EXPECT_EQ(placed.left, 15);
        EXPECT_EQ(placed.top, 25);
        EXPECT_EQ(placed.right - placed.left, 320);
        EXPECT_EQ(placed.bottom - placed.top, 240);
        RECT client{};
        GetClientRect(made, &client);
        EXPECT_LT(client.bottom, 240) << "the caption is part of the height asked";
        DestroyWindow(made);
    }
}

TEST_F(PageWindows, TheParentsClientAreaIsTakenByAnUpdate) {
    append(2);
    ASSERT_EQ(QM_GUI_page_update(window), 0);
    RECT parent{};
    GetClientRect(host, &parent);
    RECT placed{};
    GetWindowRect(window, &placed);
    // A client rectangle starts at 0, 0, so its right and bottom are its width and height. The
    // strip was created at 230 by 320, so a match shows that the update resized it.
    EXPECT_EQ(placed.right - placed.left, parent.right);
    EXPECT_EQ(placed.bottom - placed.top, parent.bottom);
    desktop::capture(window).save("page_window");
}

}  // namespace
}  // namespace qm
