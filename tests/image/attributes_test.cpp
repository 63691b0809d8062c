/*
 * Sets and reads back what an image carries beside its pixels: resolution, orientation, alpha
 * image, display options and the 16-bit table, then asks about its storage and palette. Values set
 * through the public calls are checked through the matching getters or directly in the bitmap
 * header. The resolution mode is a setting of the library and not of an image, so the tests that
 * depend on it set it first. Output variables often start with an impossible value, which shows
 * whether a call wrote to them.
 */
#include "support/checks.hpp"
#include "support/images.hpp"

namespace qm::test {
namespace {

TEST(Attributes, AResolutionReachesTheHeaderInTheUnitOfTheSettings) {
    // A denominator of 0 counts as 1. 300 per inch is 300 / 0.0254 = 11811 per metre, and 118 per
    // centimetre is 299.72 per inch, which becomes 300. Exact halves differ by mode: 3.5 gives 4
    // in metre mode but 3 in inch mode, where 2.5 also gives 2.
    const struct {
        uint32_t numerator, denominator;
        int32_t unit, per_meter, per_inch;
    } cases[] = {
        {7, 2, QM_UNIT_NONE, 4, 3},
        {11811, 0, QM_UNIT_METER, 11811, 300},
        {300, 1, QM_UNIT_INCH, 11811, 300},
        {100, 1, QM_UNIT_INCH, 3937, 100},
        {118, 1, QM_UNIT_CENTIMETER, 11800, 300},
        {25, 1, QM_UNIT_10_INCHES, 98, 2},
        {1181, 1, QM_UNIT_10_CENTIMETERS, 11810, 300},
    };
    const image subject = noise_image(1, 1, 8);
    for (const auto& [numerator, denominator, unit, per_meter, per_inch] : cases) {
        for (const int32_t mode : {QM_UNIT_METER, QM_UNIT_INCH}) {
            QM_DIB_resolution_units_set(mode);
            // The horizontal pair is 0 over 0 and must not disturb the vertical one, which is the
            // one checked.
            EXPECT_OK(QM_image_resolution_set(subject, 0, 0, numerator, denominator, unit));
            EXPECT_EQ(QPb_DIB_pointer_get(subject)->y_resolution, mode == QM_UNIT_METER ? per_meter : per_inch)
                << numerator;
        }
    }
}

TEST(Attributes, RefusedValuesChangeNothing) {
    const image subject = noise_image(1, 1, 8);
    EXPECT_OK(QM_image_resolution_set(subject, 200, 0, 200, 0, QM_UNIT_INCH));
    EXPECT_ERROR(QM_image_resolution_set(subject, 1, 1, 1, 1, 7), QM_ERR_RESOLUTION_UNIT);
    // A bad mode comes to light at the next resolution call, which is refused even though its own
    // unit is good.
    QM_DIB_resolution_units_set(4);
    EXPECT_ERROR(QM_image_resolution_set(subject, 1, 1, 1, 1, QM_UNIT_METER), QM_ERR_RESOLUTION_MODE);
    uint32_t numerator = 0, denominator = 0;
    int32_t unit = 0;
    EXPECT_OK(QM_image_resolution_get(subject, &numerator, &denominator, nullptr, nullptr, &unit));
    // The first setting is still there after both refusals, with its denominator of 0 read back as
    // 1.
    EXPECT_EQ(std::tuple(numerator, denominator, unit), std::tuple(200U, 1U, 3));

    int32_t orientation = 0;
    EXPECT_OK(QM_image_orientation_set(subject, 8));
    for (const int32_t refused : {0, 9}) EXPECT_ERROR(QM_image_orientation_set(subject, refused), QM_ERR_OPTION);
    EXPECT_OK(QM_image_orientation_get(subject, &orientation));
    EXPECT_EQ(orientation, 8);
}

TEST(Attributes, AnAlphaImageIsOwnedAndReplacedOnlyByOneThatFits) {
    const image subject = noise_image(3, 2, 24);
    // The wrapper lets go of the handle because the subject becomes its owner; otherwise both
    // would delete it.
    HQUIL first = noise_image(3, 2, 8).release();
    EXPECT_OK(QM_image_alpha_set(subject, first));
    // Setting the same alpha image again must not delete it as the one being replaced.
    EXPECT_OK(QM_image_alpha_set(subject, first));
    // Both images have six pixels, so the sides must be compared and not the pixel count. The
    // refused image stays with its temporary wrapper, which deletes it.
    EXPECT_ERROR(QM_image_alpha_set(subject, noise_image(2, 3, 8)), QM_ERR_DIMENSIONS);
    // An image can be neither its own alpha image nor that of its alpha image, since ownership
    // would then run in a circle.
    EXPECT_ERROR(QM_image_alpha_set(subject, subject), QM_ERR_HANDLE);
    EXPECT_ERROR(QM_image_alpha_set(first, subject), QM_ERR_HANDLE);

    HQUIL present = nullptr;
    EXPECT_OK(QM_image_alpha_get(subject, &present));
    EXPECT_EQ(present, first);
    // Null takes the alpha image away and deletes it, so its handle is no longer valid.
    EXPECT_OK(QM_image_alpha_set(subject, nullptr));
    EXPECT_EQ(QM_image_is_valid(first), 0);
}

TEST(Attributes, AnAlphaImageThatTheCallerDeletedIsForgotten) {
    image subject = noise_image(3, 2, 24);
    HQUIL alpha = noise_image(3, 2, 8).release();
    QM_image_alpha_set(subject, alpha);
    QM_image_delete(alpha);

    // The next image may well get the address of the deleted one.
    const image bystander = noise_image(3, 2, 8);
    EXPECT_OK(QM_image_alpha_get(subject, &alpha));
    EXPECT_EQ(alpha, nullptr);
    // Deleting the subject must not take the bystander along, even if that now sits at the old
    // alpha address.
    subject = {};
    EXPECT_EQ(QM_image_is_valid(bystander), 1);
}

TEST(Attributes, GreyDependsOnDepthPaletteAndPixels) {
    const auto is_gray = [](const image& subject, const std::vector<uint32_t>& palette = {}) {
        set_palette(subject, palette);
        int32_t answer = -1;
        QM_image_is_gray(subject, &answer);
        return answer;
    };
    EXPECT_EQ(is_gray(noise_image(2, 2, 1)), 0);
    // At 4 bits a palette entry with three equal parts is enough for grey.
    EXPECT_EQ(is_gray(noise_image(2, 2, 4), {0x505050}), 1);
    EXPECT_EQ(is_gray(noise_image(2, 2, 4), {0x505051}), 0);
    EXPECT_EQ(is_gray(noise_image(2, 2, 8)), 1);
    // At 8 bits equal parts are not enough: entry 0 holding level 1 already makes the answer no.
    EXPECT_EQ(is_gray(noise_image(2, 2, 8), {0x010101}), 0);
    EXPECT_EQ(is_gray(make_image(1, 2, 24, {0x010101, 0x707070})), 1);
    // One part of the second pixel is off by one, so the answer depends on more than the first
    // pixel.
    EXPECT_EQ(is_gray(make_image(1, 2, 24, {0x010101, 0x717070})), 0);
    // With no rows there is no pixel to contradict grey.
    EXPECT_EQ(is_gray(noise_image(2, 0, 24)), 1);
    EXPECT_EQ(is_gray(noise_image(2, 2, gray16)), 0);
}

TEST(Attributes, DisplayOptionsBelongToAnImageOrToTheLibrary) {
    const image subject = noise_image(1, 1, gray16);
    const auto option = [](HQUIL owner, int32_t code) {
        int32_t value = -1;
        EXPECT_OK(QM_display_option_get(owner, code, &value, 0));
        // The call succeeds even for an option the owner does not have, and only the value of -1
        // tells.
        return value;
    };
    EXPECT_OK(QM_display_option_set(subject, QM_DISPLAY_OPTION_GRAY16_SHIFT, 3, 0));
    EXPECT_OK(QM_display_option_set(subject, QM_DISPLAY_OPTION_OFF_SCREEN, 1, 0));
    EXPECT_EQ((codes{option(subject, 1), option(subject, 4), option(subject, 5), option(subject, 7)}),
              (codes{3, -1, 0, -1}));
    // The library keeps its own shift of 8 although the image was given 3.
    EXPECT_EQ((codes{option(nullptr, 1), option(nullptr, 4), option(nullptr, 5), option(nullptr, 7)}),
              (codes{8, 1, -1, 0}));
}

TEST(Attributes, The16BitTableIsMadeOnDemandCopiedAndRemoved) {
    const image subject = noise_image(1, 1, gray16);
    uint8_t* table = nullptr;
    EXPECT_OK(QM_display_option_get(subject, QM_DISPLAY_OPTION_GRAY16_LUT, &table, 0));
    // The table made on demand keeps the high byte, so 0x1234 becomes 0x12.
    EXPECT_EQ(table[0x1234], 0x12);

    // The vector is gone at the end of this statement, so the library must have copied the table.
    EXPECT_OK(QM_display_LUT16_set(subject, byte_vector(QM_LUT16_SIZE, 9).data()));
    EXPECT_OK(QM_display_LUT16_get(subject, &table));
    EXPECT_EQ(table[0xFFFF], 9);

    for (const intptr_t no_table : {0, 1, -1}) {
        // Asking through the option makes a table again, so that there is one to remove in each
        // round.
        EXPECT_OK(QM_display_option_get(subject, QM_DISPLAY_OPTION_GRAY16_LUT, &table, 0));
        EXPECT_OK(QM_display_option_set(subject, QM_DISPLAY_OPTION_GRAY16_LUT, no_table, 0));
        // Unlike the option, this getter makes no table and gives null once it has been removed.
        EXPECT_OK(QM_display_LUT16_get(subject, &table));
        EXPECT_EQ(table, nullptr) << no_table;
    }
}

TEST(Attributes, StoragePaletteAndRowSizesFollowTheForm) {
    // The table form is built by replacing the bitmap of a 16-bit grey image with a block of that
    // storage.
    const auto with_table = [] {
        image made = noise_image(5, 1, gray16);
        EXPECT_OK(
            QPb_IP_replace_DIB(made, QPb_IP_allocate_dest_DIB(made, nullptr, 5, 1, 16, QM_STORAGE_GRAY16_LUT, 0, 0)));
        return made;
    };
    // Palettes follow the 40-byte header, or the 12 mask bytes after it; unpacked rows keep a few bytes of slack.
    const struct {
        image subject;
        uint32_t storage;
        int32_t entries, palette_offset;
        uint32_t five_wide, one_wide;
    } cases[] = {
        {noise_image(5, 1, 1), QM_STORAGE_PLAIN, 2, 40, 12, 8},
        {noise_image(5, 1, run_lists), QM_STORAGE_RUNS, 2, 40, 12, 8},
        {noise_image(5, 1, 4), QM_STORAGE_PLAIN, 16, 40, 8, 4},
        {noise_image(5, 1, 8), QM_STORAGE_PLAIN, 256, 40, 8, 4},
        {noise_image(5, 1, gray16), QM_STORAGE_GRAY16, 0, 0, 12, 4},
        {with_table(), QM_STORAGE_GRAY16_LUT, 65536, 52, 12, 4},
        {noise_image(5, 1, 24), QM_STORAGE_PLAIN, 0, 0, 16, 4},
        {noise_image(5, 1, cmyk), QM_STORAGE_CMYK, 0, 0, 20, 4},
    };
    // Both edges belong to the rectangle, so columns 2 to 6 are five pixels: 15 bytes at 24 bits,
    // padded to 16.
    const QM_rect five{2, 0, 6, 0}, one{3, 0, 3, 0};
    for (const auto& [subject, storage, entries, palette_offset, five_wide, one_wide] : cases) {
        SCOPED_TRACE(storage);
        uint32_t found_storage = 7;
        ASSERT_OK(QM_image_compression_type_get(subject, &found_storage));
        EXPECT_EQ(found_storage, storage);

        // The pointer starts at a known address that is no palette, so the check below can tell
        // that it was left alone for forms without one.
        auto* palette = reinterpret_cast<QM_palette_entry*>(&found_storage);
        int32_t count = -1;
        EXPECT_OK(QM_image_DIB_palette_pntr_get(subject, &palette, &count));
        EXPECT_EQ(count, entries);
        const auto* block = reinterpret_cast<uint8_t*>(QPb_DIB_pointer_get(subject));
        EXPECT_EQ(reinterpret_cast<uint8_t*>(palette),
                  entries ? block + palette_offset : reinterpret_cast<uint8_t*>(&found_storage));

        EXPECT_EQ(rect_bytes_per_raster_get(subject, &five), five_wide);
        EXPECT_EQ(rect_bytes_per_raster_get(subject, &one), one_wide);
    }
}

TEST(Attributes, StorageAndPaletteQuestionsRefuseWhatTheyCannotAnswer) {
    const image subject = noise_image(2, 2, 8);
    const QM_rect area{0, 0, 1, 0};
    QM_palette_entry* palette = nullptr;
    EXPECT_ERROR(QM_image_compression_type_get(subject, nullptr), QM_ERR_POINTER);
    // The count may be left out, but the palette pointer may not.
    EXPECT_OK(QM_image_DIB_palette_pntr_get(subject, &palette, nullptr));
    EXPECT_NE(palette, nullptr);
    EXPECT_ERROR(QM_image_DIB_palette_pntr_get(subject, nullptr, nullptr), QM_ERR_POINTER);

    uint32_t storage = 7;
    int32_t count = -1;
    EXPECT_EQ(QM_image_compression_type_get(nullptr, &storage), 0);
    EXPECT_EQ(QM_image_DIB_palette_pntr_get(nullptr, &palette, &count), 0);
    // A null image gets the answer 0 and leaves both outputs as they were.
    EXPECT_EQ(std::pair(storage, count), std::pair(7U, -1));
    EXPECT_EQ(rect_bytes_per_raster_get(nullptr, &area), 0U);
    EXPECT_EQ(rect_bytes_per_raster_get(subject, nullptr), 0U);
    EXPECT_EQ(errors(), codes{QM_ERR_POINTER});
}

}  // namespace
}  // namespace qm::test
