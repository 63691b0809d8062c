// GIF files are recognised here, but an add-on module decodes and encodes them. Without one, every use of such a file
// ends in a clear error.
#include "formats/frame/built_in.hpp"
#include "formats/frame/conventions.hpp"

namespace qm {
namespace {

bool GIF_detect(const_bytes start) { return starts_with(start, "GIF"); }

Status module_missing() { return fail(QM_ERR_MODULE_MISSING); }

Result<page_info> GIF_info_get(filter_frame& /*frame*/) { return module_missing(); }
Status GIF_read(filter_frame& /*frame*/) { return module_missing(); }
Status GIF_write(filter_frame& /*frame*/) { return module_missing(); }
Result<int32_t> GIF_page_count_get(filter_frame& /*frame*/) { return module_missing(); }

int32_t QM_CALL gif_page_count_slot(IO_descriptor* io, void* options, int32_t* count, void** context) {
    *count = 0;
    return page_count_slot<GIF_page_count_get>(io, options, count, context);
}

constexpr format_description description{.short_name = "GIF - stub",
                                         .long_name = "Graphics Interchange Format - stub",
                                         .pattern = "*.gif",
                                         .capabilities = QM_CAN_DETECT};

}  // namespace

constinit const filter_functions GIF_filter{
    .detect = detect_slot<GIF_detect>,
    .info = info_slot<GIF_info_get>,
    .read = read_slot<GIF_read>,
    .write = write_slot<GIF_write>,
    .page_count = gif_page_count_slot,
    .query = query_slot<description>,
};

}  // namespace qm
