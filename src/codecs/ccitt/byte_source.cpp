/*
 * Passes blocks through when the high bit comes first; otherwise copies up to 2048 bytes at a time
 * into its own buffer and reverses them there, leaving the source's memory unchanged.
 */
#include "codecs/ccitt/byte_source.hpp"

#include <algorithm>

#include "image/bits.hpp"

namespace qm::ccitt {

const_bytes ordered_source::next() {
    if (fill_order_ == QM_FILL_HIGH_BIT_FIRST) return stored_.next();

    if (waiting_.empty()) waiting_ = stored_.next();
    const bytes part = bytes(reversed_).first(std::min(waiting_.size(), reversed_.size()));
    std::ranges::copy(waiting_.first(part.size()), part.begin());
    waiting_ = waiting_.subspan(part.size());
    reverse_bits_of_each(part);
    return part;
}

}  // namespace qm::ccitt
