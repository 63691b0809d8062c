// The built-in filters, each defined with its format, and the table that gives them their ids and their order.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "formats/filter.hpp"

namespace qm {

extern const filter_functions ABIC_BITONAL_filter, ABIC_GRAY_filter, AFX_filter, AVI_filter, BMP_filter, BTR_filter,
    CALS_filter, CLP_filter, CUT_filter, DCX_filter, EPS_filter, G3_filter, G3_2D_filter, G4_filter, GEM_filter,
    GIF_filter, ICO_filter, IFF_filter, IMG_filter, IMR_filter, IMT_filter, IOCA_filter, JBIG_filter, JPEG_filter,
    KFX_filter, LV_filter, MAC_filter, MODCA_filter, MSP_filter, NCR_filter, PBM_filter, PCD_filter, PCX_filter,
    PICT_filter, PNG_filter, PSD_filter, RAS_filter, RAW_filter, SGI_filter, TGA_filter, TIFF_filter, TXT_filter,
    WMF_filter, WPG_filter, XBM_filter, XPM_filter, XWD_filter;

enum class saving { replaces_file, appends_page };

struct filter_descriptor {
    int32_t format;
    std::string_view extensions;
    struct {
        uint32_t offset, size;
    } options;  ///< in the image-control block
    saving save_mode;
    const filter_functions& functions;
};

inline constexpr int32_t built_in_filter_count = 47;

/// In the order of detection, and of the search for an extension.
extern const std::array<filter_descriptor, built_in_filter_count> filter_table;

/// By row of the table: 0 keeps the filter out of detection.
extern std::array<int32_t, built_in_filter_count> detection_flags;

bool is_detection_on(int32_t format);

/// A copy of a built-in format's present options, for a format that embeds it.
std::vector<uint8_t> built_in_options(int32_t format);

/// The same as a new image-control block has them.
std::vector<uint8_t> built_in_defaults(int32_t format);

}  // namespace qm
