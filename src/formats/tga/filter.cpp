/*
 * Registers TGA as a filter through one constant table, which adapts the detection, info, read and
 * write functions to the slots of the frame and answers queries from a description of names,
 * pattern and depths.
 */
#include "formats/frame/built_in.hpp"
#include "formats/tga/layout.hpp"

namespace qm {
namespace {

constexpr format_description description{
    .short_name = "TGA",
    .long_name = "TGA",
    .pattern = "*.tga;*.tpic",
    .capabilities = loadable_and_savable,
    .compressions = {QM_COMPRESSION_NONE},
    .compressions_for = only_at_depths<QM_COMPRESSION_NONE, 1, 4, 8, 24>,
};

}  // namespace

constinit const filter_functions TGA_filter{
    .detect = deep_detect_slot<TGA_detect>,
    .info = info_slot<TGA_info_get>,
    .read = read_slot<TGA_read>,
    .write = write_slot<TGA_write>,
    .page_count = filter_page_count_one,
    .query = query_slot<description>,
};

}  // namespace qm
