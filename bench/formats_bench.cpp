// Every picture format that ImageMagick also reads or writes, against ImageMagick on one thread. A load is timed from
// the file's bytes in memory to an image; a save from an image to a file's bytes in memory. ImageMagick's time for
// the same step is what its conversions spend on it, so a load or save that keeps to 1.0 is never slower than a
// conversion. Files of the formats that this library only reads are coded here, or written by ImageMagick; a format
// that ImageMagick only reads has a load alone.
#include <wand/MagickWand.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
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

/// A part of a picture, for the formats whose pictures are small.
test::image cut_out(const test::image& source, int32_t left, int32_t top, int32_t width, int32_t height) {
    test::image copy;
    check(QM_image_duplicate(source, copy.out()));
    const QM_rect area{left, top, left + width - 1, top + height - 1};
    check(QM_IP_crop(copy, &area));
    return copy;
}

/// An icon of the largest size that the library saves.
const test::image& gray_icon() {
    static const test::image icon = cut_out(gray_photograph(), 1000, 700, 255, 255);
    return icon;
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

/// A wand that holds the picture, read from the library's BMP file of it.
wand_pointer magick_picture(const test::image& (*picture)()) {
    wand_pointer wand = new_wand();
    magick_read(wand.get(), "BMP", saved({"", QM_FORMAT_BMP, "BMP", picture}));
    return wand;
}

/// What either side sets before a load, where the file alone does not say how to read it.
struct load_setting {
    /// An image control that the library's side sets for its loads and puts back afterwards, none when 0.
    int32_t control = 0;
    int32_t control_value = 0;
    /// The dots per inch at which ImageMagick draws a vector file, its own default when 0.
    double magick_density = 0;
};

/// Both load the file that `file` makes.
job loading(const std::string& name, const char* magick_format, const std::function<byte_vector()>& file,
            const load_setting& setting = {}) {
    const auto ours = [file, setting](benchmark::State& state) {
        const byte_vector bytes = file();
        int32_t previous = 0;
        if (setting.control != 0) {
            check(QM_image_control_get(setting.control, &previous));
            check(QM_image_control_set(setting.control, setting.control_value));
        }
        for (auto _ : state) {
            test::image loaded;
            check(QM_load_mem(bytes.data(), static_cast<uint32_t>(bytes.size()), 1, 1, loaded.out()));
        }
        if (setting.control != 0) check(QM_image_control_set(setting.control, previous));
    };
    const auto theirs = [file, magick_format, setting](benchmark::State& state) {
        const byte_vector bytes = file();
        for (auto _ : state) {
            const wand_pointer wand = new_wand();
            if (setting.magick_density != 0)
                MagickSetResolution(wand.get(), setting.magick_density, setting.magick_density);
            magick_read(wand.get(), magick_format, bytes);
        }
    };
    return {name + " load", 1.0, ours, "ImageMagick", theirs};
}

job loading(const coded_format& coded) {
    return loading(coded.name, coded.magick_format, [coded] { return saved(coded); });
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
        const wand_pointer wand = magick_picture(coded.picture);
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

/// Splits a row into runs of at least three equal bytes, `run(count, value)`, and the literal bytes between them,
/// `literal(bytes)`, each at most `longest` bytes long: the codes of the run-length formats differ only in their
/// count bytes.
template <class run_coder, class literal_coder>
void code_runs(std::span<const uint8_t> row, size_t longest, const run_coder& run, const literal_coder& literal) {
    const auto equal_from = [&](size_t start) {
        size_t end = start + 1;
        while (end < row.size() && end - start < longest && row[end] == row[start]) ++end;
        return end - start;
    };
    for (size_t start = 0; start < row.size();) {
        const size_t repeated = equal_from(start);
        if (repeated >= 3) {
            run(repeated, row[start]);
            start += repeated;
            continue;
        }
        size_t end = start + repeated;
        while (end < row.size() && end - start < longest && equal_from(end) < 3) ++end;
        literal(row.subspan(start, end - start));
        start = end;
    }
}

void put_u16(byte_vector& file, uint32_t value) {
    file.push_back(static_cast<uint8_t>(value));
    file.push_back(static_cast<uint8_t>(value >> 8));
}

void put_u32(byte_vector& file, uint32_t value) {
    put_u16(file, value & 0xFFFF);
    put_u16(file, value >> 16);
}

/// The count byte 0x80 + n before a run of n, and n before n literal bytes, as CUT and WPG code rows.
void code_high_bit_runs(std::span<const uint8_t> row, byte_vector& coded) {
    code_runs(
        row, 127,
        [&](size_t count, uint8_t value) {
            coded.push_back(static_cast<uint8_t>(0x80 | count));
            coded.push_back(value);
        },
        [&](std::span<const uint8_t> bytes) {
            coded.push_back(static_cast<uint8_t>(bytes.size()));
            coded.insert(coded.end(), bytes.begin(), bytes.end());
        });
}

/// The picture's pixel values row by row from the top, one byte each, or three (red, green, blue) at 24 bits.
std::vector<byte_vector> rows_of(const test::image& picture, int32_t bits) {
    const test::pixel_grid pixels = test::pixels_of(picture);
    std::vector<byte_vector> rows(pixels.height);
    for (int32_t y = 0; y < pixels.height; ++y) {
        for (int32_t x = 0; x < pixels.width; ++x) {
            const uint32_t value = pixels.at(x, y);
            for (int32_t shift = bits - 8; shift >= 0; shift -= 8)
                rows[y].push_back(static_cast<uint8_t>(value >> shift));
        }
    }
    return rows;
}

/// An 8-bit CUT file, whose sides hold at most 1023 pixels; each row is its byte count and its codes up to the 0
/// that ends it.
byte_vector cut_file() {
    const test::image picture = cut_out(gray_photograph(), 500, 500, 1000, 1000);
    byte_vector file;
    put_u16(file, picture.width());
    put_u16(file, picture.height());
    put_u16(file, 0);
    for (const byte_vector& row : rows_of(picture, 8)) {
        byte_vector coded;
        code_high_bit_runs(row, coded);
        coded.push_back(0);
        put_u16(file, static_cast<uint32_t>(coded.size()));
        file.insert(file.end(), coded.begin(), coded.end());
    }
    return file;
}

/// A MacPaint file of the 576 x 720 pixels of the text page from (200, 200), where the text begins: a header of 512
/// bytes of which only the version is set, then each row of 72 bytes coded in PackBits, 1 for black.
byte_vector macpaint_file() {
    const test::pixel_grid page = test::colors_of(cut_out(packed_page(), 200, 200, 576, 720));
    byte_vector file(512);
    file[3] = 2;
    byte_vector row(72);
    for (int32_t y = 0; y < page.height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int32_t x = 0; x < page.width; ++x) row[x / 8] |= (page.at(x, y) == 0) << (7 - x % 8);
        code_runs(
            row, 128,
            [&](size_t count, uint8_t value) {
                file.push_back(static_cast<uint8_t>(257 - count));
                file.push_back(value);
            },
            [&](std::span<const uint8_t> bytes) {
                file.push_back(static_cast<uint8_t>(bytes.size() - 1));
                file.insert(file.end(), bytes.begin(), bytes.end());
            });
    }
    return file;
}

/// A WPG file of the photograph: the file header, a start record, one record of a 24-bit bitmap with its rows coded
/// in runs, and the end record.
byte_vector wpg_file() {
    const test::image& picture = photograph();
    byte_vector bitmap;
    for (const uint32_t field : {picture.width(), picture.height(), 24, 300, 300}) put_u16(bitmap, field);
    for (const byte_vector& row : rows_of(picture, 24)) code_high_bit_runs(row, bitmap);

    byte_vector file{0xFF, 'W', 'P', 'C'};
    const uint32_t first_record = 16;
    put_u32(file, first_record);
    file.insert(file.end(), {1, 0x16, 1, 0, 0, 0, 0, 0});  // product, file type, version 1.0, no encryption
    file.insert(file.end(), {0x0F, 4, 0, 0, 0, 0});        // the start record
    // A length of 255 and more is 255 and 16 bits; with bit 15 of those set, they are the high half of 32 bits.
    const auto length = static_cast<uint32_t>(bitmap.size());
    file.insert(file.end(), {0x0B, 0xFF});
    put_u16(file, 0x8000 | length >> 16);
    put_u16(file, length & 0xFFFF);
    file.insert(file.end(), bitmap.begin(), bitmap.end());
    file.insert(file.end(), {0x10, 0});
    return file;
}

/// ImageMagick's Photo CD file of the photograph, which holds its three lower resolutions; both load the largest of
/// them, 768 x 512.
byte_vector photo_cd_file() {
    const wand_pointer wand = magick_picture(photograph);
    MagickSetFormat(wand.get(), "PCD");
    MagickSetImageFormat(wand.get(), "PCD");
    size_t size = 0;
    unsigned char* blob = MagickGetImageBlob(wand.get(), &size);
    if (blob == nullptr) {
        std::fprintf(stderr, "ImageMagick cannot write a Photo CD file\n");
        std::exit(EXIT_FAILURE);
    }
    byte_vector file(blob, blob + size);
    MagickRelinquishMemory(blob);
    return file;
}

/// The formats that this library reads and does not write.
struct made_file {
    std::string name;
    const char* magick_format;
    byte_vector (*file)();
};

const made_file files_made[] = {
    {"CUT, 8-bit", "CUT", cut_file},
    {"MacPaint, text page", "MAC", macpaint_file},
    {"Photo CD", "PCD", photo_cd_file},
    {"WPG, 24-bit", "WPG", wpg_file},
};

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
    {"ICO, 8-bit icon", QM_FORMAT_ICO, "ICO", gray_icon},
};

