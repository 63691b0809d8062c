// Codes a deflate stream (RFC 1951) piece by piece, in constant memory.
#pragma once

#include <functional>

#include "codecs/deflate/block_writer.hpp"
#include "codecs/deflate/matcher.hpp"
#include "core/buffer.hpp"

namespace qm::deflate {

inline constexpr uint32_t highest_level = 9;

/// Level 0 stores; levels 1 to 4 match greedily and use the fixed codes; levels 5 to 9 match lazily and give each block
/// codes of its own. The stream does not depend on how the input is cut into pieces.
class deflater {
public:
    /// Receives the stream, a block at a time.
    using sink = std::function<Status(const_bytes)>;

    /// A level above the highest counts as 3.
    static Result<deflater> create(uint32_t level, sink output);

    Status write(const_bytes data);

    /// Writes the final block. Nothing may follow.
    Status finish();

private:
    struct compressor {
        matcher finder;
        token_block block;
        block_writer writer;
    };

    explicit deflater(sink output) : sink_(std::move(output)) {}

    Status store(const_bytes data);
    Status write_stored_block(bool is_final);
    Status compress(const_bytes data);
    Status write_full_blocks(bool is_input_over);
    Status write_coded_block(bool is_final);

    sink sink_;

    buffer<uint8_t> stored_block_;  ///< level 0 only
    size_t stored_count_ = 0;

    buffer<compressor> compressor_;  ///< one, at the other levels
    bool allows_dynamic_codes_ = false;
};

}  // namespace qm::deflate
