// BTR: a header of 128 bytes and Group 3 data.
#include "formats/fax/opaque_field.hpp"
#include "formats/fax/page.hpp"
#include "quillmark/fax_tags.h"

namespace qm {
namespace {

constexpr uint8_t magic = 0xBB;
constexpr uint16_t fine_resolution = 200;
constexpr uint16_t normal_resolution = 100;

enum coding_number : uint8_t { no_coding = 0, one_dimensional = 1, two_dimensional = 2 };

// btr_write() leaves x_resolution alone, so a written file states 200 across. coding stays 0 until
// the compression of the frame has been matched.
struct btr_header : opaque_values {
    uint16_t x_resolution = fine_resolution;
    uint16_t y_resolution = fine_resolution;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t coding = no_coding;
    std::array<char, 16> first_text{};
    std::array<char, 16> second_text{};
};

// The order of the entries is the layout of the file. One table serves both reading and writing,
// so moving an entry changes both.
constexpr field_table header_fields{
    opaque8{QM_TAG_BTR_MAGIC, magic},
    opaque16{QM_TAG_BTR_SHORT_1, 1},
    opaque8{QM_TAG_BTR_BYTE_3, 1},
    field{&btr_header::x_resolution, QM_TAG_BTR_X_RESOLUTION},
    field{&btr_header::y_resolution, QM_TAG_BTR_Y_RESOLUTION},
    opaque8{QM_TAG_BTR_BYTE_8, 1},
    field{&btr_header::width, QM_TAG_BTR_WIDTH},
    field{&btr_header::coding, QM_TAG_BTR_CODING},
    opaque8{QM_TAG_BTR_BYTE_12},
    field{&btr_header::first_text, QM_TAG_BTR_TEXT_1, reported, QM_TAG_BYTES},
    field{&btr_header::second_text, QM_TAG_BTR_TEXT_2, reported, QM_TAG_BYTES},
    field{&btr_header::height, QM_TAG_BTR_HEIGHT},
    filler{81},
};
// Thirteen bytes lead up to the two texts, which take 32, and the height takes 2. That makes 47,
// and the filler of 81 completes 128. A new field has to be taken out of the filler.
static_assert(header_fields.size() == 128);

// Width, height and coding are not offered, since they must agree with the data that follows the
// header.
constexpr field_table offered_fields{
    field{&btr_header::first_text, QM_TAG_BTR_TEXT_1, offered},
    field{&btr_header::second_text, QM_TAG_BTR_TEXT_2, offered},
    field{&btr_header::y_resolution, QM_TAG_BTR_Y_RESOLUTION, offered},
};

bool btr_detect(const_bytes start) { return start[0] == magic; }

Result<fax_page> btr_parse(filter_frame& frame) {
    btr_header header;
    QM_TRY(header_fields.read(frame.io, std::endian::little, header));
    header_fields.report(frame.io, header);
    // Coding numbers 0 and 1 are read as one-dimensional, and everything from 2 up, such as 7, as
    // two-dimensional.
    return fax_page{.width = header.width,
                    .height = header.height,
                    .compression = header.coding < two_dimensional ? QM_COMPRESSION_G3 : QM_COMPRESSION_G3_2D,
                    .resolution = per_inch(header.x_resolution, header.y_resolution)};
}

/// A fax has one of two vertical resolutions.
uint16_t fax_resolution(const dot_density& density) {
    // A unit outside the known range counts as fine. Otherwise a density of 196 dots per inch
    // gives 200, while 98 and exactly 100 give 100.
    if (density.unit < QM_UNIT_NONE || density.unit > QM_UNIT_CENTIMETER) return fine_resolution;
    return whole_dots_per_inch(density.y, density.unit) > normal_resolution ? fine_resolution : normal_resolution;
}

Status btr_write(filter_frame& frame) {
    IO_descriptor& io = frame.io;
    const bitmap_info image = QM_TRY(IO_DIB_get(io));
    // The header keeps width and height in 16 bits. The limit has to be checked before the casts
    // below, which would turn 65537 into 1.
    QM_TRY(require_size(image.header, UINT16_MAX));

    btr_header header;
    header.y_resolution = fax_resolution(density_for_saving(io, image.header));
    header.width = static_cast<uint16_t>(image.header.width);
    header.height = static_cast<uint16_t>(image.header.height);
    if (frame.compression == QM_COMPRESSION_G3) header.coding = one_dimensional;
    if (frame.compression == QM_COMPRESSION_G3_2D) header.coding = two_dimensional;
    // The offer comes after the fields are filled, so the vertical resolution worked out above is
    // what stands when no other is given.
    offered_fields.offer(io, header);

    QM_TRY(header_fields.write(io, std::endian::little, header, count_order::asked_first));
    if (header.coding == no_coding) return fail(QM_ERR_COMPRESSION, header.coding);
    const int32_t variant = header.coding == one_dimensional ? QM_CCITT_1D : QM_CCITT_2D;
    return write_fax_data(io, image, {.variant = variant, .eol_at_start = true, .end_marks = true});
}

constexpr compression_list compressions{QM_COMPRESSION_G3, QM_COMPRESSION_G3_2D};

constexpr format_description description{
    .short_name = "BTR",
    .long_name = "BTR",
    .pattern = "*.brk;*.301",
    .capabilities = loadable_and_savable,
    .compressions = compressions,
    .compressions_for =
        [](const bitmap_header& header) { return header.bits == 1 ? compressions : compression_list{}; },
};

}  // namespace

constinit const filter_functions BTR_filter = fax_filter<btr_detect, btr_parse, description>(write_slot<btr_write>);

}  // namespace qm
