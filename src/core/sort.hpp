#pragma once

#include <cstddef>
#include <span>
#include <utility>

namespace qm {

/// Sorts so that no element `belongs_after` a later one.
///
/// The order in which this sort leaves equal elements decides the median-cut palette, so it must stay step for step as
/// it is: a median-of-three quicksort that finishes short ranges by pairwise exchange.
template <class T, class BelongsAfter>
void sort_array(std::span<T> values, BelongsAfter belongs_after) {
    constexpr size_t longest_short_range = 9;
    const auto order = [&](size_t a, size_t b) {
        if (belongs_after(values[a], values[b])) std::swap(values[a], values[b]);
    };

    while (values.size() > longest_short_range) {
        const size_t last = values.size() - 1;
        order(0, last);
        order(0, last / 2);
        order(last / 2, last);
        const T pivot = values[last / 2];

        size_t i = 1;
        size_t j = last - 1;
        for (;; ++i, --j) {
            while (belongs_after(pivot, values[i])) ++i;
            while (belongs_after(values[j], pivot)) --j;
            if (j <= i) break;
            std::swap(values[i], values[j]);
        }

        // The two halves are independent, so recursing into the shorter one bounds the depth and changes nothing else.
        std::span<T> shorter = values.first(j + 1);
        values = values.subspan(j + 1);
        if (shorter.size() > values.size()) std::swap(shorter, values);
        sort_array(shorter, belongs_after);
    }

    for (size_t k = 0; k < values.size(); ++k) {
        for (size_t m = k + 1; m < values.size(); ++m) order(k, m);
    }
}

}  // namespace qm
