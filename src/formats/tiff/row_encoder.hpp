#pragma once

#include "core/error_stack.hpp"
#include "formats/tiff/page.hpp"
#include "io/buffered.hpp"
#include "io/rows.hpp"

namespace qm::tiff {

/// Fetches the rows of the image being saved and turns them into the samples of a page.
class row_encoder {
public:
    /// The header is that of the image, or in tile mode of a tile.
    static Result<row_encoder> create(IO_descriptor& io, const TIF_info& page, const bitmap_header& header);

    /// A row as a plane stores it, good until the next; empty when the caller has no more rows.
    Result<const_bytes> row(int32_t y, size_t plane);

private:
    /// The image or its alpha image.
    struct source {
        layer which;
        size_t row_size;
        row_fetch rows;
    };

    row_encoder(IO_descriptor& io, const TIF_info& page, const bitmap_header& header, source image)
        : io_(&io),
          page_(&page),
          depth_(header.bits),
          has_inks_(header.storage == QM_STORAGE_CMYK),
          image_(std::move(image)) {}

    static Result<source> open(IO_descriptor& io, const bitmap_header& header, layer which);
    Result<const_bytes> fetch(source& from, int32_t y);
    const_bytes samples_of(const_bytes pixels, const_bytes alpha);
    void encode_colors(const_bytes pixels, const_bytes alpha);

    IO_descriptor* io_;
    const TIF_info* page_;
    int32_t depth_;
    bool has_inks_;
    source image_;
    std::optional<source> alpha_;
    buffer<uint8_t> samples_;
    error_mark mark_;
};

/// Codes one row. Two equal bytes do not end a literal group, and the last byte of a row may get a group of its own.
/// With `low_bit_first` the samples come with their bits already reversed, and the control bytes are reversed too.
void TIF_packbits_encode(const_bytes row, buffered_writer& out, bool low_bit_first);

}  // namespace qm::tiff
