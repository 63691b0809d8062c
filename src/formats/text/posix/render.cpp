// Without the window system's fonts, text cannot be measured or drawn.
#include "formats/text/layout.hpp"

namespace qm {

Result<int32_t> TXT_page_count(filter_frame& /*frame*/, TXT_options /*options*/) { return fail(QM_ERR_PLATFORM); }

Status TXT_render(filter_frame& /*frame*/, TXT_options& /*options*/, const page_info& /*page*/) {
    return fail(QM_ERR_PLATFORM);
}

Result<int32_t> TXT_widest_line(IO_descriptor& /*io*/, const TXT_options& /*options*/, int32_t /*longest*/) {
    return fail(QM_ERR_PLATFORM);
}

}  // namespace qm
