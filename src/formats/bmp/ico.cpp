// Windows icons: a directory of images, each a packed bitmap of twice the icon's height, whose upper half is the mask.
// Only the colours are read, and saved icons are opaque.
#include "formats/bmp/packed.hpp"
#include "formats/frame/built_in.hpp"

namespace qm {
namespace {

// The defaults make the header of a saved file: type 1, which ICO_detect asks for, and one image.
struct ico_header {
    uint16_t reserved = 0;
    uint16_t type = 1;
    uint16_t count = 1;
};

constexpr field_table header_fields{field{&ico_header::reserved}, field{&ico_header::type}, field{&ico_header::count}};

struct ico_entry {
    uint8_t width = 0;   ///< 0 stands for 256
    uint8_t height = 0;  ///< 0 stands for 256
    uint8_t colors = 0;
    uint8_t reserved = 0;
    uint16_t planes = 0;
    uint16_t bits = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
};

constexpr field_table entry_fields{
    field{&ico_entry::width},  field{&ico_entry::height}, field{&ico_entry::colors}, field{&ico_entry::reserved},
    field{&ico_entry::planes}, field{&ico_entry::bits},   field{&ico_entry::size},   field{&ico_entry::offset},
};

// A saved file has one entry, so its image starts at 6 + 16 = 22. ICO_detect needs the same number
// of bytes to judge a file.
constexpr auto prefix_size = header_fields.size() + entry_fields.size();
// The entry holds each side in one byte, where 256 would have to be stored as 0. The writer stays
// below that and stores sides as they are.
constexpr int32_t largest_saved_side = 255;

struct ICO_record {
    ico_entry entry;
    DIB_info info;
    color_masks masks;
    palette_table palette{};

