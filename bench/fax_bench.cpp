// A page of text from and to a TIFF file with one strip. libtiff works on packed rows, which it is given ready.
#include <tiffio.h>

#include "bench.hpp"
#include "support/files.hpp"

namespace qm::bench {
namespace {

// One coding as each library names it. Options of 0 leave libtiff's Group 3 options tag unset,
// which means one-dimensional rows.
struct coding {
    uint32_t our_format;
    uint16_t tiff_compression;
    uint32_t tiff_options = 0;
};

constexpr coding group_4{QM_SAVE_FORMAT(QM_FORMAT_TIFF, QM_COMPRESSION_G4), COMPRESSION_CCITTFAX4};
constexpr coding group_3{QM_SAVE_FORMAT(QM_FORMAT_TIFF, QM_COMPRESSION_G3), COMPRESSION_CCITTFAX3};
constexpr coding group_3_2d{QM_SAVE_FORMAT(QM_FORMAT_TIFF, QM_COMPRESSION_G3_2D), COMPRESSION_CCITTFAX3,
                            GROUP3OPT_2DENCODING};

/// A TIFF file of one page, made anew each time rather than given one more page.
void save_page(const test::image& page, const std::string& name, const coding& used) {
    const int32_t first_page = 0, overwrite = 1;
    check(QM_fltr_save_file(page, name.c_str(), used.our_format, first_page, overwrite));
}

// Packs the page to one bit per pixel, 1 for black, with the leftmost pixel in the high bit. Rows
// are padded to whole bytes: 10 pixels take (10 + 7) / 8 = 2 bytes, and a black pixel at x = 9
// sets bit 7 - 1 = 6 of the second, 0x40.
test::byte_vector packed_page() {
    const test::pixel_grid page = test::colors_of(text_page());
    const size_t row_size = (page.width + 7) / 8;
    test::byte_vector rows(row_size * page.height);
    for (int32_t y = 0; y < page.height; ++y) {
        for (int32_t x = 0; x < page.width; ++x) rows[y * row_size + x / 8] |= (page.at(x, y) == 0) << (7 - x % 8);
    }
    return rows;
}

// Writes the whole page as strip 0, which is why the rows per strip equal the height. The tags
// must be set before the strip is written, since they tell libtiff how to code it.
void write_tiff(const std::string& name, const coding& used, test::byte_vector& rows) {
    TIFF* file = TIFFOpen(name.c_str(), "w");
    TIFFSetField(file, TIFFTAG_IMAGEWIDTH, text_page().width());
    TIFFSetField(file, TIFFTAG_IMAGELENGTH, text_page().height());
    TIFFSetField(file, TIFFTAG_ROWSPERSTRIP, text_page().height());
    TIFFSetField(file, TIFFTAG_BITSPERSAMPLE, 1);
    // Matches packed_page(), where a 0 bit is white.
    TIFFSetField(file, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(file, TIFFTAG_COMPRESSION, used.tiff_compression);
    // This tag belongs to the Group 3 codec, so libtiff knows it only once the compression has
    // been set.
    if (used.tiff_options != 0) TIFFSetField(file, TIFFTAG_GROUP3OPTIONS, used.tiff_options);
    // libtiff returns -1 on failure; the comparison turns that into 1 and success into 0 for
    // check().
    check(TIFFWriteEncodedStrip(file, 0, rows.data(), std::ssize(rows)) < 0);
    TIFFClose(file);
}

// Each side loads a file that it wrote itself before the loop. A round covers opening, decoding
// and closing the file, not only the decoding.
job loading(const std::string& name, double target_ratio, coding used) {
    const auto ours = [used](benchmark::State& state) {
        const test::temporary_folder folder;
        save_page(text_page(), folder / "page", used);
        test::image page;
        for (auto _ : state) check(QM_load_file((folder / "page").c_str(), page.out()));
    };
    const auto theirs = [used](benchmark::State& state) {
        const test::temporary_folder folder;
        test::byte_vector rows = packed_page();
        write_tiff(folder / "page", used, rows);
        for (auto _ : state) {
            TIFF* file = TIFFOpen((folder / "page").c_str(), "r");
            check(TIFFReadEncodedStrip(file, 0, rows.data(), std::ssize(rows)) < 0);
            TIFFClose(file);
        }
    };
    return {name, target_ratio, ours, "libtiff", theirs};
}

// The page is fetched, and for libtiff also packed, before the loop, so neither rendering nor
// packing is timed. Each round replaces the same file, so it stays at one page.
job saving(const std::string& name, double target_ratio, coding used) {
    const auto ours = [used](benchmark::State& state) {
        const test::temporary_folder folder;
        const test::image& page = text_page();
        for (auto _ : state) save_page(page, folder / "page", used);
    };
    const auto theirs = [used](benchmark::State& state) {
        const test::temporary_folder folder;
        test::byte_vector rows = packed_page();
        for (auto _ : state) write_tiff(folder / "page", used, rows);
    };
    return {name, target_ratio, ours, "libtiff", theirs};
}

/// Writes a page to a file in some format.
using file_maker = std::function<void(const test::image& page, const std::string& name)>;

file_maker saved_as(uint32_t format) {
    return
        [format](const test::image& page, const std::string& name) { check(QM_save_file(page, name.c_str(), format)); };
}

/// The text page cut to a whole number of bytes across, which some formats need.
const test::image& byte_wide_page() {
    static const test::image page = [] {
        test::image copy;
        check(QM_image_duplicate(text_page(), copy.out()));
        // The right and bottom edges of a QM_rect are inside it, hence the - 1. A width of 2483 is
        // rounded down to 2480, which gives a right edge of 2479.
        const QM_rect whole_bytes{0, 0, (text_page().width() & ~7) - 1, text_page().height() - 1};
        check(QM_IP_crop(copy, &whole_bytes));
        return copy;
    }();
    return page;
}

/// The page's bare Group 4 code.
test::byte_vector group_4_code(const test::image& page) {
    const test::temporary_folder folder;
    saved_as(QM_SAVE_FORMAT(QM_FORMAT_G4, QM_COMPRESSION_G4))(page, folder / "code");
    return test::read_file(folder / "code");
}

/// A little-endian field of a hand-made header.
struct header_field {
    // Counted from the start of the file. Offset plus size has to stay within the header, and size
    // is at most 4, the bytes that `value` has.
    size_t offset;
    uint32_t value;
    size_t size;
};

/// A page's code behind a header of one of the formats that are only read.
test::byte_vector behind_header(const test::image& page, size_t header_size, std::string_view magic,
                                std::initializer_list<header_field> fields, bool has_low_bit_first = false) {
    // Starts as zeros, so header bytes that neither the magic nor a field covers stay 0.
    test::byte_vector file(header_size);
    std::copy(magic.begin(), magic.end(), file.begin());
    for (const header_field& field : fields) {
        // Low byte first: 2480 is 0x09B0, so a field of size 2 holds B0, then 09. Bytes of the
        // value beyond `size` are dropped.
        for (size_t i = 0; i < field.size; ++i) file[field.offset + i] = static_cast<uint8_t>(field.value >> (8 * i));
    }
    for (const uint8_t byte : group_4_code(page)) {
        uint8_t stored = byte;
        if (has_low_bit_first) {
            stored = 0;
            // Mirrors the byte, bit 0 going to bit 7 and so on: 0x13 becomes 0xC8.
            for (int bit = 0; bit < 8; ++bit) stored |= ((byte >> bit) & 1) << (7 - bit);
        }
        file.push_back(stored);
    }
    return file;
}

// The header gives the width in bytes, so the page must be a multiple of 8 pixels wide; this is
// why its job uses byte_wide_page. The code is stored with the bits of each byte mirrored.
void write_kfx(const test::image& page, const std::string& name) {
    const auto width = static_cast<uint32_t>(page.width()), height = static_cast<uint32_t>(page.height());
    const uint32_t one_bit = 1;
    test::write_file(name,
                     behind_header(page, 128, ".KF", {{12, width / 8, 2}, {14, height, 2}, {25, one_bit, 1}}, true));
}

// Height comes before width here, and both are 16-bit fields. The code bytes are stored
// unmirrored, in keeping with the bit order flagged at offset 13.
void write_lv(const test::image& page, const std::string& name) {
    const auto width = static_cast<uint32_t>(page.width()), height = static_cast<uint32_t>(page.height());
    const uint32_t group_4 = 4, high_bit_first = 1;
    test::write_file(name, behind_header(page, 512, "\xDC\xDC",
                                         {{6, height, 2}, {8, width, 2}, {12, group_4, 1}, {13, high_bit_first, 1}}));
}

void write_imr(const test::image& page, const std::string& name) {
    const auto width = static_cast<uint32_t>(page.width()), height = static_cast<uint32_t>(page.height());
    const uint32_t header_size = 80;
    test::byte_vector file =
        behind_header(page, header_size, "IRCIMAGE", {{44, width, 4}, {48, height, 4}, {72, header_size, 4}});
    const std::string_view coding = "CCITT-G4";
    // Text rather than a number, so it is put in after the fields. It fills bytes 28 to 35, clear
    // of the first field at 44.
    std::copy(coding.begin(), coding.end(), file.begin() + 28);
    test::write_file(name, file);
}

/// An EPS file whose preview is the page in a Group 4 TIFF file; the reader loads the preview alone.
void write_eps(const test::image& page, const std::string& name) {
    // The control is set without naming an image, so it would outlast this save; the former value
    // is put back for the jobs that follow.
    int32_t had_preview = 0;
    check(QM_image_control_get(QM_CONTROL_EPS_PREVIEW, &had_preview));
    check(QM_image_control_set(QM_CONTROL_EPS_PREVIEW, 1));
    saved_as(QM_SAVE_FORMAT(QM_FORMAT_EPS, QM_COMPRESSION_G4))(page, name);
    check(QM_image_control_set(QM_CONTROL_EPS_PREVIEW, had_preview));
}

using page_source = const test::image& (*)();

/// Loads the page from the file that `make` writes.
contender loading_made(const file_maker& make, page_source source) {
    // The lambda outlives this call, so it holds copies of both arguments. `source` is called only
    // when the benchmark runs, which keeps the page from being rendered while jobs are being
    // registered. The file is made once, before the loop.
    return [make, source](benchmark::State& state) {
        const test::temporary_folder folder;
        make(source(), folder / "page");
        test::image page;
        for (auto _ : state) check(QM_load_file((folder / "page").c_str(), page.out()));
    };
}

contender loading_tiff(page_source source, uint32_t compression = QM_COMPRESSION_G4) {
    return loading_made(saved_as(QM_SAVE_FORMAT(QM_FORMAT_TIFF, compression)), source);
}

/// The same Group 4 page in another format and in TIFF, both loaded by us.
job unwrapping(const std::string& name, const file_maker& make, page_source source = text_page) {
    // Both sides get the same `source`: where a format needs the cropped page, the TIFF file holds
    // the cropped page too.
    return {name, 1.2, loading_made(make, source), "TIFF", loading_tiff(source)};
}

job unwrapping(const std::string& name, uint32_t wrapper, page_source source = text_page) {
    return unwrapping(name, saved_as(wrapper), source);
}

/// The same page in another format and in a TIFF file of the same coding.
job unwrapping_coded(const std::string& name, uint32_t format, uint32_t compression) {
    // The compression goes to the TIFF side as well, so Group 3 is measured against Group 3 and
    // not against the default Group 4.
    return {name, 1.2, loading_made(saved_as(QM_SAVE_FORMAT(format, compression)), text_page), "TIFF",
            loading_tiff(text_page, compression)};
}

/// Code without a header, whose size the caller gives.
job unframed(const std::string& name) {
    // Bare code carries no dimensions, so width, height and bit order are passed in, and must be
    // those of the page that was coded.
    const auto ours = [](benchmark::State& state) {
        const test::byte_vector code = group_4_code(text_page());
        test::image page;
        for (auto _ : state) {
            check(QM_load_CCITT_mem(code.data(), static_cast<uint32_t>(code.size()), text_page().width(),
                                    text_page().height(), QM_COMPRESSION_G4, QM_FILL_HIGH_BIT_FIRST, page.out()));
        }
    };
    return {name, 1.2, ours, "TIFF", loading_tiff(text_page)};
}

// The number is the target for our time over the peer's: 0.6 asks for a load in 60% of libtiff's
// time, while the 1.2 inside the unwrapping helpers allows a wrapper 20% more than TIFF. The DCX
// job sets run-length code against a Group 4 TIFF file.
const job jobs[] = {
    loading("Group 4 load", 0.6, group_4),
    saving("Group 4 save", 0.4, group_4),
    loading("Group 3 load", 1.0, group_3),
    saving("Group 3 save", 1.0, group_3),
    loading("Group 3 2-D load", 1.0, group_3_2d),
    saving("Group 3 2-D save", 1.0, group_3_2d),
    unwrapping("CALS load", QM_FORMAT_CALS),
    unwrapping("NCR load", QM_SAVE_FORMAT(QM_FORMAT_NCR, QM_COMPRESSION_G4)),
    unwrapping("IOCA load", QM_SAVE_FORMAT(QM_FORMAT_IOCA, QM_COMPRESSION_G4)),
    unwrapping("MO:DCA load", QM_SAVE_FORMAT(QM_FORMAT_MODCA, QM_COMPRESSION_G4)),
    unwrapping("IMT load", QM_FORMAT_IMT, byte_wide_page),
    unframed("Raw Group 4 load"),
    unwrapping("KFX load", write_kfx, byte_wide_page),
    unwrapping("LV load", write_lv),
    unwrapping("IMR load", write_imr),
    unwrapping("EPS load, Group 4 preview", write_eps),
    unwrapping("DCX load, run-length", QM_FORMAT_DCX),
    unwrapping_coded("BTR load, Group 3", QM_FORMAT_BTR, QM_COMPRESSION_G3),
    unwrapping_coded("BTR load, Group 3 2-D", QM_FORMAT_BTR, QM_COMPRESSION_G3_2D),
};

}  // namespace
}  // namespace qm::bench
