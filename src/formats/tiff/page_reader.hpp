// What a page's tags say, with the defaults and repairs that make damaged and unusual files loadable.
#pragma once

#include <optional>

#include "formats/tiff/page.hpp"
#include "io/rows.hpp"
#include "os/option_blocks.hpp"

namespace qm::tiff {

/// Finds a page, counted from 1, and reads its directory. `context` may be a page cache.
Status read_page_tags(stream& data, int32_t page_number, void* context, TIF_info& page);

/// Reports the tags and derives all else. `page.first_tile` says which tile of a tiled page is wanted.
Status TIF_info_read(const stream& data, const TIF_option_block& options, TIF_info& page, palette_table& palette);

struct page_headers {
    bitmap_header image{};
    bitmap_header alpha{};  ///< of zeros without an extra sample
};

/// Also tells the page which of its samples are extra.
Result<page_headers> TIF_DIB_header_make(TIF_info& page);

/// Hands the headers to the loader.
Status announce(IO_descriptor& io, const page_headers& headers, const palette_table& palette);

/// The QM_COMPRESSION_ of a TIFF coding.
std::optional<int32_t> library_compression(uint16_t code);

struct subsampling {
    uint32_t across = 1;
    uint32_t down = 1;
};

/// How many luma samples share a pair of chroma samples.
subsampling chroma_subsampling(const TIF_info& page);

}  // namespace qm::tiff
