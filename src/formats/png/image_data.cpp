/*
 * Decodes the image data into bitmap rows. IDAT_source joins the chunks into one stream, the
 * inflater unpacks it, and row_decoder undoes the row filters and passes each row to convert_row.
 * After open, begin_pass must precede the first read of a pass, and each read then gives one row.
 * The row above, which the filters refer to, is tracked by pointer, because it may lie in a buffer
 * of the decoder or among the decoded bytes of the stream.
 */
#include "formats/png/image_data.hpp"

#include "core/settings.hpp"
#include "formats/png/convert.hpp"

namespace qm::png {
namespace {

/// The data of adjoining IDAT chunks as one sequence of bytes.
class IDAT_source {
public:
    /// The input stands at the first chunk.
    explicit IDAT_source(buffered_reader& input) : input_(&input) { enter_chunk(); }

    // Fills the target across chunk borders and returns less than was asked for only when the data
    // is over.
    size_t operator()(bytes target) {
        size_t done = 0;
        while (done < target.size() && !is_over_) {
            const size_t wanted = std::min<size_t>(left_in_chunk_, target.size() - done);
            const size_t count = input_->read(target.subspan(done, wanted));
            done += count;
            left_in_chunk_ -= static_cast<uint32_t>(count);
            // The file ended within the chunk. What was read still counts.
            is_over_ = count < wanted;
            // Also true for an empty chunk, which is thus passed without ending the data. The CRC
            // is skipped unchecked.
            if (left_in_chunk_ == 0) {
                input_->skip(chunk_field_size);
                enter_chunk();
            }
        }
        return done;
    }

private:
    void enter_chunk() {
        const std::optional<chunk_head> head = read_chunk_head(*input_);
        // The chunks must adjoin: any other type ends the data, even if more IDAT chunks follow
        // it.
        is_over_ = !head || head->type != chunk_type::IDAT;
        left_in_chunk_ = is_over_ ? 0 : head->length;
    }

    // Not owned; it must outlive the source.
    buffered_reader* input_;
    uint32_t left_in_chunk_ = 0;
    bool is_over_ = false;
};

/// RFC 1950, 2.2. The window size is of no interest: the inflater always has the largest.
Status read_zlib_header(IDAT_source& source) {
    constexpr uint32_t dictionary_flag = 0x0020;
    constexpr uint32_t method_mask = 0x0F00;
    constexpr uint32_t deflate_method = 0x0800;
    constexpr uint32_t check_divisor = 31;

    std::array<uint8_t, 2> stored{};
    const bool is_whole = source(stored) == stored.size();
    const uint32_t header = load_be<uint16_t>(stored.data());

    Status outcome;
    // Each test may replace the outcome of those before, so a wrong method wins over a bad
    // checksum. The common header 0x789C passes them all: it is 31 times 996, its method bits are
    // 0x0800, and the dictionary flag is clear.
    if (header & dictionary_flag) outcome = fail(QM_ERR_COMPRESSION);
    if (!is_whole || header % check_divisor != 0) outcome = fail(QM_ERR_HEADER_READ);
    if ((header & method_mask) != deflate_method) outcome = fail(QM_ERR_COMPRESSION);
    return outcome;
}

}  // namespace

Result<row_decoder> row_decoder::open(buffered_reader& input, const PNG_header& header) {
    // Without an IDAT the source starts at the end of the file, and reading the zlib header fails.
    input.seek(header.first_IDAT.value_or(input.size()));
    IDAT_source source(input);
    QM_TRY(read_zlib_header(source));

    row_decoder decoder(QM_TRY(deflate::inflater::create(source)), header.format);
    // Sized for the full width, so the narrower passes of an interlaced image fit too. The margins
    // lie on both sides of a row.
    const auto size = static_cast<int64_t>(header.format.row_bytes(header.width) + 2 * row_margin);
    for (buffer<uint8_t>* row : {&decoder.filtered_, &decoder.above_, &decoder.current_, &decoder.lower_}) {
        QM_TRY(row->resize(size));
    }
    if (processor_extensions_enabled()) {
        decoder.unfilter_ = unfilter_sse2;
        decoder.unfilter_two_ = unfilter_two_sse2;
    }
    return decoder;
}

void row_decoder::begin_pass(uint32_t width, uint32_t height) {
    row_size_ = static_cast<size_t>(format_.row_bytes(width));
    rows_left_ = height;
    has_lower_row_ = false;
    // PNG filters take the row above the first one as zeros, and this holds anew for each pass.
    std::ranges::fill(above_, 0);
    above_row_ = &above_[row_margin];
}

filtered_row row_decoder::work(const uint8_t* differences, const uint8_t* above, buffer<uint8_t>& row) const {
    return {.differences = differences,
            .above = above,
            .row = &row[row_margin],
            .size = row_size_,
            .pixel_size = static_cast<size_t>(format_.row_bytes(1))};
}

// Copies the row above out of the decoded bytes before they can move. When it already lies in its
// own buffer there is nothing to do.
void row_decoder::keep_above() {
    uint8_t* const kept = &above_[row_margin];
    if (above_row_ != kept) std::memcpy(kept, above_row_, row_size_);
    above_row_ = kept;
}

/// Only a row that must be decoded first may move the decoded bytes, so the row above is kept before.
Result<const_bytes> row_decoder::take_filtered_row() {
    // The filter type is one byte in front of the row.
    const size_t filtered_size = 1 + row_size_;
    if (const std::optional<const_bytes> decoded = stream_.take_decoded(filtered_size)) return *decoded;
    keep_above();
    return stream_.take(filtered_size, filtered_.span().subspan(row_margin, filtered_size));
}

/// A row without a filter stays where it lies. Two rows at once only with bytes that are decoded already, so that
/// damage is met at the same row as one at a time.
Status row_decoder::unfilter_next() {
    const const_bytes stored = QM_TRY(take_filtered_row());
    const auto filter = row_filter{stored[0]};
    if (!is_filtered(filter)) {
        // The row then lies among the decoded bytes, which is the case that keep_above exists for.
        above_row_ = &stored[1];
        return {};
    }
    const filtered_row upper = work(&stored[1], above_row_, current_);
    // The row in hand is still counted, so 2 means that another follows in this pass. The first
    // row of the next pass may have another size.
    const std::optional<const_bytes> next = rows_left_ >= 2 ? stream_.take_decoded(1 + row_size_) : std::nullopt;
    if (next) {
        // The lower row refers to the output of the upper one, which is being made in the same
        // call.
        unfilter_two_({filter, row_filter{(*next)[0]}}, upper, work(&(*next)[1], upper.row, lower_));
        has_lower_row_ = true;
    } else {
        unfilter_(filter, upper);
    }
    // Swapping makes the new row the row above without a copy, but the pointer must then be set
    // again.
    above_.swap(current_);
    above_row_ = &above_[row_margin];
    return {};
}

Status row_decoder::read(bytes pixels) {
    // The second row of a pair was finished by the previous call. It becomes the row above, just
    // as if it had been decoded now.
    if (has_lower_row_) {
        has_lower_row_ = false;
        above_.swap(lower_);
        above_row_ = &above_[row_margin];
    } else {
        QM_TRY(unfilter_next());
    }
    --rows_left_;
    convert_row(format_, const_bytes(above_row_, row_size_), pixels);
    return {};
}

}  // namespace qm::png
