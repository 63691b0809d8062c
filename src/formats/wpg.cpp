// WPG graphics: a walk over the records to the bitmap and its colour map, whose rows are run-length coded. Vector
// records are passed over.
#include "formats/frame/built_in.hpp"
#include "formats/frame/conventions.hpp"
#include "formats/frame/fields.hpp"
#include "image/resolution.hpp"
#include "io/buffered.hpp"

namespace qm {
namespace {

enum wpg_record_type : uint8_t {
    wpg_start = 0x0F,
    wpg_bitmap_1 = 0x0B,
    wpg_bitmap_2 = 0x14,
    wpg_color_map = 0x0E,
    wpg_end = 0x10,
};

constexpr size_t file_header_size = 16;
constexpr size_t major_version_at = 10;
constexpr uint8_t first_major_version = 1;
constexpr int32_t longest_record_start = 6;  // the type, and a length of up to five bytes
// A colour map record longer than this is skipped like a record of an unknown type.
constexpr size_t most_color_map_bytes = 779;

struct wpg_bitmap {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t depth = 0;
    uint16_t x_dpi = 0;
    uint16_t y_dpi = 0;
};

constexpr field_table bitmap_fields{field{&wpg_bitmap::width}, field{&wpg_bitmap::height}, field{&wpg_bitmap::depth},
                                    field{&wpg_bitmap::x_dpi}, field{&wpg_bitmap::y_dpi}};
// Both kinds of bitmap record share the five fields above once these bytes are skipped.
constexpr size_t bitmap_2_extra = 10;  // the angle and the corners that come first

// What the walk over the records gathers. `colors` stays empty when no usable colour map was met,
// and describe() then picks a palette.
struct wpg_picture {
    wpg_bitmap bitmap;
    int64_t pixels = 0;  ///< where the coded rows begin, in the stream
    std::optional<palette_table> colors;
};

bool WPG_detect(const_bytes start) { return start.size() >= 4 && starts_with(start.subspan(1), "WPC"); }

/// Of a record whose type has been read: the length takes 1, 3 or 5 bytes. The reader's overran() tells one cut short.
uint32_t record_length(buffered_reader& in) {
    // A first byte below FF is the length itself. FF 34 12 gives 0x1234, or 4660. In FF 01 80 00
    // 00 the middle word is 0x8001, whose top bit announces a low word, so the length is 1 << 16 =
    // 65536.
    const uint8_t first = in.read<uint8_t>();
    if (first != 0xFF) return first;
    const uint16_t middle = in.read<uint16_t>();
    if (!(middle & 0x8000)) return middle;
    return uint32_t{middle & 0x7FFFU} << 16 | in.read<uint16_t>();
}

/// Count entries from the start index on, as far as the record and the palette reach.
palette_table color_map_read(const_bytes data, palette_table colors) {
    byte_reader in(data, std::endian::little);
    const uint16_t start = in.read<uint16_t>();
    const uint16_t count = in.read<uint16_t>();
    // The sum is taken in 32 bits, so a large start plus a large count cannot wrap round to a
    // small end. Start 16 with count 2 sets entries 16 and 17 and leaves the others as they were
    // passed in.
    for (uint32_t i = start; i < uint32_t{start} + count && i < max_indexed_colors; ++i) {
        const const_bytes rgb = in.take(3);
        if (in.overran()) break;
        // The palette entry takes the three bytes in reverse order.
        colors[i] = {rgb[2], rgb[1], rgb[0], 0};
    }
    return colors;
}

// Walks from record to record until the bitmap and the colours it needs are known, an end record
// comes or the data runs out. It notes where the coded rows begin without decoding them, so that
// asking for information stays cheap.
Result<wpg_picture> WPG_header_read(IO_descriptor& io) {
    buffered_reader in(io, std::endian::little);
    const const_bytes file_header = in.take(file_header_size);
    if (file_header.empty()) return fail(QM_ERR_HEADER_READ, file_header_size, in.remaining());
    // The second version of the format has records of another shape.
    if (const uint8_t major = file_header[major_version_at]; major != first_major_version)
        return fail(QM_ERR_FILE_TYPE, major);

    wpg_picture picture;
    bool has_bitmap = false;
    while (true) {
        const uint8_t type = in.read<uint8_t>();
        const uint32_t length = record_length(in);
        if (in.overran()) {
            if (has_bitmap) break;  // some files end without an end record
            return fail(QM_ERR_HEADER_READ, longest_record_start, in.remaining());
        }
        // Taken before any of the record's content is read, so that the seek at the end of the
        // loop lands on the next record however much was used.
        const int64_t next = in.tell() + length;
        if (type == wpg_end) break;
        if (type == wpg_bitmap_1 || type == wpg_bitmap_2) {
            in.skip(type == wpg_bitmap_2 ? bitmap_2_extra : 0);
            QM_TRY(bitmap_fields.read(in, picture.bitmap));
            picture.pixels = in.tell();
            has_bitmap = true;
        } else if (type == wpg_color_map && length <= most_color_map_bytes) {
            const const_bytes data = in.take(length);
            // A later map is laid over the earlier one, so entries that it does not name keep
            // their colours.
            if (data.size() == length) picture.colors = color_map_read(data, picture.colors.value_or(palette_table{}));
        }
        const wpg_bitmap& bitmap = picture.bitmap;
        // A bitmap of 24 bits needs no map. One of fewer bits without a map lets the walk go on,
        // since the map may follow the bitmap; a further bitmap record met on the way replaces the
        // first.
        if (has_bitmap && (bitmap.depth == 24 || (bitmap.depth < 24 && picture.colors))) break;
        in.seek(next);
    }
    const wpg_bitmap& bitmap = picture.bitmap;
    // A file with nothing but vector records ends up here, as its walk finds no bitmap.
    if (!has_bitmap || bitmap.width == 0 || bitmap.height == 0 || bitmap.depth == 0) return fail(QM_ERR_NO_RASTER);
    QM_TRY(require_depth(bitmap.depth, {1, 4, 8, 24}));
    return picture;
}

// Serves both the information and the loading of a picture, so the two report the same header and
// palette.
page_info describe(const wpg_picture& picture) {
    const wpg_bitmap& bitmap = picture.bitmap;
    page_info image{{DIB_init_resolution(bitmap.width, bitmap.height, bitmap.depth, QM_STORAGE_PLAIN,
                                         per_inch(bitmap.x_dpi, bitmap.y_dpi))},
                    QM_COMPRESSION_RLE};
    // One-bit pictures get black and white even when the file has a colour map. Those of 4 or 8
    // bits use the map, or a gray ramp without one, and those of 24 bits have no palette to fill.
    if (bitmap.depth == 1) {
        std::ranges::copy(black_and_white, image.palette.begin());
    } else if (bitmap.depth <= max_indexed_bits) {
        image.palette = picture.colors.value_or(gray_ramp(bitmap.depth));
    }
    return image;
}

/// Collects decoded bytes into rows, which may be repeated.
class wpg_rows {
public:
    // init() must succeed before the first put() or repeat(), because the width of a coded row is
    // the size of the buffer that it makes.
    wpg_rows(IO_descriptor& io, const bitmap_header& header, bytes row) : io_(io), height_(header.height), row_(row) {}

