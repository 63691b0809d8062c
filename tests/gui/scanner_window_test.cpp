// The scanner window as an application meets it: a real window with its menu, dialogs driven from a timer, and
// acquisitions from the scripted source appended to its page window.
#include <array>
#include <string>
#include <vector>

#include "scan/session.hpp"
#include "support/desktop.hpp"

namespace qm::test {
namespace {

using namespace scripted;
using namespace std::chrono_literals;

/// Deletes the images that the page window lets go, and remembers how they went.
struct page_owner {
    // One entry per callback in both vectors, so the same index describes the same page.
    std::vector<int32_t> pages;
    std::vector<int32_t> destroying;

    // Static, because the library takes a plain function pointer; `user` brings back the
    // page_owner whose address was registered. That object must therefore outlive the page window.
    static void QM_CALL on_delete(void* user, QM_HWND, HQUIL image, int32_t page, int32_t is_destroying) {
        auto& owner = *static_cast<page_owner*>(user);
        owner.pages.push_back(page);
        owner.destroying.push_back(is_destroying);
        // The application owns the images it is handed here, so each one is deleted as it leaves
        // the page window.
        QPb_iQM_image_delete(image);
    }
};

// Each test gets a fresh scanner window whose pages report to `owner` when they go. The scripted
// source comes from ScanSession as `scanner`, and its record of calls shows what really reached
// the source.
class ScannerWindow : public ScanSession {
protected:
    // The delete callback is registered before the first page can arrive, so no image goes unseen.
    // One test calls this again after destroying its window, so everything that belongs to a
    // window must be set up here.
    void SetUp() override {
        ASSERT_OK(QM_GUI_scan_window_create(nullptr, 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Scanner", 20, 20, 420, 320,
                                            &window));
        ASSERT_NE(window, nullptr);
        ASSERT_OK(QM_GUI_scan_attribute_get(window, QM_SCAN_WINDOW_PAGE_WINDOW, &pages));
        ASSERT_OK(QM_GUI_page_delete_CB_register(pages, page_owner::on_delete, &owner));
        // Later tests count on the interface being off: the menu item starts unchecked and the
        // first acquisitions enable the source with 0.
        ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_WINDOW_USE_INTERFACE, 0));
    }
    void TearDown() override {
        // A test may have destroyed the window already. If not, it goes now, while `owner` is
        // still alive to receive the callbacks for the remaining pages.
        if (IsWindow(window)) DestroyWindow(window);
        ScanSession::TearDown();
    }

    int32_t attribute(int32_t code) const {
        // No test expects -7, so a call that reports success without writing a value is noticed.
        int32_t value = -7;
        EXPECT_OK(QM_GUI_scan_attribute_get(window, code, &value));
        return value;
    }

    std::array<double, 4> frame() const {
        // The frame does not fit into one integer: the call fills four doubles, in the order left,
        // top, right, bottom.
        std::array<double, 4> value{};
        EXPECT_OK(QM_GUI_scan_attribute_get(window, QM_SCAN_WINDOW_FRAME, value.data()));
        return value;
    }

    int32_t page_count() const {
        int32_t count = -1;
        EXPECT_OK(QM_GUI_page_count_get(pages, &count));
        return count;
    }

    // Page numbers start at 1.
    HQUIL page(int32_t number) const {
        HQUIL image = nullptr;
        EXPECT_OK(QM_GUI_page_handle_get(pages, number, &image));
        return image;
    }

    /// Runs a dialog from the attribute that opens it, with `action` done on it before `button` is pressed.
    void run_dialog(int32_t code, const std::function<void(HWND)>& action, int button = IDOK) {
        // The dialog is modal, so the attribute call further down returns only after it has
        // closed. The driver must exist before that call and works from a timer while the dialog
        // runs.
        desktop::modal_driver driver([&](HWND dialog) {
            action(dialog);
            // BM_CLICK makes the button behave as if pressed, wherever the mouse and the focus
            // are.
            SendMessageA(GetDlgItem(dialog, button), BM_CLICK, 0, 0);
        });
        EXPECT_OK(QM_GUI_scan_attribute_set(window, code, 0));
        // Without this check, a dialog that did not open would pass unnoticed, since `action` and
        // its expectations would simply not run.
        EXPECT_TRUE(driver.has_acted());
        EXPECT_FALSE(driver.timed_out());
    }

