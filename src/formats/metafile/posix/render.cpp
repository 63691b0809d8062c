// Without the graphics device interface, metafiles cannot be played.
#include "formats/metafile/layout.hpp"

namespace qm {

std::array<uint32_t, 2> WMF_screen_dpi_get() { return {96, 96}; }

Status WMF_render_rows(IO_descriptor& /*io*/, const bitmap_header& /*header*/, const_bytes /*data*/,
                       bool /*is_enhanced*/, const WMF_frame& /*frame*/) {
    return fail(QM_ERR_PLATFORM);
}

}  // namespace qm
