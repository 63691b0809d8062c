/*
 * Exchanges one generated page of 1728 by 50 pixels with libtiff and ImageMagick, so that reading
 * and writing are each held to outside code and not just to each other. For reading, libtiff codes
 * the page and the builders of wrappers.hpp put a header before it. For writing, the header is cut
 * off our own file and libtiff decodes what remains.
 */
#include <gtest/gtest.h>

#include "codecs/ccitt/libtiff.hpp"
#include "support/tools.hpp"
#include "wrappers.hpp"

namespace qm::test {
namespace {

constexpr int32_t width = 1728;
constexpr int32_t height = 50;
const page rows = sample_page(width, height);

TEST(FaxWrappersWithLibtiff, ReadItsData) {
    const byte_vector g4 = coded_by_libtiff(rows, "-c g4");
    const byte_vector g3 = coded_by_libtiff(rows, "-c g3:1d:fill");
    // Coding numbers and data must agree: BTR takes 1 for one-dimensional rows and 2 for
    // two-dimensional ones. The KFX and LV data are coded with the lowest bit first.
    for (const byte_vector& file : {
             btr_file(width, height, 1, g3),
             btr_file(width, height, 2, coded_by_libtiff(rows, "-c g3:2d")),
             imt_file(width, height, 1, g3),
             kfx_file(width, height, coded_by_libtiff(rows, "-c g4 -f lsb2msb")),
             lv_file(width, height, 2, 2, coded_by_libtiff(rows, "-c g3:1d -f lsb2msb")),
             imr_file(width, height, g4),
             ncr_file(width, height, 4, 1, g4),
         }) {
        EXPECT_TRUE(page_of(load_bytes(file)) == rows) << info_of(file).format;
    }
}

TEST(FaxWrappersWithLibtiff, AKfxPageKeepsItsDotsPerInch) {
    const temporary_folder folder;
    const std::string tiff = folder / "page.tif";
    // The KFX header holds 200 and 100. Both must survive the load and the save, since tiffinfo
    // sees only the TIFF.
    write_file(tiff, save_bytes(load_bytes(kfx_file(width, height, coded_by_libtiff(rows, "-c g4 -f lsb2msb"))),
                                QM_SAVE_FORMAT(QM_FORMAT_TIFF, QM_COMPRESSION_G4)));
    const byte_vector report = run_tool("tiffinfo " + tiff);
    EXPECT_NE(std::string(report.begin(), report.end()).find("Resolution: 200, 100 pixels/inch"), std::string::npos)
        << std::string(report.begin(), report.end());
}

TEST(FaxWrappersWithLibtiff, WriteDataThatItReads) {
    // Each case gives the format, the bytes of header to cut off and the options for decoding. A
    // wrong header size would leave header bytes in the data or cut into them.
    const std::tuple<uint32_t, size_t, const char*> cases[] = {
        {raw_g3, 0, "-1 -M"},
        {raw_g3_2d, 0, "-2 -M"},
        {raw_g4, 0, "-4 -M"},
        {QM_SAVE_FORMAT(QM_FORMAT_BTR, QM_COMPRESSION_G3), 128, "-1 -M"},
        {QM_SAVE_FORMAT(QM_FORMAT_BTR, QM_COMPRESSION_G3_2D), 128, "-2 -M"},
        {QM_FORMAT_IMT, 22, "-4 -M"},
        {QM_SAVE_FORMAT(QM_FORMAT_NCR, QM_COMPRESSION_G4), 94, "-4 -M"},
        {QM_SAVE_FORMAT(QM_FORMAT_IOCA, QM_COMPRESSION_G3), 27, "-1 -M"},
    };
    // The same page with white as entry 0: the payload must not come out as its negative. NCR alone has a field that
    // says which bits are white.
    image white_first = make_image(width, height, 1, [](int32_t x, int32_t y) { return rows[y][x] == '#' ? 1U : 0U; });
    set_palette(white_first, {0xFFFFFF, 0});
    const image black_first = image_of(rows);
    // The casts give both entries one type, as the braced list needs, and leave plain handles that
    // can be compared below.
    for (const HQUIL source : {static_cast<HQUIL>(black_first), static_cast<HQUIL>(white_first)}) {
        for (const auto& [format, header_size, options] : cases) {
            // Cut off from its header, NCR data no longer tell which bits are white, so a plain
            // decode could give the negative.
            if (source == white_first && format == QM_SAVE_FORMAT(QM_FORMAT_NCR, QM_COMPRESSION_G4)) continue;
            const byte_vector data = slice(save_bytes(source, format), header_size);
            EXPECT_TRUE(decoded_by_libtiff(data, width, height, options) == rows) << format;
        }
    }
}

TEST(CalsWithImageMagick, AgreesBothWays) {
    const image source = image_of(rows);
    EXPECT_TRUE(page_of(load_bytes(run_tool("convert pbm:- cals:-", to_pnm(source)))) == rows);

    // It refuses a density of 0.
    ASSERT_OK(QM_image_resolution_set(source, 200, 1, 200, 1, QM_UNIT_INCH));
    EXPECT_TRUE(page_of(image_of_pnm(run_tool("convert cals:- pbm:-", save_bytes(source, QM_FORMAT_CALS)))) == rows);
}

}  // namespace
}  // namespace qm::test
