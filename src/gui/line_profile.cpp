/*
 * Draws a graph of the channel values along a line between two points of an image window, and lets
 * a drag with the left button move the end of that line. The record bound to the graph window
 * holds both ends, the channels and the style. The track changes the end and invalidates the
 * graph; the next WM_PAINT turns the ends into image pixels, samples them and fills the bars that
 * profile_bars lays out. The line itself is drawn by inversion, so whatever changes the ends or
 * the line's visibility during a track must first invert the line as it stands.
 */
#include "gui/line_profile.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "gui/line_profile_plot.hpp"
#include "gui/reading_window.hpp"
#include "image/image.hpp"
#include "image/pixel_row.hpp"
#include "process/access/lines.hpp"
#include "quillmark/gui.h"

namespace qm {
namespace {

constexpr char track_property[] = "PROFILE1";
constexpr COLORREF graph_background = light_grey;
constexpr int32_t graph_margin = 10;
constexpr uint32_t default_channels = QM_CHANNEL_RED | QM_CHANNEL_GREEN | QM_CHANNEL_BLUE;
constexpr uint32_t default_style = QM_PROFILE_SHOW_POINTS | QM_PROFILE_SHOW_LINE | QM_PROFILE_BANDS;

// Both ends are client coordinates of the image window, not image pixels. image_ends converts them
// anew for each plot, so the same two points can name other pixels once another image or group is
// set.
struct profile_record : reading_record {
    using reading_record::reading_record;

