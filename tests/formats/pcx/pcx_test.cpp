/*
 * Checks the PCX reader and writer, and DCX files, which hold a table of offsets and then PCX
 * pages. Headers built by hand carry short coded data whose bytes can be counted. The one-bit test
 * loads each file twice, as run lists and through callbacks as packed rows, and demands the same
 * pixels and stack records. The DCX tests append pages to files and buffers and compare the bytes
 * afterwards, above all where an append has to fail.
 */
#include <array>
#include <map>

#include "formats/rasters.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

constexpr size_t header_size = 128;
// Four bytes of mark and 1024 offsets of four bytes each, so the first page of a new file starts
// here.
constexpr size_t table_size = 4100;

/// Two rows, with two bytes per line and plane.
byte_vector PCX_file(int32_t version, int32_t bits, int32_t planes, int32_t width, file_builder::numbers data) {
    // The pieces fill 128 bytes: planes at 65, bytes per line at 66, screen size at 70. The
    // resolution stays 0, and the palette is blank after its first entry.
    file_builder file;
    file.u8({10, version, 1, bits}).u16({0, 0, width - 1, 1, 0, 0}).u8({1, 2, 3}).zeros(46);
    return file.u8({planes}).u16({2, 1, 640, 480}).zeros(54).u8(data);
}

/// A run-coded 1-bit image, as a writer that runs codes over the ends of lines makes it.
byte_vector one_bit_PCX(int32_t width, int32_t height, int32_t line_bytes, file_builder::numbers data) {
    file_builder file;
    file.u8({10, 5, 1, 1}).u16({0, 0, width - 1, height - 1, 300, 300}).zeros(49);
    return file.u8({1}).u16({line_bytes, 1, 0, 0}).zeros(54).u8(data);
}

/// The rows that a load through callbacks hands over: packed, whatever the image would hold.
struct packed_rows {
    int32_t width = 0;
    std::map<int32_t, values> rows;

    static int32_t QM_CALL header(void* user, const QM_DIB_header* given, const QM_palette_entry* /*palette*/) {
        static_cast<packed_rows*>(user)->width = given->width;
        return 0;
    }
    // Needs header to have run first, since a width of 0 adds no pixels. The leftmost pixel is the
    // highest bit of its byte.
    static int32_t QM_CALL row(void* user, const uint8_t* given, int32_t y, uint32_t /*size*/) {
        auto& self = *static_cast<packed_rows*>(user);
        values& pixels = self.rows[y];
        for (int32_t x = 0; x < self.width; ++x) pixels.push_back((given[x / 8] >> (7 - x % 8)) & 1);
        return 0;
    }
};

/// What a load left on the stack, without the places in the code.
std::vector<std::array<int32_t, 4>> records_left() {
    std::vector<std::array<int32_t, 4>> found;
    for (const stack_record& record : stack_records()) {
        found.push_back({record.level, record.code, record.first, record.second});
    }
    return found;
}

