/*
 * Connects the XBM, XPM and XWD readers and writers to the library's table of functions for a
 * format. Each format has a description, which its query slot carries as a template argument, and
 * a filter whose slots wrap the format's own functions. The work on the files is done by those
 * functions, not here.
 */
#include "formats/frame/built_in.hpp"
#include "formats/x11/text_formats.hpp"
#include "formats/x11/xwd.hpp"

namespace qm {
namespace {

// The depth list limits XBM to one bit per pixel.
constexpr format_description xbm_description{
    .short_name = "XBM",
    .long_name = "XBM",
    .pattern = "*.xbm",
    .capabilities = loadable_and_savable,
    .compressions = {QM_COMPRESSION_NONE},
    .compressions_for = only_at_depths<QM_COMPRESSION_NONE, 1>,
};

constexpr format_description xpm_description{
    .short_name = "XPM",
    .long_name = "XPM",
    .pattern = "*.xpm",
    .capabilities = loadable_and_savable,
    .compressions = {QM_COMPRESSION_NONE},
    .compressions_for = only_at_depths<QM_COMPRESSION_NONE, 1, 4, 8>,  // pixmaps are written from palettes only
};

constexpr format_description xwd_description{
    .short_name = "XWD",
    .long_name = "XWD",
    .pattern = "*.wd;*.xwd",
    .capabilities = loadable_and_savable,
    .compressions = {QM_COMPRESSION_NONE},
    .compressions_for = only_at_depths<QM_COMPRESSION_NONE, 1, 4, 8, 24>,
};

}  // namespace

// With constinit the table is filled at compile time, so it can be used even while other globals
// are being initialized.
constinit const filter_functions XBM_filter{
    .detect = detect_slot<XBM_detect>,
    .info = info_slot<XBM_info_get>,
    .read = read_slot<XBM_read>,
    .write = write_slot<XBM_write>,
    .page_count = filter_page_count_one,
    .query = query_slot<xbm_description>,
};

// Detection goes through another slot wrapper than for the other two formats.
constinit const filter_functions XPM_filter{
    .detect = deep_detect_slot<XPM_detect>,
    .info = info_slot<XPM_info_get>,
    .read = read_slot<XPM_read>,
    .write = write_slot<XPM_write>,
    .page_count = filter_page_count_one,
    .query = query_slot<xpm_description>,
};

constinit const filter_functions XWD_filter{
    .detect = detect_slot<XWD_detect>,
    .info = info_slot<XWD_info_get>,
    .read = read_slot<XWD_read>,
    .write = write_slot<XWD_write>,
    .page_count = filter_page_count_one,
    .query = query_slot<xwd_description>,
};

}  // namespace qm
