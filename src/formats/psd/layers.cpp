#include <string>

#include "core/arithmetic.hpp"
#include "formats/psd/document.hpp"

namespace qm::psd {
namespace {

/// Top, left, bottom and right.
struct bounds {
    std::array<int32_t, 4> edges{};

    int32_t width() const { return saturated<int32_t>(int64_t{edges[3]} - edges[1]); }
    int32_t height() const { return saturated<int32_t>(int64_t{edges[2]} - edges[0]); }
};

struct layer_mask : bounds {
    uint8_t default_color = 0;
    uint8_t flags = 0;
};

struct channel_entry {
    int16_t id = 0;
    uint32_t size = 0;  ///< with its compression word
};

struct PSD_layer_record : bounds {
    int32_t number = 0;
    uint16_t channel_count = 0;
    std::vector<channel_entry> channels;
    std::array<char, 4> blend_mode{};
    uint8_t opacity = 0, clipping = 0, flags = 0;
    uint32_t extra_size = 0, mask_size = 0;
    std::optional<layer_mask> mask;
    std::string name;
    bool has_blocks = false;
};

constexpr field_table leading_fields{field{&bounds::edges}, field{&PSD_layer_record::channel_count}};
constexpr field_table channel_fields{field{&channel_entry::id}, field{&channel_entry::size}};
constexpr field_table blend_fields{
    filler{4},
    field{&PSD_layer_record::blend_mode},
    field{&PSD_layer_record::opacity},
    field{&PSD_layer_record::clipping},
    field{&PSD_layer_record::flags},
    filler{1},
    field{&PSD_layer_record::extra_size},
    field{&PSD_layer_record::mask_size},
};
constexpr field_table mask_fields{field{&bounds::edges}, field{&layer_mask::default_color}, field{&layer_mask::flags},
                                  filler{2}};

/// The value is the layer's number in a byte, and then the others without gaps.
void report_packed(IO_descriptor& io, uint32_t tag, const PSD_layer_record& layer, const auto&... values) {
    std::array<uint8_t, 1 + (sizeof values + ...)> packed{static_cast<uint8_t>(layer.number)};
    uint8_t* out = packed.data() + 1;
    (std::memcpy(std::exchange(out, out + sizeof values), &values, sizeof values), ...);
    IO_tag_set(io, tag, QM_TAG_BYTES, packed);
}

void report_layer(IO_descriptor& io, const PSD_layer_record& layer) {
    const auto [top, left, bottom, right] = layer.edges;
    const std::array place{layer.number, top, bottom, left, right};
    IO_tag_set(io, QM_TAG_PSD_LAYER_BOUNDS, QM_TAG_LONGS, raw_bytes(std::span(place)));
    report_packed(io, QM_TAG_PSD_LAYER_CHANNEL_COUNT, layer, layer.channel_count);
    report_packed(io, QM_TAG_PSD_LAYER_BLEND_MODE, layer, layer.blend_mode);
    report_packed(io, QM_TAG_PSD_LAYER_OPACITY, layer, layer.opacity);
    report_packed(io, QM_TAG_PSD_LAYER_CLIPPING, layer, layer.clipping);
    report_packed(io, QM_TAG_PSD_LAYER_FLAGS, layer, layer.flags);
    if (const auto& mask = layer.mask) {
        report_packed(io, QM_TAG_PSD_LAYER_MASK, layer, mask->edges, mask->default_color, mask->flags);
    }
    if (!layer.name.empty()) {
        constexpr size_t room_for_number = 10;
        std::string text = std::to_string(layer.number) + ' ' + layer.name;
        text.resize(layer.name.size() + room_for_number);
        IO_tag_set(io, QM_TAG_PSD_LAYER_NAME, QM_TAG_ASCII, text_bytes(text));
    }
}

Status skip_blending_ranges(buffered_reader& in) {
    constexpr uint32_t composite_size = 8;
    const uint32_t size = QM_TRY(read_number<uint32_t>(in, QM_ERR_TIFF_SEEK));
    if (size > in.remaining()) return fail(in.remaining() < composite_size ? QM_ERR_TIFF_SEEK : QM_ERR_FILE_READ, size);
    in.skip(size);
    return {};
}

/// With its length byte it is padded to a multiple of 4.
Result<std::string> read_name(buffered_reader& in) {
    const uint8_t length = QM_TRY(read_number<uint8_t>(in, QM_ERR_FILE_READ));
    const const_bytes letters = in.take(length);
    if (letters.size() < length) return fail(QM_ERR_FILE_READ, length);
    std::string name(letters.begin(), letters.end());
    in.skip(3 - length % 4);
    return name;
}

/// Each has a signature, a key, a size and its data. Tells whether there were any.
Result<bool> skip_blocks(buffered_reader& in, int64_t end) {
    constexpr int64_t least_for_first = 12, least_for_another = 16;
    if (end - in.tell() < least_for_first) return false;
    do {
        const uint32_t signature = QM_TRY(read_number<uint32_t>(in, QM_ERR_FILE_READ));
        if (signature != block_signature) return fail(QM_ERR_HEADER_INVALID, signature, block_signature);
        in.skip(sizeof(uint32_t));
        const uint32_t size = QM_TRY(read_number<uint32_t>(in, QM_ERR_FILE_READ));
        QM_TRY(seek_within(in, in.tell() + size));
    } while (end - in.tell() >= least_for_another);
    return true;
}

Result<PSD_layer_record> PSD_layer_record_read(IO_descriptor& io, buffered_reader& in, int32_t number) {
    PSD_layer_record layer;
    layer.number = number;
    QM_TRY(leading_fields.read(in, layer, QM_ERR_FILE_READ));
    for (uint16_t index = 0; index < layer.channel_count; ++index) {
        channel_entry& entry = layer.channels.emplace_back();
        QM_TRY(channel_fields.read(in, entry, QM_ERR_FILE_READ));
        report_packed(io, QM_TAG_PSD_LAYER_CHANNEL, layer, static_cast<uint8_t>(index), entry.id, entry.size);
    }

    QM_TRY(blend_fields.read(in, layer, QM_ERR_FILE_READ));
    const int64_t mask_start = in.tell();
    const int64_t end = mask_start - int64_t{sizeof layer.mask_size} + layer.extra_size;
    if (layer.mask_size != 0) {
        QM_TRY(mask_fields.read(in, layer.mask.emplace(layer_mask{}), QM_ERR_FILE_READ));
        QM_TRY(seek_within(in, std::max(in.tell(), mask_start + layer.mask_size)));
    }
    QM_TRY(skip_blending_ranges(in));
    layer.name = QM_TRY(read_name(in));
    layer.has_blocks = QM_TRY(skip_blocks(in, end));
    QM_TRY(seek_within(in, end));
    return layer;
}

/// Finds the channels of a layer, which begin at the reader's position.
Result<std::vector<stored_channel>> locate_channels(buffered_reader& in, const PSD_layer_record& layer) {
    std::vector<stored_channel> channels;
    for (const auto& [id, size] : layer.channels) {
        const int64_t end = in.tell() + size;
        const uint16_t compression = QM_TRY(read_number<uint16_t>(in, QM_ERR_TIFF_SEEK));
        const bounds& area = id == user_mask && layer.mask ? static_cast<const bounds&>(*layer.mask) : layer;
        const int64_t table_size = compression == packbits ? area.height() * int64_t{sizeof(uint16_t)} : 0;
        // The size is only a bound for reading, so the area can stand in for a missing one.
        int64_t rows_size = size - table_size;
        if (rows_size < 1 && layer.has_blocks) rows_size = int64_t{area.width()} * area.height();
        channels.push_back({id, compression, in.tell(), in.tell() + table_size, std::max<int64_t>(rows_size, 0)});
        QM_TRY(seek_within(in, end));
    }
    return channels;
}

page page_of(const PSD_layer_record& layer, std::vector<stored_channel> channels, uint16_t mode, bool prefers_mask) {
    page found{true, mode, layer.width(), layer.height(), raw, std::move(channels)};
    const stored_channel* mask = found.find(user_mask);
    if (prefers_mask && mask && layer.mask && layer.mask->width() > 0 && layer.mask->height() > 0) {
        stored_channel only = *mask;
        only.id = 0;
        return {true, gray, layer.mask->width(), layer.mask->height(), only.compression, {only}, true};
    }
    if (const stored_channel* first = found.find(0)) found.compression = first->compression;
    return found;
}

}  // namespace

Result<page> psd_layers_read(IO_descriptor& io, buffered_reader& in, const document& file, layer_choice choice,
                             bool reports_tags) {
    IO_tag_word_set(io, QM_TAG_PSD_LAYER_COUNT, static_cast<uint16_t>(file.layer_count));
    PSD_layer_record chosen;
    int64_t size_before = 0, size_after = 0;
    for (int32_t number = 1; number <= file.layer_count; ++number) {
        const int64_t start = in.tell();
        PSD_layer_record layer = QM_TRY(PSD_layer_record_read(io, in, number));
        if (reports_tags) report_bytes_since(io, in, start, QM_TAG_PSD_LAYER_RECORD);
        if (IO_tag_set_exists(io)) report_layer(io, layer);
        if (number == choice.number) {
            chosen = std::move(layer);
        } else {
            for (const channel_entry& entry : layer.channels)
                (number < choice.number ? size_before : size_after) += entry.size;
        }
    }

    QM_TRY(seek_within(in, in.tell() + size_before));
    auto channels = QM_TRY(locate_channels(in, chosen));
    QM_TRY(seek_within(in, in.tell() + size_after));
    return page_of(chosen, std::move(channels), file.header.mode, choice.prefers_mask);
}

}  // namespace qm::psd
