// Asking about a file without loading it. `context` is what the page count made for a file that stays open.
#pragma once

#include "formats/frame/filter.hpp"
#include "pipeline/registry.hpp"
#include "pipeline/source.hpp"

namespace qm {

struct page_summary {
    int32_t format = QM_FORMAT_UNKNOWN;
    int32_t compression = QM_COMPRESSION_NONE;
    bitmap_header header{};
};

Result<page_summary> iQM_info_get(const load_source& source, int32_t page = 1, void* context = nullptr);

/// A context that the filter stores in `*context` is the caller's to free with filter_cache_free(), also after a
/// failure.
Result<int32_t> iQM_page_count_get(const load_source& source, void** context = nullptr);

/// The pages that one format's filter counts in the file, whatever filter would detect it.
Result<int32_t> page_count_as(const filter& format, const load_source& source);

Result<tile_counts> iQM_tile_count_get(const load_source& source, int32_t page, void* context = nullptr);

}  // namespace qm