    QM_HWND window = nullptr;
    // Borrowed from the scanner window: it is a child of `window` and is destroyed with it.
    QM_HWND pages = nullptr;
    page_owner owner;
};

std::string text_of(HWND dialog, int control) {
    // Holds 63 characters and the terminator; longer texts are cut. The zeros make a failed read
    // an empty string.
    std::array<char, 64> text{};
    GetDlgItemTextA(dialog, control, text.data(), static_cast<int>(text.size()));
    return text.data();
}

TEST_F(ScannerWindow, ItsPageWindowFillsTheClientAreaFromTheStartAlsoInAChild) {
    EXPECT_EQ(GetParent(pages), window);
    RECT client{}, page_area{};
    GetClientRect(window, &client);
    GetWindowRect(pages, &page_area);
    // The rectangle is passed as two points and converted from screen coordinates to client
    // coordinates of `window`, so that it can be compared with `client`.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&page_area), 2);
    EXPECT_EQ(page_area.left, 0);
    EXPECT_EQ(page_area.top, 0);
    EXPECT_EQ(page_area.right, client.right);
    EXPECT_EQ(page_area.bottom, client.bottom);
    // Two empty rectangles would also be equal, so the area must have a size.
    EXPECT_GT(client.right, 0);
    RECT outer{};
    GetWindowRect(window, &outer);
    // The size given at creation is the outer one, with border, caption and menu.
    EXPECT_EQ(outer.right - outer.left, 420);
    EXPECT_EQ(outer.bottom - outer.top, 320);

    // A resize takes the page window along.
    SetWindowPos(window, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(window, &client);
    GetClientRect(pages, &page_area);
    EXPECT_EQ(page_area.right, client.right);
    EXPECT_EQ(page_area.bottom, client.bottom);

    // A child window too, whose first size comes before the window is complete.
    QM_HWND child = nullptr;
    // Without a border the child's client area is its whole 200 x 150, which is what its page
    // window must fill.
    ASSERT_OK(QM_GUI_scan_window_create(window, 0, WS_CHILD | WS_VISIBLE, nullptr, 10, 10, 200, 150, &child));
    QM_HWND child_pages = nullptr;
    ASSERT_OK(QM_GUI_scan_attribute_get(child, QM_SCAN_WINDOW_PAGE_WINDOW, &child_pages));
    GetClientRect(child_pages, &page_area);
    EXPECT_EQ(page_area.right, 200);
    EXPECT_EQ(page_area.bottom, 150);

    // Its dialogs belong to the top-level window, yet OK stores into the child's settings.
    desktop::modal_driver driver([&](HWND dialog) {
        // Windows makes the top-level window the owner even when a child is given. The dialog
        // therefore cannot find its settings through its owner, or 600 would land in the parent.
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), window);
        SetDlgItemTextA(dialog, 1008, "600");
        SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    ASSERT_OK(QM_GUI_scan_attribute_set(child, QM_SCAN_WINDOW_PARAMETERS, 0));
    EXPECT_TRUE(driver.has_acted());
    int32_t resolution = 0;
    ASSERT_OK(QM_GUI_scan_attribute_get(child, QM_SCAN_X_RESOLUTION, &resolution));
    EXPECT_EQ(resolution, 600);
    DestroyWindow(child);
}

TEST_F(ScannerWindow, AttributesKeepTheirDefaultsAndAnswerMinusOneForStrangers) {
    struct default_case {
        int32_t code;
        int32_t value;
    };
    const default_case defaults[] = {
        {QM_SCAN_PIXEL_TYPE, 0},
        {QM_SCAN_TRANSFER_COUNT, 1},
        {QM_SCAN_PIXEL_FLAVOR, 0},
        {QM_SCAN_CONTRAST, 0},
        {QM_SCAN_BRIGHTNESS, 0},
        {QM_SCAN_X_RESOLUTION, 75},
        {QM_SCAN_Y_RESOLUTION, 75},
        {QM_SCAN_BITS, 1},
        {QM_SCAN_TRANSFER_MECHANISM, QM_SCAN_NATIVE},
        {QM_SCAN_BUFFER_SIZE, 32768},
        {QM_SCAN_WINDOW_REMOVE_PAGES, 1},
    };
    for (const default_case& test : defaults) EXPECT_EQ(attribute(test.code), test.value) << test.code;
    EXPECT_EQ(frame(), (std::array<double, 4>{0.0, 0.0, 8.5, 11.0}));

    // As with the plain settings, the bits above the lower 16 are dropped.
    ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_TRANSFER_MECHANISM, 0x70003));
    EXPECT_EQ(attribute(QM_SCAN_TRANSFER_MECHANISM), QM_SCAN_MEMORY);
    const std::array<double, 4> placed{1.0, 2.0, 3.5, 4.5};
    // The value parameter carries the address of four doubles, so `placed` has to exist during the
    // call.
    ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_WINDOW_FRAME, reinterpret_cast<intptr_t>(placed.data())));
    EXPECT_EQ(frame(), placed);
    // For the frame a value of 0 is a null pointer. That is an error on a known code, unlike the
    // -1 for unknown ones.
    EXPECT_ERROR(QM_GUI_scan_attribute_set(window, QM_SCAN_WINDOW_FRAME, 0), QM_ERR_POINTER);
    EXPECT_ERROR(QM_GUI_scan_attribute_get(window, QM_SCAN_BITS, nullptr), QM_ERR_POINTER);

    // Unknown codes, and windows that are not scanner windows, even one that carries the property.
    int32_t value = 0;
    const desktop::app_window stranger(50, 50);
    // The property holds a window handle, not scanner data. The -1 expected for this window shows
    // that the property's name alone does not make a scanner window.
    SetPropA(stranger, "SCANNER1", reinterpret_cast<HANDLE>(static_cast<HWND>(stranger)));
    // The acquire code is a command: it can be set to start a run but has no value to read.
    for (const int32_t code : {8, 64, 32776, int32_t{QM_SCAN_WINDOW_ACQUIRE_ONE}}) {
        EXPECT_EQ(QM_GUI_scan_attribute_get(window, code, &value), -1) << code;
    }
    // The page window is the reverse: it can be read but not replaced.
    EXPECT_EQ(QM_GUI_scan_attribute_set(window, QM_SCAN_WINDOW_PAGE_WINDOW, 0), -1);
    EXPECT_EQ(QM_GUI_scan_attribute_set(window, 66, 0), -1);
    EXPECT_EQ(QM_GUI_scan_attribute_get(stranger, QM_SCAN_BITS, &value), -1);
    EXPECT_EQ(QM_GUI_scan_attribute_get(pages, QM_SCAN_BITS, &value), -1);
    EXPECT_EQ(QM_GUI_scan_attribute_set(nullptr, QM_SCAN_BITS, 8), -1);
    // The answer -1 comes without a record on the error stack, so callers must look at the return
    // value.
    EXPECT_EQ(QM_error_check(), 0);
    // Windows expects a property to be removed before its window is destroyed.
    RemovePropA(stranger, "SCANNER1");
}

