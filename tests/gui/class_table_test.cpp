#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

namespace {

HINSTANCE module() { return GetModuleHandleA("quillmark.dll"); }

struct class_expectation {
    const char* name;
    UINT style;
    int32_t extra_bytes;
    bool has_icon;
    int brush;
};

// clang-format off
const class_expectation every_class[] = {
    {"QUILWindowClass",               0x2000, 0,                      false, WHITE_BRUSH},
    {"QUILPanWindowClass",            0x2003, sizeof(LONG_PTR),       false, WHITE_BRUSH},
    {"QUILMagnifyWindowClass",        0x2003, sizeof(LONG_PTR),       false, WHITE_BRUSH},
    {"QUILMagnifyPopupWindowClass",   0x2003, sizeof(LONG_PTR),       false, WHITE_BRUSH},
    {"QUILPaletteWindowClass",        0x5003, sizeof(LONG_PTR),       false, LTGRAY_BRUSH},
    {"QUILThumbnailWindowClass",      0x2000, sizeof(LONG_PTR),       true,  LTGRAY_BRUSH},
    {"QUILThumbnailPopupWindowClass", 0x2000, 2 * sizeof(LONG_PTR),   true,  WHITE_BRUSH},
    {"QUILPageWindowClass",           0x2008, sizeof(LONG_PTR),       true,  LTGRAY_BRUSH},
    {"QUILPixelDumpWindowClass",      0x0003, sizeof(LONG_PTR),       false, LTGRAY_BRUSH},
    {"QUILHistoWindowClass",          0x0003, sizeof(LONG_PTR),       false, -1},
    {"QUILLineProfileWindowClass",    0x0003, sizeof(LONG_PTR),       false, LTGRAY_BRUSH},
    {"QUILScannerWindowClass",        0x0003, sizeof(LONG_PTR),       false, LTGRAY_BRUSH},
};
// clang-format on

TEST(WindowClasses, AllTwelveAreRegisteredAtAttachAsTheTableSays) {
    for (const class_expectation& expected : every_class) {
        SCOPED_TRACE(expected.name);
        WNDCLASSA found{};
        ASSERT_TRUE(GetClassInfoA(module(), expected.name, &found));
        EXPECT_EQ(found.style, expected.style);
        EXPECT_EQ(found.cbClsExtra, 0);
        EXPECT_EQ(found.cbWndExtra, expected.extra_bytes);
        EXPECT_EQ(found.hCursor, LoadCursorA(nullptr, IDC_ARROW));
        EXPECT_EQ(found.hIcon != nullptr, expected.has_icon);
        EXPECT_EQ(found.hbrBackground,
                  expected.brush < 0 ? nullptr : static_cast<HBRUSH>(GetStockObject(expected.brush)));
    }
}

}  // namespace