    POINT start{};
    POINT end{};
    uint32_t channels = default_channels;
    uint32_t style = default_style;
};

// Keeps the point on a pixel of the placed image: with x 10 and width 100, x stays within 10 to
// 109. An empty rectangle has to return early, because std::clamp is undefined when the upper
// bound lies below the lower one.
POINT clamped_into(POINT point, const rect_xywh& placed) {
    if (rect_is_empty(placed)) return point;
    return {std::clamp<LONG>(point.x, placed.x, placed.x + placed.width - 1),
            std::clamp<LONG>(point.y, placed.y, placed.y + placed.height - 1)};
}

/// The inverting line on the image window; drawn twice it is gone.
void invert_line(HDC context, POINT from, POINT to) {
    // R2_NOT inverts what is on the screen whatever the pen's colour, so a second call restores
    // the pixels if it gets exactly the same ends.
    const mix_mode_scope inverting(context, R2_NOT);
    draw_line(context, from.x, from.y, to.x, to.y);
}

std::array<QM_point, 2> image_ends(const profile_record& record) {
    return {image_pixel_under(record.image, record.group, record.image_window, record.start),
            image_pixel_under(record.image, record.group, record.image_window, record.end)};
}

/// The pixels along the line, as blue, green and red. Depths that lines cannot be read from give none.
std::vector<profile_sample> line_samples(const image_record& image, const std::array<QM_point, 2>& ends,
                                         int64_t budget) {
    const bitmap& pixels = image.pixels;
    if (pixels.bits() == 16 || pixels.is_empty()) return {};
    const int32_t bytes = unpacked_pixel_size(pixels.bits());
    // The budget counts pixels, the buffer bytes: 102 pixels of 3 bytes take 306. The size handed
    // to the reader is capped because its parameter is a 32-bit number.
    std::vector<uint8_t> read(static_cast<size_t>(budget) * bytes);
    const Result<int32_t> count = iQM_DIB_line_get(pixels, ends[0].x, ends[0].y, ends[1].x, ends[1].y, read.data(),
                                                   static_cast<int32_t>(std::min<int64_t>(read.size(), INT32_MAX)));
    if (count.failed()) return {};

    // The count is in pixels, so sample i starts at byte i * bytes of the buffer.
    std::vector<profile_sample> samples(static_cast<size_t>(count.value()));
    const const_palette_span palette = index_palette(image);
    for (size_t i = 0; i < samples.size(); ++i) {
        const uint8_t* pixel = &read[i * bytes];
        if (bytes == 1) {
            // One-byte pixels are palette indices. An index beyond the palette is read as a gray
            // level, so 20 with a palette of 16 entries gives gray_entry(20) instead of reading
            // past the end.
            const palette_entry entry = pixel[0] < palette.size() ? palette[pixel[0]] : gray_entry(pixel[0]);
            samples[i] = {entry.blue, entry.green, entry.red};
        } else if (bytes >= 3) {
            // The bytes lie as blue, green, red; a fourth byte is left out.
            samples[i] = {pixel[0], pixel[1], pixel[2]};
        }
    }
    return samples;
}

void write_ends(HDC context, HFONT font, const RECT& graph, const std::array<QM_point, 2>& ends) {
    const selected_object selected(context, font);
    SetBkColor(context, graph_background);
    // The longest text, two values of -2147483648, takes 26 characters and the terminator, so 32
    // are enough.
    std::array<char, 32> text{};
    SetTextAlign(context, TA_LEFT | TA_TOP);
    std::snprintf(text.data(), text.size(), "(%d, %d)", ends[0].x, ends[0].y);
    TextOutA(context, graph.left, graph.bottom + 1, text.data(), lstrlenA(text.data()));
    // With right alignment the given x is the text's right edge, so the second pair of coordinates
    // ends flush with the graph.
    SetTextAlign(context, TA_RIGHT | TA_TOP);
    std::snprintf(text.data(), text.size(), "(%d, %d)", ends[1].x, ends[1].y);
    TextOutA(context, graph.right, graph.bottom + 1, text.data(), lstrlenA(text.data()));
}

/// The bars of the samples along the line; none without the room for them.
std::vector<profile_bar> line_bars(const profile_record& record, const image_record& image,
                                   const std::array<QM_point, 2>& ends, int64_t budget, const RECT& graph) noexcept {
    // Running out of memory is reported here and gives an empty graph, so the exception does not
    // travel through the window procedure. The function is noexcept, so an exception of another
    // kind would end the program.
    try {
        return profile_bars(graph, line_samples(image, ends, budget), record.channels, record.style);
    } catch (const std::bad_alloc&) {
        fail(QM_ERR_NO_MEMORY).ignore();
        return {};
    }
}

void plot(const profile_record& record, HDC context, const RECT& client) {
    // The background comes first, so that a graph without an image or a window to read from is
    // still cleared of its last bars.
    fill_solid(context, client, graph_background);
    const image_record* image = find_image(record.image);
    if (!image || !IsWindow(record.window)) return;

    const std::array<QM_point, 2> ends = image_ends(record);
    // The longer axis distance plus 2 is the room for the samples: ends (0, 0) and (100, 40) give
    // 102. The differences are taken in 64 bits so that distant ends cannot overflow.
    const int64_t budget =
        std::max(std::abs(int64_t{ends[0].x} - ends[1].x), std::abs(int64_t{ends[0].y} - ends[1].y)) + 2;
    RECT graph{client.left + graph_margin, client.top + graph_margin, client.right - graph_margin,
               client.bottom - graph_margin};
    if (record.style & QM_PROFILE_SHOW_POINTS) {
        const selected_object font(context, record.font);
        TEXTMETRICA metrics{};
        GetTextMetricsA(context, &metrics);
        // The text replaces the bottom margin. With a client bottom of 200 and a text height of 13
        // the graph ends at 185, and write_ends starts the text at 186, which just fits.
        graph.bottom = client.bottom - (2 + metrics.tmHeight);
        write_ends(context, record.font, graph, ends);
    }
    // Tested after the ends are written, so the coordinates show even without bars. A budget below
    // 3 means that both ends lie on the same pixel.
    if (profile_channel_count(record.channels) == 0 || budget < 3) return;

    // The order matters: overlaid bars share the same floor, and a later bar covers the earlier
    // ones.
    for (const profile_bar& bar : line_bars(record, *image, ends, budget, graph))
        fill_solid(context, bar.area, bar.color);
}

void paint(const profile_record& record, HWND window) {
    const paint_scope context(window);
    RECT client{};
    GetClientRect(window, &client);
    // The graph is composed off screen and copied in one step, so the cleared background does not
    // flicker. A client rectangle starts at 0, 0, which makes right and bottom its width and
    // height.
    const memory_context composed(context, client.right, client.bottom);
    if (!composed) return;
    plot(record, composed, client);
    BitBlt(context, 0, 0, client.right, client.bottom, composed, 0, 0, SRCCOPY);
}

/// The line on the image window, whose end follows the mouse.
class line_track : public reading_track<profile_record> {
public:
    using reading_track::reading_track;

private:
    bool shows_line() const { return (owner().style & QM_PROFILE_SHOW_LINE) != 0; }

