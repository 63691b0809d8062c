// A page of text from and to a TIFF file with one strip. libtiff works on packed rows, which it is given ready.
#include <tiffio.h>

#include "bench.hpp"
#include "support/files.hpp"

namespace qm::bench {
namespace {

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

test::byte_vector packed_page() {
    const test::pixel_grid page = test::colors_of(text_page());
    const size_t row_size = (page.width + 7) / 8;
    test::byte_vector rows(row_size * page.height);
    for (int32_t y = 0; y < page.height; ++y) {
        for (int32_t x = 0; x < page.width; ++x) rows[y * row_size + x / 8] |= (page.at(x, y) == 0) << (7 - x % 8);
    }
    return rows;
}

void write_tiff(const std::string& name, const coding& used, test::byte_vector& rows) {
    TIFF* file = TIFFOpen(name.c_str(), "w");
    TIFFSetField(file, TIFFTAG_IMAGEWIDTH, text_page().width());
    TIFFSetField(file, TIFFTAG_IMAGELENGTH, text_page().height());
    TIFFSetField(file, TIFFTAG_ROWSPERSTRIP, text_page().height());
    TIFFSetField(file, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(file, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(file, TIFFTAG_COMPRESSION, used.tiff_compression);
    if (used.tiff_options != 0) TIFFSetField(file, TIFFTAG_GROUP3OPTIONS, used.tiff_options);
    check(TIFFWriteEncodedStrip(file, 0, rows.data(), std::ssize(rows)) < 0);
    TIFFClose(file);
}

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

/// The same Group 4 page in another format and in TIFF, both loaded by us.
job unwrapping(const std::string& name, uint32_t wrapper) {
    const auto load_as = [](uint32_t format) {
        return [format](benchmark::State& state) {
            const test::temporary_folder folder;
            check(QM_save_file(text_page(), (folder / "page").c_str(), format));
            test::image page;
            for (auto _ : state) check(QM_load_file((folder / "page").c_str(), page.out()));
        };
    };
    return {name, 1.2, load_as(wrapper), "TIFF", load_as(QM_SAVE_FORMAT(QM_FORMAT_TIFF, QM_COMPRESSION_G4))};
}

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
};

}  // namespace
}  // namespace qm::bench
