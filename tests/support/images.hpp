// Making images and looking into them, without the library's own pixel access. None of this clears the error stack,
// except the makers.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "quillmark/module.h"

namespace qm::test {

using byte_vector = std::vector<uint8_t>;
/// Pixel values, row by row from the top.
using values = std::vector<uint32_t>;

/// Deletes its image. It converts to HQUIL, and out() takes the result of a call: `QM_load_file(name, image.out())`.
class image {
public:
    image() = default;
    explicit image(HQUIL handle) : handle_(handle) {}
    image(image&& other) noexcept : handle_(other.release()) {}
    image& operator=(image other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    ~image() { QPb_iQM_image_delete(handle_); }

    operator HQUIL() const { return handle_; }
    HQUIL release() { return std::exchange(handle_, nullptr); }
    HQUIL* out() {
        QPb_iQM_image_delete(release());
        return &handle_;
    }

    int32_t width() const { return QPb_width_get(handle_); }
    int32_t height() const { return QPb_height_get(handle_); }
    int32_t bits() const { return QPb_bits_per_pixel_get(handle_); }
    uint32_t storage() const { return QPb_DIB_pointer_get(handle_)->storage; }

private:
    HQUIL handle_ = nullptr;
};

/// A depth and a storage code.
struct form {
    int32_t bits = 24;
    uint32_t storage = QM_STORAGE_PLAIN;

    form(int32_t depth, uint32_t code = QM_STORAGE_PLAIN) : bits(depth), storage(code) {}
};
std::ostream& operator<<(std::ostream& out, const form& shown);

inline const form run_lists{1, QM_STORAGE_RUNS};
inline const form gray16{16, QM_STORAGE_GRAY16};
inline const form cmyk{32, QM_STORAGE_CMYK};

/// One of each depth, and run lists.
inline const std::vector<form> every_form{1, run_lists, 4, 8, gray16, 24, cmyk};

/// A pixel's value is its index, or its bytes as a little-endian number: 0xRRGGBB at 24 bits. y counts from the top.
using pixel_function = std::function<uint32_t(int32_t x, int32_t y)>;

/// Indexed images get evenly spaced greys from black to white.
image make_image(int32_t width, int32_t height, form kind, const pixel_function& pixel);

/// Values row by row, from the top.
image make_image(int32_t width, int32_t height, form kind, const std::vector<uint32_t>& values);

/// The same random pixels for the same seed, in every build.
image noise_image(int32_t width, int32_t height, form kind, uint32_t seed = 1);

/// Smooth 24-bit colour gradients with a little grain, as lossy codecs expect.
image photo_image(int32_t width, int32_t height);

/// 0xRRGGBB for the first entries.
void set_palette(HQUIL target, const std::vector<uint32_t>& colors);

/// What an image holds, whether as packed rows or as run lists.
struct pixel_grid {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;
    std::vector<uint32_t> values;   ///< row by row, from the top
    std::vector<uint32_t> palette;  ///< 0xRRGGBB

    uint32_t at(int32_t x, int32_t y) const { return values.at(static_cast<size_t>(y) * width + x); }
    bool operator==(const pixel_grid&) const = default;
};
std::ostream& operator<<(std::ostream& out, const pixel_grid& shown);

pixel_grid pixels_of(HQUIL source);

/// The entries of a stored row of run lists, as QM_runs_row_get() gives them (stored rows count from the bottom).
/// Throws when the call fails.
std::vector<uint16_t> run_entries(HQUIL source, int32_t stored_row);

/// The 24-bit colours that an indexed or 24-bit image shows, for comparing images of different depths or palettes.
pixel_grid colors_of(HQUIL source);

/// The largest difference between two bytes in the same place of the same pixel; 256 when the sizes differ.
int32_t largest_difference(const pixel_grid& a, const pixel_grid& b);

}  // namespace qm::test
