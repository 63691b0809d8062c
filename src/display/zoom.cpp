/*
 * Sets, reports and derives the zoom of an image's display group. Factors are stored as ratios in
 * the group's settings, while reading goes through prepared settings, which give the zoom in
 * effect. Zooming to an area works out new factors and a scroll distance from the present
 * geometry, stores the factors, and only then sets the scroll position.
 */
#include "display/zoom.hpp"

#include "display/frame.hpp"
#include "display/geometry.hpp"
#include "display/scrolling.hpp"

namespace qm {
namespace {

// Factors are kept in millionths, so finer differences are lost.
constexpr uint32_t zoom_denominator = 1'000'000;

void take_factor(display_ratio& zoom, double factor) {
    // Rounds to the nearest millionth: 1.5 becomes 1500000 / 1000000. Zero, a negative factor or
    // NaN fails the test and leaves the old ratio.
    if (factor > 0) zoom = {truncated<uint32_t>(factor * zoom_denominator + 0.5), zoom_denominator};
}

/// How much larger the image becomes, and how far the view then lies from the image's corner.
struct enlargement {
    // Total factors, with the zoom in effect already multiplied in, so they can be stored as they
    // are.
    QM_point_d factors;
    // In pixels at the new size; negative when the view begins before the image does.
    QM_point_d distance;
};

// Each axis fills the view on its own. A view of 800 by 600 and an area of 200 by 100 scale by 4
// and 6, and a corner at (50, 20) moves to (200, 120). The area must not be empty.
enlargement stretched_to(const rect_xywh& view, const rect_xywh& area, QM_point_d zoom, QM_point_d corner) {
    return {{zoom.x * view.width / area.width, zoom.y * view.height / area.height},
            {corner.x * view.width / area.width, corner.y * view.height / area.height}};
}

/// The spare room comes above or to the left of the area.
enlargement fitted_to(const rect_xywh& view, const rect_xywh& area, QM_point_d zoom, QM_point_d corner) {
    // The axis on which the area takes the larger share of the view sets the scale. For 200 by 100
    // in 800 by 600 that is the width, with scale 4: the area becomes 400 high, 200 rows are
    // spare, and a corner at y 20 gives 80 - 200 = -120.
    if (static_cast<double>(area.width) / view.width > static_cast<double>(area.height) / view.height) {
        const double scale = static_cast<double>(view.width) / area.width;
        return {{zoom.x * scale, zoom.x * scale},
                {corner.x * scale, corner.y * scale - (view.height - area.height * scale)}};
    }
    const double scale = static_cast<double>(view.height) / area.height;
    // Both axes get the same factor, based here on the vertical zoom. Equal shares also come this
    // way and leave no spare room.
    return {{zoom.y * scale, zoom.y * scale}, {corner.x * scale - (view.width - area.width * scale), corner.y * scale}};
}

void scroll_from_start(QM_scroll_axis& axis, double distance) {
    // Positions count from the axis minimum, which need not be 0: minimum -30 and distance 200
    // give 170. The sum is made in 64 bits and then held to the 32-bit range.
    axis.position = saturated<int32_t>(int64_t{axis.minimum} + truncated(distance));
}

/// A caller's zoom: QM_ZOOM_ flags and the factors they take, which the display may hold to its limits.
Status take_zoom(image_record& image, uint32_t group, uint32_t mode, QM_point_d factors) {
    // Unknown flags are refused before anything is stored.
    if (mode & ~uint32_t{QM_ZOOM_BOTH}) return fail(QM_ERR_OPTION);
    dspl_zoom_set(image, group, mode, factors);
    return {};
}

/// The zoom mode and the factors in effect.
Status write_zoom(const display_view& view, uint32_t* mode, double* horizontal, double* vertical) {
    const dspl_settings_record prepared = dspl_settings_prepare(view);
    const QM_point_d factors = dspl_zoom_effective_get(view.image, prepared);
    write_optional(mode, prepared.zoom_mode);
    write_optional(horizontal, factors.x);
    write_optional(vertical, factors.y);
    return {};
}

Status zoom_to_area(const display_view& view, const QM_rect_xywh* area, double* horizontal, double* vertical) {
    QM_TRY(require(area));
    const QM_point_d zoom = dspl_zoom_to_rect(view, *area);
    write_optional(horizontal, zoom.x);
    write_optional(vertical, zoom.y);
    return {};
}

}  // namespace

// The mode is always replaced, but each factor only if it is above 0, so {2, 0} changes the
// horizontal zoom alone.
void dspl_zoom_set(image_record& image, uint32_t group, uint32_t mode, QM_point_d factors) {
    dspl_settings_change(image, group, [&](dspl_settings_record& record) {
        record.zoom_mode = mode;
        take_factor(record.zoom_x, factors.x);
        take_factor(record.zoom_y, factors.y);
    });
}

QM_point_d dspl_zoom_to_rect(const display_view& view, const rect_xywh& area) {
    const display_geometry geometry = dspl_geometry(view);
    const dspl_settings_record& prepared = geometry.prepared;
    const QM_point_d zoom = dspl_zoom_effective_get(view.image, prepared);
    // Returns the present zoom and stores nothing. The later divisions by the sizes of the area
    // and the drawing rectangle rely on this check.
    if (geometry.shows_nothing() || rect_is_empty(area) || rect_is_empty(prepared.drawing_rect)) return zoom;

    // The area is given in the window's coordinates; this makes it relative to where the image is
    // placed now.
    const QM_point_d corner{static_cast<double>(area.x) - geometry.placement.device.x,
                            static_cast<double>(area.y) - geometry.placement.device.y};
    const enlargement wanted =
        (prepared.stretches ? stretched_to : fitted_to)(prepared.drawing_rect, area, zoom, corner);
    dspl_zoom_set(view.image, view.group, QM_ZOOM_BOTH, wanted.factors);

    // The settings are prepared again because `prepared` still describes the old zoom, and the
    // scroll range has to belong to the new one.
    dspl_scroll_state state = dspl_scroll_state_get(view, dspl_settings_prepare(view));
    scroll_from_start(state.horizontal, wanted.distance.x);
    scroll_from_start(state.vertical, wanted.distance.y);
    dspl_scroll_state_store(view.image, view.group, state);
    // These are the computed factors, before rounding to millionths.
    return wanted.factors;
}

QM_API int32_t QM_CALL QM_dspl_zoom_set(HQUIL image, uint32_t group, uint32_t mode, double horizontal,
                                        double vertical) {
    return display_frame(image, QM_DISPLAY_CALL_ZOOM_SET,
                         [&](image_record& record) { return take_zoom(record, group, mode, {horizontal, vertical}); });
}

QM_API int32_t QM_CALL QM_dspl_zoom_get(HQUIL image, uint32_t group, QM_HWND window, uint32_t* mode, double* horizontal,
                                        double* vertical) {
    return display_frame(image, QM_DISPLAY_CALL_ZOOM_GET, [&](image_record& record) {
        return write_zoom({record, group, window}, mode, horizontal, vertical);
    });
}

QM_API int32_t QM_CALL QM_dspl_zoom_to_rect(HQUIL image, uint32_t group, QM_HWND window, const QM_rect_xywh* area,
                                            double* horizontal, double* vertical) {
    return display_frame(image, QM_DISPLAY_CALL_ZOOM_TO_RECT, [&](image_record& record) {
        return zoom_to_area({record, group, window}, area, horizontal, vertical);
    });
}

}  // namespace qm
