// An image window for the tests of the pan, magnifier, pixel-dump and line-profile windows: an application window that
// draws its image with the display functions, as any caller's window does.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

#include "core/error_stack.hpp"
#include "gui/subclass.hpp"
#include "quillmark/quillmark.h"
#include "support/desktop.hpp"
#include "support/images.hpp"

namespace qm::test {

/// Four quadrants of 24-bit colour: red top left, green top right, blue bottom left, white bottom right.
image quadrant_image(int32_t width, int32_t height);

/// A 32-bit output with a guard behind it, which shows how much an attribute get wrote.
struct word32 {
    int32_t value = 0;
    int32_t guard = 0x5A5A5A5A;

    bool has_32_bits() const { return guard == 0x5A5A5A5A; }
};

/// What the image window shows.
struct shown_image {
    HQUIL image = nullptr;
    uint32_t group = 0;
};
extern shown_image shown;

LRESULT CALLBACK image_window_procedure(HWND window, UINT message, WPARAM w, LPARAM l);

/// An image window of 300 x 200 showing a 600 x 400 image at its actual size, so that it scrolls both ways.
class ToolWindows : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Presses the button over the image window at (x, y) and hands the press to `start`, as an application does.
    void press_at(POINT point, desktop::button which = desktop::button::left);
    void move_to(POINT point);
    void release(desktop::button which = desktop::button::left);

    QM_scroll_state scroll() const;
    /// A screen point right of the image window, where a tool window does not cover it.
    static constexpr int32_t beside_x = 400, beside_y = 20;
    /// Whether nothing of a track remains on the image window.
    bool holds_no_track(const char* property) const;

    image picture = quadrant_image(600, 400);
    desktop::app_window host{300, 200, image_window_procedure};
    int32_t gdi_before = 0;
};

}  // namespace qm::test
