/*
 * Moves gathered entropy-coded bytes to the output, adding a zero after each 0xFF so that no
 * decoder takes it for a marker.
 */
#include "codecs/jpeg/symbol_sink.hpp"

#include "codecs/jpeg/markers.hpp"

namespace qm::jpeg {

void JPG_bit_writer::JPG_bits_flush() {
    for (const_bytes rest(data_.data(), appender_.next()); !rest.empty();) {
        const auto* prefix = static_cast<const uint8_t*>(std::memchr(rest.data(), marker_prefix, rest.size()));
        const size_t size = prefix ? prefix + 1 - rest.data() : rest.size();
        output_.write(rest.first(size));
        if (prefix) output_.byte(stuffed_zero);
        rest = rest.subspan(size);
    }
    // Bits short of a whole byte stay in the appender and lead the next chunk.
    appender_.move_to(data_.data());
}

Status JPG_bit_writer::finish() {
    code_unit([](bit_appender& out) {
        // With 3 bits held, this adds 0x1F as 5 bits.
        if (out.held() != 0) out.bits(0xFF >> out.held(), 8 - out.held());
    });
    JPG_bits_flush();
    return output_.flush();
}

}  // namespace qm::jpeg
