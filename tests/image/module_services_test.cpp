#include "support/checks.hpp"
#include "support/images.hpp"

namespace qm::test {
namespace {

TEST(module_services, sizes_follow_depth_and_storage) {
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
        EXPECT_EQ(QPb_DIB_init(&header, width, -10, bits, storage, 0, 0), row * 10);
        EXPECT_EQ(QPb_DIB_bytes_per_raster_calc(width, bits), row);
        EXPECT_EQ(QPb_unpacked_bytes_per_raster_calc(width, bits), unpacked_row);
        EXPECT_EQ(QPb_DIB_palette_size_get(&header), palette);
        EXPECT_EQ(QPb_DIB_DIB_size_get(&header), rows_offset + row * 10);
    }
    EXPECT_EQ(QPb_DIB_size_calc(10, -10, 8), 40U + 1024 + 120);
    EXPECT_EQ(QPb_DIB_is_gray_scale(QPb_DIB_pointer_get(noise_image(1, 1, 8))), 1);
    EXPECT_EQ(QPb_DIB_is_gray_scale(QPb_DIB_pointer_get(noise_image(1, 1, 1))), 0);
    EXPECT_EQ(QPb_DIB_red_mask_set(QPb_DIB_pointer_get(noise_image(1, 1, 16)), 1), 0);
}

TEST(module_services, a_module_builds_an_image_step_by_step) {
    const uint32_t tag = QPb_VF_mem_unique_tag_get();
    const image built(QPb_image_alloc(tag));
    EXPECT_EQ(QM_image_is_valid(built), 0);

    QM_DIB_header header;
    QPb_DIB_init(&header, 9, 2, 1, QM_STORAGE_PLAIN, 0, 0);
    const QM_palette_entry palette[] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    EXPECT_EQ(QPb_image_lock(built), 1);
    EXPECT_EQ(QPb_image_lock(built), 0);
    EXPECT_EQ(QPb_DIB_alloc(built, &header, palette), nullptr);
    EXPECT_EQ(errors(), codes{QM_ERR_LOCK_FAILED});
    EXPECT_EQ(QPb_image_unlock(built), 1);

    EXPECT_EQ(QPb_image_associate(QPb_DIB_alloc(built, &header, palette), built, 1), 0);
    EXPECT_EQ(built.storage(), run_lists.storage);
    EXPECT_EQ(pixels_of(built), (pixel_grid{9, 2, 1, std::vector<uint32_t>(18, 1), {0x030201, 0x060504}}));

    // Whatever else the module puts into these two tags goes with the image.
    QPb_VF_mem_alloc(tag, 10);
    const uint32_t info_tag = QPb_VF_mem_unique_tag_get();
    QPb_image_info_set(built, QPb_VF_mem_alloc(info_tag, 10));
    QPb_image_info_mem_tag_set(built, info_tag);
}

TEST(module_services, a_block_for_run_lists_has_room_for_packed_rows) {
    const image subject = noise_image(1, 1, form(24));
    for (const auto& [width, storage] : {std::pair(1000, QM_STORAGE_RUNS), std::pair(70000, QM_STORAGE_PLAIN)}) {
        QM_DIB_header header;
        const uint32_t packed_size = QPb_DIB_init(&header, width, 3, 1, QM_STORAGE_PLAIN, 0, 0);
        QM_DIB_header* block = QPb_DIB_alloc(subject, &header, nullptr);
        EXPECT_EQ(block->storage, storage);
        ASSERT_EQ(block->image_size, packed_size);
        std::fill_n(QPb_DIB_image_pointer_get(block), packed_size, 0xFF);
        EXPECT_OK(QPb_DIB_free(block, subject));
    }
}

TEST(module_services, a_replaced_bitmap_stays_signed_only_while_it_is_16_bit) {
    const image subject = noise_image(4, 4, gray16);
    QM_image_is_signed_set(subject, 1);
    for (const form kind : {gray16, form(24)}) {
        EXPECT_OK(QPb_IP_replace_DIB(subject,
                                     QPb_IP_allocate_dest_DIB(subject, nullptr, 7, 3, kind.bits, kind.storage, 0, 0)));
        int32_t is_signed = -1;
        QM_image_is_signed_get(subject, &is_signed);
        EXPECT_EQ(is_signed, kind.bits == 16);
        EXPECT_EQ(subject.width(), 7);
    }
}

TEST(module_services, associating_keeps_the_previous_block_until_it_is_freed) {
    const image subject = make_image(1, 1, 24, std::vector<uint32_t>{0x123456});
    QM_DIB_header* previous = QPb_DIB_pointer_get(subject);
    EXPECT_EQ(
        QPb_image_associate(QPb_IP_allocate_dest_DIB(subject, nullptr, 2, 2, 24, QM_STORAGE_PLAIN, 0, 0), subject, 0),
        1);
    EXPECT_EQ(*QPb_DIB_image_pointer_get(previous), 0x56);
    EXPECT_OK(QPb_DIB_free(previous, subject));
    EXPECT_EQ(subject.width(), 2);
}

TEST(module_services, rectangles_are_clipped_to_a_strip_at_least) {
    const image subject = noise_image(100, 50, 8);
    const auto clipped = [&](const QM_rect* area) {
        QM_rect result{};
        QPb_IP_check_rect_for_NULL_and_clip(subject, area, &result);
        return codes{result.left, result.top, result.right, result.bottom};
    };
    const QM_rect outside{-5, -5, -1, -1}, inverted{30, 60, 20, INT32_MAX}, area{2, 3, 11, 4};
    EXPECT_EQ(clipped(nullptr), (codes{0, 0, 99, 49}));
    EXPECT_EQ(clipped(&outside), (codes{0, 0, 0, 0}));
    EXPECT_EQ(clipped(&inverted), (codes{30, 49, 30, 49}));

    QM_row_segment segment{};
    EXPECT_EQ(rect_segment_get(&area, &segment, 1), 1);
    EXPECT_EQ((codes{segment.row, segment.column, segment.count}), (codes{4, 2, 10}));
    EXPECT_EQ(rect_segment_get(&area, &segment, rect_number_of_segments(&area)), 0);
    EXPECT_EQ(errors(), codes{QM_ERR_OUT_OF_LIMITS});
}

}  // namespace
}  // namespace qm::test
