// Reading metafiles: rendered into a 24-bit page, or by the bitmap that a standard or enhanced metafile holds.
#include "formats/metafile/layout.hpp"
#include "image/resolution.hpp"

namespace qm {
namespace {

constexpr size_t enhanced_header_size = 88;
// Stands in for a missing placeable header: 600 units at 96 per inch are 6.25 inches, or 600
// pixels on a screen of 96 dots per inch.
constexpr WMF_frame frame_without_header{0, 0, 600, 600, 96};
constexpr int32_t blank_frame_side = 1023;
constexpr uint32_t enhanced_dpi = 300;

/// Where a record of the enhanced kind keeps the offsets of its bitmap's header and rows.
struct enhanced_bitmap_record {
    uint32_t type;
    // Both are positions within the record of 32-bit fields, whose values count from the record's
    // start as well.
    uint32_t header_at, rows_at;
};

constexpr std::array enhanced_bitmap_records{
    enhanced_bitmap_record{76, 84, 92},  // bit-block transfer
    enhanced_bitmap_record{77, 84, 92},  // stretched transfer
    enhanced_bitmap_record{80, 48, 56},  // bits set to the device
    enhanced_bitmap_record{81, 48, 56},  // stretched bits
};
constexpr uint32_t enhanced_end_of_file = 14;
/// How much of an enhanced record is read to find its offsets: its type and size, and past those of every kind.
constexpr size_t enhanced_record_start = 8;
constexpr size_t enhanced_record_look = 100;
// The furthest field now ends at 92 + 4 = 96 bytes. A kind whose offsets lie further out needs a
// longer look.
static_assert(std::ranges::all_of(enhanced_bitmap_records, [](const enhanced_bitmap_record& kind) {
    return kind.rows_at + sizeof(uint32_t) <= enhanced_record_look;
}));

/// A standard record starts with its size in words and its function. Those that hold a bitmap have parameters of this
/// many bytes before it.
constexpr int64_t standard_record_start = 6;
struct standard_bitmap_record {
    uint16_t function;
    int64_t parameter_bytes;
};

constexpr std::array standard_bitmap_records{
    standard_bitmap_record{wmf_packed_bitmap_stretch, 22},
    standard_bitmap_record{wmf_bitmap_stretch, 20},
    standard_bitmap_record{wmf_bitmap_transfer, 16},
};

// What reading the headers yields. For a rendered metafile only the frame and the flags are
// filled; otherwise the bitmap, its palette and the limits of its rows are filled as well.
struct WMF_record {
    WMF_frame frame = frame_without_header;
    bool is_enhanced = false;
    bool is_rendered = true;
    DIB_info bitmap;  ///< embedded
    palette_table palette{};
    int64_t rows = 0;      ///< where the embedded bitmap's rows begin
    int64_t rows_end = 0;  ///< the end of the record that holds them
};

// Rendering is the default when the caller gives no options.
bool is_rendered(const filter_frame& frame) {
    return !frame.option_block || frame.options<WMF_options>().is_rendered != 0;
}

Status read_placeable(filter_frame& frame, WMF_record& record) {
    wmf_placeable placeable;
    QM_TRY(placeable_fields.read(frame.io, std::endian::little, placeable));
    // The 16-bit edges are subtracted as int, so the difference cannot overflow. An empty or
    // reversed side becomes 0 to 1023, and this happens before the report, so the tags show the
    // replaced edges. Later steps rely on extents of at least 1.
    if (placeable.right - placeable.left < 1) {
        placeable.left = 0;
        placeable.right = blank_frame_side;
    }
    if (placeable.bottom - placeable.top < 1) {
        placeable.top = 0;
        placeable.bottom = blank_frame_side;
    }
    placeable_fields.report(frame.io, placeable);
    record.frame = {placeable.left, placeable.top, placeable.right, placeable.bottom, placeable.units_per_inch};
    return {};
}

/// Finds the bitmap, and reads its header and palette.
Status read_bitmap_header(filter_frame& frame, WMF_record& record) {
    DIB_info& info = record.bitmap;
    QM_TRY(DIB_info_fields.read(frame.io, std::endian::little, info));
    QM_TRY(require_depth(info.bits, {1, 4, 8, 16, 24}));
    DIB_info_fields.report(frame.io, info);
    if (info.bits <= max_indexed_bits) record.palette = QM_TRY(DIB_palette_read(frame.io, info.stored_colors()));
    // Taken after the palette, since the rows of a standard metafile's bitmap follow it directly.
    // For an enhanced record the caller replaces this with the offset that the record gives.
    record.rows = frame.tell();
    return {};
}

/// Leaves the stream at the bitmap's header, and gives the end of its record.
Result<int64_t> find_standard_bitmap(filter_frame& frame) {
    buffered_reader in(frame.io, std::endian::little);
    while (true) {
        const uint32_t words = in.read<uint32_t>();
        const uint16_t function = in.overran() ? 0 : in.read<uint16_t>();
        if (in.overran()) {
            // Raises the detail of the short read first, and then the missing raster that the
            // caller receives.
            fail(QM_ERR_HEADER_READ, standard_record_start, in.remaining()).ignore();
            return fail(QM_ERR_NO_RASTER);
        }
        if (function == wmf_end_of_file) return fail(QM_ERR_NO_RASTER);
        // The size counts the record's own start: 3 words make 6 bytes and leave no data, and
        // fewer are refused. The 64-bit product keeps large sizes from wrapping.
        const int64_t data = int64_t{words} * 2 - standard_record_start;
        if (data < 0) return fail(QM_ERR_HEADER_INVALID, words);
        const auto* kind = std::ranges::find(standard_bitmap_records, function, &standard_bitmap_record::function);
        // A record too short for its parameters and a bitmap header holds no bitmap, so it is
        // passed over like any other kind.
        if (kind != standard_bitmap_records.end() && data >= kind->parameter_bytes + int64_t{sizeof(bitmap_header)}) {
            // Worked out before the parameters are skipped, because the data is counted from just
            // behind the function.
            const int64_t end = in.tell() - frame.entry + data;  // as the frame counts
            in.skip(kind->parameter_bytes);
            return end;
        }
        in.skip(data);
    }
}

// Walks the records from one size field to the next until one with a bitmap turns up. The end
// record, or too few bytes for a type and size, means that there is no raster.
Status find_enhanced_bitmap(filter_frame& frame, WMF_record& record) {
    for (int64_t at = 0;;) {
        frame.seek(at);
        // A record near the end of the stream can give fewer bytes than asked for, so the count
        // decides which fields may be used.
        const header_bytes<enhanced_record_look> stored(frame.io);
        const const_bytes start = stored.all();
        const size_t got = stored.count();
        if (got < enhanced_record_start) return fail(QM_ERR_NO_RASTER);
        const uint32_t type = load_le<uint32_t>(&start[0]);
        const uint32_t size = load_le<uint32_t>(&start[4]);
        if (type == enhanced_end_of_file) return fail(QM_ERR_NO_RASTER);
        // Also keeps the walk moving: a size of 0 would read the same record for ever.
        if (size < enhanced_record_start) return fail(QM_ERR_HEADER_INVALID, size);

        const auto* kind = std::ranges::find(enhanced_bitmap_records, type, &enhanced_bitmap_record::type);
        if (kind != enhanced_bitmap_records.end() && got >= kind->rows_at + sizeof(uint32_t)) {
            const uint32_t header_at = load_le<uint32_t>(&start[kind->header_at]);
            const uint32_t rows_at = load_le<uint32_t>(&start[kind->rows_at]);
            // Transfers without a source bitmap have no header offset; the search goes on behind
            // them.
            if (header_at != 0 && header_at < size) {
                frame.seek(at + header_at);
                QM_TRY(read_bitmap_header(frame, record));
                // Must follow read_bitmap_header, which sets its own guess at the rows. If the
                // offset lies beyond the record, the rows start after their end, and WMF_read
                // takes that as zero bytes.
                record.rows = at + rows_at;
                record.rows_end = at + size;
                return {};
            }
        }
        at += size;
    }
}

// Tells the kinds apart by the first number, or by the one behind a placeable header. For a
// rendered metafile the stream is left at the metafile proper, past any placeable header, because
// WMF_raster_render loads everything from there to the end.
Result<WMF_record> WMF_header_read(filter_frame& frame) {
    WMF_record record;
    record.is_rendered = is_rendered(frame);
    const uint32_t first = QM_TRY(read_number<uint32_t>(frame.io, std::endian::little));
    frame.seek(0);
    int64_t start = 0;
    if (first == placeable_key) {
        QM_TRY(read_placeable(frame, record));
        start = frame.tell();
        record.is_enhanced = QM_TRY(read_number<uint32_t>(frame.io, std::endian::little)) == enhanced_type;
        frame.seek(start);
    } else {
        record.is_enhanced = first == enhanced_type;
    }

    if (record.is_enhanced) {
        std::array<uint8_t, enhanced_header_size> header;
        QM_TRY(read_exactly(frame.io, header, QM_ERR_HEADER_READ));
        // Skips the record's type and size; the four edges of the bounds follow. The units per
        // inch keep their earlier value, which rendered_page_of does not use for this kind.
        byte_reader in(const_bytes(header).subspan(8), std::endian::little);
        record.frame.left = in.read<int32_t>();
        record.frame.top = in.read<int32_t>();
        record.frame.right = in.read<int32_t>();
        record.frame.bottom = in.read<int32_t>();
        frame.seek(start);
        if (!record.is_rendered) QM_TRY(find_enhanced_bitmap(frame, record));
        return record;
    }

    wmf_standard_header header;
    QM_TRY(standard_header_fields.read(frame.io, std::endian::little, header));
    standard_header_fields.report(frame.io, header);
    if (record.is_rendered) {
        // Playing needs the standard header as well, so the stream goes back over it. The search
        // for a bitmap instead starts at the first record, right behind that header.
        frame.seek(start);
    } else {
        const int64_t end = QM_TRY(find_standard_bitmap(frame));
        QM_TRY(read_bitmap_header(frame, record));
        record.rows_end = end;
    }
    return record;
}

// Never gives less than 0.00001, so the result can serve as a divisor. Zero units per inch, or a
// tiny length, count as one inch.
double inches(int32_t extent, uint32_t units_per_inch) {
    const double length = units_per_inch != 0 ? double(extent) / units_per_inch : 0;
    return length < 0.00001 ? 1.0 : length;
}

/// The page, and its resolution per inch.
struct rendered_page {
    int32_t width = 0, height = 0;
    QM_resolution resolution{};

