/*
 * Tests the artwork writers through the library's own loader, then pins down their limits and
 * exact bytes. Round trips cover depths, widths and kinds of stream. The refusal and packet tests
 * go further, since a round trip cannot show which error a writer reports or where a coder splits
 * its packets.
 */
#include "artwork.hpp"

namespace qm::test {
namespace {

constexpr uint32_t formats[] = {QM_FORMAT_PSD, packed_PSD, QM_FORMAT_PICT, QM_FORMAT_SGI, QM_FORMAT_IFF};

TEST(ArtworkWriters, EveryDepthAndWidthComesBack) {
    for (const uint32_t format : formats) {
        for (const int32_t bits : {1, 4, 8, 24}) {
            // The mask leaves out the compression, so both PSD entries are skipped; 4-bit PSD is
            // expected to fail in the refusal test.
            if (bits == 4 && (format & 0xFFFF) == QM_FORMAT_PSD) continue;
            for (const int32_t width : {1, 2, 17, 63, 700}) {
                SCOPED_TRACE(testing::Message() << format << ", " << bits << " bits, " << width << " wide");
                // Odd widths use run-length SGI; 2 and 700 use the plain layout.
                const scoped_control coded(QM_CONTROL_SGI_RUN_LENGTH, width % 2);
                const image source = artwork(width, 3, bits);
                EXPECT_EQ(colors_of(load_bytes(save_bytes(source, format))), colors_of(source));
            }
        }
    }
}

TEST(ArtworkWriters, EveryKindOfStreamGetsTheSameAndNoneIsCutSilently) {
    const scoped_control coded(QM_CONTROL_SGI_RUN_LENGTH, 1);
    // The large picture holds 8000 * 4 * 3 = 96000 bytes of noise, which run-length coding can
    // hardly shrink, and its width stays under the 8192 that PICT refuses at 24 bits.
    const image small = artwork(5, 2, 24), large = noise_image(8000, 4, 24);
    for (const uint32_t format : formats) {
        SCOPED_TRACE(format);
        expect_every_save_form_agrees(small, format);
        expect_short_buffers_fail(small, format);
        expect_robust(save_bytes(small, format));
        const byte_vector file = save_bytes(large, format);
        EXPECT_EQ(pixels_of(load_bytes(file)), pixels_of(large));
        expect_every_load_form_agrees(file);
    }
}

TEST(ArtworkWriters, RefuseWhatTheFileCannotHold) {
    const auto pairs = [](int32_t x, int32_t) { return x % 3 == 0 ? 1U : 2U; };
    struct refusal {
        uint32_t format;
        int32_t width, bits, error;
    };
    // SGI and IFF store the width in 16 bits, so 65536 is the first value that does not fit.
    const refusal refusals[] = {{QM_FORMAT_SGI, 65536, 1, QM_ERR_DIMENSIONS},
                                {QM_FORMAT_IFF, 65536, 1, QM_ERR_DIMENSIONS},
                                {QM_FORMAT_PICT, 8192, 24, QM_ERR_DIMENSIONS},
                                {QM_FORMAT_PICT, 32765, 8, QM_ERR_DIMENSIONS},
                                {packed_PSD, 40000, 8, QM_ERR_DIMENSIONS},
                                {QM_FORMAT_PSD, 1, 4, QM_ERR_FORMAT_BIT_COUNT},
                                {QM_SAVE_FORMAT(QM_FORMAT_PSD, 2), 1, 8, QM_ERR_COMPRESSION_UNSUPPORTED}};
    for (const auto& [format, width, bits, error] : refusals) {
        EXPECT_EQ(save_errors(make_image(width, 1, bits, pairs), format), codes{error}) << format << ", " << width;
    }
    for (const uint32_t format : formats)
        EXPECT_EQ(save_errors(noise_image(1, 1, cmyk), format), codes{QM_ERR_WRITE_BIT_COUNT});
    // A packed PSD row is limited by its coded size, which has a two-byte count, and not by its
    // width. Half of these 70000 pixels are a single run, so the row codes to roughly 36000 bytes
    // and fits.
    EXPECT_EQ(load_bytes(save_bytes(artwork(70000, 1, 8), packed_PSD)).width(), 70000);
}

TEST(ArtworkWriters, EachCoderEndsItsPacketsInItsOwnPlaces) {
    const scoped_control coded(QM_CONTROL_SGI_RUN_LENGTH, 1);
    struct coding {
        uint32_t format;
        values row;
        // Only the last bytes are compared, so headers and earlier data may change without
        // touching these cases.
        byte_vector end_of_file;
    };
    // In PSD and PICT a header n below 128 precedes n + 1 literals, and a larger one repeats the
    // next byte 257 - n times: 0x81, 0x81 and 0xD5 give 128 + 128 + 44 = 300. SGI sets the high
    // bit for literals instead, its runs stop at 127 (127 + 127 + 46 = 300), and a zero ends the
    // row. The leading 0, 5 and 7 are coded row lengths, and the closing 0, 0xFF is PICT's end
    // opcode.
    const coding codings[] = {
        {packed_PSD, {1, 2, 2}, {0, 5, 1, 1, 2, 0, 2}},
        {packed_PSD, values(300, 7), {0x81, 7, 0x81, 7, 0xD5, 7}},
        {QM_FORMAT_SGI, values(300, 7), {127, 7, 127, 7, 46, 7, 0}},
        {QM_FORMAT_SGI, {1, 2, 2, 2}, {0x82, 1, 2, 2, 2, 0}},
        {QM_FORMAT_PICT, {1, 2, 2, 3, 4, 4, 4, 4}, {7, 3, 1, 2, 2, 3, 0xFD, 4, 0, 0xFF}},
    };
    for (const auto& [format, row, expected] : codings) {
        const image source = make_image(static_cast<int32_t>(row.size()), 1, 8, row);
        EXPECT_EQ(tail(save_bytes(source, format), expected.size()), expected) << format;
    }
}

TEST(ArtworkFormats, DescribeThemselves) {
    EXPECT_EQ(answers_of(QM_FORMAT_PSD), (format_answers{"PSD", "Adobe PSD", "*.psd", 23}));
    EXPECT_EQ(answers_of(QM_FORMAT_IFF), (format_answers{"IFF", "Interchange File Format", "*.iff", 23}));
    EXPECT_EQ(answers_of(QM_FORMAT_PCD).capabilities, 7U);
    EXPECT_EQ(compressions_of(QM_FORMAT_PSD, 8), (codes{0, 1}));
    // An empty list goes with the refusal of 4-bit PSD above, so what is offered and what is saved
    // must change together.
    EXPECT_EQ(compressions_of(QM_FORMAT_PSD, 4), codes{});
    EXPECT_EQ(compressions_of(QM_FORMAT_PICT, 32), codes{});
}

}  // namespace
}  // namespace qm::test
