// KFX: a header of 128 bytes and Group 4 data with the low bit first. It is only read.
#include "formats/fax/opaque_field.hpp"
#include "formats/fax/page.hpp"
#include "quillmark/fax_tags.h"

namespace qm {
namespace {

struct kfx_header : opaque_values {
    uint16_t width = 0;  // in bytes, but reported in pixels
    uint16_t height = 0;
    uint8_t pixel_order = 0;
    uint16_t x_resolution = 0;  // dots per inch
    uint16_t y_resolution = 0;
    uint8_t bits = 0;
    uint32_t data_offset = 0;  // 0 when the data follows the header
};

constexpr uint8_t leftmost_pixel_in_low_bit = 1;

// The numbers in the tag names are offsets in the file, which puts the width at 12 and the data
// offset at 88. The data size is reported but does not limit the reading.
constexpr field_table header_fields{
    opaque32{QM_TAG_KFX_MAGIC},
    opaque16{QM_TAG_KFX_SHORT_4},
    opaque16{QM_TAG_KFX_SHORT_6},
    opaque32{QM_TAG_KFX_LONG_8},
    field{&kfx_header::width, QM_TAG_KFX_WIDTH},
    field{&kfx_header::height, QM_TAG_KFX_HEIGHT},
    opaque16{QM_TAG_KFX_SHORT_16},
    field{&kfx_header::pixel_order, QM_TAG_KFX_PIXEL_ORDER},
    opaque8{QM_TAG_KFX_BYTE_19},
    field{&kfx_header::x_resolution, QM_TAG_KFX_X_RESOLUTION},
    field{&kfx_header::y_resolution, QM_TAG_KFX_Y_RESOLUTION},
    opaque8{QM_TAG_KFX_BYTE_24},
    field{&kfx_header::bits, QM_TAG_KFX_BITS},
    opaque16{QM_TAG_KFX_SHORT_26},
    filler{20},
    opaque32{QM_TAG_KFX_LONG_48},
    opaque32{QM_TAG_KFX_LONG_52},
    opaque32{QM_TAG_KFX_LONG_56},
    filler{4},
    opaque32{QM_TAG_KFX_LONG_64},
    opaque32{QM_TAG_KFX_LONG_68},
    opaque32{QM_TAG_KFX_LONG_72},
    opaque32{QM_TAG_KFX_LONG_76},
    opaque32{QM_TAG_KFX_LONG_80},
    opaque32{QM_TAG_KFX_LONG_84},
    field{&kfx_header::data_offset, QM_TAG_KFX_DATA_OFFSET},
    opaque32{QM_TAG_KFX_DATA_SIZE},
    filler{32},
};
static_assert(header_fields.size() == 128);

// Three characters decide. The fourth byte, which the table reads as part of the magic number, is
// not tested.
bool kfx_detect(const_bytes start) { return starts_with(start, ".KF"); }

Result<fax_page> kfx_parse(filter_frame& frame) {
    if (std::cmp_less(frame.size(), header_fields.size())) return fail(QM_ERR_HEADER_READ, frame.size());
    kfx_header header;
    QM_TRY(header_fields.read(frame.io, std::endian::little, header));
    // The page gets the full product, since 10000 bytes are 80000 pixels, more than a 16-bit
    // number can hold.
    const int32_t width = header.width * 8;
    header.width = static_cast<uint16_t>(width);
    header_fields.report(frame.io, header);
    // Comes after the report, so the tags are set even for a file that is refused here.
    QM_TRY(require_depth(header.bits, {1}, QM_ERR_TIFF_BITS_PER_SAMPLE));

    // Reading the header has left the stream at byte 128, so an offset of 0 needs no seek.
    if (header.data_offset != 0) frame.seek(header.data_offset);
    // Two bit orders are involved. The fill order, which is fixed, is that of the coded data; the
    // pixel order concerns the decoded rows, which a row edit puts right afterwards.
    return fax_page{.width = width,
                    .height = header.height,
                    .fill_order = QM_FILL_LOW_BIT_FIRST,
                    .resolution = per_inch(header.x_resolution, header.y_resolution),
                    .edits = {.reverses_bits_of_each_byte = header.pixel_order == leftmost_pixel_in_low_bit}};
}

// Whatever made the parser fail, a wrong depth included, is told as a header error here, while
// reading passes on the parser's own error.
Result<page_info> kfx_info_get(filter_frame& frame) {
    Result<page_info> info = describe_fax_file(frame, kfx_parse);
    if (info.failed()) return fail(QM_ERR_HEADER_READ);
    return info;
}

constexpr format_description description{"KFX", "KFX", "*.kfx"};

}  // namespace

// Spelt out, not made by fax_filter, because describing a file goes through kfx_info_get.
constinit const filter_functions KFX_filter{
    .detect = detect_slot<kfx_detect>,
    .info = info_slot<kfx_info_get>,
    .read = read_slot<fax_read<kfx_parse>>,
    .page_count = filter_page_count_one,
    .query = query_slot<description>,
};

}  // namespace qm
