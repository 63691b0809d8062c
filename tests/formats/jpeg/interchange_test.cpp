// libjpeg-turbo's programs as witnesses.
#include <cmath>

#include "formats/jpeg/streams.hpp"
#include "support/options.hpp"
#include "support/tools.hpp"

namespace qm::test::jpeg {
namespace {

pixel_grid witnessed(const byte_vector& file) {
    return colors_of_pnm(run_tool("djpeg -nosmooth -dct int -strict", file));
}

double psnr(const pixel_grid& a, const pixel_grid& b) {
    double sum = 0;
    for (size_t i = 0; i < a.values.size(); ++i) {
        for (const int shift : {0, 8, 16}) {
            sum += std::pow(static_cast<double>(a.values[i] >> shift & 0xFF) - (b.values.at(i) >> shift & 0xFF), 2);
        }
    }
    return 10 * std::log10(255.0 * 255 * 3 * static_cast<double>(a.values.size()) / sum);
}

TEST(JpegInterchange, ReadsWhatCjpegWrites) {
    const temporary_folder folder;
    write_file(folder / "scans", bytes_of("2; 0; 1;"));
    const byte_vector photo = to_pnm(photo_image(131, 77));
    const byte_vector noise = to_pnm(noise_image(131, 77, 24));
    for (const std::string options : {"-grayscale", "-grayscale -sample 2x2 -quality 100", "-sample 1x1 -quality 100",
                                      "-sample 2x1 -optimize", "-sample 2x2 -restart 3B", "-sample 1x2 -quality 3",
                                      "-sample 3x1", "-sample 4x1,2x1,2x1", "-sample 1x4,1x2,1x2 -restart 1", "-rgb"}) {
        for (const byte_vector* source : {&photo, &noise}) {
            SCOPED_TRACE(options);
            const byte_vector file = run_tool("cjpeg " + options + " 2>/dev/null", *source);
            const bool is_gray = options.starts_with("-gray");
            const pixel_grid expected = witnessed(file);
            for (const int32_t variant : {0, 1}) {
                QM_util_MMX_usage_set(variant);
                EXPECT_LE(largest_difference(colors_of(load_bytes(file)), expected), is_gray ? 5 : 10);
            }
            const pixel_grid pixels = pixels_of(load_bytes(file));
            EXPECT_EQ(pixels_of(load_bytes(run_tool("jpegtran -progressive", file))), pixels);
            EXPECT_EQ(pixels_of(load_bytes(run_tool("jpegtran -progressive -restart 5B", file))), pixels);
            if (!is_gray) {
                EXPECT_EQ(pixels_of(load_bytes(run_tool("jpegtran -scans " + folder / "scans", file))), pixels);
            }
        }
    }
}

TEST(JpegInterchange, DjpegReadsWhatWeWrite) {
    const image photo = photo_image(131, 77);
    const image noise = noise_image(131, 77, 24);
    for (int32_t layout = 0; layout < 11; ++layout) {  // the last has more blocks in an MCU than others accept
        SCOPED_TRACE(layout);
        const scoped_control sampling(QM_CONTROL_JPEG_SAMPLING, layout);
        const scoped_control optimize(QM_CONTROL_JPEG_OPTIMIZE, layout % 2);
        QM_util_MMX_usage_set(1);
        EXPECT_GT(psnr(witnessed(saved(photo)), pixels_of(photo)), 30);

        const scoped_control quality(QM_CONTROL_JPEG_QUALITY, 10 * layout);
        QM_util_MMX_usage_set(0);
        EXPECT_EQ(witnessed(saved(noise, QM_COMPRESSION_PROGRESSIVE_JPEG)), witnessed(saved(noise)));
    }
}

TEST(JpegInterchange, StandardTablesAndCodedDataMatchJpegtran) {
    const byte_vector ours = saved(noise_image(128, 80, 24));
    const byte_vector recoded = run_tool("jpegtran", ours);
    const auto from_tables_on = [](const byte_vector& file) {
        return byte_vector(file.begin() + segments_of(file, dht).at(0).offset, file.end());
    };
    EXPECT_EQ(from_tables_on(ours), from_tables_on(recoded));
}

TEST(JpegInterchange, FilesLoadAsMemoryDoes) {
    const temporary_folder folder;
    const byte_vector file = run_tool("cjpeg -quality 100 -progressive -restart 1", to_pnm(noise_image(300, 200, 24)));
    write_file(folder / "noise.jpg", file);
    image result;
    ASSERT_OK(QM_load_file((folder / "noise.jpg").c_str(), result.out()));
    EXPECT_EQ(pixels_of(result), pixels_of(load_bytes(file)));
}

}  // namespace
}  // namespace qm::test::jpeg