TEST_F(ScannerWindow, SettingsReachTheSourceAndARefusedDepthIsReported) {
    ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_X_RESOLUTION, 150));
    // The depth is refused, the stack says so, and the settings handed over with it still count.
    EXPECT_ERROR(QM_GUI_scan_attribute_set(window, QM_SCAN_BITS, 0), QM_ERR_TW_BIT_DEPTH_VALUE);
    // The window keeps the refused 0. As every change hands over all settings, the next one,
    // though about the resolution, reports the depth again until a valid depth is stored.
    EXPECT_EQ(attribute(QM_SCAN_BITS), 0);
    EXPECT_ERROR(QM_GUI_scan_attribute_set(window, QM_SCAN_Y_RESOLUTION, 200), QM_ERR_TW_BIT_DEPTH_VALUE);
    ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_BITS, 8));
    ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_WINDOW_ACQUIRE_ONE, 0));
    EXPECT_EQ(values_set(ICAP_XRESOLUTION), (std::vector<uint32_t>{fix32_bits(150)}));
    // This 200 came with the call that reported the depth error, and still reaches the source.
    EXPECT_EQ(values_set(ICAP_YRESOLUTION), (std::vector<uint32_t>{fix32_bits(200)}));
    EXPECT_EQ(values_set(ICAP_BITDEPTH), (std::vector<uint32_t>{8}));
    EXPECT_EQ(page_count(), 1);
}

