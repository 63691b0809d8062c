/*
 * Finds the image data of a page or tile and gathers its parameters on the way. In a MO:DCA file,
 * find_segment() first goes through the structured fields to the page's picture data; a bare
 * segment starts right away. A segment_parser then takes the self-defining fields one by one until
 * it arrives at data, or at a tile that needs none. What is left of the structured field is handed
 * on with the parameters, so that a reader can take up the segment at that point.
 */
#include "formats/ioca/parser.hpp"

#include <array>

#include "formats/ioca/segment_stream.hpp"
#include "io/rows.hpp"
#include "io/tags.hpp"
#include "quillmark/fax_tags.h"

namespace qm::ioca {
namespace {

bool is_bare_segment(buffered_reader& input) {
    const const_bytes start = input.peek(1);
    return !start.empty() && start[0] == begin_segment;
}

/// The same nine bytes make up an Image Data Descriptor and an image size parameter.
void read_size(byte_reader in, image_parameters& image) {
    // The elements of a braced list are evaluated from left to right, which keeps these reads in
    // file order. Parentheses would not promise that.
    image.dots = {static_cast<unit_base>(in.read<uint8_t>()), in.read<uint16_t>(), in.read<uint16_t>()};
    image.width = in.read<uint16_t>();
    image.height = in.read<uint16_t>();
}

/// Goes to the first byte of the page's segment in a MO:DCA file, and returns the size of its first piece.
Result<uint32_t> find_segment(buffered_reader& input, int32_t page, image_parameters& image) {
    int32_t objects = 0;
    // For the first page, picture data is accepted even if no image object was begun. For page 3,
    // three objects must have begun.
    const auto has_reached_page = [&] { return page <= 1 || objects >= page; };
    while (const std::optional<introducer> field = read_introducer(input)) {
        // Returns with the introducer read and the data untouched, since the segment starts there.
        if (field->id == image_picture_data && has_reached_page()) return field->data_size;
        if (field->id == begin_image_object) ++objects;
        // A later descriptor overwrites an earlier one, so those of preceding pages do no harm. An
        // image size parameter in the segment in turn overrides the descriptor.
        if (field->id == image_data_descriptor) read_size({input.peek(field->data_size), std::endian::big}, image);
        input.skip(field->data_size);
    }
    // If the page's object was reached, it is the picture data that is lacking; otherwise the
    // document has too few objects.
    return has_reached_page() ? fail(QM_ERR_HEADER_READ) : fail(QM_ERR_PAGE_MISSING, page);
}

/// Takes in the self-defining fields of a segment up to the data of the image, or of one of its tiles.
class segment_parser {
public:
    // Tiles count from 1 outside and from 0 in here; a tile of 0 or less means the first.
    segment_parser(segment_stream& segment, image_parameters& image, int32_t tile)
        : segment_(segment), image_(image), tile_index_(std::max(tile, 1) - 1) {}

    // Goes on until a field sets has_arrived_. Running out of fields before that is a failure, as
    // there is then nothing to decode.
    Status run() {
        while (!has_arrived_) {
            const std::optional<field_head> field = segment_.next_field();
            if (!field || !take(*field)) return fail(QM_ERR_HEADER_READ);
        }
        return {};
    }

private:
    static constexpr uint8_t column_major_layout = 192;
    static constexpr uint8_t coded_tile = 2;
    enum table_kind : uint8_t { codings = 0, positions = 1 };

    /// A position and one byte more: an entry of the table of positions, and the start of a tile's own field.
    static constexpr size_t tile_entry_size = 5;

    /// False when the field is cut short.
    bool take(const field_head& field) {
        // The data itself is not read, so the stream stays at its first byte.
        if (field.is_image_data()) {
            image_.data_size = field.size;
            has_arrived_ = true;
            return true;
        }
        if (field.code == tile_data && field.size >= tile_entry_size) return take_tile(field.size);
        if (field.is_extended) return segment_.skip(field.size);

        // A field that is not extended has a size of one byte, so this room is enough for the
        // largest.
        std::array<uint8_t, UINT8_MAX> room{};
        const bytes parameters = bytes(room).first(field.size);
        if (!segment_.read(parameters)) return false;
        take_parameters(field.code, {parameters, std::endian::big});
        return true;
    }

    void take_parameters(uint8_t code, byte_reader in) {
        switch (code) {
            case image_size: read_size(in, image_); break;
            case element_size: image_.bits = in.read<uint8_t>(); break;
            case tile_layout: take_tile_layout(in); break;
            case tile_table: take_tile_table(in); break;
            case image_encoding:
                image_.compression = in.read<uint8_t>();
                in.skip(1);  // the recording algorithm
                image_.bit_order = in.read<uint8_t>();
                break;
            default: break;
        }
    }

    void take_tile_layout(byte_reader in) {
        tile_width_ = in.read<uint16_t>();
        tile_height_ = in.read<uint16_t>();
        // At least 1 each, because the index below is divided by across. The product cannot
        // overflow either: 65535 times 65535 still fits in 32 bits.
        const uint32_t across = std::max<uint16_t>(in.read<uint16_t>(), 1);
        const uint32_t down = std::max<uint16_t>(in.read<uint16_t>(), 1);
        image_.tiles = {static_cast<int32_t>(across), static_cast<int32_t>(down)};
        if (in.read<uint8_t>() == column_major_layout && tile_index_ < across * down) {
            // Turns an index counted along the rows into one counted down the columns. With 3
            // tiles across and 2 down, index 1, the second of the top row, becomes 1 % 3 * 2 + 1 /
            // 3 = 2, the first of the second column. The tables are looked up with the new index,
            // so the layout has to come before them.
            tile_index_ = tile_index_ % across * down + tile_index_ / across;
        }
    }

