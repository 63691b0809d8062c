#include <cstring>

#include "process/grids.hpp"

namespace qm::test {
namespace {

/// Pixels as a caller's buffer holds them.
byte_vector in_buffer(const values& pixels, int32_t bits, int32_t mode) {
    if (mode == QM_PIXELS_UNPACKED) bits = std::max(bits, 8);
    byte_vector buffer((pixels.size() * bits + 7) / 8);
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (bits >= 8) {
            std::memcpy(&buffer[i * bits / 8], &pixels[i], bits / 8);
        } else {
            buffer[i * bits / 8] |= pixels[i] << (8 - bits - i * bits % 8);
        }
    }
    return buffer;
}

values values_in(const pixel_grid& grid, const QM_rect& area) {
    return grid_like(grid, area.right - area.left + 1, area.bottom - area.top + 1,
                     [&](int32_t x, int32_t y) { return grid.at(area.left + x, area.top + y); })
        .values;
}

/// `get` must give the area's pixels, and `set` must change those and no others.
void expect_moves(form kind, const QM_rect& area, int32_t mode, const std::function<int32_t(HQUIL, void*)>& get,
                  const std::function<int32_t(HQUIL, void*)>& set) {
    SCOPED_TRACE(testing::Message() << kind << ", mode " << mode << ", from " << area.left);
    const image source = noise_image(45, 11, kind);
    const pixel_grid from = pixels_of(source);
    const byte_vector expected = in_buffer(values_in(from, area), kind.bits, mode);
    byte_vector buffer(expected.size(), 0xFF);
    ASSERT_OK(get(source, buffer.data()));
    EXPECT_EQ(buffer, expected);

    const image target = noise_image(45, 11, kind, 2);
    const pixel_grid before = pixels_of(target);
    if (kind.storage == QM_STORAGE_RUNS) {
        EXPECT_ERROR(set(target, buffer.data()), QM_ERR_RUN_LISTS);
        return;
    }
    ASSERT_OK(set(target, buffer.data()));
    EXPECT_EQ(pixels_of(target), grid_like(before, 45, 11, [&](int32_t x, int32_t y) {
                  const bool is_inside = x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
                  return (is_inside ? from : before).at(x, y);
              }));
}

TEST(Access, MovesExactlyThePixelsAskedFor) {
    for (const form kind : every_form) {
        expect_moves(
            kind, {5, 2, 5, 2}, QM_PIXELS_UNPACKED, [](HQUIL i, void* p) { return QM_DIB_pixel_get(i, 5, 2, p); },
            [](HQUIL i, void* p) { return QM_DIB_pixel_set(i, 5, 2, p); });
        expect_moves(
            kind, {3, 2, 21, 6}, QM_PIXELS_UNPACKED,
            [](HQUIL i, void* p) {
                const QM_rect area{3, 2, 21, 6};
                return QM_DIB_area_get(i, &area, p, QM_PIXELS_UNPACKED);
            },
            [](HQUIL i, void* p) {
                const QM_rect area{3, 2, 21, 6};
                return QM_DIB_area_set(i, &area, p, QM_PIXELS_UNPACKED);
            });
        for (const int32_t mode : {QM_PIXELS_PACKED, QM_PIXELS_UNPACKED}) {
            for (const QM_row_segment s : {QM_row_segment{1, 5, 3}, {0, 3, 42}, {10, 8, 17}}) {
                expect_moves(
                    kind, {s.column, s.row, s.column + s.count - 1, s.row}, mode,
                    [&](HQUIL i, void* p) { return QM_DIB_row_get(i, s.column, s.row, s.count, p, mode); },
                    [&](HQUIL i, void* p) { return QM_DIB_row_set(i, s.column, s.row, s.count, p, mode); });
            }
            expect_moves(
                kind, {0, 4, 44, 4}, mode,
                [&](HQUIL i, void* p) { return QM_DIB_row_get(i, QM_WHOLE_ROW, 4, 5, p, mode); },
                [&](HQUIL i, void* p) { return QM_DIB_row_set(i, QM_WHOLE_ROW, 4, 5, p, mode); });
            if (kind.bits == 16) continue;
            int32_t count = 0;
            expect_moves(
                kind, {3, 1, 3, 9}, mode,
                [&](HQUIL i, void* p) { return QM_DIB_column_get(i, 3, 1, 9, p, mode, &count); },
                [&](HQUIL i, void* p) { return QM_DIB_column_set(i, 3, 1, 9, p, mode); });
            EXPECT_EQ(count, 9);
        }
    }
}

TEST(Access, WholeRowsAndPackedAreasCopyAnImage) {
    for (const form kind : every_form) {
        for (const int32_t mode : {QM_PIXELS_PACKED, QM_PIXELS_UNPACKED}) {
            const image source = noise_image(21, 3, kind);
            const image target = noise_image(21, 3, kind, 2);
            uint32_t row_size = 0, area_size = 0;
            ASSERT_OK(QM_DIB_raster_size_get(source, mode, &row_size));
            ASSERT_OK(QM_DIB_area_size_get(source, nullptr, mode, &area_size));
            ASSERT_EQ(area_size, 3 * row_size);

            byte_vector area(area_size), row(row_size);
            ASSERT_OK(QM_DIB_area_get(source, nullptr, area.data(), mode));
            for (int32_t y = 0; y < 3; ++y) {
                ASSERT_OK(QM_DIB_raster_get(source, y, row.data(), mode));
                EXPECT_TRUE(std::equal(row.begin(), row.end(), area.begin() + y * row_size)) << kind;
                ASSERT_OK(QM_DIB_raster_set(target, y, row.data(), mode));
            }
            EXPECT_EQ(pixels_of(target), pixels_of(source)) << kind;
            EXPECT_EQ(target.storage(), kind.storage);
        }
    }

    const image runs = image_of_bits("000000", run_lists);
    ASSERT_OK(QM_DIB_raster_set(runs, 0, byte_vector{2, 1, 0, 2, 1, 2}.data(), QM_PIXELS_UNPACKED));
    EXPECT_EQ(bits_of(runs), "110011");
}

TEST(Access, RefusesWhatLiesOutsideAndTouchesNothing) {
    const image picture = noise_image(8, 4, 8);
    const pixel_grid before = pixels_of(picture);
    byte_vector buffer(16, 7);
    void* p = buffer.data();
    int32_t count = 0;
    const QM_row_segment too_long{0, 1, INT32_MAX};
    EXPECT_ERROR(QM_DIB_pixel_get(picture, 8, 0, p), QM_ERR_OUT_OF_LIMITS);
    EXPECT_ERROR(QM_DIB_pixel_set(picture, 0, UINT32_MAX, p), QM_ERR_OUT_OF_LIMITS);
    EXPECT_ERROR(QM_DIB_raster_get(picture, 4, p, QM_PIXELS_PACKED), QM_ERR_OUT_OF_LIMITS);
    EXPECT_ERROR(QM_DIB_raster_set(picture, -1, p, QM_PIXELS_PACKED), QM_ERR_OUT_OF_LIMITS);
    EXPECT_ERROR(QM_DIB_row_get(picture, -2, 0, 3, p, QM_PIXELS_PACKED), QM_ERR_OUT_OF_LIMITS);
    EXPECT_ERROR(QM_DIB_row_set(picture, 6, 0, 3, p, QM_PIXELS_PACKED), QM_ERR_OUT_OF_LIMITS);
    EXPECT_ERROR(QM_DIB_column_get(picture, 0, 2, 4, p, QM_PIXELS_PACKED, &count), QM_ERR_OUT_OF_LIMITS);
    EXPECT_ERROR(QM_DIB_column_set(picture, 8, 0, 1, p, QM_PIXELS_PACKED), QM_ERR_OUT_OF_LIMITS);
    EXPECT_ERROR(QM_DIB_pixel_get(picture, 0, 0, nullptr), QM_ERR_POINTER);

    EXPECT_OK(QM_DIB_row_set(picture, 99, 99, 0, p, QM_PIXELS_PACKED));
    EXPECT_OK(QM_DIB_column_get(picture, 0, 5, 3, p, QM_PIXELS_PACKED, &count));
    EXPECT_EQ(count, -1);
    EXPECT_ERROR(QPb_row_set(picture, &too_long, p), QM_ERR_OUT_OF_LIMITS);
    EXPECT_EQ(buffer, byte_vector(16, 7));
    EXPECT_EQ(pixels_of(picture), before);
}

TEST(Access, RefusesModesAndDepths) {
    uint32_t p[8] = {};
    int32_t count = 0;
    EXPECT_ERROR(QM_DIB_row_get(noise_image(4, 2, 1), 0, 0, 1, p, QM_PIXELS_RUNS), QM_ERR_NOT_DONE);
    EXPECT_ERROR(QM_DIB_row_get(noise_image(4, 2, 4), 0, 0, 1, p, QM_PIXELS_RUNS), QM_ERR_OUT_OF_LIMITS);
    EXPECT_OK(QM_DIB_row_get(noise_image(4, 2, 8), 0, 0, 1, p, QM_PIXELS_RUNS));
    EXPECT_ERROR(QM_DIB_area_get(noise_image(4, 2, 8), nullptr, p, QM_PIXELS_RUNS), QM_ERR_OUT_OF_LIMITS);
    EXPECT_ERROR(QM_DIB_column_get(noise_image(4, 2, gray16), 0, 0, 1, p, QM_PIXELS_PACKED, &count), QM_ERR_BIT_COUNT);
    EXPECT_EQ(count, 2);
    EXPECT_ERROR(QM_DIB_line_get(noise_image(4, 2, gray16), 0, 0, 1, 1, p, 8, &count), QM_ERR_BIT_COUNT);
    EXPECT_EQ(count, 0);
    EXPECT_ERROR(QM_DIB_line_get(noise_image(4, 2, 24), 0, 0, 1, 1, p, 2, &count), QM_ERR_OUT_OF_LIMITS);
}

TEST(Access, WalksLines) {
    struct line_case {
        QM_rect ends;
        int32_t capacity;
        byte_vector visited;  // 0xXY
    };
    const line_case cases[] = {
        {{0, 0, 4, 2}, 9, {0x00, 0x10, 0x21, 0x31, 0x42}}, {{4, 2, 0, 0}, 9, {0x42, 0x32, 0x21, 0x11, 0x00}},
        {{1, 3, 2, 0}, 9, {0x13, 0x12, 0x11, 0x20}},       {{2, 2, 2, 2}, 9, {0x22}},
        {{9, -5, 200, 0}, 9, {0x90, 0xA0, 0xB0}},          {{0, 0, 10, 2}, 3, {0x00, 0x10, 0x20}},
    };
    for (const auto& [ends, capacity, visited] : cases) {
        const image places = make_image(12, 4, 8, [](int32_t x, int32_t y) { return x * 16 + y; });
        byte_vector line(capacity);
        int32_t count = 0;
        ASSERT_OK(QM_DIB_line_get(places, ends.left, ends.top, ends.right, ends.bottom, line.data(), capacity, &count));
        line.resize(count);
        EXPECT_EQ(line, visited);

        const byte_vector ink(capacity, 0xFF);
        ASSERT_OK(QM_DIB_line_set(places, ends.left, ends.top, ends.right, ends.bottom, ink.data(), capacity));
        const pixel_grid drawn = pixels_of(places);
        EXPECT_EQ(std::ranges::count(drawn.values, 0xFFU), std::ssize(visited));
        for (const uint8_t place : visited) EXPECT_EQ(drawn.at(place / 16, place % 16), 0xFFU);
    }
}

TEST(Access, ComputesStatistics) {
    struct statistic_case {
        form kind;
        uint32_t channel;
        int32_t statistic;
        uint32_t result;  // over 0xEEEEEEEE
    };
    const statistic_case cases[] = {
        {24, QM_CHANNEL_RED, QM_AREA_MEAN, 0xEEEEEE0B},
        {24, QM_CHANNEL_RGB, QM_AREA_MINIMUM, 0xEE0A1030},
        {24, QM_CHANNEL_INTENSITY, QM_AREA_MAXIMUM, 0xEEEEEE24},
        {24, QM_CHANNEL_GREEN, QM_AREA_CENTER, 0xEEEEEE20},
        {24, QM_CHANNEL_MAGENTA, QM_AREA_MEAN, 0xEEEEEEEE},
        {24, QM_CHANNEL_RED, 5, 0xEEEEEEEE},
        {cmyk, QM_CHANNEL_CMYK, QM_AREA_MAXIMUM, 0x020D2050},
        {cmyk, QM_CHANNEL_BLACK, QM_AREA_MINIMUM, 0xEEEEEE01},
        {gray16, 0, QM_AREA_MEAN, 0xEEEEEE40},
        {gray16, 0, QM_AREA_CENTER, 0xEEEE2030},
    };
    for (const auto& [kind, channel, statistic, expected] : cases) {
        uint32_t result = 0xEEEEEEEE;
        ASSERT_OK(QM_DIB_area_get_info(make_image(2, 1, kind, values{0x010A2030, 0x020D1050}), nullptr, &result,
                                       channel, statistic));
        EXPECT_EQ(result, expected) << kind << ", channel " << channel;
    }
}

TEST(Access, MeansOfLargeAreasDoNotOverflow) {
    image large;
    ASSERT_OK(QM_image_create_DIB(4096, 2100, 8, nullptr, large.out()));
    std::memset(QPb_image_pointer_get(large), 255, QPb_image_size_get(large));
    uint8_t mean = 0;
    ASSERT_OK(QM_DIB_area_get_info(large, nullptr, &mean, 0, QM_AREA_MEAN));
    EXPECT_EQ(mean, 255);
}

TEST(Access, AreaSizesFollowTheClippedRectangleAndTheMode) {
    // Packed rows end on a multiple of 4 bytes; unpacked ones have no fill.
    const struct {
        form kind;
        QM_rect area;
        uint32_t packed, unpacked;
    } cases[] = {
        {24, {1, 0, 3, 2}, 36, 27},     {1, {1, 0, 3, 2}, 12, 9},  {run_lists, {1, 0, 3, 2}, 12, 9},
        {gray16, {1, 0, 3, 2}, 24, 18}, {8, {3, 1, 10, 10}, 8, 4}, {cmyk, {-4, -4, 40, 40}, 60, 60},
    };
    for (const auto& [kind, area, packed, unpacked] : cases) {
        SCOPED_TRACE(kind);
        const image picture = noise_image(5, 3, kind);
        QM_error_set("caller.c", 1, QM_ERR_FAILURE, 0, 0);
        uint32_t sizes[] = {1, 1, 1};
        EXPECT_EQ(iQM_DIB_area_size_get(picture, &area, QM_PIXELS_PACKED, &sizes[0]), 1);
        EXPECT_EQ(iQM_DIB_area_size_get(picture, &area, QM_PIXELS_UNPACKED, &sizes[1]), 1);
        EXPECT_EQ(iQM_DIB_area_size_get(picture, &area, QM_PIXELS_RUNS, &sizes[2]), 1);
        EXPECT_EQ(errors(), codes{QM_ERR_FAILURE});
        EXPECT_EQ((std::vector<uint32_t>(std::begin(sizes), std::end(sizes))),
                  (std::vector<uint32_t>{packed, unpacked, 1}));
        EXPECT_OK(QM_DIB_area_size_get(picture, &area, QM_PIXELS_PACKED, &sizes[0]));
        EXPECT_EQ(sizes[0], packed);
    }
    uint32_t size = 1;
    EXPECT_EQ(iQM_DIB_area_size_get(nullptr, nullptr, QM_PIXELS_PACKED, &size), 1);
    EXPECT_EQ(size, 1U);
    EXPECT_EQ(errors(), codes{QM_ERR_HANDLE});
}

TEST(Access, TheModuleRowReaderUnpacksAndKeepsEarlierErrors) {
    const image picture = make_image(5, 3, 24, [](int32_t x, int32_t y) { return static_cast<uint32_t>(y * 16 + x); });
    const image page =
        make_image(9, 2, 1, [](int32_t x, int32_t y) { return static_cast<uint32_t>((x + y) % 3 == 0); });
    QM_error_set("caller.c", 1, QM_ERR_FAILURE, 0, 0);
    const QM_row_segment segment{1, 2, 3};
    byte_vector colors(9, 0xEE), bits(4, 0xEE);
    EXPECT_EQ(QPb_row_get(picture, &segment, colors.data()), 1);
    EXPECT_EQ(colors, (byte_vector{0x12, 0, 0, 0x13, 0, 0, 0x14, 0, 0}));
    EXPECT_EQ(QPb_row_get(page, &segment, bits.data()), 1);
    EXPECT_EQ(bits, (byte_vector{1, 0, 0, 0xEE}));
    EXPECT_EQ(errors(), codes{QM_ERR_FAILURE});

    const QM_row_segment past_the_end{1, 3, 3};
    EXPECT_EQ(QPb_row_get(picture, &past_the_end, colors.data()), 2);
    EXPECT_EQ(QPb_row_get(picture, nullptr, colors.data()), 3);
    EXPECT_EQ(errors(), (codes{QM_ERR_FAILURE, QM_ERR_OUT_OF_LIMITS, QM_ERR_POINTER}));
    EXPECT_EQ(colors, (byte_vector{0x12, 0, 0, 0x13, 0, 0, 0x14, 0, 0}));
}

}  // namespace
}  // namespace qm::test
