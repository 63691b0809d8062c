// Windows and OS/2 bitmap files, OS/2 bitmap arrays, and packed bitmaps without a file header.
#include <unordered_set>

#include "core/modules.hpp"
#include "formats/bmp/layout.hpp"
#include "image/resolution.hpp"
#include "io/buffered.hpp"

namespace qm {
namespace {

using namespace std::string_view_literals;

struct array_entry {
    uint32_t next_offset = 0;
};

// Each page of an array has 6 + 4 + 4 = 14 bytes before its own file header, with the link at byte
// 6. The 6 skipped bytes begin with the "BA" type.
constexpr field_table array_entry_fields{filler{6}, field{&array_entry::next_offset}, filler{4}};

/// The second integer of a page beyond the last of a bitmap array.
constexpr int32_t past_last_array_page = 1;
constexpr int32_t last_gray16_mode = 9;
constexpr int32_t gray16_mode_with_range = 1;  // two more words follow the header
constexpr int32_t gray16_levels = 4096;

/// All that precedes the rows.
struct BMP_header_record {
    // Turns big-endian just for a bitmap without a file header; see read_file_header().
    std::endian order = std::endian::little;  // of the numbers in the headers and masks
    uint32_t data_offset = 0;                 // 0 when the rows follow directly
    DIB_info info;
    color_masks masks;
    palette_table palette{};
    bool is_gray16 = false;  // plain 16-bit data that the options declare to be grey

