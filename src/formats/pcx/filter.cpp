/*
 * A lone PCX image runs to the end of its file, so describing and reading it pass the frame's size
 * as the end to the page functions that DCX pages go through as well.
 */
#include "formats/frame/built_in.hpp"
#include "formats/pcx/layout.hpp"
#include "os/option_blocks.hpp"

namespace qm {
namespace {

constexpr format_description description{
    .short_name = "PCX",
    .long_name = "PC Paintbrush File Format",
    .pattern = "*.pcx",
    .capabilities = loadable_and_savable,
    .compressions = {QM_COMPRESSION_RLE},
    .compressions_for = only_at_depths<QM_COMPRESSION_RLE, 1, 4, 8, 24>,
};

// The length is tested first, so that a shorter start is turned down without being indexed.
bool PCX_detect(const_bytes start) {
    return start.size() >= 3 && start[0] == pcx_manufacturer && start[1] <= pcx_latest_version && start[2] == 1;
}

Result<page_info> PCX_info_get(filter_frame& frame) { return pcx_page_describe(frame, frame.size()); }

Status PCX_read(filter_frame& frame) { return pcx_page_read(frame, frame.size()); }

Status PCX_write(filter_frame& frame) {
    const bool is_coded = frame.options<PCX_options>().is_coded != 0;
    // An image that the format cannot hold returns here, before pcx_page_write is called.
    return pcx_page_write(frame.io, QM_TRY(pcx_image_get(frame.io)), is_coded);
}

}  // namespace

constinit const filter_functions PCX_filter{
    .detect = detect_slot<PCX_detect>,
    .info = info_slot<PCX_info_get>,
    .read = read_slot<PCX_read>,
    .write = write_slot<PCX_write>,
    .page_count = filter_page_count_one,
    .query = query_slot<description>,
};

}  // namespace qm
