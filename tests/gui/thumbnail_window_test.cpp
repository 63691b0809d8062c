// The thumbnail window as an application sees it: real windows, real input through the system's queue, and what the
// screen shows. Pictures are flat colour blocks, so that any scaling shows them alike.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h, which it needs
#include <shlobj.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "quillmark/quillmark.h"
#include "support/checks.hpp"
#include "support/desktop.hpp"
#include "support/files.hpp"
#include "support/images.hpp"

namespace qm::test {
namespace {

using namespace desktop;

// Red sits in the high byte, the reverse of a Windows COLORREF.
constexpr uint32_t red = 0xFF0000;
constexpr uint32_t green = 0x00FF00;
constexpr uint32_t blue = 0x0000FF;
constexpr uint32_t light_grey = 0xC0C0C0;

// With the default attributes in a client area 400 pixels wide: four columns, cells of 72 every 77 pixels across and
// every 110 down.
POINT centre_of(int32_t index) { return {5 + index % 4 * 77 + 36, 5 + index / 4 * 110 + 36}; }

std::string solid_file(const temporary_folder& folder, const std::string& name, int32_t width, int32_t height,
                       uint32_t color, uint32_t format = QM_FORMAT_BMP) {
    const std::string path = folder / name;
    image picture = make_image(width, height, 24, [&](int32_t, int32_t) { return color; });
    EXPECT_OK(QM_save_file(picture, path.c_str(), format));
    return path;
}

// Takes the detour through a file, so that the functions loading from memory get exactly the bytes
// a file would hold.
byte_vector solid_bytes(int32_t width, int32_t height, uint32_t color) {
    const temporary_folder folder;
    return read_file(solid_file(folder, "memory.bmp", width, height, color));
}

// Changes the by-value copy in place, so the caller's string keeps its capitals for comparison.
std::string lower_case(std::string text) {
    CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// Asks for one item after another until the first index past the end fails. That failure is
// expected and cleared, and anything already on the error stack goes with it, so a test must check
// its errors before it counts.
int32_t item_count(HWND window) {
    int32_t count = 0;
    while (QM_GUI_thumbnail_state_get(window, count, 0, nullptr) == 0) ++count;
    QM_error_clear();
    return count;
}

std::string file_name_of(HWND window, int32_t index) {
    // Starts zeroed, so a failed call yields an empty name and not stray bytes.
    std::array<char, 260> name{};
    EXPECT_OK(QM_GUI_thumbnail_data_get(window, index, QM_THUMBNAIL_FILE_NAME, name.data()));
    return name.data();
}

uint32_t state_of(HWND window, int32_t index) {
    uint32_t state = 0;
    // The mask with all bits set asks for the whole state, the caller's own bits included.
    EXPECT_OK(QM_GUI_thumbnail_state_get(window, index, ~0u, &state));
    return state;
}

/// Loading shows the wait cursor; afterwards the class has its arrow again, however loading ended.
bool has_arrow_cursor(HWND window) {
    // The cursor belongs to the window class, so one left behind by a load would show in the other
    // windows of the class too.
    return reinterpret_cast<HCURSOR>(GetClassLongPtrA(window, GCLP_HCURSOR)) == LoadCursorA(nullptr, IDC_ARROW);
}

/// How many pixels of a colour lie in a rectangle of a capture.
int32_t count_of(const capture_result& shot, RECT area, uint32_t color) {
    // The area is cut to the capture, so a cell reaching past the edge counts with its visible
    // part.
    int32_t count = 0;
    for (int32_t y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, shot.height); ++y) {
        for (int32_t x = std::max<LONG>(area.left, 0); x < std::min<LONG>(area.right, shot.width); ++x) {
            count += shot.at(x, y) == color;
        }
    }
    return count;
}

// Right and bottom are exclusive: item 0 has its centre at 41, 41 and spans 5 to 77, the same cell
// the layout test expects.
RECT cell_of(int32_t index) {
    const POINT centre = centre_of(index);
    return {centre.x - 36, centre.y - 36, centre.x + 36, centre.y + 36};
}

/// What the callbacks saw.
struct seen_events {
    std::vector<std::string> opened;
    std::vector<int32_t> mouse_events;
    std::vector<int32_t> deleted;
    std::vector<intptr_t> deleted_values;
    std::vector<int32_t> created;
    int32_t takes_mouse = 0;  ///< the answer of the mouse callback
    std::function<void(HWND, int32_t)> on_create;
    std::function<void(HWND, int32_t)> on_delete;
    std::function<void(HWND)> on_open;
};
// One record for all windows, as the callbacks are plain functions that ignore their user pointer.
// Creating a second strip therefore wipes what the first one recorded.
seen_events seen;

void QM_CALL opened(void*, QM_HWND window, const char* name, const QM_DIB_header*, int32_t) {
    // The name is copied before on_open runs, because that function may destroy the window.
    seen.opened.emplace_back(name);
    if (seen.on_open) seen.on_open(window);
}

int32_t QM_CALL mouse(void*, QM_HWND, int32_t event, uint32_t, int32_t, int32_t, int32_t) {
    seen.mouse_events.push_back(event);
    // An answer other than 0 takes the event from the window, which then does not open the item.
    return seen.takes_mouse;
}

void QM_CALL deleted(void*, QM_HWND window, int32_t index) {
    seen.deleted.push_back(index);
    intptr_t value = 0;
    // The value can still be read while the item is being deleted. It is recorded only when no
    // error was waiting and the read succeeds, so deleted_values may be shorter than deleted.
    if (QM_error_check() == 0 && QM_GUI_thumbnail_data_get(window, index, QM_THUMBNAIL_CALLER_VALUE, &value) == 0) {
        seen.deleted_values.push_back(value);
    }
    // Comes after the recording, so an item removed from inside this callback is listed behind the
    // one that caused it.
    if (seen.on_delete) seen.on_delete(window, index);
}

void QM_CALL created(void*, QM_HWND window, int32_t index) {
    seen.created.push_back(index);
    if (seen.on_create) seen.on_create(window, index);
}

/// A thumbnail window filling a host window of 400 by 300, with every callback registered.
class strip {
public:
    explicit strip(DWORD style = WS_CHILD | WS_VISIBLE) {
        // Reset before the window exists, so that nothing a previous window left behind counts for
        // this one.
        seen = {};
        EXPECT_OK(QM_GUI_thumbnail_window_create_ex(host_, style, nullptr, 0, 0, 400, 300, &window_));
        EXPECT_OK(QM_GUI_thumbnail_CB_register(window_, opened, nullptr));
        EXPECT_OK(QM_GUI_thumbnail_mouse_CB_register(window_, mouse, nullptr));
        EXPECT_OK(QM_GUI_thumbnail_delete_CB_register(window_, deleted, nullptr));
        EXPECT_OK(QM_GUI_thumbnail_create_CB_register(window_, created, nullptr));
        pump();
    }
    ~strip() {
        // A test may have closed the window itself. Destroying it here still runs the delete
        // callback, so the record is wiped only afterwards.
        if (IsWindow(window_)) DestroyWindow(window_);
        seen = {};
    }
    strip(const strip&) = delete;
    strip& operator=(const strip&) = delete;