TEST_F(ScannerWindow, EachAcquiredPageIsAppendedAndMadeActive) {
    // Two separate runs, not one run of two pages, so the second has to append to what the first
    // left.
    ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_WINDOW_ACQUIRE_ONE, 0));
    ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_WINDOW_ACQUIRE_ONE, 0));
    ASSERT_EQ(page_count(), 2);
    // The first page survived the second acquisition.
    for (int32_t number = 1; number <= 2; ++number) {
        // Fatal, because the colours are read from the image next.
        ASSERT_NE(QM_image_is_valid(page(number)), 0) << number;
        EXPECT_EQ(colors_of(page(number)), page_colors(1, 1)) << number;
    }
    int32_t active = 0;
    ASSERT_OK(QM_GUI_page_active_get(pages, &active));
    EXPECT_EQ(active, 2);
    // Appending a page let none go.
    EXPECT_TRUE(owner.pages.empty());
    // Gives the window time to paint before it is captured.
    desktop::pump_for(100ms);
    desktop::capture(window).save("scanner_window");

    // The source shows its interface when the window says so.
    ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_WINDOW_USE_INTERFACE, 1));
    ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_WINDOW_ACQUIRE_ONE, 0));
    const std::vector<call> enabled = scanner.calls(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS);
    // One enabling per acquisition: two without the interface, then one with it. Fatal, because
    // the elements are accessed next.
    ASSERT_EQ(enabled.size(), 3u);
    EXPECT_EQ(enabled[0].value, 0u);
    EXPECT_EQ(enabled[2].value, 1u);
}

TEST_F(ScannerWindow, AMultiPageRunStopsAtTheFirstFailure) {
    ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_TRANSFER_COUNT, 3));
    ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_WINDOW_ACQUIRE_PAGES, 0));
    EXPECT_EQ(page_count(), 3);

    // The second source opening of the next run fails: one page more, and the failure's records stay.
    scanner.reset();
    scanner.fail({DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, 0, 2, -1, TWRC_FAILURE, TWCC_BUMMER});
    // A failed run answers above 0; -1 stays reserved for unknown codes and windows.
    EXPECT_GT(QM_GUI_scan_attribute_set(window, QM_SCAN_WINDOW_ACQUIRE_PAGES, 0), 0);
    // The 3 pages of the first run and 1 from before the failure.
    EXPECT_EQ(page_count(), 4);
    // The count is still 3, but no third opening follows the failed second one.
    EXPECT_EQ(scanner.calls(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS).size(), 2u);

    // No page is asked for when the number is below 1.
    scanner.reset();
    // A number below 1 is accepted as a setting; the run then succeeds without touching the
    // source.
    ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_TRANSFER_COUNT, 0));
    ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_WINDOW_ACQUIRE_PAGES, 0));
    EXPECT_TRUE(scanner.calls().empty());
    EXPECT_EQ(page_count(), 4);
}

