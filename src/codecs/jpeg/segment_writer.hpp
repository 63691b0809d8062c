// Writes marker segments. Each field is first offered to the save-tag callback, which may replace it.
#pragma once

#include <vector>

#include "codecs/jpeg/frame.hpp"
#include "codecs/jpeg/huffman.hpp"
#include "codecs/jpeg/markers.hpp"
#include "io/tags.hpp"

namespace qm::jpeg {

inline constexpr size_t max_segment_data = 0xFFFF - length_field_size;

Status write_marker(IO_descriptor& io, uint16_t marker);

/// Writes the marker, the length and the data. Fails with QM_ERR_HEADER_WRITE when they do not all fit.
Status write_segment(IO_descriptor& io, uint16_t marker, const_bytes data);

/// Collects the data of a segment.
class segment_fields {
public:
    explicit segment_fields(IO_descriptor& io) : io_(io) {}

    /// Adds what the callback makes of the value, and returns it.
    template <std::integral T>
    T offer(uint32_t tag, std::type_identity_t<T> value) {
        IO_tag_number_get(io_, tag, value);
        if constexpr (sizeof value == 2) add(static_cast<uint8_t>(value >> 8));
        add(static_cast<uint8_t>(value));
        return value;
    }

    void add(const_bytes data) { std::ranges::copy(data, std::back_inserter(data_)); }
    void add(uint8_t byte) { data_.push_back(byte); }

    const_bytes data() const { return data_; }
    Status write(uint16_t marker) const { return write_segment(io_, marker, data_); }

private:
    IO_descriptor& io_;
    std::vector<uint8_t> data_;
};

/// Lets the callback change the bytes in place.
void offer_bytes(const IO_descriptor& io, uint32_t tag, uint32_t type, bytes value);

/// The frame takes on what was written. The caller must check it again.
Status write_frame_header(IO_descriptor& io, frame_header& frame);

/// Fails when the callback changes a value that the coded data depend on.
Status write_scan_header(IO_descriptor& io, const frame_header& frame, const scan_header& scan);

/// Returns the stream position of the table's counts.
Result<uint32_t> write_huffman_table(IO_descriptor& io, table_class kind, int number, const huffman_spec& spec);

/// A table for luminance and one for chrominance.
inline constexpr int written_table_count = 2;

struct written_quant_table {
    quant_table steps;
    uint32_t position;  ///< of its values in the stream
};

using written_quant_tables = std::array<written_quant_table, written_table_count>;

/// For a quality from 1 to 100.
Result<written_quant_tables> write_quant_tables(IO_descriptor& io, uint32_t quality);

}  // namespace qm::jpeg
