// LV: a header of 512 bytes and one-dimensional or Group 4 data. It is only read.
#include "formats/fax/opaque_field.hpp"
#include "formats/fax/page.hpp"

namespace qm {
namespace {

struct lv_header : opaque_values {
    uint16_t height = 0;
    uint16_t width = 0;
    uint8_t coding = 0;
    uint8_t bit_order = 0;
    std::array<char, 480> text{};
};

constexpr uint8_t group_3 = 2;

constexpr field_table header_fields{
    filler{2},
    opaque16{1100},
    opaque16{1101},
    field{&lv_header::height},
    field{&lv_header::width},
    opaque16{1104},
    field{&lv_header::coding, 1105},
    field{&lv_header::bit_order, 1106},
    opaque16{1107},
    opaque16{1108},
    opaque16{1109},
    opaque16{1110},
    opaque16{1111},
    opaque16{1112},
    opaque16{1113},
    opaque32{1114},
    field{&lv_header::text, 1115},
};
static_assert(header_fields.size() == 512);

bool LV_detect(const_bytes start) { return starts_with(start, "\xDC\xDC"); }

Result<fax_page> LV_parse(filter_frame& frame) {
    lv_header header;
    QM_TRY(header_fields.read(frame.io, header));
    header_fields.report(frame.io, header);

    const bool is_reversed = header.bit_order == 0 || header.bit_order == QM_FILL_LOW_BIT_FIRST;
    return fax_page{.width = header.width,
                    .height = header.height,
                    .compression = header.coding == group_3 ? QM_COMPRESSION_G3 : QM_COMPRESSION_G4,
                    .fill_order = is_reversed ? QM_FILL_LOW_BIT_FIRST : QM_FILL_HIGH_BIT_FIRST};
}

constexpr format_description description{"LV", "LV", "*.lv"};

}  // namespace

constinit const filter_functions LV_filter = fax_filter<LV_detect, LV_parse, description>();

}  // namespace qm
