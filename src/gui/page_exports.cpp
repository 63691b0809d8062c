// The exports of the page window. A window that is not a page window is ignored except where the header says.
#include "core/frame.hpp"
#include "gui/page_window.hpp"

namespace qm {
namespace {

// The body may return a Status or nothing; the type is tested at compile time, and a body without
// a result counts as success.
template <class Body>
Status on_record(QM_HWND window, Body& body) {
    page_window_record* record = find_page_record(window);
    // Without a record the body is never run and the call succeeds, so outputs that the body would
    // write keep their old values.
    if (!record) return {};
    if constexpr (std::is_void_v<std::invoke_result_t<Body, page_window_record&>>) {
        body(*record);
        return {};
    } else {
        return body(*record);
    }
}

/// The usual frame, for a body that needs the window's record and is skipped without one.
template <class Body>
int32_t with_record(QM_HWND window, Body&& body) noexcept {
    return framed([&] { return on_record(window, body); });
}

// The member pointer selects the record's slot and ties it to the callback's type. Function and
// user pointer are replaced together, so a later registration leaves nothing of the earlier one in
// the slot.
template <class Callback>
int32_t register_callback(QM_HWND window, registered<Callback> page_window_record::* slot, Callback function,
                          void* user) {
    return with_record(window, [&](page_window_record& record) { record.*slot = {function, user}; });
}

/// Makes the window, and gives it to the caller only when it is whole.

Status page_window_hand_out(HWND parent, uint32_t group, DWORD style, const char* title, int32_t x, int32_t y,
                            int32_t width, int32_t height, HWND* window) {
    const HWND made = QM_TRY(page_window_create(parent, group, style, title, x, y, width, height));
    write_optional(window, made);
    return {};
}

void document_set(HWND window, page_window_record& record, uint32_t group) {
    // The group has to be in the record before the rebuild, which is handed only the window and no
    // page.
    record.group = group;
    page_thumbnails_rebuild(window, std::nullopt);
}

// Pages are counted from 1 here and by page_activate, while page_bring_into_view takes an index
// from 0: page 3 is activated as 3 and scrolled to as 2. A page that the record does not hold
// changes nothing.
void focus_page(HWND window, const page_window_record& record, int32_t page, int32_t scroll) {
    if (!record.holds(page)) return;
    page_activate(window, page, false);
    if (scroll) page_bring_into_view(window, page - 1);
}

// The size is stored as given, without a range check; the grid's pitches are kept at 1 or more by
// the geometry, whatever the size. It must be stored before the rebuild, which does not receive it
// as an argument.
void thumbnail_size_set(HWND window, page_window_record& record, page_thumbnail_size size) {
    record.size = size;
    page_thumbnails_rebuild(window, std::nullopt);
}

Status iQM_GUI_page_thumbnail_size_get(const page_window_record& record, int32_t* width, int32_t* height) {
    write_optional(width, record.size.width);
    write_optional(height, record.size.height);
    return {};
}

/// Null handles for a window that is not a page window or a page it does not hold.
Status iQM_GUI_page_thumbnail_get(HWND window, int32_t page, QM_HBITMAP* bitmap, QM_HPALETTE* palette) {
    const page_window_record* record = find_page_record(window);
    // The record is tested first, so holds() is never reached through a null pointer, and it
    // guards the index page - 1 below.
    const bool holds = record && record->holds(page);
    write_optional(bitmap, holds ? record->pages[page - 1].thumbnail.get() : nullptr);
    // The palette belongs to the record and is the same for each page. Both handles stay in use by
    // the record, as page_draw selects them again at the next paint.
    write_optional(palette, holds ? record->palette.get() : nullptr);
    return {};
}

// Null stands both for a window without a record and for a page out of range; page 1 is the first
// entry, pages[0].
HQUIL image_of(HWND window, int32_t page) {
    const page_window_record* record = find_page_record(window);
    return record && record->holds(page) ? record->pages[page - 1].image : nullptr;
}

int32_t page_count_of(HWND window) {
    const page_window_record* record = find_page_record(window);
    return record ? record->count() : 0;
}

// The record keeps the active page as an index from 0, so index 2 is reported as page 3, and 0 is
// left free to mean that there is no page window.
int32_t active_page_of(HWND window) {
    const page_window_record* record = find_page_record(window);
    return record ? record->active + 1 : 0;
}

Status attribute_set(HWND window, int32_t code, intptr_t value) {
    // Unlike the lookups above, this one hands an error back to the caller when the window has no
    // page record.
    page_window_record* record = QM_TRY(require_word_record<page_window_record>(window, gui_class::page));
    switch (code) {
        // The one integer parameter serves all codes: here it carries a window handle, in the
        // other two cases it is narrowed to 32 bits. An unknown code changes nothing and still
        // succeeds.
        case QM_PAGE_PALETTE_WINDOW: record->palette_window = reinterpret_cast<HWND>(value); break;
        case QM_PAGE_DRAGGING: record->drags_pages = static_cast<int32_t>(value); break;
        case QM_PAGE_THRESHOLD: record->threshold = static_cast<int32_t>(value); break;
        default: break;
    }
    return {};
}

/// An unknown code asks for nothing, so it needs no output either.
Status attribute_get(HWND window, int32_t code, void* value) {
    const page_window_record* record = QM_TRY(require_word_record<page_window_record>(window, gui_class::page));
    // The test relies on the palette window having the lowest code and the threshold the highest;
    // a new code outside that range would be dropped here before it reached the switch.
    if (code < QM_PAGE_PALETTE_WINDOW || code > QM_PAGE_THRESHOLD) return {};
    QM_TRY(require(value));
    switch (code) {
        // The code decides how much is written through the untyped pointer: a whole handle here,
        // which is 8 bytes in a 64-bit process, but 4 bytes for the other two. The caller's
        // variable must match.
        case QM_PAGE_PALETTE_WINDOW: *static_cast<HWND*>(value) = record->palette_window; break;
        case QM_PAGE_DRAGGING: *static_cast<int32_t*>(value) = record->drags_pages; break;
        case QM_PAGE_THRESHOLD: *static_cast<int32_t*>(value) = record->threshold; break;
        default: break;
    }
    return {};
}

/// The page under a point, counted from 1; 0 for none.
int32_t page_hit(HWND window, const QM_point* point) {
    const page_window_record* record = find_page_record(window);
    // A null point gives 0 like a miss, and adding 1 turns the index -1 for no page into 0.
    return record && point ? page_at_point(*record, {point->x, point->y}) + 1 : 0;
}

void title_set(HWND window, int32_t page, const char* text) {
    page_window_record* record = find_page_record(window);
    if (!record || !record->holds(page)) return;
    // Only the stored title changes and no repaint is asked for here, so the new text appears when
    // the title is next drawn.
    std::optional<std::string>& title = record->pages[page - 1].title;
    if (text) {
        title = text;
    } else {
        // With no title stored, page_draw_title falls back to the page's number.
        title.reset();
    }
}

}  // namespace

// The style is fixed to an overlapped window with both scroll bars; the variant below takes the
// caller's style as it is and adds nothing to it.
QM_API int32_t QM_CALL QM_GUI_page_window_create(QM_HWND parent, uint32_t group, const char* title, int32_t x,
                                                 int32_t y, int32_t width, int32_t height, QM_HWND* window) {
    return framed([&] {
        return page_window_hand_out(parent, group, WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL, title, x, y, width,
                                    height, window);
    });
}

QM_API int32_t QM_CALL QM_GUI_page_window_create_ex(QM_HWND parent, uint32_t group, uint32_t style, const char* title,
                                                    int32_t x, int32_t y, int32_t width, int32_t height,
                                                    QM_HWND* window) {
    return framed([&] { return page_window_hand_out(parent, group, style, title, x, y, width, height, window); });
}

QM_API int32_t QM_CALL QM_GUI_page_update(QM_HWND window) {
    return framed([&] { return page_window_fit_parent(window); });
}

QM_API int32_t QM_CALL QM_GUI_page_document_update(QM_HWND window, uint32_t group) {
    return with_record(window, [&](page_window_record& record) { document_set(window, record, group); });
}

// Rebuilds with a page given and leaves the record's group alone, whereas the document update
// stores a new group and names no page.
QM_API int32_t QM_CALL QM_GUI_page_document_refresh(QM_HWND window, int32_t page) {
    return with_record(window, [&](page_window_record&) { page_thumbnails_rebuild(window, page); });
}

QM_API int32_t QM_CALL QM_GUI_page_focus_set(QM_HWND window, int32_t page, int32_t scroll) {
    return with_record(window, [&](page_window_record& record) { focus_page(window, record, page, scroll); });
}

QM_API int32_t QM_CALL QM_GUI_page_thumbnail_size_set(QM_HWND window, int32_t width, int32_t height) {
    return with_record(window,
                       [&](page_window_record& record) { thumbnail_size_set(window, record, {width, height}); });
}

// For a window that is not a page window the two outputs are left as they were, because the body
// that writes them is skipped.
QM_API int32_t QM_CALL QM_GUI_page_thumbnail_size_get(QM_HWND window, int32_t* width, int32_t* height) {
    return with_record(
        window, [&](page_window_record& record) { return iQM_GUI_page_thumbnail_size_get(record, width, height); });
}

QM_API int32_t QM_CALL QM_GUI_page_thumbnail_get(QM_HWND window, int32_t page, QM_HBITMAP* bitmap,
                                                 QM_HPALETTE* palette) {
    return framed([&] { return iQM_GUI_page_thumbnail_get(window, page, bitmap, palette); });
}

QM_API int32_t QM_CALL QM_GUI_page_handle_get(QM_HWND window, int32_t page, HQUIL* image) {
    return framed([&] { write_optional(image, image_of(window, page)); });
}

// The output is written for a window that is not a page window too, with a count of 0, since the
// lookup happens inside page_count_of and not around the body.
QM_API int32_t QM_CALL QM_GUI_page_count_get(QM_HWND window, int32_t* count) {
    return framed([&] { write_optional(count, page_count_of(window)); });
}

QM_API int32_t QM_CALL QM_GUI_page_remove(QM_HWND window, int32_t page) {
    return framed([&] { return page_remove(window, page); });
}

QM_API int32_t QM_CALL QM_GUI_page_insert(QM_HWND window, HQUIL image, int32_t position) {
    return framed([&] { return page_insert(window, image, position); });
}

QM_API int32_t QM_CALL QM_GUI_page_file_append(QM_HWND window, const char* name) {
    return framed([&] { return page_file_append(window, name); });
}

QM_API int32_t QM_CALL QM_GUI_page_order_CB_register(QM_HWND window, QM_page_order_callback callback, void* user) {
    return register_callback(window, &page_window_record::on_order, callback, user);
}

QM_API int32_t QM_CALL QM_GUI_page_select_CB_register(QM_HWND window, QM_page_select_callback callback, void* user) {
    return register_callback(window, &page_window_record::on_select, callback, user);
}

QM_API int32_t QM_CALL QM_GUI_page_delete_CB_register(QM_HWND window, QM_page_delete_callback callback, void* user) {
    return register_callback(window, &page_window_record::on_delete, callback, user);
}

// The page goes to page_activate without a check here and with true as the last argument, where
// setting the focus checks it first and passes false.
QM_API int32_t QM_CALL QM_GUI_page_active_set(QM_HWND window, int32_t page) {
    return framed([&] { page_activate(window, page, true); });
}

QM_API int32_t QM_CALL QM_GUI_page_active_get(QM_HWND window, int32_t* page) {
    return framed([&] { write_optional(page, active_page_of(window)); });
}

QM_API int32_t QM_CALL QM_GUI_page_attribute_set(QM_HWND window, int32_t code, intptr_t value) {
    return framed([&] { return attribute_set(window, code, value); });
}

QM_API int32_t QM_CALL QM_GUI_page_attribute_get(QM_HWND window, int32_t code, void* value) {
    return framed([&] { return attribute_get(window, code, value); });
}

QM_API int32_t QM_CALL QM_GUI_page_hit_test(QM_HWND window, const QM_point* point, int32_t* page) {
    return unframed([&] { write_optional(page, page_hit(window, point)); });
}

QM_API int32_t QM_CALL QM_GUI_page_title_set(QM_HWND window, int32_t page, const char* text) {
    return unframed([&] { title_set(window, page, text); });
}

}  // namespace qm
