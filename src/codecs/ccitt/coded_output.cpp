/*
 * Collects coded bits in a growing buffer and writes its complete bytes in chunks, with segment
 * framing if there is a segment. A coder calls make_room() before it writes through bits(), and
 * finish() once at the end.
 */
#include "codecs/ccitt/coded_output.hpp"

#include <cstring>

#include "image/bits.hpp"
#include "io/stream.hpp"

namespace qm::ccitt {

Status coded_output::write_chunk(bytes chunk, bool is_last) {
    if (fill_order_ == QM_FILL_LOW_BIT_FIRST) reverse_bits_of_each(chunk);
    if (segment_) QM_TRY(segment_->begin_chunk(io_, chunk.size(), is_last));
    if (!chunk.empty()) QM_TRY(write_exactly(io_, chunk, QM_ERR_PIXELS_WRITE, count_order::asked_first));
    return segment_ && is_last ? ioca::segment_writer::end(io_) : Status();
}

Status coded_output::write_full_chunks() {
    const size_t chunk = segment_ ? ioca::segment_writer::max_chunk : bare_chunk;
    bytes waiting = storage_.span().first(complete_bytes());
    if (waiting.size() < chunk) return {};

    for (; waiting.size() >= chunk; waiting = waiting.subspan(chunk)) QM_TRY(write_chunk(waiting.first(chunk), false));
    std::memmove(storage_.data(), waiting.data(), waiting.size());
    // The byte being filled need not be moved, since the writer holds its bits and stores them
    // again with the next code.
    bits_.move_to(storage_.data() + waiting.size());
    return {};
}

Status coded_output::make_room(uint64_t size) {
    QM_TRY(write_full_chunks());
    const size_t used = complete_bytes();
    // The overhang is needed because even a short code stores a whole size_t.
    const uint64_t needed = used + size + bit_writer::overhang;
    if (needed <= storage_.size()) return {};

    QM_TRY(storage_.resize(static_cast<int64_t>(needed * 2)));
    bits_.move_to(storage_.data() + used);
    return {};
}

Status coded_output::finish() {
    // This also writes out full chunks, so what is left, with the padded byte, fits into one last
    // chunk.
    QM_TRY(make_room(1));
    bits_.pad_to_byte_boundary();
    return write_chunk(storage_.span().first(complete_bytes()), true);
}

}  // namespace qm::ccitt
