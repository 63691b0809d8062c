/*
 * Writes what an IOCA segment needs around the coded data, which the caller writes itself in
 * chunks. Each chunk is announced by begin_chunk, and the first call also writes the segment's
 * header. In structured fields every chunk gets an introducer with a length of its own, and that
 * of the last one includes the closing bytes. Hence end must follow the data of the chunk that was
 * announced as the last.
 */
#include "codecs/ccitt/ioca_segment.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "core/arithmetic.hpp"
#include "io/rows.hpp"
#include "io/stream.hpp"

namespace qm::ioca {
namespace {

constexpr uint8_t ioca_object = 0xFF;
constexpr uint8_t rows_from_the_top = 1;  // the recording algorithm
constexpr std::array<uint8_t, 4> segment_end{end_image_content, 0, end_segment, 0};

struct unit_conversion {
    unit_base base;
    double factor;
};

// The factor turns dots per unit into dots per base: 3000 per metre are 300 per ten centimetres,
// and 300 per inch are 3000 per ten inches.
constexpr unit_conversion conversion_from(int32_t unit) {
    switch (unit) {
        case QM_UNIT_METER: return {ten_centimetres, 0.1};
        case QM_UNIT_INCH: return {ten_inches, 10};
        case QM_UNIT_CENTIMETER: return {ten_centimetres, 10};
        case QM_UNIT_10_INCHES: return {ten_inches, 1};
        case QM_UNIT_10_CENTIMETERS: return {ten_centimetres, 1};
        default: return {no_unit, 1};
    }
}

void append_word(std::vector<uint8_t>& out, size_t value, std::endian order) {
    out.resize(out.size() + sizeof(uint16_t));
    store<uint16_t>(&out[out.size() - sizeof(uint16_t)], static_cast<uint16_t>(value), order);
}

}  // namespace

resolution IOCA_resolution_get(IO_descriptor& io) {
    const QM_resolution given = IO_resolution_get(io).value_or(QM_resolution{});
    const unit_conversion conversion = conversion_from(given.unit);
    // A denominator of 0 counts as 1, and the half added rounds to the nearest: 11,811 per metre
    // becomes 1181.1, then 1181.
    const auto converted = [&](double numerator, uint32_t denominator) {
        return truncated<uint16_t>(numerator / std::max(denominator, 1U) * conversion.factor + 0.5);
    };
    return {conversion.base, converted(given.x_numerator, given.x_denominator),
            converted(given.y_numerator, given.y_denominator)};
}

Status segment_writer::begin_chunk(IO_descriptor& io, size_t size, bool is_last) {
    std::vector<uint8_t> head;
    if (uses_structured_fields_) {
        // The length comes first in the introducer but is known only when the head is complete, so
        // its place is kept free until then.
        head.resize(introducer_size);
        store_be<uint32_t>(&head[sizeof(uint16_t)], image_picture_data << 8);
    }
    if (!std::exchange(has_begun_, true)) {
        const resolution dots = IOCA_resolution_get(io);
        // The 9 is the length of the field: one byte for the base and four words of two bytes.
        head.insert(head.end(), {begin_segment, 0, begin_image_content, 1, ioca_object, image_size, 9, dots.base});
        for (const uint16_t value : {dots.x, dots.y, width_, height_}) append_word(head, value, order_);
        head.insert(head.end(), {image_encoding, 2, compression_, rows_from_the_top, element_size, 1, 1});
    }
    // An empty chunk gets no data field, but can still have an introducer.
    if (size > 0) {
        head.insert(head.end(), {extended, image_data});
        // Written as 16 bits, so the caller has to keep chunks small enough for that.
        append_word(head, size, order_);
    }
    if (uses_structured_fields_) {
        // The closing bytes are written later, by end, but belong to the last field and must be
        // counted here.
        const size_t field_length = head.size() + size + (is_last ? segment_end.size() : 0);
        store<uint16_t>(head.data(), static_cast<uint16_t>(field_length), order_);
    }

    const size_t written = head.empty() ? 0 : IO_write(io, head);
    return written == head.size() ? Status() : fail(QM_ERR_HEADER_WRITE, introducer_size, written);
}

Status segment_writer::end(IO_descriptor& io) {
    return write_exactly(io, segment_end, QM_ERR_PIXELS_WRITE, count_order::asked_first);
}

}  // namespace qm::ioca
