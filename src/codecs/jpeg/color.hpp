// Colour conversion between three rows of 8-bit samples and one row of blue, green, red pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/scan_script.hpp"

namespace qm::jpeg {

inline constexpr size_t color_components = 3;

using sample_rows = std::array<uint8_t*, color_components>;
using const_sample_rows = std::array<const uint8_t*, color_components>;

void JPG_ycc_to_rgb(const_sample_rows samples, size_t width, uint8_t* pixels);

/// For chroma rows of half the width, whose samples each stand for two pixels side by side, as in 4:2:2 and 4:2:0.
void JPG_ycc_to_rgb_halved(const_sample_rows samples, size_t width, uint8_t* pixels);

/// Two rows of pixels whose luma rows share one row of each chroma, as in 4:2:0, which is worked out once for both:
/// `samples` has the first luma row.
void JPG_ycc_to_rgb_halved_pair(const_sample_rows samples, const uint8_t* second_luma, size_t width, uint8_t* pixels,
                                uint8_t* second_pixels);
void JPG_rgb_to_ycc(const uint8_t* pixels, size_t width, sample_rows samples);

/// The variant for the processor-extension setting, in 8-bit fixed point. It is off by one level at most.
void JPG_rgb_to_ycc_mmx(const uint8_t* pixels, size_t width, sample_rows samples);

/// The same luma, and the chroma of the even pixels alone, at half their index: what subsampling by two across keeps
/// of the chroma, which it takes from the leftmost pixel of each pair.
void JPG_rgb_to_ycc_mmx_halved(const uint8_t* pixels, size_t width, sample_rows samples);

// The same results from color_avx2.cpp.
void JPG_ycc_to_rgb_avx2(const_sample_rows samples, size_t width, uint8_t* pixels);
void JPG_ycc_to_rgb_halved_avx2(const_sample_rows samples, size_t width, uint8_t* pixels);
void JPG_ycc_to_rgb_halved_pair_avx2(const_sample_rows samples, const uint8_t* second_luma, size_t width,
                                     uint8_t* pixels, uint8_t* second_pixels);
void JPG_rgb_to_ycc_mmx_avx2(const uint8_t* pixels, size_t width, sample_rows samples);
void JPG_rgb_to_ycc_mmx_halved_avx2(const uint8_t* pixels, size_t width, sample_rows samples);

/// For samples that are red, green and blue.
void interleave_rgb(const_sample_rows samples, size_t width, uint8_t* pixels);

/// The caller's calibration: what is added to each CIELab sample in the file.
struct lab_offsets {
    double l = 0;
    double a = 0;
    double b = 0;
};

inline lab_offsets lab_offsets_of(const JPG_option_block& options) {
    return {options.lab_l_offset, options.lab_a_offset, options.lab_b_offset};
}

void lab_to_rgb(const_sample_rows samples, size_t width, const lab_offsets& offsets, uint8_t* pixels);
void rgb_to_lab(const uint8_t* pixels, size_t width, const lab_offsets& offsets, sample_rows samples);

}  // namespace qm::jpeg
