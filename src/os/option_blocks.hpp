// The option blocks of the built-in filters, and the image-control block that holds them side by side. The image
// controls store into these records by option code; each filter reads its own record from the copy it is given; add-on
// modules receive copies of them byte for byte. Their layouts are therefore fixed, and the asserts below hold each
// record to its place and size in every build. They live in the lowest layer so that the controls and the formats
// read the same declarations.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "quillmark/controls.h"

namespace qm {

/// Modules pass this one to the JPEG coder themselves, so it is public.
using JPG_option_block = QM_JPG_option_block;

struct BMP_options {
    int32_t top_down;
    uint32_t header_kind;
    int32_t reserved;
    int32_t gray16;
    int32_t gray16_mode;
};

struct CLP_options {
    int32_t top_down;
};

struct DCX_options {
    uint32_t is_coded;
    uint32_t appends;
};

/// See the QM_CONTROL_EPS_ codes.
struct EPS_option_block {
    uint32_t preview;
    uint32_t unused;
    uint32_t placement;
    uint32_t reserved;
    uint32_t page_width, page_height;  ///< thousandths of an inch, as are the margins
    uint32_t left_margin;
    uint32_t top_margin;  ///< from the bottom when the image fits the page
    uint32_t right_margin, bottom_margin;
    uint32_t x_resolution, y_resolution;
    uint32_t encoding;
};

/// What the headerless CCITT loads pass to their reader.
struct raw_fax_options {
    int32_t width;
    int32_t height;
    int32_t fill_order;
    int32_t aligns_1d_eols;
    int32_t k;
};

struct GIF_options {
    uint32_t version;  ///< 87 or 89
    std::array<uint32_t, 2> unused;
};

struct IFF_options {
    uint32_t byte_run;
};

struct KFX_options {
    uint32_t unused;
    uint32_t option;
};

struct PCT_options {
    uint32_t unused;
    uint32_t prefers_version_1;
};

struct PCX_options {
    uint32_t is_coded;
};

struct PSD_options {
    uint32_t unused;
    uint32_t read_thumbnail;
    uint32_t read_layer_mask;
};

struct PNG_options {
    std::array<uint32_t, 3> unused;
    uint32_t level;
};

struct RAS_options {
    uint32_t run_length;
};

struct SGI_options {
    uint32_t run_length;
};

struct TGA_options {
    uint32_t alpha;
    uint32_t unused_1[5];
    uint32_t run_length;
    uint32_t unused_7;
    uint32_t sixteen_bits;
    uint32_t thumbnail;
    uint32_t thumbnail_width, thumbnail_height;
};

/// See the QM_CONTROL_TIFF_ codes.
struct TIF_option_block {
    char date_time[20];
    char document_name[256];
    int32_t directory_first;
    uint16_t layout;
    uint32_t strip_size;
    uint32_t strip_count;
    uint32_t tile_width, tile_length;
    uint32_t tiles_across, tiles_down;
    int32_t big_endian;
    int32_t photometric;
    int32_t planar;
    uint16_t fill_order;
    int32_t class_f;
    int32_t stretch_gray16;
    int32_t assumed_compression;
    int32_t new_jpeg;
    int32_t palette_as_gray;
    uint32_t subfile_type;
    int32_t page_number;
};

/// See the QM_CONTROL_TEXT_ codes.
struct TXT_option_block {
    uint32_t x_dpi = 0;
    uint32_t y_dpi = 0;
    uint32_t left_margin = 0;  ///< thousandths of an inch, as are the page's sides
    uint32_t top_margin = 0;
    uint32_t right_margin = 0;
    uint32_t bottom_margin = 0;
    uint32_t page_width = 0;
    uint32_t page_height = 0;
    int32_t point_size = 0;  ///< below 0 fits the text to the page, and 0 fits the font to the lines or characters
    uint32_t tab_size = 0;   ///< in characters
    uint32_t bold = 0;
    uint32_t italic = 0;  ///< its low byte
    std::array<char, 32> face{};
    uint32_t lines_per_page = 0;
    uint32_t characters_per_line = 0;
    uint32_t mode = 0;  ///< 0 lays tabbed text out line by line, anything else formats it
};

struct WMF_options {
    int32_t top_down;
    int32_t reserved;
    int32_t row_coding;  ///< the writer's
    int32_t is_rendered;
};

struct XWD_options {
    uint32_t pixmap_kind;
};

struct AVI_options {
    uint32_t first;  ///< 1 in a new block; the reader looks at none of it
    std::array<uint32_t, 66> unused;
};

/// What the headerless loads pass to the raw-data reader and to those that hand the data to a module's decoder.
struct raw_options {
    int32_t compression;
    int32_t reserved;
    int32_t width, height, bits;
    int32_t byte_order;  ///< of 16-bit samples
    int32_t is_raw_load;
    int32_t unused;
    std::array<uint32_t, 3> for_jbig_encoder;
};

/// A block whose filter reads none of its words.
template <size_t Words>
using unread_options = std::array<uint32_t, Words>;

// The JPEG record's doubles need only four-byte alignment here: their place in the block is fixed.
#pragma pack(push, 4)

/// The image-control block. The library keeps it as bytes and copies records in and out, since the JPEG record does
/// not lie on an eight-byte boundary. The headerless CCITT formats share `fax`; raw pixels and the headerless formats
/// that modules decode share `raw`; the formats without options share `unused`.
struct image_control_block_layout {
    uint32_t first_word;  ///< no filter's
    BMP_options bmp;
    unread_options<2> btr;
    unread_options<1> cals;
    CLP_options clp;
    unread_options<1> spare_after_clp;
    DCX_options dcx;
    EPS_option_block eps;
    raw_fax_options fax;
    unread_options<1> gem;
    GIF_options gif;
    unread_options<1> ioca;
    unread_options<1> unused;
    IFF_options iff;
    unread_options<1> imt;
    JPG_option_block jpeg;
    KFX_options kfx;
    unread_options<1> lv;
    unread_options<1> spare_after_lv;
    unread_options<1> msp;
    unread_options<1> pbm;
    PCT_options pict;
    PCX_options pcx;
    unread_options<1> pcd;
    PSD_options psd;
    PNG_options png;
    RAS_options sun;
    SGI_options sgi;
    unread_options<1> spare_after_sgi;
    TGA_options tga;
    TIF_option_block tiff;
    TXT_option_block text;
    WMF_options wmf;
    unread_options<1> wpg;
    unread_options<1> xbm;
    unread_options<1> xpm;
    XWD_options xwd;
    unread_options<2> ncr;
    unread_options<1> afx;
    AVI_options avi;
    raw_options raw;
    unread_options<1> imr;
};

#pragma pack(pop)

/// Where a filter's option block lies in the image-control block.
struct option_slot {
    uint32_t offset = 0;
    uint32_t size = 0;
};

}  // namespace qm

