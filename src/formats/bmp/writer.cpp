/*
 * Saves one image as a BMP file: the file header, one of three info headers, the palette, then the
 * rows. BMP_write drives it, and `plan` refuses what the file cannot hold before the first byte
 * goes out. The answer of shown_form_of sets the depth in the header, the palette and the row
 * conversion, so these must agree on it. The file size is patched in last, when the end is known.
 */
#include "formats/bmp/layout.hpp"
#include "io/buffered.hpp"

namespace qm {
namespace {

/// By the header kind of the options.
constexpr std::array header_sizes{core_header, windows_header, os2_header};

constexpr int64_t file_size_offset = 2;

/// Inks and 16-bit grey, which every reader would take for red, green and blue, are saved as what they show.
enum class shown_form { as_stored, light_of_inks, gray_of_high_bytes };

shown_form shown_form_of(const bitmap_header& header, const BMP_options& options) {
    if (header.storage == QM_STORAGE_CMYK) return shown_form::light_of_inks;
    // A caller who reads plain 16-bit files as grey keeps them at 16 bits.
    if (header.storage == QM_STORAGE_GRAY16 && !options.gray16) return shown_form::gray_of_high_bytes;
    return shown_form::as_stored;
}

/// The image as the file holds it.
bitmap_header file_pixels_of(const bitmap_header& header, shown_form form) {
    bitmap_header file = header;
    if (form == shown_form::as_stored) return file;
    file.bits = form == shown_form::light_of_inks ? 32 : 8;
    file.storage = QM_STORAGE_PLAIN;
    return file;
}

/// Subtractive mixing without colour management, as the display mixes inks; the fourth byte stays 0.
void light_of_inks(const_bytes inks, bytes row) {
    for (size_t i = 0; i + 4 <= inks.size(); i += 4) {
        const auto light = [black = inks[i + 3]](uint8_t ink) {
            // With ink 100 and black 50 the light is 255 - 100 - 50 = 105. Ink 200 and black 100
            // would give -45, which is held at 0 so that the cast cannot wrap.
            return static_cast<uint8_t>(std::max(255 - ink - black, 0));
        };
        // The order turns round: the first ink takes away red, and BMP rows hold blue, green, red.
        row[i] = light(inks[i + 2]);
        row[i + 1] = light(inks[i + 1]);
        row[i + 2] = light(inks[i]);
    }
}

/// The samples are little-endian.
void gray_of_high_bytes(const_bytes samples, bytes row) {
    // The bytes 34 12 stand for 0x1234 and give 0x12. Padding at the end of `row` is left as it
    // was.
    for (size_t x = 0; 2 * x + 1 < samples.size() && x < row.size(); ++x) row[x] = samples[2 * x + 1];
}

Status write_shown_rows(IO_descriptor& io, const bitmap_header& header, const DIB_info& info, shown_form form) {
    auto line = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(row_stride(header.width, info.bits))));
    // Counted at the image's own depth, while `line` has the depth of the file. It cuts each
    // fetched row to its pixels, so that bytes after them are not converted too.
    const size_t pixels = static_cast<size_t>(pixel_bytes(header.width, header.bits));
    buffered_writer out(io, std::endian::little, QM_ERR_PIXELS_WRITE);
    const Status fetched = write_rows(io, header, info.order(), [&](const_bytes row) {
        if (form == shown_form::light_of_inks) {
            light_of_inks(row.first(pixels), line);
        } else {
            gray_of_high_bytes(row.first(pixels), line);
        }
        out.write(line);
        return out.status();
    });
    // What is still buffered goes out here. If the fetch failed as well, its error is returned,
    // since it came first.
    const Status flushed = out.flush();
    return fetched.failed() ? fetched : flushed;
}

Result<DIB_info> plan(const bitmap_header& image, int32_t compression, const BMP_options& options) {
    const bool is_core = options.header_kind == 0;
    // A core header gets bottom-up rows even when the options ask for top-down ones.
    const row_order order = options.top_down && !is_core ? row_order::top_down : row_order::bottom_up;
    QM_TRY(DIB_info_for(image, compression, order));  // the image's own depth says which codings it takes
    const bitmap_header header = file_pixels_of(image, shown_form_of(image, options));
    DIB_info info = QM_TRY(DIB_info_for(header, compression, order));

    if (options.header_kind >= header_sizes.size()) return fail(QM_ERR_HEADER_INVALID, options.header_kind);
    // The size also tells write_headers which of the three layouts to write.
    info.size = header_sizes[options.header_kind];
    // Only the Windows header describes pixels of 32 bits: readers, ours among them, refuse them under the others.
    if (info.size != windows_header) QM_TRY(require_depth(header.bits, {1, 4, 8, 16, 24}, QM_ERR_WRITE_BIT_COUNT));
    if (is_core) {
        if (compression != QM_COMPRESSION_NONE) return fail(QM_ERR_COMPRESSION, compression);
        // write_headers narrows both sides to 16 bits for this header, so a side of 32768 has to
        // be refused here.
        QM_TRY(require_size(header, INT16_MAX));
    }
    return info;
}

Status write_info(IO_descriptor& io, const auto& fields, auto info) {
    fields.offer(io, info);
    return fields.write(io, std::endian::little, info, count_order::asked_first);
}

Status write_headers(IO_descriptor& io, const DIB_info& info, const_palette_span palette) {
    const size_t entry_size = info.size == core_header ? sizeof(color) : sizeof(palette_entry);
    // With a file header of 14 bytes, a Windows header of 40 and 256 entries of 4 bytes, the
    // pixels start at 14 + 40 + 1024 = 1078.
    const auto data_offset = static_cast<uint32_t>(bmp_file_fields.size() + info.size + palette.size() * entry_size);
    QM_TRY(bmp_file_fields.write(io, std::endian::little, bmp_file_header{.data_offset = data_offset},
                                 count_order::asked_first));

    if (info.size == core_header) {
        const bmp_core_info core{.size = info.size,
                                 .width = static_cast<int16_t>(info.width),
                                 .height = static_cast<int16_t>(info.height),
                                 .bits = info.bits};
        QM_TRY(write_info(io, bmp_core_fields, core));
    } else if (info.size == os2_header) {
        QM_TRY(write_info(io, bmp_os2_fields, bmp_os2_info{info}));
    } else {
        QM_TRY(write_info(io, DIB_info_fields, info));
    }
    return DIB_palette_write(io, palette, entry_size);
}

}  // namespace

Status BMP_write(filter_frame& frame) {
    const bitmap_info image = QM_TRY(IO_DIB_get(frame.io));
    const auto options = frame.options<BMP_options>();
    const DIB_info info = QM_TRY(plan(image.header, frame.compression, options));
    const shown_form form = shown_form_of(image.header, options);
    // `palette` may be a view of this table, so the table has to outlive the writing of the
    // headers.
    const palette_table grays = gray_ramp();
    const const_palette_span palette = form == shown_form::gray_of_high_bytes ? grays : image.colors();

    QM_TRY(write_headers(frame.io, info, palette));
    const Status rows = form == shown_form::as_stored ? DIB_rows_write(frame.io, image.header, info)
                                                      : write_shown_rows(frame.io, image.header, info, form);
    // The stream stands behind the rows now, so its position gives the file size. The patch is
    // tried even after the rows failed, but their error is the one returned.
    const Status patched = frame.patch_number<uint32_t>(file_size_offset, std::endian::little,
                                                        static_cast<uint32_t>(frame.tell()), QM_ERR_BMP_SIZE_WRITE);
    return rows.failed() ? rows : patched;
}

}  // namespace qm
