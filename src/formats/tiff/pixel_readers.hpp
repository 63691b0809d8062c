// The decoders of a page's pixels, one for each family of codings. Only TIF_jpeg_read() announces the bitmap itself.
#pragma once

#include "formats/tiff/page_reader.hpp"

namespace qm::tiff {

struct read_job {
    const stream& data;
    const TIF_option_block& options;
    TIF_info& page;
    const page_headers& headers;
    const palette_table& palette;

    IO_descriptor& io() const { return data.io(); }
};

/// Uncompressed and PackBits.
Status TIF_plain_read(const read_job& job);

/// Uncompressed, in data units.
Status tif_ycbcr_read(const read_job& job);

Status tif_fax_read(const read_job& job);
Status TIF_lzw_read(const read_job& job);
Status TIF_jbig_read(const read_job& job);
Status TIF_jpeg_read(const read_job& job);

}  // namespace qm::tiff
