// X bitmaps and X pixmaps, which are C source text.
#pragma once

#include "formats/frame/conventions.hpp"
#include "formats/frame/filter.hpp"

namespace qm {

bool XBM_detect(const_bytes start);
Result<page_info> XBM_info_get(filter_frame& frame);
Status XBM_read(filter_frame& frame);
Status XBM_write(filter_frame& frame);

bool XPM_detect(filter_frame& frame, const_bytes start);
Result<page_info> XPM_info_get(filter_frame& frame);
Status XPM_read(filter_frame& frame);
Status XPM_write(filter_frame& frame);

/// The colour of a name, in any case.
std::optional<palette_entry> xpm_color_named(std::string_view name);

/// A name that means this colour to every program; empty when there is none.
std::string_view xpm_portable_name(const palette_entry& entry);

}  // namespace qm
