// A plain model of what the display should show, and shorthands for the settings that most tests need.
#pragma once

#include <algorithm>
#include <array>

#include "support/checks.hpp"
#include "support/images.hpp"

namespace qm::test {

using box = std::array<int32_t, 4>;
// Arrays compare and print element by element, so a failed check shows all four numbers.
inline box box_of(const QM_rect_xywh& area) { return {area.x, area.y, area.width, area.height}; }

// Colours are written as 0xRRGGBB throughout the model.
inline constexpr uint32_t black = 0x000000;
inline constexpr uint32_t white = 0xFFFFFF;
inline constexpr uint32_t background_gray = 0x7F7F7F;

/// What a device shows where nothing has been drawn.
inline constexpr uint32_t unpainted = 0x123456;

inline QM_color color_from(uint32_t value) {
    // The members run from blue to red, so the lowest byte comes first: 0x123456 becomes blue
    // 0x56, green 0x34, red 0x12.
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16)};
}

/// 24-bit colours.
inline pixel_grid picture(int32_t width, int32_t height, const pixel_function& pixel) {
    // Values are stored row by row from the top, which same_picture relies on when it turns an
    // index back into a position. A width or height of 0 never calls `pixel`.
    pixel_grid result{width, height, 24};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) result.values.push_back(pixel(x, y));
    }
    return result;
}

inline pixel_grid plain_picture(int32_t width, int32_t height, uint32_t color) {
    return picture(width, height, [=](int32_t, int32_t) { return color; });
}

inline pixel_grid shown_colors(const image& source) {
    // Other depths have their colours already. These two need a conversion for display.
    if (source.bits() != 16 && source.bits() != 32) return colors_of(source);
    const pixel_grid stored = pixels_of(source);
    return picture(stored.width, stored.height, [&](int32_t x, int32_t y) {
        const uint32_t value = stored.at(x, y);
        // Of 16 bits, the display shows the upper eight as gray: 0xABCD becomes 0xABABAB.
        if (stored.bits == 16) return (value >> 8) * 0x010101;
        // The four bytes are ink amounts, and the top one darkens all three colours. For
        // 0x20000040, red is 255 - (64 + 32) = 159 while green and blue are 255 - 32 = 223. The
        // sum is capped at 255 so that heavy ink gives 0 and does not wrap around.
        const auto light = [&](int32_t ink) { return 255 - std::min((value >> 8 * ink & 0xFF) + (value >> 24), 255U); };
        return light(0) << 16 | light(1) << 8 | light(2);
    });
}

/// Rows are sampled from the bottom.
inline pixel_grid scaled(const pixel_grid& source, const QM_rect_xywh& part, int32_t width, int32_t height) {
    return picture(width, height, [&](int32_t x, int32_t y) {
        // Columns round down from the left and rows from the bottom, so the two axes drop
        // different pixels. Reducing 3 to 2 keeps columns 0 and 1 but rows 1 and 2.
        return source.at(part.x + x * part.width / width,
                         part.y + part.height - 1 - (height - 1 - y) * part.height / height);
    });
}

inline pixel_grid oriented(const pixel_grid& source, int32_t orientation) {
    const int32_t right = source.width - 1;
    const int32_t bottom = source.height - 1;
    // From this orientation on, rows and columns change places, and so do the sides of the result.
    const bool is_sideways = orientation >= QM_ORIENTATION_LEFT_TOP;
    return picture(is_sideways ? source.height : source.width, is_sideways ? source.width : source.height,
                   [&](int32_t x, int32_t y) {
                       // For each pixel of the result, this gives its source position, the inverse
                       // of turning the image. With orientation 6 and a 3 x 2 source, the top left
                       // pixel comes from 0, 1, the bottom left. Entries for the other
                       // orientations may lie outside the source, but only the selected one is
                       // read. The orientation must be 1 to 8.
                       const QM_point from[] = {{x, y}, {right - x, y},  {right - x, bottom - y}, {x, bottom - y},
                                                {y, x}, {y, bottom - x}, {right - y, bottom - x}, {right - y, x}};
                       return source.at(from[orientation - 1].x, from[orientation - 1].y);
                   });
}

inline bool holds(const QM_rect_xywh& area, int32_t x, int32_t y) {
    // The right and bottom edges are outside, so an empty area holds no pixel.
    return x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
}

inline pixel_grid pasted(const pixel_grid& under, const pixel_grid& over, int32_t left, int32_t top) {
    // The result keeps the size of `under`. Whatever `over` has beyond it is cut off, and `left`
    // and `top` may be negative.
    return picture(under.width, under.height, [&](int32_t x, int32_t y) {
        return holds({left, top, over.width, over.height}, x, y) ? over.at(x - left, y - top) : under.at(x, y);
    });
}