/// Headerless pixels: the picture's rows one after another, 8-bit grey or 24-bit colour, in rows of a width that
/// needs no padding. The library takes the first row for the bottom one and the samples of a pixel in the order blue,
/// green, red, ImageMagick the other way round; both read the same bytes, which is the same work either way.
job raw_loading(const std::string& name, const test::image& (*picture)(), const char* magick_format) {
    const int32_t width = picture().width(), height = picture().height(), bits = picture().bits();
    const auto pixels = [picture, bits] {
        byte_vector file;
        for (const byte_vector& row : rows_of(picture(), bits)) file.insert(file.end(), row.begin(), row.end());
        return file;
    };
    const auto ours = [=](benchmark::State& state) {
        const byte_vector bytes = pixels();
        for (auto _ : state) {
            test::image loaded;
            check(QM_load_raw_mem(bytes.data(), static_cast<uint32_t>(bytes.size()), width, height, bits, 0,
                                  QM_COMPRESSION_NONE, loaded.out()));
        }
    };
    const auto theirs = [=](benchmark::State& state) {
        const byte_vector bytes = pixels();
        for (auto _ : state) {
            const wand_pointer wand = new_wand();
            MagickSetSize(wand.get(), static_cast<size_t>(width), static_cast<size_t>(height));
            MagickSetDepth(wand.get(), 8);
            magick_read(wand.get(), magick_format, bytes);
        }
    };
    return {name + " load", 1.0, ours, "ImageMagick", theirs};
}

const std::vector<job> jobs = [] {
    std::vector<job> all;
    for (const coded_format& coded : formats) {
        all.push_back(loading(coded));
        all.push_back(saving(coded));
    }
    for (const made_file& made : files_made) all.push_back(loading(made.name, made.magick_format, made.file));
    // The library's WMF file of the photograph is a placeable metafile of one stretched bitmap at 96 units per inch.
    // Only the window system plays metafiles, so this build loads the bitmap that the file holds, as any build does
    // when asked not to play them; ImageMagick plays the metafile, at 96 dots per inch so that its image has the same
    // 3000 x 2000 pixels.
    all.push_back(loading("WMF, embedded bitmap", "WMF", [] { return saved({"", QM_FORMAT_WMF, "WMF", photograph}); },
                          {.control = QM_CONTROL_WMF_RENDER, .control_value = 0, .magick_density = 96}));
    all.push_back(raw_loading("Raw, 8-bit grey", gray_photograph, "GRAY"));
    all.push_back(raw_loading("Raw, 24-bit", photograph, "RGB"));
    return all;
}();

}  // namespace
}  // namespace qm::bench
