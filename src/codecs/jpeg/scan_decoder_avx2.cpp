#include "codecs/jpeg/block_avx2.hpp"
#include "codecs/jpeg/scan_blocks.hpp"

namespace qm::jpeg {
namespace {

struct avx2_target {
    static position_set nonzero_positions(const block& coefficients) { return nonzero_positions_avx2(coefficients); }
};

}  // namespace

void decode_block_row_avx2(scan_decoder& decoder, coefficient_planes& units, int32_t mcu_row) {
    decoder.decode_blocks<avx2_target>(units, mcu_row);
}

}  // namespace qm::jpeg