    bitmap_header header() const { return DIB_init_resolution(width, height, 24, QM_STORAGE_PLAIN, resolution); }
};

Result<rendered_page> rendered_page_of(const WMF_record& record) {
    const WMF_frame& frame = record.frame;
    // The one place where the 64-bit sizes are narrowed, after both are known to be from 1 to
    // INT32_MAX.
    const auto checked = [](uint64_t width, uint64_t height, const QM_resolution& resolution) -> Result<rendered_page> {
        if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX) return fail(QM_ERR_HEADER_INVALID);
        return rendered_page{static_cast<int32_t>(width), static_cast<int32_t>(height), resolution};
    };
    // One unit of the bounds becomes one pixel: 3000 units across give 3000 pixels, which at 300
    // per inch are ten inches. The edges are widened first because their difference may not fit 32
    // bits.
    if (record.is_enhanced) {
        const int64_t width = int64_t{frame.right} - frame.left;
        const int64_t height = int64_t{frame.bottom} - frame.top;
        if (width < 1 || height < 1) return fail(QM_ERR_HEADER_INVALID);
        return checked(static_cast<uint64_t>(width), static_cast<uint64_t>(height),
                       per_inch(enhanced_dpi, enhanced_dpi));
    }
    const auto [dpi_x, dpi_y] = WMF_screen_dpi_get();
    // At 1440 units per inch, 2880 units on a 96 dpi screen make 276480 / 1440 = 192 pixels. With
    // no units per inch the dots are divided by 100, so 1023 units make 982 pixels. Extents are at
    // least 1 here, so the unsigned cast keeps them.
    const auto pixels = [&](int32_t extent, uint32_t dpi) {
        const uint64_t dots = uint64_t{static_cast<uint32_t>(extent)} * dpi;
        return frame.units_per_inch != 0 ? dots / frame.units_per_inch : dots / 100;
    };
    const uint64_t width = pixels(frame.width(), dpi_x);
    const uint64_t height = pixels(frame.height(), dpi_y);
    // The resolution comes from the rounded page, not from the screen, so that the printed size
    // holds: 16 units of 1024 per inch make 1.5 dots, cut to 1 pixel, and 1 / 0.015625 inch gives
    // 64 per inch.
    const auto x_dpi = static_cast<uint32_t>(double(width) / inches(frame.width(), frame.units_per_inch));
    const auto y_dpi = static_cast<uint32_t>(double(height) / inches(frame.height(), frame.units_per_inch));
    return checked(width, height, per_inch(x_dpi, y_dpi));
}

Result<page_info> describe(const WMF_record& record) {
    if (record.is_rendered) return page_info{{QM_TRY(rendered_page_of(record)).header()}, QM_COMPRESSION_NONE};
    const DIB_info& info = record.bitmap;
    return page_info{{info.delivered_header(), record.palette},
                     info.compression != DIB_plain ? QM_COMPRESSION_RLE : QM_COMPRESSION_NONE};
}

Status WMF_raster_render(filter_frame& frame, const WMF_record& record) {
    const rendered_page page = QM_TRY(rendered_page_of(record));
    const bitmap_header header = page.header();
    QM_TRY(IO_DIB_create(frame.io, header));
    IO_resolution_set(frame.io, page.resolution);
    // Depends on the position that WMF_header_read left: everything from there on is the metafile
    // to play.
    const int64_t size = frame.size() - frame.tell();
    auto data = QM_TRY(buffer<uint8_t>::create(std::max<int64_t>(size, 0)));
    QM_TRY(read_exactly(frame.io, data, QM_ERR_PIXELS_READ));
    return WMF_render_rows(frame.io, header, data, record.is_enhanced, record.frame);
}

}  // namespace

// Nothing is played here, so a rendered page can be described even on platforms where
// WMF_render_rows fails. Whatever goes wrong in the headers is returned as a header error.
Result<page_info> WMF_info_get(filter_frame& frame) {
    const auto record = WMF_header_read(frame);
    if (record.failed()) return fail(QM_ERR_HEADER_READ);
    return describe(record.value());
}

Status WMF_read(filter_frame& frame) {
    const WMF_record record = QM_TRY(WMF_header_read(frame));
    if (record.is_rendered) return WMF_raster_render(frame, record);
    const page_info image = QM_TRY(describe(record));

    QM_TRY(IO_DIB_create(frame.io, image.header, image.colors()));
    IO_resolution_set(frame.io, header_resolution(image.header, QM_UNIT_METER));
    // Needed because an enhanced record may keep its rows away from the palette, where reading
    // stopped.
    frame.seek(record.rows);
    const DIB_info& info = record.bitmap;
    // The last argument is the room between the rows' start and the record's end, held at zero
    // when the start lies beyond it.
    return DIB_rows_read(frame.io, image.header, info, info.bits == 16 ? masks_555 : masks_888,
                         std::max<int64_t>(record.rows_end - record.rows, 0));
}

}  // namespace qm
