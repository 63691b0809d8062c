// YCbCr rows, 32 pixels at a time. Each half of a vector works on its own 16 pixels, which are three 16-byte pieces.
#include <immintrin.h>

#include "codecs/jpeg/color.hpp"
#include "codecs/jpeg/color_weights.hpp"

namespace qm::jpeg {
namespace {

constexpr size_t step = 32;
constexpr size_t piece_size = 16;

using words = int16_t __attribute__((vector_size(32)));
using unsigned_words = uint16_t __attribute__((vector_size(32)));

/// Three channels, or three pieces.
using word_triple = std::array<words, 3>;

__m256i raw(words value) { return reinterpret_cast<__m256i>(value); }
words as_words(__m256i value) { return reinterpret_cast<words>(value); }

/// Byte shuffles by result and source; -1 where that source gives nothing.
using shuffle_set = std::array<std::array<std::array<int8_t, piece_size>, 3>, 3>;

constexpr shuffle_set make_shuffles(bool is_interleaving) {
    shuffle_set set{};
    for (auto& result : set) {
        for (auto& control : result) control.fill(-1);
    }
    for (size_t byte = 0; byte < 3 * piece_size; ++byte) {
        const size_t piece = byte / piece_size;
        const size_t channel = byte % 3;
        if (is_interleaving) {
            set[piece][channel][byte % piece_size] = static_cast<int8_t>(byte / 3);
        } else {
            set[channel][piece][byte / 3] = static_cast<int8_t>(byte % piece_size);
        }
    }
    return set;
}

constexpr shuffle_set pieces_from_channels = make_shuffles(true);
constexpr shuffle_set channels_from_pieces = make_shuffles(false);

[[gnu::always_inline]] inline word_triple shuffled(const word_triple& sources, const shuffle_set& set) {
    word_triple results{};
    for (size_t result = 0; result < 3; ++result) {
        for (size_t source = 0; source < 3; ++source) {
            const __m128i control = _mm_loadu_si128(reinterpret_cast<const __m128i*>(set[result][source].data()));
            results[result] |=
                as_words(_mm256_shuffle_epi8(raw(sources[source]), _mm256_broadcastsi128_si256(control)));
        }
    }
    return results;
}

/// Widens three vectors of bytes, converts them and clamps the results to bytes again.
template <word_triple (*convert)(const word_triple&)>
[[gnu::always_inline]] inline word_triple converted(const word_triple& bytes) {
    word_triple low;
    word_triple high;
    for (size_t i = 0; i < 3; ++i) {
        low[i] = as_words(_mm256_unpacklo_epi8(raw(bytes[i]), _mm256_setzero_si256()));
        high[i] = as_words(_mm256_unpackhi_epi8(raw(bytes[i]), _mm256_setzero_si256()));
    }
    low = convert(low);
    high = convert(high);
    for (size_t i = 0; i < 3; ++i) low[i] = as_words(_mm256_packus_epi16(raw(low[i]), raw(high[i])));
    return low;
}

/// The value times a fraction of 32,768, rounded.
words times(words value, int16_t fraction) {
    return as_words(_mm256_mulhrs_epi16(raw(value), _mm256_set1_epi16(fraction)));
}

/// What the chroma samples add to the luma of blue, green and red. Factors above 1 are split into 1 and a fraction,
/// which rounds as the tables do for every sample.
[[gnu::always_inline]] inline word_triple chroma_terms(words cb_sample, words cr_sample) {
    const words cb = cb_sample - 128;
    const words cr = cr_sample - 128;
    const auto green_part = [](__m256i chroma_pairs) {
        // The cr factor above -1 in 16 bits; cr itself is taken away below.
        const __m256i factors = _mm256_unpacklo_epi16(_mm256_set1_epi16(-color_weights::green_from_cb),
                                                      _mm256_set1_epi16((1 << 16) - color_weights::green_from_cr));
        return _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(chroma_pairs, factors), _mm256_set1_epi32(32768)),
                                 16);
    };
    const words green = as_words(_mm256_packs_epi32(green_part(_mm256_unpacklo_epi16(raw(cb), raw(cr))),
                                                    green_part(_mm256_unpackhi_epi16(raw(cb), raw(cr)))));
    constexpr int16_t blue_fraction = color_weights::fraction_above_one(color_weights::blue_from_cb);
    constexpr int16_t red_fraction = color_weights::fraction_above_one(color_weights::red_from_cr);
    return {cb + times(cb, blue_fraction), green - cr, cr + times(cr, red_fraction)};
}

