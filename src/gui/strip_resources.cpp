#include "gui/strip_resources.hpp"

#include "gui/strip_windows.hpp"

namespace qm {

gdi_object<HPALETTE> strip_palette_create() { return OS_dspl_palette_create(strip_palette_entries()); }

gdi_object<HFONT> strip_title_font_create() {
    LOGFONTA description{};
    description.lfHeight = -10;
    description.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    return gdi_object<HFONT>(CreateFontIndirectA(&description));
}

}  // namespace qm
