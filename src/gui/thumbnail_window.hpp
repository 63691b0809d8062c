// The record of a thumbnail window and the steps that its procedure, its loaders and its exports share.
//
// Callbacks may append or remove items or destroy the window while the library is in the middle of something. So the
// record is a fixed block with a vector of items, a step that calls back finds its items again by identity, and every
// entry (a message or an export) holds a record_use: the record outlives the window until the last entry returns, and
// `is_closing` tells whether the window went away meanwhile.
#pragma once

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include "display/win32/gdi.hpp"
#include "gui/classes.hpp"
#include "gui/thumbnail_items.hpp"
#include "gui/thumbnail_settings.hpp"
#include "gui/window_frame.hpp"
#include "quillmark/thumbnails.h"

namespace qm {

/// The buffers of file names and titles that pass between the window and its caller or the shell, with the
/// terminator: a full path of the system.
inline constexpr size_t thumbnail_text_size = MAX_PATH;

struct thumbnail_record {
    explicit thumbnail_record(mem_tag owner) : tag(owner) {}

    const mem_tag tag;  ///< of this record, which is freed with it
    HWND window = nullptr;
    HWND parent = nullptr;
    HWND popup = nullptr;  ///< while a preview is shown
    thumbnail_settings settings;
    int32_t current = 0;
    int32_t pressed = -1;
    thumbnail_grid grid;

    gdi_object<HFONT> title_font;  ///< deleted at the end, whoever made it
    bool is_own_font = true;
    gdi_object<HPALETTE> palette;

    registered<QM_thumbnail_callback> on_open;
    registered<QM_thumbnail_title_callback> on_title;
    registered<QM_thumbnail_mouse_callback> on_mouse;
    registered<QM_thumbnail_delete_callback> on_delete;
    registered<QM_thumbnail_create_callback> on_create;

    thumbnail_items items;
    uint64_t next_identity = 1;

    int32_t uses = 0;
    bool is_closing = false;  ///< the window is being or has been destroyed

    int32_t count() const { return static_cast<int32_t>(items.size()); }
    bool holds(int32_t index) const { return index >= 0 && index < count(); }
    const thumbnail_geometry& geometry() const { return settings.geometry; }
};

/// Keeps the record alive for the length of an entry; the last one frees a record whose window has gone.
class record_use : scope_bound {
public:
    explicit record_use(thumbnail_record& record) : record_(record) { ++record.uses; }
    ~record_use();

private:
    thumbnail_record& record_;
};

/// The record of a thumbnail window, or QM_ERR_WINDOW_HANDLE.
Result<thumbnail_record*> thumbnail_require(HWND window);

/// The frame of the exports: clears the stack, finds the record and holds it.
template <class Body>
int32_t thumbnail_framed(QM_HWND window, Body&& body) noexcept {
    return framed([&]() -> Status {
        thumbnail_record* record = QM_TRY(thumbnail_require(window));
        const record_use use(*record);
        return body(*record);
    });
}

/// For the workers that change the items: a closing window takes none.
inline bool takes_changes(const thumbnail_record& record) { return !record.is_closing; }

/// @name Window steps (thumbnail_window.cpp)
/// @{
LRESULT CALLBACK thumbnail_procedure(HWND window, UINT message, WPARAM w, LPARAM l);
Status thumbnail_window_create(HWND parent, DWORD style, const char* title, const rect_xywh& frame, HWND* made);

POINT thumbnail_scroll_position(const thumbnail_record& record);
/// A cell in client coordinates.
pixel_box thumbnail_client_cell(const thumbnail_record& record, int32_t index);
void thumbnail_lay_out(thumbnail_record& record);
void thumbnail_invalidate_item(const thumbnail_record& record, int32_t index, bool erases);
void thumbnail_invalidate_all(const thumbnail_record& record, bool erases);
/// Makes an item current and selected, and redraws the frames and titles of the old and the new current item.
void thumbnail_select(thumbnail_record& record, int32_t index);
/// Brings the current item into view vertically.
void thumbnail_scroll_current_into_view(thumbnail_record& record);
/// Ends a press or a preview, as before the items change under them.
void thumbnail_cancel_press(thumbnail_record& record);
/// @}

/// @name Painting (thumbnail_paint.cpp)
/// @{
void thumbnail_paint(thumbnail_record& record);
void thumbnail_erase(const thumbnail_record& record, HDC context);
/// Into a context whose origin is set to the scroll positions.
void thumbnail_draw_frame(const thumbnail_record& record, HDC context, int32_t index);
void thumbnail_draw_item(const thumbnail_record& record, HDC context, int32_t index, bool is_pressed,
                         const pixel_box* clip = nullptr);
void thumbnail_draw_title(const thumbnail_record& record, HDC context, int32_t index);
/// Draws straight into the window, for a change that needs no paint message.
void thumbnail_redraw_item(const thumbnail_record& record, int32_t index, bool is_pressed, bool with_frame_and_title);
LRESULT CALLBACK thumbnail_popup_procedure(HWND popup, UINT message, WPARAM w, LPARAM l);
/// @}

/// @name Input (thumbnail_input.cpp)
/// @{
void thumbnail_mouse(thumbnail_record& record, UINT message, WPARAM keys, LPARAM l);
void thumbnail_keyboard(thumbnail_record& record, UINT message, WPARAM key);
void thumbnail_scroll(thumbnail_record& record, int bar, WPARAM w);
/// @}

/// @name Loading (thumbnail_loading.cpp)
/// @{
Status thumbnail_file_append(thumbnail_record& record, const char* name);
Status thumbnail_memory_append(thumbnail_record& record, const void* data, uint32_t size, int32_t page);
Status thumbnail_dir_append(thumbnail_record& record, const char* folder, const char* masks);
void thumbnail_drop(thumbnail_record& record, HDROP drop);
/// @}

}  // namespace qm
