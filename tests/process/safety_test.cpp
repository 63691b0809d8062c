// What every operation that builds a new bitmap must keep: the image after a failure, and its attributes after success.
#include "process/grids.hpp"

namespace qm::test {
namespace {

// One way to rebuild a bitmap, with the image forms it is tried on.
// KeepsWhatGivesSixteenBitsTheirMeaning and NeedsLittleMemoryBesideTheResult leave kinds aside and
// choose their own image.
struct operation {
    std::string name;
    std::vector<form> kinds;
    std::function<int32_t(HQUIL)> run;
};

// The lambda copies the sizes and the method, as it outlives this call.
// SurvivesImagesWithoutPixels expects a dimensions error for names that begin with resize, so the
// name must keep that beginning.
operation resize_by(uint32_t method, int32_t width, int32_t height, const std::vector<form>& kinds) {
    return {"resize by " + std::to_string(method), kinds,
            [=](HQUIL i) { return QM_IP_resize(i, width, height, method); }};
}

/// Those that keep the depth.
std::vector<operation> reshapings() {
    // Static, so that the lambda for crop can take its address without a capture. Both corners
    // count: 290 by 38 pixels out of the 300 by 40 of subject().
    static constexpr QM_rect area{1, 1, 290, 38};
    const std::vector<form> smooth{1, run_lists, 8, gray16, 24};
    // Against the 300 by 40 of subject(), 280 by 50 shrinks the width and stretches the height,
    // and 310 by 30 does the reverse, so area averaging meets both in both directions.
    return {{"turn", every_form, [](HQUIL i) { return QM_IP_rotate_multiple_90(i, QM_TURN_LEFT); }},
            {"rotate", every_form, [](HQUIL i) { return QM_IP_rotate_any_angle(i, 7, QM_ROTATE_GROW); }},
            {"crop", every_form, [](HQUIL i) { return QM_IP_crop(i, &area); }},
            resize_by(QM_RESIZE_REPLICATE, 280, 50, every_form),
            resize_by(QM_RESIZE_AVERAGE_4, 280, 50, smooth),
            resize_by(QM_RESIZE_AREA_AVERAGE, 280, 50, smooth),
            resize_by(QM_RESIZE_AREA_AVERAGE, 310, 30, smooth)};
}

// Adds operations that change the depth, and some that are tried on fewer forms; the tests that
// need the depth kept start from reshapings() instead.
std::vector<operation> rebuildings() {
    std::vector<operation> all = reshapings();
    all.insert(all.end(),
               {resize_by(QM_RESIZE_NEAREST, 280, 50, {1, run_lists, 24}),
                resize_by(QM_RESIZE_TO_GRAY, 310, 30, bitonal_forms),
                resize_by(QM_RESIZE_BICUBIC, 100, 15, {8, 24}),
                {"flip", {run_lists}, [](HQUIL i) { return QM_IP_flip(i, QM_FLIP_HORIZONTAL); }},
                {"invert", {run_lists}, [](HQUIL i) { return QM_IP_contrast_invert(i, nullptr, QM_CONTRAST_PIXELS); }},
                {"promote", {run_lists, 8}, [](HQUIL i) { return QM_IP_color_promote(i, QM_PROMOTE_TO_24); }},
                {"gray", {run_lists, 24}, QM_IP_convert_to_gray}});
    return all;
}

/// Mostly 1 at one bit, so that no turn has passes that cannot be stopped.
image subject(form kind) {
    return make_image(300, 40, kind, [](int32_t x, int32_t y) { return (x + y) % 9 == 0 ? 0 : 0x01020301; });
}

TEST(Rebuilding, AStopOrALackOfMemoryLeavesTheImage) {
    for (const operation& tried : rebuildings()) {
        for (const form kind : tried.kinds) {
            SCOPED_TRACE(testing::Message() << tried.name << ", " << kind);
            const image picture = subject(kind);
            const pixel_grid before = pixels_of(picture);
            const auto expect_unchanged = [&] {
                EXPECT_EQ(pixels_of(picture), before);
                // A failed operation could leave equal pixels in another storage, so the form is
                // compared as well.
                EXPECT_EQ(picture.storage(), kind.storage);
            };

            size_t last_call = 0;
            {
                // A run on a fresh image counts the progress calls. The block ends this log before
                // the stopping ones begin.
                const progress_log counting;
                ASSERT_OK(tried.run(subject(kind)));
                last_call = counting.calls.size();
            }
            // The last call is the hard case: nearly the whole result exists by then, and the
            // image must still be the old one.
            for (const size_t stop : {size_t{1}, last_call}) {
                const progress_log stopping(stop);
                EXPECT_ERROR(tried.run(picture), QM_ERR_INTERRUPTED);
                expect_unchanged();
            }
            for_each_allocation_failure([&] { return tried.run(picture); }, expect_unchanged);
        }
    }
}

TEST(Rebuilding, AFailedShrinkToGrayLeavesTheImage) {
    const image page = subject(run_lists);
    // On success the page would be gray and deeper than one bit, so a depth of 1 shows that
    // nothing was replaced.
    for_each_allocation_failure([&] { return QM_IP_resize(page, 280, 20, QM_RESIZE_TO_GRAY); },
                                [&] { EXPECT_EQ(page.bits(), 1); });
}

TEST(Rebuilding, NeedsLittleMemoryBesideTheResult) {
    for (const operation& tried : reshapings()) {
        // Made before the allocator starts counting, so the source's own bytes stay out of the
        // peak.
        const image picture = noise_image(300, 400, 24);
        const counting_allocator allocator;
        ASSERT_OK(tried.run(picture));
        // The picture holds its result by now, so the size is that of the new bitmap. The 30 * 900
        // bytes beside it are 30 rows of the source, at 300 pixels of 3 bytes.
        EXPECT_LT(allocator.peak_bytes(), QPb_DIB_size_get(picture) + 30 * 900) << tried.name;
    }
}

TEST(Rebuilding, SurvivesImagesWithoutPixels) {
    for (const operation& tried : rebuildings()) {
        for (const form kind : tried.kinds) {
            for (const auto& [width, height] : {std::pair{0, 3}, {3, 0}}) {
                const image empty = make_image(width, height, kind, values{});
                tried.run(empty);
                EXPECT_EQ(errors(), tried.name.starts_with("resize") ? codes{QM_ERR_DIMENSIONS} : codes{})
                    << tried.name;
            }
        }
    }
}

TEST(Rebuilding, KeepsWhatGivesSixteenBitsTheirMeaning) {
    std::vector<operation> all = reshapings();
    for (const uint32_t storage : {QM_STORAGE_BIT_FIELDS, QM_STORAGE_GRAY16, QM_STORAGE_GRAY16_LUT}) {
        const auto deep_image = [&] {
            image deep = noise_image(6, 4, gray16);
            const std::vector<QM_palette_entry> palette(QM_LUT16_SIZE, {1, 2, 3, 0});
            QM_DIB_header* block = QPb_IP_allocate_dest_DIB(deep, palette.data(), 6, 4, 16, storage, 4000, 8000);
            QPb_DIB_red_mask_set(block, 0x0FFF);
            QPb_IP_replace_DIB(deep, block);
            QM_image_is_signed_set(deep, 1);
            return deep;
        };
        const auto expect_kept = [&](HQUIL deep) {
            const QM_DIB_header* block = QPb_DIB_pointer_get(deep);
            int32_t is_signed = 0;
            QM_image_is_signed_get(deep, &is_signed);
            EXPECT_EQ(std::tuple(block->storage, QPb_DIB_red_mask_get(block), block->y_resolution, is_signed),
                      std::tuple(storage, 0x0FFFU, 8000, 1));
            if (storage == QM_STORAGE_GRAY16_LUT) {
                // The last entry shows that the table was copied to its end; its red is the third
                // value, 3.
                EXPECT_EQ(QPb_palette_pointer_get(deep)[QM_LUT16_SIZE - 1].red, 3);
            }
        };

        // The kinds are ignored here. The image is 6 by 4, so the crop area reaches far past its
        // edges and must be cut to fit rather than refused.
        for (const operation& tried : all) {
            SCOPED_TRACE(tried.name);
            const image deep = deep_image();
            ASSERT_OK(tried.run(deep));
            expect_kept(deep);
        }
        image thumbnail;
        ASSERT_OK(QM_IP_thumbnail_create(deep_image(), thumbnail.out(), 3, 2, QM_RESIZE_REPLICATE));
        expect_kept(thumbnail);
    }
}

TEST(ModuleForms, LeaveEarlierErrorsAndReportAStranger) {
    static constexpr QM_rect area{1, 0, 2, 1};
    const struct {
        std::string name;
        std::function<int32_t(HQUIL)> framed, unframed;
    } pairs[] = {
        {"flip", [](HQUIL i) { return QM_IP_flip(i, QM_FLIP_HORIZONTAL); },
         [](HQUIL i) { return iQM_IP_flip(i, QM_FLIP_HORIZONTAL); }},
        {"crop", [](HQUIL i) { return QM_IP_crop(i, &area); }, [](HQUIL i) { return iQM_IP_crop(i, &area); }},
        {"swap", QM_IP_swap_red_blue, iQM_IP_swap_red_blue},
        {"invert", [](HQUIL i) { return QM_IP_contrast_invert(i, &area, QM_CONTRAST_PIXELS); },
         [](HQUIL i) { return iQM_IP_contrast_invert(i, &area, QM_CONTRAST_PIXELS); }},
    };
    for (const auto& [name, framed, unframed] : pairs) {
        SCOPED_TRACE(name);
        const image original = noise_image(4, 2, 24), by_export = noise_image(4, 2, 24),
                    by_module = noise_image(4, 2, 24);
        QM_error_set("caller.c", 1, QM_ERR_FAILURE, 0, 0);
        EXPECT_OK(framed(by_export));
        QM_error_set("caller.c", 1, QM_ERR_FAILURE, 0, 0);
        // The result is the number of records that stand, so the earlier failure makes it 1
        // although the flip, crop, swap or inversion succeeded.
        EXPECT_EQ(unframed(by_module), 1);
        EXPECT_EQ(errors(), codes{QM_ERR_FAILURE});
        EXPECT_EQ(pixels_of(by_module), pixels_of(by_export));
        EXPECT_NE(pixels_of(by_module), pixels_of(original));

        // The export takes a stranger for nothing; the module form says what it was given.
        EXPECT_EQ(framed(nullptr), 0);
        EXPECT_EQ(errors(), codes{});
        EXPECT_EQ(unframed(nullptr), 1);
        char impostor[400] = "REEB";
        EXPECT_EQ(unframed(reinterpret_cast<HQUIL>(impostor)), 2);
        EXPECT_EQ(errors(), (codes{QM_ERR_HANDLE, QM_ERR_HEADER_INVALID}));
        // The module form leaves its records behind, and they would otherwise run into what
        // follows.
        QM_error_clear();
    }
}

}  // namespace
}  // namespace qm::test
