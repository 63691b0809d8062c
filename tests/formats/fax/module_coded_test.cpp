/*
 * Checks how ABIC and JBIG data reach the coders of a module, here decode and encode, whose code
 * is one byte a row, behind a 20-byte header for JBIG. Without a module the calls must fail with a
 * fitting error; with one, a page must survive a save and a load. decode leaves two of its
 * arguments in decoder_was_given. encode finds its parameters through jbig_feature, which a test
 * must set after it builds the module and before it saves.
 */
#include <gtest/gtest.h>

#include "codecs/ccitt/pages.hpp"
#include "formats/ioca/segments.hpp"
#include "support/modules.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

constexpr size_t jbig_header_size = 20;
std::pair<intptr_t, intptr_t> decoder_was_given;
const module_feature* jbig_feature = nullptr;

/// The "code" of these coders is one byte for each row.
int32_t QM_CALL decode(QM_IO_descriptor* io, intptr_t subject, uint32_t tag, const QM_DIB_header* header,
                       intptr_t extra, uint32_t, int32_t, int32_t, int32_t, int32_t, const uint16_t*, int32_t, int32_t,
                       uint32_t, uint32_t, uint32_t, const uint32_t*, const uint32_t*, uint32_t) {
    decoder_was_given = {subject, extra};
    // JBIG data arrive with their header still in front, so it is skipped; ABIC data start at
    // once.
    if (subject == QM_COMPRESSION_JBIG) QPb_IO_seek(io, jbig_header_size, QM_SEEK_CURRENT);
    auto* row = static_cast<uint8_t*>(QPb_VF_mem_alloc(tag, 1));
    // Stops at the first missing byte, so short data leave the remaining rows unset. The loop
    // keeps no result of its own; QM_error_check supplies it.
    for (int32_t y = 0; y < header->height && QPb_IO_read(io, row, 1) == 1; ++y) QPb_IO_raster_set(io, row, y, 1);
    return QM_error_check();
}

int32_t QM_CALL encode(QM_IO_descriptor* io, uint32_t /*tag*/, uint8_t* /*data*/, uint32_t* /*size*/) {
    const auto& given = *static_cast<const QM_JBIG_parameters*>(jbig_feature->coder_parameters);
    file_builder file(QM_BIG_ENDIAN);
    file.u32({given.options[0], given.width, given.height, given.stripe_height, given.bits});
    for (int32_t y = 0; y < given.height; ++y) {
        // Four bytes hold a one-bit row of up to 32 pixels, but only the first is written, so
        // pages wider than 8 pixels would not come back whole.
        uint8_t row[4] = {};
        QPb_IO_raster_get(io, row, y, sizeof row);
        file.u8({row[0]});
    }
    QPb_IO_write(io, file.contents.data(), file.contents.size());
    return QM_error_check();
}

int32_t load_raw(const byte_vector& data, int32_t width, int32_t compression, image& loaded) {
    return QM_load_raw_mem(data.data(), data.size(), width, 1, 1, 0, compression, loaded.out());
}

const byte_vector abic_segment = segment(segment_start(8, 1, {8, 1}), {0x3F});

TEST(ModuleCoded, NamesTheMissingModule) {
    image loaded;
    EXPECT_ERROR(load_raw({1}, 2, QM_COMPRESSION_ABIC_GRAY, loaded), QM_ERR_ABIC_MISSING);
    // Twenty zero bytes already fail as a header. With width 8 and height 1 the header passes, and
    // only then is the missing module the error.
    EXPECT_ERROR(load_raw(byte_vector(20, 0), 2, QM_COMPRESSION_JBIG, loaded), QM_ERR_HEADER_INVALID);
    EXPECT_ERROR(load_raw(file_builder(QM_BIG_ENDIAN).u32({0, 8, 1}), 0, QM_COMPRESSION_JBIG, loaded),
                 QM_ERR_JBIG_MISSING);
    EXPECT_EQ(load_errors(abic_segment), codes{QM_ERR_ABIC_MISSING});
    EXPECT_EQ(save_errors(image_of({"#."}), QM_FORMAT_JBIG), codes{QM_ERR_TIFF_COMPRESSION});
    EXPECT_EQ(compressions_of(QM_FORMAT_JBIG), codes{});
}

