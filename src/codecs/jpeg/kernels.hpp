#pragma once

#include "codecs/jpeg/block_coder.hpp"
#include "codecs/jpeg/color.hpp"
#include "codecs/jpeg/dct.hpp"

namespace qm::jpeg {

/// The routines that have vector versions.
struct kernels {
    decltype(&DCT_inverse_8) inverse_8;
    decltype(&DCT_inverse_8_mmx) inverse_8_mmx;
    decltype(&DCT_forward_8) forward_8;
    decltype(&JPG_ycc_to_rgb) ycc_to_rgb;
    decltype(&JPG_ycc_to_rgb_halved) ycc_to_rgb_halved;
    decltype(&JPG_ycc_to_rgb_halved_pair) ycc_to_rgb_halved_pair;
    decltype(&JPG_rgb_to_ycc_mmx) rgb_to_ycc_mmx;
    decltype(&JPG_rgb_to_ycc_mmx_halved) rgb_to_ycc_mmx_halved;
    decltype(&jpg_mcu_row_write) write_mcu_row;
};

/// The fastest that this processor can run, chosen on the first call. The choice changes no result.
const kernels& fastest_kernels();

}  // namespace qm::jpeg
