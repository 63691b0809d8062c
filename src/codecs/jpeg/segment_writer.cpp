/*
 * Builds segments in memory and sends each to the descriptor in one go. The functions gather bytes
 * in segment_fields, and only its write call, through write_segment, puts them in the stream, so a
 * refused value leaves no partial segment behind. Stream positions are worked out before that call
 * and hold only if the segment is the next thing written. The frame header stores the callback's
 * answers in the frame, from which the scan header later takes its component ids.
 */
#include "codecs/jpeg/segment_writer.hpp"

#include <cmath>

#include "core/arithmetic.hpp"
#include "io/stream.hpp"
#include "quillmark/jpeg.h"

namespace qm::jpeg {
namespace {

using stored_table = std::array<uint8_t, block_size>;

// ITU-T T.81 Tables K.1 and K.2, row by row.
// clang-format off
constexpr std::array<stored_table, written_table_count> example_tables{{
    {16, 11, 10, 16,  24,  40,  51,  61,
     12, 12, 14, 19,  26,  58,  60,  55,
     14, 13, 16, 24,  40,  57,  69,  56,
     14, 17, 22, 29,  51,  87,  80,  62,
     18, 22, 37, 56,  68, 109, 103,  77,
     24, 35, 55, 64,  81, 104, 113,  92,
     49, 64, 78, 87, 103, 121, 120, 101,
     72, 92, 95, 98, 112, 100, 103,  99},
    {17, 18, 24, 47, 99, 99, 99, 99,
     18, 21, 26, 66, 99, 99, 99, 99,
     24, 26, 56, 99, 99, 99, 99, 99,
     47, 66, 99, 99, 99, 99, 99, 99,
     99, 99, 99, 99, 99, 99, 99, 99,
     99, 99, 99, 99, 99, 99, 99, 99,
     99, 99, 99, 99, 99, 99, 99, 99,
     99, 99, 99, 99, 99, 99, 99, 99},
}};
// clang-format on

constexpr size_t segment_head_size = marker_size + length_field_size;

/// Falls from 25 at quality 1, first by the logarithm and from 75 on in a straight line, to 1/120 at 100.
double quality_factor(uint32_t quality) {
    constexpr uint32_t knee = 75;
    // Both pieces meet at the knee, where the logarithms cancel and leave 25 - 24.45766 = 0.54234.
    // Quality 0 is not allowed, as its logarithm would make the factor infinite.
    if (quality < knee) return 25.0 - 24.45766 / std::log(knee) * std::log(quality);
    return 0.54234 - (quality - knee) * 0.02136026666666667;
}

// The floor of 1 prevents zero steps, by which no coefficient could be divided. At quality 75 an
// entry of 16 gives 8.67 and is stored as 8; at 100 even the largest entry, 121, gives 1.008, so
// all steps become 1.
void JPG_quant_table_scale(stored_table& table, uint32_t quality) {
    const double factor = quality_factor(quality);
    for (uint8_t& step : table) step = std::max<uint8_t>(truncated<uint8_t>(step * factor), 1);
}

uint16_t frame_marker(coding_mode mode) {
    return mode == coding_mode::lossless ? SOF3 : mode == coding_mode::progressive ? SOF2 : SOF0;
}

/// Where the data of the next segment will begin.
uint32_t next_data_position(IO_descriptor& io) { return static_cast<uint32_t>(IO_tell(io) + segment_head_size); }

}  // namespace

Status write_marker(IO_descriptor& io, uint16_t marker) {
    std::array<uint8_t, marker_size> stored;
    store_be<uint16_t>(stored.data(), marker);
    return write_exactly(io, stored, QM_ERR_HEADER_WRITE, count_order::asked_first);
}

Status write_segment(IO_descriptor& io, uint16_t marker, const_bytes data) {
    const size_t length = length_field_size + data.size();
    // The length counts itself and the data but not the marker: 130 bytes of data give 132. Longer
    // data must be refused here, or the length would spill into the marker's half of the head.
    if (data.size() > max_segment_data) return fail(QM_ERR_HEADER_WRITE, length, 0);
    std::array<uint8_t, segment_head_size> head;
    store_be<uint32_t>(head.data(), static_cast<uint32_t>(uint32_t{marker} << 16 | length));
    // Counted like the length, without the marker. Taking the maximum first keeps the subtraction
    // from wrapping when not even the marker was written.
    size_t written = std::max(IO_write(io, head), marker_size) - marker_size;
    if (written == length_field_size) written += IO_write(io, data);
    return written == length ? Status() : fail(QM_ERR_HEADER_WRITE, length, written);
}

void offer_bytes(const IO_descriptor& io, uint32_t tag, uint32_t type, bytes value) {
    IO_tag_get(io, tag, type, value.data(), static_cast<uint32_t>(value.size()));
}

Status write_frame_header(IO_descriptor& io, frame_header& frame) {
    constexpr int component_size = 3;
    segment_fields fields(io);
    frame.precision = fields.offer<uint8_t>(QM_JPEG_TAG_PRECISION, frame.precision);
    frame.lines = fields.offer<uint16_t>(QM_JPEG_TAG_LINES, frame.lines);
    frame.samples_per_line = fields.offer<uint16_t>(QM_JPEG_TAG_SAMPLES_PER_LINE, frame.samples_per_line);
    const int count = fields.offer<uint8_t>(QM_JPEG_TAG_COMPONENT_COUNT, frame.component_count);
    // The loop below relies on the frame having this many components, so a changed count fails.
    // With 8 fixed bytes, 3 components wanted and 1 answered are reported as 17 and 11.
    if (count != frame.component_count) {
        const size_t fixed = length_field_size + fields.data().size();
        return fail(QM_ERR_HEADER_WRITE, fixed + component_size * frame.component_count,
                    fixed + component_size * count);
    }
    for (int c = 0; c < count; ++c) {
        frame_component& component = frame.components[c];
        component.id = fields.offer<uint8_t>(QM_JPEG_TAG_COMPONENT_ID + c, component.id);
        component.sampling = fields.offer<uint8_t>(QM_JPEG_TAG_COMPONENT_SAMPLING + c, component.sampling);
        component.quant_table = fields.offer<uint8_t>(QM_JPEG_TAG_COMPONENT_QUANT + c, component.quant_table);
    }
    return fields.write(frame_marker(frame.mode));
}

Status write_scan_header(IO_descriptor& io, const frame_header& frame, const scan_header& scan) {
    segment_fields fields(io);
    const auto offer = [&](uint32_t tag, uint8_t value, bool is_binding = true) -> Status {
        const uint8_t answer = fields.offer<uint8_t>(tag, value);
        return is_binding && answer != value ? fail(QM_ERR_HEADER_WRITE, tag, answer) : Status();
    };
    const bool is_progressive = frame.mode == coding_mode::progressive;
    const bool is_sequential = frame.mode == coding_mode::sequential;
    if (is_progressive) {
        fields.add(static_cast<uint8_t>(scan.count));
    } else {
        QM_TRY(offer(QM_JPEG_TAG_SCAN_COMPONENT_COUNT, static_cast<uint8_t>(scan.count)));
    }
    for (int i = 0; i < scan.count; ++i) {
        QM_TRY(offer(QM_JPEG_TAG_SCAN_COMPONENT_ID + i, frame.components[scan.members[i].component].id));
        QM_TRY(offer(QM_JPEG_TAG_SCAN_TABLES + i, scan.members[i].tables));
    }
    // Sequential coding does not depend on these three bytes, so the callback may change them. In
    // lossless mode the first selects the predictor and the third holds the point transform, so
    // those two must stay.
    QM_TRY(offer(QM_JPEG_TAG_SCAN_FIRST, scan.first, !is_sequential));
    QM_TRY(offer(QM_JPEG_TAG_SCAN_LAST, scan.last, is_progressive));
    QM_TRY(offer(QM_JPEG_TAG_SCAN_APPROXIMATION, scan.approximation, !is_sequential));
    return fields.write(SOS);
}

Result<uint32_t> write_huffman_table(IO_descriptor& io, table_class kind, int number, const huffman_spec& spec) {
    segment_fields fields(io);
    fields.add(halves(kind, number));
    // Must precede the write, which moves the descriptor. From position 200, the 4 head bytes and
    // the byte just added put the counts at 205.
    const auto position = static_cast<uint32_t>(next_data_position(io) + fields.data().size());
    fields.add(spec.counts);
    fields.add(std::span(spec.values).first(spec.symbol_count()));
    QM_TRY(fields.write(DHT));
    return position;
}

Result<written_quant_tables> write_quant_tables(IO_descriptor& io, uint32_t quality) {
    written_quant_tables tables;
    segment_fields fields(io);
    for (uint8_t number = 0; number < written_table_count; ++number) {
        stored_table steps;
        std::ranges::transform(zigzag, steps.begin(), [&](uint8_t index) { return example_tables[number][index]; });
        JPG_quant_table_scale(steps, quality);
        offer_bytes(io, QM_JPEG_TAG_QUANT_TABLE + number, QM_TAG_BYTES, steps);
        // The callback may have put zeros back after the scaling. They are raised before the steps
        // go to both the segment and the result, so that the caller quantizes with exactly what
        // the stream holds.
        std::ranges::replace(steps, 0, 1);

        fields.add(number);
        // Both tables share one segment, so bytes already gathered count too: from position 20,
        // the first table's values start at 25 and the second's at 90.
        tables[number].position = static_cast<uint32_t>(next_data_position(io) + fields.data().size());
        std::ranges::copy(steps, tables[number].steps.begin());
        fields.add(steps);
    }
    QM_TRY(fields.write(DQT));
    return tables;
}

}  // namespace qm::jpeg
