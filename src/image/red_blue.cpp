/*
 * Exchanges the outer bytes of 24-bit pixels, five at a time with SSE2 and the remainder one by
 * one.
 */
#include "image/red_blue.hpp"

#include <emmintrin.h>

namespace qm {

void swap_red_blue(const_bytes source, bytes target) {
    constexpr size_t pixel_size = 3;
    const __m128i first_bytes = _mm_setr_epi8(-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0);
    const __m128i middle_bytes = _mm_slli_si128(first_bytes, 1);

    // A vector holds five pixels, and a byte that the next step writes again.
    size_t i = 0;
    // Byte 15 of each store is a zero that the next step must overwrite. Rounding down to whole
    // pixels ensures this: 17 bytes count as 15, so the vector loop is skipped and stray bytes
    // stay untouched.
    for (; i + sizeof(__m128i) <= source.size() / pixel_size * pixel_size; i += 5 * pixel_size) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&source[i]));
        // Byte 2 moves to 0 and byte 0 to 2.
        const __m128i exchanged = _mm_or_si128(_mm_and_si128(_mm_srli_si128(pixels, 2), first_bytes),
                                               _mm_slli_si128(_mm_and_si128(pixels, first_bytes), 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&target[i]),
                         _mm_or_si128(exchanged, _mm_and_si128(pixels, middle_bytes)));
    }
    for (; i + pixel_size <= source.size(); i += pixel_size) {
        target[i] = source[i + 2];
        target[i + 1] = source[i + 1];
        target[i + 2] = source[i];
    }
}

}  // namespace qm