TEST_F(ScannerWindow, TheParametersDialogShowsWhatIsStoredAndStoresWhatItShows) {
    const std::array<double, 4> placed{0.25, 0.0, 8.5, 11.0};
    ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_WINDOW_FRAME, reinterpret_cast<intptr_t>(placed.data())));
    ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_BITS, 8));
    ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_PIXEL_TYPE, 1));
    ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_BRIGHTNESS, -40));

    // Filled while the dialog is open and compared afterwards, when its controls are gone.
    std::vector<std::string> shown;
    std::vector<int> checked;
    run_dialog(QM_SCAN_WINDOW_PARAMETERS, [&](HWND dialog) {
        // Paints at once, so that the capture shows the finished dialog.
        UpdateWindow(dialog);
        desktop::capture(dialog).save("scanner_parameters_dialog");
        // The fields are, in this order, left, top, right, bottom, horizontal and vertical
        // resolution, brightness, contrast and number of pages.
        for (const int field : {1007, 1010, 1009, 1012, 1008, 1011, 1013, 1014, 1027}) {
            shown.push_back(text_of(dialog, field));
        }
        // Three groups of radio buttons lie in this range: depth from 1015, pixel type from 1021
        // and flavor from 1025. 8 bits is the third depth, so 1017; pixel type 1 gives 1021 + 1 =
        // 1022; flavor 0 gives 1025.
        for (int button = 1015; button <= 1026; ++button) {
            if (IsDlgButtonChecked(dialog, button) == BST_CHECKED) checked.push_back(button);
        }
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"0.25", "0", "8.5", "11", "75", "75", "-40", "0", "1"}));
    EXPECT_EQ(checked, (std::vector<int>{1017, 1022, 1025}));
    // OK without an edit changed nothing.
    EXPECT_EQ(frame(), placed);
    EXPECT_EQ(attribute(QM_SCAN_BITS), 8);
    EXPECT_EQ(attribute(QM_SCAN_BRIGHTNESS), -40);

    // The texts follow the rules for fields: the empty left edge becomes 1, "14in" becomes 14 and
    // "many" becomes 0. The buttons count from the first of their group: 1018 is 24 bits, 1023 is
    // pixel type 2 and 1026 is flavor 1.
    run_dialog(QM_SCAN_WINDOW_PARAMETERS, [](HWND dialog) {
        SetDlgItemTextA(dialog, 1007, "");
        SetDlgItemTextA(dialog, 1012, "14in");
        SetDlgItemTextA(dialog, 1008, "300");
        SetDlgItemTextA(dialog, 1014, "many");
        SetDlgItemTextA(dialog, 1027, "5");
        CheckRadioButton(dialog, 1015, 1018, 1018);
        CheckRadioButton(dialog, 1021, 1024, 1023);
        CheckRadioButton(dialog, 1025, 1026, 1026);
    });
    EXPECT_EQ(frame(), (std::array<double, 4>{1.0, 0.0, 8.5, 14.0}));
    EXPECT_EQ(attribute(QM_SCAN_X_RESOLUTION), 300);
    EXPECT_EQ(attribute(QM_SCAN_CONTRAST), 0);
    EXPECT_EQ(attribute(QM_SCAN_TRANSFER_COUNT), 5);
    EXPECT_EQ(attribute(QM_SCAN_BITS), 24);
    EXPECT_EQ(attribute(QM_SCAN_PIXEL_TYPE), 2);
    EXPECT_EQ(attribute(QM_SCAN_PIXEL_FLAVOR), 1);

    // Cancel stores nothing.
    run_dialog(QM_SCAN_WINDOW_PARAMETERS, [](HWND dialog) { SetDlgItemTextA(dialog, 1008, "600"); }, IDCANCEL);
    // Still the 300 from the OK before, not the 600 typed and cancelled.
    EXPECT_EQ(attribute(QM_SCAN_X_RESOLUTION), 300);

    // What OK stored went to the source.
    ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_WINDOW_ACQUIRE_ONE, 0));
    EXPECT_EQ(values_set(ICAP_XRESOLUTION), (std::vector<uint32_t>{fix32_bits(300)}));
}

