/*
 * Chooses between a scalar and an AVX2 set of routines once, and gives each caller the same set.
 */
#include "codecs/jpeg/kernels.hpp"

#include "os/cpu.hpp"

namespace qm::jpeg {

const kernels& fastest_kernels() {
    // The initialisers go by position, so both sets must keep the order of the members in kernels.
    static constexpr kernels scalar{DCT_inverse_8,      DCT_inverse_8_mmx,         DCT_forward_8,
                                    JPG_ycc_to_rgb,     JPG_ycc_to_rgb_halved,     JPG_ycc_to_rgb_halved_pair,
                                    JPG_rgb_to_ycc_mmx, JPG_rgb_to_ycc_mmx_halved, jpg_mcu_row_write};
    static constexpr kernels avx2{
        DCT_inverse_8_avx2,      DCT_inverse_8_mmx_avx2,         DCT_forward_8_avx2,
        JPG_ycc_to_rgb_avx2,     JPG_ycc_to_rgb_halved_avx2,     JPG_ycc_to_rgb_halved_pair_avx2,
        JPG_rgb_to_ycc_mmx_avx2, JPG_rgb_to_ycc_mmx_halved_avx2, jpg_mcu_row_write_avx2};
    static const kernels& chosen = OS_cpu_has_avx2() ? avx2 : scalar;
    return chosen;
}

}  // namespace qm::jpeg
