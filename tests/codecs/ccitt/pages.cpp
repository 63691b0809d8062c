/*
 * Makes test pages and converts them between text rows, images and packed bits. In a page '.' is
 * white and '#' is black, which as pixels are 1 and 0.
 */
#include "pages.hpp"

#include <algorithm>
#include <random>

namespace qm::test {

// Each row starts from the one before, so neighbours resemble each other as the 2-D codes expect.
// The same seed gives the same page. The width must be at least 1.
page sample_page(int32_t width, int32_t height, uint32_t seed) {
    std::minstd_rand random(seed);
    page rows;
    std::string row(width, '.');
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 1; x < width; ++x) {
            if (row[x] == row[x - 1] || random() % 2 == 0) continue;
            const int32_t step = static_cast<int32_t>(random() % 9) - 4;
            // A change moves by up to 4 pixels: at x = 10 a step of -3 gives pixels 7 to 9 the
            // colour of pixel 10, and a step of 4 gives 10 to 13 that of pixel 9.
            const char colour = row[step < 0 ? x : x - 1];
            std::fill(row.begin() + std::max(x + std::min(step, 0), 0),
                      row.begin() + std::min(x + std::max(step, 0), width), colour);
            // Skips the pixels just filled, or a change moved to the right would be met and moved
            // again.
            x += std::max(step, 0);
        }
        for (int32_t strokes = 0; strokes < 2 + width / 100; ++strokes) {
            const size_t first = random() % width;
            // In every fifth row the first stroke may be as long as the row; the others have at
            // most 12 pixels.
            const size_t length = 1 + random() % (strokes == 0 && y % 5 == 0 ? width : 12);
            std::fill_n(row.begin() + first, std::min(length, width - first), random() % 2 ? '#' : '.');
        }
        rows.push_back(row);
    }
    return rows;
}

image image_of(const page& rows, form kind) {
    return make_image(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), kind,
                      [&](int32_t x, int32_t y) { return rows[y][x] == '.'; });
}

page page_of(HQUIL source) {
    if (!source) return {};
    const pixel_grid colors = colors_of(source);
    page rows(colors.height, std::string(colors.width, '.'));
    for (int32_t y = 0; y < colors.height; ++y) {
        for (int32_t x = 0; x < colors.width; ++x) rows[y][x] = colors.at(x, y) == 0 ? '#' : '.';
    }
    return rows;
}

// The first digit goes to the highest bit, blanks are skipped and the last byte is filled with
// zeros: "1 10011" gives 11001100.
byte_vector packed(std::string_view digits) {
    byte_vector data;
    size_t count = 0;
    for (const char digit : digits) {
        if (digit == ' ') continue;
        if (count % 8 == 0) data.push_back(0);
        data.back() |= (digit - '0') << (7 - count++ % 8);
    }
    return data;
}

byte_vector with_reversed_bits(byte_vector data) {
    for (uint8_t& byte : data) {
        uint32_t reversed = 0;
        for (int32_t bit = 0; bit < 8; ++bit) reversed = reversed * 2 + (byte >> bit & 1);
        byte = static_cast<uint8_t>(reversed);
    }
    return data;
}

}  // namespace qm::test
