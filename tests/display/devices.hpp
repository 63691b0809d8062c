// Device contexts and windows whose pixels can be read back.
#pragma once

#include <windows.h>

#include "display/pictures.hpp"

namespace qm::test {

/// The pixels of a context, in its present units.
inline pixel_grid capture(HDC source, int32_t width, int32_t height) {
    const BITMAPINFO format{{sizeof(BITMAPINFOHEADER), width, -height, 1, 32}};
    void* bits = nullptr;
    const HDC copy = CreateCompatibleDC(nullptr);
    const HBITMAP pixels = CreateDIBSection(copy, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(copy, pixels);
    BitBlt(copy, 0, 0, width, height, source, 0, 0, SRCCOPY);
    GdiFlush();
    pixel_grid result = picture(
        width, height, [&](int32_t x, int32_t y) { return static_cast<uint32_t*>(bits)[y * width + x] & white; });
    DeleteDC(copy);
    DeleteObject(pixels);
    return result;
}

inline void clear(HDC target) {
    const RECT everything{0, 0, 10'000, 10'000};
    SetDCBrushColor(target, RGB(unpainted >> 16, unpainted >> 8 & 0xFF, unpainted & 0xFF));
    FillRect(target, &everything, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

/// A memory context, which starts unpainted.
class canvas {
public:
    canvas(int32_t width, int32_t height) : width_(width), height_(height) {
        const BITMAPINFO format{{sizeof(BITMAPINFOHEADER), width, height, 1, 32}};
        bitmap_ = CreateDIBSection(context_, &format, DIB_RGB_COLORS, nullptr, nullptr, 0);
        SelectObject(context_, bitmap_);
        clear(context_);
    }
    canvas(const canvas&) = delete;
    canvas& operator=(const canvas&) = delete;
    ~canvas() {
        DeleteDC(context_);
        DeleteObject(bitmap_);
    }

    operator HDC() const { return context_; }
    pixel_grid shown() const { return capture(context_, width_, height_); }

    pixel_grid draw(HQUIL source) const {
        EXPECT_OK(QM_dspl_image_draw(source, 0, nullptr, context_, nullptr));
        return shown();
    }

private:
    int32_t width_;
    int32_t height_;
    HDC context_ = CreateCompatibleDC(nullptr);
    HBITMAP bitmap_;
};

/// A visible window without a frame, which starts unpainted and paints only when it is told to.
class window {
public:
    window(int32_t width, int32_t height) {
        const WNDCLASSA kind{.lpfnWndProc = DefWindowProcA, .lpszClassName = "display test"};
        RegisterClassA(&kind);
        handle_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kind.lpszClassName, "", WS_POPUP, 20, 20, width,
                                  height, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(handle_, SW_SHOWNOACTIVATE);
        for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&message);
        context_ = GetDC(handle_);
        clear(context_);
    }
    window(const window&) = delete;
    window& operator=(const window&) = delete;
    ~window() {
        ReleaseDC(handle_, context_);
        DestroyWindow(handle_);
    }

    operator HWND() const { return handle_; }
    HDC context() const { return context_; }

    RECT client() const {
        RECT area{};
        GetClientRect(handle_, &area);
        return area;
    }

    pixel_grid shown() const { return capture(context_, client().right, client().bottom); }

    pixel_grid draw(HQUIL source) const {
        EXPECT_OK(QM_dspl_image_draw(source, 0, handle_, context_, nullptr));
        ValidateRect(handle_, nullptr);
        return shown();
    }

    /// Draws only what is marked for repainting.
    pixel_grid repaint(HQUIL source) const {
        PAINTSTRUCT paint;
        EXPECT_OK(QM_dspl_image_draw(source, 0, handle_, BeginPaint(handle_, &paint), nullptr));
        EndPaint(handle_, &paint);
        return shown();
    }

private:
    HWND handle_;
    HDC context_;
};

/// Takes every GDI handle that the process can still get. Wine does not report how many are in use.
class all_gdi_handles {
public:
    all_gdi_handles() {
        while (const HBRUSH brush = CreateSolidBrush(0)) brushes_.push_back(brush);
    }
    all_gdi_handles(const all_gdi_handles&) = delete;
    all_gdi_handles& operator=(const all_gdi_handles&) = delete;
    ~all_gdi_handles() { std::ranges::for_each(brushes_, DeleteObject); }

    size_t count() const { return brushes_.size(); }

private:
    std::vector<HBRUSH> brushes_;
};

/// Runs `work` twice, since the system keeps some objects from their first use on.
inline void expect_no_gdi_leak(const std::function<void()>& work) {
    work();
    const size_t before = all_gdi_handles().count();
    work();
    EXPECT_EQ(all_gdi_handles().count(), before);
}

}  // namespace qm::test
