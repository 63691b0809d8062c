// The portable bitmap, greymap and pixmap formats: P1 to P3 as text, P4 to P6 as bytes.
#pragma once

#include "formats/frame/conventions.hpp"
#include "formats/frame/filter.hpp"

namespace qm {

/// The formats' use of the compression codes.
enum { pbm_text = QM_COMPRESSION_NONE, pbm_raw = QM_COMPRESSION_PACKBITS };

/// By the digit after the 'P', from '1' and again from '4'.
inline constexpr std::array<int32_t, 3> pbm_depths{1, 8, 24};

bool PBM_detect(const_bytes start);
Result<page_info> PBM_info_get(filter_frame& frame);
Status PBM_read(filter_frame& frame);
Status PBM_write(filter_frame& frame);

}  // namespace qm
