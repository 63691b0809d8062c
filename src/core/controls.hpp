// The image-control block: the option blocks of all built-in filters, side by side. Their places and layouts are fixed,
// because add-on modules receive copies.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/bytes.hpp"
#include "core/scan_script.hpp"
#include "core/status.hpp"
#include "os/option_blocks.hpp"

namespace qm {

/// The size of the image-control block; os/option_blocks.hpp gives its layout.
inline constexpr uint32_t image_control_block_size = sizeof(image_control_block_layout);

void iQM_image_control_block_create();

/// A filter's present options. Work on a copy: the caller may change them meanwhile.
const_bytes option_block(option_slot slot);

/// A filter's options as a new image-control block has them.
std::vector<uint8_t> default_option_block(option_slot slot);

/// The present JPEG options, for the formats that embed JPEG data.
JPG_option_block jpeg_option_block();

/// The script that a copy of the JPEG options refers to; empty when its scan count is out of range.
std::span<const JPG_scan_spec> jpeg_scan_script(const JPG_option_block& options);

Status iQM_image_control_set(int32_t code, intptr_t value);
Status iQM_image_control_get(int32_t code, void* value);

}  // namespace qm
