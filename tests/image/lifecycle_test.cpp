/*
 * Takes images through creation, copying, export, import and deletion, with refused sizes, dead
 * handles and failing allocations on the way. The image wrapper owns a handle: out() receives a
 * new one and release() gives it up where a call or the test takes over. The hooks write into the
 * shared hook_log, and the last test compares it with the full order of events.
 */
#include <cstdlib>
#include <cstring>

#include "support/checks.hpp"
#include "support/images.hpp"
#include "support/probes.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace qm::test {
namespace {

void free_exported(QM_DIB_header* block) {
#ifdef _WIN32
    // GlobalFree wants the handle and not the address, and it returns null when it succeeds.
    HGLOBAL handle = GlobalHandle(block);
    GlobalUnlock(handle);
    EXPECT_EQ(GlobalFree(handle), nullptr);
#else
    std::free(block);
#endif
}

codes resolution_of(HQUIL source) {
    uint32_t values[4] = {};
    int32_t unit = 0;
    QM_image_resolution_get(source, &values[0], &values[1], &values[2], &values[3], &unit);
    // The order is the horizontal fraction, the vertical fraction, the unit, and then the two
    // values of the bitmap header.
    codes all(std::begin(values), std::end(values));
    all.insert(all.end(), {unit, QPb_DIB_pointer_get(source)->x_resolution, QPb_DIB_pointer_get(source)->y_resolution});
    return all;
}

TEST(Lifecycle, ANewImageIsAllZerosWithTheDefaultMasks) {
    const counting_allocator uninitialised_memory;
    image made;
    ASSERT_OK(QM_image_create_DIB(50, 40, 8, nullptr, made.out()));
    // 50 by 40 gives 2000 zero pixels. The 256 palette entries are zero as well, not a grey ramp.
    EXPECT_EQ(pixels_of(made), (pixel_grid{50, 40, 8, std::vector<uint32_t>(2000), std::vector<uint32_t>(256)}));
    EXPECT_EQ(resolution_of(made), (codes{0, 1, 0, 1, QM_UNIT_METER, 0, 0}));

    ASSERT_OK(QM_image_create_DIB_ex(3, 2, 16, QM_STORAGE_GRAY16, nullptr, made.out()));
    EXPECT_EQ(QPb_DIB_blue_mask_get(QPb_DIB_pointer_get(made)), 0xFFFFU);
    // The rows start after the 40-byte header and 12 bytes of masks, as this form has no palette.
    EXPECT_EQ(QPb_image_pointer_get(made), reinterpret_cast<uint8_t*>(QPb_DIB_pointer_get(made)) + 52);
}

TEST(Lifecycle, CreationReturnsTheCodeOfWhatItRefuses) {
    // 0x10008 would pass for 8 if cut to 16 bits. 65536 by 65536 bytes is 2 to the 32nd, which
    // wraps to 0 in 32 bits, and the last case comes close to 2 to the 64th, past a signed 64-bit
    // size.
    const struct {
        int32_t width, height, bits;
        uint32_t storage;
        int32_t code;
    } cases[] = {
        {1, -1, 8, QM_STORAGE_PLAIN, QM_ERR_OUT_OF_LIMITS},
        {-1, 1, 8, QM_STORAGE_PLAIN, QM_ERR_OUT_OF_LIMITS},
        {1, 1, 7, QM_STORAGE_PLAIN, QM_ERR_OUT_OF_LIMITS},
        {1, 1, 0x10008, QM_STORAGE_PLAIN, QM_ERR_OUT_OF_LIMITS},
        {1, 1, 24, QM_STORAGE_CMYK, QM_ERR_OUT_OF_LIMITS},
        {1, 1, 8, QM_STORAGE_GRAY16, QM_ERR_OUT_OF_LIMITS},
        {1, 1, 1, QM_STORAGE_RUNS, QM_ERR_OPTION},
        {65536, 65536, 8, QM_STORAGE_PLAIN, QM_ERR_NO_MEMORY},
        {INT32_MAX, INT32_MAX, 32, QM_STORAGE_PLAIN, QM_ERR_NO_MEMORY},
    };
    for (const auto& [width, height, bits, storage, code] : cases) {
        // The handle starts out non-null, so the null found below was written by the refused call.
        auto* made = reinterpret_cast<HQUIL>(1);
        EXPECT_EQ(QM_image_create_DIB_ex(width, height, bits, storage, nullptr, &made), code) << width << " " << bits;
        EXPECT_EQ(errors(), codes{code});
        EXPECT_EQ(made, nullptr);
    }
}

TEST(Lifecycle, TheHandleTestIsSafeForAnyValue) {
    HQUIL deleted = noise_image(2, 2, 8).release();
    EXPECT_EQ(std::memcmp(deleted, "REEB", 4), 0);
    EXPECT_EQ(QM_image_is_valid(deleted), 1);
    EXPECT_OK(QM_image_delete(deleted));

    // The right first four bytes alone must not make a block an image.
    char impostor[400] = "REEB";
    // The small and negative values are no readable addresses, so the test cannot simply look at
    // the memory behind a handle.
    for (HQUIL handle : {deleted, HQUIL{}, reinterpret_cast<HQUIL>(5), reinterpret_cast<HQUIL>(-3),
                         reinterpret_cast<HQUIL>(impostor)}) {
        EXPECT_EQ(QM_image_is_valid(handle), 0);
        // Deleting something that is no image counts as success and does nothing.
        EXPECT_OK(QM_image_delete(handle));
        auto* block = reinterpret_cast<QM_DIB_header*>(impostor);
        EXPECT_OK(QM_image_DIB_pntr_get(handle, &block));
        EXPECT_EQ(block, nullptr);
    }
}

TEST(Lifecycle, ADuplicateHasTheSamePixelsAndResolutionAndNothingElse) {
    QM_DIB_resolution_units_set(QM_UNIT_INCH);
    // A copy is no load, so these are not applied.
    QM_load_size_set(9, 2);
    QM_load_rect_set(1, 1, 5, 3);
    QM_load_color_reduction_set(QM_LOAD_COLORS_2);
    for (const form kind : {form(1), run_lists, form(4), form(16), gray16, form(24), form(32), cmyk}) {
        SCOPED_TRACE(kind);
        const image source = noise_image(37, 5, kind);
        QM_image_resolution_set(source, 401, 2, 100, 1, QM_UNIT_INCH);
        QM_image_orientation_set(source, QM_ORIENTATION_LEFT_TOP);
        // Only the 16-bit grey form has masks to carry over, so the others are expected to read 0
        // in the copy.
        QPb_DIB_red_mask_set(QPb_DIB_pointer_get(source), 0x0FFF);

        image copy;
        ASSERT_OK(QM_image_duplicate(source, copy.out()));
        EXPECT_EQ(pixels_of(copy), pixels_of(source));
        // A plain one-bit source is copied into run lists.
        EXPECT_EQ(copy.storage(), kind.bits == 1 ? run_lists.storage : kind.storage);
        // The header is in inches here, and 401 / 2 = 200.5 is stored as 200.
        EXPECT_EQ(resolution_of(copy), (codes{401, 2, 100, 1, QM_UNIT_INCH, 200, 100}));
        EXPECT_EQ(QPb_DIB_red_mask_get(QPb_DIB_pointer_get(copy)), kind.storage == gray16.storage ? 0x0FFFU : 0);
        int32_t orientation = 0;
        QM_image_orientation_get(copy, &orientation);
        EXPECT_EQ(orientation, QM_ORIENTATION_TOP_LEFT);
    }
}

TEST(Lifecycle, DuplicationSurvivesEveryFailedAllocation) {
    const image source = noise_image(300, 300, 1);
    image copy;
    // After a failed allocation the caller must be left with a null handle and not with half a
    // copy.
    for_each_allocation_failure([&] { return QM_image_duplicate(source, copy.out()); },
                                [&] { EXPECT_EQ(HQUIL{copy}, nullptr); });
    EXPECT_EQ(pixels_of(copy), pixels_of(source));
}

TEST(Lifecycle, AnExportedBlockCanBeImportedAndStaysTheCallers) {
    for (const int32_t size : {4, 200}) {
        image source = noise_image(size, size, run_lists);
        const pixel_grid expected = pixels_of(source);
        QM_DIB_header* block = nullptr;
        ASSERT_OK(QM_image_export_DIB(source, &block));
        // Exporting uses up the image, so the wrapper releases a handle that is already dead.
        EXPECT_EQ(QM_image_is_valid(source.release()), 0);

        image imported;
        ASSERT_OK(QM_image_import_DIB(block, imported.out()));
        // Import works on the caller's own block and makes no copy of it.
        EXPECT_EQ(QPb_DIB_pointer_get(imported), block);
        EXPECT_EQ(pixels_of(imported), expected);
        // The conversion moves the image to a block of its own. It must come before the free, or
        // the image would be left on released memory.
        EXPECT_OK(QM_IP_convert_DIB_to_runs(imported));
        free_exported(block);
        EXPECT_EQ(pixels_of(imported), expected);
    }
}

TEST(Lifecycle, ImportRefusesBlocksThatWouldBeMisread) {
    // A palette of 16 entries would put the rows at 40 + 64 = 104, while 8 bits imply 40 + 1024 =
    // 1064, so an unusual colour count would shift the picture.
    const struct {
        int32_t height, bits;
        uint32_t storage, colors_used;
        int32_t code;
    } cases[] = {
        {-1, 8, QM_STORAGE_PLAIN, 0, QM_ERR_OUT_OF_LIMITS},  {1, 8, 1, 0, QM_ERR_IMAGE_FORMAT},
        {1, 8, QM_STORAGE_RUNS, 0, QM_ERR_IMAGE_FORMAT},     {1, 8, QM_STORAGE_PLAIN, 16, QM_ERR_IMAGE_FORMAT},
        {1, 24, QM_STORAGE_PLAIN, 256, QM_ERR_IMAGE_FORMAT},
    };
    for (const auto& [height, bits, storage, colors_used, code] : cases) {
        // No palette or rows follow this header, so the refusal must rest on the header alone.
        QM_DIB_header header;
        QPb_DIB_init(&header, 1, height, bits, storage, 0, 0);
        header.colors_used = colors_used;
        image imported;
        EXPECT_ERROR(QM_image_import_DIB(&header, imported.out()), code);
    }
}

std::string hook_log;

int32_t QM_CALL on_created(HQUIL /*image*/, void* data) {
    // The hook data belongs to the one image. The five bytes include the terminating zero, because
    // on_deleting reads the mark back as a string.
    std::memcpy(data, "mark", 5);
    hook_log += "created ";
    return 0;
}

int32_t QM_CALL on_deleting(HQUIL doomed) {
    // The image must still be whole when this hook runs, since its depth and hook data are read
    // here.
    hook_log += "deleting-" + std::to_string(QPb_bits_per_pixel_get(doomed)) +
                static_cast<char*>(QPb_hook_data_pntr_get(doomed)) + " ";
    return 0;
}

int32_t QM_CALL on_duplicated(HQUIL /*source*/, HQUIL /*copy*/) {
    hook_log += "duplicated ";
    return 0;
}

TEST(Lifecycle, HooksFollowAnImageAndItsAlphaImage) {
    set_hook(QM_HOOK_IMAGE_CREATED, on_created);
    set_hook(QM_HOOK_IMAGE_DELETING, on_deleting);
    set_hook(QM_HOOK_GRAY16_DUPLICATED, on_duplicated);
    hook_log.clear();
    {
        const image source = noise_image(2, 2, gray16);
        image copy;
        // No duplication is logged yet, because the source has not been marked as QM_INFO_GRAY16.
        QM_image_duplicate(source, copy.out());
        QPb_image_info_type_set(source, QM_INFO_GRAY16);
        // The wrapper deletes its earlier copy before the new one is made, so a deletion comes
        // before this creation in the log.
        QM_image_duplicate(source, copy.out());
        QM_image_alpha_set(source, noise_image(2, 2, 8).release());
    }
    // At the end of the block the copy goes first, then the source, and last the 8-bit alpha image
    // the source owns.
    EXPECT_EQ(
        hook_log,
        "created created deleting-16mark created duplicated created deleting-16mark deleting-16mark deleting-8mark ");
}

}  // namespace
}  // namespace qm::test
