// Rotation by any angle: each pixel of the result is traced back into the source in fixed point.
#include "process/geometry/rotate.hpp"

#include <cmath>
#include <ctime>

#include "core/random.hpp"
#include "process/geometry/reshape.hpp"

namespace qm {
namespace {

// Rotates a bitmap by walking through the source once for each row of the result, taking the one
// pixel under each position without blending. A plan first fixes the size of the result, the
// source position of its top left pixel and the steps for one column and one row; bitonal bitmaps
// have a plan of their own. Positions outside the source give the background. Multiples of 90
// degrees leave this path early and go to the quarter turn code, and the size query answers
// without touching pixels.
constexpr int32_t fraction_bits = 16;
constexpr int64_t fixed_one = 1 << fraction_bits;

/// A position or a step in the source, with 16 bits of fraction.
struct fixed_vector {
    int64_t x = 0, y = 0;
};

// Cuts towards zero, on both sides alike: 0.7071 becomes 46340 and -0.7071 becomes -46340.
fixed_vector to_fixed(double x, double y) {
    return {static_cast<int64_t>(x * fixed_one), static_cast<int64_t>(y * fixed_one)};
}

/// The size of the result, where its top left pixel comes from, and the steps to its next column and row.
struct rotation_plan {
    int32_t width = 0, height = 0;
    fixed_vector start, across, down;
};

/// The two ways to radians differ in their last digits, which decide pixels.
double radians_of_turn(double degrees) { return degrees * 6.283185308 * 0.002777777777777778; }
// Only the steps of `plan_rotation` use this one. The bounding box and the bitonal plan use the
// other.
double radians_of(double degrees) { return degrees * 0.017453292519944444; }

// Tests the product, so that a finite angle too large to convert fails along with infinity and
// NaN. It has to run before the angle reaches the conversions to whole numbers.
Status require_finite(double angle) {
    return std::isfinite(radians_of_turn(angle)) ? Status() : fail(QM_ERR_OUT_OF_LIMITS);
}

/// 0 to 3 for a multiple of 90 degrees.
std::optional<int32_t> quarter_turns_of(double angle) {
    // `fmod` is exact, so there is no tolerance: 90.001 is not a quarter turn.
    if (std::fmod(angle, 90) != 0) return std::nullopt;
    // Adding 4 brings negative turns into range: -90 gives -1 + 4 = 3, and 450 gives 1.
    return (truncated(std::fmod(angle, 360)) / 90 + 4) % 4;
}

/// The rectangle around the rotated bitmap, from its centre.
rect rotate_bounding_rect_get(const bitmap_view& pixels, double angle) {
    // The centre is the origin, so left and top come out negative or zero. For 100 by 50 pixels at
    // 45 degrees, `reach_x` is about 53.03, which gives left -52 and right 53.
    const double cosine = std::cos(radians_of_turn(angle));
    const double sine = std::sin(radians_of_turn(angle));
    const double half_width = pixels.width() * 0.5;
    const double half_height = pixels.height() * 0.5;
    const double reach_x = std::abs(half_width * cosine) + std::abs(half_height * sine);
    const double reach_y = std::abs(half_width * sine) + std::abs(half_height * cosine);
    return {truncated(0.5 - reach_x), truncated(0.5 - reach_y), truncated(0.5 + reach_x), truncated(0.5 + reach_y)};
}

rotation_plan plan_rotation(const bitmap_view& source, double angle, bool grows) {
    // Rounds up, so a width of 5 has its centre at 3. The 64-bit type also keeps the products with
    // `fixed_one` below from overflowing.
    const int64_t centre_x = (int64_t{source.width()} + 1) / 2;
    const int64_t centre_y = (int64_t{source.height()} + 1) / 2;
    const rect box = rotate_bounding_rect_get(source, angle);
    const int32_t width = grows ? rect_width(box) : source.width();
    const int32_t height = grows ? rect_height(box) : source.height();
    const int64_t pivot_x = grows ? width / 2 : centre_x;
    const int64_t pivot_y = grows ? height / 2 : centre_y;

    const auto [cosine, sine] = to_fixed(std::cos(radians_of(angle)), std::sin(radians_of(angle)));
    // Solves the plan's formula for `start` so that the pivot pixel of the result falls exactly on
    // the source centre. This holds without rounding error because the same whole-number cosine
    // and sine also serve as the steps.
    const fixed_vector start{centre_x * fixed_one - cosine * pivot_x - sine * pivot_y,
                             centre_y * fixed_one + sine * pivot_x - cosine * pivot_y};
    return {width, height, start, {cosine, -sine}, {sine, cosine}};
}

/// A small rotation shifts whole blocks of a page by one pixel. Moving the centre by up to a twentieth of `extent`
/// keeps repeated rotations from cutting the page along the same seams.
std::pair<int32_t, int32_t> random_centre_shift(double angle, int32_t extent) {
    constexpr double smallest_steady_angle = 5;
    // The seed changes once a second, so calls within the same second draw the same shift. Seeding
    // happens even when the angle is too large for a shift.
    random_seed(static_cast<uint32_t>(std::time(nullptr)));
    const int32_t range = extent / 10;
    // An extent below 10 makes `range` zero, which must not reach the remainders below.
    if (std::abs(std::fmod(angle, 360)) >= smallest_steady_angle || range < 1) return {0, 0};
    // For an extent of 1000, `range` is 100, and a non-negative random number gives a shift from
    // -50 to 49.
    const int32_t x = random_next() % range - range / 2;
    const int32_t y = random_next() % range - range / 2;
    return {x, y};
}

rotation_plan plan_bitonal_rotation(const bitmap_view& source, double angle, bool grows) {
    constexpr double right_angle = 1.570796327;
    const double radians = radians_of_turn(angle);
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    rotation_plan plan{.width = source.width(),
                       .height = source.height(),
                       .across = to_fixed(cosine, -sine),
                       .down = to_fixed(std::cos(radians - right_angle), -std::sin(radians - right_angle))};

    if (grows) {
        const rect box = rotate_bounding_rect_get(source, angle);
        plan.width = rect_width(box);
        plan.height = rect_height(box);
        const auto [dx, dy] = random_centre_shift(angle, std::min(plan.width, plan.height) - 1);
        const double x = static_cast<double>(box.left) - dx;
        const double y = static_cast<double>(box.top) - dy;
        // The shift is taken off before the turn and added back after it, so it moves the pivot
        // and hardly the picture. At 2 degrees, a `dx` of 40 changes the start by about 0.02
        // columns and 1.4 rows.
        plan.start = to_fixed(x * cosine + y * sine + source.width() * 0.5 + dx,
                              y * cosine - x * sine + source.height() * 0.5 + dy);
    } else {
        const auto [dx, dy] = random_centre_shift(angle, std::min(plan.width, plan.height));
        const int32_t x = source.width() / 2 + dx;
        const int32_t y = source.height() / 2 + dy;
        // Source pixel (x, y) stays in place, apart from the cut to fixed point. Half the size
        // rounds down here, unlike in `plan_rotation`.
        plan.start = to_fixed(-x * cosine - y * sine + x, -y * cosine + x * sine + y);
    }
    return plan;
}

/// Walks through a packed bitmap in equal steps.
template <int Bits>
class source_walk {
public:
    source_walk(const bitmap_view& source, uint32_t background, fixed_vector start, fixed_vector step)
        : rows_(source.rows()),
          stride_(source.stride()),
          width_(source.width()),
          height_(source.height()),
          background_(background),
          at_(start),
          step_(step) {}

