#include "formats/pcd/residuals.hpp"

#include "core/arithmetic.hpp"
#include "io/rows.hpp"

namespace qm::pcd {
namespace {

constexpr int32_t sync_ones = 23;
constexpr uint32_t sync_start = 0xFFFF, sync_end = 0xFE;
constexpr int32_t sync_start_bits = 16, sync_end_bits = 8;
constexpr int32_t row_header_bits = 16;
constexpr uint32_t first_chroma_header = 0x8000;

/// Its length less one, its code at the top of 16 bits, and its value.
constexpr size_t stored_entry_size = 4;

}  // namespace

Result<huffman_table> huffman_table::read(IO_descriptor& io, int64_t& position) {
    stream_window window(io);
    byte_reader in(window.view(position, 1 + 256 * stored_entry_size), std::endian::big);
    const const_bytes stored = in.take((in.read<uint8_t>() + 1) * stored_entry_size);
    if (in.overran()) return fail(QM_ERR_PIXELS_READ, position);
    position += 1 + std::ssize(stored);

    huffman_table table;
    QM_TRY(table.entries_.resize(1 << longest_code));
    // Short codes come last, so that they win where a table is ambiguous.
    for (uint8_t length = longest_code; length > 0; --length) {
        const size_t matches = size_t{1} << (longest_code - length);
        for (size_t i = 0; i < stored.size(); i += stored_entry_size) {
            if (stored[i] + 1 != length) continue;
            const size_t first = load_be<uint16_t>(&stored[i + 1]) & ~(matches - 1);
            std::fill_n(&table.entries_[first], matches, entry{length, static_cast<int8_t>(stored[i + 3])});
        }
    }
    return table;
}

void residual_stream::refill() {
    for (; count_ <= 64 - 8; count_ += 8) {
        if (pending_.empty() && !has_ended_) {
            pending_ = window_.view(position_, default_stream_buffer);
            position_ += std::ssize(pending_);
            has_ended_ = pending_.empty();
        }
        if (has_ended_) {
            padding_ += 8;
            continue;
        }
        bits_ |= uint64_t{pending_[0]} << (64 - 8 - count_);
        pending_ = pending_.subspan(1);
    }
}

/// Callers know undecodable data by the code of exhausted memory, with the number of bits that made no sense.
Status residual_stream::skip_row_start() {
    if (take(sync_start_bits) != sync_start) return fail(QM_ERR_NO_MEMORY, sync_start_bits);
    if (take(sync_end_bits) != sync_end) return fail(QM_ERR_NO_MEMORY, sync_end_bits);
    take(row_header_bits);
    return {};
}

Status residual_stream::add_to(bytes row, const huffman_table& table) {
    if (has_run_out_) return {};
    for (size_t x = 0; x < row.size();) {
        const auto [length, value] = table.find(peek(huffman_table::longest_code));
        if (length == 0) {
            QM_TRY(skip_row_start());
        } else {
            take(length);
            row[x] = saturated<uint8_t>(row[x] + value);
            ++x;
        }
    }
    // A file cut short, or one whose reading failed, still gives the interpolated page, but not as if it were whole.
    if (count_ < padding_) {
        has_run_out_ = true;
        warn_end_of_data(0);
    }
    return {};
}

bool residual_stream::find_chroma() {
    for (int32_t ones = 0; !has_ended_ || bits_ != 0;) {
        if (take(1) != 0) {
            ones = ones % sync_ones + 1;
        } else if (std::exchange(ones, 0) == sync_ones) {
            const uint32_t header = peek(row_header_bits);
            if (header <= first_chroma_header) {
                take(row_header_bits);
                if (header == first_chroma_header) return true;
            } else {
                // A later row of chroma: on through its second one-bit, and 15 bits more.
                take(std::countl_zero(static_cast<uint16_t>(header - first_chroma_header)) + row_header_bits);
            }
        }
    }
    return false;
}

}  // namespace qm::pcd
