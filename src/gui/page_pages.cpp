// The pages of the page window: their thumbnails, insertion, removal, loading from files, and which one is active.
#include <algorithm>
#include <tuple>

#include "display/group_settings.hpp"
#include "display/win32/render.hpp"
#include "gui/page_drawing.hpp"
#include "gui/page_window.hpp"
#include "gui/strip_resources.hpp"
#include "gui/window_frame.hpp"
#include "image/image.hpp"
#include "os/file.hpp"
#include "pipeline/file_info.hpp"
#include "pipeline/load.hpp"

namespace qm {
namespace {

// The screen kind is a bitmap in the screen's colours; the drag picture has one bit per pixel,
// which start_drag colours through the text and background colours.
enum class thumbnail_kind { screen, drag_picture };

/// The settings under which a page's thumbnail is rendered: fitted to the thumbnail, with a white background around.
/// None can be refused but the window's own threshold, which is then left as the page had it.
void prepare_group(image_record& image, uint32_t group, page_thumbnail_size size, int32_t threshold) {
    dspl_antialias_set(image, group, {.method = QM_ANTIALIAS_GRAY, .threshold = threshold}).ignore();
    dspl_background_set(image, group,
                        {.mode = QM_BACKGROUND_UNDER | QM_BACKGROUND_AROUND, .fill = color{255, 255, 255}});
    dspl_dithering_set(image, group, QM_DISPLAY_DITHER_ALWAYS).ignore();
    dspl_layout_set(image, group, QM_LAYOUT_DRAWING_RECT, {.drawing_rect = {0, 0, size.width, size.height}}).ignore();
}

// Gives an empty object when a context or the bitmap cannot be made. A handle that finds no image
// still yields a bitmap, filled with light grey, so the page keeps its place in the strip.
gdi_object<HBITMAP> render_thumbnail(const page_window_record& record, HQUIL handle, thumbnail_kind kind) {
    const window_context screen(record.window);
    if (!screen) return {};
    const page_thumbnail_size size = record.size;
    image_record* image = find_image(handle);
    if (image) {
        dspl_layout_set(*image, record.group, QM_LAYOUT_DEVICE_RECT,
                        {.device_rect = {0, 0, size.width + 1, size.height + 1}})
            .ignore();
    }
    // Made from the window's context and not from a memory context, whose initial bitmap is
    // monochrome and would make this one monochrome too.
    gdi_object<HBITMAP> bitmap(kind == thumbnail_kind::screen ? CreateCompatibleBitmap(screen, size.width, size.height)
                                                              : CreateBitmap(size.width, size.height, 1, 1, nullptr));
    if (!bitmap) return {};
    const memory_context drawing(screen, bitmap.get());
    if (!drawing) return {};
    if (image) {
        prepare_group(*image, record.group, size, record.threshold);
        // A page that cannot be drawn keeps what the bitmap shows; its errors stay on the stack for the caller.
        dspl_image_render({*image, record.group, nullptr, drawing}).ignore();
    } else {
        const RECT all{0, 0, size.width, size.height};
        FillRect(drawing, &all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    }
    return bitmap;
}

/// The index of the entry that was made with this serial, which callbacks may have moved, or -1 once it has gone.
int32_t index_of(const page_window_record& record, uint64_t serial) {
    for (int32_t index = 0; index < record.count(); ++index) {
        if (record.pages[index].serial == serial) return index;
    }
    return -1;
}

/// The new page and those after it moved, with their titles: they are painted again without erasing.
void invalidate_from(const page_window_record& record, int32_t index) {
    const page_grid grid = record.grid();
    const POINT scroll = page_scroll_position(record.window);
    const pixel_box first = page_frame_area(page_cell(grid, index)).moved(-scroll.x, -scroll.y);
    // Products and sums are taken in 64 bits and then clamped, so a very long strip cannot wrap
    // round. Four columns of pitch 96 scrolled by 100 end at 284.
    const int32_t right = saturated<int32_t>(int64_t{grid.columns} * grid.size.column_pitch() - scroll.x);
    const int32_t row_bottom = saturated<int32_t>(int64_t{first.top} + grid.size.row_pitch() + 3);
    // Two rectangles cover the pages from index on: the rest of its own row, and the full width of
    // the rows below. Pages earlier in the row are not painted again.
    const RECT rest_of_row{first.left, first.top, right, row_bottom};
    const RECT rows_below{-scroll.x, saturated<int32_t>(int64_t{first.top} + grid.size.row_pitch()), right,
                          saturated<int32_t>(int64_t{grid.rows} * grid.size.row_pitch() + 3 - scroll.y)};
    InvalidateRect(record.window, &rest_of_row, FALSE);
    InvalidateRect(record.window, &rows_below, FALSE);
}

// Chooses whether insert_entry sets the resolution correction and the window's threshold on the
// image before rendering. Pages read by page_file_append are left alone; rendering sets its own
// group settings in both cases.
enum class page_settings { applied, left_alone };

Status insert_entry(page_window_record& record, HQUIL image, int32_t position, page_settings settings) {
    // Positions count from 1. A smaller one, or a window being destroyed, changes nothing and is
    // no error.
    if (position < 1 || record.is_destroying) return {};
    // A position past the end appends: with 3 pages, position 9 gives index 3.
    const int32_t index = std::min(position - 1, record.count());
    // A press or drag refers to pages by index, which the insertion would shift, so it ends first.
    page_input_cancel(record);

    // The serial names this entry for good. An index changes as pages move, and nothing here stops
    // the same image from being listed twice.
    page_entry entry{.image = image, .serial = record.next_serial++};
    if (image_record* shown = find_image(image); shown && settings == page_settings::applied) {
        dspl_resolution_correction_set(*shown, record.group, 1);
        // A refused threshold is reported and the page is inserted all the same.
        dspl_antialias_set(*shown, record.group, {.method = QM_ANTIALIAS_GRAY, .threshold = record.threshold}).ignore();
    }
    entry.thumbnail = render_thumbnail(record, image, thumbnail_kind::screen);
    entry.bitmap_width = record.size.width;
    entry.bitmap_height = record.size.height;
    record.pages.insert(record.pages.begin() + index, std::move(entry));

    const HWND window = record.window;
    // The layout must follow the new count before the page is activated and scrolled to, as both
    // work from cell positions.
    page_window_lay_out(window);
    page_activate(window, index + 1, false);
    // Scrolling repaints the whole window, so the narrower invalidation is needed only when the
    // page was in view already.
    if (!page_bring_into_view(window, index)) {
        invalidate_from(record, index);
        UpdateWindow(window);
    }
    return {};
}

}  // namespace

gdi_object<HBITMAP> page_drag_picture(const page_window_record& record, int32_t index) {
    return render_thumbnail(record, record.pages[index].image, thumbnail_kind::drag_picture);
}

void page_thumbnails_rebuild(HWND window, std::optional<int32_t> page) {
    page_window_record* record = find_page_record(window);
    if (!record || (page && !record->holds(*page))) return;
    // Page numbers start at 1 and the range is half open: page 2 gives index 1 alone, and no page
    // gives the whole list.
    const int32_t first = page ? *page - 1 : 0;
    const int32_t end = page ? *page : record->count();
    for (int32_t index = first; index < end; ++index) {
        page_entry& entry = record->pages[index];
        // The old bitmap is freed before the new one is made, so the two never exist together. If
        // rendering fails, the entry is left without a thumbnail.
        entry.thumbnail.reset();
        entry.thumbnail = render_thumbnail(*record, entry.image, thumbnail_kind::screen);
        entry.bitmap_width = record->size.width;
        entry.bitmap_height = record->size.height;
    }
    // A single new thumbnail moves no cell, so only a full rebuild lays the window out again.
    if (!page) page_window_lay_out(window);
    repaint_now(window, true);
}

Status page_insert(HWND window, HQUIL image, int32_t position) {
    page_window_record* record = find_page_record(window);
    return record ? insert_entry(*record, image, position, page_settings::applied) : Status{};
}

Status page_remove(HWND window, int32_t page) {
    page_window_record* record = find_page_record(window);
    if (!record || !record->holds(page)) return {};
    page_input_cancel(*record);

    page_entry& leaving = record->pages[page - 1];
    // Copied now, because the callback below may change the list and leave the reference dangling.
    const uint64_t serial = leaving.serial;
    const HQUIL image = leaving.image;
    const bool is_destroying = record->is_destroying;
    // The flag makes sure that on_delete hears of an entry once. If the callback removes the same
    // page itself, that inner call skips this block and erases the entry; the outer call then
    // finds no such serial and erases nothing more.
    if (!std::exchange(leaving.is_leaving, true)) {
        if (image_record* shown = find_image(image)) dspl_group_reset(*shown, record->group);
        if (const auto on_delete = record->on_delete; on_delete.function) {
            on_delete.function(on_delete.user, window, image, page, is_destroying);
            // The callback may have destroyed the window, so the record is looked up again before
            // any use.
            record = find_page_record(window);
        }
    }

    if (record) {
        if (const int32_t index = index_of(*record, serial); index >= 0) {
            record->pages.erase(record->pages.begin() + index);
            // Keeps the active index inside the shorter list: removing the last of 3 pages while
            // index 2 is active gives 1, and removing the only page gives -1.
            record->active = std::min(record->active, record->count() - 1);
            if (record->count() > 0) {
                if (const auto on_order = record->on_order; on_order.function) {
                    on_order.function(on_order.user, window);
                    record = find_page_record(window);
                }
                // The order callback, too, may have ended the window or begun its destruction;
                // laying out and scrolling are then skipped.
                if (record && !record->is_destroying) {
                    page_window_lay_out(window);
                    page_activate(window, record->active + 1, false);
                    page_bring_into_view(window, record->active);
                }
            } else if (!record->is_destroying) {
                page_window_lay_out(window);
            }
        }
    }
    // Reached also when the entry had gone already. A window that is gone or on its way out is not
    // repainted.
    if (IsWindow(window) && !(record && record->is_destroying)) repaint_now(window, true);
    return {};
}

Status page_file_append(HWND window, const char* name) {
    if (!find_page_record(window)) return {};
    // A failure here returns before the file is opened or the list touched.
    const int32_t pages = QM_TRY(iQM_page_count_get(named_file{name}));
    const owned_file file(OS_file_open(name, QM_ACCESS_READ));
    if (!file) return fail(QM_ERR_FILE_OPEN, 0, 0, name);

    const wait_cursor_scope waiting(window);
    // The first function loads a page from the file opened above, and the second lists the image
    // it is given. A page that cannot be listed does not stop the others.
    strip_pages_load(
        window, 1, pages, [&](int32_t page) { return iQM_load(file_at{file.get(), 0}, {.page = page}); },
        [&](owned_image image, int32_t) {
            // Looked up for every page, since listing the one before runs code that may end the
            // window; loading then stops.
            page_window_record* record = find_page_record(window);
            if (!record || record->is_destroying) return loading::stops;
            const HQUIL handle = image->handle();
            guarded([&] {
                return insert_entry(*record, handle, record->count() + 1, page_settings::left_alone);
            }).ignore();
            // Once listed, the image is the caller's, reached through the window, which tells of each page as it
            // ends; an image that no list took goes with the failure.
            record = find_page_record(window);
            const bool is_listed = !record || std::ranges::any_of(record->pages, [&](const page_entry& each) {
                return each.image == handle;
            });
            // Releasing gives up ownership without destroying the image. If it is not listed, the
            // image is destroyed when this function's parameter goes.
            if (is_listed) std::ignore = image.release();
            return loading::goes_on;
        });
    return {};
}

// The mouse and the moving keys pass false for tells, as they report a selection on release
// through tell_selected. A page number outside the list changes nothing.
void page_activate(HWND window, int32_t page, bool tells) {
    page_window_record* record = find_page_record(window);
    if (!record || !record->holds(page)) return;
    const int32_t previous = std::exchange(record->active, page - 1);
    {
        // This block ends before the callback, so no device context is held while the caller's
        // code runs.
        const document_context context(*record);
        // The previous index may be -1 or lie beyond a list that has shrunk, and when the page was
        // active already its title is drawn only once.
        if (previous >= 0 && previous < record->count() && previous != page - 1) {
            page_draw_title(context, *record, previous);
        }
        page_draw_title(context, *record, page - 1);
        if (tells) page_draw(context, *record, page - 1, false, std::nullopt);
    }
    if (tells) {
        if (const auto on_select = record->on_select; on_select.function) {
            on_select.function(on_select.user, window, record->pages[page - 1].image, page);
        }
    }
}

// True means that the window scrolled and was repainted in full, so the caller need not paint.
// False covers both a page in view already and an index outside the list.
bool page_bring_into_view(HWND window, int32_t index) {
    page_window_record* record = find_page_record(window);
    if (!record || index < 0 || index >= record->count()) return false;
    RECT client;
    GetClientRect(window, &client);
    const POINT scroll = page_scroll_position(window);
    // The cell is shifted into client coordinates for the comparison with the client height, while
    // the position that comes back is an absolute one for the bar.
    const pixel_box cell = page_cell(record->grid(), index).moved(-scroll.x, -scroll.y);
    const std::optional<int32_t> position = page_scroll_to_show(cell, client.bottom, scroll.y);
    if (!position) return false;
    // Moves only the bar. The contents follow through the repaint, which reads the new position.
    SetScrollPos(window, SB_VERT, *position, TRUE);
    repaint_now(window, true);
    return true;
}

}  // namespace qm
