/*
 * Fills the table of functions through which bitmap files are detected, described, read, written
 * and counted in pages, together with the names, patterns and compressions that a query about the
 * format is answered from.
 */
#include "formats/bmp/layout.hpp"
#include "formats/frame/built_in.hpp"

namespace qm {
namespace {

constexpr format_description description{
    .short_name = "BMP",
    .long_name = "Microsoft Windows Bitmap",
    .pattern = "*.bmp;*.dib",
    .capabilities = loadable_and_savable,
    .compressions = {QM_COMPRESSION_NONE, QM_COMPRESSION_RLE},
    .compressions_for = DIB_compressions_for,
};

}  // namespace

constinit const filter_functions BMP_filter{
    .detect = detect_slot<BMP_detect>,
    .info = info_slot<BMP_info_get>,
    .read = read_slot<BMP_read>,
    .write = write_slot<BMP_write>,
    .page_count = page_count_slot<BMP_page_count_get>,
    .query = query_slot<description>,
};

}  // namespace qm
