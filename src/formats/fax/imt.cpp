// IMT: a header of 22 bytes and one-dimensional or Group 4 data.
#include "core/arithmetic.hpp"
#include "formats/fax/opaque_field.hpp"
#include "formats/fax/page.hpp"
#include "image/resolution.hpp"
#include "quillmark/fax_tags.h"

namespace qm {
namespace {

// Compared as a little-endian number, so a file begins with the bytes 27 43 31 00.
constexpr uint32_t magic = 0x00314327;
constexpr uint8_t low_bit_first = 1;

enum coding_number : uint8_t { group_3 = 1, group_4 = 3 };

// imt_write sets only the height, the width and the resolution. The defaults here fill the rest of
// a written header: Group 4, bit order 0 and white as one.
struct imt_header : opaque_values {
    uint8_t coding = group_4;
    uint32_t height = 0;
    uint32_t width = 0;  // in bytes, but reported in pixels
    uint16_t resolution = 0;
    uint8_t bit_order = 0;
    uint8_t white_is_one = 1;
};

// The order is the layout of the file, so a field that is added or moved shifts the ones after it.
constexpr field_table header_fields{
    opaque32{no_tag, magic},
    opaque16{QM_TAG_IMT_SHORT_4, 1},
    field{&imt_header::coding, QM_TAG_IMT_CODING},
    filler{1},
    field{&imt_header::height, QM_TAG_IMT_HEIGHT},
    field{&imt_header::width, QM_TAG_IMT_WIDTH},
    field{&imt_header::resolution, QM_TAG_IMT_RESOLUTION},
    field{&imt_header::bit_order, QM_TAG_IMT_BIT_ORDER},
    opaque8{QM_TAG_IMT_BYTE_19},
    field{&imt_header::white_is_one, QM_TAG_IMT_WHITE_IS_ONE},
    filler{1},
};
static_assert(header_fields.size() == 22);

bool imt_detect(const_bytes start) { return byte_reader(start, std::endian::little).read<uint32_t>() == magic; }

Result<fax_page> imt_parse(filter_frame& frame) {
    imt_header header;
    QM_TRY(header_fields.read(frame.io, std::endian::little, header));
    // Only the low 16 bits count, so the product is at most 65535 * 8 = 524280 and fits the signed
    // width of a fax_page. It is worked out before the report so that the tag holds pixels.
    header.width = static_cast<uint16_t>(header.width) * 8;
    header_fields.report(frame.io, header);

    fax_page page{.width = static_cast<int32_t>(header.width),
                  .height = static_cast<int32_t>(header.height),
                  .compression = header.coding == group_3 ? QM_COMPRESSION_G3 : QM_COMPRESSION_G4,
                  .fill_order = header.bit_order == low_bit_first ? QM_FILL_LOW_BIT_FIRST : QM_FILL_HIGH_BIT_FIRST,
                  .white_is_one = header.white_is_one != 0,
                  .resolution = per_inch(header.resolution, header.resolution)};
    // A page with another coding can still be described, as Group 4, but reading it fails with
    // this error and the coding number.
    if (header.coding != group_3 && header.coding != group_4) {
        page.refused = {QM_ERR_COMPRESSION_UNSUPPORTED, header.coding};
    }
    return page;
}

// The metric cases are first brought to whole dots per metre: 78.74 per centimetre gives 7874.
// Adding 0.5 before the cut rounds to the nearest number, so 2004 per 10 inches gives 200.9 and
// then 200.
int32_t rounded_dots_per_inch(double density, int32_t unit) {
    switch (unit) {
        case QM_UNIT_METER: return to_dots_per_inch(truncated(density + 0.5));
        case QM_UNIT_CENTIMETER: return to_dots_per_inch(truncated(density * 100 + 0.5));
        case QM_UNIT_10_CENTIMETERS: return to_dots_per_inch(truncated(density * 10 + 0.5));
        case QM_UNIT_10_INCHES: return truncated(density * 0.1 + 0.5);
        default: return truncated(density + 0.5);
    }
}

Status imt_write(filter_frame& frame) {
    IO_descriptor& io = frame.io;
    const bitmap_info image = QM_TRY(IO_DIB_get(io));
    // The header counts whole bytes, 216 of them for 1728 pixels, and cannot express a width in
    // between.
    if (image.header.width % 8 != 0) return fail(QM_ERR_IMT_WIDTH, image.header.width);

    const dot_density density = density_for_saving(io, image.header);
    imt_header header;
    header.height = image.header.height;
    header.width = image.header.width / 8;
    // The header has one number for both directions; the horizontal density is the one that is
    // kept.
    header.resolution = saturated<uint16_t>(rounded_dots_per_inch(density.x, density.unit));

    QM_TRY(header_fields.write(io, std::endian::little, header, count_order::asked_first));
    // White is taken from the palette during coding, so white_is_one in the header can keep its
    // default whichever colour is the lighter.
    return write_fax_data(io, image);
}

/// Rows are stored in whole bytes, so an image of another width is not offered.
compression_list compressions_for(const bitmap_header& header) {
    return header.width % 8 == 0 ? only_at_depths<QM_COMPRESSION_G4, 1>(header) : compression_list{};
}

constexpr format_description description = [] {
    format_description imt = group_4_description("IMT", "*.imt");
    imt.compressions_for = compressions_for;
    return imt;
}();

}  // namespace

constinit const filter_functions IMT_filter = fax_filter<imt_detect, imt_parse, description>(write_slot<imt_write>);

}  // namespace qm
