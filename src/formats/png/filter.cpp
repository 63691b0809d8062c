/*
 * Connects the PNG functions to the frame through one constant table, whose slots wrap detection,
 * info, reading, writing and the query of the description.
 */
#include "formats/frame/built_in.hpp"
#include "formats/png/layout.hpp"
#include "formats/png/png.hpp"

namespace qm {
namespace {

constexpr format_description description{
    .short_name = "PNG",
    .long_name = "Portable Network Graphics",
    .pattern = "*.png",
    .capabilities = loadable_and_savable,
    .compressions = {QM_COMPRESSION_DEFLATE},
    .compressions_for = only_at_depths<QM_COMPRESSION_DEFLATE, 1, 4, 8, 24>,
};

bool PNG_detect(const_bytes start) {
    // The limit keeps `first` within a short start. Such a start is then refused, as ranges of
    // unequal length are not equal.
    return std::ranges::equal(start.first(std::min(start.size(), png::signature.size())), png::signature);
}

}  // namespace

constinit const filter_functions PNG_filter{
    .detect = detect_slot<PNG_detect>,
    .info = info_slot<png::PNG_info_get>,
    .read = read_slot<png::PNG_read>,
    .write = write_slot<png::PNG_write>,
    .page_count = filter_page_count_one,
    .query = query_slot<description>,
};

}  // namespace qm
