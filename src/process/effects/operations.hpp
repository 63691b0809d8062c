// The QM_ARITH_ operations on rows of samples and of bits.
#pragma once

#include <cstdint>

#include "core/bytes.hpp"

namespace qm {

enum class sample_type { byte, unsigned_16, signed_16 };

/// Combines each sample of the source into the target's. Both have the same size.
using sample_combiner = void (*)(bytes target, const_bytes source);

/// Null for an unknown operation.
sample_combiner sample_combiner_for(int32_t operation, sample_type type);

/// An operation on 1-bit pixels, eight at a time.
class bit_combiner {
public:
    /// The operation sees the bits of an inverted image flipped, and its result is flipped back for an inverted target.
    bit_combiner(int32_t operation, bool is_target_inverted, bool is_source_inverted);

    uint8_t operator()(uint8_t target, uint8_t source) const {
        const auto choose = [](uint8_t selector, const uint8_t(&options)[2]) {
            return static_cast<uint8_t>((~selector & options[0]) | (selector & options[1]));
        };
        return choose(target, {choose(source, results_[0]), choose(source, results_[1])});
    }

private:
    uint8_t results_[2][2]{};  // by target bit and source bit, repeated in all eight bits
};

}  // namespace qm
