/*
 * Builds images by writing pixel values straight into their packed rows, and reads packed rows or
 * run lists back into one grid form that can be compared and printed. The makers differ only in
 * the function that supplies the values; the make_image that takes this function does the storing.
 * Grids count rows from the top while storage counts them from the bottom, so row_of and
 * append_run_row turn y over.
 */
#include "support/images.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>

namespace qm::test {
namespace {

uint8_t* row_of(HQUIL source, int32_t y) {
    // Widening to size_t first keeps the offset of a tall, wide image from overflowing 32 bits.
    return QPb_image_pointer_get(source) + size_t{QPb_bytes_per_raster_get(source)} * (QPb_height_get(source) - 1 - y);
}

uint32_t read_pixel(const uint8_t* row, size_t x, int32_t bits) {
    // The leftmost pixel sits in the highest bits: at 4 bits, x = 3 is in byte 1 with a shift of 8
    // - 4 - 12 % 8 = 0, the low half.
    if (bits < 8) return (row[x * bits / 8] >> (8 - bits - x * bits % 8)) & ((1U << bits) - 1);
    uint32_t value = 0;
    std::memcpy(&value, row + x * bits / 8, bits / 8);
    return value;
}

/// The pixel must be 0 before.
void write_pixel(uint8_t* row, size_t x, int32_t bits, uint32_t value) {
    if (bits < 8) {
        // The mask drops excess high bits, so a caller may pass any 32-bit number without spoiling
        // neighbouring pixels.
        row[x * bits / 8] |= (value & ((1U << bits) - 1)) << (8 - bits - x * bits % 8);
    } else {
        std::memcpy(row + x * bits / 8, &value, bits / 8);
    }
}

void append_run_row(HQUIL source, int32_t y, std::vector<uint32_t>& values) {
    const auto address = static_cast<uintptr_t>(QPb_image_run_row_get(source, QPb_height_get(source) - 1 - y));
    const auto* entry = address ? reinterpret_cast<const uint16_t*>(address) + 1 : nullptr;
    const int32_t width = QPb_width_get(source);
    uint32_t bit = 1;
    for (int32_t x = 0; x < width; ++x) {
        // Each entry is a column where the colour flips, starting from 1: entries 2, 5, 8 at width
        // 8 give 1 1 0 0 0 1 1 1. Only an entry of at least the width stops the scan, so the row
        // must end with one. Without a list the row is all 1.
        for (; entry && *entry <= x; ++entry) bit ^= 1;
        values.push_back(bit);
    }
}

void check(int32_t result) {
    if (result != 0) throw std::runtime_error("a test image could not be made");
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const form& shown) {
    return out << shown.bits << " bits, storage " << shown.storage;
}

image make_image(int32_t width, int32_t height, form kind, const pixel_function& pixel) {
    const bool as_runs = kind.storage == QM_STORAGE_RUNS;
    image made;
    // Run lists start as a plain image, because the loop below needs packed rows to write to; the
    // conversion comes last.
    check(QM_image_create_DIB_ex(width, height, kind.bits, as_runs ? uint32_t{QM_STORAGE_PLAIN} : kind.storage, nullptr,
                                 made.out()));

    std::vector<uint32_t> greys(QPb_palette_entries_get(made));
    for (uint32_t i = 0; i < greys.size(); ++i)
        greys[i] = 0x010101 * static_cast<uint32_t>(i * 255 / (greys.size() - 1));
    set_palette(made, greys);

    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = row_of(made, y);
        for (int32_t x = 0; x < width; ++x) write_pixel(row, x, kind.bits, pixel(x, y));
    }
    if (as_runs) check(QM_IP_convert_DIB_to_runs(made));
    return made;
}

image make_image(int32_t width, int32_t height, form kind, const std::vector<uint32_t>& values) {
    // Too few values make at() throw; surplus ones are ignored.
    return make_image(width, height, kind,
                      [&](int32_t x, int32_t y) { return values.at(static_cast<size_t>(y) * width + x); });
}

image noise_image(int32_t width, int32_t height, form kind, uint32_t seed) {
    std::mt19937 random(seed);
    return make_image(width, height, kind, [&](int32_t, int32_t) { return static_cast<uint32_t>(random()); });
}

image photo_image(int32_t width, int32_t height) {
    std::mt19937 random(1);
    return make_image(width, height, 24, [&](int32_t x, int32_t y) {
        // Triangle waves of different directions, in integers so that every build makes the same picture.
        const auto wave = [&](int32_t phase) {
            // The triangle runs from 0 to 210, so with the 20 and a grain of 0 to 4 the result
            // stays within 20 to 234. It fits a byte and cannot spill into the next channel.
            return static_cast<uint32_t>(20 + std::abs(phase / 2 % 420 - 210) + random() % 5);
        };
        return wave(3 * x + y) << 16 | wave(2 * x + 3 * y + 300) << 8 | wave(x + 4 * y + 600);
    });
}

void set_palette(HQUIL target, const std::vector<uint32_t>& colors) {
    if (colors.size() > QPb_palette_entries_get(target)) throw std::length_error("too many colours");
    // Entries past the given colours keep what they had.
    if (!colors.empty()) std::memcpy(QPb_palette_pointer_get(target), colors.data(), colors.size() * sizeof colors[0]);
}

pixel_grid pixels_of(HQUIL source) {
    pixel_grid grid{QPb_width_get(source), QPb_height_get(source), QPb_bits_per_pixel_get(source), {}, {}};
    const QM_palette_entry* palette = QPb_palette_pointer_get(source);
    for (uint32_t i = 0, count = QPb_palette_entries_get(source); i < count; ++i) {
        grid.palette.push_back(palette[i].red << 16 | palette[i].green << 8 | palette[i].blue);
    }

    grid.values.reserve(static_cast<size_t>(grid.width) * grid.height);
    for (int32_t y = 0; y < grid.height; ++y) {
        if (QPb_DIB_pointer_get(source)->storage == QM_STORAGE_RUNS) {
            append_run_row(source, y, grid.values);
            continue;
        }
        const uint8_t* row = row_of(source, y);
        for (int32_t x = 0; x < grid.width; ++x) grid.values.push_back(read_pixel(row, x, grid.bits));
    }
    return grid;
}

std::vector<uint16_t> run_entries(HQUIL source, int32_t stored_row) {
    uint16_t count = 0;
    const uint16_t* first = nullptr;
    if (QM_runs_row_get(source, stored_row, &count, &first) != 0) throw std::runtime_error("no row of run lists");
    // Two pointers select the range constructor, so this copies the entries between them.
    return {first, first + count};
}

pixel_grid colors_of(HQUIL source) {
    pixel_grid grid = pixels_of(source);
    if (grid.palette.empty()) return grid;
    // Each index is replaced by its colour, so every value must be below the palette size.
    // Clearing the palette and setting 24 bits then lets the result equal that of a true 24-bit
    // image.
    for (uint32_t& value : grid.values) value = grid.palette[value];
    grid.palette.clear();
    grid.bits = 24;
    return grid;
}

int32_t largest_difference(const pixel_grid& a, const pixel_grid& b) {
    // 256 is more than two bytes can differ by, so a mismatch in shape exceeds any tolerance up to
    // 255.
    if (a.width != b.width || a.height != b.height || a.bits != b.bits) return 256;
    int32_t largest = 0;
    for (size_t i = 0; i < a.values.size(); ++i) {
        for (int32_t shift = 0; shift < 32; shift += 8) {
            const auto byte_of = [&](const pixel_grid& grid) {
                return static_cast<int32_t>(grid.values[i] >> shift & 0xFF);
            };
            // Bytes are compared, not whole numbers: 0x0100 and 0x00FF give 255, though they
            // differ by 1.
            largest = std::max(largest, std::abs(byte_of(a) - byte_of(b)));
        }
    }
    return largest;
}

std::ostream& operator<<(std::ostream& out, const pixel_grid& shown) {
    constexpr int32_t most_shown = 16;
    out << shown.width << " x " << shown.height << " x " << shown.bits << std::hex << ", palette";
    for (size_t i = 0; i < std::min<size_t>(shown.palette.size(), most_shown); ++i) out << ' ' << shown.palette[i];
    for (int32_t y = 0; y < std::min(shown.height, most_shown); ++y) {
        out << "\n ";
        for (int32_t x = 0; x < std::min(shown.width, most_shown); ++x) out << ' ' << shown.at(x, y);
    }
    return out << std::dec;
}

}  // namespace qm::test
