// The lines of formats that store them plainly or as runs of bytes, where a run may go on into the next line.
#pragma once

#include "core/bytes.hpp"
#include "io/buffered.hpp"

namespace qm {

struct byte_run {
    size_t count = 0;
    uint8_t value = 0;
};

/// Whether any byte of a word is 0.
constexpr bool has_zero_byte(uint64_t word) {
    constexpr uint64_t ones = 0x0101'0101'0101'0101;
    return ((word - ones) & ~word & (ones * 0x80)) != 0;
}

/// How many bytes at the front of `data` lie in whole words of eight that `is_plain(word)` finds free of codes. Coded
/// lines that are mostly bytes standing for themselves go by words, not by calls of their parser for each byte.
template <class IsPlain>
size_t leading_plain_words(const_bytes data, IsPlain is_plain) {
    size_t count = 0;
    while (count + sizeof(uint64_t) <= data.size() && is_plain(load_le<uint64_t>(&data[count]))) {
        count += sizeof(uint64_t);
    }
    return count;
}

/// `Parse` takes one code off the front of data that are not empty, and gives a count of 0 for one that is cut short. A
/// code is at most one byte longer than twice its count. `Literals`, where given, counts bytes at the front of data
/// that stand for themselves; it may stop short of the first code.
template <byte_run (*Parse)(const_bytes& data), size_t (*Literals)(const_bytes data) = nullptr>
class line_reader {
public:
    /// `size` is above 0.
    line_reader(buffered_reader& in, uint64_t size, bool is_coded) : in_(in), size_(size), is_coded_(is_coded) {}

    /// Good until the next. Coded data that have ended give an empty line; plain ones fail.
    Result<const_bytes> next() {
        if (!is_coded_) {
            const const_bytes line = size_ <= max_block_size ? in_.take(static_cast<size_t>(size_)) : const_bytes();
            if (line.empty()) return fail(QM_ERR_PIXELS_READ, size_);
            return line;
        }
        if (line_.empty()) QM_TRY(line_.resize(static_cast<int64_t>(size_)));
        return decode(line_) ? const_bytes(line_) : const_bytes();
    }

private:
    static void pour(byte_run& run, bytes& room) {
        const size_t count = std::min(run.count, room.size());
        std::fill_n(room.data(), count, run.value);
        room = room.subspan(count);
        run.count -= count;
    }

    bool decode(bytes room) {
        const const_bytes at_hand = in_.window(2 * room.size() + 1);
        const_bytes data = at_hand;
        pour(carried_, room);
        while (!room.empty() && !data.empty()) {
            if constexpr (Literals != nullptr) {
                const size_t count = Literals(data.first(std::min(data.size(), room.size())));
                std::copy_n(data.data(), count, room.data());
                data = data.subspan(count);
                room = room.subspan(count);
                if (room.empty() || data.empty()) break;
            }
            byte_run run = Parse(data);
            if (run.count == 1) {
                room.front() = run.value;
                room = room.subspan(1);
            } else {
                if (run.count == 0) break;
                pour(run, room);
                carried_ = run;
            }
        }
        in_.skip(std::ssize(at_hand) - std::ssize(data));
        return room.empty();
    }

    buffered_reader& in_;
    uint64_t size_;
    bool is_coded_;
    byte_run carried_;
    buffer<uint8_t> line_;
};

/// How many bytes at the front of `data`, which is not empty, are alike; `most` at most.
inline size_t leading_run(const_bytes data, size_t most) {
    const size_t end = std::min(data.size(), most);
    size_t count = 1;
    while (count < end && data[count] == data[0]) ++count;
    return count;
}

}  // namespace qm