[[gnu::always_inline]] inline word_triple bgr_from_ycc(const word_triple& ycc) {
    const word_triple terms = chroma_terms(ycc[1], ycc[2]);
    return {ycc[0] + terms[0], ycc[0] + terms[1], ycc[0] + terms[2]};
}

/// Interleaves 32 pixels of blue, green and red bytes and stores them.
[[gnu::always_inline]] inline void store_pixels(const word_triple& bgr, uint8_t* pixels) {
    const word_triple pieces = shuffled(bgr, pieces_from_channels);
    auto* target = reinterpret_cast<__m128i*>(pixels);
    for (size_t i = 0; i < 3; ++i) _mm256_storeu2_m128i(target + 3 + i, target + i, raw(pieces[i]));
}

/// A weight in every lane, which the compiler cannot see: knowing it, it would turn each product into a chain of
/// shifts and additions, several times the work of one multiplication.
[[gnu::always_inline]] inline words hidden_weight(int16_t weight) {
    __m256i lanes = _mm256_set1_epi16(weight);
    asm("" : "+x"(lanes));
    return as_words(lanes);
}

/// The luma of pixels whose channels are words of 0 to 255.
[[gnu::always_inline]] inline words luma_from_bgr(const word_triple& bgr) {
    const auto weighted = [](words value, int16_t weight) {
        return reinterpret_cast<unsigned_words>(value * hidden_weight(weight));
    };
    using namespace color_weights;
    return reinterpret_cast<words>((weighted(bgr[2], luma_from_red) + weighted(bgr[1], luma_from_green) +
                                    weighted(bgr[0], luma_from_blue) + 128) >>
                                   8);
}

[[gnu::always_inline]] inline word_triple ycc_from_bgr(const word_triple& bgr) {
    using namespace color_weights;
    const words y = luma_from_bgr(bgr);
    return {y, (((bgr[0] - y) * hidden_weight(cb_from_blue_difference) + 128) >> 8) + 128,
            (((bgr[2] - y) * hidden_weight(cr_from_red_difference) + 128) >> 8) + 128};
}

/// The 32 pixels at `pixels` as three vectors of blue, green and red bytes, in order within each half.
[[gnu::always_inline]] inline word_triple load_channels(const uint8_t* pixels) {
    const auto* source = reinterpret_cast<const __m128i*>(pixels);
    word_triple pieces;
    for (size_t i = 0; i < 3; ++i) pieces[i] = as_words(_mm256_loadu2_m128i(source + 3 + i, source + i));
    return shuffled(pieces, channels_from_pieces);
}

}  // namespace

void JPG_ycc_to_rgb_avx2(const_sample_rows samples, size_t width, uint8_t* pixels) {
    if (width < step) return JPG_ycc_to_rgb(samples, width, pixels);
    const auto convert = [&](size_t x) __attribute__((always_inline)) {
        word_triple ycc;
        for (size_t i = 0; i < 3; ++i)
            ycc[i] = as_words(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples[i] + x)));
        store_pixels(converted<bgr_from_ycc>(ycc), pixels + 3 * x);
    };
    for (size_t x = 0; x + step <= width; x += step) convert(x);
    // As in the other direction, the last pixels are converted again with some before them.
    if (width % step != 0) convert(width - step);
}

namespace {

/// Rows of luma that share one row of each chroma, at half their width, into as many rows of pixels.
template <size_t row_count>
void halved_rows(std::array<const uint8_t*, row_count> luma, const uint8_t* cb, const uint8_t* cr, size_t width,
                 std::array<uint8_t*, row_count> pixels) {
    // The terms of 16 chroma samples serve 32 pixels of each row: in each half of a vector, the low 8 pixels take the
    // first 4 words of the half twice each, as unpacking the luma bytes puts them, and the high 8 pixels the last 4.
    const auto convert = [&](size_t x) __attribute__((always_inline)) {
        const auto chroma = [&](const uint8_t* row) {
            return as_words(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x / 2))));
        };
        const word_triple terms = chroma_terms(chroma(cb), chroma(cr));
        word_triple low_terms;
        word_triple high_terms;
        for (size_t i = 0; i < 3; ++i) {
            low_terms[i] = as_words(_mm256_unpacklo_epi16(raw(terms[i]), raw(terms[i])));
            high_terms[i] = as_words(_mm256_unpackhi_epi16(raw(terms[i]), raw(terms[i])));
        }
        for (size_t row = 0; row < row_count; ++row) {
            const __m256i samples = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(luma[row] + x));
            const words low = as_words(_mm256_unpacklo_epi8(samples, _mm256_setzero_si256()));
            const words high = as_words(_mm256_unpackhi_epi8(samples, _mm256_setzero_si256()));
            word_triple bgr;
            for (size_t i = 0; i < 3; ++i)
                bgr[i] = as_words(_mm256_packus_epi16(raw(low + low_terms[i]), raw(high + high_terms[i])));
            store_pixels(bgr, pixels[row] + 3 * x);
        }
    };
    for (size_t x = 0; x + step <= width; x += step) convert(x);
    // The last step overlaps the one before from an even pixel, which begins a pair; an odd last pixel is left over.
    if (width % step == 0) return;
    const size_t last = (width - step) & ~size_t{1};
    convert(last);
    if (const size_t done = last + step; done < width) {
        for (size_t row = 0; row < row_count; ++row) {
            JPG_ycc_to_rgb_halved({luma[row] + done, cb + done / 2, cr + done / 2}, width - done,
                                  pixels[row] + 3 * done);
        }
    }
}

}  // namespace

