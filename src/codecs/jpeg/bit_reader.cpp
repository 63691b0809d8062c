#include "codecs/jpeg/bit_reader.hpp"

#include "codecs/jpeg/markers.hpp"

namespace qm::jpeg {
namespace {

/// How far a restart marker may lie beyond the last byte used.
constexpr size_t restart_search_size = 54;

bool begins_with_restart(const_bytes data) {
    return data.size() >= marker_size && is_restart(load_be<uint16_t>(data.data()));
}

}  // namespace

void bit_reader::start_segment() {
    while (begins_with_restart(input_.peek(marker_size))) input_.skip(marker_size);
    size_ = position_ = 0;
    has_ended_ = has_overrun_ = false;
    refill();
}

void bit_reader::refill() {
    if (has_ended_) {
        has_overrun_ = true;
        position_ = size_ * 8;
        return;
    }
    const size_t used = position_ / 8;
    std::memmove(data_.data(), data_.data() + used, size_ - used);
    size_ -= used;
    position_ %= 8;

    while (!has_ended_ && size_ < chunk_size / 2) unstuff();
    if (has_ended_) std::fill_n(data_.begin() + size_, coded_block_reach, 0);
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
        if (rest.size() < marker_size) break;
        if (rest[1] != stuffed_zero) {
            has_ended_ = true;
            break;
        }
        data_[size_++] = marker_prefix;
        rest = rest.subspan(marker_size);
    }
    input_.skip(piece.size() - rest.size());
}

std::optional<size_t> bit_reader::restart_offset() {
    const size_t unused = size_ - std::min(size_, position_ / 8);
    if (!has_ended_ || unused >= restart_search_size) return std::nullopt;
    const const_bytes ahead = input_.peek(restart_search_size - unused);
    for (size_t offset = 0; offset < ahead.size(); ++offset) {
        if (begins_with_restart(ahead.subspan(offset))) return offset;
    }
    return std::nullopt;
}

bool bit_reader::restart() {
    const std::optional<size_t> offset = restart_offset();
    if (!offset) return false;
    input_.skip(*offset + marker_size);
    start_segment();
    return true;
}

bit_cursor bit_reader::past_end() {
    static constexpr std::array<uint8_t, coded_block_reach + sizeof(size_t)> zeros{};
    return {zeros.data(), 0};
}

bool bit_reader::is_at_marker() const {
    if (!has_ended_ || position_ + 8 <= size_ * 8) return false;
    if (position_ >= size_ * 8) return true;
    const unsigned padding = 0xFFU >> position_ % 8;
    return (data_[size_ - 1] & padding) == padding;
}

}  // namespace qm::jpeg
