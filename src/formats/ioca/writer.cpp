#include "formats/ioca/writer.hpp"

#include <array>
#include <vector>

#include "formats/fax/page.hpp"
#include "formats/ioca/structured_fields.hpp"

namespace qm::ioca {
namespace {

constexpr std::array<uint8_t, 8> no_name{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

/// Pages are measured in this many units per unit base.
constexpr uint16_t page_units = 14400;

/// Angles are stored as degrees, followed by seven bits for the minutes.
constexpr uint16_t right_angle = 90 << 7;

struct variants {
    int32_t one_dimensional, mmr, group_4;
};

Result<bitmap_info> image_to_save(IO_descriptor& io) {
    const bitmap_info image = QM_TRY(IO_DIB_get(io));
    QM_TRY(require_depth(image.header.bits, {1}, QM_ERR_BIT_COUNT_UNSUPPORTED));
    QM_TRY(require_size(image.header, UINT16_MAX));
    return image;
}

Status write_segment(const filter_frame& frame, const bitmap_info& image, variants offered) {
    const int32_t variant = frame.compression == QM_COMPRESSION_G3        ? offered.one_dimensional
                            : frame.compression == QM_COMPRESSION_IBM_MMR ? offered.mmr
                                                                          : offered.group_4;
    return write_fax_data(frame.io, image, {.variant = variant, .end_marks = true});
}

/// Puts a structured field together.
class structured_field {
public:
    explicit structured_field(field_id id) { word(0).triple(id).triple(0); }

    structured_field& bytes(std::initializer_list<uint8_t> values) { return append(values); }
    structured_field& byte(uint32_t value) { return bytes({static_cast<uint8_t>(value)}); }
    structured_field& name() { return append(no_name); }
    structured_field& word(uint32_t value) { return byte(value >> 8).byte(value); }
    structured_field& triple(uint32_t value) { return byte(value >> 16).word(value); }
    structured_field& units(unit_base base) { return bytes({base, base}).word(page_units).word(page_units); }
    structured_field& upright_at_origin() { return triple(0).triple(0).word(0).word(right_angle); }

    std::vector<uint8_t> finished() const {
        std::vector<uint8_t> whole = data_;
        store_be<uint16_t>(whole.data(), static_cast<uint16_t>(whole.size()));
        return whole;
    }

    Status write(IO_descriptor& io) const {
        return write_exactly(io, finished(), QM_ERR_HEADER_WRITE, count_order::asked_first);
    }

private:
    structured_field& append(const_bytes values) {
        for (const uint8_t value : values) data_.push_back(value);
        return *this;
    }

    std::vector<uint8_t> data_;
};

Status write_fields(IO_descriptor& io, std::initializer_list<structured_field> fields) {
    for (const structured_field& field : fields) QM_TRY(field.write(io));
    return {};
}

Status write_document_start(IO_descriptor& io) {
    return structured_field(begin_document)
        .name()
        .word(0)
        .bytes({6, 0x01, 0x03, 0xD4, 0x03, 0x52})  // triplet: the character set and the code page
        .bytes({5, 0x18, 0x01, 0x0C, 0x00})        // triplet: the interchange set
        .write(io);
}

uint32_t in_page_units(int32_t pixels, uint16_t dots, unit_base base) {
    // Without a resolution, a pixel is a point.
    constexpr uint32_t points_per_ten_inches = 720, points_per_ten_centimetres = 283;
    const uint32_t points = base == ten_centimetres ? points_per_ten_centimetres : points_per_ten_inches;
    return static_cast<uint32_t>(pixels) * page_units / (dots > 0 ? dots : points);
}

Status write_page_start(IO_descriptor& io, const bitmap_header& header) {
    const resolution dots = IOCA_resolution_get(io);
    const uint32_t width = in_page_units(header.width, dots.x, dots.base);
    const uint32_t height = in_page_units(header.height, dots.y, dots.base);
    using field = structured_field;
    return write_fields(
        io, {
                field(begin_page),
                field(begin_active_environment),
                field(page_descriptor).units(dots.base).triple(width).triple(height).triple(0),
                field(end_active_environment),
                field(begin_image_object),
                field(begin_object_environment),
                field(object_area_descriptor)
                    .bytes({3, 0x43, 1})  // triplet: the id of the position below
                    .bytes({8, 0x4B})     // triplet: the units
                    .units(dots.base)
                    .bytes({9, 0x4C, 2})  // triplet: the size
                    .triple(width)
                    .triple(height),
                // Its id and length, the area on the page, the image in the area, and the coordinate system.
                field(object_area_position).bytes({1, 23}).upright_at_origin().byte(0).upright_at_origin().byte(1),
                field(image_data_descriptor)
                    .byte(dots.base)
                    .word(dots.x)
                    .word(dots.y)
                    .word(header.width)
                    .word(header.height),
                field(end_object_environment),
            });
}

Status write_last_page(const filter_frame& frame, const bitmap_info& image) {
    QM_TRY(write_page_start(frame.io, image.header));
    QM_TRY(write_segment(frame, image, {QM_CCITT_MODCA_1D, QM_CCITT_MODCA_MMR, QM_CCITT_MODCA_G4}));
    using field = structured_field;
    return write_fields(frame.io, {field(end_image_object), field(end_page), field(end_document).name()});
}

/// Of the last document in the stream.
struct document_ends {
    std::optional<int64_t> name_position;
    int64_t end_position = 0;
    std::vector<uint8_t> end_field;
};

/// Nothing for a stream that holds no MO:DCA. A document without its end is refused, since its pages would be lost.
Result<std::optional<document_ends>> find_document(IO_descriptor& io) {
    IO_seek(io, 0);
    buffered_reader input(io, std::endian::big);
    document_ends found;
    bool is_open = false;
    while (const std::optional<introducer> field = read_introducer(input)) {
        const int64_t position = input.tell() - introducer_size;
        is_open |= field->id == begin_document || (position == 0 && can_start_file(field->id));
        if (field->id == begin_document) {
            found.name_position = field->data_size >= no_name.size() ? std::optional(input.tell()) : std::nullopt;
        } else if (field->id == end_document) {
            is_open = false;
            input.seek(position);
            const const_bytes whole = input.peek(introducer_size + field->data_size);
            found.end_position = position;
            found.end_field.assign(whole.begin(), whole.end());
            input.skip(introducer_size);
        }
        input.skip(field->data_size);
    }
    if (is_open) return fail(QM_ERR_HEADER_INVALID);
    return found.end_field.empty() ? std::nullopt : std::optional(found);
}

/// A stream cannot be cut short. If it goes on behind the document, a length of 0 keeps readers from taking that for
/// more fields.
void fence_off_rest(IO_descriptor& io) {
    constexpr std::array<uint8_t, sizeof(uint16_t)> no_length{};
    const int32_t end = IO_tell(io);
    if (IO_size(io) - end < std::ssize(no_length)) return;
    IO_write(io, no_length);
    IO_seek(io, end);
}

/// The name at the start of a document has to match the one at its end.
Status remove_name(const filter_frame& frame, const document_ends& document) {
    return document.name_position ? frame.patch(*document.name_position - frame.entry, no_name) : Status();
}

Status append_page(const filter_frame& frame, const bitmap_info& image, const document_ends& document) {
    IO_descriptor& io = frame.io;
    IO_seek(io, document.end_position);
    const Status status = guarded([&]() -> Status {
        QM_TRY(write_last_page(frame, image));
        return remove_name(frame, document);
    });
    if (status.failed()) {
        IO_seek(io, document.end_position);
        IO_write(io, document.end_field);
    }
    fence_off_rest(io);
    return status;
}

}  // namespace

Status ioca_write(filter_frame& frame) {
    return write_segment(frame, QM_TRY(image_to_save(frame.io)),
                         {QM_CCITT_IOCA_1D, QM_CCITT_IOCA_MMR, QM_CCITT_IOCA_G4});
}

Status modca_write(filter_frame& frame) {
    IO_descriptor& io = frame.io;
    const bitmap_info image = QM_TRY(image_to_save(io));
    if (const auto document = QM_TRY(find_document(io))) return append_page(frame, image, *document);

    // A first page that fails leaves a document without pages, which can still be appended to.
    IO_seek(io, 0);
    QM_TRY(write_document_start(io));
    const document_ends empty{.end_position = IO_tell(io),
                              .end_field = structured_field(end_document).name().finished()};
    return append_page(frame, image, empty);
}

}  // namespace qm::ioca
