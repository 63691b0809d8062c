#include "gui/classes.hpp"

#include <gtest/gtest.h>

#include "core/error_stack.hpp"
#include "core/instance.hpp"
#include "support/checks.hpp"
#include "support/desktop.hpp"

namespace qm {
namespace {

HINSTANCE module() { return static_cast<HINSTANCE>(inst_module_handle_get()); }

/// Puts the classes back as attach made them, whatever the test did to them.
class WindowClassChanges : public testing::Test {
protected:
    void TearDown() override {
        GUI_classes_unregister().ignore();
        GUI_classes_register().ignore();
        iQM_error_clear();
    }
};

TEST_F(WindowClassChanges, UnregisteringGoesOnAfterEachRefusal) {
    iQM_error_clear();
    EXPECT_TRUE(GUI_classes_unregister().ok());
    // Now every class is gone, so each of the twelve refuses.
    EXPECT_EQ(GUI_classes_unregister().code(), QM_ERR_CLASS_UNREGISTER);
    EXPECT_EQ(iQM_err_error_check(), int32_t{gui_class_count});
    for (const auto& record : test::stack_records()) EXPECT_EQ(record.code, QM_ERR_CLASS_UNREGISTER);
}

TEST_F(WindowClassChanges, AClassThatExistsIsLeftAloneAndSoIsItsPopup) {
    iQM_error_clear();
    ASSERT_TRUE(GUI_classes_unregister().ok());
    WNDCLASSA own{};
    own.lpfnWndProc = DefWindowProcA;
    own.hInstance = module();
    own.lpszClassName = "QUILMagnifyWindowClass";
    ASSERT_TRUE(RegisterClassA(&own));

    EXPECT_TRUE(GUI_classes_register().ok());
    WNDCLASSA found{};
    ASSERT_TRUE(GetClassInfoA(module(), "QUILMagnifyWindowClass", &found));
    EXPECT_EQ(found.style, 0u) << "the existing class was registered again";
    EXPECT_FALSE(GetClassInfoA(module(), "QUILMagnifyPopupWindowClass", &found));
    EXPECT_TRUE(GetClassInfoA(module(), "QUILThumbnailPopupWindowClass", &found));
}

TEST(WindowRecords, OnlyAWindowOfTheRightLibraryClassGivesItsRecord) {
    int record = 0;
    const HWND pan =
        CreateWindowExA(0, "QUILPanWindowClass", "", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, module(), nullptr);
    const HWND palette = CreateWindowExA(0, "QUILPaletteWindowClass", "", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                                         module(), nullptr);
    ASSERT_TRUE(pan && palette);
    window_word_set(pan, window_word::record, &record);
    window_word_set(palette, window_word::record, &record);

    // A window of an application's class with the same word set.
    WNDCLASSA foreign{};
    foreign.lpfnWndProc = DefWindowProcA;
    foreign.hInstance = module();
    foreign.cbWndExtra = sizeof(LONG_PTR);
    foreign.lpszClassName = "ForeignPanWindow";
    RegisterClassA(&foreign);
    const HWND stranger =
        CreateWindowExA(0, "ForeignPanWindow", "", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, module(), nullptr);
    window_word_set(stranger, window_word::record, &record);

    EXPECT_EQ(find_word_record<int>(pan, gui_class::pan), &record);
    EXPECT_EQ(find_word_record<int>(palette, gui_class::pan), nullptr) << "a window of another library class";
    EXPECT_EQ(find_word_record<int>(stranger, gui_class::pan), nullptr);
    EXPECT_EQ(find_word_record<int>(reinterpret_cast<HWND>(0x1234), gui_class::pan), nullptr);

    window_word_set(pan, window_word::record, nullptr);
    iQM_error_clear();
    const Result<int*> missing = require_word_record<int>(pan, gui_class::pan);
    EXPECT_TRUE(missing.failed());
    ASSERT_EQ(test::stack_records().size(), 1u);
    EXPECT_EQ(test::stack_records()[0].code, QM_ERR_WINDOW_HANDLE);
    EXPECT_EQ(test::stack_records()[0].first, static_cast<int32_t>(reinterpret_cast<uintptr_t>(pan)));
    iQM_error_clear();

    DestroyWindow(pan);
    DestroyWindow(palette);
    DestroyWindow(stranger);
    UnregisterClassA("ForeignPanWindow", module());
}

}  // namespace
}  // namespace qm
