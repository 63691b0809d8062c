// Where runs and literals begin and end is fixed, so that the same image always gives the same file.
#include "formats/bmp/run_length.hpp"

namespace qm {
namespace {

constexpr size_t longest = UINT8_MAX;

/// The length of the run at the start of `pixels`, whose values repeat after `period`.
size_t run_length(const_bytes pixels, size_t period) {
    const size_t limit = std::min(pixels.size(), longest);
    size_t length = std::min(period, limit);
    while (length < limit && pixels[length] == pixels[length - period]) ++length;
    return length;
}

size_t skip_unrepeated(const_bytes pixels, size_t end, size_t period) {
    const size_t limit = std::min(pixels.size(), longest);
    while (end < limit && pixels[end] != pixels[end - period]) ++end;
    return end;
}

/// A literal goes on over two equal bytes and stops within three. It never leaves a single byte behind.
size_t literal8_length(const_bytes pixels) {
    const size_t count = pixels.size();
    for (size_t end = 1;; ++end) {
        end = skip_unrepeated(pixels, end, 1);
        if (end == count || end == longest) return end;
        if (end == count - 1) return count;
        const bool starts_run = pixels[end] == pixels[end + 1];
        if (end == longest - 1) return starts_run ? end : longest;
        if (starts_run) return end;
    }
}

/// The same for alternating pixels. What lies past the row counts as 0.
size_t literal4_length(const_bytes pixels) {
    const size_t count = pixels.size();
    for (size_t end = 2;;) {
        end = skip_unrepeated(pixels, end, 2);
        const bool stops = end >= longest - 2 || end == count || pixels[end] == (end + 2 < count ? pixels[end + 2] : 0);
        if (!stops) ++end;
        if (end + 2 == count && count <= longest) return count;
        if (stops) return end;
    }
}

uint8_t pair_at(const_bytes pixels, size_t x) {
    return static_cast<uint8_t>(pixels[x] << 4 | (x + 1 < pixels.size() ? pixels[x + 1] : 0));
}

void put_pair(buffered_writer& out, size_t first, size_t second) {
    out.byte(static_cast<uint8_t>(first));
    out.byte(static_cast<uint8_t>(second));
}

}  // namespace

void BMP_rle8_row_encode(const_bytes pixels, buffered_writer& out) {
    while (!pixels.empty()) {
        const bool is_literal = pixels.size() > 3 && pixels[0] != pixels[1] && pixels[1] != pixels[2];
        const size_t length = is_literal ? literal8_length(pixels) : run_length(pixels, 1);
        if (is_literal) {
            put_pair(out, 0, length);
            out.write(pixels.first(length));
            out.fill(length % 2);
        } else {
            put_pair(out, length, pixels[0]);
        }
        pixels = pixels.subspan(length);
    }
}

void BMP_rle4_row_encode(const_bytes pixels, buffered_writer& out) {
    while (!pixels.empty()) {
        const bool is_literal = pixels.size() > 3 && pixels[0] != pixels[2] && pixels[1] != pixels[3];
        const size_t length = is_literal ? literal4_length(pixels) : run_length(pixels, 2);
        if (is_literal) {
            put_pair(out, 0, length);
            for (size_t x = 0; x < length; x += 2) out.byte(pair_at(pixels.first(length), x));
            out.fill((length + 1) / 2 % 2);
        } else {
            put_pair(out, length, pair_at(pixels, 0));
        }
        pixels = pixels.subspan(length);
    }
}

}  // namespace qm
