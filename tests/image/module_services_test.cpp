/*
 * Exercises the calls for modules that work on bitmap blocks, rows, rectangles and record fields
 * directly. Sizes are compared with tables worked out by hand. Other tests go through the steps by
 * which a block is allocated, attached to an image record, replaced and freed. The unframed iQM
 * calls add to the error stack and do not clear it, so their tests put an error there first and
 * look for it afterwards.
 */
#include <tuple>
#include <vector>

#include "support/checks.hpp"
#include "support/images.hpp"

namespace qm::test {
namespace {

TEST(ModuleServices, SizesFollowDepthAndStorage) {
    // Rows are padded to four bytes, so 10 pixels at 8 bits take 12. The rows start after header,
    // masks and palette: 40 + 1024 = 1064 at 8 bits, and 40 + 12 + 65536 * 4 = 262196 for the grey
    // form with a table.
    const struct {
        int32_t width, bits;
        uint32_t storage, row, unpacked_row, palette, rows_offset;
    } cases[] = {
        {1, 1, QM_STORAGE_PLAIN, 4, 8, 8, 48},
        {4, 4, QM_STORAGE_PLAIN, 4, 8, 64, 104},
        {10, 8, QM_STORAGE_PLAIN, 12, 12, 1024, 1064},
        {3, 16, QM_STORAGE_GRAY16, 8, 8, 0, 52},
        {3, 16, QM_STORAGE_GRAY16_LUT, 8, 8, 262144, 262196},
        {3, 24, QM_STORAGE_PLAIN, 12, 12, 0, 40},
        {3, 32, QM_STORAGE_BIT_FIELDS, 12, 12, 0, 52},
    };
    for (const auto& [width, bits, storage, row, unpacked_row, palette, rows_offset] : cases) {
        SCOPED_TRACE(bits);
        QM_DIB_header header;
        // A negative height counts by its size, so -10 gives ten rows and not a huge unsigned
        // number.
        EXPECT_EQ(QPb_DIB_init(&header, width, -10, bits, storage, 0, 0), row * 10);
        EXPECT_EQ(QPb_DIB_bytes_per_raster_calc(width, bits), row);
        EXPECT_EQ(QPb_bytes_per_raster_calc(width, bits), row);
        EXPECT_EQ(QPb_image_size_calc(width, -10, bits), row * 10);
        EXPECT_EQ(QPb_unpacked_bytes_per_raster_calc(width, bits), unpacked_row);
        EXPECT_EQ(QPb_unpacked_image_size_calc(width, -10, bits), unpacked_row * 10);
        EXPECT_EQ(QPb_DIB_palette_size_get(&header), palette);
        EXPECT_EQ(QPb_DIB_palette_entries_get(&header), palette / 4);
        // This call knows only the depth, so it gives 0 at 16 bits even where the header's storage
        // brings a table of 65536 entries.
        EXPECT_EQ(QPb_palette_size_calc(bits), bits <= 8 ? palette : 0);
        EXPECT_EQ(QPb_DIB_DIB_size_get(&header), rows_offset + row * 10);
    }
    EXPECT_EQ(QPb_header_size_calc(), 40U);
    EXPECT_EQ(QPb_DIB_size_calc(10, -10, 8), 40U + 1024 + 120);
    // The temporary image lives to the end of the full expression, so its block is still there
    // during the call.
    EXPECT_EQ(QPb_DIB_is_gray_scale(QPb_DIB_pointer_get(noise_image(1, 1, 8))), 1);
    EXPECT_EQ(QPb_DIB_is_gray_scale(QPb_DIB_pointer_get(noise_image(1, 1, 1))), 0);
    // Plain 16-bit storage has no masks, so there is nothing to set and the answer is 0.
    EXPECT_EQ(QPb_DIB_red_mask_set(QPb_DIB_pointer_get(noise_image(1, 1, 16)), 1), 0);
}

TEST(ModuleServices, AnImagesSizesAreThoseOfItsBlock) {
    const struct {
        int32_t width;
        form kind;
        uint32_t unpacked_row, palette;
    } cases[] = {
        {1, form(1), 8, 8}, {5, form(4), 8, 64}, {10, form(8), 12, 1024}, {3, gray16, 8, 0}, {3, form(24), 12, 0},
    };
    for (const auto& [width, kind, unpacked_row, palette] : cases) {
        SCOPED_TRACE(kind);
        const image subject = noise_image(width, 7, kind);
        EXPECT_EQ(QPb_header_size_get(subject), 40U);
        EXPECT_EQ(QPb_palette_size_get(subject), palette);
        EXPECT_EQ(QPb_unpacked_bytes_per_raster_get(subject), unpacked_row);
        EXPECT_EQ(QPb_unpacked_image_size_get(subject), unpacked_row * 7);
    }
    // A null image has no block to measure and reads as 0.
    EXPECT_EQ(QPb_header_size_get(nullptr) + QPb_palette_size_get(nullptr) +
                  QPb_unpacked_bytes_per_raster_get(nullptr) + QPb_unpacked_image_size_get(nullptr),
              0U);
}

TEST(ModuleServices, ASeparatePaletteIsGreyOverTheEntriesOfTheHeadersDepth) {
    std::vector<QM_palette_entry> ramp(256);
    for (size_t i = 0; i < ramp.size(); ++i) {
        const auto level = static_cast<uint8_t>(i);
        ramp[i] = {level, level, level, 0};
    }
    std::vector<QM_palette_entry> spoilt_after_16 = ramp;
    // Entry 16 is the first one past a 4-bit palette, so it spoils the answer at 8 bits but must
    // not be looked at for 4.
    spoilt_after_16[16].red = 0;
    const struct {
        int32_t bits;
        const std::vector<QM_palette_entry>* palette;
        int32_t is_gray;
    } cases[] = {
        {8, &ramp, 1}, {1, &ramp, 1}, {4, &spoilt_after_16, 1}, {8, &spoilt_after_16, 0}, {24, &ramp, 0},
    };
    for (const auto& [bits, palette, is_gray] : cases) {
        SCOPED_TRACE(bits);
        QM_DIB_header header;
        QPb_DIB_init(&header, 1, 1, bits, QM_STORAGE_PLAIN, 0, 0);
        EXPECT_EQ(QPb_DIB_palette_is_gray_scale(&header, palette->data()), is_gray);
    }
    QM_DIB_header header;
    QPb_DIB_init(&header, 1, 1, 8, QM_STORAGE_PLAIN, 0, 0);
    // Without a header or without a palette the answer is not grey.
    EXPECT_EQ(QPb_DIB_palette_is_gray_scale(&header, nullptr) + QPb_DIB_palette_is_gray_scale(nullptr, ramp.data()), 0);
}

TEST(ModuleServices, AModuleBuildsAnImageStepByStep) {
    const uint32_t tag = QPb_VF_mem_unique_tag_get();
    const image built(QPb_image_alloc(tag));
    // A record with no block attached does not count as a valid image yet.
    EXPECT_EQ(QM_image_is_valid(built), 0);

    QM_DIB_header header;
    QPb_DIB_init(&header, 9, 2, 1, QM_STORAGE_PLAIN, 0, 0);
    const QM_palette_entry palette[] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    EXPECT_EQ(QPb_image_lock(built), 1);
    // The lock does not nest: a second attempt fails while the first is held.
    EXPECT_EQ(QPb_image_lock(built), 0);
    // No block can be allocated for a locked record. The call gives null and leaves an error, and
    // it works again after the unlock.
    EXPECT_EQ(QPb_DIB_alloc(built, &header, palette), nullptr);
    EXPECT_EQ(errors(), codes{QM_ERR_LOCK_FAILED});
    EXPECT_EQ(QPb_image_unlock(built), 1);

    EXPECT_EQ(QPb_image_associate(QPb_DIB_alloc(built, &header, palette), built, 1), 0);
    // The header asked for plain one-bit storage, but the allocated block holds run lists.
    EXPECT_EQ(built.storage(), run_lists.storage);
    // The fresh block reads as index 1 in all 18 pixels. Palette entries store blue first, so {1,
    // 2, 3} reads as 0x030201.
    EXPECT_EQ(pixels_of(built), (pixel_grid{9, 2, 1, std::vector<uint32_t>(18, 1), {0x030201, 0x060504}}));

    // Whatever else the module puts into these two tags goes with the image.
    QPb_VF_mem_alloc(tag, 10);
    const uint32_t info_tag = QPb_VF_mem_unique_tag_get();
    QPb_image_info_set(built, QPb_VF_mem_alloc(info_tag, 10));
    QPb_image_info_mem_tag_set(built, info_tag);
}

TEST(ModuleServices, ABlockForRunListsHasRoomForPackedRows) {
    // This image only serves as the owner for allocating and freeing; the blocks are never
    // attached to it.
    const image subject = noise_image(1, 1, form(24));
    // Of two one-bit headers, the one 1000 pixels wide gets run lists, while the one of 70000
    // stays plain.
    for (const auto& [width, storage] : {std::pair(1000, QM_STORAGE_RUNS), std::pair(70000, QM_STORAGE_PLAIN)}) {
        QM_DIB_header header;
        const uint32_t packed_size = QPb_DIB_init(&header, width, 3, 1, QM_STORAGE_PLAIN, 0, 0);
        QM_DIB_header* block = QPb_DIB_alloc(subject, &header, nullptr);
        EXPECT_EQ(block->storage, storage);
        ASSERT_EQ(block->image_size, packed_size);
        // Filling the whole packed size proves the room is there: 1000 pixels take 125 bytes,
        // padded to 128, so three rows need 384.
        std::fill_n(QPb_DIB_image_pointer_get(block), packed_size, 0xFF);
        EXPECT_OK(QPb_DIB_free(block, subject));
    }
}

TEST(ModuleServices, AReplacedBitmapStaysSignedOnlyWhileItIs16Bit) {
    const image subject = noise_image(4, 4, gray16);
    QM_image_is_signed_set(subject, 1);
    // The 16-bit replacement comes first because the mark is lost with the 24-bit one and would
    // not be there to keep afterwards.
    for (const form kind : {gray16, form(24)}) {
        EXPECT_OK(QPb_IP_replace_DIB(subject,
                                     QPb_IP_allocate_dest_DIB(subject, nullptr, 7, 3, kind.bits, kind.storage, 0, 0)));
        int32_t is_signed = -1;
        QM_image_is_signed_get(subject, &is_signed);
        EXPECT_EQ(is_signed, kind.bits == 16);
        EXPECT_EQ(subject.width(), 7);
    }
}

TEST(ModuleServices, AssociatingKeepsThePreviousBlockUntilItIsFreed) {
    const image subject = make_image(1, 1, 24, std::vector<uint32_t>{0x123456});
    QM_DIB_header* previous = QPb_DIB_pointer_get(subject);
    EXPECT_EQ(
        QPb_image_associate(QPb_IP_allocate_dest_DIB(subject, nullptr, 2, 2, 24, QM_STORAGE_PLAIN, 0, 0), subject, 0),
        1);
    // The old block is no longer the image's but can still be read; its first byte is the blue
    // part, 0x56.
    EXPECT_EQ(*QPb_DIB_image_pointer_get(previous), 0x56);
    // Freeing the old block is left to the caller and does not touch the new one, which is two
    // pixels wide.
    EXPECT_OK(QPb_DIB_free(previous, subject));
    EXPECT_EQ(subject.width(), 2);
}

TEST(ModuleServices, RectanglesAreClippedToAStripAtLeast) {
    const image subject = noise_image(100, 50, 8);
    const auto clipped = [&](const QM_rect* area) {
        QM_rect result{};
        QPb_IP_check_rect_for_NULL_and_clip(subject, area, &result);
        return codes{result.left, result.top, result.right, result.bottom};
    };
    // A rectangle fully outside shrinks to the nearest corner pixel. In the inverted one the top
    // of 60 comes down to the last row, 49, and the right edge of 20 is raised to the left edge,
    // 30, so at least one pixel remains.
    const QM_rect outside{-5, -5, -1, -1}, inverted{30, 60, 20, INT32_MAX}, area{2, 3, 11, 4};
    EXPECT_EQ(clipped(nullptr), (codes{0, 0, 99, 49}));
    EXPECT_EQ(clipped(&outside), (codes{0, 0, 0, 0}));
    EXPECT_EQ(clipped(&inverted), (codes{30, 49, 30, 49}));

    QM_row_segment segment{};
    // Segments count from 0 at the top, so segment 1 of rows 3 to 4 is row 4, and columns 2 to 11
    // make ten pixels.
    EXPECT_EQ(rect_segment_get(&area, &segment, 1), 1);
    EXPECT_EQ((codes{segment.row, segment.column, segment.count}), (codes{4, 2, 10}));
    // The number of segments is itself the first index out of range, and asking for it reports an
    // error.
    EXPECT_EQ(rect_segment_get(&area, &segment, rect_number_of_segments(&area)), 0);
    EXPECT_EQ(errors(), codes{QM_ERR_OUT_OF_LIMITS});
}

TEST(ModuleServices, RecordFieldsReadBackAndAStrangerReadsAsNothing) {
    const image subject = noise_image(5, 3, 8);
    int32_t information = 0;
    const uint32_t tag = QPb_VF_mem_unique_tag_get();
    const QM_NRA_record region{4, 2, subject}, untouched{-7, -7, nullptr};
    QPb_image_info_type_set(subject, 9);
    QPb_image_info_set(subject, &information);
    QPb_image_info_mem_tag_set(subject, tag);
    QPr_NRA_set(subject, &region);
    // Setting from null is ignored, so the region stored just before must still be read back.
    QPr_NRA_set(subject, nullptr);
    QPr_NRA_flag_set(subject, 1);

    QM_NRA_record read = untouched;
    QPr_NRA_get(subject, &read);
    QPr_NRA_get(subject, nullptr);
    EXPECT_EQ(std::tuple(read.x, read.y, read.mask), std::tuple(4, 2, static_cast<HQUIL>(subject)));
    EXPECT_EQ(QPb_image_info_type_get(subject), 9);
    EXPECT_EQ(QPb_image_info_get(subject), &information);
    EXPECT_EQ(QPb_image_info_mem_tag_get(subject), tag);
    EXPECT_EQ(QPr_NRA_flag_get(subject), 1);
    EXPECT_EQ(QPb_logical_palette_update(subject), 1);

    // The block has an image's first four bytes but is none, so the getters must check more than
    // those.
    char impostor[400] = "REEB";
    for (HQUIL stranger : {HQUIL{}, reinterpret_cast<HQUIL>(impostor)}) {
        read = untouched;
        // For a stranger the record passed in stays as it was.
        QPr_NRA_get(stranger, &read);
        EXPECT_EQ(std::tuple(read.x, read.mask), std::tuple(-7, nullptr));
        EXPECT_EQ((codes{QPb_image_info_type_get(stranger), static_cast<int32_t>(QPb_image_info_mem_tag_get(stranger)),
                         QPr_NRA_flag_get(stranger), QPb_compatible(stranger, stranger)}),
                  (codes{0, 0, 0, 0}));
        EXPECT_EQ(QPb_image_info_get(stranger), nullptr);
    }
    // None of these accessors reports an error, not even for null or a stranger.
    EXPECT_EQ(errors(), codes{});
}

TEST(ModuleServices, CompatibleImagesAgreeInWidthHeightAndDepth) {
    const image subject = noise_image(5, 3, 8);
    // 3 by 5 has as many pixels as 5 by 3, so a comparison of areas would not do.
    const struct {
        int32_t width, height;
        form kind;
        int32_t compatible;
    } cases[] = {
        {5, 3, 8, 1}, {5, 3, 24, 0}, {5, 3, 4, 0}, {3, 5, 8, 0}, {5, 4, 8, 0}, {4, 3, 8, 0},
    };
    for (const auto& [width, height, kind, compatible] : cases) {
        EXPECT_EQ(QPb_compatible(subject, noise_image(width, height, kind, 7)), compatible) << width << "x" << height;
    }
}

TEST(ModuleServices, UnframedImageCallsLeaveEarlierErrorsAndCountThem) {
    const image subject = noise_image(5, 3, 8);
    QM_DIB_resolution_units_set(QM_UNIT_METER);
    // This earlier error stands for one the caller already has. The unframed calls must neither
    // clear it nor take it for their own.
    QM_error_set("caller.c", 1, QM_ERR_FAILURE, 0, 0);

    // 300 and 200 per inch are 11811 and 7874 pixels per metre, rounded.
    EXPECT_EQ(iQM_image_resolution_set(subject, 300, 1, 400, 2, QM_UNIT_INCH), 1);
    int32_t x = -1, y = -1;
    EXPECT_EQ(QPb_iQM_image_pels_per_meter_get(subject, &x, &y), 1);
    EXPECT_EQ(std::pair(x, y), std::pair(11811, 7874));

    QM_DIB_header* block = nullptr;
    uint8_t* rows = nullptr;
    EXPECT_EQ(iQM_image_DIB_pntr_get(subject, &block), 1);
    EXPECT_EQ(QPb_iQM_image_DIB_bitmap_pntr_get(subject, &rows), 1);
    EXPECT_EQ(block, QPb_DIB_pointer_get(subject));
    // The rows follow the 40-byte header and 256 palette entries of four bytes each.
    EXPECT_EQ(rows, reinterpret_cast<uint8_t*>(block) + 40 + 256 * 4);
    EXPECT_EQ(QPb_iQM_image_is_valid(subject), 1);
    EXPECT_EQ(errors(), codes{QM_ERR_FAILURE});

    // A stranger writes nothing but a null block, and a refused call adds its own record to the earlier one.
    x = -1;
    EXPECT_EQ(QPb_iQM_image_pels_per_meter_get(nullptr, &x, &y), 1);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(iQM_image_DIB_pntr_get(nullptr, &block), 1);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(QPb_iQM_image_is_valid(nullptr), 0);
    // The count goes from 1 to 2 here, and the next two refusals bring it to 3 and 4.
    EXPECT_EQ(iQM_image_resolution_set(subject, 1, 1, 1, 1, 7), 2);
    EXPECT_EQ(QPb_iQM_image_DIB_bitmap_pntr_get(nullptr, &rows), 3);
    EXPECT_EQ(iQM_image_DIB_pntr_get(subject, nullptr), 4);
    EXPECT_EQ(errors(), (codes{QM_ERR_FAILURE, QM_ERR_RESOLUTION_UNIT, QM_ERR_HANDLE, QM_ERR_POINTER}));
}

TEST(ModuleServices, CreationWithoutAFrameKeepsTheStackAndReturnsItsOwnCode) {
    const image source = noise_image(3, 2, cmyk), indexed = noise_image(3, 2, 4);
    const pixel_grid expected = pixels_of(indexed);
    QM_error_set("caller.c", 1, QM_ERR_FAILURE, 0, 0);
    image made;
    // Unlike the calls in the test above, creation returns its own code and not the count, so it
    // gives 0 although an error is waiting on the stack.
    EXPECT_EQ(iQM_image_create_DIB_ex(3, 2, 16, QM_STORAGE_GRAY16, nullptr, made.out()), 0);
    EXPECT_EQ(made.storage(), QM_STORAGE_GRAY16);
    EXPECT_EQ(iQM_image_create_DIB_ex(3, -2, 8, QM_STORAGE_PLAIN, nullptr, made.out()), QM_ERR_OUT_OF_LIMITS);
    // The failed call leaves null and not the image made just before.
    EXPECT_EQ(static_cast<HQUIL>(made), nullptr);

    // With a source block given, the zeros for size and depth are not used. A CMYK block is
    // refused as a source.
    EXPECT_EQ(iQM_image_create_DIB_ex(0, 0, 0, 0, QPb_DIB_pointer_get(source), made.out()), QM_ERR_IMAGE_FORMAT);
    EXPECT_EQ(iQM_image_create_DIB_ex(0, 0, 0, 0, QPb_DIB_pointer_get(indexed), made.out()), 0);
    EXPECT_EQ(errors(), (codes{QM_ERR_FAILURE, QM_ERR_OUT_OF_LIMITS, QM_ERR_IMAGE_FORMAT}));
    EXPECT_EQ(pixels_of(made), expected);
    // The new image has the pixels of the source block but a block of its own, so the two can be
    // deleted independently.
    EXPECT_NE(QPb_DIB_pointer_get(made), QPb_DIB_pointer_get(indexed));
}

}  // namespace
}  // namespace qm::test
