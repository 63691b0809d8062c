// Windows metafiles, standard and enhanced, with the placeable header that often precedes a standard one.
#pragma once

#include "formats/bmp/packed.hpp"
#include "formats/frame/filter.hpp"
#include "os/option_blocks.hpp"

namespace qm {

inline constexpr uint32_t placeable_key = 0x9AC6CDD7;

/// An enhanced metafile begins with its header record, of this type, whose signature stands at this offset.
inline constexpr uint32_t enhanced_type = 1;
inline constexpr size_t enhanced_signature_at = 40;

/// Its frame counts in units of which `units_per_inch` make an inch.
struct wmf_placeable {
    uint32_t key = placeable_key;
    uint16_t handle = 0;
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
    uint16_t units_per_inch = 0;
    uint32_t reserved = 0;
    uint16_t checksum = 0;
};

inline constexpr field_table placeable_fields{
    field{&wmf_placeable::key, QM_TAG_WMF_KEY, settable},
    field{&wmf_placeable::handle, QM_TAG_WMF_HANDLE, settable},
    field{&wmf_placeable::left, QM_TAG_WMF_LEFT, settable},
    field{&wmf_placeable::top, QM_TAG_WMF_TOP, settable},
    field{&wmf_placeable::right, QM_TAG_WMF_RIGHT, settable},
    field{&wmf_placeable::bottom, QM_TAG_WMF_BOTTOM, settable},
    field{&wmf_placeable::units_per_inch, QM_TAG_WMF_UNITS_PER_INCH, settable},
    field{&wmf_placeable::reserved, QM_TAG_WMF_RESERVED, settable},
    field{&wmf_placeable::checksum},
};

struct wmf_standard_header {
    uint16_t type = 1;
    uint16_t header_words = 9;
    uint16_t version = 0x0300;
    uint32_t file_words = 0;
    uint16_t objects = 1;
    uint32_t largest_record = 0;  ///< in words
    uint16_t members = 0;
};

inline constexpr field_table standard_header_fields{
    field{&wmf_standard_header::type, QM_TAG_WMF_TYPE},
    field{&wmf_standard_header::header_words, QM_TAG_WMF_HEADER_WORDS},
    field{&wmf_standard_header::version, QM_TAG_WMF_VERSION},
    field{&wmf_standard_header::file_words, QM_TAG_WMF_FILE_WORDS},
    field{&wmf_standard_header::objects, QM_TAG_WMF_OBJECTS},
    field{&wmf_standard_header::largest_record, QM_TAG_WMF_LARGEST_RECORD},
    field{&wmf_standard_header::members, QM_TAG_WMF_MEMBERS},
};

/// The functions of the standard records that matter here.
enum wmf_function : uint16_t {
    wmf_end_of_file = 0x0000,
    wmf_set_map_mode = 0x0103,
    wmf_set_window_origin = 0x020B,
    wmf_set_window_extent = 0x020C,
    wmf_set_viewport_extent = 0x020E,
    wmf_bitmap_transfer = 0x0940,
    wmf_bitmap_stretch = 0x0B41,
    wmf_packed_bitmap_stretch = 0x0F43,
};

/// The rectangle, in the units of the metafile, that the picture covers.
struct WMF_frame {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    uint32_t units_per_inch = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
};

/// @name What only Windows can do; elsewhere it pushes QM_ERR_PLATFORM
/// @{
/// Across and down; 96 by 96 without a screen.
std::array<uint32_t, 2> WMF_screen_dpi_get();

/// Plays the metafile, which is all of `data`, over a white page of `header`'s size and delivers the page's rows.
Status WMF_render_rows(IO_descriptor& io, const bitmap_header& header, const_bytes data, bool is_enhanced,
                       const WMF_frame& frame);
/// @}

Result<page_info> WMF_info_get(filter_frame& frame);
Status WMF_read(filter_frame& frame);
Status WMF_write(filter_frame& frame);
compression_list wmf_compressions_for(const bitmap_header& header);

}  // namespace qm
