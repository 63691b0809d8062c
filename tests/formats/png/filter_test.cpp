// What the PNG filter answers, and the checks that every format must pass.
#include "builder.hpp"
#include "support/formats.hpp"
#include "support/options.hpp"

namespace qm::test {
namespace {

TEST(PngFilter, DescribesItselfAndItsFiles) {
    EXPECT_EQ(answers_of(QM_FORMAT_PNG), (format_answers{"PNG", "Portable Network Graphics", "*.png", 19}));
    // What can be saved depends on the bit count: Deflate is the one answer at 24 bits, and at 16
    // bits there is none.
    EXPECT_EQ(compressions_of(QM_FORMAT_PNG, 24), codes{QM_COMPRESSION_DEFLATE});
    EXPECT_EQ(compressions_of(QM_FORMAT_PNG, 16), codes{});

    // Seven pixels of 4 bits end in the middle of a byte, so the width of 7 must come from the
    // header and not from the row's size in bytes.
    const file_info info = info_of(saved_png(noise_image(7, 5, 4)));
    EXPECT_EQ((codes{info.format, info.compression, info.page_count}),
              (codes{QM_FORMAT_PNG, QM_COMPRESSION_DEFLATE, 1}));
    EXPECT_EQ((codes{info.header.width, info.header.height, info.header.bits}), (codes{7, 5, 4}));
}

TEST(PngFilter, EveryLevelPassesTheCommonChecks) {
    // The two ends and a middle value of the range 0 to 9, which the tests against other programs
    // go through in full.
    for (const int32_t level : {0, 3, 9}) {
        SCOPED_TRACE(level);
        const scoped_control compression(QM_CONTROL_PNG_LEVEL, level);
        // 300 x 40 pixels of 24 bits are 36,000 bytes of noise, more than one 32 KB Deflate
        // window.
        expect_every_load_form_agrees(saved_png(noise_image(300, 40, 24), level));

        const image small = photo_image(9, 5);
        expect_every_save_form_agrees(small, QM_FORMAT_PNG);
        expect_short_buffers_fail(small, QM_FORMAT_PNG);
        expect_truncation_is_noticed(saved_png(small, level));
        expect_damage_is_survived(saved_png(small, level));
    }
}

}  // namespace
}  // namespace qm::test
