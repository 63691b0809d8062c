/*
 * Checks 1-bit images stored as run lists, where a row is the columns at which its colour changes,
 * closed by three entries equal to the width. Rows go in through a conversion, an imported block
 * or a direct row store and come back as entries or pixels, which are compared with values worked
 * out separately or taken before the call. Stored row 0 is the bottom of the picture while pixel
 * grids count y from the top, so the tests translate between the two.
 */
#include <random>

#include "support/checks.hpp"
#include "support/images.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

using entries = std::vector<uint16_t>;

int32_t set_row(HQUIL target, int32_t stored_row, const entries& values) {
    return QM_runs_row_set(target, stored_row, static_cast<uint16_t>(values.size()), values.data());
}

// Compares each pixel with its left neighbour, and the first one with an imagined 1, so a row that
// begins with 0 gets an entry 0. The ten pixels 1110000000 give {3, 10, 10, 10}, and a width of 0
// gives {0, 0, 0}.
entries coded_pixel_by_pixel(const pixel_grid& grid, int32_t y) {
    entries coded;
    for (int32_t x = 0; x < grid.width; ++x) {
        if (grid.at(x, y) != (x == 0 ? 1 : grid.at(x - 1, y))) coded.push_back(static_cast<uint16_t>(x));
    }
    coded.insert(coded.end(), 3, static_cast<uint16_t>(grid.width));
    return coded;
}

/// A run-list image of which no row is stored yet.
image image_without_rows(int32_t width, int32_t height) {
    image made(QPb_image_alloc(QPb_VF_mem_unique_tag_get()));
    QPb_image_associate(QPb_IP_allocate_dest_DIB(made, nullptr, width, height, 1, QM_STORAGE_RUNS, 0, 0), made, 1);
    return made;
}

/// A caller's run-list block, 10 pixels wide and 2 high.
struct run_block {
    explicit run_block(const entries& records) {
        QPb_DIB_init(&header, 10, 2, 1, QM_STORAGE_RUNS, 0, 0);
        // Declares only the bytes in use, two for each entry. The copy below has no bounds check,
        // so records may hold at most the 32 entries of words.
        header.image_size = static_cast<uint32_t>(records.size() * sizeof records[0]);
        std::ranges::copy(records, words);
    }
    // The order of the fields matters: the importer gets the address of the header alone and has
    // to find the palette and the rows behind it.
    QM_DIB_header header{};
    QM_palette_entry palette[2] = {};
    uint16_t words[32] = {};
};

TEST(Runs, ConversionAgreesWithANaiveCoderBothWays) {
    std::mt19937 random(1);
    for (const int32_t width : {0, 1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 127, 128, 200}) {
        SCOPED_TRACE(width);
        const image subject = make_image(width, 8, 1, [&](int32_t x, int32_t y) -> uint32_t {
            const uint32_t patterns[] = {
                0, 1, x % 2U, 1 - x % 2U, x == width - 1, x < 32, random() % 20 == 0, random() % 2 == 0};
            return patterns[y];
        });
        const pixel_grid expected = pixels_of(subject);

        // Padding bits are not pixels.
        uint8_t* bottom_row = QPb_image_pointer_get(subject);
        // For a width of 9 this is 0x55 >> 1 = 0x2A, which leaves the one pixel in the top bit of
        // the second byte as it is and sets bits behind it.
        if (width % 8 != 0) bottom_row[width / 8] |= 0x55 >> width % 8;

        ASSERT_OK(QM_IP_convert_DIB_to_runs(subject));
        for (int32_t y = 0; y < 8; ++y) EXPECT_EQ(run_entries(subject, 7 - y), coded_pixel_by_pixel(expected, y));
        ASSERT_OK(QM_IP_convert_runs_to_DIB(subject));
        EXPECT_EQ(subject.storage(), form(1).storage);
        EXPECT_EQ(pixels_of(subject), expected);
    }
}

TEST(Runs, What16BitsCannotDescribeStaysPacked) {
    const auto with_changes = [](int32_t width, int32_t changes) {
        // The top row is all 1 and has no changes. The other one alternates from 0 until column
        // changes - 1 and then stays constant, which makes exactly that many changes.
        return make_image(width, 2, 1, [=](int32_t x, int32_t y) { return y == 0 ? 1 : std::min(x, changes - 1) % 2; });
    };
    EXPECT_OK(QM_IP_convert_DIB_to_runs(with_changes(65535, 32763)));
    // A record starts with its own length in bytes, 2 * entries + 2. With 32763 changes there are
    // 32766 entries and 65534 bytes, but one change more makes 65536, which no longer fits 16
    // bits. The other case fails by its width, since 65536 cannot be written as a closing entry.
    for (const auto& [width, changes] : {std::pair{65536, 1}, {40000, 32764}}) {
        const image subject = with_changes(width, changes);
        const pixel_grid expected = pixels_of(subject);
        EXPECT_ERROR(QM_IP_convert_DIB_to_runs(subject), QM_ERR_DIMENSIONS);
        image copy;
        EXPECT_OK(QM_image_duplicate(subject, copy.out()));
        EXPECT_EQ(copy.storage(), form(1).storage);
        EXPECT_EQ(pixels_of(copy), expected);
    }

    entries too_long(32767, 40000);
    EXPECT_ERROR(set_row(image_without_rows(40000, 1), 0, too_long), QM_ERR_OUT_OF_LIMITS);
}

