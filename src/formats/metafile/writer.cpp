// Saving an image as a placeable metafile of one stretched packed bitmap. The sizes of the bitmap's record, and so of
// the file, are known only after the rows and are put in at the end.
#include "formats/metafile/layout.hpp"

namespace qm {
namespace {

constexpr int64_t file_words_offset = 28;
constexpr int64_t largest_record_offset = 34;
constexpr int64_t stretch_record_offset = 88;
constexpr int64_t bitmap_offset = 116;
constexpr int64_t image_size_offset = bitmap_offset + 20;
constexpr uint32_t fixed_words = 9 + 24 + 3;  // of the standard header, the set-up records and the end record
constexpr uint32_t source_copy = 0x00CC0020;
constexpr uint16_t text_mapping_mode = 1;  // a unit is a pixel

uint16_t checksum_of(const wmf_placeable& placeable) {
    const std::vector<uint8_t> stored = placeable_fields.format(placeable, std::endian::little);
    return exclusive_or_of_words(const_bytes(stored).first(stored.size() - sizeof placeable.checksum));
}

Status write_placeable(IO_descriptor& io, const bitmap_header& header) {
    const auto [dpi_x, dpi_y] = WMF_screen_dpi_get();
    wmf_placeable placeable{.right = static_cast<int16_t>(header.width),
                            .bottom = static_cast<int16_t>(header.height),
                            .units_per_inch = static_cast<uint16_t>((dpi_x + dpi_y) / 2)};
    placeable_fields.offer(io, placeable);
    placeable.checksum = checksum_of(placeable);
    return placeable_fields.write(io, std::endian::little, placeable, count_order::asked_first);
}

/// The set-up records and the stretch record up to its bitmap, whose size stands in for now.
std::vector<uint8_t> records_before_bitmap(const bitmap_header& header) {
    const auto width = static_cast<uint16_t>(header.width);
    const auto height = static_cast<uint16_t>(header.height);
    std::vector<uint8_t> stored;
    const auto add = [&](std::initializer_list<uint16_t> words) {
        for (const uint16_t word : words) {
            stored.push_back(static_cast<uint8_t>(word));
            stored.push_back(static_cast<uint8_t>(word >> 8));
        }
    };
    const auto record = [&](uint16_t function, std::initializer_list<uint16_t> parameters) {
        const auto words = static_cast<uint32_t>(3 + parameters.size());
        add({uint16_t(words), uint16_t(words >> 16), function});
        add(parameters);
    };
    record(wmf_set_window_origin, {0, 0});
    record(wmf_set_window_origin, {0, 0});
    record(wmf_set_window_extent, {height, width});
    record(wmf_set_viewport_extent, {height, width});
    record(wmf_set_map_mode, {text_mapping_mode});
    add({uint16_t(stretch_record_offset), 0, wmf_packed_bitmap_stretch});
    add({uint16_t(source_copy), uint16_t(source_copy >> 16), 0, height, width, 0, 0, height, width, 0, 0});
    return stored;
}

/// A player needs the size of coded rows, which `rows` tells: where they began.
Status write_ending(filter_frame& frame, bool is_coded, int64_t rows) {
    uint32_t length = static_cast<uint32_t>(frame.tell() - stretch_record_offset);
    if (is_coded)
        QM_TRY(frame.patch_number<uint32_t>(image_size_offset, std::endian::little,
                                            static_cast<uint32_t>(frame.tell() - rows)));
    if (length % 2 != 0) {
        QM_TRY(write_number<uint8_t>(frame.io, std::endian::little, 0, QM_ERR_PIXELS_WRITE));
        ++length;
    }
    constexpr std::array<uint8_t, 6> end_record{3, 0, 0, 0, 0, 0};
    QM_TRY(write_exactly(frame.io, end_record, QM_ERR_FILE_WRITE));

    const uint32_t words = length / 2;
    QM_TRY(frame.patch_number<uint32_t>(largest_record_offset, std::endian::little, words));
    QM_TRY(frame.patch_number<uint32_t>(stretch_record_offset, std::endian::little, words));
    return frame.patch_number<uint32_t>(file_words_offset, std::endian::little, words + fixed_words);
}

bool has_own_colors(const bitmap_header& header) {
    return header.storage == QM_STORAGE_CMYK || header.storage == QM_STORAGE_GRAY16 ||
           header.storage == QM_STORAGE_GRAY16_LUT;
}

}  // namespace

Status WMF_write(filter_frame& frame) {
    const bitmap_info image = QM_TRY(IO_DIB_get(frame.io));
    const bitmap_header& header = image.header;
    // The stretch record would show these as if they were red, green and blue.
    if (has_own_colors(header)) return fail(QM_ERR_WRITE_BIT_COUNT, header.bits);
    QM_TRY(require_size(header, INT16_MAX));
    const auto options = frame.options<WMF_options>();
    const DIB_info plan =
        QM_TRY(DIB_info_for(header, frame.compression, options.top_down ? row_order::top_down : row_order::bottom_up));

    QM_TRY(write_placeable(frame.io, header));
    QM_TRY(
        standard_header_fields.write(frame.io, std::endian::little, wmf_standard_header{}, count_order::asked_first));
    QM_TRY(write_exactly(frame.io, records_before_bitmap(header), QM_ERR_HEADER_WRITE));
    DIB_info info = plan;
    DIB_info_fields.offer(frame.io, info);
    QM_TRY(DIB_info_fields.write(frame.io, std::endian::little, info, count_order::asked_first));
    QM_TRY(DIB_palette_write(frame.io, image.colors()));
    const int64_t rows = frame.tell();
    QM_TRY(DIB_rows_write(frame.io, header, plan));
    return write_ending(frame, plan.compression != DIB_plain, rows);
}

compression_list wmf_compressions_for(const bitmap_header& header) {
    return has_own_colors(header) ? compression_list{} : DIB_compressions_for(header);
}

}  // namespace qm
