// Every picture format that ImageMagick also reads or writes, against ImageMagick on one thread. A load is timed from
// the file's bytes in memory to an image; a save from an image to a file's bytes in memory. ImageMagick's time for
// the same step is what its conversions spend on it, so a load or save that keeps to 1.0 is never slower than a
// conversion.
#include <wand/MagickWand.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench.hpp"
#include "quillmark/quillmark.h"
#include "support/images.hpp"

namespace qm::bench {
namespace {

using test::byte_vector;

/// The portable bitmaps in bytes rather than in text, as ImageMagick writes them.
constexpr uint32_t binary_pnm = QM_SAVE_FORMAT(QM_FORMAT_PBM, QM_COMPRESSION_PACKBITS);
/// The same scaling of the standard tables as this library's default.
constexpr size_t jpeg_quality = 73;

/// The picture in 8-bit grey, for the formats that hold indices alone.
const test::image& gray_photograph() {
    static const test::image picture = [] {
        const test::pixel_grid colors = test::colors_of(photograph());
        return test::make_image(colors.width, colors.height, 8, [&](int32_t x, int32_t y) {
            const uint32_t pixel = colors.at(x, y);
            return ((pixel >> 16 & 0xFF) * 77 + (pixel >> 8 & 0xFF) * 150 + (pixel & 0xFF) * 29) >> 8;
        });
    }();
    return picture;
}

/// The text page as packed rows, for the 1-bit formats.
const test::image& packed_page() {
    static const test::image page = [] {
        test::image copy;
        check(QM_image_duplicate(text_page(), copy.out()));
        check(QM_IP_convert_runs_to_DIB(copy));
        // ImageMagick refuses a CALS file whose density is 0.
        check(QM_image_resolution_set(copy, 300, 1, 300, 1, QM_UNIT_INCH));
        return copy;
    }();
    return page;
}

struct coded_format {
    std::string name;
    uint32_t our_format;
    const char* magick_format;
    const test::image& (*picture)();
    CompressionType magick_compression = UndefinedCompression;
    size_t magick_quality = 0;
};

byte_vector saved(const coded_format& coded) {
    byte_vector room(size_t{64} << 20);
    uint32_t used = 0;
    check(QM_save_mem(coded.picture(), room.data(), 0, static_cast<uint32_t>(room.size()), 1, 1, coded.our_format,
                      &used));
    room.resize(used);
    return room;
}

using wand_pointer = std::unique_ptr<MagickWand, decltype(&DestroyMagickWand)>;

wand_pointer new_wand() {
    static const bool is_set_up = [] {
        MagickWandGenesis();
        MagickSetResourceLimit(ThreadResource, 1);
        return true;
    }();
    static_cast<void>(is_set_up);
    return {NewMagickWand(), DestroyMagickWand};
}

/// Reads a file in memory, or ends the program with ImageMagick's complaint.
void magick_read(MagickWand* wand, const char* format, const byte_vector& file) {
    MagickSetFormat(wand, format);
    if (MagickReadImageBlob(wand, file.data(), file.size()) == MagickTrue) return;
    ExceptionType severity{};
    char* text = MagickGetException(wand, &severity);
    std::fprintf(stderr, "ImageMagick cannot read %s: %s\n", format, text);
    std::exit(EXIT_FAILURE);
}

job loading(const coded_format& coded) {
    const auto ours = [coded](benchmark::State& state) {
        const byte_vector file = saved(coded);
        for (auto _ : state) {
            test::image loaded;
            check(QM_load_mem(file.data(), static_cast<uint32_t>(file.size()), 1, 1, loaded.out()));
        }
    };
    const auto theirs = [coded](benchmark::State& state) {
        const byte_vector file = saved(coded);
        for (auto _ : state) magick_read(new_wand().get(), coded.magick_format, file);
    };
    return {coded.name + " load", 1.0, ours, "ImageMagick", theirs};
}

job saving(const coded_format& coded) {
    const auto ours = [coded](benchmark::State& state) {
        byte_vector room(size_t{64} << 20);
        uint32_t used = 0;
        for (auto _ : state) {
            check(QM_save_mem(coded.picture(), room.data(), 0, static_cast<uint32_t>(room.size()), 1, 1,
                              coded.our_format, &used));
        }
        state.counters["bytes"] = used;
    };
    const auto theirs = [coded](benchmark::State& state) {
        const wand_pointer wand = new_wand();
        magick_read(wand.get(), "BMP", saved({"", QM_FORMAT_BMP, "BMP", coded.picture}));
        MagickSetFormat(wand.get(), coded.magick_format);
        MagickSetImageFormat(wand.get(), coded.magick_format);
        if (coded.magick_compression != UndefinedCompression) {
            MagickSetCompression(wand.get(), coded.magick_compression);
            MagickSetImageCompression(wand.get(), coded.magick_compression);
        }
        if (coded.magick_quality != 0) {
            MagickSetCompressionQuality(wand.get(), coded.magick_quality);
            MagickSetImageCompressionQuality(wand.get(), coded.magick_quality);
        }
        size_t size = 0;
        for (auto _ : state) MagickRelinquishMemory(MagickGetImageBlob(wand.get(), &size));
        state.counters["bytes"] = static_cast<double>(size);
    };
    return {coded.name + " save", 1.0, ours, "ImageMagick", theirs};
}

const coded_format formats[] = {
    {"BMP", QM_FORMAT_BMP, "BMP", photograph},
    {"PCX", QM_FORMAT_PCX, "PCX", photograph},
    {"TGA", QM_FORMAT_TGA, "TGA", photograph},
    {"SGI", QM_FORMAT_SGI, "SGI", photograph},
    {"Sun raster", QM_FORMAT_RAS, "SUN", photograph},
    {"PSD", QM_FORMAT_PSD, "PSD", photograph},
    {"XWD", QM_FORMAT_XWD, "XWD", photograph},
    {"PICT", QM_FORMAT_PICT, "PICT", photograph},
    {"PPM", binary_pnm, "PPM", photograph},
    {"PNG", QM_FORMAT_PNG, "PNG", photograph},
    {"JPEG", QM_FORMAT_JPEG, "JPEG", photograph, UndefinedCompression, jpeg_quality},
    {"TIFF", QM_FORMAT_TIFF, "TIFF", photograph, NoCompression},
    {"TIFF PackBits", QM_SAVE_FORMAT(QM_FORMAT_TIFF, QM_COMPRESSION_PACKBITS), "TIFF", photograph, RLECompression},
    {"TIFF JPEG", QM_SAVE_FORMAT(QM_FORMAT_TIFF, QM_COMPRESSION_JPEG), "TIFF", photograph, JPEGCompression,
     jpeg_quality},
    {"XPM, 8-bit", QM_FORMAT_XPM, "XPM", gray_photograph},
    {"PGM, 8-bit", binary_pnm, "PGM", gray_photograph},
    {"PBM, text page", binary_pnm, "PBM", packed_page},
    {"XBM, text page", QM_FORMAT_XBM, "XBM", packed_page},
    {"DCX, text page", QM_FORMAT_DCX, "DCX", packed_page},
    {"CALS, text page", QM_FORMAT_CALS, "CALS", packed_page},
};

const std::vector<job> jobs = [] {
    std::vector<job> all;
    for (const coded_format& coded : formats) {
        all.push_back(loading(coded));
        all.push_back(saving(coded));
    }
    return all;
}();

}  // namespace
}  // namespace qm::bench
