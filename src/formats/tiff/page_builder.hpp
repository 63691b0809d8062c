// The tags of a page that is about to be written. Nothing here touches the stream, so a refusal leaves it as it was.
#pragma once

#include <optional>

#include "formats/tiff/page.hpp"
#include "io/rows.hpp"
#include "os/option_blocks.hpp"

namespace qm::tiff {

/// What is to be saved, and how.
struct page_request {
    IO_descriptor& io;
    const TIF_option_block& options;
    int32_t compression;  ///< QM_COMPRESSION_
    const bitmap_info& image;
    const std::optional<bitmap_info>& alpha;
};

/// The rules of class F, as QM_ERR_TIFF_CLASS_F tells which one a page breaks.
enum class fax_rule { width = 0, photometric = 1, coding = 2, depth = 3, samples = 4, unit = 10, resolution = 11 };

/// Chooses the samples and the layout, and puts their tags. Those that only writing can tell hold zeros. The page's
/// width and length are a tile's if it has tiles.
Status TIF_tags_build(const page_request& request, TIF_info& page);

/// Puts the offsets and byte counts as they are now.
Status put_strip_tags(TIF_info& page);

/// Puts the orientation, the resolution, the texts and the caller's own tags.
Status TIF_tags_descriptive(const page_request& request, TIF_info& page);

}  // namespace qm::tiff
