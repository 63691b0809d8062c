/*
 * Tabulates one channel of an image into a record kept with the window, then paints, zooms and
 * saves from that record without reading the pixels again. Creating the window, updating it and
 * picking another channel go through one counting step, which sets the counts, the largest count,
 * the scale and the strip palette together. The window procedure looks the record up for a message
 * and hands it to the menu, scroll, paint or palette code. The image is held as a handle and
 * looked up when needed, so the window can outlive it and then paints nothing.
 */
#include "gui/histogram_window.hpp"

#include <commdlg.h>

#include <algorithm>
#include <cstring>

#include "core/memory.hpp"
#include "display/win32/device_bitmaps.hpp"
#include "gui/window_frame.hpp"
#include "os/clipboard.hpp"
#include "os/file.hpp"
#include "quillmark/gui.h"

namespace qm {
namespace {

struct histogram_record {
    explicit histogram_record(mem_tag owner) : tag(owner) {}

    // Owns the record's memory: destroy frees the record through this tag.
    const mem_tag tag;
    HQUIL image = nullptr;
    uint32_t group = 0;
    HWND parent = nullptr;
    HWND window = nullptr;
    histogram_table counts{};
    // May be larger than the counts table, which marks an image that was not counted. Code that
    // indexes counts by entry has to check or clamp it first.
    uint32_t entry_count = 0;
    uint32_t largest = 0;
    // Derived from largest and zoom_step, so it has to be computed again when either of them
    // changes.
    uint32_t scale = 1;
    uint32_t channel = QM_CHANNEL_INTENSITY;
    int32_t zoom_step = 0;
    // Stays empty until a first count succeeds, so users test it before selecting it.
    gdi_object<HPALETTE> strip_palette;
};

histogram_record* record_of(HWND window) { return find_word_record<histogram_record>(window, gui_class::histogram); }

bool has_palette(const image_record& image) { return !image.pixels.palette().empty(); }

// An image with a palette gets one counter per palette entry, so 16 colours give 16 counters;
// without a palette the number is max_indexed_colors. The size is clamped before the cast, so a
// huge one cannot wrap round to a small number.
uint32_t entry_count_of(const image_record& image) {
    const size_t entries = image.pixels.palette().size();
    return entries != 0 ? static_cast<uint32_t>(std::min<size_t>(entries, UINT32_MAX)) : uint32_t{max_indexed_colors};
}

/// 256 steps from black to the channel's colour; grey for the intensity.
gdi_object<HPALETTE> channel_ramp(uint32_t channel) {
    const bool is_all = channel == QM_CHANNEL_INTENSITY;
    const bool has_red = is_all || channel == QM_CHANNEL_RED;
    const bool has_green = is_all || channel == QM_CHANNEL_GREEN;
    const bool has_blue = is_all || channel == QM_CHANNEL_BLUE;
    palette_table ramp{};
    for (uint32_t i = 0; i < ramp.size(); ++i) {
        const auto level = static_cast<uint8_t>(i);
        // The order is blue, green, red and a zero byte. For the red channel, entry 200 becomes
        // {0, 0, 200, 0}; for the intensity it is {200, 200, 200, 0}.
        ramp[i] = {has_blue ? level : uint8_t{0}, has_green ? level : uint8_t{0}, has_red ? level : uint8_t{0}, 0};
    }
    return OS_dspl_palette_create(ramp);
}

/// The colours under the bars. Indexed images and 16-bit grey show the colours that the display gives their values.
gdi_object<HPALETTE> strip_palette_for(image_record& image, uint32_t group, uint32_t channel) {
    const bool shows_display_colors =
        (channel == QM_CHANNEL_INTENSITY && has_palette(image)) || image.pixels.storage() == QM_STORAGE_GRAY16;
    if (!shows_display_colors) return channel_ramp(channel);

    Result<gdi_object<HPALETTE>> shown = dspl_palette_create({image, group});
    // A failed call and an empty palette are treated alike: both go on to the substitutes below.
    if (shown.ok() && shown.value()) return std::move(shown).value();
    // A true-colour screen has no display palette, and the index colours would then come from the system's default
    // one: the image's own palette, or the grey of 16-bit values, stands in.
    if (has_palette(image)) return OS_dspl_palette_create(image.pixels.palette());
    return channel_ramp(QM_CHANNEL_INTENSITY);
}

// Stores the image, the group and the entry count, and clears the old counts, before anything can
// fail, so a failed count leaves largest at 0. The channel is taken from the record, so callers
// set it first. An image with too many entries is a success with nothing counted.
Status histogram_compute(histogram_record& record, image_record& image, uint32_t group) {
    record.image = image.handle();
    record.group = group;
    record.entry_count = entry_count_of(image);
    std::ranges::fill(record.counts, 0);
    record.largest = 0;
    // Indexed images with more entries than counters (16-bit grey through a table) are not counted.
    if (record.entry_count > record.counts.size()) return {};

    // This is a view of the record's own table, so the counts land there directly.
    const QM_histogram counted(record.counts.data(), record.entry_count);
    QM_TRY(iQM_IP_histo_tabulate(image, counted, nullptr, 1, record.channel));

    record.strip_palette = strip_palette_for(image, group, record.channel);
    // The range has at least one element, because entry_count_of replaces an empty palette by
    // max_indexed_colors; the iterator can therefore be dereferenced.
    record.largest = *std::ranges::max_element(counted);
    record.scale = histogram_scale(record.largest, record.zoom_step);
    return {};
}

// An image that no longer exists is no error here: the old counts stay and nothing is repainted. A
// failed count is still repainted, unlike in histogram_update.
Status recompute_and_repaint(histogram_record& record) {
    image_record* image = find_image(record.image);
    if (!image) return {};
    const Status counted = histogram_compute(record, *image, record.group);
    repaint_now(record.window, true);
    return counted;
}

// The clamp keeps the span inside the table when the image has more entries than there are
// counters.
std::span<const uint32_t> counted_entries(const histogram_record& record) {
    return {record.counts.data(), std::min<size_t>(record.entry_count, record.counts.size())};
}

// The menu.

struct channel_choice {
    WORD command;
    uint32_t channel;
};
// Both run_command and prepare_menu walk this table, so a row here gives a channel its command,
// its check mark and its enabled state.
constexpr channel_choice channel_choices[] = {
    {histogram_show_red, QM_CHANNEL_RED},
    {histogram_show_green, QM_CHANNEL_GREEN},
    {histogram_show_blue, QM_CHANNEL_BLUE},
    {histogram_show_intensity, QM_CHANNEL_INTENSITY},
};

Status save_to_file(const histogram_record& record) {
    // Taken first: the window may be gone when the dialog ends.
    const std::string text = histogram_text(counted_entries(record));
    // The dialog reads this buffer as the suggested file name, so it has to start with a
    // terminator when there is none to suggest.
    char name[MAX_PATH] = {};
    OPENFILENAMEA dialog{};
    // The size of the structure that every version of the system takes.
    dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    dialog.hwndOwner = record.window;
    // The filter is a list of label and pattern pairs that ends with two zero characters; the
    // literal's own terminator is the second one.
    dialog.lpstrFilter = "Profile Data (*.dat)\0*.dat\0";
    dialog.lpstrFile = name;
    dialog.nMaxFile = sizeof name;
    dialog.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    // The result is zero both when the user cancels and when the dialog fails, so either ends as a
    // success with no file written.
    if (!GetSaveFileNameA(&dialog)) return {};

    // A file that the user chose to write over is kept until the new text is whole.
    switch (OS_file_write_whole(name, {reinterpret_cast<const uint8_t*>(text.data()), text.size()})) {
        case whole_write::done: return {};
        case whole_write::not_created: return fail(QM_ERR_FILE_OPEN);
        case whole_write::not_written: break;
    }
    return fail(QM_ERR_FILE_WRITE);
}

Status save_to_clipboard(const histogram_record& record) {
    // The text is ready before the clipboard is emptied, so that a copy without memory leaves what it held. There is
    // room for the longest count and its line feed, for every entry.
    constexpr size_t room_per_entry = 20;
    const std::span<const uint32_t> counts = counted_entries(record);
    const std::string text = histogram_text(counts);
    // A 32-bit count has at most 10 digits, which leaves 10 of the 20 bytes for the line end; 256
    // entries get 5120 bytes. Asking for at least one entry leaves room for the terminator when
    // the span is empty.
    std::optional<clipboard_block> block =
        clipboard_block::allocate(std::max<size_t>(counts.size(), 1) * room_per_entry);
    if (!block) return fail(QM_ERR_NO_MEMORY);
    // The extra byte copies the terminator, by which readers of CF_TEXT find the end.
    std::memcpy(block->data().data(), text.c_str(), text.size() + 1);

    const open_clipboard clipboard(record.window);
    // A clipboard that cannot be opened or emptied counts as a success, and the text is dropped.
    if (!clipboard.is_open() || !clipboard.empty()) return {};
    clipboard.set(CF_TEXT, *block);
    return {};
}

// A menu command has no caller to answer to, so the statuses are dropped. Picking the channel
// already shown does nothing, which saves a new count.
void run_command(histogram_record& record, WORD command) {
    if (command == histogram_save_to_file) return save_to_file(record).ignore();
    if (command == histogram_save_to_clipboard) return save_to_clipboard(record).ignore();
    for (const channel_choice& choice : channel_choices) {
        if (choice.command != command || choice.channel == record.channel) continue;
        // Set before the recount, because histogram_compute reads the channel from the record.
        record.channel = choice.channel;
        recompute_and_repaint(record).ignore();
    }
}

// Runs as the menu is about to open, so the marks are worked out from the current image and
// channel rather than kept up to date elsewhere.
void prepare_menu(histogram_record& record, HMENU menu) {
    const image_record* image = find_image(record.image);
    if (image) record.entry_count = entry_count_of(*image);
    const bool is_indexed = image && has_palette(*image);
    for (const channel_choice& choice : channel_choices) {
        CheckMenuItem(menu, choice.command,
                      MF_BYCOMMAND | (choice.channel == record.channel ? MF_CHECKED : MF_UNCHECKED));
        // The entries of an indexed image are counted by index, so the single colour channels are
        // greyed out for it.
        const bool is_enabled = choice.channel == QM_CHANNEL_INTENSITY || !is_indexed;
        EnableMenuItem(menu, choice.command, MF_BYCOMMAND | (is_enabled ? MF_ENABLED : MF_GRAYED));
    }
}

// Scrolling and painting.

void zoom(histogram_record& record, WPARAM request) {
    // The high word carries the thumb position and is read as a signed 16-bit number.
    record.zoom_step =
        histogram_zoom_step_after(record.zoom_step, LOWORD(request), static_cast<int16_t>(HIWORD(request)));
    // The largest count is still in the record, so zooming needs no new tabulation.
    record.scale = histogram_scale(record.largest, record.zoom_step);
    // Windows does not move the thumb by itself after a scroll message; without this call it would
    // spring back.
    SetScrollPos(record.window, SB_VERT, record.zoom_step, TRUE);
    repaint_now(record.window, true);
}

void paint_graph(const histogram_record& record, HDC context, const RECT& client) {
    const histogram_layout layout = histogram_layout_for(client.right, client.bottom);
    {
        const selected_object white(context, GetStockObject(WHITE_PEN));
        draw_line(context, layout.margin, layout.axis_top, layout.margin, layout.axis_bottom);
        draw_line(context, layout.axis_left, layout.baseline, layout.axis_right, layout.baseline);
    }

    // The PALETTEINDEX colours below are looked up in the palette selected into the context, so
    // this selection has to last through the loop.
    const selected_palette strip(context, record.strip_palette.get(), true);
    const selected_object black(context, GetStockObject(BLACK_PEN));
    // The colour marks below the bars, which end just before this row under the baseline.
    constexpr int32_t mark_end = 13;
    for_each_histogram_bar(layout.columns, record.entry_count, [&](int32_t column, uint32_t entry) {
        // The extra 1 keeps the first bar off the vertical axis: with a margin of 20, column 0 is
        // drawn at x = 21.
        const int32_t x = layout.margin + 1 + column;
        draw_line(context, x, histogram_bar_top(layout, record.counts[entry], record.scale), x, layout.baseline);
        // Declared before its selection, so it is destroyed after it; GDI does not delete a pen
        // that is still selected.
        const gdi_object<HPEN> mark(CreatePen(PS_SOLID, 1, PALETTEINDEX(entry)));
        const selected_object marking(context, mark.get());
        // With the baseline at row 200, the mark covers rows 201 to 212.
        draw_line(context, x, layout.baseline + 1, x, layout.baseline + mark_end);
    });
}

void paint(const histogram_record& record, HWND window) {
    // Opened before the checks below, because a WM_PAINT that leaves the update region invalid
    // would be sent again and again.
    const paint_scope painting(window);
    // The second test also keeps paint_graph from indexing past the counts table.
    if (!find_image(record.image) || record.entry_count > record.counts.size()) return;
    RECT client{};
    GetClientRect(window, &client);
    FillRect(painting, &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    paint_graph(record, painting, client);
}

/// Realises the strip palette in the background; tells whether that changed the system palette.
bool realize_strip_palette(const histogram_record& record) {
    if (!record.strip_palette) return false;
    const window_context context(record.window);
    const selected_palette strip(context, record.strip_palette.get(), true);
    // With no entry changed, the colours on screen still hold and no repaint is needed.
    if (strip.colors_changed() == 0) return false;
    InvalidateRect(record.window, nullptr, FALSE);
    return true;
}

// The window word is cleared first, so messages that follow WM_DESTROY find no record and get the
// default handling. The record is gone when this returns.
void destroy(HWND window, const histogram_record& record) {
    window_word_set(window, window_word::record, nullptr);
    mem_free_all(record.tag);
}

Status histogram_create(image_record& image, uint32_t group, HWND parent, const char* title,
                        const window_placement& placement, HWND* output) {
    // Cleared first, so a caller whose window could not be made reads null.
    write_optional(output, nullptr);
    histogram_record* record = QM_TRY(create_tool_window<histogram_record>({.id = gui_class::histogram,
                                                                            .title = title,
                                                                            .style = WS_OVERLAPPEDWINDOW | WS_VSCROLL,
                                                                            .placement = placement,
                                                                            .parent = parent}));
    record->parent = parent;

    // A failed count does not undo the window: it is still shown and handed out, and the caller
    // gets the error as the status.
    const Status counted = histogram_compute(*record, image, group);
    SetScrollRange(record->window, SB_VERT, 0, histogram_zoom_steps, FALSE);
    SetScrollPos(record->window, SB_VERT, 0, FALSE);
    ShowWindow(record->window, SW_SHOW);
    write_optional(output, record->window);
    return counted;
}

// A window without a histogram record gives no answer at all, which differs from an error status.
window_answer histogram_update(image_record& image, uint32_t group, HWND window) {
    histogram_record* record = record_of(window);
    if (!record) return std::nullopt;
    // Matches the menu, which offers no single colour channel for an image with a palette.
    if (has_palette(image)) record->channel = QM_CHANNEL_INTENSITY;
    const Status counted = histogram_compute(*record, image, group);
    if (counted.ok()) repaint_now(window, true);
    return counted;
}

}  // namespace

LRESULT CALLBACK histogram_window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    histogram_record* record = record_of(window);
    if (!record) return DefWindowProcA(window, message, w, l);
    switch (message) {
        case WM_COMMAND: run_command(*record, LOWORD(w)); return 0;
        case WM_INITMENU: prepare_menu(*record, reinterpret_cast<HMENU>(w)); return 0;
        case WM_VSCROLL: zoom(*record, w); return 0;
        case WM_PAINT: paint(*record, window); return 0;
        case WM_DESTROY: destroy(window, *record); return 0;
        case WM_QUERYNEWPALETTE: return realize_strip_palette(*record) ? 1 : 0;
        case WM_PALETTECHANGED:
            // Realising a palette can itself cause this message, so answering the window's own
            // would start a loop.
            if (reinterpret_cast<HWND>(w) != window) realize_strip_palette(*record);
            return 0;
        default: return DefWindowProcA(window, message, w, l);
    }
}

}  // namespace qm

QM_API int32_t QM_CALL QM_GUI_histogram_window_create(HQUIL image, uint32_t group, QM_HWND parent, const char* title,
                                                      int32_t x, int32_t y, int32_t width, int32_t height,
                                                      QM_HWND* window) {
    return qm::framed(image, [&](qm::image_record& record) {
        return qm::histogram_create(record, group, parent, title, {x, y, width, height}, window);
    });
}

QM_API int32_t QM_CALL QM_GUI_histogram_update(HQUIL image, uint32_t group, QM_HWND window) {
    return qm::framed_answer(image,
                             [&](qm::image_record& record) { return qm::histogram_update(record, group, window); });
}
