#include "formats/psd/document.hpp"

namespace qm::psd {
namespace {

constexpr int64_t thumbnail_header_size = 28;

/// All the reds, then the greens, then the blues.
std::optional<palette_table> parse_color_table(const_bytes data) {
    constexpr size_t greens = max_indexed_colors, blues = 2 * greens;
    if (data.size() <= blues) return std::nullopt;
    palette_table palette{};
    for (size_t i = 0; i < std::min(palette.size(), data.size() - blues); ++i) {
        palette[i] = {.blue = data[blues + i], .green = data[greens + i], .red = data[i]};
    }
    return palette;
}

QM_resolution resolution_of(const resolution_block& block) {
    const uint32_t x = block.x >> 16, y = block.y >> 16;
    if (block.x_unit == block.y_unit) return {x, 1, y, 1, block.x_unit == inches ? QM_UNIT_INCH : QM_UNIT_CENTIMETER};
    const auto in_inches = [](uint32_t value, uint16_t unit) {
        return unit == inches ? value : per_centimeter_as_per_inch(value);
    };
    return per_inch(in_inches(x, block.x_unit), in_inches(y, block.y_unit));
}

class parser {
public:
    parser(filter_frame& frame, bool reports_tags)
        : frame_(frame), in_(frame.io, std::endian::big), reports_tags_(reports_tags) {}

    Result<document> parse() {
        QM_TRY(read_header());
        QM_TRY(read_resources());
        const uint32_t section_size = QM_TRY(number<uint32_t>());
        const int64_t merged_image = in_.tell() + section_size;
        if (section_size != 0) QM_TRY(read_layers(merged_image));
        if (!file_.selected.is_layer) QM_TRY(select_merged_image(merged_image));
        return std::move(file_);
    }

private:
    template <std::integral T>
    Result<T> number() {
        return read_number<T>(in_, QM_ERR_FILE_READ);
    }

    void report_since(int64_t start, uint32_t tag) {
        if (reports_tags_) report_bytes_since(frame_.io, in_, start, tag);
    }

    Status read_header() {
        psd_header& header = file_.header;
        QM_TRY(header_fields.read(in_, header, QM_ERR_FILE_READ));
        if (reports_tags_) header_fields.report(frame_.io, header);

        const int64_t start = in_.tell();
        if (header.mode_data_size > in_.remaining()) return fail(QM_ERR_FILE_READ, header.mode_data_size);
        if (header.mode == indexed) {
            file_.color_table = parse_color_table(
                in_.peek(std::min<size_t>(header.mode_data_size, max_indexed_colors * sizeof(color))));
        }
        in_.skip(header.mode_data_size);
        report_since(start, QM_TAG_PSD_MODE_DATA);
        return {};
    }

    Status read_resources() {
        const uint32_t size = QM_TRY(number<uint32_t>());
        const int64_t end = in_.tell() + size;
        for (int64_t start = in_.tell(); start < end && in_.read<uint32_t>() == block_signature; start = in_.tell()) {
            QM_TRY(read_resource());
            report_since(start, QM_TAG_PSD_RESOURCE);
        }
        return seek_within(in_, end);
    }

    /// Its name, with the length byte, and its data are padded to even sizes.
    Status read_resource() {
        const uint16_t id = QM_TRY(number<uint16_t>());
        in_.skip(QM_TRY(number<uint8_t>()) | 1);
        const uint32_t size = QM_TRY(number<uint32_t>());
        const int64_t data = in_.tell();
        if (id == resolution_resource && size == resolution_fields.size()) {
            resolution_block block;
            QM_TRY(resolution_fields.read(in_, block, QM_ERR_FILE_READ));
            file_.resolution = resolution_of(block);
        } else if (id == thumbnail_resource && size > thumbnail_header_size) {
            if (in_.remaining() < thumbnail_header_size) return fail(QM_ERR_FILE_READ, thumbnail_header_size);
            file_.thumbnail = {QM_TRY(number<uint32_t>()), data + thumbnail_header_size};
        }
        return seek_within(in_, data + size + size % 2);
    }

    Status read_layers(int64_t section_end) {
        const uint32_t size = QM_TRY(number<uint32_t>());
        if (size == 0) return {};
        const int64_t end = in_.tell() + size;
        // A negative count tells what the merged image's first alpha channel is for.
        file_.layer_count = std::abs(QM_TRY(number<int16_t>()));

        const layer_choice choice{std::max(frame_.page, 2) - 1, frame_.options<PSD_options>().read_layer_mask != 0};
        if (frame_.page == 1 || choice.number > file_.layer_count) return {};
        file_.selected = QM_TRY(psd_layers_read(frame_.io, in_, file_, choice, reports_tags_));

        in_.seek(std::max(end, in_.tell()));
        const uint32_t mask_size = QM_TRY(number<uint32_t>());
        const int64_t global_mask = in_.tell();
        if (global_mask + mask_size > section_end) return {};
        in_.skip(mask_size);
        report_since(global_mask, QM_TAG_PSD_GLOBAL_MASK);
        return {};
    }

    Status select_merged_image(int64_t position) {
        QM_TRY(seek_within(in_, position));
        const uint16_t compression = QM_TRY(number<uint16_t>());
        const psd_header& header = file_.header;
        file_.selected = {
            .mode = header.mode, .width = header.width, .height = header.height, .compression = compression};
        file_.merged_rows = in_.tell();
        return {};
    }

    filter_frame& frame_;
    buffered_reader in_;
    bool reports_tags_;
    document file_;
};

}  // namespace

Result<document> PSD_file_parse(filter_frame& frame, bool reports_tags) { return parser(frame, reports_tags).parse(); }

Status locate_merged_channels(IO_descriptor& io, document& file) {
    page& merged = file.selected;
    const bool is_coded = merged.compression == packbits;
    const int32_t count = std::max<int32_t>(file.header.channels, 1);
    const int32_t colors = merged.mode == CMYK ? 4 : 3;
    const auto plane_size =
        static_cast<int64_t>(pixel_bytes(merged.width, merged.mode == bitonal ? 1 : 8) * merged.height);
    const int64_t table_size = is_coded ? int64_t{count} * merged.height * int64_t{sizeof(uint16_t)} : 0;

    IO_seek_to_read(io, file.merged_rows);
    buffered_reader table(io, std::endian::big);
    if (table_size > table.remaining()) return fail(QM_ERR_TIFF_DATA_READ, table_size);
    int64_t rows = file.merged_rows + table_size;
    for (int16_t index = 0; index < count && index <= colors; ++index) {
        stored_channel next{index == colors ? int16_t{transparency} : index, merged.compression, table.tell(), rows};
        if (is_coded) {
            for (int32_t y = 0; y < merged.height; ++y) next.size += table.read<uint16_t>();
        } else {
            next.size = plane_size;
        }
        merged.channels.push_back(next);
        rows = std::min(rows + next.size, table.size());
    }
    return {};
}

}  // namespace qm::psd
