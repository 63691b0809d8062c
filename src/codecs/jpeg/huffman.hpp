// Huffman tables: as a stream defines them, for decoding, and for coding.
#pragma once

#include <array>
#include <cstdint>
#include <numeric>

#include "codecs/jpeg/frame.hpp"

namespace qm::jpeg {

inline constexpr int max_code_length = 16;
inline constexpr int max_huffman_symbols = 256;

struct huffman_spec {
    std::array<uint8_t, max_code_length> counts{};      ///< of the codes of length 1 to 16
    std::array<uint8_t, max_huffman_symbols> values{};  ///< shortest code first

    int symbol_count() const { return std::accumulate(counts.begin(), counts.end(), 0); }
};

/// ITU-T T.81 Tables K.3 to K.6. Table 0 is for luminance and table 1 for chrominance.
const huffman_spec& standard_huffman_spec(table_class kind, int table);

using symbol_counts = std::array<uint32_t, max_huffman_symbols>;

/// The best table for these frequencies that leaves the code of all ones unused.
huffman_spec JPG_huff_table_optimize(const symbol_counts& frequencies);

struct JPG_huff_code {
    uint16_t code = 0;
    uint16_t length = 0;
};

/// Indexed by symbol.
using huffman_codes = std::array<JPG_huff_code, max_huffman_symbols>;

huffman_codes JPG_huff_codes_from_spec(const huffman_spec& spec);

/// Decodes. A default-made table is one that no stream has defined.
class JPG_huff_table {
public:
    static constexpr int lookup_bits = 10;

    /// A symbol taken apart, with all that is needed to step over it at once.
    struct alignas(4) entry {
        uint8_t total_length = 0;  ///< of the code and the `size` bits after it
        uint8_t code_length = 0;
        uint8_t run = 0;
        uint8_t size = 0;
    };

    /// A short code with the value bits after it, where both fit in lookup_bits: all that a coefficient or a DC
    /// difference needs, taken in one look-up.
    /// An AC table joins the end of a block too, as the value 0 after a run that passes the last position.
    struct alignas(4) joined_entry {
        int16_t value = 0;
        uint8_t run = 0;
        uint8_t total_length = 0;  ///< 0 where the symbol is longer, or is another AC symbol of size 0
    };

    static constexpr uint8_t end_of_block_run = last_position;

    /// Its first symbol is the joined one. For the AC coefficients of a sequential scan, an AC table adds a second
    /// one behind it where the codes and value bits of both fit in lookup_bits, so that the two are taken in one
    /// look-up. As a second symbol, sixteen zeros count as a run of fifteen before a coefficient of 0, which is how
    /// they decode one by one.
    struct alignas(8) paired_entry {
        joined_entry first;
        int16_t second_value = 0;  ///< the first's again where there is no second, so that storing it changes nothing
        uint8_t second_step = 0;   ///< from the first's position to the second's: 0 where there is none, past the
                                   ///< last position for an end of block
        uint8_t total_length = 0;  ///< of both; the first's where there is no second
    };

    JPG_huff_table() = default;

    /// Codes for which the counts leave no room are dropped. The class tells what a symbol of size 0 means.
    JPG_huff_table(const huffman_spec& spec, table_class kind);

    bool is_defined() const { return is_defined_; }

    /// By the next lookup_bits bits. All zeros when the code is longer.
    entry short_code(size_t bits) const { return lookup_[bits]; }

    /// By the next lookup_bits bits.
    joined_entry joined_code(size_t bits) const { return paired_[bits].first; }

    /// By the next lookup_bits bits. Only an AC table pairs symbols.
    paired_entry paired_code(size_t bits) const { return paired_[bits]; }

    /// By the next 16 bits. Bits that are no code count as symbol 0.
    [[gnu::pure]] entry long_code(uint32_t bits) const;

private:
    /// The joined symbol at the start of `index`, or sixteen zeros there.
    joined_entry second_symbol(uint32_t index) const;
    void pair_symbols();

    std::array<entry, 1 << lookup_bits> lookup_{};
    std::array<paired_entry, 1 << lookup_bits> paired_{};
    std::array<uint32_t, max_code_length + 1> code_ends_{};     ///< by length: the code after its last, or 0
    std::array<int32_t, max_code_length + 1> index_offsets_{};  ///< by length: from a code to its place in values_
    std::array<uint8_t, max_huffman_symbols> values_{};
    bool is_defined_ = false;
};

}  // namespace qm::jpeg
