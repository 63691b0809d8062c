/*
 * Runs a wipe from one image to another in a window. The new image is drawn once into an
 * off-screen context, which is bundled with the window's context, the step and the clock into a
 * stage. The chosen style then brings the picture to the window from there, and the exported
 * function supplies the system clock.
 */
#include "display/wipes/wipe.hpp"

#include <ctime>

#include "core/random.hpp"
#include "display/frame.hpp"
#include "display/wipes/styles.hpp"

namespace qm {
namespace {

// Upper limit of the caller's step, in pixels.
constexpr int32_t largest_step = 120;

// The generator must be able to name every column of blocks.
constexpr int32_t largest_side = random_max - 1;

// The tick count wraps after about 49.7 days, which the pacer allows for. The lambdas capture
// nothing, so they convert to the plain function pointers of `wipe_clock`.
constexpr wipe_clock system_clock{[]() -> uint32_t { return GetTickCount(); },
                                  [] { return static_cast<uint32_t>(std::time(nullptr)); }};

// Styles that cannot fail break to the common success at the end; the others return their own
// status.
Status run_style(const wipe_stage& stage, uint32_t style) {
    using enum wipe_side;
    switch (style) {
        case QM_WIPE_STRIPS_FROM_LEFT: wipe_strips(stage, left); break;
        case QM_WIPE_STRIPS_FROM_RIGHT: wipe_strips(stage, right); break;
        case QM_WIPE_STRIPS_FROM_TOP: wipe_strips(stage, top); break;
        case QM_WIPE_STRIPS_FROM_BOTTOM: wipe_strips(stage, bottom); break;
        case QM_WIPE_SLIDE_FROM_LEFT: wipe_slide(stage, left); break;
        case QM_WIPE_SLIDE_FROM_RIGHT: wipe_slide(stage, right); break;
        case QM_WIPE_SLIDE_FROM_TOP: wipe_slide(stage, top); break;
        case QM_WIPE_SLIDE_FROM_BOTTOM: wipe_slide(stage, bottom); break;
        // The horizontal side comes first, then the vertical one.
        case QM_WIPE_DIAGONAL_FROM_TOP_LEFT: wipe_diagonal(stage, left, top); break;
        case QM_WIPE_DIAGONAL_FROM_TOP_RIGHT: wipe_diagonal(stage, right, top); break;
        case QM_WIPE_DIAGONAL_FROM_BOTTOM_LEFT: wipe_diagonal(stage, left, bottom); break;
        case QM_WIPE_DIAGONAL_FROM_BOTTOM_RIGHT: wipe_diagonal(stage, right, bottom); break;
        case QM_WIPE_ZOOM: wipe_zoom(stage, zoom_axes::both); break;
        case QM_WIPE_ZOOM_HORIZONTAL: wipe_zoom(stage, zoom_axes::across); break;
        case QM_WIPE_ZOOM_VERTICAL: wipe_zoom(stage, zoom_axes::down); break;
        case QM_WIPE_STRETCHED_BLINDS: wipe_stretched_blinds(stage); break;
        case QM_WIPE_SLIDING_BLINDS: wipe_sliding_blinds(stage); break;
        case QM_WIPE_GROWING_BOXES: wipe_growing_boxes(stage); break;
        case QM_WIPE_CLOCK: wipe_clock_sweep(stage); break;
        case QM_WIPE_DOUBLE_CLOCK: wipe_double_clock_sweep(stage); break;
        case QM_WIPE_CURL_FROM_LEFT: wipe_curl_from_left(stage); break;
        case QM_WIPE_CURL_FROM_RIGHT: wipe_curl_from_right(stage); break;
        case QM_WIPE_BOUNCING_BALLS: wipe_bouncing_balls(stage); break;
        case QM_WIPE_RANDOM_BLOCKS: return wipe_random_blocks(stage);
        case QM_WIPE_RANDOM_CLOCK: return wipe_random_clock_sweep(stage);
        case QM_WIPE_RANDOM_DRIP: return wipe_random_drip(stage);
        case QM_WIPE_RANDOM_CURTAIN: return wipe_random_curtain(stage);
        case QM_WIPE_PAGE_TURN: return wipe_page_turn(stage);
        case QM_WIPE_CRAWLING_BEETLES: return wipe_crawling_beetles(stage);
        // A value without a case draws nothing and still counts as success.
        default: break;
    }
    return {};
}

}  // namespace

Status dspl_image_wipe(const display_view& old_view, const display_view& new_view, const wipe_options& options,
                       const wipe_clock& clock) {
    const rect_xywh client = OS_client_rect_full_get(new_view.window);
    // An unknown style or an empty client area is no error: the call ends before any context is
    // made.
    if (options.style >= QM_WIPE_STYLE_COUNT || rect_is_empty(client)) return {};

    // The client's width and height become inclusive edges. A client area of 640 by 480 gives 0 to
    // 640 and 0 to 480, so the off-screen bitmap measures 641 by 481.
    const rect area{0, 0, std::min(client.width, largest_side), std::min(client.height, largest_side)};
    const window_context screen(new_view.window);
    // Made to match `screen`, so it has to come after it; it is also destroyed first.
    const memory_context fresh(screen, rect_width(area), rect_height(area));
    // A failure is kept rather than returned here: the wipe still runs with what was drawn, and
    // the caller gets the error afterwards.
    const Status drawn = draw_off_screen(new_view, screen, area, fresh);

    // A step of 0 would divide by zero in the strips and never advance the zoom. 0 becomes 1, and
    // 500 becomes 120.
    const int32_t step = std::clamp(options.step, 1, largest_step);
    // The stage holds references to `old_view` and `clock`, so it must stay within this call. An
    // error from the style takes precedence over `drawn`.
    QM_TRY(run_style({old_view, screen, fresh, area.right, area.bottom, step, options.duration, clock}, options.style));
    return drawn;
}

QM_API int32_t QM_CALL QM_dspl_image_wipe(HQUIL old_image, uint32_t old_group, HQUIL new_image, uint32_t new_group,
                                          QM_HWND window, uint32_t style, int32_t step, uint32_t duration) {
    // Both views get the same window, as `dspl_image_wipe` requires.
    return display_frame(old_image, new_image, [&](image_record& old_record, image_record& new_record) {
        return dspl_image_wipe({old_record, old_group, window}, {new_record, new_group, window},
                               {style, step, duration}, system_clock);
    });
}

}  // namespace qm