TEST(Pcx, OneBitRowsHeldAsRunsAreThoseOfThePackedRows) {
    struct sample_file {
        const char* name;
        byte_vector file;
        size_t kept_rows;
    };
    // kept_rows counts the lines whose bytes are all there. 0xC1, 0x00, 0xC6, 0xF0 unpack to 1 + 6
    // = 7 bytes, three lines of two and one over, so 3 of 6 rows are kept. The mark 0xC0 has a
    // count of zero and stands for itself.
    const sample_file files[] = {
        {"odd width: literals, the mark, single and repeated mixed bytes",
         one_bit_PCX(13, 4, 2, {0x5A, 0xC1, 0xF3, 0xC2, 0xA5, 0xC0, 0x01, 0x7F, 0xC1, 0xC1}), 4},
        {"the row ends inside a run of bytes", one_bit_PCX(21, 3, 4, {0x12, 0xC3, 0x00, 0xC4, 0xFF, 0x3F, 0xC3, 0xFE}),
         3},
        {"runs go on into the next lines", one_bit_PCX(16, 4, 2, {0xC3, 0x3C, 0xC5, 0x00}), 4},
        {"a mixed run over three lines", one_bit_PCX(9, 3, 2, {0xC6, 0xE7}), 3},
        {"lines narrower than the row", one_bit_PCX(20, 3, 1, {0x5F, 0x80, 0xC1, 0xFE}), 3},
        {"the data end inside a line", one_bit_PCX(13, 4, 2, {0x55, 0xC3, 0x0F, 0x11}), 2},
        {"the data end on a count", one_bit_PCX(13, 3, 2, {0x55, 0x66, 0xC2}), 1},
        {"the data end inside a run", one_bit_PCX(13, 6, 2, {0xC1, 0x00, 0xC6, 0xF0}), 3},
        {"noise from the writer", save_bytes(sample(301, 40, 1), QM_FORMAT_PCX), 40},
        {"a page of a DCX file", save_bytes(sample(77, 9, 1), QM_FORMAT_DCX), 9},
    };
    for (const auto& [name, file, kept_rows] : files) {
        SCOPED_TRACE(name);
        const image loaded = load_bytes(file);
        // The run entries compared at the end need an image that is held as runs.
        ASSERT_EQ(loaded.storage(), run_lists.storage);
        // Taken before the second load, which reports through the same calls.
        const auto left_by_runs = records_left();

        packed_rows packed;
        QM_load_mem_CB(file.data(), static_cast<uint32_t>(file.size()), 1, 1, packed_rows::row, packed_rows::header,
                       &packed);
        EXPECT_EQ(records_left(), left_by_runs);
        EXPECT_EQ(packed.rows.size(), kept_rows);
        EXPECT_EQ(warnings().empty(), kept_rows == static_cast<size_t>(loaded.height()));

        // The same pixels, in records that hold no change at or past the width.
        const int32_t height = loaded.height();
        const image expected = make_image(loaded.width(), height, run_lists, [&](int32_t x, int32_t y) {
            return packed.rows.contains(y) ? packed.rows.at(y).at(x) : 0;
        });
        for (const auto& [y, row] : packed.rows) {
            EXPECT_EQ(run_entries(loaded, height - 1 - y), run_entries(expected, height - 1 - y)) << "row " << y;
        }
    }
}

TEST(Pcx, MergesPlanesAndPicksThePaletteByVersion) {
    // A line is four planes of two bytes, lowest bit first. 0x80 sets bit 0 of the first pixel,
    // the two 0x40 set bits 1 and 2 of the second, and 0xC0, standing for itself, sets bit 3 of
    // both: 9 and 14. 0xC8, 0xFF then fills the eight bytes of the second line, hence 15 twice.
    const file_builder::numbers planes = {0x80, 0, 0x40, 0, 0x40, 0, 0xC0, 0, 0xC8, 0xFF};
    const tag_log log;
    const image loaded = load_bytes(PCX_file(5, 1, 4, 2, planes));
    EXPECT_EQ(log.tags.size(), 18U);
    EXPECT_EQ(log.number(QM_TAG_PCX_PLANES), 4U);
    EXPECT_EQ(pixels_of(loaded).values, (values{9, 14, 15, 15}));
    EXPECT_EQ(pixels_of(loaded).palette[0], 0x010203U);
    // With a resolution of 0 in the header, the 480 is its screen height.
    EXPECT_EQ(resolution_of(loaded).y_numerator, 480U);
    // The header leaves entry 12 at 0, so for version 3 the red must come from elsewhere.
    EXPECT_EQ(pixels_of(load_bytes(PCX_file(3, 1, 4, 2, planes))).palette[12], 0xFF0000U);
}

TEST(Pcx, CarriesRunsOverLinesAndIsGrayWithoutAPalette) {
    for (const int32_t version : {2, 5}) {
        // The run of two 7s covers the end of the first line and the start of the second.
        const byte_vector file = PCX_file(version, 8, 1, 2, {1, 0xC2, 7, 9});
        EXPECT_EQ(colors_of(load_bytes(file)).values, (values{0x010101, 0x070707, 0x070707, 0x090909}));
    }
    // A count without its value adds nothing, so the second line stays 0.
    EXPECT_EQ(loaded_values(PCX_file(5, 8, 1, 2, {1, 2, 0xC2})), (values{1, 2, 0, 0}));
    EXPECT_EQ(warnings(), codes{QM_WARN_END_OF_DATA});
}

