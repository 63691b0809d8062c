#include "core/arithmetic.hpp"
#include "formats/bmp/packed.hpp"
#include "formats/bmp/run_length.hpp"
#include "image/pixel_row.hpp"
#include "io/load_callbacks.hpp"

namespace qm {
namespace {

/// Decodes one row after another. A row counts as long as its padding, which some writers code too.
template <int Bits>
class run_length_decoder {
public:
    run_length_decoder(IO_descriptor& io, const bitmap_header& header, int64_t data_length)
        : in_(io, std::endian::little),
          width_(header.width),
          rows_left_(header.height),
          length_(row_size(header) * (8 / Bits)) {
        in_.limit(data_length);
    }

    /// `row` holds zeros. Gives the part of it that may no longer do so.
    Result<bytes> decode(bytes row) {
        --rows_left_;
        if (blank_rows_ > 0) {
            --blank_rows_;
            return bytes();
        }
        row_ = row;
        x_ = std::exchange(next_column_, 0);

        bool goes_on = carried_.count == 0 || resume_carried_run();
        while (goes_on) goes_on = QM_TRY(decode_pair());
        return row.first(divide_rounding_up<size_t>(x_, 8 / Bits));
    }

    bool has_only_blank_rows_left() const { return blank_rows_ >= rows_left_; }

private:
    struct run {
        size_t count = 0;
        uint8_t value = 0;
    };

    /// False at the end of the row.
    Result<bool> decode_pair() {
        const const_bytes pair = in_.take(2);
        if (pair.empty()) return run_out();
        const uint8_t count = pair[0];
        const uint8_t value = pair[1];
        if (count > 0) return decode_run({count, value});

        switch (value) {
            case end_of_line: return false;
            case end_of_bitmap: blank_rows_ = rows_left_; return false;
            case delta: return decode_delta();
            default: return decode_literal(value);
        }
    }

    Result<bool> run_out() {
        if (Bits == 4) return fail(QM_ERR_PIXELS_READ);
        const int32_t missing = rows_left_ + (x_ < width_);
        if (missing > 0) warn_end_of_data(missing);
        blank_rows_ = rows_left_;
        return false;
    }

    // A run that passes the end of the row is dropped at 4 bits. At 8 bits it fills the row, and what is left of it
    // starts the next one. When the row's end is coded right after it, the writer merely counted too far: the row
    // ends there and nothing is carried, so the rows after it do not shift.
    bool decode_run(run next) {
        if (next.count <= room()) {
            fill(next);
            return true;
        }
        const size_t rest = next.count - room();
        if constexpr (Bits == 8) fill({room(), next.value});
        if (row_end_follows()) return true;
        if constexpr (Bits == 8) carried_ = {rest, next.value};
        return false;
    }

    /// Whether the next pair ends the row or the bitmap; it is left to be read.
    bool row_end_follows() {
        const const_bytes pair = in_.peek(2);
        return pair.size() == 2 && pair[0] == 0 && (pair[1] == end_of_line || pair[1] == end_of_bitmap);
    }

    bool resume_carried_run() {
        const size_t count = std::min(carried_.count, room());
        fill({count, carried_.value});
        carried_.count -= count;
        return carried_.count == 0;
    }

    void fill(run pixels) {
        if constexpr (Bits == 8) {
            std::fill_n(row_.data() + x_, pixels.count, pixels.value);
        } else {
            const const_pixel_row<4> pair(const_bytes(&pixels.value, 1));
            for (size_t i = 0; i < pixels.count; ++i) pixel_row<4>(row_).set(x_ + i, pair.get(i % 2));
        }
        x_ += pixels.count;
    }

    Result<bool> decode_delta() {
        const const_bytes distance = in_.take(2);
        if (distance.empty()) return fail(QM_ERR_PIXELS_READ);
        const uint8_t right = distance[0];
        const uint8_t down = distance[1];
        if (right > room()) return fail(QM_ERR_COMPRESSION);

        x_ += right;
        if (down == 0) return true;
        blank_rows_ = down - 1;
        next_column_ = x_;
        return false;
    }

    Result<bool> decode_literal(size_t count) {
        if (count > room()) return fail(QM_ERR_COMPRESSION);
        const size_t size = (count * Bits + 15) / 16 * 2;
        const const_bytes literal = in_.take(size);
        if (literal.empty()) return fail(QM_ERR_PIXELS_READ);

        if constexpr (Bits == 8) {
            std::copy_n(literal.data(), count, row_.data() + x_);
        } else {
            for (size_t i = 0; i < count; ++i) pixel_row<4>(row_).set(x_ + i, const_pixel_row<4>(literal).get(i));
        }
        x_ += count;
        return true;
    }

    size_t room() const { return length_ - x_; }

    buffered_reader in_;
    size_t width_;
    int32_t rows_left_;
    size_t length_;
    bytes row_;
    size_t x_ = 0;

    int32_t blank_rows_ = 0;
    size_t next_column_ = 0;
    run carried_;
};

// Two bytes can stand for any number of blank rows of any width, so those must cost as little as can be.
template <int Bits>
Status read_coded_rows(IO_descriptor& io, const bitmap_header& header, row_order order, int64_t length) {
    run_length_decoder<Bits> decoder(io, header, length);
    auto row = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(row_size(header))));
    const bool may_stop_early = can_omit_zero_rows(io);
    for (int32_t index = 0; index < header.height; ++index) {
        if (may_stop_early && decoder.has_only_blank_rows_left()) break;
        const bytes written = QM_TRY(decoder.decode(row));
        QM_TRY(IO_raster_set(io, row_at(index, header.height, order), row));
        std::ranges::fill(written, 0);
    }
    return {};
}

}  // namespace

Status BMP_raster_read_rle(IO_descriptor& io, const bitmap_header& header, row_order order, int64_t length) {
    if (header.bits == 4) return read_coded_rows<4>(io, header, order, length);
    return header.bits == 8 ? read_coded_rows<8>(io, header, order, length) : fail(QM_ERR_COMPRESSION, header.bits);
}

}  // namespace qm
