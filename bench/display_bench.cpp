// What a draw costs follows what the window shows, not the size of the image behind it. The peer here is the library
// itself, drawing an image that just fills the window.
#include <cstring>
#include <map>
#include <tuple>

#include "bench.hpp"
#include "display/strips.hpp"
#include "gui/thumbnail_geometry.hpp"

namespace qm::bench {
namespace {

constexpr int32_t window_width = 1280;
constexpr int32_t window_height = 1024;
constexpr int32_t huge_side = 10'000;
constexpr uint64_t screen_budget = 0x40000;

/// A picture whose pixels differ, so that no stage can take a short cut over plain areas.
test::image pattern(int32_t width, int32_t height, test::form kind) {
    return test::make_image(width, height, kind, [](int32_t x, int32_t y) {
        return static_cast<uint32_t>((x * 7 + y * 13) ^ (x * y >> 3)) & 0xFFFFFF;
    });
}

const test::image& picture(int32_t width, int32_t height, test::form kind) {
    static std::map<std::tuple<int32_t, int32_t, int32_t, uint32_t>, test::image> made;
    auto [at, is_new] = made.try_emplace({width, height, kind.bits, kind.storage});
    if (is_new) at->second = pattern(width, height, kind);
    return at->second;
}

/// Draws at 1:1 from the top left corner into a window-sized area, whose pixels stand for the screen's. The image is
/// made off the clock, on first use.
contender drawing(int32_t width, int32_t height, test::form kind) {
    return [=](benchmark::State& state) {
        const test::image& shown = picture(width, height, kind);
        check(QM_dspl_layout_set(shown, 0, QM_LAYOUT_FIT | QM_LAYOUT_ALIGNMENT, nullptr, nullptr, nullptr,
                                 QM_FIT_ACTUAL_SIZE, 0, 0, 0));
        image_record& record = *find_image(shown);
        const display_view view{record, 0, nullptr, nullptr, rect_xywh{0, 0, window_width, window_height}};
        std::vector<uint8_t> screen(size_t{window_width} * window_height * 4);
        for (auto _ : state) {
            display_geometry geometry = dspl_geometry(view);
            geometry.visible.device = rect_intersect(*view.area, geometry.placement.device);
            geometry.visible.unturned =
                geometry.turn.inverse().rect(geometry.visible.device, geometry.prepared.device_rect);
            const auto prep = dspl_display_prepare(view, geometry, 32);
            if (prep.failed()) check(prep.status().code());
            const Status drawn = dspl_strips_scale(
                {record, geometry, prep.value(), false}, screen_budget, [&](const display_strip& strip) {
                    const size_t row_bytes = std::min<size_t>(strip.pixels.stride(), window_width * 4);
                    for (int32_t y = 0; y < strip.pixels.height(); ++y) {
                        const size_t row = static_cast<size_t>(strip.area.y + y) % window_height;
                        std::memcpy(&screen[row * window_width * 4], strip.pixels.row(y).data(), row_bytes);
                    }
                    return Status();
                });
            check(drawn.code());
            benchmark::DoNotOptimize(screen.data());
        }
    };
}

const job colour("1:1 draw of 10,000 x 10,000", 1.5, drawing(huge_side, huge_side, 24), "window-sized",
                 drawing(window_width, window_height, 24));

const job runs("1:1 draw of 10,000 x 10,000 runs", 1.5, drawing(huge_side, huge_side, test::run_lists), "window-sized",
               drawing(window_width, window_height, test::run_lists));

/// A strip of 2,000 thumbnails repaints a client area of 300 x 600 scrolled into the middle: the paint loop visits
/// the items of one range, which should hold only those whose cells or titles show.
tally::counts thumbnail_repaint() {
    constexpr int32_t items = 2000, client_width = 300, client_height = 600, scrolled = 31'337;
    const thumbnail_geometry geometry;
    const thumbnail_grid grid = thumbnail_grid_shape(geometry, client_width, items);
    const item_range visited = thumbnail_items_in_rows(geometry, grid, items, scrolled, scrolled + client_height);
    const pixel_box client{0, scrolled, client_width, scrolled + client_height};
    double shown = 0;
    for (int32_t index = 0; index < items; ++index) {
        const pixel_box cell = geometry.cell(grid.columns, index);
        shown += geometry.cell_with_margins(cell).meets(client) || geometry.title_box(cell).meets(client);
    }
    return {static_cast<double>(visited.end - visited.first), shown};
}

const tally strip("2,000-item strip: cells painted", 1.0, "cells shown", thumbnail_repaint);

}  // namespace
}  // namespace qm::bench
