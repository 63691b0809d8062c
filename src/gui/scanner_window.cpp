// The scanner window's life, its menu and its exports. Its dialogs are in scanner_dialogs.cpp.
#include "gui/scanner_window.hpp"

#include <tuple>

#include "core/error_stack.hpp"
#include "core/frame.hpp"
#include "gui/page_window.hpp"
#include "gui/resources.hpp"
#include "gui/window_frame.hpp"
#include "image/image.hpp"
#include "quillmark/scan.h"
#include "scan/acquire.hpp"

namespace qm {
namespace {

constexpr const char* record_property = "SCANNER1";

void page_window_fill_client(const scanner_window_record& record) {
    RECT client{};
    GetClientRect(record.window, &client);
    MoveWindow(record.page_window, 0, 0, client.right, client.bottom, TRUE);
}

int32_t page_count(HWND page_window) {
    const page_window_record* pages = find_page_record(page_window);
    return pages ? pages->count() : 0;
}

/// One acquisition, appended to the page window. False when it gave no image. The output is emptied first, as the
/// acquisition deletes an image that it finds there. Each acquisition starts on a clear stack, as a caller's own
/// would, so that what is left on it afterwards is this one's story and the page window's.
bool acquire_page(HWND window) {
    scanner_window_record* record = find_scanner_record(window);
    if (!record) return false;
    HQUIL acquired = nullptr;
    iQM_error_clear();
    // A failure stays on the stack for the caller, and shows here as no image.
    guarded([&] { return scan_acquire(window, record->settings.use_interface != 0, &acquired); }).ignore();
    image_record* found = find_image(acquired);
    if (!found) return false;
    owned_image image(found);

    // The source's loop may have destroyed the window; an image that no page window took would be no one's.
    record = find_scanner_record(window);
    if (!record) return false;
    const HWND pages = record->page_window;
    const int32_t count = page_count(pages);
    page_insert(pages, acquired, count + 1).ignore();
    // Once the page window holds it, the image is the application's, reached through the delete callback.
    if (page_count(pages) > count) std::ignore = image.release();
    return true;
}

void pages_acquire(HWND window) {
    const scanner_window_record* record = find_scanner_record(window);
    if (!record) return;
    const int32_t pages = record->settings.pages;
    for (int32_t page = 0; page < pages; ++page) {
        if (!acquire_page(window)) return;
    }
}

/// The manager's dialog, on a clear stack as a caller's own would have it; what failed is left there for the caller.
void source_select(HWND window) {
    iQM_error_clear();
    guarded([&] { return scan_source_select(window); }).ignore();
}

void settings_after_dialog(HWND window, WORD dialog) {
    if (!scanner_dialog_run(window, dialog)) return;
    if (const scanner_window_record* record = find_scanner_record(window)) {
        scanner_settings_hand_over(record->settings).ignore();
    }
}

/// The pages go first, while the page window still tells the application of each; the images stay the application's.
void destroy(HWND window, scanner_window_record* record) {
    RemovePropA(window, record_property);
    const HWND pages = record->page_window;
    if (record->settings.remove_pages) {
        for (int32_t left = page_count(pages); left > 0; --left) page_remove(pages, 1).ignore();
    }
    if (IsWindow(pages)) DestroyWindow(pages);
    mem_free_all(record->tag);
}

LRESULT handle(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_CREATE: return 0;
        case WM_PAINT: {
            const paint_scope painting(window);
            return 0;
        }
        case WM_SIZE:
            if (const scanner_window_record* record = find_scanner_record(window)) {
                MoveWindow(record->page_window, 0, 0, LOWORD(l), HIWORD(l), FALSE);
            }
            return 0;
        case WM_INITMENU:
            if (const scanner_window_record* record = find_scanner_record(window)) {
                CheckMenuItem(reinterpret_cast<HMENU>(w), command_use_interface,
                              MF_BYCOMMAND | (record->settings.use_interface ? MF_CHECKED : MF_UNCHECKED));
            }
            return 0;
        case WM_COMMAND: scanner_command_run(window, LOWORD(w)); return 0;
        case WM_DESTROY:
            if (scanner_window_record* record = find_scanner_record(window)) destroy(window, record);
            return 0;
        default: return DefWindowProcA(window, message, w, l);
    }
}

}  // namespace

scanner_window_record* find_scanner_record(HWND window) {
    if (!is_window_of(window, gui_class::scanner)) return nullptr;
    auto* record = static_cast<scanner_window_record*>(GetPropA(window, record_property));
    return record && record->window == window ? record : nullptr;
}

LRESULT CALLBACK scanner_window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    return guarded(LRESULT{0}, [&] { return handle(window, message, w, l); });
}

void scanner_command_run(HWND window, WORD command) {
    scanner_window_record* record = find_scanner_record(window);
    if (!record) return;
    switch (command) {
        case command_select_source: source_select(window); break;
        case command_acquire_one: acquire_page(window); break;
        case command_acquire_pages: pages_acquire(window); break;
        case command_use_interface: record->settings.use_interface = record->settings.use_interface ? 0 : 1; break;
        case command_parameters: settings_after_dialog(window, scan_settings_dialog); break;
        case command_transfer: settings_after_dialog(window, scan_pages_dialog); break;
        default: break;
    }
}

