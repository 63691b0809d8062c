#pragma once

#include <optional>

#include "codecs/ccitt/bit_writer.hpp"
#include "codecs/ccitt/ioca_segment.hpp"
#include "core/buffer.hpp"

namespace qm::ccitt {

/// Collects coded bits and writes them in chunks, bare or as an IOCA segment.
class coded_output {
public:
    /// Only QM_FILL_LOW_BIT_FIRST reverses the bytes.
    coded_output(IO_descriptor& io, int32_t fill_order, std::optional<ioca::segment_writer> segment)
        : io_(io), fill_order_(fill_order), segment_(segment) {}

    /// Writes the chunks that are full, and lets bits() take another `size` bytes.
    Status make_room(uint64_t size);

    bit_writer& bits() { return bits_; }

    /// Writes the rest, with the last byte filled up by zeros.
    Status finish();

private:
    static constexpr size_t bare_chunk = 32767;

    size_t complete_bytes() const { return static_cast<size_t>(bits_.position() - storage_.data()); }
    Status write_full_chunks();
    Status write_chunk(bytes chunk, bool is_last);

    IO_descriptor& io_;
    int32_t fill_order_;
    std::optional<ioca::segment_writer> segment_;
    buffer<uint8_t> storage_;
    bit_writer bits_;
};

}  // namespace qm::ccitt