TEST_F(ScannerWindow, TheDialogsAnswerTheKeyboard) {
    // Typed into the resolution field, Enter is the default OK.
    const auto type = [](HWND dialog, int field, const char* digits) {
        // With TRUE the message takes a control's handle. Unlike a bare SetFocus it lets the
        // dialog keep its default button right, and it selects the field's text, so that the
        // digits replace the old 75 instead of joining it.
        SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, field)), TRUE);
        for (const char* digit = digits; *digit; ++digit) {
            // A digit's character code is also its virtual key code. This does not hold for
            // characters in general, so pass digits.
            desktop::key_down(static_cast<WORD>(*digit));
            desktop::key_up(static_cast<WORD>(*digit));
        }
    };
    const auto press_key = [](WORD key) {
        desktop::key_down(key);
        desktop::key_up(key);
    };
    {
        // Does not use run_dialog, which would press a button itself; here the key has to close
        // the dialog.
        const desktop::modal_driver typing([&](HWND dialog) {
            type(dialog, 1008, "240");
            press_key(VK_RETURN);
        });
        ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_WINDOW_PARAMETERS, 0));
        EXPECT_FALSE(typing.timed_out());
    }
    EXPECT_EQ(attribute(QM_SCAN_X_RESOLUTION), 240);

    // Escape cancels, and keeps what was typed from the settings.
    {
        const desktop::modal_driver escaping([&](HWND dialog) {
            // 1037 is the buffer size, which must still be 32768 after Escape.
            type(dialog, 1037, "4096");
            press_key(VK_ESCAPE);
        });
        ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_WINDOW_TRANSFER, 0));
        EXPECT_FALSE(escaping.timed_out());
    }
    EXPECT_EQ(attribute(QM_SCAN_BUFFER_SIZE), 32768);
}

TEST_F(ScannerWindow, TheTransferDialogChoosesMemoryTransfersAndTheirBuffer) {
    bool was_native = false;
    bool had_default = false;
    run_dialog(QM_SCAN_WINDOW_TRANSFER, [&](HWND dialog) {
        UpdateWindow(dialog);
        desktop::capture(dialog).save("scanner_transfer_dialog");
        // Button 1033 is native transfer, 1035 memory transfer, and box 1044 the default buffer
        // size. The box is cleared below so that the 8192 typed is the size used.
        was_native = IsDlgButtonChecked(dialog, 1033) == BST_CHECKED;
        had_default = IsDlgButtonChecked(dialog, 1044) == BST_CHECKED;
        EXPECT_EQ(text_of(dialog, 1037), "32768");
        CheckRadioButton(dialog, 1033, 1035, 1035);
        SetDlgItemTextA(dialog, 1037, "8192");
        CheckDlgButton(dialog, 1044, BST_UNCHECKED);
    });
    EXPECT_TRUE(was_native);
    EXPECT_TRUE(had_default);
    EXPECT_EQ(attribute(QM_SCAN_TRANSFER_MECHANISM), QM_SCAN_MEMORY);
    EXPECT_EQ(attribute(QM_SCAN_BUFFER_SIZE), 8192);

    ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_WINDOW_ACQUIRE_ONE, 0));
    ASSERT_EQ(page_count(), 1);
    // The page must look the same as one that came by native transfer.
    EXPECT_EQ(colors_of(page(1)), page_colors(1, 1));
    // The source gets TWAIN's own constant for memory transfer, not the library's.
    EXPECT_EQ(values_set(ICAP_XFERMECH), (std::vector<uint32_t>{TWSX_MEMORY}));
}

