/*
 * Turns the entropy-coded bytes of a scan into a flat buffer without byte stuffing, one segment at
 * a time, and finds the restart markers between segments. start_segment() resets the buffer and
 * refill() keeps it stocked through unstuff(), which halts in front of the first marker. From
 * there restart() looks for a restart marker, first close by and then further on, and begins the
 * next segment behind it.
 */
#include "codecs/jpeg/bit_reader.hpp"

#include "codecs/jpeg/markers.hpp"
#include "core/arithmetic.hpp"

namespace qm::jpeg {
namespace {

/// How far a restart marker may lie beyond the last byte used.
constexpr size_t restart_search_size = 54;

bool begins_with_restart(const_bytes data) {
    return data.size() >= marker_size && is_restart(load_be<uint16_t>(data.data()));
}

int restart_number(uint8_t code) { return code - (RST0 & 0xFF); }

/// The codes below those of the frame markers belong to no segment (ITU-T T.81 Table B.1), so damage has made them.
bool may_end_scan(uint8_t code) { return code != stuffed_zero && code >= (SOF0 & 0xFF); }

}  // namespace

// Restart markers in a row are passed together, since the next one would otherwise end the new
// segment with no data in it.
void bit_reader::start_segment() {
    while (begins_with_restart(input_.peek(marker_size))) input_.skip(marker_size);
    size_ = position_ = 0;
    has_ended_ = has_overrun_ = false;
    refill();
}

void bit_reader::refill() {
    // Once the segment has ended, a further call means that more was asked for than it holds: this
    // is noted, and the position pinned to the end.
    if (has_ended_) {
        has_overrun_ = true;
        position_ = size_ * 8;
        return;
    }
    const size_t used = position_ / 8;
    std::memmove(data_.data(), data_.data() + used, size_ - used);
    size_ -= used;
    // Whole used bytes are gone from the front, so only the bit offset within the first byte
    // remains.
    position_ %= 8;

    while (!has_ended_ && size_ < chunk_size / 2) unstuff();
    // Reads that run past the last byte find zeros, not remains of earlier data.
    if (has_ended_) std::fill_n(data_.begin() + size_, coded_block_reach, 0);
    // Before the end, the last `coded_block_reach` bytes are held in reserve, so that a read
    // starting below this position finds them filled.
    refill_position_ = (has_ended_ ? size_ : size_ - coded_block_reach) * 8;
}

/// Appends the data of one piece of the input.
void bit_reader::unstuff() {
    const const_bytes piece = input_.peek(chunk_size - size_);
    has_ended_ = piece.size() < chunk_size - size_;
    const_bytes rest = piece;
    while (!rest.empty()) {
        const auto* prefix = static_cast<const uint8_t*>(std::memchr(rest.data(), marker_prefix, rest.size()));
        const size_t plain = prefix ? prefix - rest.data() : rest.size();
        std::memcpy(data_.data() + size_, rest.data(), plain);
        size_ += plain;
        rest = rest.subspan(plain);
        // A prefix in the last byte stays in the input, to be judged with its successor by the
        // next call.
        if (rest.size() < marker_size) break;
        if (rest[1] != stuffed_zero) {
            has_ended_ = true;
            break;
        }
        // The pair FF 00 stands for one data byte: 12 FF 00 34 becomes 12 FF 34.
        data_[size_++] = marker_prefix;
        rest = rest.subspan(marker_size);
    }
    input_.skip(piece.size() - rest.size());
}

// The unused bytes count towards the distance: with 10 of them, only 44 bytes of input are looked
// at.
std::optional<size_t> bit_reader::restart_offset() {
    const size_t unused = size_ - std::min(size_, position_ / 8);
    if (!has_ended_ || unused >= restart_search_size) return std::nullopt;
    const const_bytes ahead = input_.peek(restart_search_size - unused);
    for (size_t offset = 0; offset < ahead.size(); ++offset) {
        if (begins_with_restart(ahead.subspan(offset))) return offset;
    }
    return std::nullopt;
}

std::optional<int> bit_reader::pass_to_restart() {
    const int64_t start = input_.tell();
    for (const_bytes at_hand; (at_hand = input_.window(marker_size)).size() >= marker_size;) {
        // A prefix in the last byte is looked at again with the byte after it.
        const auto* prefix =
            static_cast<const uint8_t*>(std::memchr(at_hand.data(), marker_prefix, at_hand.size() - 1));
        if (!prefix) {
            input_.skip(static_cast<int64_t>(at_hand.size() - 1));
            continue;
        }
        const size_t at = prefix - at_hand.data();
        const uint8_t code = at_hand[at + 1];
        if (is_restart(load_be<uint16_t>(prefix))) {
            input_.skip(static_cast<int64_t>(at + marker_size));
            return restart_number(code);
        }
        // Of FF FF only the first is skipped, as the second may be the prefix of a marker.
        if (code != marker_prefix && may_end_scan(code)) break;
        input_.skip(static_cast<int64_t>(at + 1));
    }
    // A vain search leaves the input where it was.
    input_.seek(start);
    return std::nullopt;
}

std::optional<restart_marker> bit_reader::restart(bool may_search) {
    restart_marker found{.was_short = has_overrun()};
    if (const std::optional<size_t> offset = restart_offset()) {
        const const_bytes ahead = input_.peek(*offset + marker_size);
        // A byte used in part counts as used: with 100 bytes, position 793 rounds up to 100 and
        // passes, while 792 gives 99 and does not.
        const bool is_next =
            size_ <= divide_rounding_up(position_, 8) &&
            std::ranges::all_of(ahead.first(*offset), [](uint8_t fill) { return fill == marker_prefix; });
        found.number = restart_number(ahead[*offset + 1]);
        found.found = is_next ? restart_marker::place::where_due : restart_marker::place::a_few_bytes_on;
        input_.skip(static_cast<int64_t>(*offset + marker_size));
    } else if (may_search && !has_searched_in_vain_) {
        const std::optional<int> number = pass_to_restart();
        // Remembered so that later calls don't scan the same input again.
        has_searched_in_vain_ = !number;
        if (!number) return std::nullopt;
        found.number = *number;
        found.found = restart_marker::place::further_on;
    } else {
        return std::nullopt;
    }
    start_segment();
    return found;
}

bit_cursor bit_reader::past_end() {
    static constexpr std::array<uint8_t, coded_block_reach + sizeof(size_t)> zeros{};
    return {zeros.data(), 0};
}

bool bit_reader::is_at_marker() const {
    if (!has_ended_ || position_ + 8 <= size_ * 8) return false;
    if (position_ >= size_ * 8) return true;
    // Fewer than 8 bits are left here, and padding is all ones: at bit offset 5 the mask is 7, the
    // last three bits.
    const unsigned padding = 0xFFU >> position_ % 8;
    return (data_[size_ - 1] & padding) == padding;
}

}  // namespace qm::jpeg
