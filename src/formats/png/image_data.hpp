// From the IDAT chunks of a PNG file to rows of pixels.
#pragma once

#include "codecs/deflate/inflater.hpp"
#include "formats/png/chunks.hpp"
#include "formats/png/unfilter.hpp"

namespace qm::png {

/// Hands out the rows of one pass after the other; a plain image is a single pass.
class row_decoder {
public:
    /// Checks the zlib header. The input must outlive the decoder.
    static Result<row_decoder> open(buffered_reader& input, const PNG_header& header);

    /// `width` is at most that of the image. A pass of `height` rows asks read() for no more.
    void begin_pass(uint32_t width, uint32_t height);

    /// Decodes the next row of the pass into the beginning of a bitmap row.
    Status read(bytes pixels);

private:
    row_decoder(deflate::inflater stream, pixel_format format) : stream_(std::move(stream)), format_(format) {}

    filtered_row work(const uint8_t* differences, const uint8_t* above, buffer<uint8_t>& row) const;
    /// Copies the row above into above_, if it lies elsewhere.
    void keep_above();
    Result<const_bytes> take_filtered_row();
    /// Unfilters the next row, and the one after it into lower_ as well if its bytes are at hand. The row above the
    /// next one is then the one that read() delivers.
    Status unfilter_next();

    deflate::inflater stream_;
    pixel_format format_;
    decltype(&unfilter) unfilter_ = unfilter;
    decltype(&unfilter_two) unfilter_two_ = unfilter_two;
    size_t row_size_ = 0;
    uint32_t rows_left_ = 0;
    bool has_lower_row_ = false;
    /// In above_, or where the stream decoded an unfiltered row, which stays there until the stream decodes more.
    const uint8_t* above_row_ = nullptr;

    // Each has a margin on both sides.
    buffer<uint8_t> filtered_;
    buffer<uint8_t> above_;
    buffer<uint8_t> current_;
    buffer<uint8_t> lower_;  ///< the row after current_, when two were unfiltered at once
};

}  // namespace qm::png
