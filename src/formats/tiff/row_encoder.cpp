/*
 * Produces the rows of a page from the caller's bitmap, and packs rows with PackBits. `create`
 * opens a source for the image and, if the page has extra samples, another for alpha. `row`
 * fetches from both, lets `samples_of` bring the pixels into the page's sample format, picks out
 * one plane if planes are stored apart, and finally turns the bits round if the fill order asks
 * for it. An empty row means that the caller has no more rows.
 */
#include "formats/tiff/row_encoder.hpp"

#include <algorithm>

#include "formats/tiff/colors.hpp"
#include "image/bits.hpp"
#include "image/pixel_row.hpp"
#include "image/red_blue.hpp"
#include "process/colour/models.hpp"
#include "quillmark/save.h"

namespace qm::tiff {
namespace {

constexpr size_t longest_packet = 128;

size_t run_length(const_bytes rest) {
    const const_bytes window = rest.first(std::min(rest.size(), longest_packet));
    return std::ranges::find_if(window, [&](uint8_t byte) { return byte != rest[0]; }) - window.begin();
}

// Stops before three equal bytes, but keeps a lone pair that other bytes follow: a b b c d gives
// 4, a b b b c gives 1. At least the last byte of a longer window is left to the next packet, so
// the result is at most 127.
size_t literal_length(const_bytes rest) {
    const size_t limit = std::min(rest.size(), longest_packet);
    size_t pair_end = 1;
    do {
        do ++pair_end;
        while (pair_end < limit && rest[pair_end - 1] != rest[pair_end]);
    } while (pair_end + 1 < limit && rest[pair_end] != rest[pair_end + 1]);
    return std::max<size_t>(std::min(pair_end, limit) - 1, 1);
}

}  // namespace

Result<row_encoder::source> row_encoder::open(IO_descriptor& io, const bitmap_header& header, layer which) {
    return source{which, row_size(header), QM_TRY(row_fetch::create(io, header, which))};
}

Result<row_encoder> row_encoder::create(IO_descriptor& io, const TIF_info& page, const bitmap_header& header) {
    row_encoder encoder(io, page, header, QM_TRY(open(io, header, layer::image)));
    if (page.extra_samples > 0)
        encoder.alpha_ = QM_TRY(open(io, DIB_init(header.width, header.height, 8), layer::alpha));
    QM_TRY(encoder.samples_.resize(static_cast<int64_t>(page.row_size())));
    return encoder;
}

Result<const_bytes> row_encoder::fetch(source& from, int32_t y) {
    const bool by_address = IO_raster_get_second_exists(*io_, from.which);
    const auto fetched = by_address ? IO_raster_get_second(*io_, y, from.row_size, from.which) : from.rows.get(y);
    // Running out of rows is no failure here and becomes an empty row, which has to be told apart
    // before the check for errors.
    if (fetched.status().code() == QM_NO_MORE_ROWS) return const_bytes();

    // A callback of the caller's has only answered with its code.
    if (fetched.failed() && mark_.status().ok()) return fail(fetched.status().code(), y);
    return fetched;
}

Result<const_bytes> row_encoder::row(int32_t y, size_t plane) {
    const const_bytes alpha = alpha_ ? QM_TRY(fetch(*alpha_, y)) : const_bytes();
    const const_bytes pixels = QM_TRY(fetch(image_, y));
    if (pixels.empty() || (alpha_ && alpha.empty())) return const_bytes();

    const_bytes samples = samples_of(pixels, alpha);
    if (page_->has_planes()) {
        // May work in place, as `samples` can view this same buffer: the index read is never below
        // x, so no sample is overwritten before it is read.
        for (size_t x = 0; x < page_->width; ++x) samples_[x] = samples[x * page_->samples_per_pixel + plane];
        samples = samples_.span().first(page_->width);
    }
    if (page_->fill_order == QM_FILL_HIGH_BIT_FIRST) return samples;
    // The result goes to the encoder's own buffer because `samples` may still view the fetched
    // pixels.
    std::ranges::transform(samples, samples_.begin(), [](uint8_t byte) { return reversed_bits[byte]; });
    return samples_.span().first(samples.size());
}

const_bytes row_encoder::samples_of(const_bytes pixels, const_bytes alpha) {
    if (depth_ >= 24) {
        encode_colors(pixels, alpha);
    } else if (depth_ == 16) {
        // Moves the significant bits to the top: with 12 of them, 4095 is stored as 65520.
        const int shift = 16 - page_->significant_bits;
        const std::endian order = page_->is_big_endian ? std::endian::big : std::endian::little;
        for (size_t x = 0; x < page_->width; ++x)
            store<uint16_t>(&samples_[x * sizeof(uint16_t)],
                            static_cast<uint16_t>(const_pixel_row<16>(pixels).get(x) << shift), order);
    } else if (page_->inverts_data) {
        std::ranges::transform(pixels.first(samples_.size()), samples_.begin(),
                               [](uint8_t byte) { return static_cast<uint8_t>(~byte); });
    } else {
        // Leaves out whatever the bitmap row holds beyond the page's samples, such as padding.
        return pixels.first(samples_.size());
    }
    return samples_;
}

/// Only CMYK storage holds inks; any other 32-bit image holds blue, green, red and a byte that no page stores.
void row_encoder::encode_colors(const_bytes pixels, const_bytes alpha) {
    const bool wants_inks = page_->photometric == photometric::separated;
    if (depth_ == 24 && !wants_inks && alpha.empty()) return swap_red_blue(pixels.first(samples_.size()), samples_);

    uint8_t* out = samples_.data();
    for (size_t x = 0; x < page_->width; ++x) {
        const uint8_t* pixel = &pixels[x * (depth_ / 8)];
        const color shown = has_inks_ ? color_of_inks(pixel) : color{pixel[0], pixel[1], pixel[2]};
        if (!wants_inks) {
            out = std::ranges::copy(std::array{shown.red, shown.green, shown.blue}, out).out;
        } else if (has_inks_) {
            out = std::copy_n(pixel, sizeof(CMYK_pixel), out);
        } else {
            out = std::ranges::copy(color_RGB_to_CMYK(shown), out).out;
        }
        if (!alpha.empty()) *out++ = alpha[x];
    }
}

void TIF_packbits_encode(const_bytes row, buffered_writer& out, bool low_bit_first) {
    while (!row.empty()) {
        const bool is_run = row.size() > 2 && row[0] == row[1];
        const size_t length = is_run ? run_length(row) : literal_length(row);
        // A run of 3 gives 1 - 3 = -2, stored as 254, and a run of 128 gives 129; a literal of 3
        // gives 2. Neither kind yields 128, which PackBits does not use for data.
        const auto control = static_cast<uint8_t>(is_run ? 1 - length : length - 1);
        // Only the control byte is turned round here. The data is written as it comes, so it must
        // already have the page's bit order, as `row_encoder::row` returns it.
        out.byte(low_bit_first ? reversed_bits[control] : control);
        out.write(row.first(is_run ? 1 : length));
        row = row.subspan(length);
    }
}

}  // namespace qm::tiff