    void take_tile_table(byte_reader in) {
        const auto kind = in.read<uint8_t>();
        if (kind == codings) {
            // An entry has two bytes, of which the second is the coding: for index 3, seven bytes
            // are passed over. The 64-bit product cannot wrap.
            in.skip(uint64_t{tile_index_} * 2 + 1);
            const auto coding = in.read<uint8_t>();
            // A coded tile has data of its own, so the search goes on, to the table of positions
            // and the tile's own field.
            if (in.overran() || coding == coded_tile) return;
            // Coding 0 becomes full_tile and 1 becomes empty_tile; the rest become unknown_tile.
            // None of these has data to look for, so the parser arrives here with a size of 0.
            const bool is_uniform = coding <= empty_tile - full_tile;
            image_.compression = is_uniform ? static_cast<uint8_t>(full_tile + coding) : unknown_tile;
            arrive_at_tile(0);
        } else if (kind == positions) {
            in.skip(uint64_t{tile_index_} * tile_entry_size);
            const auto position = in.read<uint32_t>();
            const auto compression = in.read<uint8_t>();
            if (in.overran()) return;
            tile_position_ = position;
            image_.compression = compression;
        }
    }

    bool take_tile(uint32_t size) {
        std::array<uint8_t, tile_entry_size> entry{};
        if (!segment_.read(entry)) return false;
        // Tiles are matched by position, not by their order. While no table of positions has been
        // read, tile_position_ is empty and differs from every value, so the tile is skipped.
        if (load_be<uint32_t>(entry.data()) != tile_position_) return segment_.skip(size - tile_entry_size);
        arrive_at_tile(size - tile_entry_size);
        return true;
    }

    void arrive_at_tile(uint32_t data_size) {
        // From here on the size is that of the tile, as taken from the tile layout, and no longer
        // that of the whole image.
        image_.width = tile_width_;
        image_.height = tile_height_;
        image_.data_size = data_size;
        has_arrived_ = true;
    }

    segment_stream& segment_;
    image_parameters& image_;
    uint32_t tile_index_;
    uint16_t tile_width_ = 0;
    uint16_t tile_height_ = 0;
    std::optional<uint32_t> tile_position_;  // both coordinates
    bool has_arrived_ = false;
};

Result<image_parameters> read_parameters(const filter_frame& frame) {
    buffered_reader input(frame.io, std::endian::big);
    image_parameters image;
    if (!is_bare_segment(input)) {
        image.field_left = QM_TRY(find_segment(input, frame.page, image));
    } else if (frame.page > 1) {
        // A bare segment holds a single page.
        return fail(QM_ERR_PAGE_MISSING, frame.page);
    }

    segment_stream segment(input, image.field_left);
    QM_TRY(segment_parser(segment, image, frame.tile).run());
    // The parser has used up part of the structured field; a reader that starts a new
    // segment_stream needs what is left now, not the size at the start.
    image.field_left = segment.field_left();
    return image;
}

void report_tags(const IO_descriptor& io, const image_parameters& image) {
    IO_tag_word_set(io, QM_TAG_IOCA_WIDTH, image.width);
    IO_tag_word_set(io, QM_TAG_IOCA_HEIGHT, image.height);
    IO_tag_word_set(io, QM_TAG_IOCA_BITS, image.bits);
    IO_tag_word_set(io, QM_TAG_IOCA_X_RESOLUTION, image.dots.x);
    IO_tag_word_set(io, QM_TAG_IOCA_Y_RESOLUTION, image.dots.y);
    IO_tag_byte_set(io, QM_TAG_IOCA_BIT_ORDER, image.bit_order);
    IO_tag_byte_set(io, QM_TAG_IOCA_UNIT_BASE, image.dots.base);
    IO_tag_byte_set(io, QM_TAG_IOCA_COMPRESSION, image.compression);
    IO_tag_word_set(io, QM_TAG_IOCA_FILL_ORDER, static_cast<uint16_t>(image.fill_order()));
}

}  // namespace

Result<image_parameters> parse_page(filter_frame& frame) {
    const image_parameters image = QM_TRY(read_parameters(frame));
    report_tags(frame.io, image);
    return image;
}

Result<int32_t> ioca_page_count_get(filter_frame& frame) {
    buffered_reader input(frame.io, std::endian::big);
    if (is_bare_segment(input)) return 1;

    int32_t objects = 0;
    std::optional<uint32_t> first;
    bool has_ended = false;
    while (const std::optional<introducer> field = read_introducer(input)) {
        first = first.value_or(field->id);
        has_ended = field->id == end_document;
        if (has_ended) break;
        objects += field->id == begin_image_object;
        input.skip(field->data_size);
    }
    // Detection read the first field, so a document that now gives none could not be read again; one that was begun
    // and never ended was cut short, and may have had more pages.
    if (!first) return fail(QM_ERR_HEADER_READ);
    if (*first == begin_document && !has_ended) warn_end_of_data(objects);
    // A document without image objects still counts as one page, just as find_segment() accepts
    // picture data outside an object for the first page.
    return std::max(objects, 1);
}

}  // namespace qm::ioca