    // The old line has to be inverted before the end moves, since its ends are known from the
    // record alone; the other order would leave it on the image window. The graph is merely
    // invalidated, so several quick moves can share one repaint.
    void follow(POINT point) override {
        if (shows_line()) invert_line(context(), owner().start, owner().end);
        owner().end = clamped_into(point, image_placement(owner().image, owner().group, window()));
        if (shows_line()) invert_line(context(), owner().start, owner().end);
        InvalidateRect(owner().window, nullptr, FALSE);
    }

    LRESULT on_paint(const pass_on& next) override {
        // Whatever the image window repaints, the line stays whole.
        if (shows_line()) invert_line(context(), owner().start, owner().end);
        // The line is off the window while the image paints. If it were inverted only afterwards,
        // it would vanish wherever the paint left the old pixels standing, because there it would
        // be inverted twice.
        const LRESULT painted = next();
        if (shows_line()) invert_line(context(), owner().start, owner().end);
        return painted;
    }

    // Relies on the record still holding the ends and the style with which the line was last
    // drawn.
    void erase() override {
        if (shows_line()) invert_line(context(), owner().start, owner().end);
    }
};

profile_record* find_profile(HWND window) { return find_word_record<profile_record>(window, gui_class::line_profile); }

Status profile_create(const reading_request& request, HWND* output) {
    // Cleared first, so a creation that fails leaves the caller with a null handle.
    write_optional(output, nullptr);
    profile_record* record = QM_TRY(create_reading_window<profile_record>(gui_class::line_profile, request));
    QM_TRY(fill_or_destroy(record->window, [&] {
        // Both ends start on the same point, so the new window shows no bars until a track moves
        // the end.
        record->start = record->end = image_corner(record->image, record->group, record->image_window);
    }));
    return show_reading_window(record->window, output);
}

window_answer profile_track_start(HQUIL image, uint32_t group, HWND window, POINT start) {
    profile_record* record = find_profile(window);
    // An empty answer means that the window is no line-profile window, which differs from a
    // success that had nothing to do.
    if (!record) return std::nullopt;
    if (!prepare_reading_track(*record, image, group)) return Status{};
    // Set before the track starts, so that its first move takes off a line without length and not
    // the one of an earlier drag.
    record->start = record->end = clamped_into(start, image_placement(image, group, record->image_window));
    InvalidateRect(record->window, nullptr, TRUE);
    // The cursor stays as the image window has it.
    return track_start<line_track>(record->image_window, track_property, track_button::left, {GetCursor(), false},
                                   record);
}

// The ends stay where they are on the image window, so the graph now reads the new image under the
// same two points.
window_answer profile_update(HQUIL image, uint32_t group, HWND window) {
    profile_record* record = find_profile(window);
    if (!record) return std::nullopt;
    record->image = image;
    record->group = group;
    repaint_now(record->window, true);
    return Status{};
}

window_answer profile_attribute_set(HWND window, int32_t code, intptr_t value) {
    profile_record* record = find_profile(window);
    if (!record) return std::nullopt;
    switch (code) {
        case QM_PROFILE_CHANNELS: record->channels = static_cast<uint32_t>(value); break;
        case QM_PROFILE_STYLE: {
            // A line on the image window goes or comes with the style.
            if (record->track && ((record->style ^ static_cast<uint32_t>(value)) & QM_PROFILE_SHOW_LINE)) {
                const window_context context(record->image_window);
                invert_line(context, record->start, record->end);
            }
            record->style = static_cast<uint32_t>(value);
            break;
        }
        case QM_PROFILE_IMAGE_WINDOW:
            // The track belongs to the old image window and has its line there, so it ends before
            // the handle is replaced.
            if (record->track) record->track->end(false);
            record->image_window = reinterpret_cast<HWND>(value);
            break;
        // An unknown code returns without a repaint.
        default: return std::nullopt;
    }
    repaint_now(record->window, true);
    return Status{};
}

// The code decides how much is written through the pointer: 32 bits for channels and style, a
// whole window handle for the image window, which is 8 bytes in a 64-bit process.
window_answer profile_attribute_get(HWND window, int32_t code, void* value) {
    const profile_record* record = find_profile(window);
    if (!record) return std::nullopt;
    switch (code) {
        case QM_PROFILE_CHANNELS: write_optional(static_cast<uint32_t*>(value), record->channels); break;
        case QM_PROFILE_STYLE: write_optional(static_cast<uint32_t*>(value), record->style); break;
        case QM_PROFILE_IMAGE_WINDOW: write_optional(static_cast<HWND*>(value), record->image_window); break;
        default: return std::nullopt;
    }
    return Status{};
}

}  // namespace

LRESULT CALLBACK line_profile_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // Comes before the record is looked up. The message still goes on to DefWindowProcA, whose
    // answer lets the creation continue.
    if (takes_creation_record(window, message, l)) return DefWindowProcA(window, message, w, l);
    profile_record* record = find_profile(window);
    switch (message) {
        case WM_DESTROY: destroy_reading_record(window, record); return 0;
        case WM_SIZE: return 0;
        case WM_PAINT:
            // Without a record the default procedure handles the paint and validates the window;
            // returning 0 here would make WM_PAINT come again and again.
            if (!record) break;
            paint(*record, window);
            return 0;
        default: break;
    }
    return DefWindowProcA(window, message, w, l);
}

}  // namespace qm

