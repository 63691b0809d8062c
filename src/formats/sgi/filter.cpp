/*
 * Binds the SGI functions and a constant description into one filter table, for files of a single
 * page. The description lists no compression, because the writer takes run-length coding from its
 * own options.
 */
#include "formats/frame/built_in.hpp"
#include "formats/sgi/layout.hpp"

namespace qm {
namespace {

constexpr format_description description{
    .short_name = "SGI",
    .long_name = "SGI",
    .pattern = "*.sgi;*.bw;*.rgb;*.rgba",
    .capabilities = loadable_and_savable,
    .compressions = {QM_COMPRESSION_NONE},
    .compressions_for = only_at_depths<QM_COMPRESSION_NONE, 1, 4, 8, 24>,
};

}  // namespace

constinit const filter_functions SGI_filter{
    .detect = detect_slot<sgi::SGI_detect>,
    .info = info_slot<sgi::SGI_info_get>,
    .read = read_slot<sgi::SGI_read>,
    .write = write_slot<sgi::SGI_write>,
    .page_count = filter_page_count_one,
    .query = query_slot<description>,
};

}  // namespace qm
