/*
 * Moves one bit of each byte-sized pixel into or out of a packed row of bits, eight pixels at a
 * time through a 64-bit word, and converts index rows by turning the run-time depth into a
 * template argument.
 */
#include "formats/frame/bit_planes.hpp"

#include "image/pixel_row.hpp"

namespace qm {
namespace {

constexpr size_t group = sizeof(uint64_t);

uint64_t spread(uint8_t bits) { return (bits * bit_spreader) >> 7 & low_bit_of_each_byte; }

uint8_t gathered(uint64_t pixels) { return static_cast<uint8_t>((pixels & low_bit_of_each_byte) * bit_spreader >> 56); }

}  // namespace

void merge_bit_plane(const_bytes plane, int32_t bit, bytes pixels) {
    size_t x = 0;
    for (; x + group <= pixels.size(); x += group) {
        // The other bits of the pixels stay, so planes can be merged one after another into a row
        // that began as zeros.
        store_le<uint64_t>(&pixels[x], load_le<uint64_t>(&pixels[x]) | spread(plane[x / group]) << bit);
    }
    for (; x < pixels.size(); ++x) pixels[x] |= static_cast<uint8_t>(const_pixel_row<1>(plane).get(x) << bit);
}

void split_bit_plane(const_bytes pixels, int32_t bit, bytes plane) {
    size_t x = 0;
    for (; x + group <= pixels.size(); x += group) plane[x / group] = gathered(load_le<uint64_t>(&pixels[x]) >> bit);
    // With 16 pixels x / group is 2 here, one past a two-byte plane, so nothing more may be
    // touched.
    if (x == pixels.size()) return;

    uint64_t rest = 0;
    std::memcpy(&rest, &pixels[x], pixels.size() - x);
    plane[x / group] = gathered(rest >> bit);
}

void unpack_index_row(const_bytes row, int32_t bits, bytes indices) {
    with_depth(bits, [&]<int Bits>() { unpack_indices<Bits>(row, 0, indices); });
}

void pack_index_row(const_bytes indices, int32_t bits, bytes row) {
    with_depth(bits, [&]<int Bits>() { pack_indices<Bits>(indices, row, 0); });
}

}  // namespace qm
