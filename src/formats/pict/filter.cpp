/*
 * Ties the functions that detect, describe, read and write PICT to the slots through which a
 * format is called, and states its name, file patterns and depths. A file always counts as one
 * page.
 */
#include "formats/frame/built_in.hpp"
#include "formats/pict/layout.hpp"

namespace qm {
namespace {

constexpr format_description description{
    .short_name = "PICT",
    .long_name = "Mac PICT",
    .pattern = "*.pct;*.pict",
    .capabilities = loadable_and_savable,
    .compressions = {QM_COMPRESSION_NONE},
    .compressions_for = only_at_depths<QM_COMPRESSION_NONE, 1, 4, 8, 24>,
};

}  // namespace

constinit const filter_functions PICT_filter{
    .detect = deep_detect_slot<pict::PCT_detect>,
    .info = info_slot<pict::PCT_info_get>,
    .read = read_slot<pict::PCT_read>,
    .write = write_slot<pict::PCT_write>,
    .page_count = filter_page_count_one,
    .query = query_slot<description>,
};

}  // namespace qm
