// Each pixel waits for the one to its left, so a vector holds one pixel, and what counts is how few operations lie
// between that pixel and the next. Eight bytes are worked on whatever the pixel size; the next pixel overwrites the
// surplus, and since each byte is worked on by itself, the surplus never reaches the bytes of the pixel.
#include <emmintrin.h>

#include <utility>

#include "formats/png/unfilter.hpp"

namespace qm::png {
namespace {

__m128i load_pixel(const uint8_t* source) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source)); }
void store_pixel(uint8_t* target, __m128i pixel) { _mm_storel_epi64(reinterpret_cast<__m128i*>(target), pixel); }
__m128i widened(__m128i pixel) { return _mm_unpacklo_epi8(pixel, _mm_setzero_si128()); }
__m128i inverted(__m128i value) { return _mm_xor_si128(value, _mm_set1_epi8(-1)); }

// Each step takes the upper pixel and the difference of the next pixel of a row, and gives that pixel; it keeps what
// it needs of the pixels before. A light step takes few registers.

struct sub_step {
    static constexpr bool is_light = true;

    __m128i left = _mm_setzero_si128();

    __m128i operator()(__m128i, __m128i difference) { return left = _mm_add_epi8(left, difference); }
};

/// The processor's average rounds up, which on inverted bytes is rounding down.
struct average_step {
    static constexpr bool is_light = true;

    __m128i inverted_left = inverted(_mm_setzero_si128());

    __m128i operator()(__m128i above, __m128i difference) {
        inverted_left = _mm_sub_epi8(_mm_avg_epu8(inverted_left, inverted(above)), difference);
        return inverted(inverted_left);
    }
};

/// Whether the prediction is the left, the upper or the corner sample depends on the left one only through where it
/// lies. With d = above - corner and far = corner - 2d, it is the left sample itself unless that lies strictly between
/// `above` and `far`; there it is the corner on the far side of corner - d/2, and the upper sample on the near side.
/// The bounds are known from the row above, so only comparisons wait for the left pixel.
struct paeth_step {
    static constexpr bool is_light = false;

    __m128i left = _mm_setzero_si128();
    __m128i corner = _mm_setzero_si128();

    __m128i operator()(__m128i narrow_above, __m128i narrow_difference) {
        const __m128i above = widened(narrow_above);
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
        left = _mm_add_epi8(_mm_xor_si128(left, change), widened(narrow_difference));
        corner = above;
        return _mm_packus_epi16(left, left);
    }
};

// A row of 3-byte pixels is stored five pixels at a time where the steps are light: one store for each pixel, which
// overlaps the one before, takes longer than the work on the pixel itself. Heavier steps would run out of registers.
constexpr size_t rgb_pixel_size = 3;
constexpr size_t group_pixels = 5;
constexpr size_t group_size =
    group_pixels * rgb_pixel_size;  // of the 16 bytes of a store, the next group overwrites one

/// A pixel of 3 bytes moved to its place in a group, without the surplus that would spill over the pixels after it.
template <size_t Place>
__m128i placed(__m128i pixel) {
    if constexpr (Place + 1 == group_pixels) return _mm_slli_si128(pixel, Place * rgb_pixel_size);
    const __m128i pixel_bytes = _mm_cvtsi32_si128((1 << 8 * rgb_pixel_size) - 1);
    return _mm_slli_si128(_mm_and_si128(pixel, pixel_bytes), Place * rgb_pixel_size);
}

/// Works on one row, or on two one below the other. The lower row takes its upper pixels from the registers rather
/// than from memory, so that its chain from pixel to pixel runs beside the upper row's.
template <class UpperStep, class LowerStep, bool HasLower>
class row_walker {
public:
    row_walker(filtered_row upper, filtered_row lower) : upper_(upper), lower_(lower) {}

    void run() {
        size_t i = 0;
        if (UpperStep::is_light && LowerStep::is_light && upper_.pixel_size == rgb_pixel_size) {
            for (; i + group_size <= upper_.size; i += group_size) store_group(i);
        }
        for (; i < upper_.size; i += upper_.pixel_size) {
            const pixels results = next(i);
            store_pixel(upper_.row + i, results.upper);
            if constexpr (HasLower) store_pixel(lower_.row + i, results.lower);
        }
    }

private:
    struct pixels {
        __m128i upper;
        __m128i lower;
    };

    pixels next(size_t at) {
        const __m128i upper = upper_step_(load_pixel(upper_.above + at), load_pixel(upper_.differences + at));
        if constexpr (!HasLower) return {upper, upper};
        return {upper, lower_step_(upper, load_pixel(lower_.differences + at))};
    }

    void store_group(size_t at) {
        pixels group{_mm_setzero_si128(), _mm_setzero_si128()};
        [&]<size_t... Place>(std::index_sequence<Place...>) {
            const auto add = [&]<size_t P>(std::integral_constant<size_t, P>) {
                const pixels results = next(at + P * rgb_pixel_size);
                group.upper = _mm_or_si128(group.upper, placed<P>(results.upper));
                if constexpr (HasLower) group.lower = _mm_or_si128(group.lower, placed<P>(results.lower));
            };
            (add(std::integral_constant<size_t, Place>{}), ...);
        }(std::make_index_sequence<group_pixels>{});
        _mm_storeu_si128(reinterpret_cast<__m128i*>(upper_.row + at), group.upper);
        if constexpr (HasLower) _mm_storeu_si128(reinterpret_cast<__m128i*>(lower_.row + at), group.lower);
    }

    UpperStep upper_step_;
    LowerStep lower_step_;
    filtered_row upper_;
    filtered_row lower_;
};

/// Calls `work` with the step of a filter that has one, and returns whether it did. The other filters gain nothing from
/// pixel-sized vectors. A heavy step has no room for a second row beside it, so for two rows only light ones count.
template <bool LightOnly = false, class Work>
bool with_step(row_filter filter, Work work) {
    switch (filter) {
        case row_filter::sub: work(sub_step{}); return true;
        case row_filter::average: work(average_step{}); return true;
        case row_filter::paeth:
            if constexpr (LightOnly) return false;
            work(paeth_step{});
            return true;
        default: return false;
    }
}

}  // namespace

void unfilter_sse2(row_filter filter, filtered_row work) {
    const bool is_done = with_step(filter, [&]<class Step>(Step) { row_walker<Step, Step, false>(work, work).run(); });
    if (!is_done) unfilter(filter, work);  // the compiler finds the vectors for these
}

void unfilter_two_sse2(std::array<row_filter, 2> filters, filtered_row upper, filtered_row lower) {
    bool is_done = false;
    with_step<true>(filters[0], [&]<class UpperStep>(UpperStep) {
        is_done = with_step<true>(filters[1], [&]<class LowerStep>(LowerStep) {
            row_walker<UpperStep, LowerStep, true>(upper, lower).run();
        });
    });
    if (is_done) return;
    unfilter_sse2(filters[0], upper);
    unfilter_sse2(filters[1], lower);
}

}  // namespace qm::png
