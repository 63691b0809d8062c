/*
 * Times PNG loads and saves in memory against libpng. The libpng helpers serve twice: they are the
 * peer's side of each job, and libpng_save also encodes the photograph into the files that both
 * sides load. Both savers use the same compression level and report their file size, so that speed
 * bought with a larger file shows up in the table.
 */
#include <png.h>

#include <algorithm>
#include <memory>

#include "bench.hpp"
#include "quillmark/quillmark.h"

namespace qm::bench {
namespace {

using test::byte_vector;

constexpr int level = 6;

/// From the top, over the bottom-up rows of a 24-bit bitmap whose width needs no padding.
std::vector<png_bytep> row_pointers(uint8_t* rows, size_t width, size_t height) {
    // With 3000 x 2000 pixels the first pointer is 1999 * 9000 bytes in and the last is rows
    // itself. A height of 0 gives an empty list.
    std::vector<png_bytep> pointers;
    while (height-- > 0) pointers.push_back(rows + height * width * 3);
    return pointers;
}

byte_vector libpng_save(const test::image& picture, int filters) {
    byte_vector file;
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(writer);
    const auto append = [](png_structp from, png_bytep data, size_t size) {
        auto& target = *static_cast<byte_vector*>(png_get_io_ptr(from));
        target.insert(target.end(), data, data + size);
    };
    // The empty flush function is needed: given none, libpng falls back on one that takes the user
    // pointer for a FILE.
    png_set_write_fn(writer, &file, append, [](png_structp) {});
    png_set_compression_level(writer, level);
    png_set_filter(writer, PNG_FILTER_TYPE_BASE, filters);
    png_set_IHDR(writer, info, picture.width(), picture.height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // libpng keeps the address of this list and not a copy, so it has to outlive png_write_png.
    auto rows = row_pointers(QPb_image_pointer_get(picture), picture.width(), picture.height());
    png_set_rows(writer, info, rows.data());
    png_write_png(writer, info, PNG_TRANSFORM_BGR, nullptr);
    png_destroy_write_struct(&writer, &info);
    return file;
}

void libpng_load(const byte_vector& file) {
    // The read position: libpng gets its address as the user pointer, and each read moves it on,
    // while the file itself stays unchanged for the next round.
    const uint8_t* next = file.data();
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(reader);
    png_set_read_fn(reader, &next, [](png_structp from, png_bytep data, size_t size) {
        auto& source = *static_cast<const uint8_t**>(png_get_io_ptr(from));
        std::copy_n(source, size, data);
        source += size;
    });
    png_read_info(reader, info);
    // Must be set before the rows are read, to get blue first as in the library's bitmaps.
    png_set_bgr(reader);
    const size_t width = png_get_image_width(reader, info);
    const size_t height = png_get_image_height(reader, info);
    const auto pixels = std::make_unique_for_overwrite<uint8_t[]>(width * height * 3);
    png_read_image(reader, row_pointers(pixels.get(), width, height).data());
    png_destroy_read_struct(&reader, &info, nullptr);
}

// Each set of filters has a function and a static file of its own, encoded once on first use. As
// plain functions they can be passed to load_job.
template <int Filters>
const byte_vector& sample_file() {
    static const byte_vector file = libpng_save(photograph(), Filters);
    return file;
}

job load_job(const std::string& name, double limit, const byte_vector& (*sample)()) {
    const auto ours = [=](benchmark::State& state) {
        // Asked for here and not at registration, so the file is made only when the benchmark
        // runs, and still ahead of the timed loop.
        const byte_vector& file = sample();
        for (auto _ : state) {
            test::image loaded;
            check(QM_load_mem(file.data(), static_cast<uint32_t>(file.size()), 1, 1, loaded.out()));
        }
    };
    return {name, limit, ours, "libpng", [=](benchmark::State& state) {
                const byte_vector& file = sample();
                for (auto _ : state) libpng_load(file);
            }};
}

void our_save(benchmark::State& state) {
    const test::image& picture = photograph();
    // Four bytes per pixel for three of picture leaves a third more than the raw size, as room for
    // what the format adds to data that hardly compresses.
    byte_vector file(size_t{4} * picture.width() * picture.height());
    uint32_t size = 0;
    // Matches the level that libpng_save sets for the peer; with different levels neither the
    // times nor the sizes would compare.
    check(QM_image_control_set(QM_CONTROL_PNG_LEVEL, level));
    for (auto _ : state) {
        check(QM_save_mem(picture, file.data(), 0, static_cast<uint32_t>(file.size()), 1, 1, QM_FORMAT_PNG, &size));
    }
    state.counters["bytes"] = size;
}

void peer_save(benchmark::State& state) {
    const test::image& picture = photograph();
    size_t size = 0;
    for (auto _ : state) size = libpng_save(picture, PNG_FILTER_NONE).size();
    state.counters["bytes"] = static_cast<double>(size);
}

// All filters lets libpng choose one for each row, which the loader must then undo; the plain file
// leaves that step with nothing to do.
const job load_filtered = load_job("PNG load, filtered rows", 0.45, sample_file<PNG_ALL_FILTERS>);
const job load_plain = load_job("PNG load, plain rows", 0.65, sample_file<PNG_FILTER_NONE>);
// The last number limits the file size: ours may be at most 3 percent larger than the peer's.
const job save("PNG save, level 6, no filters", 0.6, our_save, "libpng", peer_save, 1.03);

}  // namespace
}  // namespace qm::bench