    operator HWND() const { return window_; }

    // The pictures are 40 by 30, small enough for the box of 64 to show them unscaled, so a
    // preview's size follows directly from its scale.
    void append_solid(int32_t count, uint32_t color = green) {
        const byte_vector bytes = solid_bytes(40, 30, color);
        for (int32_t i = 0; i < count; ++i) {
            ASSERT_OK(QM_GUI_thumbnail_memory_append(window_, bytes.data(), static_cast<uint32_t>(bytes.size()), 0));
        }
    }

    // The modifier keys go down before the press and up after the release, so they enclose the
    // whole click in the input queue. The pointer aims at the unscrolled position, so the item has
    // to be visible with the window scrolled to the top.
    void click(int32_t index, std::initializer_list<WORD> keys = {}) {
        for (const WORD key : keys) key_down(key);
        move_mouse(window_, centre_of(index));
        press(button::left);
        release(button::left);
        for (const WORD key : keys) key_up(key);
        // Real input reaches the window's queue a little after it is sent, so messages are pumped
        // for a while and not just once.
        pump_for(std::chrono::milliseconds(60));
    }

    void key(WORD which) {
        key_down(which);
        key_up(which);
        pump_for(std::chrono::milliseconds(40));
    }

private:
    // Declared before window_, so the host exists when the constructor body creates the child in
    // it, and goes only after the destructor body has destroyed the child.
    app_window host_{400, 300};
    HWND window_ = nullptr;
};

TEST(ThumbnailWindow, PicturesKeepTheirProportionsInTheirCells) {
    const temporary_folder folder;
    const strip window;
    const std::vector<std::string> names{solid_file(folder, "Wide.bmp", 640, 480, red),
                                         solid_file(folder, "small.bmp", 30, 20, green),
                                         solid_file(folder, "tall.bmp", 100, 400, blue)};
    for (const std::string& name : names) ASSERT_OK(QM_GUI_thumbnail_file_append(window, name.c_str()));
    ASSERT_EQ(item_count(window), 3);

    const capture_result shot = capture(window);
    shot.save("thumbnail_window");
    // Flat colours allow exact counts. 640 by 480 shrinks to 64 by 48, 30 by 20 is not enlarged,
    // and 100 by 400 becomes 16 by 64.
    EXPECT_EQ(count_of(shot, cell_of(0), red), 64 * 48);
    EXPECT_EQ(count_of(shot, cell_of(1), green), 30 * 20);
    EXPECT_EQ(count_of(shot, cell_of(2), blue), 16 * 64);
    EXPECT_EQ(shot.at(centre_of(0).x, centre_of(0).y), red);
    // The fourth column ends at 308, so this point belongs to no item.
    EXPECT_EQ(shot.at(395, 290), light_grey);  // erased around the grid
    EXPECT_EQ(shot.at(centre_of(3).x, centre_of(3).y), light_grey);

    QM_DIB_header header{};
    ASSERT_OK(QM_GUI_thumbnail_data_get(window, 0, QM_THUMBNAIL_SOURCE_HEADER, &header));
    EXPECT_EQ(header.width, 640);
    EXPECT_EQ(header.height, 480);
    EXPECT_EQ(file_name_of(window, 0), lower_case(names[0]));
    EXPECT_EQ(state_of(window, 2), uint32_t{QM_THUMBNAIL_SELECTED});  // the last appended is current

    // The unchanged name is compared with the lower-cased one: capitals add the file again, lower case does not.
    ASSERT_OK(QM_GUI_thumbnail_file_append(window, names[0].c_str()));
    ASSERT_OK(QM_GUI_thumbnail_file_append(window, lower_case(names[0]).c_str()));
    EXPECT_EQ(item_count(window), 4);
    EXPECT_TRUE(has_arrow_cursor(window));
}

TEST(ThumbnailWindow, ABadFileAmongGoodOnesIsSkippedAndReported) {
    const temporary_folder folder;
    const strip window;
    const std::string good = solid_file(folder, "good.bmp", 20, 20, red);
    const std::string bad = folder / "bad.bmp";
    {
        std::FILE* file = std::fopen(bad.c_str(), "wb");
        std::fputs("no picture at all, whatever the name says", file);
        std::fclose(file);
    }
    const std::string later = solid_file(folder, "later.bmp", 20, 20, blue);

    // Dropped: every file is tried, and the failure stays on the stack for the application to see.
    const std::vector<std::string> dropped{good, bad, later};
    // The names follow the header, each with its terminator, and one more null ends the list. That
    // last byte is the + 1 here.
    size_t size = sizeof(DROPFILES) + 1;
    for (const std::string& name : dropped) size += name.size() + 1;
    // GHND zeroes the block, which supplies the null ending the list and leaves fWide at 0, so the
    // names are read as ANSI.
    const HGLOBAL block = GlobalAlloc(GHND, size);
    auto* files = static_cast<DROPFILES*>(GlobalLock(block));
    // An offset from the start of the block, not a pointer.
    files->pFiles = sizeof(DROPFILES);
    char* at = reinterpret_cast<char*>(files + 1);
    // strcpy returns its destination, so adding the length and 1 gives the place for the next
    // name.
    for (const std::string& name : dropped) at = std::strcpy(at, name.c_str()) + name.size() + 1;
    GlobalUnlock(block);
    // Emptied first, so that an error found afterwards comes from the drop.
    QM_error_clear();
    // By the convention of this message the receiver frees the block with DragFinish, so the test
    // does not touch it again.
    SendMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
    // Has to come before item_count, which clears the error stack.
    EXPECT_GT(QM_error_check(), 0);
    ASSERT_EQ(item_count(window), 2);
    EXPECT_EQ(file_name_of(window, 1), lower_case(later));

    // The same by name: the bad file's error is the result.
    EXPECT_GT(QM_GUI_thumbnail_file_append(window, bad.c_str()), 0);
    EXPECT_EQ(item_count(window), 2);
    EXPECT_TRUE(has_arrow_cursor(window));

    // A folder scan passes over it, and marks its items.
    const strip scanned;
    // Patterns are separated by semicolons. The second matches no file, which is no failure, and
    // bad.bmp matches the first but yields no item, so three files give two.
    ASSERT_OK(QM_GUI_thumbnail_dir_append(scanned, folder.path().c_str(), "*.bmp;*.none"));
    ASSERT_EQ(item_count(scanned), 2);
    int32_t from_folder = 0;
    ASSERT_OK(QM_GUI_thumbnail_data_get(scanned, 0, QM_THUMBNAIL_FROM_FOLDER, &from_folder));
    EXPECT_EQ(from_folder, 1);
}

TEST(ThumbnailWindow, PagesOfAFileAndStoredPictures) {
    const temporary_folder folder;
    const std::string pages = folder / "pages.tif";
    for (const uint32_t color : {red, green, blue}) {
        image page = make_image(50, 50, 24, [&](int32_t, int32_t) { return color; });
        // Saving to the same path again adds a page, so the file ends up with red, green and blue
        // as pages 1 to 3.
        ASSERT_OK(QM_save_file(page, pages.c_str(), QM_FORMAT_TIFF));
    }
    const strip window;
    ASSERT_OK(QM_GUI_thumbnail_file_append(window, pages.c_str()));
    EXPECT_EQ(item_count(window), 1);
    // Empties the window, so that the items of the next append are numbered from 0.
    ASSERT_OK(QM_GUI_thumbnail_remove(window, 0, 1));
    ASSERT_OK(QM_GUI_thumbnail_attribute_set(window, QM_THUMBNAIL_ALL_PAGES, 1));
    ASSERT_OK(QM_GUI_thumbnail_file_append(window, pages.c_str()));
    ASSERT_EQ(item_count(window), 3);
    int32_t page = 0;
    ASSERT_OK(QM_GUI_thumbnail_data_get(window, 2, QM_THUMBNAIL_PAGE, &page));
    // Pages count from 1 while items count from 0, so item 2 holds page 3.
    EXPECT_EQ(page, 3);
    EXPECT_EQ(capture(window).at(centre_of(2).x, centre_of(2).y), blue);

    // A JPEG without a picture of its own loads all the same, also when the errors of the try would stay.
    const std::string photo = solid_file(folder, "photo.jpg", 40, 40, red, QM_FORMAT_JPEG);
    QM_error_clear();
    QPb_error_clear_on_set(0);
    const int32_t result = QM_GUI_thumbnail_file_append(window, photo.c_str());
    // Switched back before the result is checked, so that the tests that follow run with the usual
    // setting.
    QPb_error_clear_on_set(1);
    EXPECT_OK(result);
    EXPECT_EQ(item_count(window), 4);

    // From memory, one page or all.
    const byte_vector bytes = read_file(pages);
    // The file has three pages, so asking for page 9 gives the last one. An item from memory has
    // no file name to report.
    ASSERT_OK(QM_GUI_thumbnail_memory_append(window, bytes.data(), static_cast<uint32_t>(bytes.size()), 9));
    ASSERT_OK(QM_GUI_thumbnail_data_get(window, 4, QM_THUMBNAIL_PAGE, &page));
    EXPECT_EQ(page, 3);
    EXPECT_EQ(file_name_of(window, 4), "");

    // Escape pressed while a file loads keeps what was loaded by then.
    ASSERT_OK(QM_GUI_thumbnail_remove(window, 0, 5));
    // Posted and not sent, so the key waits in the queue until the load looks there. The first of
    // the three pages is in by then, which leaves one item.
    PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_OK(QM_GUI_thumbnail_memory_append(window, bytes.data(), static_cast<uint32_t>(bytes.size()), 0));
    EXPECT_EQ(item_count(window), 1);
    EXPECT_TRUE(has_arrow_cursor(window));
}

// The answer tells whether a title was written: page 1 gets one, the others return 0 and stay
// without. Page 2 destroys the window in the middle of its own load.
int32_t QM_CALL title_of(void*, QM_HWND window, const char*, const QM_DIB_header*, int32_t page, char* title) {
    if (page == 2) DestroyWindow(window);
    if (page != 1) return 0;
    std::strcpy(title, "First");
    return 1;
}

TEST(ThumbnailWindow, TitlesFromTheCallbackAndAWindowClosedWhileLoading) {
    const temporary_folder folder;
    const std::string pages = folder / "pages.tif";
    for (const uint32_t color : {red, green, blue}) {
        image page = make_image(20, 20, 24, [&](int32_t, int32_t) { return color; });
        ASSERT_OK(QM_save_file(page, pages.c_str(), QM_FORMAT_TIFF));
    }
    const strip window;
    ASSERT_OK(QM_GUI_thumbnail_title_CB_register(window, title_of, nullptr));
    ASSERT_OK(QM_GUI_thumbnail_attribute_set(window, QM_THUMBNAIL_ALL_PAGES, 1));
    const byte_vector bytes = read_file(pages);
    // Pages 1 and 3 are loaded singly, because loading page 2 closes the window.
    ASSERT_OK(QM_GUI_thumbnail_memory_append(window, bytes.data(), static_cast<uint32_t>(bytes.size()), 1));
    std::array<char, 260> title{};
    ASSERT_OK(QM_GUI_thumbnail_data_get(window, 0, QM_THUMBNAIL_TITLE, title.data()));
    EXPECT_STREQ(title.data(), "First");
    ASSERT_OK(QM_GUI_thumbnail_memory_append(window, bytes.data(), static_cast<uint32_t>(bytes.size()), 3));
    ASSERT_OK(QM_GUI_thumbnail_data_get(window, 1, QM_THUMBNAIL_TITLE, title.data()));
    EXPECT_STREQ(title.data(), "");

    // The second page's callback closes the window: loading stops there, and every item is told.
    EXPECT_OK(QM_GUI_thumbnail_file_append(window, pages.c_str()));
    EXPECT_FALSE(IsWindow(window));
    // Two items came from memory and one from page 1 of the file. Page 2 never became an item, so
    // no fourth index is reported.
    EXPECT_EQ(seen.deleted, (std::vector<int32_t>{0, 1, 2}));
}

TEST(ThumbnailWindow, ClicksOpenAndSelect) {
    strip window;
    window.append_solid(6);
    window.click(1);
    EXPECT_EQ(seen.opened.size(), 1u);
    EXPECT_EQ(state_of(window, 1), uint32_t{QM_THUMBNAIL_SELECTED});
    // Item 5 was appended last and so was selected until the click on item 1 took the mark over.
    EXPECT_EQ(state_of(window, 5), 0u);

    // Pressed over one item and released over another is no click. While pressed the bevel is sunken.
    const RECT cell = cell_of(2);
    // One pixel in from the cell's edge lies the bevel, just inside the pen: white while raised,
    // dark grey while sunken.
    EXPECT_EQ(capture(window).at(cell.left + 1, cell.top + 1), 0xFFFFFFu);
    move_mouse(window, centre_of(2));
    press(button::left);
    pump_for(std::chrono::milliseconds(60));
    const capture_result pressed = capture(window);
    pressed.save("thumbnail_window_pressed");
    EXPECT_EQ(pressed.at(cell.left + 1, cell.top + 1), 0x808080u);
    // The pointer leaves while the button is down, so the release arrives over item 3, which was
    // not pressed.
    move_mouse(window, centre_of(3));
    release(button::left);
    pump_for(std::chrono::milliseconds(60));
    EXPECT_EQ(seen.opened.size(), 1u);

    // The right button tells the mouse callback only, its release with the left release's code.
    seen.mouse_events.clear();
    move_mouse(window, centre_of(0));
    press(button::right);
    release(button::right);
    pump_for(std::chrono::milliseconds(60));
    EXPECT_EQ(seen.mouse_events, (std::vector<int32_t>{QM_THUMBNAIL_RIGHT_PRESS, QM_THUMBNAIL_RELEASE}));
    EXPECT_EQ(seen.opened.size(), 1u);
}

TEST(ThumbnailWindow, MultipleSelectionWithControlAndShift) {
    strip window;
    window.append_solid(8);
    ASSERT_OK(QM_GUI_thumbnail_attribute_set(window, QM_THUMBNAIL_MULTIPLE_SELECTION, 1));
    // The marks go from 1 alone to 1 and 3, then to 1, 3 and 6, and back to 1 and 6. Item 3 stays
    // the current one although the last click deselected it.
    window.click(1);
    window.click(3, {VK_CONTROL});
    window.click(6, {VK_CONTROL});
    window.click(3, {VK_CONTROL});  // off again
    std::vector<uint32_t> selected;
    selected.reserve(8);
    for (int32_t i = 0; i < 8; ++i) selected.push_back(state_of(window, i) & QM_THUMBNAIL_SELECTED);
    EXPECT_EQ(selected, (std::vector<uint32_t>{0, 2, 0, 0, 0, 0, 2, 0}));
    int32_t current = -1;
    ASSERT_OK(QM_GUI_thumbnail_attribute_get(window, QM_THUMBNAIL_CURRENT, &current));
    EXPECT_EQ(current, 3);
    capture(window).save("thumbnail_window_multiple");

    // Shift and Down toggle the column's items from the current one on.
    key_down(VK_SHIFT);
    window.key(VK_DOWN);
    key_up(VK_SHIFT);
    ASSERT_OK(QM_GUI_thumbnail_attribute_get(window, QM_THUMBNAIL_CURRENT, &current));
    // One row down in four columns: 3 + 4.
    EXPECT_EQ(current, 7);
    EXPECT_EQ(state_of(window, 3) & QM_THUMBNAIL_SELECTED, uint32_t{QM_THUMBNAIL_SELECTED});

    // A plain click leaves only its item selected; switching multiple selection off leaves only the current one.
    window.click(6, {VK_CONTROL});
    ASSERT_OK(QM_GUI_thumbnail_attribute_set(window, QM_THUMBNAIL_MULTIPLE_SELECTION, 0));
    int32_t count = 0;
    for (int32_t i = 0; i < 8; ++i) count += (state_of(window, i) & QM_THUMBNAIL_SELECTED) != 0;
    EXPECT_EQ(count, 1);
    // The click with Control made item 6 current, and that is the one mark left when multiple
    // selection ends.
    EXPECT_EQ(state_of(window, 6) & QM_THUMBNAIL_SELECTED, uint32_t{QM_THUMBNAIL_SELECTED});
}

TEST(ThumbnailWindow, ShiftShowsAPreviewWhileTheButtonIsHeld) {
    strip window;
    window.append_solid(5, red);  // without previews
    // Found by its window class, so the result is null whenever no preview is on the screen.
    const auto popup = [] { return FindWindowA("QUILThumbnailPopupWindowClass", nullptr); };
    move_mouse(window, centre_of(0));
    key_down(VK_SHIFT);
    press(button::left);
    pump_for(std::chrono::milliseconds(60));
    EXPECT_EQ(popup(), nullptr);
    release(button::left);
    key_up(VK_SHIFT);
    pump_for(std::chrono::milliseconds(60));
    // Item 4, appended last, holds the selection, and a press with Shift must not move it to item
    // 0.
    EXPECT_EQ(state_of(window, 0), 0u);  // nor does the selection change

    // Both attributes are set before the next append, so that item 5 is loaded with a preview at
    // three times its size.
    ASSERT_OK(QM_GUI_thumbnail_attribute_set(window, QM_THUMBNAIL_PREVIEWS, 1));
    const double scale = 3.0;
    ASSERT_OK(QM_GUI_thumbnail_attribute_set(window, QM_THUMBNAIL_PREVIEW_SCALE, reinterpret_cast<intptr_t>(&scale)));
    window.append_solid(1, blue);
    move_mouse(window, centre_of(5));
    key_down(VK_SHIFT);
    press(button::left);
    pump_for(std::chrono::milliseconds(100));
    const HWND shown = popup();
    ASSERT_NE(shown, nullptr);
    RECT client{};
    GetClientRect(shown, &client);
    // The picture's 40 * 3 pixels and a border of 2 on either side make 124.
    EXPECT_EQ(client.right, 40 * 3 + 4);
    EXPECT_EQ(client.bottom, 30 * 3 + 4);
    const capture_result preview = capture(shown);
    preview.save("thumbnail_preview");
    EXPECT_EQ(preview.at(0, 0), 0x000000u);
    // Starts inside the border and covers the picture exactly, so a single pixel of another colour
    // fails the count.
    EXPECT_EQ(count_of(preview, {2, 2, 122, 92}, blue), 120 * 90);
    release(button::left);
    key_up(VK_SHIFT);
    pump_for(std::chrono::milliseconds(60));
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);

