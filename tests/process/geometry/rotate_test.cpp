// Flips, turns, rotation, crop and frames.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "process/grids.hpp"

namespace qm::test {
namespace {

// Runs flips, turns, free rotation, crops and frames on small generated pictures and compares the
// outcome with a plain model. The picture's pixels are read into a grid before the operation, and
// the expected grid is built by a function that names, for a target position, the source position
// it must come from. The operations change the picture in place, so a fresh one is made for each
// operation whose pixels are compared. Some tests also keep change and progress logs alive during
// the call and compare what the hooks were told, including for calls that fail.
TEST(Turns, MoveEveryPixelToItsPlace) {
    for (const form kind : every_form) {
        for (const auto& size : {std::pair{75, 67}, {16, 8}, {1, 3}}) {
            const int32_t w = size.first, h = size.second;
            const pixel_grid from = pixels_of(noise_image(w, h, kind));
            // Makes its own picture from the same arguments as the grid in from, so noise_image
            // must give the same pixels again. Reusing one picture would pile the operations on
            // top of each other.
            const auto expect = [&](auto operation, int32_t argument, int32_t width, int32_t height,
                                    const pixel_function& pixel) {
                const image picture = noise_image(w, h, kind);
                ASSERT_OK(operation(picture, argument));
                EXPECT_EQ(pixels_of(picture), grid_like(from, width, height, pixel)) << kind << ", " << argument;
                EXPECT_EQ(picture.storage(), kind.storage);
            };
            expect(QM_IP_flip, QM_FLIP_HORIZONTAL, w, h, [&](int32_t x, int32_t y) { return from.at(w - 1 - x, y); });
            expect(QM_IP_flip, QM_FLIP_VERTICAL, w, h, [&](int32_t x, int32_t y) { return from.at(x, h - 1 - y); });
            // A quarter turn swaps the sides. For the 16 by 8 picture the result is 8 by 16, and
            // its top left pixel comes from (0, 7), the bottom left of the source.
            expect(QM_IP_rotate_multiple_90, QM_TURN_RIGHT, h, w,
                   [&](int32_t x, int32_t y) { return from.at(y, h - 1 - x); });
            expect(QM_IP_rotate_multiple_90, QM_TURN_HALF, w, h,
                   [&](int32_t x, int32_t y) { return from.at(w - 1 - x, h - 1 - y); });
            // The opposite turn: for 16 by 8 the top left pixel of the result comes from (15, 0),
            // the top right of the source.
            expect(QM_IP_rotate_multiple_90, QM_TURN_LEFT, h, w,
                   [&](int32_t x, int32_t y) { return from.at(w - 1 - y, x); });
        }
    }
}

TEST(Turns, MoveEveryPixelOfALargerImage) {
    // Taller than the rows that a turn takes at once, and wider than the columns it takes at once, with neither a
    // multiple of eight.
    constexpr int32_t w = 139, h = 267;
    for (const form kind : every_form) {
        const pixel_grid from = pixels_of(noise_image(w, h, kind));
        for (const int32_t turn : {QM_TURN_RIGHT, QM_TURN_LEFT}) {
            const image picture = noise_image(w, h, kind);
            ASSERT_OK(QM_IP_rotate_multiple_90(picture, turn));
            EXPECT_EQ(pixels_of(picture), grid_like(from, h, w,
                                                    [&](int32_t x, int32_t y) {
                                                        return turn == QM_TURN_RIGHT ? from.at(y, h - 1 - x)
                                                                                     : from.at(w - 1 - y, x);
                                                    }))
                << kind << ", " << turn;
        }
    }
}

TEST(Turns, ClearTheEndsOfTheResultsRowsInUsedMemory) {
    // The result is not cleared before the turn writes it, so memory that held ones is offered to it first. Rows of 45
    // pixels end inside a byte at 1 and 4 bits, and in padding at every depth but 32.
    constexpr int32_t w = 33, h = 45;
    for (const form kind : {form(1), form(4), form(8), gray16, form(24)}) {
        const image picture = noise_image(w, h, kind);
        const size_t size = QPb_DIB_size_get(picture);
        // Both blocks are allocated before the loop body first runs, so they are two distinct
        // blocks. Allocating inside the loop could hand back the block just freed.
        for (void* used : {std::malloc(size), std::malloc(size)}) {
            std::memset(used, 0xFF, size);
            std::free(used);
        }
        ASSERT_OK(QM_IP_rotate_multiple_90(picture, QM_TURN_RIGHT));
        // After the turn a row holds h pixels and there are w rows, which is why the loop below
        // counts to w. The stride also has to be read after the turn.
        const auto pixel_bits = static_cast<size_t>(h) * kind.bits;
        const size_t stride = QPb_bytes_per_raster_get(picture);
        for (int32_t y = 0; y < w; ++y) {
            const uint8_t* row = QPb_image_pointer_get(picture) + y * stride;
            // The bits of the last byte that no pixel holds, and then the padding.
            for (size_t i = pixel_bits / 8; i < stride; ++i) {
                // At 1 bit a row has 45 bits: five whole bytes and five bits of byte 5, so the
                // mask is 0xFF >> 5 = 0x07. When the pixels end on a byte boundary the shift is 0
                // and that byte counts wholly as padding.
                const uint8_t spare = i == pixel_bits / 8 ? static_cast<uint8_t>(0xFF >> pixel_bits % 8) : 0xFF;
                EXPECT_EQ(row[i] & spare, 0) << kind << ", row " << y << ", byte " << i;
            }
        }
    }
}

TEST(Turns, TellTheHooksAndReportProgress) {
    struct turn_case {
        form kind;
        double angle;
        changes told;
        calls reported;
    };
    // The hooks get the count of right quarter turns, not the angle: -270, 450 and 90 all come
    // down to 1, and -90 to 3.
    const changes right{{QM_CHANGE_WILL_TURN, 1}, {QM_CHANGE_TURNED, 1}};
    // A full circle must tell the hooks nothing and report no progress, while an angle between
    // quarter turns is told as a rotation. The expected progress depends on the format too: 90
    // degrees takes other steps at 1 bit than its equivalent at 24 bits.
    const turn_case cases[] = {
        {24, -270, right, steps(0, 8, 9)},
        {run_lists, 450, right, steps(0, 8, 9)},
        {1, 90, right, steps(0, 1, 2)},
        {4, -90, {{QM_CHANGE_WILL_TURN, 3}, {QM_CHANGE_TURNED, 3}}, steps(0, 4, 5)},
        {8, 180, {{QM_CHANGE_WILL_TURN, 2}, {QM_CHANGE_TURNED, 2}}, steps(0, 3, 4)},
        {8, 360, {}, {}},
        {8, 10, {{QM_CHANGE_ROTATED, 0}}, steps(0, 8, 9)},
    };
    for (const auto& [kind, angle, told, reported] : cases) {
        const image picture = make_image(5, 9, kind, [](int32_t, int32_t) { return 1; });
        const change_log log;
        const progress_log progress;
        ASSERT_OK(QM_IP_rotate_any_angle(picture, angle, QM_ROTATE_KEEP_SIZE));
        EXPECT_EQ(log.changes, told) << angle;
        EXPECT_EQ(progress.calls, reported) << angle;
    }

    const image deep = noise_image(2, 2, gray16);
    const change_log log;
    EXPECT_ERROR(QM_IP_rotate_multiple_90(deep, 4), QM_ERR_OUT_OF_LIMITS);
    EXPECT_ERROR(QM_IP_flip(deep, 2), QM_ERR_OUT_OF_LIMITS);
    EXPECT_OK(QM_IP_rotate_multiple_90(deep, QM_TURN_HALF));
    // The two rejected calls are still announced: the turn by 4 gets both messages, the flip by 2
    // only the first. The half turn of a 16-bit picture appears as two complete flips after its
    // announcement, with no closing turn message, unlike the 8-bit half turn above.
    EXPECT_EQ(log.changes, (changes{{QM_CHANGE_WILL_TURN, 4},
                                    {QM_CHANGE_TURNED, 4},
                                    {QM_CHANGE_WILL_FLIP, 2},
                                    {QM_CHANGE_WILL_TURN, 2},
                                    {QM_CHANGE_WILL_FLIP, 0},
                                    {QM_CHANGE_FLIPPED, 0},
                                    {QM_CHANGE_WILL_FLIP, 1},
                                    {QM_CHANGE_FLIPPED, 1}}));
}

TEST(Turns, AStopNeverLeavesANegative) {
    // Stops 1 to 4 make the turn fail and must leave the original bits, not inverted or half
    // turned ones. From 5 on the turn succeeds, and the dark pixel at (2, 0) lands at (1, 2).
    for (size_t stop = 1; stop <= 7; ++stop) {
        const image dark = image_of_bits("001 000", run_lists);
        const progress_log progress(stop);
        const bool has_stopped = QM_IP_rotate_multiple_90(dark, QM_TURN_RIGHT) != 0;
        EXPECT_EQ(has_stopped, stop <= 4);
        EXPECT_EQ(bits_of(dark), has_stopped ? "001 000" : "00 00 01");
    }
}

TEST(Rotation, HasTheSizeItPredicts) {
    struct size_case {
        double angle;
        int32_t mode, width, height;
    };
    // At 30 degrees in mode 1 the width is 100 cos 30 + 50 sin 30 = 111.6 and the height 93.3,
    // both rounded up. Mode 0 keeps the size at 30 degrees, yet still swaps the sides for a
    // quarter turn.
    for (const auto& [angle, mode, width, height] :
         {size_case{30, 1, 112, 94}, {30, 0, 100, 50}, {-90, 0, 50, 100}, {180, 1, 100, 50}}) {
        for (const form kind : {run_lists, form(8)}) {
            const image picture = noise_image(100, 50, kind);
            int32_t w = 0, h = 0;
            // The prediction has to come before the rotation, which changes the size of the
            // picture it is computed from.
            ASSERT_OK(QM_IP_rotate_compute_size(picture, angle, mode, &w, &h));
            ASSERT_OK(QM_IP_rotate_any_angle(picture, angle, mode));
            EXPECT_EQ(std::tuple(w, h, picture.width(), picture.height()), std::tuple(width, height, width, height));
        }
    }

    const image page = noise_image(100, 50, 1);
    ASSERT_OK(QM_IP_rotate_any_angle(page, 30, 2));
    EXPECT_EQ(page.width(), 100);
    EXPECT_ERROR(QM_IP_rotate_any_angle(page, std::numeric_limits<double>::infinity(), 1), QM_ERR_OUT_OF_LIMITS);
}

TEST(Rotation, TurnsClockwiseOnTheBackground) {
    const uint8_t background[] = {0xF2, 0, 0};
    // The second value is the pixel expected where the background shows. At 4 bits it is the low
    // half of 0xF2, but at 1 bit it is 1 although the lowest bit of 0xF2 is 0. For cmyk the bytes
    // are converted: 0x0D is 0xFF - 0xF2.
    const std::pair<form, uint32_t> cases[] = {{1, 1},     {run_lists, 1},    {4, 2}, {8, 0xF2}, {gray16, 0xF2},
                                               {24, 0xF2}, {cmyk, 0x0D00FFFF}};
    for (const auto& [kind, corner] : cases) {
        for (const int32_t mode : {QM_ROTATE_KEEP_SIZE, QM_ROTATE_GROW}) {
            // The set square is centred 20 pixels to the right of the middle. Turned clockwise by
            // 30 degrees it moves to 20 cos 30 = 17 right and 20 sin 30 = 10 down, since y grows
            // downwards; a turn the other way would put it 10 up.
            const image picture = make_image(
                60, 60, kind, [](int32_t x, int32_t y) { return std::abs(x - 50) < 4 && std::abs(y - 30) < 4; });
            ASSERT_OK(QM_IP_rotate_any_angle_bkgrnd(picture, 30, mode, background));
            const pixel_grid grid = pixels_of(picture);
            const int32_t middle = grid.width / 2;
            EXPECT_EQ(grid.at(middle + 17, middle + 10), 1U) << kind;
            EXPECT_EQ(grid.at(middle + 17, middle - 10), 0U) << kind;

            // Along the top row the background gives way to the picture at once, and comes back once.
            values top(grid.values.begin(), grid.values.begin() + grid.width);
            // Only equal neighbours are merged, so the list keeps the order of the runs, and a
            // stray pixel or a blended value would show as an extra entry.
            top.erase(std::unique(top.begin(), top.end()), top.end());
            EXPECT_EQ(top.front(), corner) << kind;
            if (mode == QM_ROTATE_KEEP_SIZE) {
                EXPECT_EQ(top, (values{corner, 0, corner})) << kind;
            }
        }
    }
}

TEST(Rotation, ReachesBeyondSixteenBitPositions) {
    for (const form kind : {form(1), form(8)}) {
        const image strip = make_image(70000, 5, kind, [](int32_t x, int32_t) { return x < 69000; });
        const uint8_t background = 1;
        // Over 70000 columns this angle shifts pixels by less than a hundredth of a row, so the
        // picture should look unchanged, though the angle is no multiple of a quarter turn.
        ASSERT_OK(QM_IP_rotate_any_angle_bkgrnd(strip, 1e-5, QM_ROTATE_KEEP_SIZE, &background));
        const pixel_grid grid = pixels_of(strip);
        EXPECT_EQ(grid.at(68990, 2), 1U);
        // A position cut to 16 bits would read column 69010 - 65536 = 3474, which is set. The
        // background is set too, so a 0 can only come from the right part of the strip.
        EXPECT_EQ(grid.at(69010, 2), 0U);
    }
}

TEST(Crop, KeepsTheOverlap) {
    // The edges are inclusive, so 3 to 21 is 19 pixels wide. An area reaching past the picture is
    // cut to it, and one wholly outside leaves the single nearest pixel, here (28, 0).
    const std::pair<QM_rect, QM_rect> cases[] = {
        {{3, 1, 21, 4}, {3, 1, 21, 4}}, {{-5, 2, 99, 99}, {0, 2, 28, 5}}, {{40, -9, 50, -3}, {28, 0, 28, 0}}};
    for (const form kind : every_form) {
        for (const auto& [area, overlap] : cases) {
            const image picture = noise_image(29, 6, kind);
            const pixel_grid from = pixels_of(picture);
            const QM_rect kept = overlap;
            const change_log log;
            ASSERT_OK(QM_IP_crop(picture, &area));
            EXPECT_EQ(pixels_of(picture),
                      grid_like(from, kept.right - kept.left + 1, kept.bottom - kept.top + 1,
                                [&](int32_t x, int32_t y) { return from.at(kept.left + x, kept.top + y); }));
            EXPECT_EQ(picture.storage(), kind.storage);
            // The hooks receive the address of the caller's own rectangle, not of one cut to the
            // picture.
            const auto address = reinterpret_cast<intptr_t>(&area);
            EXPECT_EQ(log.changes, (changes{{QM_CHANGE_WILL_CROP, address}, {QM_CHANGE_CROPPED, address}}));
        }
    }
}

TEST(Frame, GoesAroundOrOverTheImage) {
    const uint32_t color = 0x01020301;
    for (const form kind : every_form) {
        for (const int32_t mode : {QM_FRAME_AROUND, QM_FRAME_INSIDE}) {
            const image picture = noise_image(11, 7, kind);
            const pixel_grid from = pixels_of(picture);
            // A frame around the picture grows it to 17 by 13 and moves the old pixels by 3. A
            // frame inside keeps 11 by 7, where just the five pixels from (3, 3) to (7, 3)
            // survive.
            const int32_t shift = mode == QM_FRAME_AROUND ? 3 : 0;
            const int32_t width = 11 + 2 * shift, height = 7 + 2 * shift;
            const progress_log progress;
            ASSERT_OK(QM_IP_draw_frame(picture, 3, mode, &color));
            EXPECT_EQ(pixels_of(picture), grid_like(from, width, height,
                                                    [&](int32_t x, int32_t y) {
                                                        const bool is_frame =
                                                            std::min({x, y, width - 1 - x, height - 1 - y}) < 3;
                                                        // The colour is cut to the low bits of the depth,
                                                        // for example 0x01 at 8 bits and 0x020301 at 24. The
                                                        // shift needs a depth of at least 1, as shifting by
                                                        // 32 is undefined.
                                                        return is_frame ? color & (UINT32_MAX >> (32 - kind.bits))
                                                                        : from.at(x - shift, y - shift);
                                                    }))
                << kind;
            EXPECT_EQ(picture.storage(), kind.storage);
            EXPECT_EQ(progress.calls, mode == QM_FRAME_AROUND ? steps(0, 12, 13) : steps(0, 5, 6));
        }
    }
    // Two bars of 4 need 8 rows and the picture has 7, whereas the width of 3 used above needs 6
    // and fits.
    EXPECT_ERROR(QM_IP_draw_frame(noise_image(11, 7, 8), 4, QM_FRAME_INSIDE, &color), QM_ERR_OUT_OF_LIMITS);
    // Here 11 + 2 * INT32_MAX does not fit in 32 bits, and the call must report that instead of
    // working with a wrapped size.
    EXPECT_ERROR(QM_IP_draw_frame(noise_image(11, 7, 8), INT32_MAX, QM_FRAME_AROUND, &color), QM_ERR_OUT_OF_LIMITS);
}

}  // namespace
}  // namespace qm::test
