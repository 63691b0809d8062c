// The image-control block: the option blocks of all built-in filters, side by side. Their places and layouts are fixed,
// because add-on modules receive copies.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/bytes.hpp"
#include "core/scan_script.hpp"
#include "core/status.hpp"

namespace qm {

/// Where each built-in filter's option block begins in the image-control block, whose size is `end`. The headerless
/// CCITT formats share the fax block; raw pixels and the headerless formats that modules decode share the raw block;
/// formats without options share one word that nothing reads.
namespace options_at {
inline constexpr uint16_t bmp = 4, btr = 24, cals = 32, clp = 36, dcx = 44, eps = 52, fax = 104, gem = 124, gif = 128,
                          ioca = 140, unused = 144, iff = 148, imt = 152, jpeg = 156, kfx = 260, lv = 268, msp = 276,
                          pbm = 280, pict = 284, pcx = 292, pcd = 296, psd = 300, png = 312, sun = 328, sgi = 332,
                          tga = 340, tiff = 388, text = 740, wmf = 832, wpg = 848, xbm = 852, xpm = 856, xwd = 860,
                          ncr = 864, afx = 872, avi = 876, raw = 1144, imr = 1188, end = 1192;
}  // namespace options_at

void iQM_image_control_block_create();

/// A filter's present options. Work on a copy: the caller may change them meanwhile.
const_bytes option_block(uint32_t offset, uint32_t size);

/// A filter's options as a new image-control block has them.
std::vector<uint8_t> default_option_block(uint32_t offset, uint32_t size);

/// The present JPEG options, for the formats that embed JPEG data.
JPG_option_block jpeg_option_block();

/// The script that a copy of the JPEG options refers to; empty when its scan count is out of range.
std::span<const JPG_scan_spec> jpeg_scan_script(const JPG_option_block& options);

Status iQM_image_control_set(int32_t code, intptr_t value);
Status iQM_image_control_get(int32_t code, void* value);

}  // namespace qm
