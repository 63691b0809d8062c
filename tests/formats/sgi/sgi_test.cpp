/*
 * Builds tiny big-endian SGI files of two by two pixels by hand and checks which values or errors
 * loading them gives. Most cases start from one helper that writes the header, and some then
 * overwrite a single field of it. The last test goes the other way, saving an image and loading it
 * again while tags are answered and recorded.
 */
#include "formats/artwork.hpp"

namespace qm::test {
namespace {

byte_vector sgi(int32_t storage, int32_t dimension, int32_t channels, const byte_vector& data) {
    return big().u16({474}).u8({storage, 1}).u16({dimension, 2, 2, channels}).zeros(500).append(data);
}

TEST(Sgi, TheDimensionDecidesWhatIsRead) {
    const byte_vector planes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(loaded_values(sgi(0, 1, 3, planes)), (values{1, 2}));
    EXPECT_EQ(loaded_values(sgi(0, 2, 3, planes)), (values{3, 4, 1, 2}));
    EXPECT_EQ(loaded_values(sgi(0, 3, 2, planes)), (values{3, 4, 1, 2}));
    EXPECT_EQ(loaded_values(sgi(0, 3, 4, planes)), (values{0x03070B, 0x04080C, 0x010509, 0x02060A}));

    const byte_vector file = sgi(0, 2, 1, planes);
    // Offset 104 is the color map field, and offset 3 below is the number of bytes per channel.
    EXPECT_EQ(colors_of(load_bytes(with_big(file, 104, 1, 4))).at(0, 0), 0x030303U);
    EXPECT_EQ(load_errors(with_big(file, 104, 2, 4)), codes{QM_ERR_HEADER_INVALID});
    EXPECT_EQ(load_errors(with_big(file, 104, 3, 4)), codes{QM_ERR_FILE_TYPE});
    EXPECT_EQ(load_errors(with_big(file, 3, 2, 1)), codes{QM_ERR_FORMAT_BIT_COUNT});
    EXPECT_EQ(load_errors(sgi(0, 4, 1, planes)), codes{QM_ERR_FILE_TYPE});
}

TEST(Sgi, CodedRowsLieAnywhereAndMayEndEarly) {
    // The header's 512 bytes and 16 of tables put the data at 528. The bottom row comes first in
    // the tables and starts at 531: 2, 9, 0 is a run of two nines. The top row at 528 copies one
    // byte, 5, and ends, which leaves its second pixel 0.
    EXPECT_EQ(loaded_values(sgi(1, 2, 1, big().u32({531, 528, 3, 3}).u8({0x81, 5, 0, 2, 9, 0}))), (values{5, 0, 9, 9}));
}

TEST(Sgi, TagsGoBothWays) {
    // Both objects must be alive during the save and the load: one answers what the writer asks,
    // the other records what the reader reports.
    const tag_answers answers({{QM_TAG_SGI_MAXIMUM, 99}});
    const tag_log log;
    load_bytes(save_bytes(artwork(2, 2, 24), QM_FORMAT_SGI));
    EXPECT_EQ(log.ids(), answers.asked);
    EXPECT_EQ(log.number(QM_TAG_SGI_MAXIMUM), 99U);
    EXPECT_EQ(slice(log.at(QM_TAG_SGI_NAME).value, 0, 7), bytes_of("no name"));
}

}  // namespace
}  // namespace qm::test
