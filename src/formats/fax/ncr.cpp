// NCR: a header of 94 bytes, whose numbers are those of TIFF, and plain or Group 4 data.
#include "core/arithmetic.hpp"
#include "formats/fax/opaque_field.hpp"
#include "formats/fax/page.hpp"
#include "formats/tiff/codes.hpp"
#include "quillmark/fax_tags.h"

namespace qm {
namespace {

// Stored in little-endian order, as the bytes 6E 6E 0A 00.
constexpr uint32_t magic = 0x000A6E6E;
// The six numbers in front of the coding: 4 + 4 + 4 + 2 + 2 + 4 bytes.
constexpr uint32_t prefix_size = 20;
constexpr uint32_t header_size = 94;
// ncr_write patches the size of the data here. It must stay equal to the offset of the
// QM_TAG_NCR_DATA_SIZE entry in header_fields.
constexpr uint32_t data_size_offset = 56;

struct coding {
    uint16_t number;
    int32_t compression;
};

// The file numbers its codings as TIFF does, with two numbers of its own.
constexpr uint16_t ncr_jpeg = 32999, ncr_run_length = 33000;

// This and group_4 have names of their own because refusal_of compares with them: they are the two
// codings that can be read.
constexpr coding plain{tiff::coding::none, QM_COMPRESSION_NONE};
constexpr coding group_4{tiff::coding::group4, QM_COMPRESSION_G4};
// The other entries serve the description. A page in LZW is described as LZW, though reading it is
// refused.
constexpr auto codings = std::to_array<coding>({plain,
                                                {tiff::coding::huffman, QM_COMPRESSION_HUFFMAN},
                                                {tiff::coding::group3, QM_COMPRESSION_G3},
                                                group_4,
                                                {tiff::coding::lzw, QM_COMPRESSION_LZW},
                                                {tiff::coding::packbits, QM_COMPRESSION_PACKBITS},
                                                {ncr_jpeg, QM_COMPRESSION_JPEG},
                                                {ncr_run_length, QM_COMPRESSION_RLE}});

enum unit_number : uint16_t {
    no_unit = tiff::unit::none,
    per_inch = tiff::unit::inch,
    per_centimeter = tiff::unit::centimeter,
    per_1200_inches = 4,
};

// The defaults are what ncr_write stores, apart from the sizes, the resolution and white_is_one,
// which it fills in. When a file is read, the page is made from width and height; the second pair
// is only reported.
struct ncr_header : opaque_values {
    uint16_t coding = group_4.number;
    uint16_t bits = 1;
    uint16_t second_width = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t second_height = 0;
    uint16_t orientation = QM_ORIENTATION_TOP_LEFT;
    uint16_t white_is_one = 1;
    uint16_t fill_order = QM_FILL_HIGH_BIT_FIRST;
    uint16_t x_resolution = 0;
    uint16_t y_resolution = 0;
    uint16_t unit = no_unit;
};

// The data follows the header, whatever the prefix says.
constexpr field_table header_fields{
    opaque32{no_tag, magic},
    opaque32{no_tag, header_size},
    opaque32{no_tag, 6608 + header_size},
    opaque16{no_tag, 1},
    opaque16{no_tag, 1},
    opaque32{no_tag, header_size - prefix_size},
    field{&ncr_header::coding, QM_TAG_NCR_COMPRESSION},
    opaque16{QM_TAG_NCR_SHORT_22},
    opaque16{QM_TAG_NCR_SHORT_24},
    opaque16{QM_TAG_NCR_SHORT_26},
    filler{24},
    opaque32{QM_TAG_NCR_LONG_52},
    opaque32{QM_TAG_NCR_DATA_SIZE},
    opaque16{QM_TAG_NCR_SHORT_60, 1},
    field{&ncr_header::bits, QM_TAG_NCR_BITS},
    field{&ncr_header::second_width, QM_TAG_NCR_SECOND_WIDTH},
    field{&ncr_header::width, QM_TAG_NCR_WIDTH},
    field{&ncr_header::height, QM_TAG_NCR_HEIGHT},
    field{&ncr_header::second_height, QM_TAG_NCR_SECOND_HEIGHT},
    field{&ncr_header::orientation, QM_TAG_NCR_ORIENTATION},
    field{&ncr_header::white_is_one, QM_TAG_NCR_WHITE_IS_ONE},
    opaque16{QM_TAG_NCR_SHORT_76},
    field{&ncr_header::fill_order, QM_TAG_NCR_FILL_ORDER},
    opaque16{QM_TAG_NCR_SHORT_80, 1},
    opaque16{QM_TAG_NCR_SHORT_82},
    opaque16{QM_TAG_NCR_SHORT_84, 1},
    field{&ncr_header::x_resolution, QM_TAG_NCR_X_RESOLUTION},
    field{&ncr_header::y_resolution, QM_TAG_NCR_Y_RESOLUTION},
    field{&ncr_header::unit, QM_TAG_NCR_UNIT},
    opaque16{QM_TAG_NCR_SHORT_92},
};
static_assert(header_fields.size() == header_size);

bool ncr_detect(const_bytes start) { return byte_reader(start, std::endian::little).read<uint32_t>() == magic; }

QM_resolution resolution_of(const ncr_header& header) {
    // A unit number that the enum does not list is taken as inches, and so is per_1200_inches,
    // with the denominator below.
    const int32_t unit = header.unit == no_unit          ? QM_UNIT_NONE
                         : header.unit == per_centimeter ? QM_UNIT_CENTIMETER
                                                         : QM_UNIT_INCH;
    // With that unit, 60000 stands for 60000 / 1200 = 50 dots per inch. The fraction is passed on
    // undivided, so nothing is rounded here.
    const uint32_t denominator = header.unit == per_1200_inches ? 1200 : 1;
    return {header.x_resolution, denominator, header.y_resolution, denominator, unit};
}

/// Rows and columns are never exchanged.
row_edits edits_for(int32_t orientation) {
    // The orientations go in pairs: one that would also need a quarter turn gets just the flips of
    // its partner, RIGHT_TOP those of TOP_RIGHT, and the width and height stay as stored. A number
    // without a case leaves the rows alone.
    switch (orientation) {
        case QM_ORIENTATION_TOP_RIGHT:
        case QM_ORIENTATION_RIGHT_TOP: return {.mirrors = true};
        case QM_ORIENTATION_BOTTOM_RIGHT:
        case QM_ORIENTATION_RIGHT_BOTTOM: return {.mirrors = true, .turns_upside_down = true};
        case QM_ORIENTATION_BOTTOM_LEFT:
        case QM_ORIENTATION_LEFT_BOTTOM: return {.turns_upside_down = true};
        default: return {};
    }
}

// The coding is tested before the depth, so a page that fails on both reports its coding. The flag
// separates a coding that the table lists but that cannot be read from a number it does not have.
std::optional<fax_page::refusal> refusal_of(const ncr_header& header, bool is_coding_known) {
    if (header.coding != plain.number && header.coding != group_4.number) {
        return {{is_coding_known ? QM_ERR_TIFF_COMPRESSION : QM_ERR_COMPRESSION, header.coding}};
    }
    const bool is_deeper = header.bits == 4 || header.bits == 8 || header.bits == 24;
    // One bit goes with both codings, the deeper pages only with plain data: 8 bits pass when
    // plain, but are refused in Group 4 with the bit count.
    if (header.bits == 1 || (is_deeper && header.coding == plain.number)) return std::nullopt;
    return {{QM_ERR_BIT_COUNT, header.bits}};
}

Result<fax_page> ncr_parse(filter_frame& frame) {
    ncr_header header;
    QM_TRY(header_fields.read(frame.io, std::endian::little, header));
    header_fields.report(frame.io, header);

    // A number that is not in the table gives a page without compression. read_data does not get
    // to see such a page, because refusal_of refuses it.
    const auto known = std::ranges::find(codings, header.coding, &coding::number);
    // The orientation becomes row edits and is not copied to the page's own orientation. Reading
    // therefore flips the rows and sets no orientation attribute.
    return fax_page{.width = header.width,
                    .height = header.height,
                    .bits = header.bits,
                    .compression = known != codings.end() ? known->compression : QM_COMPRESSION_NONE,
                    .fill_order = header.fill_order,
                    .white_is_one = header.white_is_one != 0,
                    .resolution = resolution_of(header),
                    .edits = edits_for(header.orientation),
                    .refused = refusal_of(header, known != codings.end())};
}

void set_resolution(ncr_header& header, const dot_density& density) {
    // Adding 0.5 rounds to the nearest number: 7874 dots per metre times 0.01 is 78.74, stored as
    // 79 per centimetre.
    const auto set = [&](unit_number unit, double factor) {
        header.unit = unit;
        header.x_resolution = truncated<uint16_t>(density.x * factor + 0.5);
        header.y_resolution = truncated<uint16_t>(density.y * factor + 0.5);
    };
    switch (density.unit) {
        case QM_UNIT_METER: return set(per_centimeter, 0.01);
        case QM_UNIT_INCH: return set(per_inch, 1);
        case QM_UNIT_CENTIMETER: return set(per_centimeter, 1);
        case QM_UNIT_10_INCHES: return set(per_inch, 0.1);
        case QM_UNIT_10_CENTIMETERS: return set(per_centimeter, 0.1);
        // For a unit without a case the numbers are kept, and the file says that they have none.
        default: return set(no_unit, 1);
    }
}

Status ncr_write(filter_frame& frame) {
    if (frame.compression != QM_COMPRESSION_G4) return fail(QM_ERR_COMPRESSION, frame.compression);
    IO_descriptor& io = frame.io;
    const bitmap_info image = QM_TRY(IO_DIB_get(io));
    QM_TRY(require_depth(image.header.bits, {1}));
    // The header has 16 bits for each size. This check must come before the casts below, which
    // would otherwise drop the high bits.
    QM_TRY(require_size(image.header, UINT16_MAX));

    ncr_header header;
    header.width = header.second_width = static_cast<uint16_t>(image.header.width);
    header.height = header.second_height = static_cast<uint16_t>(image.header.height);
    set_resolution(header, density_for_saving(io, image.header));

    // The bits are coded as they are; the header says which of them is white.
    header.white_is_one = !is_zero_lighter(image.palette);

    QM_TRY(header_fields.write(io, std::endian::little, header, count_order::asked_first));
    // Called directly because write_fax_data would choose white from the palette, which the header
    // has already told.
    QM_TRY(CCITT_write(io, image.header, {.rows = image.header.height}));
    // The size is known only after coding, so the header is written first and patched now. With
    // the stream at 5094, the number is 5094 - 94 = 5000. This relies on the header starting at
    // offset 0.
    return frame.patch_number<uint32_t>(data_size_offset, std::endian::little,
                                        static_cast<uint32_t>(frame.tell() - header_size), QM_ERR_PIXELS_WRITE);
}

constexpr format_description description = group_4_description("NCR", "*.ncr");

}  // namespace

constinit const filter_functions NCR_filter = fax_filter<ncr_detect, ncr_parse, description>(write_slot<ncr_write>);

}  // namespace qm
