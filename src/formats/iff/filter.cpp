/*
 * Ties the IFF functions to the slots through which the format is detected, read, written and
 * queried.
 */
#include "formats/frame/built_in.hpp"
#include "formats/iff/layout.hpp"

namespace qm {
namespace {

// The query for a given header goes by depth: 24 bits give the one compression, 16 bits an empty
// list.
constexpr format_description description{
    .short_name = "IFF",
    .long_name = "Interchange File Format",
    .pattern = "*.iff",
    .capabilities = loadable_and_savable | QM_CAN_LOAD_PAGES,
    .compressions = {QM_COMPRESSION_NONE},
    .compressions_for = only_at_depths<QM_COMPRESSION_NONE, 1, 4, 8, 24>,
};

}  // namespace

constinit const filter_functions IFF_filter{
    .detect = detect_slot<iff::IFF_detect>,
    .info = info_slot<iff::IFF_info_get>,
    .read = read_slot<iff::IFF_read>,
    .write = write_slot<iff::IFF_write>,
    .page_count = page_count_slot<iff::IFF_page_count_get>,
    .query = query_slot<description>,
};

}  // namespace qm