TEST(Pcx, RefusesLayoutsAndWindowsThatMakeNoImage) {
    for (const auto& [bits, planes] : {std::pair{1, 2}, {2, 2}, {1, 8}, {2, 4}, {4, 2}}) {
        EXPECT_EQ(load_errors(PCX_file(5, bits, planes, 2, {})), codes{QM_ERR_FILE_TYPE});
    }
    // Moves the left edge to 2, past the right edge at 1.
    EXPECT_EQ(load_errors(with_number(PCX_file(5, 8, 1, 2, {}), 4, 2, 2)), codes{QM_ERR_HEADER_INVALID});
}

TEST(Pcx, WritesRunsOrPlainLines) {
    const image source = make_image(106, 1, 8, [](int32_t x, int32_t) {
        return x < 4 ? 5 : x == 4 ? 0x80 : x == 5 ? 0x3F : 7;
    });
    ASSERT_OK(QM_image_resolution_set(source, 11'811, 1, 7'874, 1, QM_UNIT_METER));
    const tag_answers answers({{QM_TAG_PCX_SCREEN_WIDTH, 800}});
    const byte_vector file = save_bytes(source, QM_FORMAT_PCX);
    // 0x80 gets a count of one, while 0x3F stands bare. A count has six bits, so the hundred 7s
    // take two runs, 63 (0xFF) and 37 (0xE5). The 12 opens the palette.
    EXPECT_EQ(slice(file, header_size, 10), (byte_vector{0xC4, 5, 0xC1, 0x80, 0x3F, 0xFF, 7, 0xE5, 7, 12}));
    EXPECT_EQ(number_at(file, 12), 300U | 200U << 16);
    EXPECT_EQ(number_at(file, 70, 2), 800U);

    const byte_vector plain = save_with_option(make_image(1, 1, 24, values{0x010203}), QM_FORMAT_PCX, 0, 0);
    // Three planes, red first, each padded from one byte to two.
    EXPECT_EQ(slice(plain, header_size), (byte_vector{1, 0, 2, 0, 3, 0}));
}

TEST(Dcx, AppendsPagesThatKeepTheirOwnPalettes) {
    const image pages[] = {sample(9, 4, 8), sample(5, 3, 8, true), sample(7, 2, 24)};
    open_file handle;
    for (const image& page : pages) ASSERT_OK(QM_save_FD(page, handle, 0, 1, QM_FORMAT_DCX));
    const byte_vector file = handle.contents();
    EXPECT_EQ(static_cast<size_t>(handle.position()), file.size());
    EXPECT_EQ(number_at(file, 4), table_size);
    EXPECT_EQ(info_of(file).page_count, 3);

    const tag_log log;
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(pixels_of(load_bytes(file, i + 1)), pixels_of(pages[i]));
    EXPECT_EQ(log.at(QM_TAG_DCX_OFFSETS).value, slice(file, 4, 12));
    EXPECT_EQ(load_errors(file, 4), codes{QM_ERR_FILE_TYPE});
}

TEST(Dcx, KeepsTheColoursOfEitherPaletteOrder) {
    for (const values& palette : {values{0, 0xFFFFFF}, values{0xFFFFFF, 0}}) {
        image page = sample(19, 5, 1);
        set_palette(page, palette);
        EXPECT_EQ(colors_of(load_bytes(save_bytes(page, QM_FORMAT_DCX))), colors_of(page)) << palette[0];
    }
}

