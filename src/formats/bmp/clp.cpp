// Saved clipboards: a directory of clipboard formats and their data. The packed bitmap among them is read, and files
// are written that hold only that.
#include "formats/bmp/packed.hpp"
#include "formats/frame/built_in.hpp"
#include "os/option_blocks.hpp"

namespace qm {
namespace {

constexpr uint16_t clp_identifier = 50000;
constexpr uint16_t packed_bitmap_format = 8;  // the clipboard's device-independent bitmap

// The defaults are what the writer needs: the known identifier and a directory of one entry.
struct clp_header {
    uint16_t identifier = clp_identifier;
    uint16_t count = 1;
};

constexpr field_table header_fields{field{&clp_header::identifier, QM_TAG_CLP_IDENTIFIER, settable},
                                    field{&clp_header::count, QM_TAG_CLP_ENTRY_COUNT, settable}};

// An entry takes 2 + 4 + 4 + 79 = 89 bytes in the file. The structure itself may be padded, so
// sizes are taken from entry_fields and not from sizeof.
struct clp_entry {
    uint16_t format = packed_bitmap_format;
    uint32_t length = 0;
    uint32_t offset = 0;
    std::array<char, 79> name{};
};

constexpr field_table entry_fields{field{&clp_entry::format}, field{&clp_entry::length}, field{&clp_entry::offset},
                                   field{&clp_entry::name}};

// The length of the first entry lies after the header's 4 bytes and the entry's 2-byte format, at
// 6. CLP_write patches it there.
constexpr int64_t length_offset = header_fields.size() + 2;
// Where the bitmap starts in a saved file with its single entry: 4 + 89 = 93.
constexpr uint32_t data_offset = header_fields.size() + entry_fields.size();

struct CLP_record {
    DIB_info info;
    color_masks masks;
    palette_table palette{};
    int64_t data_end = 0;  ///< of the entry, whose rows may not take the data of the entries after it
};

bool CLP_detect(const_bytes start) { return start.size() >= 2 && load_le<uint16_t>(start.data()) == clp_identifier; }

// Takes the first bitmap if there are several. The stream must stand at the first entry, right
// after the header; a count of 0 reads nothing and fails as a file without an image.
Result<clp_entry> find_bitmap(IO_descriptor& io, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        clp_entry entry;
        QM_TRY(entry_fields.read(io, std::endian::little, entry));
        if (entry.format == packed_bitmap_format) return entry;
    }
    return fail(QM_ERR_NO_RASTER);
}

Result<CLP_record> CLP_header_read(filter_frame& frame) {
    clp_header header;
    QM_TRY(header_fields.read(frame.io, std::endian::little, header));
    if (header.identifier != clp_identifier) return fail(QM_ERR_HEADER_INVALID, clp_identifier, header.identifier);
    header_fields.report(frame.io, header);

    const clp_entry entry = QM_TRY(find_bitmap(frame.io, header.count));
    // The offset counts from the start of the file, so the directory entries that were not read do
    // not matter.
    frame.seek(entry.offset);
    // The sum is made in 64 bits, as the offset and the length may together exceed what 32 bits
    // hold.
    CLP_record record{.data_end = int64_t{entry.offset} + entry.length};
    DIB_info& info = record.info;
    QM_TRY(DIB_info_fields.read(frame.io, std::endian::little, info));
    QM_TRY(require_depth(info.bits, {1, 4, 8, 16, 24, 32}));
    DIB_info_fields.report(frame.io, info);

    // Masks are read only above the indexed depths; at 8 bits and below a palette is read whatever
    // the compression. Either one leaves the stream at the rows, which CLP_read relies on.
    if (info.bits <= max_indexed_bits) {
        record.palette = QM_TRY(DIB_palette_read(frame.io, info.stored_colors()));
    } else if (info.compression == DIB_bit_fields) {
        record.masks = QM_TRY(dib_masks_read(frame.io, std::endian::little, info.bits));
    }
    return record;
}

// Bit fields count as uncoded here, since they only say where the colours lie within a pixel.
page_info describe(const CLP_record& record) {
    const bool is_coded = record.info.compression != DIB_plain && record.info.compression != DIB_bit_fields;
    return {{record.info.delivered_header(), record.palette}, is_coded ? QM_COMPRESSION_RLE : QM_COMPRESSION_NONE};
}

Result<page_info> CLP_info_get(filter_frame& frame) { return describe(QM_TRY(CLP_header_read(frame))); }

Status CLP_read(filter_frame& frame) {
    const CLP_record record = QM_TRY(CLP_header_read(frame));
    const page_info image = describe(record);
    QM_TRY(IO_DIB_create(frame.io, image.header, image.colors()));
    // What is left of the entry after the header and palette: an entry at 93 with a length of 1000
    // ends at 1093, so from 197 on 896 bytes remain. If the headers already pass the end, 0 is
    // given and not a negative number.
    return DIB_rows_read(frame.io, image.header, record.info, record.masks,
                         std::max<int64_t>(record.data_end - frame.tell(), 0));
}

Status CLP_header_write(filter_frame& frame, const DIB_info& bitmap, const_palette_span palette) {
    clp_header header;
    header_fields.offer(frame.io, header);
    // Checked after the caller had a chance to set the fields, so no file is written that
    // CLP_detect would not recognise.
    if (header.identifier != clp_identifier) return fail(QM_ERR_HEADER_INVALID, clp_identifier, header.identifier);
    QM_TRY(header_fields.write(frame.io, std::endian::little, header));
    // The length is still 0 at this point, because the size of coded rows is not known before they
    // are written. CLP_write fills it in at the end.
    QM_TRY(entry_fields.write(frame.io, std::endian::little, clp_entry{.offset = data_offset}));

    DIB_info info = bitmap;
    DIB_info_fields.offer(frame.io, info);
    QM_TRY(DIB_info_fields.write(frame.io, std::endian::little, info, count_order::asked_first));
    return DIB_palette_write(frame.io, palette);
}

// Writes everything in one pass and then goes back for the length. The stream must therefore stand
// at the end of the rows when tell() is called: ending at 1093 gives a length of 1000, which
// covers the bitmap's header, palette and rows.
Status CLP_write(filter_frame& frame) {
    const bitmap_info image = QM_TRY(IO_DIB_get(frame.io));
    QM_TRY(require_depth(image.header.bits, {1, 4, 8, 24}, QM_ERR_WRITE_BIT_COUNT));
    const row_order order = frame.options<CLP_options>().top_down ? row_order::top_down : row_order::bottom_up;
    const DIB_info info = QM_TRY(DIB_info_for(image.header, frame.compression, order));

    QM_TRY(CLP_header_write(frame, info, image.colors()));
    QM_TRY(DIB_rows_write(frame.io, image.header, info));
    return frame.patch_number<uint32_t>(length_offset, std::endian::little,
                                        static_cast<uint32_t>(frame.tell() - data_offset));
}

/// As a bitmap file offers, but only at the depths that the clipboard writer takes.
compression_list compressions_for(const bitmap_header& header) {
    // Must name the same depths as the check in CLP_write. At 16 or 32 bits the list is empty, so
    // no compression is offered that the writer would then refuse.
    const bool is_written = header.bits == 1 || header.bits == 4 || header.bits == 8 || header.bits == 24;
    return is_written ? DIB_compressions_for(header) : compression_list{};
}

constexpr format_description description{
    .short_name = "CLP",
    .long_name = "CLP",
    .pattern = "*.clp",
    .capabilities = loadable_and_savable,
    .compressions = {QM_COMPRESSION_NONE, QM_COMPRESSION_RLE},
    .compressions_for = compressions_for,
};

}  // namespace

constinit const filter_functions CLP_filter{
    .detect = detect_slot<CLP_detect>,
    .info = info_slot<CLP_info_get>,
    .read = read_slot<CLP_read>,
    .write = write_slot<CLP_write>,
    .page_count = filter_page_count_one,
    .query = query_slot<description>,
};

}  // namespace qm
