// What PCX, DCX, Sun raster, TGA, the portable formats, XPM, XBM and XWD must all do.
#include "rasters.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

// The low 16 bits of format name the format itself and the bits above choose a way of saving,
// which is why raw_PBM and QM_FORMAT_PBM have rows of their own but share their answers. Each
// depth in depths must save and load; refused_depth must fail with refusal as the single error.
struct format_case {
    uint32_t format;
    format_answers answers;
    codes depths;
    int32_t refused_depth, refusal;
};

const format_case cases[] = {
    {QM_FORMAT_PCX, {"PCX", "PC Paintbrush File Format", "*.pcx", 19}, {1, 4, 8, 24}, 32, QM_ERR_WRITE_BIT_COUNT},
    {QM_FORMAT_DCX, {"DCX", "Paintbrush", "*.dcx", 31}, {1, 8}, 32, QM_ERR_WRITE_BIT_COUNT},
    {QM_FORMAT_RAS, {"RAS", "RAS", "*.ras", 19}, {1, 8, 24}, 4, QM_ERR_WRITE_BIT_COUNT},
    {QM_FORMAT_TGA, {"TGA", "TGA", "*.tga;*.tpic", 19}, {1, 4, 8, 24}, 32, QM_ERR_WRITE_BIT_COUNT},
    {QM_FORMAT_PBM, {"PBM", "PBM", "*.pbm", 19}, {1, 8, 24}, 4, QM_ERR_FORMAT_BIT_COUNT},
    {raw_PBM, {"PBM", "PBM", "*.pbm", 19}, {1, 8, 24}, 4, QM_ERR_FORMAT_BIT_COUNT},
    {QM_FORMAT_XPM, {"XPM", "XPM", "*.xpm", 19}, {1, 4, 8}, 24, QM_ERR_FORMAT_BIT_COUNT},
    {QM_FORMAT_XBM, {"XBM", "XBM", "*.xbm", 19}, {1}, 8, QM_ERR_FORMAT_BIT_COUNT},
    {QM_FORMAT_XWD, {"XWD", "XWD", "*.wd;*.xwd", 19}, {1, 4, 8, 24}, 32, QM_ERR_WRITE_BIT_COUNT},
};

// Calls check once for each pair of format and depth in the table. A return inside check therefore
// skips that one image and the loop goes on.
void for_each_image(int32_t width, int32_t height, const std::function<void(const image&, uint32_t format)>& check) {
    for (const format_case& each : cases) {
        for (const int32_t bits : each.depths) {
            SCOPED_TRACE(testing::Message() << each.answers.short_name << ' ' << each.format << " at " << bits);
            check(sample(width, height, bits, each.answers.short_name == "PBM"), each.format);
        }
    }
}

TEST(Rasters, DescribeThemselvesAndRefuseOtherDepths) {
    for (const format_case& each : cases) {
        EXPECT_EQ(answers_of(each.format & 0xFFFF), each.answers);
        // A refused depth of 32 stands for a CMYK image; the other refused depths convert straight
        // to the form of that many bits.
        const form kind = each.refused_depth == 32 ? cmyk : form(each.refused_depth);
        EXPECT_EQ(save_errors(noise_image(2, 2, kind), each.format), codes{each.refusal}) << each.answers;
    }
    EXPECT_EQ(compressions_of(QM_FORMAT_PBM, 8), (codes{0, 1}));
    EXPECT_EQ(compressions_of(QM_FORMAT_PBM, 4), codes{});
    EXPECT_EQ(compressions_of(QM_FORMAT_DCX, 24), codes{QM_COMPRESSION_RLE});
    EXPECT_EQ(compressions_of(QM_FORMAT_DCX, 32), codes{});
}

TEST(Rasters, KeepTheColorsInEveryWayOfSavingAndLoading) {
    // A width of 77 leaves five pixels in the last byte of a 1-bit row and half a byte at the end
    // of a 4-bit one, so wrong row padding shows up as wrong colors.
    for_each_image(77, 5, [](const image& source, uint32_t format) {
        const byte_vector file = save_bytes(source, format);
        EXPECT_EQ(colors_of(load_bytes(file)), colors_of(source));
        EXPECT_EQ(info_of(file).format, static_cast<int32_t>(format & 0xFFFF));
        expect_every_load_form_agrees(file);
        if (format != QM_FORMAT_DCX) expect_every_save_form_agrees(source, format);

        if (source.bits() != 1) return;
        // With the palette turned round, index 0 is white. Colors are compared, not indices, so a
        // writer that ignores the palette fails here.
        set_palette(source, {0xFFFFFF, 0});
        EXPECT_EQ(colors_of(load_bytes(save_bytes(source, format))), colors_of(source));
    });
}

TEST(Rasters, ReadFilesLargerThanTheirBuffers) {
    const temporary_folder folder;
    const std::string name = folder / "file";
    // At 8 bits this makes 96,004 pixels, read from a named file and not from memory. XBM has no
    // 8-bit row in the table and takes no part.
    for_each_image(24'001, 4, [&](const image& source, uint32_t format) {
        if (source.bits() != 8) return;
        write_file(name, save_bytes(source, format));
        image loaded;
        // A failed assertion leaves only the lambda, so the remaining formats are still tried.
        ASSERT_OK(QM_load_file(name.c_str(), loaded.out()));
        // EXPECT_TRUE keeps a mismatch from printing both images pixel by pixel.
        EXPECT_TRUE(pixels_of(loaded) == pixels_of(source));
    });
}

TEST(Rasters, SurviveDamageAndNoticeShortData) {
    for_each_image(9, 3, [](const image& source, uint32_t format) {
        // Their large palettes and tables would only make the sweeps slow.
        if (format == QM_FORMAT_DCX || (source.bits() == 8 && (format & 0xFFFF) != QM_FORMAT_PBM)) return;
        const byte_vector file = save_bytes(source, format);
        // The format is compared unmasked here, so raw_PBM still has to notice truncation.
        expect_truncation_is_noticed(file, format != QM_FORMAT_PBM);  // a number that is cut is still a number
        expect_damage_is_survived(file);
        expect_short_buffers_fail(source, format);
    });
}

TEST(Rasters, StopWhenAsked) {
    for_each_image(9, 3, [](const image& source, uint32_t format) {
        // The file is saved before a log exists that could interrupt it, so the load below gets a
        // whole one.
        const byte_vector file = save_bytes(source, format);
        {
            const progress_log stopping(2);
            EXPECT_EQ(save_errors(source, format), codes{QM_ERR_INTERRUPTED});
        }
        const progress_log stopping(2);
        // Only the first error is fixed; others may follow it.
        EXPECT_EQ(load_errors(file).at(0), QM_ERR_INTERRUPTED);
    });
}

TEST(Rasters, RefuseSizesThatTheirFieldsCannotHold) {
    for (const uint32_t format : {QM_FORMAT_PCX, QM_FORMAT_DCX, QM_FORMAT_TGA}) {
        EXPECT_EQ(save_errors(sample(65'536, 1, 1), format), codes{QM_ERR_DIMENSIONS});
        // 40,000 needs the top bit of a 16-bit field: read as a signed number it would come back
        // as -25,536.
        EXPECT_EQ(load_bytes(save_bytes(sample(40'000, 1, 1), format)).width(), 40'000);
    }
    // PCX rows take an even number of bytes, so 65,535 would round up to 65,536, one more than the
    // 16-bit row length can hold.
    EXPECT_EQ(save_errors(sample(65'535, 1, 8), QM_FORMAT_PCX), codes{QM_ERR_DIMENSIONS});
}

}  // namespace
}  // namespace qm::test
