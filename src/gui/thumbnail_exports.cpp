// The exported functions of the thumbnail window, with the workers that need no more than the record.
#include "core/frame.hpp"
#include "gui/thumbnail_window.hpp"

namespace qm {
namespace {

constexpr DWORD default_style = WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL;

Status require_item(const thumbnail_record& record, int32_t index,
                    std::source_location where = std::source_location::current()) {
    return record.holds(index) ? Status() : fail(QM_ERR_PAGE_MISSING, index, 0, nullptr, where);
}

template <class Callback>
int32_t register_callback(QM_HWND window, registered<Callback> thumbnail_record::* slot, Callback function,
                          void* user) {
    return thumbnail_framed(window, [&](thumbnail_record& record) {
        record.*slot = {function, user};
        return Status();
    });
}

Status remove(thumbnail_record& record, int32_t index, int32_t count) {
    if (record.count() == 0 || !takes_changes(record)) return {};
    if (!record.holds(index) || count <= 0) return fail(QM_ERR_PAGE_MISSING, index, count);
    count = std::min(count, record.count() - index);
    // The Delete key of a caller's callback can come during a press or a preview, whose item may go.
    thumbnail_cancel_press(record);

    std::vector<uint64_t> leaving;
    for (int32_t k = index; k < index + count; ++k) leaving.push_back(record.items[k].identity);
    for (const uint64_t identity : leaving) {
        const std::optional<int32_t> at = thumbnail_find(record.items, identity);
        if (at && record.on_delete.function) record.on_delete.function(record.on_delete.user, record.window, *at);
        if (!takes_changes(record)) return {};
    }
    std::erase_if(record.items, [&](const thumbnail_item& item) {
        return std::ranges::find(leaving, item.identity) != leaving.end();
    });

    thumbnail_lay_out(record);
    if (record.count() > 0) {
        thumbnail_select(record, std::min(index, record.count() - 1));
        thumbnail_scroll_current_into_view(record);
    } else {
        record.current = 0;
    }
    thumbnail_invalidate_all(record, true);
    return {};
}

Status sort(thumbnail_record& record, QM_thumbnail_compare_callback compare, void* user) {
    // The comparison may run a caller's code, which may change the items; so the order is found on copies, and the
    // items present afterwards take it.
    std::vector<thumbnail_item> keys(record.items.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        keys[i].identity = record.items[i].identity;
        keys[i].file_name = record.items[i].file_name;
        keys[i].source = record.items[i].source;
    }
    if (compare) {
        thumbnail_sort(std::span(keys), [&](const thumbnail_item& a, const thumbnail_item& b) {
            return compare(user, record.window, a.file_name.c_str(), b.file_name.c_str(), &a.source, &b.source) >= 1;
        });
    } else {
        thumbnail_sort(std::span(keys), file_name_after);
    }
    if (record.is_closing) return {};

    thumbnail_items sorted;
    sorted.reserve(record.items.size());
    for (const thumbnail_item& key : keys) {
        if (const std::optional<int32_t> at = thumbnail_find(record.items, key.identity)) {
            sorted.push_back(std::move(record.items[*at]));
        }
    }
    for (thumbnail_item& item : record.items) {
        if (std::ranges::find(keys, item.identity, &thumbnail_item::identity) == keys.end())
            sorted.push_back(std::move(item));
    }
    record.items = std::move(sorted);
    thumbnail_invalidate_all(record, true);
    return {};
}

Status attribute_set(thumbnail_record& record, int32_t code, intptr_t value) {
    switch (code) {
        case QM_THUMBNAIL_TITLE_FONT: {
            // The window's own font goes; one that the caller gave before is the caller's again.
            if (!record.is_own_font) {
                [[maybe_unused]] const HFONT returned = record.title_font.release();
            }
            record.title_font.reset(reinterpret_cast<HFONT>(value));
            record.is_own_font = false;
            break;
        }
        case QM_THUMBNAIL_CURRENT: {
            const auto index = static_cast<int32_t>(value);
            QM_TRY(require_item(record, index));
            thumbnail_select(record, index);
            break;
        }
        case QM_THUMBNAIL_MULTIPLE_SELECTION:
            thumbnail_setting_set(record.settings, code, value);
            if (!record.settings.has_multiple_selection) {
                thumbnail_clear_selection(record.items);
                if (record.holds(record.current)) record.items[record.current].state |= selected_mark;
            }
            break;
        default: thumbnail_setting_set(record.settings, code, value); break;
    }
    if (record.count() > 0) {
        thumbnail_lay_out(record);
        InvalidateRect(record.window, nullptr, TRUE);
    }
    return {};
}

Status attribute_get(const thumbnail_record& record, int32_t code, void* value) {
    if (code == QM_THUMBNAIL_TITLE_FONT) return write_required(static_cast<HFONT*>(value), record.title_font.get());
    if (code == QM_THUMBNAIL_CURRENT) return write_required(static_cast<int32_t*>(value), record.current);
    if (!is_thumbnail_setting(code)) return {};
    QM_TRY(require(value));
    thumbnail_setting_get(record.settings, code, value);
    return {};
}

Status data_set(thumbnail_record& record, int32_t index, int32_t code, intptr_t data) {
    QM_TRY(require_item(record, index));
    thumbnail_item& item = record.items[index];
    switch (code) {
        case QM_THUMBNAIL_TITLE: {
            const auto* text = reinterpret_cast<const char*>(data);
            QM_TRY(require(text));
            item.title = std::string(text);
            thumbnail_invalidate_all(record, true);
            return {};
        }
        case QM_THUMBNAIL_CALLER_VALUE: item.caller_value = data; return {};
        default: return fail(QM_ERR_NOT_ALLOWED, code);
    }
}

Status data_get(const thumbnail_record& record, int32_t index, int32_t code, void* data) {
    QM_TRY(require_item(record, index));
    const thumbnail_item& item = record.items[index];
    switch (code) {
        case QM_THUMBNAIL_PAGE_COUNT: return write_required(static_cast<int32_t*>(data), item.page_count);
        case QM_THUMBNAIL_PAGE: return write_required(static_cast<int32_t*>(data), item.page);
        case QM_THUMBNAIL_FROM_FOLDER: return write_required(static_cast<int32_t*>(data), item.from_directory);
        case QM_THUMBNAIL_CALLER_VALUE: return write_required(static_cast<intptr_t*>(data), item.caller_value);
        case QM_THUMBNAIL_SOURCE_HEADER: return write_required(static_cast<bitmap_header*>(data), item.source);
        case QM_THUMBNAIL_FILE_NAME:
        case QM_THUMBNAIL_TITLE: {
            QM_TRY(require(data));
            const std::string_view title = item.title ? std::string_view(*item.title) : std::string_view();
            const std::string_view text = code == QM_THUMBNAIL_FILE_NAME ? std::string_view(item.file_name) : title;
            write_text(static_cast<char*>(data), thumbnail_text_size, text);
            return {};
        }
        default: return {};
    }
}

Status update(const thumbnail_record& record) {
    RECT area{};
    if (IsWindow(record.parent) && GetClientRect(record.parent, &area)) {
        SetWindowPos(record.window, nullptr, 0, 0, area.right, area.bottom, SWP_NOZORDER);
    }
    const window_context context(record.window);
    FillRect(context, &area, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    return {};
}

// A window that is closing takes no new items, and that is no failure.
Status file_append(thumbnail_record& record, const char* file_name) {
    return takes_changes(record) ? thumbnail_file_append(record, file_name) : Status();
}

Status memory_append(thumbnail_record& record, const void* data, uint32_t size, int32_t page) {
    return takes_changes(record) ? thumbnail_memory_append(record, data, size, page) : Status();
}

Status dir_append(thumbnail_record& record, const char* folder, const char* masks) {
    return takes_changes(record) ? thumbnail_dir_append(record, folder, masks) : Status();
}

Status highlight_icons(thumbnail_record& record, int32_t index) {
    QM_TRY(require_item(record, index));
    thumbnail_highlight_like(record.items, index);
    thumbnail_invalidate_all(record, true);
    return {};
}

Status iQM_GUI_thumbnail_state_get(const thumbnail_record& record, int32_t index, uint32_t mask, uint32_t* state) {
    QM_TRY(require_item(record, index));
    write_optional(state, record.items[index].state & mask);
    return {};
}

Status state_set(thumbnail_record& record, int32_t index, uint32_t mask, uint32_t state) {
    QM_TRY(require_item(record, index));
    uint32_t& word = record.items[index].state;
    word = (word & ~mask) | (state & mask);
    thumbnail_invalidate_all(record, false);
    return {};
}

/// The item under a point of the client area; the scroll position moves it onto the grid.
int32_t item_at(thumbnail_record& record, int32_t x, int32_t y) {
    const POINT scroll = thumbnail_scroll_position(record);
    return thumbnail_hit_test(record.geometry(), record.grid, record.count(), x + scroll.x, y + scroll.y);
}

}  // namespace

QM_API int32_t QM_CALL QM_GUI_thumbnail_window_create(QM_HWND parent, const char* title, int32_t x, int32_t y,
                                                      int32_t width, int32_t height, QM_HWND* window) {
    return framed(
        [&] { return thumbnail_window_create(parent, default_style, title, rect_xywh{x, y, width, height}, window); });
}

QM_API int32_t QM_CALL QM_GUI_thumbnail_window_create_ex(QM_HWND parent, uint32_t style, const char* title, int32_t x,
                                                         int32_t y, int32_t width, int32_t height, QM_HWND* window) {
    return framed(
        [&] { return thumbnail_window_create(parent, style, title, rect_xywh{x, y, width, height}, window); });
}

QM_API int32_t QM_CALL QM_GUI_thumbnail_update(QM_HWND window) { return thumbnail_framed(window, update); }

QM_API int32_t QM_CALL QM_GUI_thumbnail_file_append(QM_HWND window, const char* file_name) {
    return thumbnail_framed(window, [&](thumbnail_record& record) { return file_append(record, file_name); });
}

QM_API int32_t QM_CALL QM_GUI_thumbnail_memory_append(QM_HWND window, const void* data, uint32_t size, int32_t page) {
    return thumbnail_framed(window, [&](thumbnail_record& record) { return memory_append(record, data, size, page); });
}

QM_API int32_t QM_CALL QM_GUI_thumbnail_dir_append(QM_HWND window, const char* folder, const char* masks) {
    return thumbnail_framed(window, [&](thumbnail_record& record) { return dir_append(record, folder, masks); });
}

QM_API int32_t QM_CALL QM_GUI_thumbnail_remove(QM_HWND window, int32_t index, int32_t count) {
    return thumbnail_framed(window, [&](thumbnail_record& record) { return remove(record, index, count); });
}

QM_API int32_t QM_CALL QM_GUI_thumbnail_highlight_icons(QM_HWND window, int32_t index) {
    return thumbnail_framed(window, [&](thumbnail_record& record) { return highlight_icons(record, index); });
}

QM_API int32_t QM_CALL QM_GUI_thumbnail_state_get(QM_HWND window, int32_t index, uint32_t mask, uint32_t* state) {
    return thumbnail_framed(
        window, [&](thumbnail_record& record) { return iQM_GUI_thumbnail_state_get(record, index, mask, state); });
}

QM_API int32_t QM_CALL QM_GUI_thumbnail_state_set(QM_HWND window, int32_t index, uint32_t mask, uint32_t state) {
    return thumbnail_framed(window, [&](thumbnail_record& record) { return state_set(record, index, mask, state); });
}

QM_API int32_t QM_CALL QM_GUI_thumbnail_data_set(QM_HWND window, int32_t index, int32_t code, intptr_t data) {
    return thumbnail_framed(window, [&](thumbnail_record& record) { return data_set(record, index, code, data); });
}

QM_API int32_t QM_CALL QM_GUI_thumbnail_data_get(QM_HWND window, int32_t index, int32_t code, void* data) {
    return thumbnail_framed(window, [&](thumbnail_record& record) { return data_get(record, index, code, data); });
}

QM_API int32_t QM_CALL QM_GUI_thumbnail_hit_test(QM_HWND window, int32_t x, int32_t y, int32_t* index) {
    return thumbnail_framed(window,
                            [&](thumbnail_record& record) { return write_required(index, item_at(record, x, y)); });
}

QM_API int32_t QM_CALL QM_GUI_thumbnail_sort(QM_HWND window, QM_thumbnail_compare_callback compare, void* user) {
    return thumbnail_framed(window, [&](thumbnail_record& record) { return sort(record, compare, user); });
}

QM_API int32_t QM_CALL QM_GUI_thumbnail_attribute_set(QM_HWND window, int32_t code, intptr_t value) {
    return thumbnail_framed(window, [&](thumbnail_record& record) { return attribute_set(record, code, value); });
}

QM_API int32_t QM_CALL QM_GUI_thumbnail_attribute_get(QM_HWND window, int32_t code, void* value) {
    return thumbnail_framed(window, [&](thumbnail_record& record) { return attribute_get(record, code, value); });
}

QM_API int32_t QM_CALL QM_GUI_thumbnail_CB_register(QM_HWND window, QM_thumbnail_callback callback, void* user) {
    return register_callback(window, &thumbnail_record::on_open, callback, user);
}

QM_API int32_t QM_CALL QM_GUI_thumbnail_title_CB_register(QM_HWND window, QM_thumbnail_title_callback callback,
                                                          void* user) {
    return register_callback(window, &thumbnail_record::on_title, callback, user);
}

QM_API int32_t QM_CALL QM_GUI_thumbnail_mouse_CB_register(QM_HWND window, QM_thumbnail_mouse_callback callback,
                                                          void* user) {
    return register_callback(window, &thumbnail_record::on_mouse, callback, user);
}

QM_API int32_t QM_CALL QM_GUI_thumbnail_delete_CB_register(QM_HWND window, QM_thumbnail_delete_callback callback,
                                                           void* user) {
    return register_callback(window, &thumbnail_record::on_delete, callback, user);
}

QM_API int32_t QM_CALL QM_GUI_thumbnail_create_CB_register(QM_HWND window, QM_thumbnail_create_callback callback,
                                                           void* user) {
    return register_callback(window, &thumbnail_record::on_create, callback, user);
}

}  // namespace qm