    // Removing the item under a preview takes the preview down.
    move_mouse(window, centre_of(5));
    key_down(VK_SHIFT);
    press(button::left);
    pump_for(std::chrono::milliseconds(100));
    ASSERT_NE(popup(), nullptr);
    // Removed with the button still down. The preview and the mouse capture have to go at once and
    // may not wait for the release.
    ASSERT_OK(QM_GUI_thumbnail_remove(window, 5, 1));
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    // Button and key are let go even though the preview is gone, or they would stay down for the
    // tests that follow.
    release(button::left);
    key_up(VK_SHIFT);
    pump_for(std::chrono::milliseconds(60));
}

TEST(ThumbnailWindow, AMouseCallbackThatTakesTheReleaseStillEndsThePress) {
    strip window;
    window.append_solid(3);
    move_mouse(window, centre_of(1));
    press(button::left);
    pump_for(std::chrono::milliseconds(60));
    EXPECT_EQ(GetCapture(), static_cast<HWND>(window));
    // Set only now, so the press went through and the window holds the capture; the callback takes
    // nothing but the release.
    seen.takes_mouse = 1;
    release(button::left);
    pump_for(std::chrono::milliseconds(60));
    EXPECT_TRUE(seen.opened.empty());
    // Taking the release suppresses the opening but not the cleaning up. A capture left in place
    // would keep sending all mouse input to this window.
    EXPECT_EQ(GetCapture(), nullptr);

    // The window still answers presses and keys.
    seen.takes_mouse = 0;
    window.click(2);
    EXPECT_EQ(seen.opened.size(), 1u);
    window.key(VK_RETURN);
    EXPECT_EQ(seen.opened.size(), 2u);
}

TEST(ThumbnailWindow, KeysMoveScrollAndOpen) {
    strip window;
    // Eight rows of 110 pixels in a window 300 high, so the keys have to scroll. A scroll bar of
    // 17 pixels would leave 383, which still makes four columns.
    window.append_solid(30);
    window.key(VK_HOME);
    EXPECT_EQ(GetScrollPos(window, SB_VERT), 0);
    window.key(VK_END);
    int32_t current = -1;
    ASSERT_OK(QM_GUI_thumbnail_attribute_get(window, QM_THUMBNAIL_CURRENT, &current));
    EXPECT_EQ(current, 29);
    const int32_t position = GetScrollPos(window, SB_VERT);
    EXPECT_GT(position, 0);
    // The last item is on the screen: its cell holds its picture.
    const POINT last = centre_of(29);
    // centre_of gives the place in the unscrolled layout, so the scroll position is taken off to
    // find it on the screen.
    EXPECT_EQ(capture(window).at(last.x, last.y - position), green);

    window.key(VK_UP);
    ASSERT_OK(QM_GUI_thumbnail_attribute_get(window, QM_THUMBNAIL_CURRENT, &current));
    // One row up from 29 in four columns.
    EXPECT_EQ(current, 25);
    window.key(VK_SPACE);
    EXPECT_EQ(seen.opened.size(), 1u);
}

TEST(ThumbnailWindow, ScrollingShowsWhatAFullRepaintShows) {
    strip window;
    ASSERT_OK(QM_GUI_thumbnail_attribute_set(window, QM_THUMBNAIL_TITLE_HEIGHT, 12));
    window.append_solid(20);
    window.key(VK_HOME);
    for (int32_t step = 0; step < 9; ++step) {
        SendMessageA(window, WM_VSCROLL, SB_LINEDOWN, 0);
        // Holds what scrolling left on the screen, to be compared with the same position painted
        // afresh. A stale or misplaced pixel makes the two differ.
        const capture_result scrolled = capture(window);
        InvalidateRect(window, nullptr, TRUE);
        ASSERT_EQ(scrolled, capture(window)) << "after " << step + 1 << " lines";
    }
    EXPECT_EQ(GetScrollPos(window, SB_VERT), 9 * 16);  // a quarter of the picture height a line
    // This scroll code carries the new position in the high word, so the window goes straight to
    // 40.
    SendMessageA(window, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 40), 0);
    EXPECT_EQ(GetScrollPos(window, SB_VERT), 40);
    SendMessageA(window, WM_VSCROLL, SB_PAGEDOWN, 0);
    // A page is half the picture height of 64.
    EXPECT_EQ(GetScrollPos(window, SB_VERT), 40 + 32);
}

