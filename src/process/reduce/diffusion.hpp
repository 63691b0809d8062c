// Error diffusion over a number of channels. Every row runs from left to right.
#pragma once

#include <algorithm>
#include <array>

#include "core/arithmetic.hpp"
#include "process/reduce/reduction.hpp"

namespace qm {

/// The sixteenths of a pixel's error that its neighbours get, each truncated. The next row is the one above.
struct error_shares {
    int32_t right = 0;
    int32_t second_right = 0;
    int32_t next_left = 0;
    int32_t next = 0;
    int32_t next_right = 0;
};

template <size_t Channels, error_shares Shares>
class error_diffuser {
public:
    using errors = std::array<int32_t, Channels>;

    static Result<error_diffuser> create(int32_t width) {
        error_diffuser diffuser;
        QM_TRY(diffuser.row_.resize(int64_t{width} + 1));
        return diffuser;
    }

    /// Calls `quantize(x, carried)` for each pixel of the next row; it returns the pixel's own errors.
    template <class Quantize>
    void diffuse_row(Quantize&& quantize) {
        // Slot x + 1 holds what the previous row passed to pixel x. Once read, it is free for the next row.
        const std::span<errors> row = row_;
        errors right{}, second_right{}, next_left{}, next{};
        for (size_t x = 0; x + 1 < row.size(); ++x) {
            errors carried = row[x + 1];
            for (size_t c = 0; c < Channels; ++c) carried[c] += right[c];

            const errors own = quantize(x, carried);
            for (size_t c = 0; c < Channels; ++c) {
                const auto share = [&](int32_t sixteenths) { return own[c] * sixteenths / 16; };
                right[c] = second_right[c] + share(Shares.right);
                second_right[c] = share(Shares.second_right);
                row[x][c] = next_left[c] + share(Shares.next_left);
                next_left[c] = next[c] + share(Shares.next);
                next[c] = share(Shares.next_right);
            }
        }
        row.back() = next_left;
    }

private:
    buffer<errors> row_;
};

/// An index of the result, and the colour that the error is measured from.
struct chosen_entry {
    uint8_t index;
    palette_entry shown;
};

/// Reduces to a palette, with `choose(color)` giving the chosen_entry for each pixel plus the error carried to it.
template <error_shares Shares, class Choose>
Status diffuse_colors(image_record& image, int32_t bits, const_palette_span palette, Choose&& choose) {
    using diffuser_type = error_diffuser<sizeof(color), Shares>;
    using errors = typename diffuser_type::errors;

    auto diffuser = QM_TRY(diffuser_type::create(image.pixels.width()));
    return reduce_image(
        image, bits, palette, as_color, [&](int32_t /*row*/, std::span<const color> colors, bytes indices) {
            diffuser.diffuse_row([&](size_t x, const errors& carried) {
                const int32_t blue = colors[x].blue + carried[0];
                const int32_t green = colors[x].green + carried[1];
                const int32_t red = colors[x].red + carried[2];
                const chosen_entry chosen =
                    choose(color{saturated<uint8_t>(blue), saturated<uint8_t>(green), saturated<uint8_t>(red)});
                indices[x] = chosen.index;
                return errors{blue - chosen.shown.blue, green - chosen.shown.green, red - chosen.shown.red};
            });
        });
}

}  // namespace qm