/// The slot of one member of the layout: QM_OPTION_SLOT(tiff).
#define QM_OPTION_SLOT(block)                                             \
    (::qm::option_slot{offsetof(::qm::image_control_block_layout, block), \
                       sizeof(::qm::image_control_block_layout::block)})

/// The place of one option in the image-control block: QM_OPTION_AT(tiff.strip_size).
#define QM_OPTION_AT(field) static_cast<uint16_t>(offsetof(::qm::image_control_block_layout, field))

namespace qm {

// Callers and modules find each record at these places, with these sizes.
#define QM_OPTION_SLOT_IS(block, at, bytes)                                                      \
    static_assert(QM_OPTION_SLOT(block).offset == (at) && QM_OPTION_SLOT(block).size == (bytes), \
                  "the option block of " #block " has moved or changed its size")
QM_OPTION_SLOT_IS(bmp, 4, 20);
QM_OPTION_SLOT_IS(btr, 24, 8);
QM_OPTION_SLOT_IS(cals, 32, 4);
QM_OPTION_SLOT_IS(clp, 36, 4);
QM_OPTION_SLOT_IS(dcx, 44, 8);
QM_OPTION_SLOT_IS(eps, 52, 52);
QM_OPTION_SLOT_IS(fax, 104, 20);
QM_OPTION_SLOT_IS(gem, 124, 4);
QM_OPTION_SLOT_IS(gif, 128, 12);
QM_OPTION_SLOT_IS(ioca, 140, 4);
QM_OPTION_SLOT_IS(unused, 144, 4);
QM_OPTION_SLOT_IS(iff, 148, 4);
QM_OPTION_SLOT_IS(imt, 152, 4);
QM_OPTION_SLOT_IS(jpeg, 156, 104);
QM_OPTION_SLOT_IS(kfx, 260, 8);
QM_OPTION_SLOT_IS(lv, 268, 4);
QM_OPTION_SLOT_IS(msp, 276, 4);
QM_OPTION_SLOT_IS(pbm, 280, 4);
QM_OPTION_SLOT_IS(pict, 284, 8);
QM_OPTION_SLOT_IS(pcx, 292, 4);
QM_OPTION_SLOT_IS(pcd, 296, 4);
QM_OPTION_SLOT_IS(psd, 300, 12);
QM_OPTION_SLOT_IS(png, 312, 16);
QM_OPTION_SLOT_IS(sun, 328, 4);
QM_OPTION_SLOT_IS(sgi, 332, 4);
QM_OPTION_SLOT_IS(tga, 340, 48);
QM_OPTION_SLOT_IS(tiff, 388, 352);
QM_OPTION_SLOT_IS(text, 740, 92);
QM_OPTION_SLOT_IS(wmf, 832, 16);
QM_OPTION_SLOT_IS(wpg, 848, 4);
QM_OPTION_SLOT_IS(xbm, 852, 4);
QM_OPTION_SLOT_IS(xpm, 856, 4);
QM_OPTION_SLOT_IS(xwd, 860, 4);
QM_OPTION_SLOT_IS(ncr, 864, 8);
QM_OPTION_SLOT_IS(afx, 872, 4);
QM_OPTION_SLOT_IS(avi, 876, 268);
QM_OPTION_SLOT_IS(raw, 1144, 44);
QM_OPTION_SLOT_IS(imr, 1188, 4);
#undef QM_OPTION_SLOT_IS

static_assert(sizeof(image_control_block_layout) == 1192);

// Inside the records, the places that the option codes give.
static_assert(offsetof(BMP_options, header_kind) == 4 && offsetof(BMP_options, gray16) == 12 &&
              offsetof(BMP_options, gray16_mode) == 16);
static_assert(offsetof(EPS_option_block, placement) == 8 && offsetof(EPS_option_block, reserved) == 12 &&
              offsetof(EPS_option_block, page_width) == 16 && offsetof(EPS_option_block, left_margin) == 24 &&
              offsetof(EPS_option_block, x_resolution) == 40 && offsetof(EPS_option_block, encoding) == 48);
static_assert(offsetof(raw_fax_options, fill_order) == 8 && offsetof(raw_fax_options, k) == 16);
static_assert(offsetof(JPG_option_block, thumbnail_width) == 4 && offsetof(JPG_option_block, read_alpha) == 16 &&
              offsetof(JPG_option_block, quality) == 20 && offsetof(JPG_option_block, sampling) == 24 &&
              offsetof(JPG_option_block, read_thumbnail) == 28 && offsetof(JPG_option_block, optimize) == 32 &&
              offsetof(JPG_option_block, mode) == 40 && offsetof(JPG_option_block, scans_to_read) == 48 &&
              offsetof(JPG_option_block, scan_count) == 52 && offsetof(JPG_option_block, scan_script) == 56 &&
              offsetof(JPG_option_block, write_lab) == 60 && offsetof(JPG_option_block, lab_l_offset) == 64 &&
              offsetof(JPG_option_block, lab_b_offset) == 80 && offsetof(JPG_option_block, format) == 88);
static_assert(offsetof(KFX_options, option) == 4 && offsetof(PCT_options, prefers_version_1) == 4 &&
              offsetof(PSD_options, read_layer_mask) == 8 && offsetof(PNG_options, level) == 12 &&
              offsetof(WMF_options, is_rendered) == 12);
static_assert(offsetof(TGA_options, sixteen_bits) == 32 && offsetof(TGA_options, thumbnail) == 36 &&
              offsetof(TGA_options, thumbnail_height) == 44);
static_assert(offsetof(TIF_option_block, document_name) == 20 && offsetof(TIF_option_block, directory_first) == 276 &&
              offsetof(TIF_option_block, layout) == 280 && offsetof(TIF_option_block, strip_size) == 284 &&
              offsetof(TIF_option_block, tile_width) == 292 && offsetof(TIF_option_block, big_endian) == 308 &&
              offsetof(TIF_option_block, fill_order) == 320 && offsetof(TIF_option_block, class_f) == 324 &&
              offsetof(TIF_option_block, page_number) == 348);
static_assert(offsetof(TXT_option_block, point_size) == 32 && offsetof(TXT_option_block, face) == 48 &&
              offsetof(TXT_option_block, lines_per_page) == 80 && offsetof(TXT_option_block, mode) == 88);
static_assert(offsetof(raw_options, width) == 8 && offsetof(raw_options, is_raw_load) == 24 &&
              offsetof(raw_options, for_jbig_encoder) == 32);

}  // namespace qm
