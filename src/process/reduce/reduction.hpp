// What all colour reductions share: reading the source, and building the result beside the image.
#pragma once

#include <array>
#include <functional>
#include <span>

#include "image/image.hpp"
#include "image/pixel_row.hpp"
#include "process/access/depths.hpp"
#include "process/colour/models.hpp"
#include "quillmark/reduce.h"

namespace qm {

/// The pixels of a 24-bit row.
inline std::span<const color> stored_colors(const bitmap_view& pixels, int32_t stored_row) {
    return {reinterpret_cast<const color*>(pixels.stored_row(stored_row).data()), static_cast<size_t>(pixels.width())};
}

/// The rows of a 4-, 8- or 24-bit bitmap, as what `Measure` makes of each pixel's colour.
template <std::invocable<color> Measure>
class measured_rows {
public:
    using value = std::remove_cvref_t<std::invoke_result_t<Measure, color>>;

    static Result<measured_rows> create(const bitmap_view& pixels, Measure measure) {
        measured_rows rows(pixels, measure);
        QM_TRY(rows.values_.resize(pixels.width()));
        std::ranges::transform(pixels.palette(), rows.by_index_.begin(),
                               [&](const palette_entry& entry) { return measure(color_of(entry)); });
        return rows;
    }

    /// Good until the next call.
    std::span<const value> stored_row(int32_t index) {
        if (pixels_.bits() == 4) {
            look_up<4>(pixels_.stored_row(index));
        } else if (pixels_.bits() == 8) {
            look_up<8>(pixels_.stored_row(index));
        } else {
            std::ranges::transform(stored_colors(pixels_, index), values_.begin(), measure_);
        }
        return values_;
    }

private:
    measured_rows(const bitmap_view& pixels, Measure measure) : pixels_(pixels), measure_(measure) {}

    template <int Bits>
    void look_up(const_bytes row) {
        const const_pixel_row<Bits> indices(row);
        const std::span<value> values = values_;
        for (size_t x = 0; x < values.size(); ++x) values[x] = by_index_[indices.get(x)];
    }

    bitmap_view pixels_;
    Measure measure_;
    std::array<value, max_indexed_colors> by_index_{};
    buffer<value> values_;
};

inline constexpr auto as_color = [](color pixel) { return pixel; };
inline constexpr auto as_luminance = [](color pixel) { return color_luminance_get(pixel); };

/// Gives one byte for each pixel of a stored row.
using index_row_maker = std::function<void(int32_t stored_row, bytes indices)>;

/// Makes the rows from the bottom up and reports the progress. Only when all are done does the image get them, and are
/// the hooks told.
Status reduce_image(image_record& image, int32_t bits, const_palette_span palette, const index_row_maker& make_row);

/// The same with `quantize(stored_row, values, indices)` on the measured pixels of the source.
template <class Measure, class Quantize>
Status reduce_image(image_record& image, int32_t bits, const_palette_span palette, Measure measure,
                    Quantize&& quantize) {
    auto source = QM_TRY(measured_rows<Measure>::create(image.pixels, measure));
    return reduce_image(image, bits, palette, [&](int32_t stored_row, bytes indices) {
        quantize(stored_row, source.stored_row(stored_row), indices);
    });
}

/// The first entry with the least `distance(red, green, blue)`, which gets the absolute differences.
template <class Distance>
uint8_t nearest_entry(const_palette_span palette, color pixel, Distance distance) {
    uint8_t nearest = 0;
    int32_t least = INT32_MAX;
    for (size_t i = 0; i < palette.size() && least > 0; ++i) {
        const int32_t found = distance(std::abs(pixel.red - palette[i].red), std::abs(pixel.green - palette[i].green),
                                       std::abs(pixel.blue - palette[i].blue));
        if (found < least) {
            least = found;
            nearest = static_cast<uint8_t>(i);
        }
    }
    return nearest;
}

/// The sum of colours, for their mean.
struct color_sum {
    uint64_t blue = 0, green = 0, red = 0;

    void add(color pixel, uint64_t count = 1) { *this += {pixel.blue * count, pixel.green * count, pixel.red * count}; }

    void operator+=(const color_sum& other) {
        blue += other.blue;
        green += other.green;
        red += other.red;
    }

    palette_entry mean(uint32_t count) const {
        return {static_cast<uint8_t>(blue / count), static_cast<uint8_t>(green / count),
                static_cast<uint8_t>(red / count), 0};
    }
};

}  // namespace qm