TEST(ModuleCoded, HandsTheDataToTheModule) {
    const loaded_module module(
        {.features = {coder_feature(QM_COMPRESSION_ABIC, nullptr, as_function(QM_decoder{decode})),
                      coder_feature(QM_COMPRESSION_JBIG, as_function(QM_encoder{encode}), as_function(decode))}});
    jbig_feature = &module.description.features[1];

    image loaded;
    // Two grey pixels of 4 bits: 0x1F splits into 1 and 15, which come out as 0x111111 and
    // 0xFFFFFF.
    ASSERT_OK(load_raw({0x1F}, 2, QM_COMPRESSION_ABIC_GRAY, loaded));
    EXPECT_EQ(colors_of(loaded).values, (std::vector<uint32_t>{0x111111, 0xFFFFFF}));

    EXPECT_EQ(page_of(load_bytes(document({abic_segment}, 100))), page{"##......"});
    EXPECT_EQ(decoder_was_given, (std::pair<intptr_t, intptr_t>{8, 5 << 16 | 1}));

    const page rows{"#.#.....", "...#####"};
    const byte_vector jbig = save_bytes(image_of(rows), QM_FORMAT_JBIG);
    EXPECT_EQ(slice(jbig, 0, jbig_header_size), file_builder(QM_BIG_ENDIAN).u32({1, 8, 2, 2, 1}).contents);
    // Width 0 is passed, so the width of 8 has to come from the header.
    ASSERT_OK(load_raw(jbig, 0, QM_COMPRESSION_JBIG, loaded));
    EXPECT_EQ(page_of(loaded), rows);
    EXPECT_EQ(compressions_of(QM_FORMAT_JBIG, 1), codes{QM_COMPRESSION_JBIG});
}

// A save or load through the module's coders that is stopped at any progress call fails with the stop and hands out
// no image; the run that is not stopped gives the plain result.
TEST(ModuleCoded, AStopAtAnyProgressCallHandsOutNothing) {
    const loaded_module module(
        {.features = {coder_feature(QM_COMPRESSION_JBIG, as_function(QM_encoder{encode}), as_function(decode))}});
    jbig_feature = &module.description.features[0];
    const page rows{"#.#.....", "...#####", "##..##.."};
    const image source = image_of(rows);
    const byte_vector plain = save_bytes(source, QM_FORMAT_JBIG);

    // Each turn stops one call later. Once a run makes fewer calls than stopping, nothing was
    // stopped and the loop ends. That must not be the first turn, or no stop would have been
    // tested. The limit of 1000 ends a loop that never gets there.
    for (size_t stopping = 1;; ++stopping) {
        SCOPED_TRACE(testing::Message() << "stopped at call " << stopping);
        const progress_log stops(stopping);
        image loaded;
        const int32_t result = load_raw(plain, 0, QM_COMPRESSION_JBIG, loaded);
        if (stops.calls.size() < stopping) {
            ASSERT_OK(result);
            EXPECT_EQ(page_of(loaded), rows);
            EXPECT_GT(stopping, 1U) << "the load made no progress call";
            break;
        }
        EXPECT_NE(result, 0);
        EXPECT_EQ(HQUIL{loaded}, nullptr) << "a stopped load handed out an image";
        ASSERT_LT(stopping, 1000U);
    }
    for (size_t stopping = 1;; ++stopping) {
        SCOPED_TRACE(testing::Message() << "stopped at call " << stopping);
        const progress_log stops(stopping);
        // A 20-byte header and 3 rows fit well within 4096 bytes, so a failure is not for lack of
        // space.
        byte_vector file(4096);
        uint32_t used = 0;
        const int32_t result =
            QM_save_mem(source, file.data(), 0, static_cast<uint32_t>(file.size()), 1, 0, QM_FORMAT_JBIG, &used);
        if (stops.calls.size() < stopping) {
            EXPECT_OK(result);
            EXPECT_GT(stopping, 1U) << "the save made no progress call";
            break;
        }
        EXPECT_NE(result, 0) << "a stopped save said it succeeded";
        ASSERT_LT(stopping, 1000U);
    }
}

}  // namespace
}  // namespace qm::test