QM_API int32_t QM_CALL QM_GUI_color_profile_window_create(HQUIL image, uint32_t group, QM_HWND parent,
                                                          QM_HWND image_window, uint32_t style, const char* title,
                                                          int32_t x, int32_t y, int32_t width, int32_t height,
                                                          QM_HWND* window) {
    return qm::framed(image, [&](qm::image_record&) {
        return qm::profile_create({image, group, parent, image_window, style, title, {x, y, width, height}}, window);
    });
}

// The point is in client coordinates of the image window, while the handle is that of the profile
// window.
QM_API int32_t QM_CALL QM_GUI_color_profile_track_mouse(HQUIL image, uint32_t group, QM_HWND window, int32_t x,
                                                        int32_t y) {
    return qm::framed_answer(image,
                             [&](qm::image_record&) { return qm::profile_track_start(image, group, window, {x, y}); });
}

QM_API int32_t QM_CALL QM_GUI_color_profile_update(HQUIL image, uint32_t group, QM_HWND window) {
    return qm::framed_answer(image, [&](qm::image_record&) { return qm::profile_update(image, group, window); });
}

QM_API int32_t QM_CALL QM_GUI_color_profile_attribute_set(QM_HWND window, int32_t code, intptr_t value) {
    return qm::framed_answer([&] { return qm::profile_attribute_set(window, code, value); });
}

QM_API int32_t QM_CALL QM_GUI_color_profile_attribute_get(QM_HWND window, int32_t code, void* value) {
    return qm::framed_answer([&] { return qm::profile_attribute_get(window, code, value); });
}
