/*
 * Describes the PBM format to the rest of the program and binds its detection, information, read
 * and write functions into one table of slots.
 */
#include "formats/frame/built_in.hpp"
#include "formats/pnm/layout.hpp"

namespace qm {
namespace {

// Depths other than 1, 8 and 24 get an empty list, so a 4-bit image is offered no compression.
compression_list compressions_for(const bitmap_header& header) {
    return std::ranges::count(pbm_depths, header.bits) ? compression_list{pbm_text, pbm_raw} : compression_list{};
}

constexpr format_description description{
    .short_name = "PBM",
    .long_name = "PBM",
    .pattern = "*.pbm",
    .capabilities = loadable_and_savable,
    .compressions = {pbm_text, pbm_raw},
    .compressions_for = compressions_for,
};

}  // namespace

constinit const filter_functions PBM_filter{
    .detect = detect_slot<PBM_detect>,
    .info = info_slot<PBM_info_get>,
    .read = read_slot<PBM_read>,
    .write = write_slot<PBM_write>,
    .page_count = filter_page_count_one,
    .query = query_slot<description>,
};

}  // namespace qm
