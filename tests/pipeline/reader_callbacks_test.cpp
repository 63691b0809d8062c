// What becomes of the headers, rows and attributes that a reader delivers.
#include "pipeline/scripted_filter.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

// Needs a scripted_filter alive in the calling test, since that filter supplies the header and
// rows.
image loaded() { return load_bytes(scripted_filter::file); }

int32_t QM_CALL accept_header(void*, const QM_DIB_header*, const QM_palette_entry*) { return 0; }

// The first element of a record is its own length in bytes, passed on as the size: {12, 1, 3, 4,
// 4, 4} is six 16-bit numbers, 12 bytes.
void deliver_record(QM_IO_descriptor* io, int32_t y, const std::vector<uint16_t>& record) {
    QPb_IO_raster_set(io, reinterpret_cast<const uint8_t*>(record.data()), y, record[0]);
}

TEST(ReaderCallbacks, RunRecordsReachEveryKindOfLoad) {
    const scripted_filter filter([](QM_IO_descriptor* io, const int32_t*) {
        announce(io, 4, 2, run_lists);
        // After the length come the columns where the colour changes, starting from ones: 1 and 3
        // give 1, 0, 0, 1, and the width 4 is repeated to close the list. A change at column 0
        // makes the second row all zeros.
        deliver_record(io, 0, {12, 1, 3, 4, 4, 4});
        deliver_record(io, 1, {10, 0, 4, 4, 4});
    });
    EXPECT_EQ(pixels_of(loaded()).values, (values{1, 0, 0, 1, 0, 0, 0, 0}));
    expect_every_load_form_agrees(scripted_filter::file);

    QM_load_color_reduction_set(QM_LOAD_COLORS_GRAY);
    // Cuts out columns 2 and 3 of the first row, which are 0 and 1; reduced to grey they become 0
    // and 255.
    QM_load_rect_set(2, 0, 2, 1);
    EXPECT_EQ(pixels_of(loaded()).values, (values{0, 255}));
}

TEST(ReaderCallbacks, BitonalRowsThatNeverArriveAreOnes) {
    const scripted_filter filter([](QM_IO_descriptor* io, const int32_t*) {
        // Announces two rows but delivers only the first, as zeros; the second keeps the value
        // that the load fills in.
        announce(io, 2, 2, 1);
        QPb_IO_raster_set(io, byte_vector(4).data(), 0, 4);
    });
    const image picture = loaded();
    EXPECT_EQ(picture.storage(), uint32_t{QM_STORAGE_RUNS});
    EXPECT_EQ(pixels_of(picture).values, (values{0, 0, 1, 1}));
}

TEST(ReaderCallbacks, RowsThatRunListsCannotHoldStayPacked) {
    // A record states its length and its columns in 16 bits. Alternating pixels at width 40000
    // need about 80000 bytes, over the limit of 65535, and at 70000 the columns themselves no
    // longer fit.
    for (const int32_t width : {40000, 70000}) {
        const image stripes = make_image(width, 2, 1, [](int32_t x, int32_t y) { return y == 0 && x % 2; });
        const image picture = load_bytes(save_bytes(stripes, QM_FORMAT_BMP));
        EXPECT_EQ(picture.storage(), uint32_t{QM_STORAGE_PLAIN});
        EXPECT_TRUE(pixels_of(picture) == pixels_of(stripes));
    }
}

TEST(ReaderCallbacks, UnsoundDeliveriesAreRefused) {
    // In turn: row 2 of an image with rows 0 and 1, a colour change at column 5 of a row 4 wide,
    // and a bit plane for an image announced as run lists.
    const std::pair<std::function<void(QM_IO_descriptor*)>, int32_t> examples[] = {
        {[](auto* io) { deliver_record(io, 2, {8, 4, 4, 4}); }, QM_ERR_ROW_NUMBER},
        {[](auto* io) { deliver_record(io, 0, {10, 5, 4, 4, 4}); }, QM_ERR_TIFF_UNEXPECTED_DATA},
        {[](auto* io) { QPb_IO_raster_plane_set(io, byte_vector(4).data(), 0, 4, 0); }, QM_ERR_NOT_IMPLEMENTED},
    };
    for (const auto& example : examples) {
        const scripted_filter filter([&](QM_IO_descriptor* io, const int32_t*) {
            announce(io, 4, 2, run_lists);
            example.first(io);
        });
        EXPECT_EQ(load_errors(scripted_filter::file), codes{example.second});
    }
}