    bool is_complete() const { return y_ == height_; }
    int32_t missing() const { return height_ - y_; }

    // A run may cross row ends: with rows of 9 bytes, a run of 20 fills two rows and begins a
    // third with 2 bytes. What is left after the last row of the picture is dropped.
    Status put(uint8_t value, size_t count) {
        while (count > 0 && !is_complete()) {
            const size_t taken = std::min(count, width_bytes() - filled_);
            std::fill_n(row_.begin() + static_cast<ptrdiff_t>(filled_), taken, value);
            count -= taken;
            QM_TRY(advance(taken));
        }
        return {};
    }

    Status put(const_bytes data) {
        while (!data.empty() && !is_complete()) {
            const size_t taken = std::min(data.size(), width_bytes() - filled_);
            std::copy_n(data.begin(), taken, row_.begin() + static_cast<ptrdiff_t>(filled_));
            data = data.subspan(taken);
            QM_TRY(advance(taken));
        }
        return {};
    }

    /// The last whole row, again; a row begun is dropped.
    Status repeat(size_t count) {
        std::copy_n(previous_.begin(), previous_.size(), row_.begin());
        std::fill(row_.begin() + static_cast<ptrdiff_t>(previous_.size()), row_.end(), 0);
        filled_ = 0;
        // The count may ask for more rows than the picture has left, so completion is tested
        // before each one.
        for (size_t i = 0; i < count && !is_complete(); ++i) QM_TRY(IO_raster_set(io_, y_++, row_));
        std::ranges::fill(row_, 0);
        return {};
    }

