#include "formats/pcx/change_lines.hpp"

#include <array>

#include "formats/pcx/layout.hpp"

namespace qm {
namespace {

/// Where the pixels of a byte change, counted from its left edge, when the pixel before it is 1. Columns past `count`
/// are 0, so that all eight can be written at once, whatever the byte.
struct byte_changes {
    std::array<int32_t, 8> columns{};
    int32_t count = 0;
};

constexpr std::array<byte_changes, 256> changes_after_one = [] {
    std::array<byte_changes, 256> table{};
    for (uint32_t value = 0; value < table.size(); ++value) {
        const uint32_t edges = value ^ ((value >> 1) | 0x80);
        for (int32_t column = 0; column < 8; ++column) {
            if (edges & (0x80 >> column)) table[value].columns[table[value].count++] = column;
        }
    }
    return table;
}();

constexpr bool is_uniform(uint8_t value) { return value == 0 || value == UINT8_MAX; }

/// Writes the changes of the bytes of a line, from its left edge on.
class change_writer {
public:
    explicit change_writer(int32_t* changes) : next_(changes) {}

    /// Never more changes than pixels, so the eight written for a byte stay below its last column.
    void put(uint8_t value, size_t count) {
        put_one(value, column_);
        // Behind the first byte of a run, one of all 0s or all 1s changes nothing.
        if (count > 1 && !is_uniform(value)) {
            for (size_t i = 1; i < count; ++i) put_one(value, column_ + static_cast<int32_t>(8 * i));
        }
        column_ += static_cast<int32_t>(8 * count);
    }

    int32_t* end() const { return next_; }

private:
    void put_one(uint8_t value, int32_t column) {
        const byte_changes& found = changes_after_one[value ^ inverse_];
        // Read whole before the writes, which could otherwise alias it, so that the eight go as one.
        const std::array<int32_t, 8> columns = found.columns;
        for (size_t i = 0; i < columns.size(); ++i) next_[i] = column + columns[i];
        next_ += found.count;
        // A byte that follows a 0 has the changes of its inverse.
        inverse_ = static_cast<uint8_t>((value & 1) - 1);
    }

    int32_t* next_;
    int32_t column_ = 0;
    uint8_t inverse_ = 0;
};

}  // namespace

Result<pcx_change_reader> pcx_change_reader::create(buffered_reader& in, size_t line_size, int32_t width) {
    pcx_change_reader reader(in, line_size, width);
    // A change for each pixel of the line, and one where a line narrower than the row ends in 1s.
    QM_TRY(reader.changes_.resize(8 * static_cast<int64_t>(line_size) + 1));
    return reader;
}

std::optional<change_list> pcx_change_reader::next() {
    size_t room = line_size_;
    change_writer out(changes_.data());
    const size_t poured = std::min(carried_.count, room);
    if (poured > 0) out.put(carried_.value, poured);
    carried_.count -= poured;
    room -= poured;

    // As when the line is decoded into bytes, a code is at most two bytes for one byte of the line or more.
    const const_bytes at_hand = in_.window(2 * room + 1);
    const uint8_t* data = at_hand.data();
    const uint8_t* const data_end = data + at_hand.size();
    byte_run carried = carried_;
    const auto take = [&](uint8_t value, size_t count) {
        const size_t fits = std::min(count, room);
        out.put(value, fits);
        room -= fits;
        carried = {count - fits, value};
    };
    // Where the second byte of a code is sure to be there, codes are told apart by arithmetic: whether a byte is a
    // count or a pixel value follows no pattern in dense rows, and would be mispredicted as a branch. The mark alone
    // would be a run of nothing, and stands for itself.
    while (room > 0 && data_end - data >= 2) {
        const uint8_t code = data[0];
        const size_t is_run = code > pcx_run_mark ? 1 : 0;
        const uint8_t value = data[is_run];
        data += 1 + is_run;
        take(value, 1 + (((code & pcx_longest_run) - size_t{1}) & (0 - is_run)));
    }
    // A count as the last byte has lost its value.
    if (room > 0 && data < data_end && *data <= pcx_run_mark) take(*data++, 1);
    carried_ = carried;
    in_.skip(data - at_hand.data());
    if (room > 0) return std::nullopt;

    // What the line holds past the row is not shown, and what it lacks is 0.
    const auto line_bits = static_cast<int32_t>(8 * line_size_);
    int32_t* end = out.end();
    if (line_bits < width_) {
        if ((end - changes_.data()) % 2 == 0) *end++ = line_bits;
    } else {
        while (end > changes_.data() && end[-1] >= width_) --end;
    }
    return change_list(changes_.data(), end);
}

}  // namespace qm
