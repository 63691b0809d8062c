// Each pixel waits for the one to its left, so a vector holds one pixel, and what counts is how few operations lie
// between that pixel and the next. Eight bytes are worked on whatever the pixel size; the next pixel overwrites the
// surplus.
#include <emmintrin.h>

#include "formats/png/unfilter.hpp"

namespace qm::png {
namespace {

__m128i load_pixel(const uint8_t* source) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source)); }
void store_pixel(uint8_t* target, __m128i pixel) { _mm_storel_epi64(reinterpret_cast<__m128i*>(target), pixel); }
__m128i widened(__m128i pixel) { return _mm_unpacklo_epi8(pixel, _mm_setzero_si128()); }
__m128i inverted(__m128i value) { return _mm_xor_si128(value, _mm_set1_epi8(-1)); }

void unfilter_sub(filtered_row work) {
    __m128i left = _mm_setzero_si128();
    for (size_t i = 0; i < work.size; i += work.pixel_size) {
        left = _mm_add_epi8(left, load_pixel(work.differences + i));
        store_pixel(work.row + i, left);
    }
}

/// The processor's average rounds up, which on inverted bytes is rounding down.
void unfilter_average(filtered_row work) {
    __m128i inverted_left = inverted(_mm_setzero_si128());
    for (size_t i = 0; i < work.size; i += work.pixel_size) {
        const __m128i inverted_mean = _mm_avg_epu8(inverted_left, inverted(load_pixel(work.above + i)));
        inverted_left = _mm_sub_epi8(inverted_mean, load_pixel(work.differences + i));
        store_pixel(work.row + i, inverted(inverted_left));
    }
}

/// Whether the prediction is the left, the upper or the corner sample depends on the left one only through where it
/// lies. With d = above - corner and far = corner - 2d, it is the left sample itself unless that lies strictly between
/// `above` and `far`; there it is the corner on the far side of corner - d/2, and the upper sample on the near side.
/// The bounds are known from the row above, so only comparisons wait for the left pixel.
void unfilter_paeth(filtered_row work) {
    __m128i left = _mm_setzero_si128();
    __m128i corner = _mm_setzero_si128();
    for (size_t i = 0; i < work.size; i += work.pixel_size) {
        const __m128i above = widened(load_pixel(work.above + i));
        const __m128i difference = widened(load_pixel(work.differences + i));
        const __m128i slope = _mm_sub_epi16(above, corner);
        const __m128i far_bound = _mm_sub_epi16(corner, _mm_add_epi16(slope, slope));

        const __m128i is_between = _mm_and_si128(_mm_cmpgt_epi16(left, _mm_min_epi16(above, far_bound)),
                                                 _mm_cmpgt_epi16(_mm_max_epi16(above, far_bound), left));

        // Up to the turn the choice is the lower of the two samples. A tie goes to the sample above.
        const __m128i rounding = _mm_add_epi16(_mm_set1_epi16(2), _mm_srai_epi16(slope, 15));
        const __m128i turn = _mm_sub_epi16(corner, _mm_srai_epi16(_mm_add_epi16(slope, rounding), 1));
        const __m128i lower = _mm_min_epi16(above, corner);
        const __m128i to_higher = _mm_and_si128(_mm_cmpgt_epi16(left, turn), _mm_xor_si128(above, corner));

        const __m128i change = _mm_and_si128(is_between, _mm_xor_si128(_mm_xor_si128(left, lower), to_higher));
        left = _mm_add_epi8(_mm_xor_si128(left, change), difference);
        corner = above;
        store_pixel(work.row + i, _mm_packus_epi16(left, left));
    }
}

}  // namespace

void unfilter_sse2(row_filter filter, filtered_row work) {
    switch (filter) {
        case row_filter::sub: return unfilter_sub(work);
        case row_filter::average: return unfilter_average(work);
        case row_filter::paeth: return unfilter_paeth(work);
        default: return unfilter(filter, work);  // the compiler finds the vectors for these
    }
}

}  // namespace qm::png
