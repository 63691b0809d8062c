/*
 * Converts a row of a page's stored samples into a bitmap row and, where there is alpha, an alpha
 * row. `create` weighs the photometric value, the sample widths and the bitmap's depth once and
 * settles on one member function as the rule; `deliver` runs it for a row, divides premultiplied
 * colours by their alpha and hands the results on. Both rows live in buffers that the next row
 * overwrites. The range of grey is shared through the page: `measure` widens it, and `narrow_gray`
 * takes its upper end as white.
 */
#include "formats/tiff/row_converter.hpp"

#include <algorithm>
#include <numeric>

#include "formats/tiff/colors.hpp"
#include "image/pixel_row.hpp"
#include "image/red_blue.hpp"

namespace qm::tiff {
namespace {

constexpr size_t rgb_samples = 3;
constexpr size_t ink_samples = 4;
// With up to 7 bits skipped in the first byte, a sample this wide fills at most 24 bits of the
// 32-bit window in `sample`.
constexpr int widest_sample = 16;
constexpr uint16_t associated_alpha = 1;
constexpr uint16_t signed_integers = 2;

// Holds for fewer than 32 bits: 4 gives 15 and 12 gives 4095.
constexpr uint32_t largest_value(int bits) { return (1U << bits) - 1; }

bool all_samples_have(const TIF_info& page, uint16_t bits) {
    return std::ranges::count(page.sample_bits(), bits) == page.samples_per_pixel;
}

Status refuse_samples(const TIF_info& page, std::source_location where = std::source_location::current()) {
    return fail(QM_ERR_TIFF_BITS_PER_SAMPLE, page.bits_per_sample[0], page.samples_per_pixel, nullptr, where);
}

color color_of_rgb(const uint8_t* rgb) { return {.blue = rgb[2], .green = rgb[1], .red = rgb[0]}; }

}  // namespace

// The converter keeps a pointer to the page and writes the measured range to it, so the page must
// outlive the converter.
Result<row_converter> row_converter::create(TIF_info& page, const page_headers& headers) {
    row_converter converter(page);
    converter.depth_ = headers.image.bits;
    converter.has_signed_wide_gray_ = photometric::is_gray(page.photometric) &&
                                      page.bits_per_sample[0] > max_indexed_bits &&
                                      page.tags.number(tag::sample_format) == signed_integers;
    converter.rule_ = QM_TRY(converter.choose_rule());
    QM_TRY(converter.image_row_.resize(static_cast<int64_t>(row_size(headers.image))));
    // An alpha row left empty is the sign for the rules and for `deliver` that there is no alpha
    // to fill or hand on.
    if (headers.alpha.bits != 0) QM_TRY(converter.alpha_row_.resize(static_cast<int64_t>(row_size(headers.alpha))));
    // `divide_by_alpha` walks the image row as three-byte colours with one alpha byte each, so it
    // may run for these two depths only.
    converter.is_premultiplied_ =
        headers.image.bits == 24 && headers.alpha.bits == 8 && page.tags.number(tag::extra_samples) == associated_alpha;
    return converter;
}

Result<row_converter::rule> row_converter::choose_rule() const {
    const TIF_info& page = *page_;
    switch (page.photometric) {
        case photometric::white_is_zero:
        case photometric::black_is_zero:
        case photometric::palette: return choose_indexed_rule();
        case photometric::rgb: return choose_rgb_rule();
        case photometric::separated:
            if (page.samples_per_pixel < ink_samples || !all_samples_have(page, 8)) return refuse_samples(page);
            // A 32-bit bitmap keeps the inks themselves; for any other depth they are turned into
            // colours.
            return depth_ == 32 ? &row_converter::copy_inks : &row_converter::convert_bytes<color_of_inks>;
        case photometric::cielab:
            if (page.samples_per_pixel < rgb_samples || !all_samples_have(page, 8)) return refuse_samples(page);
            return &row_converter::convert_bytes<color_of_lab>;
        default: return fail(QM_ERR_TIFF_PHOTOMETRIC, page.photometric);
    }
}

Result<row_converter::rule> row_converter::choose_indexed_rule() const {
    const TIF_info& page = *page_;
    const auto [narrowest, widest] = std::ranges::minmax(page.sample_bits());
    // Extra samples are checked too: an alpha of 0 bits would make `unpack_indices` divide by
    // zero.
    if (narrowest == 0 || widest > widest_sample) return refuse_samples(page);

    const int bits = page.bits_per_sample[0];
    // Bytes can be copied only if a pixel is nothing but its index and is as wide as in the
    // bitmap. Grey of 2 bits for a 4-bit bitmap, or 4 bits of grey beside 4 of alpha, has to be
    // unpacked pixel by pixel.
    if (bits <= max_indexed_bits)
        return page.pixel_bits == bits && bits == depth_ ? &row_converter::copy_indices
                                                         : &row_converter::unpack_indices;
    if (bits != 12 && bits != 16) return refuse_samples(page);
    return depth_ == 16 ? &row_converter::widen_gray : &row_converter::narrow_gray;
}

Result<row_converter::rule> row_converter::choose_rgb_rule() const {
    const TIF_info& page = *page_;
    const size_t samples = page.samples_per_pixel;
    if (samples < rgb_samples || std::ranges::min(page.sample_bits()) == 0) return refuse_samples(page);

    const size_t extra = samples - rgb_samples;
    if (all_samples_have(page, 8) && extra == 0) return &row_converter::reverse_rgb;
    if (all_samples_have(page, 8) && extra <= 2) return &row_converter::convert_bytes<color_of_rgb>;
    if ((all_samples_have(page, 12) && extra == 0) || (all_samples_have(page, 16) && extra <= 1))
        return &row_converter::narrow_rgb;
    // Takes pixels of 16 bits in all, such as fields of 5, 6 and 5 bits or four fields of 4.
    if (page.pixel_bits == 16 && std::ranges::max(page.sample_bits()) <= 8) return &row_converter::split_rgb_fields;
    return refuse_samples(page);
}

Status row_converter::deliver(IO_descriptor& io, int32_t y, const_bytes samples) {
    // The rule comes first because it fills the alpha row that the division reads. For
    // premultiplied pages `pixels` views the image row, so the colours divided in place are the
    // ones handed on.
    const const_bytes pixels = (this->*rule_)(samples);
    if (is_premultiplied_) divide_by_alpha();
    if (!alpha_row_.empty()) QM_TRY(IO_alpha_raster_set(io, y, alpha_row_));
    return IO_raster_set(io, y, pixels);
}

/// Samples of 16 bits have the file's byte order; all others are packed from the most significant bit down.
uint32_t row_converter::sample(const_bytes samples, size_t x, size_t index) const {
    const int bits = page_->bits_per_sample[index];
    // The samples of earlier pixels and the earlier samples of this one come before it. The second
    // pixel of 12-bit grey starts at bit 12, which is byte 1 with 4 bits to skip.
    const uint64_t first_bit =
        uint64_t{x} * page_->pixel_bits + std::reduce(page_->bits_per_sample, page_->bits_per_sample + index, 0U);
    const auto first_byte = static_cast<size_t>(first_bit / 8);
    const int skipped = static_cast<int>(first_bit % 8);
    if (bits == 16 && skipped == 0)
        return load<uint16_t>(&samples[first_byte], page_->is_big_endian ? std::endian::big : std::endian::little);

    uint32_t window = 0;
    int held = 0;
    // Gathers whole bytes until the sample is covered; the shift then drops the bits behind it and
    // the mask those before it. That 12-bit sample takes bytes 1 and 2, so 16 bits are held and
    // the shift is 16 - 4 - 12 = 0.
    for (size_t i = first_byte; held < skipped + bits; ++i, held += 8) window = window << 8 | samples[i];
    return (window >> (held - skipped - bits)) & largest_value(bits);
}

/// Signed samples of 8 bits or fewer are taken as stored: pages that hold plain bytes under the signed tag are common,
/// and read as signed, the marks and text that a page draws at the byte 255 would sink into black.
uint32_t row_converter::gray_sample(const_bytes samples, size_t x) const {
    const uint32_t stored = sample(samples, x, 0);
    // The top bit is the sign: a signed 16-bit 0x8000 is replaced by 0, while 0x7FFF stays. This
    // happens before any inversion.
    const bool is_negative = has_signed_wide_gray_ && (stored >> (page_->bits_per_sample[0] - 1)) != 0;
    const uint32_t value = is_negative ? 0 : stored;
    return page_->photometric == photometric::white_is_zero ? largest_value(page_->bits_per_sample[0]) - value : value;
}

std::span<color> row_converter::colors() { return {reinterpret_cast<color*>(image_row_.data()), page_->width}; }

void row_converter::measure(const_bytes samples) {
    for (size_t x = 0; x < page_->width; ++x) {
        const uint32_t value = gray_sample(samples, x);
        // The range is that of the values after inversion, the same ones that `narrow_gray` later
        // divides by it.
        page_->smallest_sample = std::min(page_->smallest_sample, value);
        page_->largest_sample = std::max(page_->largest_sample, value);
    }
}

const_bytes row_converter::copy_indices(const_bytes samples) {
    if (page_->photometric != photometric::white_is_zero) {
        // With equal sizes nothing is copied, and the result views the caller's samples instead of
        // the image row.
        if (samples.size() == image_row_.size()) return samples;
        std::ranges::copy(samples, image_row_.begin());
    } else {
        // Flipping a byte inverts all the pixels packed in it: a 4-bit 3 becomes 12, which is 15 -
        // 3, just as `gray_sample` computes it.
        std::ranges::transform(samples, image_row_.begin(), [](uint8_t byte) { return static_cast<uint8_t>(~byte); });
    }
    return image_row_;
}

const_bytes row_converter::unpack_indices(const_bytes samples) {
    with_depth(depth_, [&]<int Bits>() {
        for (size_t x = 0; x < page_->width; ++x) pixel_row<Bits>(image_row_).set(x, gray_sample(samples, x));
        if (alpha_row_.empty()) return;

        // Alpha is scaled from its stored range to that of the alpha row, multiplying before
        // dividing to keep precision: a 2-bit 2 becomes 2 * 255 / 3 = 170 at 8 bits.
        const uint32_t opaque = largest_value(std::min(Bits, max_indexed_bits));
        const uint32_t stored_opaque = largest_value(page_->bits_per_sample[1]);
        for (size_t x = 0; x < page_->width; ++x)
            pixel_row<Bits>(alpha_row_).set(x, sample(samples, x, 1) * opaque / stored_opaque);
    });
    return image_row_;
}

const_bytes row_converter::narrow_gray(const_bytes samples) {
    const int bits = page_->bits_per_sample[0];
    // At least 1, so that a page whose samples are all 0 does not divide by zero.
    const uint32_t white = std::max(page_->largest_sample, 1U);
    for (size_t x = 0; x < page_->width; ++x) {
        const uint32_t value = gray_sample(samples, x);
        // With white at 4000, a 16-bit 2000 becomes 2000 * 255 / 4000 = 127. Samples of 12 bits
        // ignore white and lose their low 4 bits, so 4095 becomes 255.
        image_row_[x] = static_cast<uint8_t>(bits == 16 ? value * UINT8_MAX / white : value >> (bits - 8));
    }
    return image_row_;
}

const_bytes row_converter::widen_gray(const_bytes samples) {
    // Samples of 12 bits move up by 4 to fill the pixel, 4095 becoming 65520.
    const int shift = 16 - page_->bits_per_sample[0];
    for (size_t x = 0; x < page_->width; ++x) pixel_row<16>(image_row_).set(x, gray_sample(samples, x) << shift);
    // The range of 16-bit samples is gathered here because `TIF_plain_read` needs it once all rows
    // are delivered.
    if (shift == 0) measure(samples);
    return image_row_;
}

void row_converter::take_alpha_bytes(const_bytes samples, size_t index) {
    if (alpha_row_.empty()) return;
    const size_t step = page_->samples_per_pixel;
    for (size_t x = 0; x < page_->width; ++x) alpha_row_[x] = samples[x * step + index];
}

// `Convert` sees the first byte of a pixel, and the pointer then moves on by all samples, extra
// ones included. Alpha is the first extra sample: index 3 where 1 of 4 samples is extra.
template <auto Convert>
const_bytes row_converter::convert_bytes(const_bytes samples) {
    const size_t step = page_->samples_per_pixel;
    for (const uint8_t* pixel = samples.data(); color & target : colors())
        target = Convert(std::exchange(pixel, pixel + step));
    take_alpha_bytes(samples, step - page_->extra_samples);
    return image_row_;
}

const_bytes row_converter::reverse_rgb(const_bytes samples) {
    swap_red_blue(samples, image_row_);
    return image_row_;
}

const_bytes row_converter::narrow_rgb(const_bytes samples) {
    const int shift = page_->bits_per_sample[0] - 8;
    for (size_t x = 0; x < page_->width; ++x) {
        const auto level = [&](size_t index) { return static_cast<uint8_t>(sample(samples, x, index) >> shift); };
        colors()[x] = {.blue = level(2), .green = level(1), .red = level(0)};
        if (!alpha_row_.empty()) alpha_row_[x] = level(rgb_samples);
    }
    return image_row_;
}

const_bytes row_converter::split_rgb_fields(const_bytes samples) {
    // Planes have been joined bit by bit, which puts the high byte first.
    const std::endian order = page_->is_big_endian || page_->has_planes() ? std::endian::big : std::endian::little;
    for (size_t x = 0; x < page_->width; ++x) {
        auto fields = load<uint16_t>(&samples[x * sizeof(uint16_t)], order);
        uint8_t levels[QM_TIF_MAX_SAMPLES] = {};
        // Each field is cut from the high byte and stays at its top, then the shift brings up the
        // next one. With 5, 6 and 5 bits, 0xF800 gives red 0xF8 and leaves green and blue at 0.
        for (uint8_t* level = levels; const int bits : page_->sample_bits()) {
            *level++ = static_cast<uint8_t>((fields >> 8) & ~(0xFF >> bits));
            fields = static_cast<uint16_t>(fields << bits);
        }
        colors()[x] = color_of_rgb(levels);
        if (!alpha_row_.empty()) alpha_row_[x] = levels[rgb_samples];
    }
    return image_row_;
}

void row_converter::divide_by_alpha() {
    const auto divide = [](uint8_t level, uint8_t alpha) {
        // Alpha 0 cannot be divided by and leaves the level as it is. Level 64 at alpha 128
        // becomes 127; level 200 at alpha 100 would be 510 and is capped at 255.
        return alpha == 0 ? level : static_cast<uint8_t>(std::min<uint32_t>(UINT8_MAX, level * UINT8_MAX / alpha));
    };
    for (size_t x = 0; color & shown : colors()) {
        const uint8_t alpha = alpha_row_[x++];
        shown = {
            .blue = divide(shown.blue, alpha), .green = divide(shown.green, alpha), .red = divide(shown.red, alpha)};
    }
}

const_bytes row_converter::copy_inks(const_bytes samples) {
    const size_t step = page_->samples_per_pixel;
    // Four samples are inks alone, so the row passes through uncopied. With more, the inks are
    // picked out of each pixel and the fifth sample is taken as alpha.
    if (step == ink_samples) return samples;
    for (size_t x = 0; x < page_->width; ++x)
        std::copy_n(&samples[x * step], ink_samples, &image_row_[x * ink_samples]);
    take_alpha_bytes(samples, ink_samples);
    return image_row_;
}

}  // namespace qm::tiff