    uint32_t next() {
        // The shift rounds down, so a position just left of the source gives -1, where a division
        // would give column 0. As an unsigned number -1 is huge, and the one comparison with the
        // width catches both sides.
        const auto x = static_cast<uint64_t>(at_.x >> fraction_bits);
        const auto y = static_cast<uint64_t>(at_.y >> fraction_bits);
        // Moves on before the bounds test, because background pixels take a step too.
        at_ = {at_.x + step_.x, at_.y + step_.y};
        if (x >= width_ || y >= height_) return background_;
        // Rows are stored bottom up: row 0 of 100 is the 99th counted from 0. The test above keeps
        // the subtraction from wrapping.
        const size_t stored_row = height_ - 1 - static_cast<size_t>(y);
        return const_pixel_row<Bits>(rows_.subspan(stored_row * stride_)).get(static_cast<size_t>(x));
    }

private:
    const_bytes rows_;
    size_t stride_, width_, height_;
    uint32_t background_;
    fixed_vector at_, step_;
};

template <int Bits>
void fill_row(source_walk<Bits> walk, bytes row, int32_t width) {
    if constexpr (Bits == 1) {
        // Fills whole bytes, first pixel in the highest bit, and does not look at `width`. Bits
        // after the last pixel are traced like the others. `next()` must give 0 or 1, or a value
        // would spill into its neighbours.
        for (uint8_t& eight : row) {
            uint32_t gathered = 0;
            for (int32_t i = 0; i < 8; ++i) gathered = gathered * 2 + walk.next();
            eight = static_cast<uint8_t>(gathered);
        }
    } else {
        for (int32_t x = 0; x < width; ++x) pixel_row<Bits>(row).set(x, walk.next());
    }
}

Result<bitmap> rotated_copy(const bitmap& source, double angle, int32_t size_mode, uint32_t background) {
    const bool is_bitonal = source.bits() == 1;
    // A mode that is neither of the two named here leaves a bitonal bitmap at its size but lets
    // the other depths grow.
    const rotation_plan plan = is_bitonal ? plan_bitonal_rotation(source, angle, size_mode == QM_ROTATE_GROW)
                                          : plan_rotation(source, angle, size_mode != QM_ROTATE_KEEP_SIZE);
    bitmap result = QM_TRY(reshaped_bitmap(source, plan.width, plan.height, rotated_storage(source)));
    QM_TRY(for_each_row(plan.height, [&](int32_t y) {
        // Each row starts from its own product, so it does not depend on the rows before it.
        const fixed_vector start{plan.start.x + y * plan.down.x, plan.start.y + y * plan.down.y};
        with_depth(source.bits(), [&]<int Bits>() {
            fill_row(source_walk<Bits>(source, background, start, plan.across), result.row(y), plan.width);
        });
    }));
    return result;
}

Status iQM_IP_rotate_compute_size(const bitmap_view& pixels, double angle, int32_t size_mode, int32_t* width,
                                  int32_t* height) {
    // All tests come before the first write, so a failure leaves both outputs as they were.
    QM_TRY(require(width));
    QM_TRY(require(height));
    QM_TRY(require_finite(angle));
    const auto turns = quarter_turns_of(angle);
    // A quarter turn ignores the size mode and takes the exact bounds of the source. At 90
    // degrees, 200 by 100 becomes 100 by 200 through the swap below.
    const bool grows = !turns && size_mode != QM_ROTATE_KEEP_SIZE;
    const rect box = grows ? rotate_bounding_rect_get(pixels, angle) : bounds_of(pixels);
    *width = rect_width(box);
    *height = rect_height(box);
    if (turns.value_or(0) % 2 != 0) std::swap(*width, *height);
    return {};
}

}  // namespace

Status iQM_IP_rotate_any_angle_bkgrnd(image_record& image, double angle, int32_t size_mode, const void* background) {
    QM_TRY(require_finite(angle));
    // A full turn succeeds without a change or a notification.
    if (const auto turns = quarter_turns_of(angle))
        return *turns == 0 ? Status() : iQM_IP_rotate_multiple_90(image, *turns);

    QM_TRY(image.require_unlocked());
    const bitmap& source = image.pixels;
    bitmap unpacked;
    // `source_walk` reads packed rows by their stride, so a bitmap held as runs is unpacked first.
    if (source.has_runs()) unpacked = QM_TRY(source.packed_copy());
    const uint32_t value = background_value(background, source.bits());
    bitmap result = QM_TRY(rotated_copy(unpacked ? unpacked : source, angle, size_mode, value));
    // `source` refers to the image's own pixels, so `held_like` has to read it before the
    // replacement. A failure up to here leaves the image unchanged, and the notification follows
    // only once the new pixels are in place.
    image.replace_bitmap(QM_TRY(held_like(source, std::move(result))));
    image.notify(QM_CHANGE_ROTATED);
    return {};
}

QM_API int32_t QM_CALL QM_IP_rotate_any_angle_bkgrnd(HQUIL image, double angle, int32_t size_mode,
                                                     const void* background) {
    return framed(image, [&](image_record& record) {
        return iQM_IP_rotate_any_angle_bkgrnd(record, angle, size_mode, background);
    });
}

QM_API int32_t QM_CALL QM_IP_rotate_any_angle(HQUIL image, double angle, int32_t size_mode) {
    return framed(
        image, [&](image_record& record) { return iQM_IP_rotate_any_angle_bkgrnd(record, angle, size_mode, nullptr); });
}

QM_API int32_t QM_CALL QM_IP_rotate_compute_size(HQUIL image, double angle, int32_t size_mode, int32_t* width,
                                                 int32_t* height) {
    return framed(image, [&](const image_record& record) {
        return iQM_IP_rotate_compute_size(record.pixels, angle, size_mode, width, height);
    });
}

}  // namespace qm
