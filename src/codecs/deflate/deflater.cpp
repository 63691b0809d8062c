/*
 * Gathers input into blocks and hands each to the sink once it is full. create() fixes the path by
 * the buffer it fills: an empty compressor_ means stored blocks, otherwise the finder turns input
 * into tokens that the writer codes. On both paths a partial block waits across write() calls
 * until finish() sends it as the final one.
 */
#include "codecs/deflate/deflater.hpp"

namespace qm::deflate {
namespace {

constexpr uint32_t fallback_level = 3;
constexpr uint32_t first_dynamic_level = 5;

/// From level 1 on.
constexpr std::array<search_effort, highest_level> efforts{{
    // lazy stop, lazy limit, stop, chain, lazy, skips
    {4, 4, 8, 4, false, true},
    {4, 5, 16, 8, false, true},
    {4, 6, 32, 32, false, false},
    {4, 8, 16, 64, false, false},
    {8, 16, 32, 128, true, false},
    {8, 32, 64, 128, true, false},
    {8, 32, 128, 256, true, false},
    {32, 128, 258, 1024, true, false},
    {32, 258, 258, 4096, true, false},
}};

/// A byte for the final flag and the type, then the length and its complement.
constexpr size_t stored_header_size = 5;
// Must fit the 16-bit length field; with its header a full block takes 65535 bytes.
constexpr size_t stored_capacity = 65530;

}  // namespace

Result<deflater> deflater::create(uint32_t level, sink output) {
    if (level > highest_level) level = fallback_level;
    deflater result(std::move(output));
    if (level == 0) {
        QM_TRY(result.stored_block_.resize(stored_header_size + stored_capacity));
    } else {
        QM_TRY(result.compressor_.resize(1));
        // The table begins at level 1, so level 9 reads efforts[8].
        result.compressor_[0].finder.start(efforts[level - 1]);
        result.allows_dynamic_codes_ = level >= first_dynamic_level;
    }
    return result;
}

Status deflater::write(const_bytes data) { return compressor_.empty() ? store(data) : compress(data); }

Status deflater::finish() {
    if (compressor_.empty()) return write_stored_block(true);
    QM_TRY(write_full_blocks(true));
    return write_coded_block(true);
}

Status deflater::store(const_bytes data) {
    while (!data.empty()) {
        // A full block waits until it is known not to be the last.
        if (stored_count_ == stored_capacity) QM_TRY(write_stored_block(false));
        // Never zero, as a full block has just been written out, so each turn makes progress.
        const size_t count = std::min(data.size(), stored_capacity - stored_count_);
        std::memcpy(&stored_block_[stored_header_size + stored_count_], data.data(), count);
        stored_count_ += count;
        data = data.subspan(count);
    }
    return {};
}

Status deflater::write_stored_block(bool is_final) {
    const auto length = static_cast<uint16_t>(std::exchange(stored_count_, 0));
    // The type bits of a stored block are zero, so the flag alone makes the byte: empty input ends
    // as 01 00 00 FF FF.
    stored_block_[0] = is_final;
    store_le<uint16_t>(&stored_block_[1], length);
    store_le<uint16_t>(&stored_block_[3], static_cast<uint16_t>(~length));
    return sink_(stored_block_.span().first(stored_header_size + length));
}

Status deflater::compress(const_bytes data) {
    while (!data.empty()) {
        // The finder may take only part of the data; collecting its tokens comes before offering
        // it the rest.
        data = data.subspan(compressor_[0].finder.append(data));
        QM_TRY(write_full_blocks(false));
    }
    return {};
}

Status deflater::write_full_blocks(bool is_input_over) {
    compressor& state = compressor_[0];
    for (;;) {
        state.finder.collect(state.block, is_input_over);
        if (!state.block.is_full()) return {};
        QM_TRY(write_coded_block(false));
    }
}

Status deflater::write_coded_block(bool is_final) {
    compressor& state = compressor_[0];
    state.block.close();
    const const_bytes coded = state.writer.write(state.block, allows_dynamic_codes_, is_final);
    // Cleared before the sink runs, so a block whose sink fails is not sent again.
    state.block.clear();
    return sink_(coded);
}

}  // namespace qm::deflate
