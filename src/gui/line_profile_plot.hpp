// The graph of the line-profile window: one bar per sampled pixel for each chosen channel, overlaid, in bands or
// stacked.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <vector>

namespace qm {

/// A sampled pixel: blue, green, red.
struct profile_sample {
    uint8_t blue = 0, green = 0, red = 0;
};

struct profile_bar {
    RECT area{};
    COLORREF color = 0;

    bool operator==(const profile_bar& other) const { return EqualRect(&area, &other.area) && color == other.color; }
};

/// How many of red, green, blue and intensity the mask chooses.
int32_t profile_channel_count(uint32_t mask);

/// The bars of the graph, in the order in which they are painted.
std::vector<profile_bar> profile_bars(const RECT& graph, std::span<const profile_sample> samples, uint32_t mask,
                                      uint32_t style);

}  // namespace qm
