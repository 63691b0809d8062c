/*
 * Turns bytes into hexadecimal or base-85 text and breaks the line once 60 characters have been
 * counted. add() can be called repeatedly, since the line count and, for base 85, up to three
 * leftover bytes stay in the encoder. finish() must come last: it encodes the leftover bytes,
 * writes the end mark and flushes.
 */
#include "formats/eps/text_coders.hpp"

namespace qm {
namespace {

constexpr size_t line_length = 60;
constexpr char hex_digits[] = "0123456789ABCDEF";

}  // namespace

Status hex_encoder::add(const_bytes data) {
    for (const uint8_t value : data) {
        out_.byte(hex_digits[value >> 4]);
        out_.byte(hex_digits[value & 15]);
        line_ += 2;
        if (line_ >= line_length) {
            out_.text("\r\n");
            line_ = 0;
        }
    }
    return out_.status();
}

Status hex_encoder::finish() {
    out_.text(">\r");
    return out_.flush();
}

void ascii85_encoder::write_group(uint32_t value, size_t digits) {
    char group[5];
    for (size_t i = 5; i-- > 0; value /= 85) group[i] = static_cast<char>('!' + value % 85);
    out_.text({group, digits});
}

Status ascii85_encoder::add(const_bytes data) {
    for (const uint8_t value : data) {
        waiting_[waiting_count_++] = value;
        if (waiting_count_ < sizeof waiting_) continue;
        waiting_count_ = 0;
        const uint32_t group = load_be<uint32_t>(waiting_);
        if (group == 0) {
            out_.byte('z');
            line_ += 1;
        } else {
            write_group(group, 5);
            line_ += 5;
        }
        if (line_ >= line_length) {
            out_.byte('\r');
            line_ = 0;
        }
    }
    return out_.status();
}

Status ascii85_encoder::finish() {
    if (waiting_count_ > 0) {
        std::fill(std::begin(waiting_) + waiting_count_, std::end(waiting_), 0);
        // A short group gets one digit more than it has bytes: a lone 0x4D is padded to 0x4D000000
        // and gives the digits 24 and 63. Zeros are not shortened to "z" here, which stands for
        // four whole bytes.
        write_group(load_be<uint32_t>(waiting_), waiting_count_ + 1);
        waiting_count_ = 0;
    }
    out_.text("~>\r");
    return out_.flush();
}

}  // namespace qm