void JPG_ycc_to_rgb_halved_avx2(const_sample_rows samples, size_t width, uint8_t* pixels) {
    if (width < step) return JPG_ycc_to_rgb_halved(samples, width, pixels);
    halved_rows<1>({samples[0]}, samples[1], samples[2], width, {pixels});
}

void JPG_ycc_to_rgb_halved_pair_avx2(const_sample_rows samples, const uint8_t* second_luma, size_t width,
                                     uint8_t* pixels, uint8_t* second_pixels) {
    if (width < step) return JPG_ycc_to_rgb_halved_pair(samples, second_luma, width, pixels, second_pixels);
    halved_rows<2>({samples[0], second_luma}, samples[1], samples[2], width, {pixels, second_pixels});
}

void JPG_rgb_to_ycc_mmx_avx2(const uint8_t* pixels, size_t width, sample_rows samples) {
    if (width < step) return JPG_rgb_to_ycc_mmx(pixels, width, samples);
    const auto convert = [&](size_t x) __attribute__((always_inline)) {
        const word_triple ycc = converted<ycc_from_bgr>(load_channels(pixels + 3 * x));
        for (size_t i = 0; i < 3; ++i) _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples[i] + x), raw(ycc[i]));
    };
    for (size_t x = 0; x + step <= width; x += step) convert(x);
    // The last pixels are converted again with some before them, which costs less than one at a time.
    if (width % step != 0) convert(width - step);
}

void JPG_rgb_to_ycc_mmx_halved_avx2(const uint8_t* pixels, size_t width, sample_rows samples) {
    if (width < step) return JPG_rgb_to_ycc_mmx_halved(pixels, width, samples);
    // Each word of a channel's bytes holds an even pixel in its low byte and the odd one after it in its high byte,
    // so that masking and shifting part them without a shuffle, and the luma of both goes back together the same way.
    const auto convert = [&](size_t x) __attribute__((always_inline)) {
        const word_triple bgr = load_channels(pixels + 3 * x);
        word_triple even;
        word_triple odd;
        for (size_t i = 0; i < 3; ++i) {
            even[i] = as_words(_mm256_and_si256(raw(bgr[i]), _mm256_set1_epi16(0xFF)));
            odd[i] = as_words(_mm256_srli_epi16(raw(bgr[i]), 8));
        }
        const word_triple ycc = ycc_from_bgr(even);
        const __m256i luma = _mm256_or_si256(raw(ycc[0]), _mm256_slli_epi16(raw(luma_from_bgr(odd)), 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples[0] + x), luma);
        // Each half gives eight samples of each chroma channel, which go in order to the low and the high half.
        const __m256i chroma = _mm256_permute4x64_epi64(_mm256_packus_epi16(raw(ycc[1]), raw(ycc[2])), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(samples[1] + x / 2), _mm256_castsi256_si128(chroma));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(samples[2] + x / 2), _mm256_extracti128_si256(chroma, 1));
    };
    for (size_t x = 0; x + step <= width; x += step) convert(x);
    if (width % step == 0) return;
    // The last step overlaps the one before from an even pixel, which keeps the pairs; an odd last pixel is left over.
    const size_t last = (width - step) & ~size_t{1};
    convert(last);
    if (const size_t done = last + step; done < width) {
        JPG_rgb_to_ycc_mmx_halved(pixels + 3 * done, width - done,
                                  {samples[0] + done, samples[1] + done / 2, samples[2] + done / 2});
    }
}

}  // namespace qm::jpeg
