// Masks from rectangles, ellipses and polygons.
#include <cmath>

#include "image/image.hpp"
#include "image/rect.hpp"
#include "os/polygon.hpp"
#include "quillmark/region.h"

namespace qm {
namespace {

using point_span = std::span<const polygon_point>;

// A mask together with the rectangle it occupies in the coordinates of the given points.
struct shape_mask {
    rect box;
    bitmap pixels;
};

// The smallest rectangle holding all points, edges included. There must be at least one point,
// which is why polygon_mask turns away a count of 0 first.
rect box_around(point_span points) {
    const auto [left, right] = std::ranges::minmax(points, {}, &polygon_point::x);
    const auto [top, bottom] = std::ranges::minmax(points, {}, &polygon_point::y);
    return {left.x, top.y, right.x, bottom.y};
}

// The width limit of run rows holds for plain storage too, because a plain mask is turned into
// runs later.
Result<shape_mask> blank_mask(point_span points, uint32_t storage) {
    const rect box = box_around(points);
    const int32_t width = rect_width(box);
    const int32_t height = rect_height(box);
    if (width > runs_row::max_width) return fail(QM_ERR_DIMENSIONS, width, height);
    return shape_mask{box, QM_TRY(bitmap::create(DIB_init(width, height, 1, storage), black_and_white))};
}

// The data must hold two opposite corners; their order is free, as box_around sorts the
// coordinates.
point_span corners_of(const void* data) { return {static_cast<const polygon_point*>(data), 2}; }

Result<shape_mask> rectangle_mask(const void* data) {
    shape_mask mask = QM_TRY(blank_mask(corners_of(data), QM_STORAGE_RUNS));
    QM_TRY(mask.pixels.compact_runs());  // fills every row with 1-bits
    return mask;
}

/// The columns on each side of row y that lie outside the ellipse. Distances are doubled, which puts the centre on a
/// whole number.
int32_t ellipse_margin(int32_t y, int32_t width, int32_t height) {
    // A single row has no vertical extent, and the division below would be by zero.
    if (height == 1) return 0;
    const double across = width - 1;
    const double down = height - 1;
    const double from_centre = 2.0 * y - down;
    // For a 5 by 5 box, row 0 gives 16 taken, reach 0 and margin 2, so one pixel is set. Row 1
    // gives 4 taken, reach 3 and margin 1; row 2 gives reach 4 and margin 0.
    const double taken = std::trunc(from_centre * from_centre * (across * across) / (down * down));
    const int32_t reach = truncated(std::sqrt(across * across - taken));
    return (width - reach) / 2;
}

Result<shape_mask> ellipse_mask(const void* data) {
    shape_mask mask = QM_TRY(blank_mask(corners_of(data), QM_STORAGE_RUNS));
    const int32_t width = mask.pixels.width();
    const int32_t height = mask.pixels.height();
    auto row = QM_TRY(runs_builder::create(width));
    for (int32_t y = 0; y < height; ++y) {
        const int32_t margin = ellipse_margin(y, width, height);
        row.clear();
        // A row begins as 1-bits: the flip at 0 clears the left margin, the next sets the inside,
        // the last clears the right margin. With margin 0 the first two cancel out and the whole
        // row stays set.
        for (const int32_t change : {0, margin, width - margin}) row.flip_from(change);
        QM_TRY(mask.pixels.store_row(y, row.changes()));
    }
    QM_TRY(mask.pixels.compact_runs());
    return mask;
}

Result<shape_mask> polygon_mask(const void* data) {
    const auto count = load_le<uint32_t>(data);
    if (count == 0) return fail(QM_ERR_REGION);

    // The count and the unused word take the room of one point.
    auto points = QM_TRY(buffer<polygon_point>::create(count));
    std::copy_n(static_cast<const polygon_point*>(data) + 1, count, points.begin());
    auto [box, pixels] = QM_TRY(blank_mask(points, QM_STORAGE_PLAIN));
    // The bitmap starts at the box's corner, so the points must too: with the corner at 10, 20,
    // point 13, 25 becomes 3, 5.
    for (polygon_point& point : points) point = {point.x - box.left, point.y - box.top};

    const polygon_outcome outcome = OS_polygon_mask_draw(points, pixels.width(), pixels.height(), pixels.rows());
    if (outcome == polygon_outcome::unavailable) return fail(QM_ERR_PLATFORM);
    if (outcome == polygon_outcome::out_of_resources) return fail(QM_ERR_NO_MEMORY, pixels.rows().size());

    bitmap runs = QM_TRY(pixels.runs_copy());
    // The conversion can succeed without giving runs, and region_mask accepts no other mask.
    if (!runs.has_runs()) return fail(QM_ERR_DIMENSIONS, runs.width(), runs.height());
    return shape_mask{box, std::move(runs)};
}

Status iQM_IP_NR_ROI_to_HQUIL_mask(int32_t shape, const void* data, NRA_record* region) {
    // An unknown shape leaves this null and fails before either pointer is looked at.
    const auto make = shape == QM_SHAPE_RECTANGLE ? rectangle_mask
                      : shape == QM_SHAPE_ELLIPSE ? ellipse_mask
                      : shape == QM_SHAPE_POLYGON ? polygon_mask
                                                  : nullptr;
    if (!make) return fail(QM_ERR_REGION, shape);
    QM_TRY(require(data));
    QM_TRY(require(region));

    shape_mask mask = QM_TRY(make(data));
    // The record is written only after every step that can fail, so an error leaves it as it was.
    // On success the image is released from its owner, and the record's handle is what remains to
    // reach it.
    owned_image image = QM_TRY(make_image(std::move(mask.pixels)));
    *region = {mask.box.left, mask.box.top, image.release()->handle()};
    return {};
}

}  // namespace

QM_API int32_t QM_CALL QM_IP_NR_ROI_to_HQUIL_mask(int32_t shape, const void* data, QM_NRA_record* region) {
    return framed([&] { return iQM_IP_NR_ROI_to_HQUIL_mask(shape, data, region); });
}

}  // namespace qm
