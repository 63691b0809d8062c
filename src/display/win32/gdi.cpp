/*
 * Ties changes of a device context to C++ scopes: a constructor makes the change and remembers
 * what was there, and a destructor puts it back. An owner whose change did not take effect holds a
 * null or a zero, which its destructor reads as nothing to undo. The drawing and query functions
 * are one-shot services that leave a context's colours and selected objects as they found them.
 */
#include "display/win32/gdi.hpp"

#include "display/device.hpp"

namespace qm {

selected_palette::selected_palette(HDC context, HPALETTE palette, bool is_background) : context_(context) {
    if (context && palette) previous_ = SelectPalette(context, palette, is_background);
    if (!previous_) return;
    const UINT changed = RealizePalette(context);
    // GDI_ERROR is the largest UINT, so without this test a failure would count as billions of
    // changed entries.
    colors_changed_ = changed == GDI_ERROR ? 0 : changed;
}

selected_palette::~selected_palette() {
    if (!previous_) return;
    // In the background, so that the colours just realised stay on the screen.
    SelectPalette(context_, previous_, TRUE);
    RealizePalette(context_);
}

device_units::device_units(HDC context) : saved_state(context) {
    SetMapMode(context, MM_TEXT);
    SetViewportOrgEx(context, 0, 0, nullptr);
    SetWindowOrgEx(context, 0, 0, nullptr);
}

// The bitmap is made for `like` and not for the new memory context, which starts with a monochrome
// bitmap and would pass that format on. Without `like` there is no bitmap, so the object converts
// to null. `own_bitmap_` is declared first and so is deleted last, after it has been deselected.
memory_context::memory_context(HDC like, int32_t width, int32_t height)
    : own_bitmap_(like ? CreateCompatibleBitmap(like, width, height) : nullptr),
      context_(CreateCompatibleDC(like)),
      selection_(context_.get(), own_bitmap_.get()) {
    PatBlt(*this, 0, 0, width, height, BLACKNESS);
}

memory_context::memory_context(HDC like, HBITMAP selected)
    : context_(CreateCompatibleDC(like)), selection_(context_.get(), selected) {}

bool OS_dc_is_printer(HDC context) { return context && GetDeviceCaps(context, TECHNOLOGY) == DT_RASPRINTER; }

int32_t OS_dc_bits_per_pixel_get(HDC context) {
    constexpr int32_t printer_bits = 24;
    if (OS_dc_is_printer(context)) return printer_bits;
    // The depth may be spread over planes: 4 planes of 1 bit make 4 bits.
    const auto bits_of = [](HDC device) { return GetDeviceCaps(device, BITSPIXEL) * GetDeviceCaps(device, PLANES); };
    const int32_t bits = context ? bits_of(context) : 0;
    return bits != 0 ? bits : bits_of(window_context(nullptr));
}

rect_xywh OS_client_rect_full_get(HWND window) { return OS_dspl_client_area_get(window, nullptr, scroll_bar_set{}); }

gdi_object<HPALETTE> OS_dspl_palette_create(const_palette_span entries) {
    constexpr WORD palette_version = 0x300;
    if (entries.empty()) return nullptr;
    entries = entries.first(std::min<size_t>(entries.size(), max_indexed_colors));

    // A LOGPALETTE with room for its entries.
    struct {
        // The members must follow the layout of LOGPALETTE, because the struct is passed through a
        // cast.
        WORD version;
        WORD count;
        std::array<PALETTEENTRY, max_indexed_colors> entries;
    } logical{palette_version, static_cast<WORD>(entries.size()), {}};
    std::ranges::transform(entries, logical.entries.begin(), [](const palette_entry& entry) {
        return PALETTEENTRY{entry.red, entry.green, entry.blue, 0};
    });
    return gdi_object<HPALETTE>(CreatePalette(reinterpret_cast<const LOGPALETTE*>(&logical)));
}

void OS_rect_fill(HDC context, const RECT& area, const background_settings& background) {
    const gdi_object<HBRUSH> brush(background.pattern ? CreatePatternBrush(background.pattern)
                                                      : CreateSolidBrush(to_COLORREF(background.fill)));
    if (!context || !brush) return;
    // A monochrome pattern takes the text colour for its 0 bits and the background colour for its
    // 1 bits.
    const COLORREF text_color = SetTextColor(context, to_COLORREF(background.foreground));
    const COLORREF back_color = SetBkColor(context, to_COLORREF(background.fill));
    FillRect(context, &area, brush.get());
    SetTextColor(context, text_color);
    SetBkColor(context, back_color);
}

void OS_frame_rect(HDC context, const RECT& area, color shade) {
    const gdi_object<HBRUSH> brush(CreateSolidBrush(to_COLORREF(shade)));
    if (context && brush) FrameRect(context, &area, brush.get());
}

void OS_ellipse_fill(HDC context, const RECT& area, color shade) {
    // PALETTERGB asks for the nearest entry of the context's palette, where a plain RGB value
    // could be dithered on a 256-colour device.
    const gdi_object<HBRUSH> brush(CreateSolidBrush(PALETTERGB(shade.red, shade.green, shade.blue)));
    const selected_object filling(context, brush.get());
    const selected_object outline(context, GetStockObject(NULL_PEN));
    if (context) Ellipse(context, area.left, area.top, area.right, area.bottom);
}

}  // namespace qm
