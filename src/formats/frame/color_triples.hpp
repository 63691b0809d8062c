// Colour maps that hold red, green and blue for one entry after the other.
#pragma once

#include <algorithm>

#include "core/bytes.hpp"
#include "image/palette.hpp"

namespace qm {

/// `palette` with as many of its first entries replaced as there are triples.
inline palette_table palette_of_triples(const_bytes triples, palette_table palette = {}) {
    for (size_t i = 0; i < std::min(palette.size(), triples.size() / sizeof(color)); ++i) {
        const const_bytes triple = triples.subspan(i * sizeof(color));
        palette[i] = {.blue = triple[2], .green = triple[1], .red = triple[0]};
    }
    return palette;
}

}  // namespace qm
