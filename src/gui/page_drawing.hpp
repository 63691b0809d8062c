// Drawing the page window's pages and titles into a context whose origin counts in document coordinates.
#pragma once

#include <windows.h>

#include <optional>

#include "gui/page_window.hpp"

namespace qm {

/// The window's client context, with its origin moved by the scroll positions.
class document_context : scope_bound {
public:
    explicit document_context(const page_window_record& record);

    operator HDC() const { return context_; }

private:
    window_context context_;
};

/// Draws a page's cell and margins, pressed or not, only inside `clip` when one is given.
void page_draw(HDC context, const page_window_record& record, int32_t index, bool is_pressed,
               const std::optional<pixel_box>& clip);

/// Draws the title under a page: its own text, or its number.
void page_draw_title(HDC context, const page_window_record& record, int32_t index);

}  // namespace qm
