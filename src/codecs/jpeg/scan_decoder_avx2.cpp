#include "codecs/jpeg/block_avx2.hpp"
#include "codecs/jpeg/scan_blocks.hpp"

namespace qm::jpeg {
namespace {

struct avx2_target {
    /// The loop of the other target ends after a number of steps that a processor cannot foresee; a deposit of
    /// `count` ones into the set finds the members to drop at once.
    static position_set without_first_few(position_set set, int count) { return set & ~first_members(set, count); }
};

}  // namespace

void decode_block_row_avx2(scan_decoder& decoder, coefficient_planes& units, int32_t mcu_row) {
    decoder.decode_blocks<avx2_target>(units, mcu_row);
}

}  // namespace qm::jpeg
