// LV: a header of 512 bytes and one-dimensional or Group 4 data. It is only read.
#include "formats/fax/opaque_field.hpp"
#include "formats/fax/page.hpp"
#include "quillmark/fax_tags.h"

namespace qm {
namespace {

struct lv_header : opaque_values {
    uint16_t height = 0;
    uint16_t width = 0;
    uint8_t coding = 0;
    uint8_t bit_order = 0;
    std::array<char, 480> text{};
};

// Not the number that IMT uses for the same coding.
constexpr uint8_t group_3 = 2;

// The numbers take 32 bytes and the text 480, which makes 512. Height and width have no tag here
// and reach the caller through the page.
constexpr field_table header_fields{
    filler{2},
    opaque16{QM_TAG_LV_SHORT_2},
    opaque16{QM_TAG_LV_SHORT_4},
    field{&lv_header::height},
    field{&lv_header::width},
    opaque16{QM_TAG_LV_SHORT_10},
    field{&lv_header::coding, QM_TAG_LV_CODING},
    field{&lv_header::bit_order, QM_TAG_LV_BIT_ORDER},
    opaque16{QM_TAG_LV_SHORT_14},
    opaque16{QM_TAG_LV_SHORT_16},
    opaque16{QM_TAG_LV_SHORT_18},
    opaque16{QM_TAG_LV_SHORT_20},
    opaque16{QM_TAG_LV_SHORT_22},
    opaque16{QM_TAG_LV_SHORT_24},
    opaque16{QM_TAG_LV_SHORT_26},
    opaque32{QM_TAG_LV_LONG_28},
    field{&lv_header::text, QM_TAG_LV_TEXT},
};
static_assert(header_fields.size() == 512);

// The table treats these two bytes as filler, so lv_parse does not check them again.
bool lv_detect(const_bytes start) { return starts_with(start, "\xDC\xDC"); }

Result<fax_page> lv_parse(filter_frame& frame) {
    lv_header header;
    QM_TRY(header_fields.read(frame.io, std::endian::little, header));
    header_fields.report(frame.io, header);

    // Both 0 and the library's own number for this order mean low bit first; other values mean
    // high bit first.
    const bool is_reversed = header.bit_order == 0 || header.bit_order == QM_FILL_LOW_BIT_FIRST;
    // A coding other than 2 is taken as Group 4, and none is refused. The page has no resolution,
    // so read_fax_file sets none on the image.
    return fax_page{.width = header.width,
                    .height = header.height,
                    .compression = header.coding == group_3 ? QM_COMPRESSION_G3 : QM_COMPRESSION_G4,
                    .fill_order = is_reversed ? QM_FILL_LOW_BIT_FIRST : QM_FILL_HIGH_BIT_FIRST};
}

constexpr format_description description{"LV", "LV", "*.lv"};

}  // namespace

constinit const filter_functions LV_filter = fax_filter<lv_detect, lv_parse, description>();

}  // namespace qm
