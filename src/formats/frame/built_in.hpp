// The built-in filters, each defined with its format, and the table that gives them their ids and their order.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "formats/frame/filter.hpp"
#include "os/option_blocks.hpp"

namespace qm {

// The table below binds a reference to each of these constants, so each needs exactly one
// definition in the program, and a missing one shows up when linking. A const object at namespace
// scope is local to its source file by default. The definition must therefore see this
// declaration, or say extern itself, to be the object that the table refers to.
extern const filter_functions ABIC_BITONAL_filter, ABIC_GRAY_filter, AFX_filter, AVI_filter, BMP_filter, BTR_filter,
    CALS_filter, CLP_filter, CUT_filter, DCX_filter, EPS_filter, G3_filter, G3_2D_filter, G4_filter, GEM_filter,
    GIF_filter, ICO_filter, IFF_filter, IMG_filter, IMR_filter, IMT_filter, IOCA_filter, JBIG_filter, JPEG_filter,
    KFX_filter, LV_filter, MAC_filter, MODCA_filter, MSP_filter, NCR_filter, PBM_filter, PCD_filter, PCX_filter,
    PICT_filter, PNG_filter, PSD_filter, RAS_filter, RAW_filter, SGI_filter, TGA_filter, TIFF_filter, TXT_filter,
    WMF_filter, WPG_filter, XBM_filter, XPM_filter, XWD_filter;

// Tells whether saving to an existing file starts it anew or adds a page to it. TIFF, GIF, DCX,
// MODCA and AVI append, and the other rows replace. IOCA and MODCA show why this belongs to the
// row: they have the same extension and the same options, but only MODCA appends.
enum class saving { replaces_file, appends_page };

// One row of the table. The rows are filled by position, so a member that is added or moved here
// changes the meaning of every initializer below. A row's index matters too, because
// detection_flags runs parallel to the table: a row inserted at 5 moves PNG and all after it to
// the next flag. The numbers beside the rows are only comments and have to be kept in step by
// hand.
struct filter_descriptor {
    // The key of the lookups by id. They take the first row that matches, so a second row with the
    // same id would never be found by them.
    int32_t format;
    // Each extension is followed by a bar, the last one too, and the text is empty for formats
    // without one, such as G3 and RAW. An extension may occur in several rows, and then the
    // earlier row is met first: "RAS" is in row 15 (CALS) before row 21 (RAS), and "ICA" in row 9
    // (IOCA) before row 10 (MODCA).
    std::string_view extensions;
    // Formats may share a slot, so changed options reach all of them: G3, G3_2D and G4 use `fax`,
    // while both ABIC formats, JBIG and RAW use `raw`. IMG has an empty slot.
    option_slot options;  ///< in the image-control block
    saving save_mode;
    // A reference, so a row always has its set of functions, but single pointers in the set may be
    // null and need a test before a call. It also keeps rows from being assigned to.
    const filter_functions& functions;
};

// clang-format off
/// In the order of detection, and of the search for an extension.
inline constexpr auto filter_table = std::to_array<filter_descriptor>({
    {QM_FORMAT_TIFF, "TIF|TIFF|", QM_OPTION_SLOT(tiff), saving::appends_page,  // 0
     TIFF_filter},
    {QM_FORMAT_JPEG, "JPG|", QM_OPTION_SLOT(jpeg), saving::replaces_file,  // 1
     JPEG_filter},
    {QM_FORMAT_BMP, "BMP|DIB|", QM_OPTION_SLOT(bmp), saving::replaces_file,  // 2
     BMP_filter},
    {QM_FORMAT_AFX, "AFX|", QM_OPTION_SLOT(afx), saving::replaces_file,  // 3
     AFX_filter},
    {QM_FORMAT_GIF, "GIF|", QM_OPTION_SLOT(gif), saving::appends_page,  // 4
     GIF_filter},
    {QM_FORMAT_PNG, "PNG|", QM_OPTION_SLOT(png), saving::replaces_file,  // 5
     PNG_filter},
    {QM_FORMAT_GEM, "GEM|", QM_OPTION_SLOT(gem), saving::replaces_file,  // 6
     GEM_filter},
    {QM_FORMAT_PCX, "PCX|", QM_OPTION_SLOT(pcx), saving::replaces_file,  // 7
     PCX_filter},
    {QM_FORMAT_DCX, "DCX|", QM_OPTION_SLOT(dcx), saving::appends_page,  // 8
     DCX_filter},
    {QM_FORMAT_IOCA, "ICA|", QM_OPTION_SLOT(ioca), saving::replaces_file,  // 9
     IOCA_filter},
    {QM_FORMAT_MODCA, "ICA|", QM_OPTION_SLOT(ioca), saving::appends_page,  // 10
     MODCA_filter},
    {QM_FORMAT_WPG, "WPG|", QM_OPTION_SLOT(wpg), saving::replaces_file,  // 11
     WPG_filter},
    {QM_FORMAT_PSD, "PSD|", QM_OPTION_SLOT(psd), saving::replaces_file,  // 12
     PSD_filter},
    {QM_FORMAT_PCD, "PCD|", QM_OPTION_SLOT(pcd), saving::replaces_file,  // 13
     PCD_filter},
    {QM_FORMAT_EPS, "EPS|EPI|EPSF|", QM_OPTION_SLOT(eps), saving::replaces_file,  // 14
     EPS_filter},
    {QM_FORMAT_CALS, "CAL|RAS|CALS|", QM_OPTION_SLOT(cals), saving::replaces_file,  // 15
     CALS_filter},
    {QM_FORMAT_IFF, "IFF|", QM_OPTION_SLOT(iff), saving::replaces_file,  // 16
     IFF_filter},
    {QM_FORMAT_AVI, "AVI|", QM_OPTION_SLOT(avi), saving::appends_page,  // 17
     AVI_filter},
    {QM_FORMAT_XPM, "XPM|", QM_OPTION_SLOT(xpm), saving::replaces_file,  // 18
     XPM_filter},
    {QM_FORMAT_XBM, "XBM|", QM_OPTION_SLOT(xbm), saving::replaces_file,  // 19
     XBM_filter},
    {QM_FORMAT_PBM, "PBM|", QM_OPTION_SLOT(pbm), saving::replaces_file,  // 20
     PBM_filter},
    {QM_FORMAT_RAS, "RAS|", QM_OPTION_SLOT(sun), saving::replaces_file,  // 21
     RAS_filter},
    {QM_FORMAT_SGI, "SGI|BW|RGB|RGBA|", QM_OPTION_SLOT(sgi), saving::replaces_file,  // 22
     SGI_filter},
    {QM_FORMAT_MSP, "MSP|", QM_OPTION_SLOT(msp), saving::replaces_file,  // 23
     MSP_filter},
    {QM_FORMAT_KFX, "KFX|", QM_OPTION_SLOT(kfx), saving::replaces_file,  // 24
     KFX_filter},
    {QM_FORMAT_IMT, "IMT|", QM_OPTION_SLOT(imt), saving::replaces_file,  // 25
     IMT_filter},
    {QM_FORMAT_BTR, "301|BRK|", QM_OPTION_SLOT(btr), saving::replaces_file,  // 26
     BTR_filter},
    {QM_FORMAT_LV, "LV|", QM_OPTION_SLOT(lv), saving::replaces_file,  // 27
     LV_filter},
    {QM_FORMAT_WMF, "WMF|", QM_OPTION_SLOT(wmf), saving::replaces_file,  // 28
     WMF_filter},
    {QM_FORMAT_XWD, "WD|XWD|", QM_OPTION_SLOT(xwd), saving::replaces_file,  // 29
     XWD_filter},
    {QM_FORMAT_NCR, "NCR|", QM_OPTION_SLOT(ncr), saving::replaces_file,  // 30
     NCR_filter},
    {QM_FORMAT_CLP, "CLP|", QM_OPTION_SLOT(clp), saving::replaces_file,  // 31
     CLP_filter},
    {QM_FORMAT_ICO, "ICO|", QM_OPTION_SLOT(unused), saving::replaces_file,  // 32
     ICO_filter},
    {QM_FORMAT_TGA, "TGA|TPIC|", QM_OPTION_SLOT(tga), saving::replaces_file,  // 33
     TGA_filter},
    {QM_FORMAT_PICT, "PCT|PICT|", QM_OPTION_SLOT(pict), saving::replaces_file,  // 34
     PICT_filter},
    {QM_FORMAT_CUT, "CUT|PAL|", QM_OPTION_SLOT(unused), saving::replaces_file,  // 35
     CUT_filter},
    {QM_FORMAT_MAC, "MAC|", QM_OPTION_SLOT(unused), saving::replaces_file,  // 36
     MAC_filter},
    {QM_FORMAT_TXT, "TXT|", QM_OPTION_SLOT(text), saving::replaces_file,  // 37
     TXT_filter},
    {QM_FORMAT_G3, "", QM_OPTION_SLOT(fax), saving::replaces_file,  // 38
     G3_filter},
    {QM_FORMAT_G3_2D, "", QM_OPTION_SLOT(fax), saving::replaces_file,  // 39
     G3_2D_filter},
    {QM_FORMAT_G4, "", QM_OPTION_SLOT(fax), saving::replaces_file,  // 40
     G4_filter},
    {QM_FORMAT_ABIC_BITONAL, "", QM_OPTION_SLOT(raw), saving::replaces_file,  // 41
     ABIC_BITONAL_filter},
    {QM_FORMAT_ABIC_GRAY, "", QM_OPTION_SLOT(raw), saving::replaces_file,  // 42
     ABIC_GRAY_filter},
    {QM_FORMAT_JBIG, "", QM_OPTION_SLOT(raw), saving::replaces_file,  // 43
     JBIG_filter},
    {QM_FORMAT_IMG, "IMG|", option_slot{}, saving::replaces_file,  // 44
     IMG_filter},
    {QM_FORMAT_RAW, "", QM_OPTION_SLOT(raw), saving::replaces_file,  // 45
     RAW_filter},
    {QM_FORMAT_IMR, "IMA|", QM_OPTION_SLOT(imr), saving::replaces_file,  // 46
     IMR_filter},
});
// clang-format on

inline constexpr int32_t built_in_filter_count = static_cast<int32_t>(filter_table.size());

/// By row of the table: 0 keeps the filter out of detection.
extern std::array<int32_t, built_in_filter_count> detection_flags;

// Any flag other than 0 counts as on. The format must be one of the table's ids, since the row
// found is used as an index without a further test.
bool is_detection_on(int32_t format);

/// A copy of a built-in format's present options, for a format that embeds it.
std::vector<uint8_t> built_in_options(int32_t format);

/// The same as a new image-control block has them.
std::vector<uint8_t> built_in_defaults(int32_t format);

}  // namespace qm