TEST(ReaderCallbacks, PlanesArePutTogetherOnlyInAPlainLoad) {
    const scripted_filter filter([](QM_IO_descriptor* io, const int32_t*) {
        announce(io, 3, 1, 4);
        // Plane n carries bit n of each pixel, leftmost pixel in the top bit: the first pixel has
        // 0, 1, 0 in the three planes, which is 2.
        const uint8_t planes[] = {0x40, 0xC0, 0x20};  // 2, 3, 4
        for (int32_t plane = 0; plane < 3; ++plane) QPb_IO_raster_plane_set(io, &planes[plane], 0, 3, plane);
        // Turns Gray code into plain binary: 010 becomes 011, 011 becomes 010 and 100 becomes 111,
        // hence 3, 2, 7.
        QPb_IO_raster_post_process(io, 0, 0, QM_POST_PROCESS_GRAY_CODE);
    });
    EXPECT_EQ(pixels_of(loaded()).values, (values{3, 2, 7}));

    QM_load_mem_CB("?", 1, 1, 1, nullptr, accept_header, nullptr);
    // Three planes and the post-processing call are refused one by one, which makes four errors.
    // The parentheses matter: braces would make a list of two codes.
    EXPECT_EQ(errors(), codes(4, QM_ERR_NOT_IMPLEMENTED));
    QM_load_size_set(1, 1);
    EXPECT_EQ(load_errors(scripted_filter::file), codes(4, QM_ERR_NOT_IMPLEMENTED));
}

TEST(ReaderCallbacks, AttributesTravelFromAReaderToAWriter) {
    struct attribute {
        int32_t code, given, applied, kept;
    };
    // `applied` is what the set and get calls return, `kept` the value the writer reads. The two
    // differ in meaning: the information type and the sign return 0 and still arrive, orientation
    // 12 is accepted but arrives as 1, and the unknown code 18 leaves the writer's -1 alone.
    static constexpr attribute attributes[] = {
        {QM_ATTRIBUTE_ANIMATION_DELAY, 7, 1, 7},
        {QM_ATTRIBUTE_CARRIED_WORD, 8, 1, 8},
        {QM_ATTRIBUTE_ORIENTATION, 12, 1, 1},
        {QM_ATTRIBUTE_GRAY16_MASK, 0x3FF, 1, 0x3FF},
        {QM_ATTRIBUTE_INFO_TYPE, 5, 0, 5},
        {QM_ATTRIBUTE_SIGNED, 1, 0, 1},
        {18, 1, 0, -1},
    };
    image picture;
    {
        const scripted_filter reader([](QM_IO_descriptor* io, const int32_t*) {
            // Before the header is announced there is no image to attach an attribute to, so the
            // call returns 0.
            EXPECT_EQ(QPb_IO_attribute_set(io, QM_ATTRIBUTE_ANIMATION_DELAY, 1), 0);
            announce(io, 1, 1, gray16);
            for (const attribute& each : attributes)
                EXPECT_EQ(QPb_IO_attribute_set(io, each.code, each.given), each.applied);
        });
        picture = loaded();
    }
    const scripted_filter writer([](QM_IO_descriptor* io, const int32_t*) {
        for (const attribute& each : attributes) {
            int32_t value = -1;
            EXPECT_EQ(QPb_IO_attribute_get(io, each.code, &value), each.applied);
            EXPECT_EQ(value, each.kept);
        }
        QPb_IO_write(io, "!", 1);
    });
    EXPECT_EQ(save_bytes(picture, 61), bytes_of("!"));
}

TEST(ReaderCallbacks, TheHeaderCountsInTheUnitOfTheSettings) {
    const scripted_filter filter([](QM_IO_descriptor* io, const int32_t*) { announce(io, 1, 1, 8, 300); });
    QM_DIB_resolution_units_set(QM_UNIT_INCH);
    // Runs the same header through a load without a size and through one resized to 2 by 2; the
    // resolution must be the same in both.
    for (const int32_t side : {0, 2}) {
        QM_load_size_set(side, side);
        const QM_resolution resolution = resolution_of(loaded());
        EXPECT_EQ(resolution.x_numerator, 300U);
        EXPECT_EQ(resolution.unit, QM_UNIT_INCH);
    }
}

TEST(ReaderCallbacks, AModuleLoadsAnEmbeddedFileByItself) {
    const image source = noise_image(6, 4, 24);
    byte_vector file = save_bytes(source, QM_FORMAT_BMP);
    QM_load_rect_set(0, 0, 6, 2);

    image picture;
    QM_IO_descriptor io;
    QM_load_CB_data block;
    open_for_module_read(io, block, file, picture);

    int32_t index = -1, options[5];
    QM_filter_read read = nullptr;
    QPb_QPr_filter_detect(&io, &index);
    // Each of the two calls returns 1 on success, hence the sum of 2.
    ASSERT_EQ(QPb_QPr_filter_read_func_get(index, &read) + QPb_QPr_filter_image_flags_get(index, options), 2);
    ASSERT_OK(read(&io, options, 1, 1, nullptr));
    values top = pixels_of(source).values;
    // The load rectangle set above covers two rows of six pixels, so only the first 12 values are
    // expected.
    top.resize(12);
    EXPECT_EQ(pixels_of(picture).values, top);
}

}  // namespace
}  // namespace qm::test
