/*
 * Weaves three rows of samples into pixels stored as blue, green, red, and picks a single channel
 * out again by its place in the pixel.
 */
#include "formats/frame/channels.hpp"

#include "image/header.hpp"

namespace qm {

void interleave_channels(const_bytes red, const_bytes green, const_bytes blue, bytes pixels) {
    uint8_t* out = pixels.first(red.size() * sizeof(color)).data();
    for (size_t x = 0; x < red.size(); ++x) {
        *out++ = blue[x];
        *out++ = green[x];
        *out++ = red[x];
    }
}

void extract_channel(const_bytes pixels, channel which, bytes samples) {
    const uint8_t* in = pixels.first(samples.size() * sizeof(color)).data();
    // Red of pixel 2, for example, is byte 2 * 3 + 2 = 8.
    for (size_t x = 0; x < samples.size(); ++x) samples[x] = in[x * sizeof(color) + static_cast<size_t>(which)];
}

}  // namespace qm
