// Photoshop documents: a header, the data of the colour mode, resources, layers, and the merged image. Pixels are
// stored channel by channel.
#pragma once

#include "formats/frame/fields.hpp"
#include "formats/frame/filter.hpp"
#include "os/option_blocks.hpp"
#include "quillmark/tags.h"

namespace qm::psd {

/// It begins each resource, and each block of a layer's record.
inline constexpr uint32_t block_signature = four_letters("8BIM");

enum color_mode : uint16_t {
    bitonal = 0,
    gray = 1,
    indexed = 2,
    RGB = 3,
    CMYK = 4,
    multichannel = 7,
    duotone = 8,
    Lab = 9
};
enum compression_word : uint16_t { raw = 0, packbits = 1 };
enum resource_id : uint16_t { resolution_resource = 1005, thumbnail_resource = 1033 };

struct psd_header {
    std::array<char, 4> signature{'8', 'B', 'P', 'S'};
    uint16_t version = 1;
    uint16_t channels = 0;
    int32_t height = 0;
    int32_t width = 0;
    uint16_t depth = 0;
    uint16_t mode = 0;
    uint32_t mode_data_size = 0;
};

inline constexpr field_table header_fields{
    field{&psd_header::signature, QM_TAG_PSD_SIGNATURE},
    field{&psd_header::version, QM_TAG_PSD_VERSION},
    filler{6},
    field{&psd_header::channels},
    field{&psd_header::height, QM_TAG_PSD_HEIGHT},
    field{&psd_header::width, QM_TAG_PSD_WIDTH},
    field{&psd_header::depth, QM_TAG_PSD_DEPTH},
    field{&psd_header::mode, QM_TAG_PSD_MODE},
    field{&psd_header::mode_data_size, QM_TAG_PSD_MODE_DATA_SIZE},
};

enum length_unit : uint16_t { inches = 1, centimeters = 2 };

/// The resolutions are in 16.16 fixed point.
struct resolution_block {
    uint32_t x = 0;
    uint16_t x_unit = inches;
    uint16_t width_unit = centimeters;
    uint32_t y = 0;
    uint16_t y_unit = inches;
    uint16_t height_unit = centimeters;
};

inline constexpr field_table resolution_fields{
    field{&resolution_block::x}, field{&resolution_block::x_unit}, field{&resolution_block::width_unit},
    field{&resolution_block::y}, field{&resolution_block::y_unit}, field{&resolution_block::height_unit},
};

bool PSD_detect(const_bytes start);
Result<page_info> PSD_info_get(filter_frame& frame);
Result<int32_t> PSD_page_count_get(filter_frame& frame);
Status PSD_read(filter_frame& frame);
Status PSD_write(filter_frame& frame);

}  // namespace qm::psd