    bool is_windows() const { return info.size == windows_header || info.size == windows5_header; }
    bool is_deep() const { return info.bits == 16 || info.bits == 32; }
    // The value 3 means bit fields under the Windows headers alone. Under the 64-byte header it is
    // a coding, which check_coding() refuses.
    bool has_masks() const { return is_windows() && is_deep() && info.compression == DIB_bit_fields; }
};

/// Follows the links of a bitmap array, which end at 0 or where they would go round.
class array_chain {
public:
    // Moves the stream to the next entry, or returns false and leaves it where it is. Offsets are
    // remembered as they are followed, so links to 100, 200 and 100 again stop at the third
    // instead of looping forever.
    bool follow(const filter_frame& frame, const array_entry& entry) {
        if (entry.next_offset == 0 || !visited_.insert(entry.next_offset).second) return false;
        frame.seek(entry.next_offset);
        return true;
    }

private:
    std::unordered_set<uint32_t> visited_;
};

Result<uint16_t> peek_type(filter_frame& frame) {
    const uint16_t type = QM_TRY(read_number<uint16_t>(frame.io, std::endian::little));
    // Steps back over the type, because the field tables read it again as part of their own
    // header.
    frame.skip(-2);
    return type;
}

Status find_array_page(filter_frame& frame) {
    array_chain chain;
    // Pages count from 1. The entry is read before the page is compared, so on success the stream
    // stands just past it, at the page's file header. For page 3, three entries are read and two
    // links followed.
    for (int32_t page = 1;; ++page) {
        array_entry entry;
        QM_TRY(array_entry_fields.read(frame.io, std::endian::little, entry));
        if (page == frame.page) return {};
        if (!chain.follow(frame, entry)) return fail(QM_ERR_PAGE_MISSING, 0, past_last_array_page);
    }
}

/// Reads as far as the info header and gives its size.
Result<uint32_t> read_file_header(filter_frame& frame, BMP_header_record& record) {
    uint16_t type = QM_TRY(peek_type(frame));
    if (type == bmp_array_type && frame.page >= 1) {
        QM_TRY(find_array_page(frame));
        type = QM_TRY(peek_type(frame));
    }
    // Without a file header the stream already stands at the info header, and data_offset stays 0.
    if (type == bmp_file_type) {
        bmp_file_header header;
        QM_TRY(bmp_file_fields.read(frame.io, std::endian::little, header));
        record.data_offset = header.data_offset;
    }

    uint32_t size = QM_TRY(read_number<uint32_t>(frame.io, std::endian::little));
    // The size is a field of each info header too, so it has to be read a second time with the
    // rest.
    frame.skip(-4);
    // After a file header every size passes here, and read_info_of_size() sorts out the unknown
    // ones.
    if (type == bmp_file_type) return size;

    // With no file header, the size field is the one sign of a bitmap and of its byte order. The
    // bytes 00 00 00 28 read as 0x28000000, which swapped is 40, so the remaining headers are read
    // big-endian.
    if (byte_swapped(size) == windows_header) {
        record.order = std::endian::big;
        size = windows_header;
    }
    if (size != windows_header) return fail(QM_ERR_HEADER_INVALID, size);
    return size;
}

template <class Info>
Result<Info> read_info(IO_descriptor& io, std::endian order, const auto& fields) {
    Info info;
    QM_TRY(fields.read(io, order, info));
    // A depth of 32 is accepted under the Windows headers alone. bmp_os2_info derives from
    // DIB_info but is another type, so it is held to the list as well.
    if (info.bits != 32 || !std::same_as<Info, DIB_info>) QM_TRY(require_depth(info.bits, {1, 4, 8, 16, 24}));
    // Has to happen here, while the full type is at hand: read_info_of_size() then narrows an OS/2
    // header to DIB_info, and its extra fields are gone. A refused depth returns before anything
    // is reported.
    fields.report(io, info);
    return info;
}

Result<DIB_info> read_info_of_size(IO_descriptor& io, std::endian order, uint32_t size) {
    switch (size) {
        case core_header: {
            const auto core = QM_TRY(read_info<bmp_core_info>(io, order, bmp_core_fields));
            // The fields not named keep their defaults. With colors_used at 0, stored_colors()
            // gives the full palette of the depth.
            return DIB_info{.size = size, .width = core.width, .height = core.height, .bits = core.bits};
        }
        case os2_header: return DIB_info(QM_TRY(read_info<bmp_os2_info>(io, order, bmp_os2_fields)));
        case windows_header:
        // Both sizes read the same 40 bytes; read_colors() steps over the other 84 of the longer
        // header.
        case windows5_header: return read_info<DIB_info>(io, order, DIB_info_fields);
        default: return fail(QM_ERR_HEADER_INVALID, size);
    }
}

Status read_colors(filter_frame& frame, BMP_header_record& record) {
    const DIB_info& info = record.info;
    // Taken before the masks are read. Under the 124-byte header the masks lie inside its last 84
    // bytes, so the palette starts at this position whether or not they were read. Under the
    // 40-byte header they come after it, and the palette follows them.
    const int64_t header_end = frame.tell() + (info.size == windows5_header ? windows5_header - windows_header : 0);
    if (record.has_masks()) {
        record.masks = QM_TRY(dib_masks_read(frame.io, record.order, info.bits));
    }
    if (info.size == windows5_header) frame.seek(header_end);

    // A deep Windows bitmap may still carry a palette: at 24 bits with colors_used at 16, 16
    // entries of 4 bytes are read. This matters when data_offset is 0, since the rows then begin
    // where the palette ends.
    if (info.bits > max_indexed_bits && !record.is_windows()) return {};
    const size_t entry_size = info.size == core_header ? sizeof(color) : sizeof(palette_entry);
    record.palette = QM_TRY(DIB_palette_read(frame.io, info.stored_colors(), entry_size));
    if (info.bits == 1) repair_bitonal_palette(record.palette);
    return {};
}

Result<BMP_header_record> BMP_header_read(filter_frame& frame) {
    BMP_header_record record;
    const uint32_t size = QM_TRY(read_file_header(frame, record));
    record.info = QM_TRY(read_info_of_size(frame.io, record.order, size));
    QM_TRY(read_colors(frame, record));

    const auto options = frame.options<BMP_options>();
    // Nothing in the file marks such data as grey, so the caller's options decide, and just for
    // plain 16-bit Windows bitmaps.
    record.is_gray16 = record.is_windows() && record.info.bits == 16 && record.info.compression == DIB_plain &&
                       options.gray16 && options.gray16_mode <= last_gray16_mode && ext_supports_gray16();
    // Leaves the stream at the rows in case data_offset is 0.
    if (record.is_gray16 && options.gray16_mode == gray16_mode_with_range) frame.skip(2 * sizeof(uint32_t));
    return record;
}

/// The compression field may hold one of the library's own storage codes.
uint32_t storage_of(const BMP_header_record& record) {
    const DIB_info& info = record.info;
    // Comes first, because the compression field of such a bitmap says plain.
    if (record.is_gray16) return QM_STORAGE_GRAY16;
    if (info.bits == 1 && info.compression == QM_STORAGE_RUNS) return QM_STORAGE_RUNS;
    if (record.is_windows() && record.is_deep() && !record.has_masks()) return info.compression;
    return QM_STORAGE_PLAIN;
}

page_info describe(const BMP_header_record& record) {
    const DIB_info& info = record.info;
    bitmap_header header = info.delivered_header();
    if (const uint32_t storage = storage_of(record); storage != QM_STORAGE_PLAIN) {
        // delivered_header() has made 24 of 16 and 32 bits. Data kept under a storage code is not
        // converted, so the header is built again with the file's depth: grey of 16 bits is
        // described as 16, not 24.
        header = DIB_init(header.width, header.height, info.bits, storage, header.x_resolution, header.y_resolution);
    }
    // Compression 3 is bit fields under a Windows header, and so not a coding, but it is one under
    // the OS/2 headers. There the field is taken as signed, and values from 0x80000000 up count as
    // uncoded.
    const bool is_coded = record.is_windows() ? info.compression != DIB_plain && info.compression != DIB_bit_fields
                                              : static_cast<int32_t>(info.compression) > 0;
    return {{header, record.palette}, is_coded ? QM_COMPRESSION_RLE : QM_COMPRESSION_NONE};
}

/// Under the 64-byte header, 3 and 4 are Huffman coding and 24-bit run-length coding.
Status check_coding(const BMP_header_record& record) {
    constexpr uint32_t os2_huffman = 3, os2_rle24 = 4;
    const DIB_info& info = record.info;
    const bool is_OS2_coding =
        info.size == os2_header && (info.compression == os2_huffman || info.compression == os2_rle24);
    const bool is_unknown = record.is_deep() && !storage_suits_depth(info.compression, info.bits);
    return is_OS2_coding || is_unknown ? fail(QM_ERR_COMPRESSION, info.compression) : Status();
}

/// 16-bit grey under its own storage code has masks, and maybe a palette of 65,536 entries.
Status create_masked(IO_descriptor& io, std::endian order, const bitmap_header& header) {
    // Reads in file order, masks and then palette, and expects the stream to be just past the info
    // header. The caller may move to the rows afterwards, not before.
    color_masks masks;
    QM_TRY(color_mask_fields.read(io, order, masks, QM_ERR_PALETTE_READ));
    auto palette = QM_TRY(buffer<palette_entry>::create(palette_entries(header.bits, header.storage)));
    QM_TRY(read_exactly(io, raw_bytes(palette.span()), QM_ERR_PALETTE_READ));

    QM_TRY(IO_DIB_create(io, header, palette));
    IO_attribute_set(io, QM_ATTRIBUTE_RED_MASK, static_cast<intptr_t>(masks.red));
    IO_attribute_set(io, QM_ATTRIBUTE_GREEN_MASK, static_cast<intptr_t>(masks.green));
    IO_attribute_set(io, QM_ATTRIBUTE_BLUE_MASK, static_cast<intptr_t>(masks.blue));
    return {};
}

Status BMP_raster_read_runs(IO_descriptor& io, const bitmap_header& header) {
    // The largest record that a row of this width can need. It bounds the buffer and, below, the
    // length that the file claims.
    const size_t most_words = runs_row::max_words(std::min(header.width, runs_row::max_width));
    auto words = QM_TRY(buffer<uint16_t>::create(static_cast<int64_t>(most_words)));
    run_row_store rows = QM_TRY(run_row_store::create(io, header.width));
    buffered_reader in(io, std::endian::little);

    for (int32_t y = 0; y < header.height; ++y) {
        // Each record begins with its own length in bytes. The word is peeked and not taken, since
        // it belongs to the record that is read whole further down.
        const const_bytes start = in.peek(sizeof(uint16_t));
        if (start.size() < sizeof(uint16_t)) return fail(QM_ERR_PIXELS_READ);
        const size_t length = load_le<uint16_t>(start.data());
        const auto refuse = [&] { return fail(QM_ERR_TIFF_UNEXPECTED_DATA, length, most_words * sizeof(uint16_t)); };
        // Must come before first(), which would otherwise reach past the end of `words`.
        if (length / sizeof(uint16_t) > most_words) return refuse();

        const std::span record = words.span().first(length / sizeof(uint16_t));
        if (in.read(raw_bytes(record)) < record.size_bytes()) return fail(QM_ERR_PIXELS_READ);
        // The runs come from the file, so they are checked against the width before the row is
        // stored. A record that fails the check ends the read with the same error as one that is
        // too long.
        const auto runs = runs_row::checked(record, header.width);
        QM_TRY(runs ? rows.set(y, *runs) : refuse());
    }
    return {};
}

Status read_CMYK_rows(IO_descriptor& io, const bitmap_header& header, row_order order) {
    buffered_reader in(io, std::endian::little);
    // A row that comes up short returns false, which tells read_rows() that the data has run out.
    return read_rows(io, header, order, [&](bytes row) { return in.read(row) == row.size(); });
}

Status read_gray16_rows(IO_descriptor& io, const bitmap_header& header, row_order order) {
    QM_TRY(BMP_raster_read_plain(io, header, order, up_to_the_end, true));
    IO_attribute_set(io, QM_ATTRIBUTE_GRAY16_MASK, gray16_levels - 1);
    if (const bytes table = IO_gray16_table_get(io); !table.empty()) {
        // Scales 4096 levels to 8 bits: level 2048 gives 255 * 2048 / 4096 = 127, and 4096 gives
        // 255. The last index is included, so 4097 entries are written.
        for (int32_t i = 0; i <= gray16_levels; ++i) table[i] = static_cast<uint8_t>(UINT8_MAX * i / gray16_levels);
    }
    return {};
}

/// Rows that the file stores just as the image holds them.
bool has_plain_rows(const BMP_header_record& record, const bitmap_header& header) {
    const DIB_info& info = record.info;
    // Either coding at either depth counts, even where the two do not match, because OS/2 files
    // may name the wrong one. Pixels that need masks are ruled out by the depth: the file has 16
    // or 32 bits where the header has 24.
    const bool may_be_coded =
        (info.compression == DIB_rle8 || info.compression == DIB_rle4) && (info.bits == 4 || info.bits == 8);
    return header.storage == QM_STORAGE_PLAIN && info.bits == header.bits && !may_be_coded;
}

// Expects the image to be created and the stream to stand at the rows. Storage codes are tested
// before DIB_rows_read(), which knows nothing of them and would send 16 and 32 bits through masks.
Status BMP_raster_read(IO_descriptor& io, const BMP_header_record& record, const bitmap_header& header) {
    const DIB_info& info = record.info;
    if (record.is_gray16) return read_gray16_rows(io, header, info.order());
    if (header.storage == QM_STORAGE_RUNS) return BMP_raster_read_runs(io, header);
    if (header.storage == QM_STORAGE_CMYK) return read_CMYK_rows(io, header, info.order());
    if (has_masks(header.storage)) return BMP_raster_read_plain(io, header, info.order());

    // OS/2 files do not always tell the two run-length codings apart.
    const bool is_coded = info.compression == DIB_rle8 || info.compression == DIB_rle4;
    // The depth decides here, not the name of the coding. An 8-bit bitmap marked DIB_rle4 is
    // decoded as 8-bit runs, where DIB_rows_read() would take it for plain rows.
    if (info.size == os2_header && is_coded && (info.bits == 4 || info.bits == 8)) {
        return BMP_raster_read_rle(io, header, info.order());
    }
    return DIB_rows_read(io, header, info, record.masks);
}

}  // namespace

bool BMP_detect(const_bytes start) {
    // The last two are a header size of 40 in little-endian and big-endian order, for bitmaps
    // without a file header. The sv suffix keeps the zero bytes, at which a plain C string would
    // end.
    constexpr std::array signatures{"BM"sv, "BA"sv, "\x28\0\0\0"sv, "\0\0\0\x28"sv};
    return std::ranges::any_of(signatures, [&](std::string_view signature) { return starts_with(start, signature); });
}

Result<page_info> BMP_info_get(filter_frame& frame) {
    const auto record = BMP_header_read(frame);
    // Whatever went wrong while reading the headers, the query reports this one error.
    if (record.failed()) return fail(QM_ERR_HEADER_READ);
    return describe(record.value());
}

Result<int32_t> BMP_page_count_get(filter_frame& frame) {
    if (QM_TRY(peek_type(frame)) != bmp_array_type) return 1;

    array_chain chain;
    array_entry entry;
    int32_t count = 0;
    // An entry counts once it is read whole, and one that is cut short ends the count without an
    // error. Links of 500, 900 and 0 give three pages.
    do {
        const header_bytes<array_entry_fields.size()> stored(frame.io);
        if (!stored.is_whole()) break;
        byte_reader in = stored.reader(std::endian::little);
        array_entry_fields.parse(in, entry);
        ++count;
    } while (chain.follow(frame, entry));
    return count;
}

Status BMP_read(filter_frame& frame) {
    const BMP_header_record record = QM_TRY(BMP_header_read(frame));
    // Refuses unsupported codings before an image is created.
    QM_TRY(check_coding(record));
    const bitmap_header header = describe(record).header;

    // An offset of 0 means that the rows follow the headers, so the stream must not be moved then.
    // It is called as late as possible, since create_masked() still reads from behind the header.
    const auto go_to_rows = [&] {
        if (record.data_offset != 0) frame.seek(record.data_offset);
    };
    bool is_filled = false;
    if (has_plain_rows(record, header)) {
        // The rows may go straight into the image's memory. When the result is false they have not
        // been read, and the ordinary path below delivers them.
        is_filled = QM_TRY(IO_DIB_create_in_place(frame.io, header, record.palette, [&](bytes stored_rows) {
            go_to_rows();
            return bmp_raster_fill_plain(frame.io, header, record.info.order(), stored_rows);
        }));
    } else {
        // Grey declared by the options has no masks in the file. Reading them here would eat into
        // the rows.
        const bool stores_masks = has_masks(header.storage) && !record.is_gray16;
        QM_TRY(stores_masks ? create_masked(frame.io, record.order, header)
                            : IO_DIB_create(frame.io, header, record.palette));
    }
    // Stands before the early return so that both paths set the resolution.
    IO_resolution_set(frame.io, header_resolution(header, QM_UNIT_METER));
    if (is_filled) return {};

    go_to_rows();
    return BMP_raster_read(frame.io, record, header);
}

}  // namespace qm
