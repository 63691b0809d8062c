#include "formats/bmp/layout.hpp"

namespace qm {
namespace {

/// By the header kind of the options.
constexpr std::array header_sizes{core_header, windows_header, OS2_header};

constexpr int64_t file_size_offset = 2;

Result<DIB_info> plan(const bitmap_header& header, int32_t compression, const BMP_options& options) {
    const bool is_core = options.header_kind == 0;
    const row_order order = options.top_down && !is_core ? row_order::top_down : row_order::bottom_up;
    DIB_info info = QM_TRY(DIB_info_for(header, compression, order));

    if (options.header_kind >= header_sizes.size()) return fail(QM_ERR_HEADER_INVALID, options.header_kind);
    info.size = header_sizes[options.header_kind];
    // Only the Windows header describes pixels of 32 bits: readers, ours among them, refuse them under the others.
    if (info.size != windows_header) QM_TRY(require_depth(header.bits, {1, 4, 8, 16, 24}, QM_ERR_WRITE_BIT_COUNT));
    if (is_core) {
        if (compression != QM_COMPRESSION_NONE) return fail(QM_ERR_COMPRESSION, compression);
        QM_TRY(require_size(header, INT16_MAX));
    }
    return info;
}

Status write_info(IO_descriptor& io, const auto& fields, auto info) {
    fields.offer(io, info);
    return fields.write(io, info, count_order::asked_first);
}

Status write_headers(IO_descriptor& io, const DIB_info& info, const_palette_span palette) {
    const size_t entry_size = info.size == core_header ? sizeof(color) : sizeof(palette_entry);
    const auto data_offset = static_cast<uint32_t>(BMP_file_fields.size() + info.size + palette.size() * entry_size);
    QM_TRY(BMP_file_fields.write(io, BMP_file_header{.data_offset = data_offset}, count_order::asked_first));

    if (info.size == core_header) {
        const BMP_core_info core{.size = info.size,
                                 .width = static_cast<int16_t>(info.width),
                                 .height = static_cast<int16_t>(info.height),
                                 .bits = info.bits};
        QM_TRY(write_info(io, BMP_core_fields, core));
    } else if (info.size == OS2_header) {
        QM_TRY(write_info(io, BMP_OS2_fields, BMP_OS2_info{info}));
    } else {
        QM_TRY(write_info(io, DIB_info_fields, info));
    }
    return DIB_palette_write(io, palette, entry_size);
}

}  // namespace

Status BMP_write(filter_frame& frame) {
    const bitmap_info image = QM_TRY(IO_DIB_get(frame.io));
    const DIB_info info = QM_TRY(plan(image.header, frame.compression, frame.options<BMP_options>()));

    IO_byte_order_set(frame.io, std::endian::little);
    QM_TRY(write_headers(frame.io, info, image.colors()));
    const Status rows = DIB_rows_write(frame.io, image.header, info);
    const Status patched =
        frame.patch_number<uint32_t>(file_size_offset, static_cast<uint32_t>(frame.tell()), QM_ERR_BMP_SIZE_WRITE);
    return rows.failed() ? rows : patched;
}

}  // namespace qm