TEST(Dcx, NeverWritesItsTableOverAPage) {
    const image source = sample(9, 4, 4);
    const byte_vector page = save_bytes(source, QM_FORMAT_PCX);
    // A short table: the page at 16 leaves room for three offsets, and the last must stay 0 to end
    // the list. The append takes the one free place; another would need the bytes of the page.
    open_file handle(file_builder().u32({987'654'321, 16, 0, 0}).append(page));
    ASSERT_OK(QM_save_FD(source, handle, 0, 1, QM_FORMAT_DCX));
    const byte_vector file = handle.contents();
    EXPECT_EQ(slice(file, 16), byte_vector(file_builder().append(page).append(page)));
    expect_damage_is_survived(file);

    file_builder full;
    full.u32({987'654'321});
    // With every offset in use there is no place left for a page.
    for (int32_t i = 0; i < 1024; ++i) full.u32({table_size});
    for (const byte_vector& contents : {file, full.append(page).contents}) {
        open_file crowded(contents);
        EXPECT_ERROR(QM_save_FD(source, crowded, 0, 1, QM_FORMAT_DCX), QM_ERR_HEADER_WRITE);
        EXPECT_EQ(crowded.contents(), contents);
    }
}

TEST(Dcx, AFailedAppendChangesNothing) {
    const image source = sample(9, 4, 8);
    const byte_vector file = save_bytes(source, QM_FORMAT_DCX);
    const auto size = static_cast<uint32_t>(file.size());

    byte_vector memory = file_builder().append(file).zeros(200);
    uint32_t used = 0;
    // The 200 bytes of room are fewer than the 768 of an 8-bit palette, so the page cannot fit,
    // and used must still cover the old file exactly.
    EXPECT_ERROR(QM_save_mem(source, memory.data(), size, size + 200, 0, 1, QM_FORMAT_DCX, &used), QM_ERR_PIXELS_WRITE);
    EXPECT_EQ(slice(memory, 0, used), file);

    open_file handle(file);
    const progress_log stopping(2);
    EXPECT_ERROR(QM_save_FD(source, handle, 0, 1, QM_FORMAT_DCX), QM_ERR_INTERRUPTED);
    EXPECT_EQ(handle.contents(), file);
}

TEST(Dcx, StartsAfreshOverOtherContents) {
    const image source = sample(9, 4, 8);
    const byte_vector file = save_bytes(source, QM_FORMAT_DCX);

    const temporary_folder folder;
    // Longer than the new file, so a tail that was not cut off would show in the comparison.
    write_file(folder / "old", byte_vector(9000, 'x'));
    ASSERT_OK(QM_save_file(source, (folder / "old").c_str(), QM_FORMAT_DCX));
    EXPECT_EQ(read_file(folder / "old"), file);

    byte_vector stale = file_builder().append(file).append(file);
    uint32_t used = 0;
    // The third argument, the length already in use, is 0, so the valid pages in the buffer must
    // be written over and not added to.
    ASSERT_OK(QM_save_mem(source, stale.data(), 0, static_cast<uint32_t>(stale.size()), 0, 1, QM_FORMAT_DCX, &used));
    EXPECT_EQ(slice(stale, 0, used), file);
}

TEST(Dcx, PagesCannotBeReplaced) {
    const temporary_folder folder;
    const byte_vector file = save_bytes(sample(9, 4, 8), QM_FORMAT_DCX);
    write_file(folder / "pages.dcx", file);

    HQUIL_MPI pages = nullptr;
    ASSERT_OK(QM_mpi_create(&pages, 1));
    EXPECT_OK(QM_mpi_page_set(pages, 0, sample(5, 5, 1).release()));
    EXPECT_OK(QM_mpi_file_open((folder / "pages.dcx").c_str(), pages, QM_FORMAT_DCX, QM_MPI_READ_WRITE));
    EXPECT_ERROR(QM_mpf_page_save(pages, 0, 1, QM_COMPRESSION_RLE, 1), QM_ERR_READ_ONLY);
    EXPECT_OK(QM_mpi_delete(pages));
    // Read after the delete, so a write put off until then would show as well.
    EXPECT_EQ(read_file(folder / "pages.dcx"), file);
}

}  // namespace
}  // namespace qm::test