    // The sides come from the directory entry, because the height in the bitmap's own header
    // counts the mask as well. For a 32 by 32 icon that header says 64.
    int32_t width() const { return entry.width != 0 ? entry.width : 256; }
    int32_t height() const { return entry.height != 0 ? entry.height : 256; }
};

// The format has no signature, so several fields have to be plausible together: the reserved word,
// the type, a count that is not 0 and the number of colours in the first entry.
bool ICO_detect(const_bytes start) {
    if (start.size() < prefix_size) return false;
    byte_reader in(start, std::endian::little);
    ico_header header;
    ico_entry entry;
    header_fields.parse(in, header);
    entry_fields.parse(in, entry);
    const bool known_colors = entry.colors == 0 || entry.colors == 2 || entry.colors == 8 || entry.colors == 16;
    return header.reserved == 0 && header.type == 1 && header.count != 0 && known_colors;
}

Result<ico_header> read_icon_header(IO_descriptor& io) {
    ico_header header;
    QM_TRY(header_fields.read(io, std::endian::little, header));
    return header;
}

// Goes from the header to the entry of the wanted page and on to its bitmap, and leaves the stream
// at the rows of colours. Pages count from 1 here, and page 0 is refused, not taken as the first.
Result<ICO_record> ICO_header_read(filter_frame& frame) {
    const ico_header header = QM_TRY(read_icon_header(frame.io));
    if (frame.page < 1) return fail(QM_ERR_PAGE_RANGE, frame.page, header.count);
    if (frame.page > header.count) return fail(QM_ERR_PAGE_MISSING, frame.page, header.count);

    ICO_record record;
    // The header has just been read, so the skip counts from the first entry. Page 3 skips 2 * 16
    // = 32 bytes and its entry is read at 38.
    frame.skip(int64_t{entry_fields.size()} * (frame.page - 1));
    QM_TRY(entry_fields.read(frame.io, std::endian::little, record.entry));
    frame.seek(record.entry.offset);
    QM_TRY(DIB_info_fields.read(frame.io, std::endian::little, record.info));
    DIB_info& info = record.info;
    // Newer icons may hold other images, such as PNG streams.
    if (info.size != sizeof(bitmap_header)) return fail(QM_ERR_HEADER_INVALID, info.size);
    QM_TRY(require_depth(info.bits, {1, 4, 8, 16, 24, 32}));
    DIB_info_fields.report(frame.io, info);

    // The palette or the masks lie between the bitmap's header and its rows, so whichever is there
    // must be read to bring the stream to the pixels.
    if (info.bits <= max_indexed_bits) {
        record.palette = QM_TRY(DIB_palette_read(frame.io, info.stored_colors()));
        if (info.bits == 1) repair_bitonal_palette(record.palette);
    } else if (info.compression == DIB_bit_fields) {
        record.masks = QM_TRY(dib_masks_read(frame.io, std::endian::little, info.bits));
    }
    return record;
}

// Takes the size from the entry and only the depth from the bitmap, so the image gets the icon's
// height without the mask.
page_info describe(const ICO_record& record) {
    const int32_t bits = record.info.delivered_header().bits;
    return {{DIB_init(record.width(), record.height(), bits), record.palette}, QM_COMPRESSION_NONE};
}

Result<page_info> ICO_info_get(filter_frame& frame) {
    const auto record = ICO_header_read(frame);
    // Whatever went wrong, a page out of range or a depth that is not taken, is reported here as a
    // header that could not be read. ICO_read passes the original error on.
    if (record.failed()) return fail(QM_ERR_HEADER_READ);
    return describe(record.value());
}

Status ICO_read(filter_frame& frame) {
    const ICO_record record = QM_TRY(ICO_header_read(frame));
    const page_info image = describe(record);
    QM_TRY(IO_DIB_create(frame.io, image.header, image.colors()));
    // The rows of the colours come first, bottom-up; the mask after them is not read.
    DIB_info info = record.info;
    // A negative height in a bitmap's header means rows from the top down. Without the sign they
    // are taken bottom-up, whatever the header says.
    info.height = std::abs(info.height);
    return DIB_rows_read(frame.io, image.header, info, record.masks);
}

Result<int32_t> ICO_page_count_get(filter_frame& frame) {
    // Only the first 6 bytes are parsed, but a file with fewer than 16 is refused, as it cannot
    // hold even one whole entry.
    constexpr int32_t look = 16;  // the icon header and most of the first entry
    const header_bytes<look> stored(frame.io);
    if (!stored.is_whole()) return fail(QM_ERR_PAGE_READ, static_cast<int32_t>(stored.count()), look);
    byte_reader in = stored.reader(std::endian::little);
    ico_header header;
    header_fields.parse(in, header);
    if (header.count == 0) return fail(QM_ERR_PAGE_RANGE);
    // Puts the stream back to the start of the file, where reading the header begins.
    frame.seek(0);
    return header.count;
}

// The mask has one bit for each pixel, and bitmap rows are padded to four bytes: a width of 32
// takes 4 bytes, 33 takes 8.
uint32_t mask_row_size(int32_t width) { return static_cast<uint32_t>(row_stride(width, 1)); }

Status ICO_write(filter_frame& frame) {
    const bitmap_info image = QM_TRY(IO_DIB_get(frame.io));
    const bitmap_header& header = image.header;
    // Checked before anything is written. The limit on the sides also makes the casts to uint8_t
    // below exact.
    if (header.width > largest_saved_side || header.height > largest_saved_side ||
        (header.bits != 1 && header.bits != 4 && header.bits != 8)) {
        return fail(QM_ERR_DIMENSIONS, header.width, header.height);
    }
    const const_palette_span palette = image.colors();
    const auto palette_size = static_cast<uint32_t>(palette.size_bytes());

    QM_TRY(header_fields.write(frame.io, std::endian::little, ico_header{}));
    // The height is doubled for the mask, as readers of icons expect, while image_size covers the
    // rows of colours alone.
    DIB_info info{.width = header.width,
                  .height = 2 * header.height,
                  .bits = header.bits,
                  .image_size = packed_rows_size(header.width, header.height, header.bits)};
    // The size covers all that follows the entry. A 32 by 32 icon with 256 colours has 1024 bytes
    // of rows, 4 * 32 = 128 of mask, 1024 of palette and 40 of header, 2216 in all. The number of
    // colours is kept in one byte, so 256 becomes 0.
    const ico_entry entry{.width = static_cast<uint8_t>(header.width),
                          .height = static_cast<uint8_t>(header.height),
                          .colors = static_cast<uint8_t>(palette.size() % 256),
                          .size = info.image_size + mask_row_size(header.width) * header.height + palette_size +
                                  uint32_t{sizeof(bitmap_header)},
                          .offset = prefix_size};
    QM_TRY(entry_fields.write(frame.io, std::endian::little, entry));
    DIB_info_fields.offer(frame.io, info);
    QM_TRY(DIB_info_fields.write(frame.io, std::endian::little, info, count_order::asked_first));
    QM_TRY(DIB_palette_write(frame.io, palette));

    // Gets a description of its own with the icon's real height. The doubled one in info would
    // count the rows of the mask as colours.
    QM_TRY(DIB_rows_write(frame.io, header, DIB_info{.height = header.height}));
    buffered_writer out(frame.io, std::endian::little, QM_ERR_PIXELS_WRITE);
    // The mask comes straight after the colours and must have just the size that was counted into
    // the entry above. The buffer reaches the stream with the flush, whose status is the result of
    // the whole write.
    out.fill(size_t{mask_row_size(header.width)} * header.height);
    return out.flush();
}

// Must agree with the checks at the start of ICO_write. An image of 256 by 256, or one of 24 bits,
// gets an empty list, so nothing is offered that could not be saved.
compression_list compressions_for(const bitmap_header& header) {
    const bool fits = header.width <= largest_saved_side && header.height <= largest_saved_side;
    return fits ? only_at_depths<QM_COMPRESSION_NONE, 1, 4, 8>(header) : compression_list{};
}

constexpr format_description description{
    .short_name = "ICO",
    .long_name = "ICO",
    .pattern = "*.ico",
    .capabilities = loadable_and_savable | QM_CAN_LOAD_PAGES,
    .compressions = {QM_COMPRESSION_NONE},
    .compressions_for = compressions_for,
};

}  // namespace

constinit const filter_functions ICO_filter{
    .detect = detect_slot<ICO_detect>,
    .info = info_slot<ICO_info_get>,
    .read = read_slot<ICO_read>,
    .write = write_slot<ICO_write>,
    .page_count = page_count_slot<ICO_page_count_get>,
    .query = query_slot<description>,
};

}  // namespace qm
