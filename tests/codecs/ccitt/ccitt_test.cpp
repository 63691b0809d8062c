/*
 * Checks the fax encoder against bit strings written by hand, the decoder against damaged data,
 * and both together on generated pages. Expected data is spelled as readable codes that packed()
 * turns into bytes. encode() and decode() start by clearing the error stack, so errors() and
 * pushed() must be read straight after the call they judge.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "codec.hpp"
#include "support/checks.hpp"

namespace qm::test {
namespace {

const std::string eol = " 000000000001 ";

// Recursion ends at a count of 0, so the count must not be negative.
std::string times(int32_t count, const std::string& text) { return count == 0 ? "" : text + times(count - 1, text); }

using record = std::array<int32_t, 3>;
using records = std::vector<record>;

// Keeps just the code and the two numbers of each record, so that a whole stack can be compared
// with a literal.
records pushed() {
    records all;
    for (const stack_record& entry : stack_records()) all.push_back({entry.code, entry.first, entry.second});
    return all;
}

constexpr std::array bare_variants{QM_CCITT_1D_PLAIN, QM_CCITT_1D,         QM_CCITT_1D_ALIGNED,
                                   QM_CCITT_2D,       QM_CCITT_2D_ALIGNED, QM_CCITT_G4};

TEST(CcittEncoder, WritesTheMarksOfEachVariant) {
    const page rows{"..###...", "..###...", "........"};
    // In striped, 0111 is white 2, 10 is black 3 and 1000 is white 3; blank is white 8. Against an
    // equal row each of the three changes takes a single 1, as in same. In gone, 0001 passes over
    // the black run and 1 ends the row.
    const std::string striped = " 0111 10 1000 ", blank = " 10011 ", same = " 1 1 1 ", gone = " 0001 1 ";
    // Fill depends on the bits before it: in the aligned 1-D case a striped row takes 10 bits, so
    // 10 zeros and the 12 bits of the EOL make 32 and end on a byte. With white_is_one false the
    // blank row becomes white 0 and black 8, 00110101 000101.
    const struct {
        ccitt_write_options options;
        std::string bits;
    } cases[] = {
        {{.variant = QM_CCITT_1D_PLAIN, .eol_at_start = true, .end_marks = true}, times(2, striped + "000000") + blank},
        {{.variant = QM_CCITT_1D, .no_last_eol = true}, times(2, striped + eol) + blank + eol},
        {{.variant = QM_CCITT_1D, .rows = 1, .first_row = 2, .eol_at_start = true, .end_marks = true},
         "0000" + eol + blank + times(7, eol)},
        {{.variant = QM_CCITT_1D_ALIGNED, .eol_at_start = true, .no_last_eol = true, .end_marks = true},
         "0000" + eol + times(2, striped + "000000 0000" + eol) + blank + times(6, times(20, "0") + eol)},
        {{.variant = QM_CCITT_2D, .end_marks = true},
         eol + "1" + striped + eol + "0" + same + eol + "1" + blank + times(6, eol + "1")},
        {{.variant = QM_CCITT_2D, .k = 0}, eol + "1" + striped + eol + "0" + same + eol + "0" + gone},
        {{.variant = QM_CCITT_2D_ALIGNED, .rows = 2},
         "00000000 0000" + eol + "1" + striped + "00000 0000" + eol + "0" + same},
        {{.variant = QM_CCITT_G4}, "001 0111 10 1" + same + gone + eol + eol},
        {{.variant = QM_CCITT_G4, .rows = 1, .first_row = 2, .white_is_one = false}, "001 00110101 000101" + eol + eol},
    };
    // The options are copied, since the second pass changes the fill order. That pass must give
    // the same bytes, each with its bits reversed.
    for (auto [options, bits] : cases) {
        EXPECT_EQ(encode(rows, options), packed(bits)) << bits;
        options.fill_order = QM_FILL_LOW_BIT_FIRST;
        EXPECT_EQ(encode(rows, options), with_reversed_bits(packed(bits))) << bits;
    }
}

TEST(CcittEncoder, SplitsLongRuns) {
    // 2623 is 2560 + 63 and takes two codes. 2624 is 2560 + 64 + 0: a second make-up code is
    // needed, and the closing code for 0 must still follow.
    EXPECT_EQ(encode({std::string(2623, '.')}, {.variant = QM_CCITT_1D_PLAIN}), packed("000000011111 00110100"));
    EXPECT_EQ(encode({std::string(2624, '.')}, {.variant = QM_CCITT_1D_PLAIN}), packed("000000011111 11011 00110101"));
}

TEST(CcittEncoder, LooksBackForB1AfterAStepToTheLeft) {
    const page rows{".....####.##########....", "..######.###########...."};
    // The second row changes at 2, 8, 9 and 20, the first at 5, 9, 10 and 20. The differences of
    // 3, 1, 1 and 0 to the left give 0000010 010 010 1, and the last 1 closes the row.
    const std::string first = "001 1100 011  001 000111 0000100  1", second = "0000010 010 010 1 1";
    EXPECT_EQ(encode(rows, {}), packed(first + second + eol + eol));
    EXPECT_EQ(decode(packed(first + second), {.width = 24, .rows = 2}), rows);
}

TEST(CcittEncoder, WrapsItsDataAsAnIocaSegment) {
    page_source source({"........", "........"});
    source.header.x_resolution = source.header.y_resolution = 11811;
    IO_byte_order_set(source.io, std::endian::big);
    ASSERT_TRUE(CCITT_write(source.io, source.header, {.variant = QM_CCITT_MODCA_MMR, .rows = 2}).ok());

    // These are 18 + 14 + 78 = 110 bits, which packed() fills up to 14 bytes.
    const byte_vector data = packed(eol + "1 10011" + eol + "0 1" + times(6, eol + "1"));
    byte_vector expected{0, 53,   0xD3, 0xEE, 0xFB, 0, 0,    0, 0x70, 0, 0x91, 1, 0xFF, 0x94, 9,    1, 4, 0x9D,
                         4, 0x9D, 0,    8,    0,    2, 0x95, 2, 1,    1, 0x96, 1, 1,    0xFE, 0x92, 0, 14};
    expected.insert(expected.end(), data.begin(), data.end());
    expected.insert(expected.end(), {0x93, 0, 0x71, 0});
    EXPECT_EQ(source.written(), expected);
}

TEST(CcittEncoder, ExportsRefuseWhatTheyCannotCode) {
    page_source source({"#."});
    bitmap_header deep = DIB_init(2, 1, 8), wide = DIB_init(65536, 1, 1);
    // Clears the stack first, so that each check sees only the error of its own call.
    const auto g4 = [&](const bitmap_header* header, int32_t variant) {
        iQM_error_clear();
        return WriteG4(&source.io, 0, header, 1, variant, 1, 1, 0);
    };
    EXPECT_ERROR(g4(&source.header, QM_CCITT_1D), QM_ERR_OUT_OF_LIMITS);
    EXPECT_ERROR(g4(&deep, QM_CCITT_G4), QM_ERR_BIT_COUNT_UNSUPPORTED);
    EXPECT_ERROR(g4(&wide, QM_CCITT_IOCA_G4), QM_ERR_OUT_OF_LIMITS);
    EXPECT_ERROR(g4(nullptr, QM_CCITT_G4), QM_ERR_POINTER);
    EXPECT_TRUE(source.written().empty());

    iQM_error_clear();
    EXPECT_OK(WriteG3_1D(&source.io, 0, &source.header, 1, QM_CCITT_1D, 0, 1, 0, 1, 0, 0));
    // The colours are swapped here: '#' is stored as 0 and comes out as white 1, 000111, and '.'
    // as black 1, 010.
    EXPECT_EQ(source.written(), packed("0000" + eol + "000111 010" + eol));
}

TEST(CcittEncoder, ReportsASilentStopAndAShortWrite) {
    // The page has one row but three are asked for, so the callback answers "stop" at the second.
    // The row already coded is kept and the end marks still follow.
    EXPECT_EQ(encode({"...."}, {.rows = 3}), packed("1" + eol + eol));
    EXPECT_EQ(errors(), codes{QM_ERR_INTERRUPTED});
    EXPECT_TRUE(stack_records().at(0).file.ends_with("encoder.cpp")) << stack_records().at(0).file;

    // One white row takes 1 bit and the end marks 24, so 4 bytes are needed where the memory has
    // 3. The record carries that 4.
    page_source source({"...."}, 3);
    EXPECT_EQ(CCITT_write(source.io, source.header, {.rows = 1}).code(), QM_ERR_PIXELS_WRITE);
    EXPECT_EQ(stack_records().at(0).first, 4);
}

TEST(Ccitt, EveryVariantCarriesPagesOfAnyWidth) {
    for (const int32_t width : {1, 7, 64, 333, 6000, 40000}) {
        page rows = sample_page(width, width > 10000 ? 12 : 60, width);
        rows[3] = std::string(width, '#');
        // Alternating pixels give the most runs a row can have. They stop at 30000 because a row
        // of 40000 such pixels is beyond the limits, as RefusesRowsThatNoRecordHolds shows.
        for (int32_t x = 0; x < std::min(width, 30000); ++x) rows[4][x] = rows[6][x] = "#."[x % 2];
        for (const int32_t variant : bare_variants) {
            // Spreads both fill orders over the widths and variants instead of adding another
            // loop; in the same way white is 1 only for the widths 333 and 6000.
            const int32_t order = 1 + (width + variant) % 2;
            const bool white_is_one = width % 3 == 0;
            const byte_vector data = encode(
                rows, {.variant = variant, .fill_order = order, .white_is_one = white_is_one, .end_marks = true});
            EXPECT_TRUE(rows == decode(data, {.variant = variant,
                                              .width = width,
                                              .rows = static_cast<int32_t>(rows.size()),
                                              .fill_order = order,
                                              .white_is_one = white_is_one}))
                << width << " " << variant;
            EXPECT_EQ(pushed(), records{});
        }
    }
}

TEST(CcittDecoder, ToleratesDamage) {
    const std::string striped = " 0111 10 1000 ";
    // The decoder reports missing data as a warning with the rows it decoded and the rows asked
    // for.
    const auto short_by = [](int32_t decoded, int32_t asked) { return record{QM_WARN_END_OF_DATA, decoded, asked}; };
    // Damage within a row is mostly repaired without a record. A row of white 2 and black 9 is cut
    // at column 8, and a row that ends after white 2 is black from there on. Rows that the data
    // lacks are delivered white, and expected then holds the warning.
    const struct {
        const char* name;
        ccitt_read_options options;
        std::string bits;
        page rows;
        records expected;
    } cases[] = {
        {"leading EOLs and fill", {.variant = QM_CCITT_1D}, eol + times(100, "0") + eol + striped, {"..###..."}},
        {"rubbish before the first EOL",
         {.variant = QM_CCITT_1D, .eol_at_start = true},
         "11 0000000001" + eol + striped,
         {"..###..."}},
        {"no EOL at all", {.variant = QM_CCITT_1D, .eol_at_start = true}, striped, {"........"}, {short_by(0, 1)}},
        {"a long row", {.variant = QM_CCITT_1D}, "0111 000100 111" + eol + striped, {"..######", "..###..."}},
        {"a short row", {.variant = QM_CCITT_1D}, "0111" + eol + striped, {"..######", "..###..."}},
        {"empty runs", {.variant = QM_CCITT_1D_PLAIN}, "0111 0000110111 0111 011", {"....####"}},
        {"cut within a run", {.variant = QM_CCITT_1D}, "0111 0000", {"..######", "........"}, {short_by(1, 2)}},
        {"a length",
         {.variant = QM_CCITT_1D_PLAIN, .length = 2},
         times(3, striped + "000000"),
         {"..###...", "........", "........"},
         {short_by(2, 3)}},
        {"an EOL within a 2-D row",
         {.variant = QM_CCITT_2D},
         eol + "0 001 0111 10 " + eol + "0 1" + eol + "1" + striped,
         {"..###...", "........", "..###..."}},
        {"cut within a 2-D row", {.variant = QM_CCITT_2D}, eol + "0 001 0111 10 00", {"..######"}},
        {"cut at a tag bit",
         {.variant = QM_CCITT_2D},
         "0000" + eol,
         {"........"},
         {{QM_ERR_PIXELS_READ, 1, 0}, short_by(0, 1)}},
        {"more rows than precede the EOFB",
         {},
         "001 0111 10 1" + eol + eol + "1111",
         {"..###...", "........", "........", "........"},
         {short_by(2, 4)}},
        {"a length of 1", {.length = 1}, "001 0111 10 1 111", {"..###...", "..###..."}},
        {"an empty run after a change", {}, "001 0111 10  001 00110101 11  1", {"..#####."}},
        {"a step back behind a0", {}, "001 0111 011  0000010  1 1 1", {"..####..", "..####.."}},
        {"an extension code", {}, "010 000000 1 1", {".......#", ".......#"}},
        {"short IBM MMR",
         {.variant = QM_CCITT_IOCA_MMR, .rows = 4},
         eol + "1" + striped + eol + "0 111 1",
         {"..###...", "..###...", "..######"},
         {{QM_ERR_IOCA_MMR, 4, 3}}},
    };
    for (auto [name, options, bits, rows, expected] : cases) {
        options.width = 8;
        // The number of rows asked for follows from the expected page, unless a case sets it: the
        // short IBM MMR case asks for 4 and gets 3.
        if (options.rows == 0) options.rows = static_cast<int32_t>(rows.size());
        EXPECT_EQ(decode(packed(bits), options), rows) << name;
        EXPECT_EQ(pushed(), expected) << name;
    }
}

TEST(CcittDecoder, AStopIsShortDataWithOneMoreDelivery) {
    const page rows(4, "#...");
    // Delivery 0 is accepted and delivery 1 answers "stop"; one white row still follows, which
    // makes three. The warning counts 1 of 4 rows, without the one that was refused.
    EXPECT_EQ(decode(encode(rows, {}), {.width = 4, .rows = 4}, 1), (page{"#...", "#...", "...."}));
    EXPECT_EQ(pushed(), (records{{QM_WARN_END_OF_DATA, 1, 4}}));
}

TEST(CcittDecoder, RefusesRowsThatNoRecordHolds) {
    page striped{std::string(40000, '.')};
    for (size_t x = 0; x < striped[0].size(); x += 2) striped[0][x] = '#';
    for (const int32_t variant : {QM_CCITT_1D, QM_CCITT_G4}) {
        EXPECT_TRUE(decode(packed("1"), {.variant = variant, .width = 65536, .rows = 1}).empty());
        EXPECT_EQ(errors(), codes{QM_ERR_OUT_OF_LIMITS});
        // The arguments are evaluated first and decode() then clears the stack, so the error seen
        // is the decoder's, whatever encode() reported.
        decode(encode(striped, {.variant = variant}), {.variant = variant, .width = 40000, .rows = 1});
        EXPECT_EQ(errors(), codes{QM_ERR_OUT_OF_LIMITS});
    }
}

TEST(CcittDecoder, DeliversEveryRowOfAnyData) {
    // The fixed seed makes a failing round repeatable.
    std::minstd_rand random(5);
    for (int32_t round = 0; round < 900; ++round) {
        const int32_t variant = bare_variants[round % bare_variants.size()];
        const auto width = static_cast<int32_t>(1 + random() % 40);
        byte_vector data = encode(sample_page(width, 20, round + 1), {.variant = variant});
        // Flips 1 to 30 single bits, depending on the round; the next line takes 0 to 2 bytes off
        // the end.
        for (int32_t flips = 0; flips <= round % 30; ++flips) data[random() % data.size()] ^= 1 << random() % 8;
        data.erase(data.end() - random() % 3, data.end());
        // 24 rows are asked for although 20 were encoded, so even a round with little damage runs
        // past the end of the data.
        ASSERT_EQ(decode(data, {.variant = variant, .width = width, .rows = 24}).size(), 24U);
    }
}

}  // namespace
}  // namespace qm::test