TEST(Runs, AFailedConversionLeavesTheImageAlone) {
    const image subject = noise_image(300, 300, 1);
    const pixel_grid expected = pixels_of(subject);
    // The order matters: the image starts packed, so the second converter has run lists to work on
    // only after the first has gone through.
    for (const auto convert : {QM_IP_convert_DIB_to_runs, QM_IP_convert_runs_to_DIB}) {
        for_each_allocation_failure([&] { return convert(subject); }, [&] { EXPECT_EQ(pixels_of(subject), expected); });
    }
}

TEST(Runs, MalformedRowsAreRefused) {
    const image subject = noise_image(10, 2, run_lists);
    const pixel_grid expected = pixels_of(subject);
    // In turn: too few closing entries, twice; a column that goes back; a column past the width;
    // closing entries that differ from the width; and 14 entries, where 10 pixels allow at most 10
    // changes and 3 closing entries.
    const entries malformed[] = {{10, 10},         {3, 10, 10},  {5, 3, 10, 10, 10},
                                 {11, 10, 10, 10}, {11, 11, 11}, entries(14, 10)};
    for (const entries& row : malformed) {
        EXPECT_ERROR(set_row(subject, 0, row), QM_ERR_OUT_OF_LIMITS);

        // The bad row follows a good top row of 2 * 3 + 2 = 8 bytes and carries a correct length,
        // so only its entries can be the cause of the refusal.
        entries records{8, 10, 10, 10, static_cast<uint16_t>(2 * row.size() + 2)};
        records.insert(records.end(), row.begin(), row.end());
        run_block block(records);
        image imported;
        EXPECT_ERROR(QM_image_import_DIB(&block.header, imported.out()), QM_ERR_COMPRESSION);
    }
    for (const int32_t row : {-1, 2}) EXPECT_ERROR(set_row(subject, row, {10, 10, 10}), QM_ERR_ROW_NUMBER);
    EXPECT_ERROR(set_row(noise_image(10, 2, 1), 0, {10, 10, 10}), QM_ERR_COMPRESSION);
    EXPECT_EQ(pixels_of(subject), expected);

    // The second record claims 12 bytes, but only 8 of the block's 16 are left for it.
    run_block overrunning({8, 10, 10, 10, 12, 10, 10, 10});
    image imported;
    EXPECT_ERROR(QM_image_import_DIB(&overrunning.header, imported.out()), QM_ERR_COMPRESSION);
}

TEST(Runs, AnImportedBlockStartsWithItsTopRowAndIsCopiedToGrow) {
    run_block block({10, 3, 10, 10, 10, 8, 10, 10, 10});
    image imported;
    ASSERT_OK(QM_image_import_DIB(&block.header, imported.out()));
    EXPECT_EQ(run_entries(imported, 1), (entries{3, 10, 10, 10}));

    // The bottom row's record grows from 8 to 16 bytes. A repeated column is allowed: the two
    // changes at 2 cancel out, so columns 0 to 3 are 0 and the rest are 1.
    EXPECT_OK(set_row(imported, 0, {0, 2, 2, 4, 10, 10, 10}));
    EXPECT_NE(QPb_DIB_pointer_get(imported), &block.header);
    EXPECT_EQ(pixels_of(imported).values,
              (std::vector<uint32_t>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}));
}

TEST(Runs, AMissingRowBorrowsItsNearestNeighbourUntilItIsSet) {
    const image subject = image_without_rows(10, 8);
    EXPECT_EQ(run_entries(subject, 3), (entries{10, 10, 10}));
    EXPECT_EQ(QPb_image_run_row_get(subject, 3), sizeof(void*) == 4 ? 0xFFFFFFFF00000000 : 0);

    set_row(subject, 2, {2, 10, 10, 10});
    set_row(subject, 6, {6, 10, 10, 10});
    // Row 4 is two rows away from both stored rows, and the tie goes to the higher one.
    EXPECT_EQ(run_entries(subject, 4).at(0), 6);
    EXPECT_EQ(run_entries(subject, 0).at(0), 2);

    EXPECT_OK(set_row(subject, 4, {4, 10, 10, 10}));
    EXPECT_OK(set_row(subject, 2, {1, 10, 10, 10}));
    EXPECT_EQ(run_entries(subject, 6).at(0), 6);
    // Row 0 still reads as the earlier record of row 2; replacing that row does not reach the rows
    // that borrowed from it.
    EXPECT_EQ(run_entries(subject, 0).at(0), 2);
}

TEST(Runs, RowsCanBeCopiedWithinAnImageWhileItsAreaGrows) {
    const image subject = make_image(500, 60, run_lists, [](int32_t x, int32_t y) { return y == 0 ? x % 2 : 1; });
    const entries busy = run_entries(subject, 59);
    for (int32_t row = 0; row < 59; ++row) {
        uint16_t count = 0;
        const uint16_t* own = nullptr;
        // The source lies inside the image that is being changed, and storing it turns a record of
        // 8 bytes into one of 2 * 503 + 2 = 1008. The pointer is fetched anew for each row because
        // growing may move the area.
        QM_runs_row_get(subject, 59, &count, &own);
        ASSERT_OK(QM_runs_row_set(subject, row, count, own));
    }
    for (int32_t row = 0; row < 60; ++row) EXPECT_EQ(run_entries(subject, row), busy);
}

}  // namespace
}  // namespace qm::test
