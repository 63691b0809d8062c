/*
 * Supplies the arithmetic for combining two images, as functions over rows of samples and as a
 * lookup table for 1-bit pixels. sample_combiner_for chooses by sample type and then by operation,
 * so a row loop has its operation fixed at compile time and does not choose again for each sample.
 * For bits, the constructor of bit_combiner runs the four possible pairs through combined_bit and
 * keeps the answers as byte masks, from which its call operator selects.
 */
#include "process/effects/operations.hpp"

#include <limits>

#include "quillmark/combine.h"

namespace qm {
namespace {

template <class Sample, int32_t Operation>
constexpr Sample combined(int32_t a, int32_t b) {
    constexpr int32_t least = std::numeric_limits<Sample>::min();
    constexpr int32_t most = std::numeric_limits<Sample>::max();
    // This is 127 for bytes, 32767 for unsigned 16-bit samples and 0 for signed ones, as -1 / 2
    // truncates to 0.
    constexpr int32_t middle = (least + most) / 2;
    using product = std::conditional_t<sizeof(Sample) == 1, int32_t, int64_t>;

    const auto limited = []<class T>(T value) { return static_cast<Sample>(std::clamp(value, T{least}, T{most})); };
    switch (Operation) {
        case QM_ARITH_ADD: return limited(a + b);
        case QM_ARITH_SUBTRACT: return limited(a - b);
        // Two 16-bit samples can reach 65535 * 65535, which needs the 64-bit product; two bytes
        // reach 65025 at most.
        case QM_ARITH_MULTIPLY: return limited(product{a} * b);
        // A zero divisor saturates by the sign of a: 7 / 0 gives the largest value, -7 / 0 the
        // smallest and 0 / 0 gives 0.
        case QM_ARITH_DIVIDE: return limited(b != 0 ? a / b : a > 0 ? most : a < 0 ? least : 0);
        case QM_ARITH_AND: return static_cast<Sample>(a & b);
        case QM_ARITH_OR: return static_cast<Sample>(a | b);
        case QM_ARITH_XOR: return static_cast<Sample>(a ^ b);
        case QM_ARITH_ADD_BIASED: return limited(a + b - middle);
        default: return static_cast<Sample>(b);
    }
}

template <class Sample, int32_t Operation>
void combine_samples(bytes target, const_bytes source) {
    // The target's size alone ends the loop, so a shorter source would be read past its end.
    for (size_t i = 0; i < target.size(); i += sizeof(Sample)) {
        const auto a = load_le<Sample>(&target[i]);
        const auto b = load_le<Sample>(&source[i]);
        store_le<Sample>(&target[i], combined<Sample, Operation>(a, b));
    }
}

template <class Sample>
sample_combiner combiner_for(int32_t operation) {
    switch (operation) {
        case QM_ARITH_ADD: return combine_samples<Sample, QM_ARITH_ADD>;
        case QM_ARITH_SUBTRACT: return combine_samples<Sample, QM_ARITH_SUBTRACT>;
        case QM_ARITH_MULTIPLY: return combine_samples<Sample, QM_ARITH_MULTIPLY>;
        case QM_ARITH_DIVIDE: return combine_samples<Sample, QM_ARITH_DIVIDE>;
        case QM_ARITH_AND: return combine_samples<Sample, QM_ARITH_AND>;
        case QM_ARITH_OR: return combine_samples<Sample, QM_ARITH_OR>;
        case QM_ARITH_XOR: return combine_samples<Sample, QM_ARITH_XOR>;
        case QM_ARITH_ADD_BIASED: return combine_samples<Sample, QM_ARITH_ADD_BIASED>;
        case QM_ARITH_COPY: return combine_samples<Sample, QM_ARITH_COPY>;
        default: return nullptr;
    }
}

bool combined_bit(int32_t operation, bool a, bool b) {
    switch (operation) {
        case QM_ARITH_ADD:
        case QM_ARITH_ADD_BIASED:
        case QM_ARITH_OR: return a || b;
        case QM_ARITH_SUBTRACT: return a && !b;
        case QM_ARITH_MULTIPLY:
        case QM_ARITH_AND: return a && b;
        // Only 0 / 1 gives 0; 0 / 0 counts as 1 here, though it is 0 for samples.
        case QM_ARITH_DIVIDE: return a || !b;
        case QM_ARITH_XOR: return a != b;
        default: return b;
    }
}

}  // namespace

sample_combiner sample_combiner_for(int32_t operation, sample_type type) {
    if (type == sample_type::byte) return combiner_for<uint8_t>(operation);
    return type == sample_type::signed_16 ? combiner_for<int16_t>(operation) : combiner_for<uint16_t>(operation);
}

bit_combiner::bit_combiner(int32_t operation, bool is_target_inverted, bool is_source_inverted) {
    for (const bool a : {false, true}) {
        for (const bool b : {false, true}) {
            // Here a and b are bits as stored. For an addition with both images inverted, stored 0
            // and 1 are seen as 1 and 0, the result is 1, and it is stored as 0.
            const bool result = combined_bit(operation, a != is_target_inverted, b != is_source_inverted);
            results_[a][b] = result != is_target_inverted ? UINT8_MAX : 0;
        }
    }
}

}  // namespace qm
