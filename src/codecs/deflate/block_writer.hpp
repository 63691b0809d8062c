// Turns tokens into the bits of deflate blocks.
#pragma once

#include "codecs/deflate/tokens.hpp"

namespace qm::deflate {

/// It is large and made in zeroed memory. Blocks do not end on byte boundaries, so it keeps the odd bits of one for the
/// next; the final block is padded.
class block_writer {
public:
    /// Codes a closed block, with codes of its own if they are allowed and no worse than the fixed ones. The result is
    /// valid until the next call.
    const_bytes write(const token_block& block, bool allows_dynamic_codes, bool is_final);

private:
    static constexpr size_t most_header_bytes = 1024;

    uint32_t odd_bits_;
    uint32_t odd_bit_count_;
    std::array<uint8_t, token_block::most_coded_bytes + most_header_bytes> output_;
};

}  // namespace qm::deflate
