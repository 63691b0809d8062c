// IMR: a header that points to Group 4 data. It is only read.
#include "formats/fax/page.hpp"
#include "formats/frame/fields.hpp"

namespace qm {
namespace {

using namespace std::string_view_literals;

struct imr_header {
    std::array<uint8_t, 8> compression{};
    int32_t width = 0;
    int32_t height = 0;
    std::array<uint8_t, 4> unit{};
    uint32_t x_resolution = 0;
    uint32_t y_resolution = 0;
    uint32_t data_offset = 0;
};

// These 36 bytes are read on their own, so that imr_parse() can refuse any compression but Group 4
// before it reads the rest.
constexpr field_table leading_fields{filler{28}, field{&imr_header::compression}};

// Continues at byte 36, where leading_fields ends. The width is therefore at byte 44, the height
// at 48 and the data offset at 72.
constexpr field_table page_fields{
    filler{8},
    field{&imr_header::width},
    field{&imr_header::height},
    filler{4},
    field{&imr_header::unit},
    field{&imr_header::x_resolution},
    field{&imr_header::y_resolution},
    filler{4},
    field{&imr_header::data_offset},
};

bool imr_detect(const_bytes start) { return starts_with(start, "IRCIMAGE"); }

Result<fax_page> imr_parse(filter_frame& frame) {
    imr_header header;
    QM_TRY(leading_fields.read(frame.io, std::endian::little, header));
    if (!starts_with(header.compression, "CCITT-G4")) return fail(QM_ERR_COMPRESSION_UNSUPPORTED);
    QM_TRY(page_fields.read(frame.io, std::endian::little, header));

    // The data need not follow the 76 header bytes directly.
    frame.seek(header.data_offset);
    // The length of the literal includes the zero, so "in" must be closed by a zero byte. The four
    // bytes "inch" would leave the unit at none.
    const int32_t unit = starts_with(header.unit, "in\0"sv) ? QM_UNIT_INCH : QM_UNIT_NONE;
    return fax_page{.width = header.width,
                    .height = header.height,
                    .resolution = QM_resolution{header.x_resolution, 1, header.y_resolution, 1, unit}};
}

constexpr format_description description{"IMR", "IMR", "*.ima"};

}  // namespace

constinit const filter_functions IMR_filter = fax_filter<imr_detect, imr_parse, description>();

}  // namespace qm