TEST_F(ScannerWindow, TheMenuTogglesTheInterfaceAndShowsItsState) {
    const HMENU menu = GetMenu(window);
    ASSERT_NE(menu, nullptr);
    const auto is_checked = [&] {
        // The check mark is brought up to date when a menu is about to open, so this message has
        // to come before the state is read.
        SendMessageA(window, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
        return (GetMenuState(menu, 115, MF_BYCOMMAND) & MF_CHECKED) != 0;
    };
    EXPECT_FALSE(is_checked());
    // A menu choice as Windows sends it: the item in the low word, 0 in the high word and no
    // control handle.
    SendMessageA(window, WM_COMMAND, 115, 0);
    EXPECT_EQ(attribute(QM_SCAN_WINDOW_USE_INTERFACE), 1);
    EXPECT_TRUE(is_checked());
    SendMessageA(window, WM_COMMAND, 115, 0);
    EXPECT_FALSE(is_checked());

    // From the keyboard: F10 enters the menu bar, Right goes to "Settings", Down opens it and U chooses "Use UI".
    SetForegroundWindow(window);
    for (const WORD key : {WORD{VK_F10}, WORD{VK_RIGHT}, WORD{VK_DOWN}, WORD{'U'}}) {
        desktop::key_down(key);
        desktop::key_up(key);
    }
    // The keys take effect while messages are handled, so the test pumps until the setting
    // changes.
    EXPECT_TRUE(desktop::pump_until([&] { return attribute(QM_SCAN_WINDOW_USE_INTERFACE) == 1; }));
    // The acquisition below is to run without the interface again.
    ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_WINDOW_USE_INTERFACE, 0));

    // Choosing the source from the menu asks the manager's dialog.
    SendMessageA(window, WM_COMMAND, 108, 0);
    EXPECT_EQ(scanner.calls(DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT).size(), 1u);
    // Item 109 acquires a single page.
    SendMessageA(window, WM_COMMAND, 109, 0);
    EXPECT_EQ(page_count(), 1);
}

TEST_F(ScannerWindow, DestroyingRemovesThePagesOrLeavesThemToThePageWindow) {
    // Removing comes first, because the window is made again after that pass. The second pass
    // leaves it destroyed, which TearDown allows for.
    for (const int32_t removes : {1, 0}) {
        // Only the contents are replaced; the address registered with the page window stays valid.
        owner = {};
        ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_WINDOW_REMOVE_PAGES, removes));
        scanner.reset();
        ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_TRANSFER_COUNT, 2));
        ASSERT_OK(QM_GUI_scan_attribute_set(window, QM_SCAN_WINDOW_ACQUIRE_PAGES, 0));
        ASSERT_EQ(page_count(), 2);
        DestroyWindow(window);
        EXPECT_FALSE(IsWindow(pages));
        // Both are reported as page 1: once the first has gone, the second moves up to its number.
        EXPECT_EQ(owner.pages, (std::vector<int32_t>{1, 1})) << removes;
        // With removal on, the pages go before the page window is destroyed, so the flag is 0.
        // With removal off, it lets them go as part of its own destruction, so the flag is 1.
        EXPECT_EQ(owner.destroying, (std::vector<int32_t>{1 - removes, 1 - removes})) << removes;
        if (removes) SetUp();
    }
}

TEST_F(ScannerWindow, ManyWindowsLeaveNothingBehind) {
    // A fatal check leaves just this lambda, which for that reason returns nothing.
    const auto made_and_destroyed = [] {
        for (int i = 0; i < 30; ++i) {
            QM_HWND made = nullptr;
            ASSERT_OK(QM_GUI_scan_window_create(nullptr, 0, WS_OVERLAPPEDWINDOW, "Scanner", 0, 0, 200, 200, &made));
            DestroyWindow(made);
        }
    };
    // The first round is not counted: objects that are made once and kept exist after it. Then
    // even one object lost per window would show as 30.
    made_and_destroyed();
    const int32_t objects = desktop::gdi_object_count();
    made_and_destroyed();
    EXPECT_EQ(desktop::gdi_object_count(), objects);
}

}  // namespace
}  // namespace qm::test
