/*
 * Instantiates the shared row coder for the bit writer with the AVX2 search for nonzero
 * coefficients, leaving the order and coding to the template.
 */
#include "codecs/jpeg/block_avx2.hpp"
#include "codecs/jpeg/block_coder.hpp"

namespace qm::jpeg {

void jpg_mcu_row_write_avx2(JPG_bit_writer& writer, const scan_order& order, const scan_header& scan,
                            const planes<block>& blocks, int32_t mcu_row, dc_predictors& predictors,
                            const pixels_ahead& ahead) {
    code_mcu_row<nonzero_positions_avx2>(writer, order, scan, blocks, mcu_row, predictors, ahead);
}

}  // namespace qm::jpeg
