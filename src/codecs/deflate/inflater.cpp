// Decoding goes in steps (a block header, some stored bytes, a stretch of symbols) that check no single access: the
// input is topped up before each step and has zeros behind it, and the window has room behind its limit. A step that
// turns out to have eaten into the zeros is undone.
#include "codecs/deflate/inflater.hpp"

namespace qm::deflate {
namespace {

constexpr size_t input_capacity = 65536;

/// More than the longest block header takes.
constexpr ptrdiff_t input_reserve = 1024;

/// More than one turn of the symbol loop takes or loads.
constexpr ptrdiff_t symbol_reserve = 32;

constexpr size_t window_limit = 4 * window_size;
constexpr size_t copy_step = 16;
constexpr size_t window_reserve = longest_match + 3 * copy_step;

constexpr uint32_t longest_length_bits = longest_code + 5;
constexpr uint32_t longest_distance_bits = longest_code + 13;

/// May write up to two steps beyond the match.
void copy_match(uint8_t* target, size_t distance, size_t length) {
    const uint8_t* source = target - distance;
    const uint8_t* const end = target + length;
    // Each step here lays down one period of the pattern, which doubles the distance it can be copied from.
    for (; distance < copy_step; distance *= 2) {
        std::memmove(target, source, copy_step);
        target += distance;
        if (target >= end) return;
    }
    do {
        std::memcpy(target, source, copy_step);
        source += copy_step;
        target += copy_step;
    } while (target < end);
}

void put_literals(decode_entry entry, bit_reader& reader, uint8_t*& output) {
    store_le<uint32_t>(output, entry.literals());
    output += entry.literal_count();
    reader.skip(entry.total_bits());
}

/// Takes a length or a distance. The reader holds its code; a 32-bit one may lack some of the extra bits.
uint32_t take_value(decode_entry entry, bit_reader& reader) {
    if (bit_reader::refilled_bits < longest_distance_bits && entry.total_bits() > reader.count) {
        const uint32_t low_bits = reader.read(longest_code);
        return entry.value_in(low_bits | reader.read(entry.total_bits() - longest_code) << longest_code);
    }
    const uint32_t value = entry.value_in(static_cast<uint32_t>(reader.bits));
    reader.skip(entry.total_bits());
    return value;
}

}  // namespace

Result<inflater> inflater::create(source input) {
    auto input_bytes = QM_TRY(buffer<uint8_t>::create(input_capacity + input_reserve));
    auto window = QM_TRY(buffer<uint8_t>::create(window_limit + window_reserve));
    return inflater(std::move(input), std::move(input_bytes), std::move(window));
}

inflater::inflater(source input, buffer<uint8_t> input_bytes, buffer<uint8_t> window)
    : source_(std::move(input)),
      input_(std::move(input_bytes)),
      input_end_(input_.data()),
      reader_{input_.data()},
      window_(std::move(window)),
      unread_(window_.data()),
      decoded_end_(window_.data()) {}

Status inflater::read(bytes target) {
    while (!target.empty()) {
        if (unread_ == decoded_end_) {
            if (stage_ == stage::stopped) return fail(stop_reason_);
            fill();
        }
        const size_t count = std::min<size_t>(target.size(), decoded_end_ - unread_);
        std::memcpy(target.data(), unread_, count);
        unread_ += count;
        target = target.subspan(count);
    }
    return {};
}

Result<const_bytes> inflater::take(size_t count, bytes spare) {
    // Only an empty window moves, so what it holds stays where it is until the next call.
    if (unread_ == decoded_end_ && stage_ != stage::stopped) fill();
    if (const std::optional<const_bytes> decoded = take_decoded(count)) return *decoded;
    QM_TRY(read(spare.first(count)));
    return const_bytes(spare.first(count));
}

std::optional<const_bytes> inflater::take_decoded(size_t count) {
    if (static_cast<size_t>(decoded_end_ - unread_) < count) return std::nullopt;
    const const_bytes decoded(unread_, count);
    unread_ += count;
    return decoded;
}

void inflater::fill() {
    slide_window();
    while (stage_ != stage::stopped && decoded_end_ < window_.data() + window_limit) {
        top_up_input();
        uint8_t* const decoded_before = decoded_end_;
        switch (stage_) {
            case stage::stored_block: copy_stored_bytes(); break;
            case stage::coded_block: decode_symbols(); break;
            default: read_block_header(); break;
        }
        if (reader_.position() > input_end_) {
            decoded_end_ = decoded_before;
            stop(QM_ERR_INTERNAL);
        }
    }
}

void inflater::slide_window() {
    if (decoded_end_ <= window_.data() + window_size) return;
    std::memmove(window_.data(), decoded_end_ - window_size, window_size);
    unread_ = decoded_end_ = window_.data() + window_size;
}

void inflater::top_up_input() {
    if (is_source_dry_ || input_end_ - reader_.next >= input_reserve) return;

    // The bytes that the reader holds are kept too, because a stored block goes back to them.
    const size_t kept = input_end_ - reader_.position();
    std::memmove(input_.data(), reader_.position(), kept);
    reader_.next = input_.data() + reader_.count / 8;

    const size_t filled = kept + source_(input_.span().subspan(kept, input_capacity - kept));
    std::memset(input_.data() + filled, 0, input_reserve);
    input_end_ = input_.data() + filled;
    is_source_dry_ = filled < input_capacity;
}

void inflater::stop(int32_t reason) {
    stage_ = stage::stopped;
    stop_reason_ = reason;
}

void inflater::read_block_header() {
    // The stream is over, and whoever reads on asks for more than it holds.
    if (is_final_block_) return stop(QM_ERR_INTERNAL);
    is_final_block_ = reader_.read(final_flag_bits) != 0;
    stage_ = stage::coded_block;
    switch (static_cast<block_type>(reader_.read(block_type_bits))) {
        case block_type::stored: return read_stored_header();
        case block_type::fixed:
            if (!has_fixed_codes_) use_codes(fixed_code_lengths.literals, fixed_code_lengths.distances);
            has_fixed_codes_ = true;
            return;
        case block_type::dynamic:
            has_fixed_codes_ = false;
            if (!read_dynamic_header()) stop(QM_ERR_INTERNAL);
            return;
        case block_type::reserved: return stop(QM_ERR_INTERNAL);
    }
}

void inflater::read_stored_header() {
    reader_.align();
    const uint32_t length = reader_.read(stored_length_bits);
    if ((length ^ reader_.read(stored_length_bits)) != UINT16_MAX) return stop(QM_ERR_COMPRESSION);
    reader_.align();
    stored_bytes_left_ = length;
    stage_ = length > 0 ? stage::stored_block : stage::between_blocks;
}

bool inflater::read_dynamic_header() {
    const uint32_t literal_count = read_value(literal_count_field);
    const uint32_t distance_count = read_value(distance_count_field);

    std::array<uint8_t, literal_symbols + distance_symbols> room;
    const bytes lengths = bytes(room).first(literal_count + distance_count);
    if (!read_code_lengths(lengths)) return false;
    use_codes(lengths.first(literal_count), lengths.last(distance_count));
    return true;
}

bool inflater::read_code_lengths(bytes lengths) {
    std::array<uint8_t, header_symbols> header_lengths{};
    for (const uint8_t symbol : const_bytes(header_symbol_order).first(read_value(header_count_field))) {
        header_lengths[symbol] = static_cast<uint8_t>(reader_.read(header_length_bits));
    }
    decode_table<alphabet::header> table;
    table.build(header_lengths);

    // A local copy stays in registers; the member could be changed by any length that is stored. One refill holds a
    // code and its extra bits.
    static_assert(longest_header_code + header_range(many_zeros_symbol).extra_bits <= bit_reader::refilled_bits);
    bit_reader reader = reader_;
    size_t done = 0;
    while (done < lengths.size()) {
        reader.refill();
        const decode_entry entry = table.find(reader.bits);
        if (!entry.has_literals()) break;
        reader.skip(entry.total_bits());
        // Every header symbol is a literal of its alphabet.
        const uint32_t symbol = entry.literals() & 0xFF;
        if (symbol < repeat_symbol) {
            lengths[done++] = static_cast<uint8_t>(symbol);
            continue;
        }
        const value_range range = header_range(symbol);
        const uint32_t count = range.base + reader.take(range.extra_bits);
        if ((symbol == repeat_symbol && done == 0) || count > lengths.size() - done) break;
        std::fill_n(&lengths[done], count, symbol == repeat_symbol ? lengths[done - 1] : uint8_t{0});
        done += count;
    }
    reader_ = reader;
    return done == lengths.size();
}

void inflater::use_codes(const_bytes literal_lengths, const_bytes distance_lengths) {
    literals_.build(literal_lengths);
    distances_.build(distance_lengths);
}

void inflater::copy_stored_bytes() {
    const size_t at_hand = std::min(input_end_ - reader_.next, window_.data() + window_limit - decoded_end_);
    const size_t count = std::min(stored_bytes_left_, at_hand);
    if (count == 0) return stop(QM_ERR_INTERNAL);
    std::memcpy(decoded_end_, reader_.next, count);
    decoded_end_ += count;
    reader_.next += count;
    stored_bytes_left_ -= count;
    if (stored_bytes_left_ == 0) stage_ = stage::between_blocks;
}

void inflater::decode_symbols() {
    using table = decltype(literals_);
    if (literals_.index_bits() == table::most_index_bits) return decode_symbols_in<table::most_index_bits>();
    decode_symbols_in<table::narrow_literal_index_bits>();
}

/// Within the last bytes of the input it takes one turn at a time.
template <uint32_t LiteralIndexBits>
void inflater::decode_symbols_in() {
    constexpr uint32_t lookups_per_refill = bit_reader::refilled_bits / LiteralIndexBits;
    constexpr bool match_fits_refill = longest_length_bits + longest_distance_bits <= bit_reader::refilled_bits;

    // Local copies stay in registers; the members could be changed by any byte that is written.
    bit_reader reader = reader_;
    uint8_t* output = decoded_end_;
    const uint8_t* const window = window_.data();
    const uint8_t* const input_limit = input_end_ - std::min(symbol_reserve, input_end_ - input_.data());

    reader.refill();
    decode_entry entry = literals_.find_in<LiteralIndexBits>(reader.bits);
    do {
        if (entry.has_literals()) {
            // The bits of the look-up that follows the last literal must be there too.
            for (uint32_t i = 1; i < lookups_per_refill && entry.has_literals(); ++i) {
                put_literals(entry, reader, output);
                entry = literals_.find_in<LiteralIndexBits>(reader.bits);
            }
            reader.refill();
            if (entry.has_literals()) continue;
        }
        if (entry.is(decode_entry::unknown | decode_entry::block_end)) [[unlikely]] {
            if (entry.is(decode_entry::unknown)) entry = literals_.find_long(reader.bits);
            if (entry.has_literals()) {
                put_literals(entry, reader, output);
                reader.refill();
                entry = literals_.find_in<LiteralIndexBits>(reader.bits);
                continue;
            }
            if (entry.is(decode_entry::unknown | decode_entry::block_end)) {
                reader.skip(entry.total_bits());
                stage_ = stage::between_blocks;
                if (entry.is(decode_entry::unknown)) stop(QM_ERR_INTERNAL);
                break;
            }
        }

        const uint32_t length = take_value(entry, reader);
        if constexpr (!match_fits_refill) reader.refill();
        entry = distances_.find(reader.bits);
        if (entry.is(decode_entry::unknown)) [[unlikely]] {
            entry = distances_.find_long(reader.bits);
        }
        const uint32_t distance = take_value(entry, reader);
        // An invalid code has the distance 0, which wraps here.
        if (distance - 1 >= static_cast<size_t>(output - window)) [[unlikely]] {
            stop(QM_ERR_INTERNAL);
            break;
        }
        reader.refill();
        entry = literals_.find_in<LiteralIndexBits>(reader.bits);
        copy_match(output, distance, length);
        output += length;
    } while (output < window + window_limit && reader.next < input_limit);

    reader_ = reader;
    decoded_end_ = output;
}

}  // namespace qm::deflate
