/*
 * Turns the PCX image at the stream's position into a page description or a bitmap. Both ways in
 * read and check the header first, then describe the page with its palette, which for 8-bit images
 * may lie behind the rows. The rows are then read from just behind the header, either as change
 * lists for run-coded 1-bit images or as bytes that are rearranged line by line.
 */
#include "formats/frame/bit_planes.hpp"
#include "formats/frame/channels.hpp"
#include "formats/frame/color_triples.hpp"
#include "formats/frame/line_reader.hpp"
#include "formats/pcx/change_lines.hpp"
#include "formats/pcx/layout.hpp"
#include "image/pixel_row.hpp"
#include "image/resolution.hpp"

namespace qm {
namespace {

constexpr uint8_t version_without_palette = 3;

/// Red, green and blue.
constexpr uint8_t PCX_EGA_default_palette[] = {
    0,   0,   0,   0, 0, 128, 0, 128, 0, 0, 128, 128, 128, 0, 0, 128, 0, 128, 128, 128, 0, 128, 128, 128,
    192, 192, 192, 0, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 255, 255, 0, 255, 255, 255,
};

// Callers go on to read the rows from the current position, so it is put back after the jump to
// the trailer. Data too short for a trailer, or one that cannot be read whole, give a gray ramp
// instead of an error.
palette_table read_trailing_palette(const filter_frame& frame, int64_t end) {
    constexpr auto size = static_cast<int64_t>(pcx_trailer_size);
    const int64_t rows = frame.tell();
    if (end - rows < size) return gray_ramp();

    frame.seek(end - size);
    const header_bytes<pcx_trailer_size> trailer(frame.io);
    frame.seek(rows);
    return trailer.is_whole() ? palette_of_triples(trailer.all().subspan(1)) : gray_ramp();
}

palette_table read_palette(const filter_frame& frame, const PCX_header& file, int64_t end) {
    // Depth 4 is either one plane of 4 bits or four planes of 1 bit, and both take their 16 colors
    // from the header. At 24 bits there is no palette.
    switch (file.depth()) {
        case 1: return gray_ramp(1);
        case 4:
            return file.version == version_without_palette ? palette_of_triples(PCX_EGA_default_palette)
                                                           : palette_of_triples(file.color_map);
        case 8: return file.version == pcx_latest_version ? read_trailing_palette(frame, end) : gray_ramp();
        default: return {};
    }
}

// The depth alone would not do: two planes of 4 bits also make 8. What passes has 1, 4 or 8 bits
// per plane, so pcx_page_read can divide by them.
bool has_known_layout(const PCX_header& file) {
    if (file.planes == 1) return file.bits == 1 || file.bits == 4 || file.bits == 8;
    return (file.planes == 4 && file.bits == 1) || (file.planes == 3 && file.bits == 8);
}

Result<PCX_header> PCX_header_read(IO_descriptor& io) {
    PCX_header file;
    QM_TRY(pcx_fields.read(io, std::endian::little, file));
    if (file.manufacturer != pcx_manufacturer) return fail(QM_ERR_FILE_TYPE, file.manufacturer, pcx_manufacturer);
    // Reported before the checks below, so the tags are there even for an image that these turn
    // down.
    pcx_fields.report(io, file);

    if (!has_known_layout(file)) return fail(QM_ERR_FILE_TYPE, file.depth());
    // The corners are inclusive, so equal ones still make an image one pixel wide or high.
    if (file.right < file.left || file.bottom < file.top || file.bytes_per_line == 0) {
        return fail(QM_ERR_HEADER_INVALID);
    }
    return file;
}

/// Some programs put the resolution where the screen's size belongs.
QM_resolution resolution_of(const PCX_header& file) {
    // One axis above or below 0 is enough; the screen's fields count only when both are 0.
    const bool is_given = file.x_resolution != 0 || file.y_resolution != 0;
    return {static_cast<uint32_t>(is_given ? file.x_resolution : file.screen_width), 1,
            static_cast<uint32_t>(is_given ? file.y_resolution : file.screen_height), 1, QM_UNIT_INCH};
}

page_info describe(const filter_frame& frame, const PCX_header& file, int64_t end) {
    // With left 0 and right 639 the width is 640.
    const bitmap_header header = DIB_init_resolution(file.right - file.left + 1, file.bottom - file.top + 1,
                                                     file.depth(), QM_STORAGE_PLAIN, resolution_of(file));
    return {{header, read_palette(frame, file, end)}, file.encoding ? QM_COMPRESSION_RLE : QM_COMPRESSION_NONE};
}

/// The mark alone would be a run of nothing, and stands for itself.
byte_run parse_run(const_bytes& data) {
    // The data must not be empty. The bytes C5 20 give five times 20, while 41 stands for itself
    // once.
    const uint8_t code = data[0];
    if (code <= pcx_run_mark) {
        data = data.subspan(1);
        return {1, code};
    }
    // A count without its value gives an empty run and leaves the data as they are.
    if (data.size() < 2) return {};
    const uint8_t value = data[1];
    data = data.subspan(2);
    return {size_t{code} & pcx_longest_run, value};
}

/// `indices` is scratch, with a byte for each pixel that both the line and the row hold.
void build_row(const PCX_header& file, const_bytes line, bytes indices, bytes row) {
    // The planes of a line follow one another, each taking bytes_per_line bytes.
    const auto plane = [&](size_t number) { return line.subspan(number * file.bytes_per_line, file.bytes_per_line); };
    if (file.planes == 1) {
        std::copy_n(line.begin(), std::min(line.size(), row.size()), row.begin());
    } else if (file.planes == 3) {
        // With 8 bits per plane, the size of the scratch is the lesser of the width and
        // bytes_per_line, so the cut stays within the plane.
        interleave_channels(plane(0).first(indices.size()), plane(1), plane(2), row);
    } else {
        // The scratch still holds the row before. Each plane then gives one bit of the index: a
        // pixel set in planes 0 and 2 gets 5.
        std::ranges::fill(indices, 0);
        for (int32_t bit = 0; bit < file.planes; ++bit) merge_bit_plane(plane(bit), bit, indices);
        pack_indices<4>(indices, row, 0);
    }
}

/// Run-coded 1-bit lines of an image held as run lists skip the packed rows, which would only be scanned again.
Status read_change_rows(const PCX_header& file, const bitmap_header& header, buffered_reader& in, run_row_store& rows) {
    pcx_change_reader lines = QM_TRY(pcx_change_reader::create(in, file.line_size(), header.width));
    for (int32_t y = 0; y < header.height; ++y) {
        const std::optional<change_list> changes = lines.next();
        // Data that end early are no failure: the rows set so far stay. If row 40 of 100 is the
        // first one missing, the warning tells of 60.
        if (!changes) {
            warn_end_of_data(header.height - y);
            break;
        }
        // The list lies in the reader's own buffer and is good only until the next call of next().
        QM_TRY(rows.set(y, *changes));
    }
    return {};
}

}  // namespace

Result<page_info> pcx_page_describe(filter_frame& frame, int64_t end) {
    return describe(frame, QM_TRY(PCX_header_read(frame.io)), end);
}

Status pcx_page_read(filter_frame& frame, int64_t end) {
    const PCX_header file = QM_TRY(PCX_header_read(frame.io));
    const page_info page = describe(frame, file, end);
    QM_TRY(IO_DIB_create(frame.io, page.header, page.colors()));
    IO_resolution_set(frame.io, resolution_of(file));

    // Right only because describe has put the position back behind the header. The limit keeps the
    // rows of a DCX page from running on into the page after it.
    const int64_t data_size = end - frame.tell();
    buffered_reader in(frame.io, std::endian::little);
    in.limit(data_size);
    if (file.depth() == 1 && file.encoding != 0) {
        run_row_store rows = QM_TRY(run_row_store::create(frame.io, page.header.width));
        // Nothing has been taken from `in` yet, so if the store is not direct, the code below
        // still starts at the first line.
        if (rows.is_direct()) return read_change_rows(file, page.header, in, rows);
    }

    // At 1 bit per plane, 79 bytes hold 632 pixels, so a row 640 wide gets 632 indices.
    auto indices = QM_TRY(buffer<uint8_t>::create(std::min(page.header.width, file.bytes_per_line * 8 / file.bits)));
    line_reader<parse_run> lines(in, file.line_size(), file.encoding != 0);
    return read_rows(frame.io, page.header, row_order::top_down, [&](bytes row) -> Result<bool> {
        const const_bytes line = QM_TRY(lines.next());
        if (!line.empty()) build_row(file, line, indices, row);
        // The header check rules out lines of 0 bytes, so an empty one can only mean that no more
        // are to be had, and false says so.
        return !line.empty();
    });
}

}  // namespace qm
