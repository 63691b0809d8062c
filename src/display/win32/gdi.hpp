// Owners of GDI objects and of changes to a device context, and the small services built on them. All of them take a
// null handle, and then do nothing.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

#include "display/groups.hpp"
#include "os/win32/handles.hpp"

namespace qm {

inline RECT to_RECT(const rect_xywh& area) {
    return {area.x, area.y, saturated<int32_t>(int64_t{area.x} + area.width),
            saturated<int32_t>(int64_t{area.y} + area.height)};
}

constexpr COLORREF to_COLORREF(color value) { return RGB(value.red, value.green, value.blue); }

/// `gdi_object<HBRUSH> brush(CreateSolidBrush(...));`
template <class Handle>
using gdi_object = system_owned<Handle, DeleteObject>;

/// The base of owners that are bound to their scope.
class scope_bound {
public:
    scope_bound(const scope_bound&) = delete;
    scope_bound& operator=(const scope_bound&) = delete;

protected:
    scope_bound() = default;
    ~scope_bound() = default;
};

/// The context that a caller gave, or else that of a window's client area, or with no window the screen's.
class window_context : scope_bound {
public:
    explicit window_context(HWND window, HDC given = nullptr)
        : window_(window), context_(given ? given : GetDC(window)), is_owned_(!given) {}
    ~window_context() {
        if (is_owned_ && context_) ReleaseDC(window_, context_);
    }

    operator HDC() const { return context_; }

private:
    HWND window_;
    HDC context_;
    bool is_owned_;
};

/// Keeps a brush, pen, font or bitmap selected. The object must outlive it.
class selected_object : scope_bound {
public:
    selected_object(HDC context, HGDIOBJ object)
        : context_(context), previous_(context && object ? SelectObject(context, object) : nullptr) {}
    ~selected_object() {
        if (previous_) SelectObject(context_, previous_);
    }

    bool is_selected() const { return previous_ != nullptr; }

private:
    HDC context_;
    HGDIOBJ previous_;
};

/// Keeps a palette selected and realised. The palette must outlive it.
class selected_palette : scope_bound {
public:
    selected_palette(HDC context, HPALETTE palette, bool is_background = false);
    ~selected_palette();

    /// The entries of the system palette that realising it changed.
    uint32_t colors_changed() const { return colors_changed_; }

private:
    HDC context_;
    HPALETTE previous_ = nullptr;
    uint32_t colors_changed_ = 0;
};

/// Puts all of a context's state back at the end of its scope.
class saved_state : scope_bound {
public:
    explicit saved_state(HDC context) : context_(context), level_(SaveDC(context)) {}
    ~saved_state() {
        if (level_ != 0) RestoreDC(context_, level_);
    }

private:
    HDC context_;
    int level_;
};

/// The same, and until then the context counts in device pixels.
class device_units : saved_state {
public:
    explicit device_units(HDC context);
};

/// A memory context with a bitmap selected. It converts to a null context when the system refused either.
class memory_context : scope_bound {
public:
    /// With a black bitmap of its own, in the colour format of `like`.
    memory_context(HDC like, int32_t width, int32_t height);

    /// With a bitmap that stays the caller's.
    memory_context(HDC like, HBITMAP selected);

    operator HDC() const { return selection_.is_selected() ? context_.get() : nullptr; }

private:
    gdi_object<HBITMAP> own_bitmap_;
    owned_context context_;
    selected_object selection_;
};

bool OS_dc_is_printer(HDC context);

/// 24 for a printer, and the screen's without a context.
int32_t OS_dc_bits_per_pixel_get(HDC context);

/// The client area as it would be without scroll bars.
rect_xywh OS_client_rect_full_get(HWND window);

/// Null without entries, or when the system refuses. At most 256 entries are taken.
gdi_object<HPALETTE> OS_dspl_palette_create(const_palette_span entries);

/// Fills with the pattern, or with none the colour, in the context's own units.
void OS_rect_fill(HDC context, const RECT& area, const background_settings& background);

/// A frame of one pixel just inside the rectangle.
void OS_frame_rect(HDC context, const RECT& area, color shade);

/// Without an outline.
void OS_ellipse_fill(HDC context, const RECT& area, color shade);

}  // namespace qm
