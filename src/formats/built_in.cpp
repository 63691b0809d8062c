/*
 * Holds the table of built-in filters and the lookups that go through it by format id. A row ties
 * an id to its extensions, its place in the option block, its save mode and its functions.
 * `detection_flags` runs parallel to the table, so a row that is moved or added shifts the meaning
 * of the flags after it. Both arrays are initialized at compile time, so code that runs during
 * static initialization can already use them. The flags start at 0, which leaves each filter out
 * of detection until its flag is set.
 */
#include "formats/built_in.hpp"

#include "core/controls.hpp"

namespace qm {
namespace {

using enum saving;
namespace at = options_at;

}  // namespace

// clang-format off
constinit const std::array<filter_descriptor, built_in_filter_count> filter_table{{
    {QM_FORMAT_TIFF, "TIF|TIFF|", {at::tiff, 352}, appends_page,  // 0
     TIFF_filter},
    {QM_FORMAT_JPEG, "JPG|", {at::jpeg, 104}, replaces_file,  // 1
     JPEG_filter},
    {QM_FORMAT_BMP, "BMP|DIB|", {at::bmp, 20}, replaces_file,  // 2
     BMP_filter},
    {QM_FORMAT_AFX, "AFX|", {at::afx, 4}, replaces_file,  // 3
     AFX_filter},
    {QM_FORMAT_GIF, "GIF|", {at::gif, 12}, appends_page,  // 4
     GIF_filter},
    {QM_FORMAT_PNG, "PNG|", {at::png, 16}, replaces_file,  // 5
     PNG_filter},
    {QM_FORMAT_GEM, "GEM|", {at::gem, 4}, replaces_file,  // 6
     GEM_filter},
    {QM_FORMAT_PCX, "PCX|", {at::pcx, 4}, replaces_file,  // 7
     PCX_filter},
    {QM_FORMAT_DCX, "DCX|", {at::dcx, 8}, appends_page,  // 8
     DCX_filter},
    {QM_FORMAT_IOCA, "ICA|", {at::ioca, 4}, replaces_file,  // 9
     IOCA_filter},
    {QM_FORMAT_MODCA, "ICA|", {at::ioca, 4}, appends_page,  // 10
     MODCA_filter},
    {QM_FORMAT_WPG, "WPG|", {at::wpg, 4}, replaces_file,  // 11
     WPG_filter},
    {QM_FORMAT_PSD, "PSD|", {at::psd, 12}, replaces_file,  // 12
     PSD_filter},
    {QM_FORMAT_PCD, "PCD|", {at::pcd, 4}, replaces_file,  // 13
     PCD_filter},
    {QM_FORMAT_EPS, "EPS|EPI|EPSF|", {at::eps, 52}, replaces_file,  // 14
     EPS_filter},
    {QM_FORMAT_CALS, "CAL|RAS|CALS|", {at::cals, 4}, replaces_file,  // 15
     CALS_filter},
    {QM_FORMAT_IFF, "IFF|", {at::iff, 4}, replaces_file,  // 16
     IFF_filter},
    {QM_FORMAT_AVI, "AVI|", {at::avi, 268}, appends_page,  // 17
     AVI_filter},
    {QM_FORMAT_XPM, "XPM|", {at::xpm, 4}, replaces_file,  // 18
     XPM_filter},
    {QM_FORMAT_XBM, "XBM|", {at::xbm, 4}, replaces_file,  // 19
     XBM_filter},
    {QM_FORMAT_PBM, "PBM|", {at::pbm, 4}, replaces_file,  // 20
     PBM_filter},
    {QM_FORMAT_RAS, "RAS|", {at::sun, 4}, replaces_file,  // 21
     RAS_filter},
    {QM_FORMAT_SGI, "SGI|BW|RGB|RGBA|", {at::sgi, 4}, replaces_file,  // 22
     SGI_filter},
    {QM_FORMAT_MSP, "MSP|", {at::msp, 4}, replaces_file,  // 23
     MSP_filter},
    {QM_FORMAT_KFX, "KFX|", {at::kfx, 8}, replaces_file,  // 24
     KFX_filter},
    {QM_FORMAT_IMT, "IMT|", {at::imt, 4}, replaces_file,  // 25
     IMT_filter},
    {QM_FORMAT_BTR, "301|BRK|", {at::btr, 8}, replaces_file,  // 26
     BTR_filter},
    {QM_FORMAT_LV, "LV|", {at::lv, 4}, replaces_file,  // 27
     LV_filter},
    {QM_FORMAT_WMF, "WMF|", {at::wmf, 16}, replaces_file,  // 28
     WMF_filter},
    {QM_FORMAT_XWD, "WD|XWD|", {at::xwd, 4}, replaces_file,  // 29
     XWD_filter},
    {QM_FORMAT_NCR, "NCR|", {at::ncr, 8}, replaces_file,  // 30
     NCR_filter},
    {QM_FORMAT_CLP, "CLP|", {at::clp, 4}, replaces_file,  // 31
     CLP_filter},
    {QM_FORMAT_ICO, "ICO|", {at::unused, 4}, replaces_file,  // 32
     ICO_filter},
    {QM_FORMAT_TGA, "TGA|TPIC|", {at::tga, 48}, replaces_file,  // 33
     TGA_filter},
    {QM_FORMAT_PICT, "PCT|PICT|", {at::pict, 8}, replaces_file,  // 34
     PICT_filter},
    {QM_FORMAT_CUT, "CUT|PAL|", {at::unused, 4}, replaces_file,  // 35
     CUT_filter},
    {QM_FORMAT_MAC, "MAC|", {at::unused, 4}, replaces_file,  // 36
     MAC_filter},
    {QM_FORMAT_TXT, "TXT|", {at::text, 92}, replaces_file,  // 37
     TXT_filter},
    {QM_FORMAT_G3, "", {at::fax, 20}, replaces_file,  // 38
     G3_filter},
    {QM_FORMAT_G3_2D, "", {at::fax, 20}, replaces_file,  // 39
     G3_2D_filter},
    {QM_FORMAT_G4, "", {at::fax, 20}, replaces_file,  // 40
     G4_filter},
    {QM_FORMAT_ABIC_BITONAL, "", {at::raw, 44}, replaces_file,  // 41
     ABIC_BITONAL_filter},
    {QM_FORMAT_ABIC_GRAY, "", {at::raw, 44}, replaces_file,  // 42
     ABIC_GRAY_filter},
    {QM_FORMAT_JBIG, "", {at::raw, 44}, replaces_file,  // 43
     JBIG_filter},
    {QM_FORMAT_IMG, "IMG|", {0, 0}, replaces_file,  // 44
     IMG_filter},
    {QM_FORMAT_RAW, "", {at::raw, 44}, replaces_file,  // 45
     RAW_filter},
    {QM_FORMAT_IMR, "IMA|", {at::imr, 4}, replaces_file,  // 46
     IMR_filter},
}};
// clang-format on

constinit std::array<int32_t, built_in_filter_count> detection_flags{};

// `format` must be an id from the table, because the row found is used as an index without a
// further check.
bool is_detection_on(int32_t format) {
    // The distance from the start of the table is the row number, which is also the index of the
    // flag. QM_FORMAT_BMP is found in row 2, so detection_flags[2] answers for it.
    const auto row = std::ranges::find(filter_table, format, &filter_descriptor::format) - filter_table.begin();
    return detection_flags[static_cast<size_t>(row)] != 0;
}

namespace {

// Gives a reference into the table itself, which lasts as long as the program. The id must be in
// the table here too. Several rows name the same place: G3, G3_2D and G4 all point to `at::fax`
// with 20 bytes, so these formats share one set of options.
const auto& options_place(int32_t format) {
    return std::ranges::find(filter_table, format, &filter_descriptor::format)->options;
}

}  // namespace

std::vector<uint8_t> built_in_options(int32_t format) {
    // Offset and size come from the same row, so the result is as long as the table says: 352
    // bytes for TIFF, 20 for BMP. A caller that copies it into a struct relies on that size.
    const const_bytes options = option_block(options_place(format).offset, options_place(format).size);
    // `options` only views the block. The vector gets its own bytes, so a later change to the
    // block does not reach a copy already handed out.
    return {options.begin(), options.end()};
}

// Looks up the same place as built_in_options but asks for the default values there, so what a
// user has set does not show in the result.
std::vector<uint8_t> built_in_defaults(int32_t format) {
    return default_option_block(options_place(format).offset, options_place(format).size);
}

}  // namespace qm
