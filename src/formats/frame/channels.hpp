// A row of 24-bit pixels as three rows of samples, which is how many files hold it.
#pragma once

#include <array>

#include "core/bytes.hpp"

namespace qm {

/// By its place in a pixel.
enum class channel : size_t { blue, green, red };

inline constexpr std::array red_green_blue{channel::red, channel::green, channel::blue};

/// Makes a pixel for each sample of `red`. The other spans have room for as many.
void interleave_channels(const_bytes red, const_bytes green, const_bytes blue, bytes pixels);

/// The reverse for one channel: fills `samples`.
void extract_channel(const_bytes pixels, channel which, bytes samples);

}  // namespace qm