inline pixel_grid cut_out(const pixel_grid& source, const QM_rect_xywh& area) {
    // At equal size the sampling in scaled reduces to a plain copy. The area must lie within the
    // source.
    return scaled(source, area, area.width, area.height);
}

/// `source` with another colour wherever `mask` has the key.
inline pixel_grid hidden(const pixel_grid& source, const pixel_grid& mask, uint32_t key, uint32_t instead = unpainted) {
    // The mask is read at the same coordinates as the source, so it must be at least as large.
    return picture(source.width, source.height,
                   [&](int32_t x, int32_t y) { return mask.at(x, y) == key ? instead : source.at(x, y); });
}

/// Names the first pixel that differs, where printing both pictures would bury it.
inline testing::AssertionResult same_picture(const pixel_grid& actual, const pixel_grid& expected) {
    // Equal sizes come first, because the index arithmetic below holds for both pictures only
    // then. The depth is not compared.
    if (actual.width != expected.width || actual.height != expected.height) {
        return testing::AssertionFailure() << "the size is " << actual.width << " x " << actual.height;
    }
    // Both iterators stop together at the first difference. At the end of the values there was
    // none.
    const auto [is, should_be] = std::ranges::mismatch(actual.values, expected.values);
    if (is == actual.values.end()) return testing::AssertionSuccess();
    const auto index = is - actual.values.begin();
    // Streamed through one Message because AssertionResult formats each item separately, so
    // std::hex would not reach the colours. The coordinates come before it and stay decimal: index
    // 45 at width 20 is pixel 5, 2.
    return testing::AssertionFailure() << (testing::Message()
                                           << "pixel " << index % actual.width << ", " << index / actual.width << " is "
                                           << std::hex << *is << ", not " << *should_be);
}

/// All of these set group 0.
inline void set_rects(HQUIL shown, const QM_rect_xywh& source, const QM_rect_xywh& device,
                      const QM_rect_xywh& drawing) {
    // The flags name the arguments that count. All three rectangles are replaced, empty ones
    // included, while the trailing zeros leave fit, alignment, stretch and aspect as they were.
    EXPECT_OK(QM_dspl_layout_set(shown, 0, QM_LAYOUT_IMAGE_RECT | QM_LAYOUT_DEVICE_RECT | QM_LAYOUT_DRAWING_RECT,
                                 &source, &device, &drawing, 0, 0, 0, 0));
}

inline void set_fit(HQUIL shown, uint32_t fit, uint32_t alignment = QM_ALIGN_CENTER | QM_ALIGN_MIDDLE,
                    uint32_t stretch = 0) {
    // Without the rectangle flags, the null pointers leave earlier rectangles in place, so this
    // can follow set_rects.
    EXPECT_OK(QM_dspl_layout_set(shown, 0, QM_LAYOUT_FIT | QM_LAYOUT_ALIGNMENT | QM_LAYOUT_STRETCH, nullptr, nullptr,
                                 nullptr, fit, alignment, stretch, 0));
}

/// The image then fills its device rectangle.
inline void set_stretched(HQUIL shown) { set_fit(shown, QM_FIT_WHOLE, 0, 1); }

inline void set_key(HQUIL shown, uint32_t key) {
    const QM_color color = color_from(key);
    EXPECT_OK(QM_dspl_transparency_set(shown, 0, QM_TRANSPARENT_COLOR, &color, nullptr, nullptr, nullptr));
}

inline void set_negative(HQUIL shown) {
    // Slope -1 turns each value v into 255 - v, in all three tables.
    EXPECT_OK(QM_dspl_gamma_correction_set(shown, 0, QM_DISPLAY_LUT_ALL, -1, 0, 1));
}

/// The display functions leave the stack alone, so each test starts with an empty one.
class DisplayTest : public testing::Test {
    // Runs after the constructors of derived fixtures. It is private here, so a fixture that
    // overrides it, as Print does, has to clear the stack itself.
    void SetUp() override { QM_error_clear(); }
};

}  // namespace qm::test

// Takes any number of arguments so that commas inside braces do not split the call wrongly. A test
// can still stream its own message after it.
#define EXPECT_PICTURE(...) EXPECT_TRUE(::qm::test::same_picture(__VA_ARGS__))

/// As EXPECT_ERROR, and empties the stack afterwards.
#define EXPECT_DISPLAY_ERROR(call, code) \
    do {                                 \
        EXPECT_ERROR(call, code);        \
        EXPECT_EQ(QM_error_check(), 1);  \
        QM_error_clear();                \
    } while (false)