    Status init(size_t width_bytes) {
        previous_ = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(width_bytes)));
        // A repeat that comes before any whole row gives rows of zeros.
        std::ranges::fill(previous_, 0);
        return {};
    }

private:
    size_t width_bytes() const { return previous_.size(); }

    // Hands the row on once it is full and keeps a copy for repeat(). Callers clip `count` to the
    // room left in the row, so filled_ never passes its end.
    Status advance(size_t count) {
        filled_ += count;
        if (filled_ < width_bytes()) return {};
        std::copy_n(row_.begin(), width_bytes(), previous_.begin());
        QM_TRY(IO_raster_set(io_, y_++, row_));
        std::ranges::fill(row_, 0);
        filled_ = 0;
        return {};
    }

    IO_descriptor& io_;
    int32_t height_;
    int32_t y_ = 0;
    bytes row_;
    buffer<uint8_t> previous_;
    size_t filled_ = 0;
};

// The coded rows have no padding, while the rows passed on do, hence two widths: a row of 5 pixels
// at 8 bits is 5 coded bytes but 8 bytes in a DIB.
Status WPG_raster_read(IO_descriptor& io, const wpg_picture& picture, const bitmap_header& header) {
    auto row = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(row_size(header))));
    std::ranges::fill(row, 0);
    wpg_rows rows(io, header, row);
    QM_TRY(rows.init(static_cast<size_t>(pixel_bytes(header.width, header.bits))));

    // The walk over the records left the descriptor elsewhere, so the seek has to come before the
    // new reader is made.
    IO_seek(io, picture.pixels);
    buffered_reader in(io, std::endian::little);
    while (!rows.is_complete()) {
        const uint8_t code = in.read<uint8_t>();
        if (in.overran()) break;
        const size_t run = code & 0x7F;
        // The high bit marks a run and the low seven bits its length: 85 07 gives five bytes of
        // 07. A length of 0 has two special meanings: 80 03 gives three bytes of FF, and 00 03
        // repeats the last row three times. Any other code, such as 03, announces that many
        // literal bytes.
        if (run == 0 || code & 0x80) {
            const uint8_t second = in.read<uint8_t>();  // the count, or the value of a run
            if (in.overran()) break;
            if (code == 0x80) {
                QM_TRY(rows.put(0xFF, second));
            } else if (code == 0) {
                QM_TRY(rows.repeat(second));
            } else {
                QM_TRY(rows.put(second, run));
            }
            continue;
        }
        const const_bytes literal = in.peek(run);
        in.skip(static_cast<int64_t>(literal.size()));
        QM_TRY(rows.put(literal));
        // The literal bytes that did arrive are already in the row when the loop ends here.
        if (literal.size() < run) break;
    }
    // Data that ends early is no failure: the rows decoded so far stay, and the warning carries
    // the number of missing ones.
    if (!rows.is_complete()) warn_end_of_data(rows.missing());
    return {};
}

Result<page_info> WPG_info_get(filter_frame& frame) { return describe(QM_TRY(WPG_header_read(frame.io))); }

// Reads the header itself, so it does not depend on an earlier call for information. The DIB is
// created before the rows are sent to it.
Status WPG_read(filter_frame& frame) {
    const wpg_picture picture = QM_TRY(WPG_header_read(frame.io));
    const page_info image = describe(picture);
    QM_TRY(IO_DIB_create(frame.io, image.header, image.colors()));
    IO_resolution_set(frame.io, per_inch(picture.bitmap.x_dpi, picture.bitmap.y_dpi));
    return WPG_raster_read(frame.io, picture, image.header);
}

constexpr format_description description{.short_name = "WPG", .long_name = "WPG", .pattern = "*.wpg"};

}  // namespace

constinit const filter_functions WPG_filter{
    .detect = detect_slot<WPG_detect>,
    .info = info_slot<WPG_info_get>,
    .read = read_slot<WPG_read>,
    .page_count = filter_page_count_one,
    .query = query_slot<description>,
};

}  // namespace qm
