// Decodes a deflate stream (RFC 1951) piece by piece, in constant memory.
#pragma once

#include <functional>
#include <optional>

#include "codecs/deflate/bit_reader.hpp"
#include "codecs/deflate/decode_table.hpp"
#include "core/buffer.hpp"

namespace qm::deflate {

class inflater {
public:
    /// Fills its argument with the next bytes of the stream and returns their number, which is less only at the end.
    using source = std::function<size_t(bytes)>;

    static Result<inflater> create(source input);

    /// Fills `target` with the next decoded bytes. Damage counts only once it is reached: QM_ERR_INTERNAL for invalid
    /// codes, input that breaks off, or a stream that is complete but shorter than what is asked of it;
    /// QM_ERR_COMPRESSION for a stored block whose length fails its complement.
    Status read(bytes target);

    /// The next `count` bytes, as read() gives them: where they lie decoded if they lie in one piece, else copied into
    /// the first `count` bytes of `spare`. Good until the next call. Up to 8 bytes behind the result may be read, but
    /// mean nothing.
    Result<const_bytes> take(size_t count, bytes spare);

    /// The next `count` bytes as take() gives them, but only if they are decoded already: this decodes nothing, meets
    /// no damage, and leaves what take() gave before where it is.
    std::optional<const_bytes> take_decoded(size_t count);

private:
    enum class stage { between_blocks, stored_block, coded_block, stopped };

    inflater(source input, buffer<uint8_t> input_bytes, buffer<uint8_t> window);

    void fill();
    void slide_window();
    void top_up_input();
    void stop(int32_t reason);

    void read_block_header();
    void read_stored_header();
    bool read_dynamic_header();
    bool read_code_lengths(bytes lengths);
    uint32_t read_value(value_range range) { return range.base + reader_.read(range.extra_bits); }
    void use_codes(const_bytes literal_lengths, const_bytes distance_lengths);

    void copy_stored_bytes();
    void decode_symbols();
    template <uint32_t LiteralIndexBits>
    void decode_symbols_in();

    source source_;
    buffer<uint8_t> input_;
    const uint8_t* input_end_;
    bool is_source_dry_ = false;
    bit_reader reader_;

    buffer<uint8_t> window_;
    uint8_t* unread_;
    uint8_t* decoded_end_;

    stage stage_ = stage::between_blocks;
    int32_t stop_reason_ = QM_SUCCESS;
    bool is_final_block_ = false;
    bool has_fixed_codes_ = false;
    size_t stored_bytes_left_ = 0;
    decode_table<alphabet::literals> literals_{};
    decode_table<alphabet::distances> distances_{};
};

}  // namespace qm::deflate