Result<HWND> scanner_window_create(HWND parent, uint32_t group, DWORD style, const char* title, int32_t x, int32_t y,
                                   int32_t width, int32_t height) {
    scanner_window_record* record =
        QM_TRY(create_record_window<scanner_window_record>({.id = gui_class::scanner,
                                                            .title = title,
                                                            .style = style,
                                                            .placement = {x, y, width, height},
                                                            .parent = parent,
                                                            .sizes_client = false}));
    record->group = group;
    record->parent = parent;
    const HWND window = record->window;

    // Until the property holds the record, the window's destruction does not free it.
    const auto abandon = [&](Status failure) {
        DestroyWindow(window);
        mem_free_all(record->tag);
        return failure;
    };
    const error_mark mark;
    const Result<HWND> pages = page_window_create(window, group, WS_CHILD | WS_VISIBLE, nullptr, 0, 0, 0, 0);
    if (pages.failed()) {
        // What the page window met goes for the scanner window's own record, unless memory ran out: that stays first.
        if (pages.status().code() != QM_ERR_NO_MEMORY) mark.drop();
        return abandon(fail(QM_ERR_WINDOW_CREATE, 0));
    }
    record->page_window = pages.value();
    if (!SetPropA(window, record_property, record)) return abandon(fail(QM_ERR_NO_MEMORY));
    QM_TRY(fill_or_destroy(window, [&] {
        // A visible or child window had its first WM_SIZE before it had a record.
        page_window_fill_client(*record);
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
    }));
    return window;
}

Status scanner_attribute_set(HWND window, scanner_window_record& record, int32_t code, intptr_t value) {
    switch (code) {
        case QM_SCAN_WINDOW_FRAME: {
            const auto* frame = reinterpret_cast<const double*>(value);
            QM_TRY(require(frame));
            std::copy_n(frame, record.settings.frame.size(), record.settings.frame.begin());
            return scanner_settings_hand_over(record.settings);
        }
        case QM_SCAN_WINDOW_ACQUIRE_ONE: scanner_command_run(window, command_acquire_one); return {};
        case QM_SCAN_WINDOW_ACQUIRE_PAGES: scanner_command_run(window, command_acquire_pages); return {};
        case QM_SCAN_WINDOW_PARAMETERS: scanner_command_run(window, command_parameters); return {};
        case QM_SCAN_WINDOW_TRANSFER: scanner_command_run(window, command_transfer); return {};
        default: break;
    }
    if (scanner_attribute_store(record.settings, code, value) == attribute_outcome::handed_over) {
        return scanner_settings_hand_over(record.settings);
    }
    return {};
}

Status scanner_attribute_get(const scanner_window_record& record, int32_t code, void* value) {
    QM_TRY(require(value));
    if (code == QM_SCAN_WINDOW_PAGE_WINDOW) {
        *static_cast<QM_HWND*>(value) = record.page_window;
    } else if (code == QM_SCAN_WINDOW_FRAME) {
        std::copy(record.settings.frame.begin(), record.settings.frame.end(), static_cast<double*>(value));
    } else if (const std::optional<int32_t> number = scanner_attribute_read(record.settings, code)) {
        *static_cast<int32_t*>(value) = *number;
    }
    return {};
}

namespace {

bool is_known_code(int32_t code, bool is_set) {
    switch (code) {
        case QM_SCAN_WINDOW_PAGE_WINDOW: return !is_set;
        case QM_SCAN_WINDOW_FRAME: return true;
        case QM_SCAN_WINDOW_ACQUIRE_ONE:
        case QM_SCAN_WINDOW_ACQUIRE_PAGES:
        case QM_SCAN_WINDOW_PARAMETERS:
        case QM_SCAN_WINDOW_TRANSFER: return is_set;
        default: return scanner_attribute_read(scanner_settings{}, code).has_value();
    }
}

/// The frame of the attribute functions, which answer -1 without a record for a window or code they do not know.
template <class Body>
int32_t with_scanner(QM_HWND window, int32_t code, bool is_set, Body&& body) noexcept {
    iQM_error_clear();
    scanner_window_record* record = find_scanner_record(window);
    if (!record || !is_known_code(code, is_set)) return -1;
    return unframed([&] { return body(*record); });
}

Status iQM_GUI_scan_window_create(HWND parent, uint32_t group, DWORD style, const char* title, const rect_xywh& place,
                                  QM_HWND* window) {
    const HWND made =
        QM_TRY(scanner_window_create(parent, group, style, title, place.x, place.y, place.width, place.height));
    write_optional(window, made);
    return {};
}

}  // namespace

QM_API int32_t QM_CALL QM_GUI_scan_window_create(QM_HWND parent, uint32_t group, uint32_t style, const char* title,
                                                 int32_t x, int32_t y, int32_t width, int32_t height, QM_HWND* window) {
    return framed(
        [&] { return iQM_GUI_scan_window_create(parent, group, style, title, {x, y, width, height}, window); });
}

QM_API int32_t QM_CALL QM_GUI_scan_attribute_set(QM_HWND window, int32_t code, intptr_t value) {
    return with_scanner(window, code, true, [&](scanner_window_record& record) {
        return scanner_attribute_set(window, record, code, value);
    });
}

QM_API int32_t QM_CALL QM_GUI_scan_attribute_get(QM_HWND window, int32_t code, void* value) {
    return with_scanner(window, code, false, [&](const scanner_window_record& record) {
        return scanner_attribute_get(record, code, value);
    });
}

}  // namespace qm
