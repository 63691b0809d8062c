// The entries for formats that hold JPEG data in strips.
#include "core/controls.hpp"
#include "formats/jpeg/reader.hpp"
#include "formats/jpeg/streams.hpp"
#include "formats/jpeg/writer.hpp"
#include "io/save_callbacks.hpp"

namespace qm::test::jpeg {
namespace {

using qm::jpeg::color_space;
using qm::jpeg::fourth_component;
using qm::jpeg::JPG_state;

/// Reads from memory and keeps the first three bytes of each row.
struct row_recorder {
    // The descriptor holds this recorder's address and reads from its copy of the stream, so the
    // recorder must stay in place while the result is in use. A later call replaces the stream but
    // leaves the rows kept so far.
    IO_descriptor& reading(const byte_vector& stream) {
        data = stream;
        IO_read_from_memory(io, data);
        io.row_set_context = this;
        io.row_set = record;
        return io;
    }

    // Takes three bytes whatever the width, so a row of one 8-bit pixel is kept with two bytes of
    // padding.
    static int32_t QM_CALL record(void* user, const uint8_t* row, int32_t y, uint32_t /*size*/) {
        static_cast<row_recorder*>(user)->rows[y] = {row, row + 3};
        return 0;
    }

    IO_descriptor io = IO_template_copy();
    byte_vector data;
    std::map<int32_t, byte_vector> rows;
};

TEST(JpegEmbedding, StripsShareTablesAndFillTheirOwnRows) {
    row_recorder recorder;
    JPG_state state;
    ASSERT_TRUE(JPG_tables_read(recorder.reading(plain_start() + marker(eoi)), state).ok());
    const auto read_strip = [&](int level, qm::jpeg::row_target target) {
        // The strip has a frame, 2 pixels wide and 8 high, but no tables: it decodes with those
        // that JPG_tables_read left in the state.
        const byte_vector strip = marker(soi) + frame(sof0, 8, 2, 8) + scan({1}) + coded().flat(level) + marker(eoi);
        return JPG_rows_read(recorder.reading(strip), state, jpeg_option_block(), target).code();
    };
    EXPECT_EQ(read_strip(10, {.width = 1, .bits = 8, .first_row = 4, .row_count = 1}), 0);
    EXPECT_EQ(read_strip(20, {.width = 3, .bits = 8, .first_row = 5, .row_count = 2}), 0);
    // Levels 10 and 20 give 128 + 10 = 138 and 148. Width 1 drops the strip's second column, width
    // 3 finds no third one and gets 0, and first_row moves the row numbers.
    EXPECT_EQ(recorder.rows,
              (std::map<int32_t, byte_vector>{{4, {138, 0, 0}}, {5, {148, 148, 0}}, {6, {148, 148, 0}}}));
    EXPECT_EQ(read_strip(20, {.width = 3, .bits = 24, .row_count = 2}), QM_ERR_FORMAT_BIT_COUNT);
    iQM_error_clear();
}

TEST(JpegEmbedding, BareDataObeyRestartMarkersWithoutAnInterval) {
    row_recorder recorder;
    JPG_state state;
    ASSERT_TRUE(JPG_tables_read(recorder.reading(plain_start() + marker(eoi)), state).ok());
    // No scan header assigns tables to the four components here, so every slot gets a copy of
    // table 0.
    std::ranges::fill(state.dc_tables, state.dc_tables[0]);
    std::ranges::fill(state.ac_tables, state.ac_tables[0]);
    state.frame = {.lines = 16, .samples_per_line = 1, .component_count = 4};

    // Luma is 128 + 72 = 200 with neutral chroma, and the fourth component is 128 + 117 = 245,
    // which takes 255 - 245 = 10 off: 190. The second MCU codes the same differences, so row 15
    // equals row 0 only if the marker resets the predictions.
    const byte_vector mcu = coded().flat(72).flat(0).flat(0).flat(117);
    qm::jpeg::stream_input input(recorder.reading(mcu + marker(rst0) + mcu));
    ASSERT_TRUE(JPG_bare_scan_read(input, state, {color_space::ycbcr, fourth_component::inverted_black_and_inks},
                                   {.width = 1, .bits = 24, .row_count = 16})
                    .ok());
    EXPECT_EQ(recorder.rows[0], (byte_vector{190, 190, 190}));
    EXPECT_EQ(recorder.rows[15], recorder.rows[0]);
}

TEST(JpegEmbedding, TheLayoutRecordPointsIntoTheStream) {
    constexpr uint32_t start = 100;
    const image source = photo_image(20, 20);
    save_CB_data presented{{find_image(source), std::nullopt, false}, {nullptr, std::nullopt, false}};
    byte_vector memory(4000);
    IO_descriptor io = IO_template_copy();
    present_for_saving(io, presented);
    const auto write = [&](JPG_stream_layout& layout) {
        IO_write_to_memory(io, memory, start);
        IO_seek(io, start);
        JPG_option_block options = jpeg_option_block();
        return JPG_write_stream(io, options, IO_DIB_get(io).value(), &layout).code();
    };

    JPG_stream_layout layout{.horizontal_sampling = 2, .vertical_sampling = 1};
    ASSERT_EQ(write(layout), 0);
    const byte_vector stream(memory.begin() + start, memory.begin() + IO_tell(io));
    const auto first_table = [&](uint8_t code, size_t index) {
        // The 5 bytes are the marker, the segment's length and the table's number. Positions count
        // from the start of the memory, not of the stream.
        return static_cast<uint32_t>(start + segments_of(stream, code).at(index).offset + 5);
    };
    using positions = std::array<uint32_t, 4>;
    EXPECT_EQ(layout.stream_start, start);
    EXPECT_EQ(layout.stream_size, stream.size());
    // Both tables share one segment, 1 + 64 bytes apart, and the third component uses the second
    // table. The unused fourth position stays 0.
    EXPECT_EQ(layout.quant_tables,
              (positions{first_table(dqt, 0), first_table(dqt, 0) + 65, first_table(dqt, 0) + 65}));
    EXPECT_EQ(layout.dc_tables, (positions{first_table(dht, 0), first_table(dht, 2), first_table(dht, 2)}));
    EXPECT_EQ(layout.ac_tables, (positions{first_table(dht, 1), first_table(dht, 3), first_table(dht, 3)}));
    // For three components the scan header takes 2 + 2 + 1 + 3 * 2 + 3 = 14 bytes.
    EXPECT_EQ(layout.scan_start, start + segments_of(stream, sos).at(0).offset + 14);
    EXPECT_EQ(layout.scan_start + layout.scan_size, start + stream.size());
    EXPECT_EQ(layout.samples_per_pixel, 3);
    EXPECT_EQ(segments_of(stream, sof0).at(0).data.at(7), 0x21);

    layout.horizontal_sampling = 3;
    EXPECT_EQ(write(layout), QM_ERR_OPTION);
    iQM_error_clear();
}

}  // namespace
}  // namespace qm::test::jpeg