TEST(ThumbnailWindow, CallbacksMayChangeTheItemsOrCloseTheWindow) {
    strip window;
    // Each new item takes a copy along, once.
    const byte_vector bytes = solid_bytes(10, 10, red);
    seen.on_create = [&](HWND handle, int32_t index) {
        // Only even indices append, or each copy would bring another without end: item 0 brings
        // item 1, and there it stops.
        if (index % 2 == 0) QM_GUI_thumbnail_memory_append(handle, bytes.data(), uint32_t(bytes.size()), 0);
    };
    window.append_solid(1);
    EXPECT_EQ(item_count(window), 2);
    EXPECT_EQ(seen.created, (std::vector<int32_t>{0, 1}));

    // A delete callback that removes the item after it: both go, and each is told once.
    seen.on_create = nullptr;
    window.append_solid(3);
    // Each item gets a value of its own, 100 to 104, by which it can be recognised after the
    // indices have shifted.
    for (int32_t i = 0; i < 5; ++i) ASSERT_OK(QM_GUI_thumbnail_data_set(window, i, QM_THUMBNAIL_CALLER_VALUE, 100 + i));
    seen.on_delete = [](HWND handle, int32_t index) {
        // Index 2 still means the following item, since item 1 stays in the list while its
        // callback runs. The nested call reports index 2, which fails the condition, so it goes no
        // deeper.
        if (index == 1) QM_GUI_thumbnail_remove(handle, 2, 1);
    };
    ASSERT_OK(QM_GUI_thumbnail_remove(window, 1, 1));
    EXPECT_EQ(seen.deleted, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(item_count(window), 3);

    // A click whose callback closes the window.
    seen.on_delete = nullptr;
    seen.deleted.clear();
    seen.deleted_values.clear();
    seen.on_open = [](HWND handle) { DestroyWindow(handle); };
    window.click(0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(seen.deleted, (std::vector<int32_t>{0, 1, 2}));
    // The values tell which items remained: 103 and 104 were at 3 and 4 before, so exactly 1 and 2
    // had been removed.
    EXPECT_EQ(seen.deleted_values, (std::vector<intptr_t>{100, 103, 104}));  // read in the delete callback
    EXPECT_ERROR(QM_GUI_thumbnail_remove(window, 0, 1), QM_ERR_WINDOW_HANDLE);
}

TEST(ThumbnailWindow, RemovingDuringAPressEndsIt) {
    strip window;
    window.append_solid(3);
    move_mouse(window, centre_of(1));
    press(button::left);
    pump_for(std::chrono::milliseconds(60));
    ASSERT_EQ(GetCapture(), static_cast<HWND>(window));
    ASSERT_OK(QM_GUI_thumbnail_remove(window, 1, 1));
    EXPECT_EQ(GetCapture(), nullptr);
    // The release lands where another item has moved up. Had the press not ended with the removal,
    // that item would be opened.
    release(button::left);
    pump_for(std::chrono::milliseconds(60));
    EXPECT_TRUE(seen.opened.empty());  // item 1 is another one now
    window.click(1);
    EXPECT_EQ(seen.opened.size(), 1u);
}

TEST(ThumbnailWindow, TwoThousandItemsPaintOnlyWhatIsShown) {
    strip window;
    window.append_solid(2000);
    ASSERT_EQ(item_count(window), 2000);
    window.key(VK_END);
    const auto start = std::chrono::steady_clock::now();
    constexpr int32_t repaints = 20;
    for (int32_t i = 0; i < repaints; ++i) {
        InvalidateRect(window, nullptr, TRUE);
        // Paints at once instead of leaving it to the queue, so that each round measures one whole
        // repaint.
        UpdateWindow(window);
    }
    const auto each = (std::chrono::steady_clock::now() - start) / repaints;
    // Printed and not checked, because the time depends on the machine.
    std::printf("a full repaint of 2,000 items takes %lld microseconds\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(each).count()));
    capture(window).save("thumbnail_window_2000");
    int32_t hit = -1;
    const POINT last = centre_of(1999);
    // Item 1999 lies in row 499 of the unscrolled layout, at 54,931 pixels down, so the scroll
    // position is subtracted first.
    ASSERT_OK(QM_GUI_thumbnail_hit_test(window, last.x, last.y - GetScrollPos(window, SB_VERT), &hit));
    EXPECT_EQ(hit, 1999);
}

TEST(ThumbnailWindow, FunctionsCheckTheirWindowAndItems) {
    strip window;
    // Another of the library's windows with a word 0 of its own.
    const HWND foreign = CreateWindowExA(0, "QUILPanWindowClass", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                         GetModuleHandleA("quillmark.dll"), nullptr);
    ASSERT_NE(foreign, nullptr);
    // Puts a valid address into the word, so a function that merely tested it for null would take
    // it for its own record. The window's class has to be checked as well.
    SetWindowLongPtrA(foreign, 0, reinterpret_cast<LONG_PTR>(&seen));
    for (const HWND wrong : {static_cast<HWND>(nullptr), foreign, reinterpret_cast<HWND>(12345)}) {
        EXPECT_ERROR(QM_GUI_thumbnail_remove(wrong, 0, 1), QM_ERR_WINDOW_HANDLE);
        EXPECT_ERROR(QM_GUI_thumbnail_attribute_set(wrong, QM_THUMBNAIL_WIDTH, 10), QM_ERR_WINDOW_HANDLE);
    }
    // A window of the thumbnail class made without the library holds no record: its functions and its button
    // releases report it.
    const HWND bare = CreateWindowExA(0, "QUILThumbnailWindowClass", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      GetModuleHandleA("quillmark.dll"), nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_ERROR(QM_GUI_thumbnail_attribute_set(bare, QM_THUMBNAIL_WIDTH, 10), QM_ERR_WINDOW_HANDLE);
    for (const UINT release : {WM_LBUTTONUP, WM_RBUTTONUP}) {
        // Emptied before each release, so that the second one cannot pass on the error of the
        // first.
        QM_error_clear();
        SendMessageA(bare, release, 0, 0);
        EXPECT_ERROR(QM_error_check(), QM_ERR_WINDOW_HANDLE);
    }
    QM_error_clear();
    // Unlike the releases, a press on such a window reports nothing.
    SendMessageA(bare, WM_LBUTTONDOWN, 0, 0);
    EXPECT_OK(QM_error_check());
    DestroyWindow(bare);

    EXPECT_OK(QM_GUI_thumbnail_remove(window, 0, 1));  // nothing to remove
    window.append_solid(2);
    // Once there are items, a first index past the end or a count of 0 is an error, though the
    // same call on an empty window succeeded.
    EXPECT_ERROR(QM_GUI_thumbnail_remove(window, 2, 1), QM_ERR_PAGE_MISSING);
    EXPECT_ERROR(QM_GUI_thumbnail_remove(window, 0, 0), QM_ERR_PAGE_MISSING);
    EXPECT_ERROR(QM_GUI_thumbnail_state_set(window, -1, 1, 1), QM_ERR_PAGE_MISSING);
    EXPECT_ERROR(QM_GUI_thumbnail_attribute_set(window, QM_THUMBNAIL_CURRENT, 2), QM_ERR_PAGE_MISSING);
    // The page can be read but not set by the caller.
    EXPECT_ERROR(QM_GUI_thumbnail_data_set(window, 0, QM_THUMBNAIL_PAGE, 1), QM_ERR_NOT_ALLOWED);
    // Unknown attribute codes are accepted without an error and without effect, as in the settings
    // test.
    EXPECT_OK(QM_GUI_thumbnail_attribute_set(window, 14, 1));
    EXPECT_OK(QM_GUI_thumbnail_attribute_set(window, 99, 1));
    HWND refused = nullptr;
    // Windows refuses a child window without a parent, and the handle must then stay null.
    EXPECT_ERROR(QM_GUI_thumbnail_window_create_ex(nullptr, WS_CHILD, nullptr, 0, 0, 9, 9, &refused),
                 QM_ERR_WINDOW_CREATE);
    EXPECT_EQ(refused, nullptr);

    // Titles: none to read at first, then the caller's; a long one comes back cut to the buffer.
    std::array<char, 260> title{'x'};
    // The buffer starts with an x, so an empty text proves that the call wrote its terminator.
    ASSERT_OK(QM_GUI_thumbnail_data_get(window, 0, QM_THUMBNAIL_TITLE, title.data()));
    EXPECT_STREQ(title.data(), "");
    const std::string long_title(400, 't');
    ASSERT_OK(QM_GUI_thumbnail_data_set(window, 0, QM_THUMBNAIL_TITLE, reinterpret_cast<intptr_t>(long_title.c_str())));
    ASSERT_OK(QM_GUI_thumbnail_data_get(window, 0, QM_THUMBNAIL_TITLE, title.data()));
    // 259 characters and the terminator fill the buffer of 260.
    EXPECT_EQ(std::string(title.data()), long_title.substr(0, 259));

    // Removing more than there are removes to the end.
    ASSERT_OK(QM_GUI_thumbnail_remove(window, 1, 50));
    EXPECT_EQ(item_count(window), 1);
    DestroyWindow(foreign);

    // Updating fills the parent's client area.
    SetWindowPos(window, nullptr, 10, 10, 100, 100, SWP_NOZORDER);
    ASSERT_OK(QM_GUI_thumbnail_update(window));
    RECT frame{};
    GetWindowRect(window, &frame);
    // The size of the host's client area replaces the 100 by 100 set just before.
    EXPECT_EQ(frame.right - frame.left, 400);
    EXPECT_EQ(frame.bottom - frame.top, 300);

    // Closing asks the parent, whose default answer lets it close.
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    // Item 1 was reported by the removal above and item 0 by the closing. Removing from the empty
    // window at the start told nobody.
    EXPECT_EQ(seen.deleted, (std::vector<int32_t>{1, 0}));
}

// An answer other than 0 puts a after b. Giving it when a is the smaller name turns the order
// round.
int32_t QM_CALL backwards(void*, QM_HWND, const char* a, const char* b, const QM_DIB_header*, const QM_DIB_header*) {
    return std::strcmp(a, b) < 0;
}

TEST(ThumbnailWindow, SortingAndHighlighting) {
    const temporary_folder folder;
    const strip window;
    for (const char* name : {"c.bmp", "a.bmp", "b.bmp", "a2.bmp"}) {
        ASSERT_OK(QM_GUI_thumbnail_file_append(window, solid_file(folder, name, 8, 8, red).c_str()));
    }
    ASSERT_OK(QM_GUI_thumbnail_sort(window, nullptr, nullptr));
    std::vector<std::string> order;
    order.reserve(4);
    // Names come back with their whole path, so the folder and the separator behind it are cut
    // off.
    for (int32_t i = 0; i < 4; ++i) order.push_back(file_name_of(window, i).substr(folder.path().size() + 1));

    // The dot sorts before the digit 2, so a.bmp precedes a2.bmp.
    EXPECT_EQ(order, (std::vector<std::string>{"a.bmp", "a2.bmp", "b.bmp", "c.bmp"}));

    // Backwards by a callback.
    ASSERT_OK(QM_GUI_thumbnail_sort(window, backwards, nullptr));
    EXPECT_EQ(file_name_of(window, 0), lower_case(folder / "c.bmp"));

    // A name with capitals goes in twice, and highlighting one marks both.
    const std::string twin = solid_file(folder, "Twin.bmp", 8, 8, blue);
    ASSERT_OK(QM_GUI_thumbnail_file_append(window, twin.c_str()));
    ASSERT_OK(QM_GUI_thumbnail_file_append(window, twin.c_str()));
    ASSERT_OK(QM_GUI_thumbnail_highlight_icons(window, 5));
    std::vector<uint32_t> marks;
    marks.reserve(6);
    for (int32_t i = 0; i < 6; ++i) marks.push_back(state_of(window, i) & QM_THUMBNAIL_HIGHLIGHTED);
    // The pair was appended after the sort and so lies at 4 and 5. Item 4 is marked because its
    // name equals that of item 5.
    EXPECT_EQ(marks, (std::vector<uint32_t>{0, 0, 0, 0, 1, 1}));
}

TEST(ThumbnailWindow, CreatingAndDestroyingLeaksNothing) {
    const byte_vector bytes = solid_bytes(30, 30, red);
    const auto cycle = [&] {
        HWND window = nullptr;
        ASSERT_OK(QM_GUI_thumbnail_window_create(nullptr, "thumbnails", 10, 10, 300, 200, &window));
        for (int32_t i = 0; i < 3; ++i) {
            ASSERT_OK(QM_GUI_thumbnail_memory_append(window, bytes.data(), uint32_t(bytes.size()), 0));
        }
        // A stock font belongs to the system and adds nothing to the count of objects, whoever
        // lets go of it.
        ASSERT_OK(QM_GUI_thumbnail_attribute_set(window, QM_THUMBNAIL_TITLE_FONT,
                                                 reinterpret_cast<intptr_t>(GetStockObject(ANSI_VAR_FONT))));
        pump();
        DestroyWindow(window);
        pump();
    };
    // One round runs before the counting, so that objects made once and then kept do not look like
    // a leak.
    cycle();
    const int32_t before = gdi_object_count();
    for (int32_t i = 0; i < 30; ++i) cycle();
    // A single object lost per round would add 30, far beyond the 2 allowed for chance.
    EXPECT_LE(gdi_object_count(), before + 2);
}

}  // namespace
}  // namespace qm::test
