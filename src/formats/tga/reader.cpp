/*
 * Recognizes TGA files and loads them into the frame's image, with an alpha image beside it on
 * request. Detection tries the closing signature first and then the header's fields. Info and load
 * share one header step, which checks the fields, finds resolution and palette, and gathers them
 * in a state together with the offset of the pixels. The load creates the images from that state,
 * seeks to the offset, because the header step leaves the stream elsewhere, and then decodes line
 * by line.
 */
#include "formats/frame/color_masks.hpp"
#include "formats/tga/layout.hpp"
#include "image/pixel_row.hpp"
#include "image/resolution.hpp"
#include "io/buffered.hpp"

namespace qm {
namespace {

struct TGA_state {
    tga_header file;
    page_info page;
    // Gives the meaning of stored alpha values. It stays a plain ramp unless the colour map has
    // 32-bit entries, whose fourth bytes then replace the ramp's values.
    palette_table alpha_palette = gray_ramp();
    QM_resolution resolution{};
    int64_t data_offset = 0;
};

/// What the file lacks of the fields is 0.
template <class Record, const auto& Fields>
Record read_at(const filter_frame& frame, int64_t offset) {
    frame.seek(offset);
    const header_bytes<Fields.size()> stored(frame.io);
    byte_reader in = stored.reader(std::endian::little);
    Record record;
    Fields.parse(in, record);
    return record;
}

bool ends_with_signature(const filter_frame& frame) {
    frame.seek(frame.size() - std::ssize(TGA_signature));
    const header_bytes<TGA_signature.size()> last(frame.io);
    // The comparison takes in the zero that ends the signature, so 18 bytes must match, and a file
    // that is cut short fails on is_whole().
    return last.is_whole() && std::ranges::equal(last.all(), raw_bytes(std::span(TGA_signature)));
}

QM_resolution read_resolution(const filter_frame& frame) {
    const int64_t footer_offset = frame.size() - static_cast<int64_t>(tga_footer_fields.size());
    const auto footer = read_at<tga_footer, tga_footer_fields>(frame, footer_offset);
    // The signature must be checked before the offset is used, since in a file without a footer
    // these bytes are pixels. An offset of 0 means that there is no extension area.
    if (footer.signature != TGA_signature || footer.extension_offset == 0) return assumed_resolution;

    const auto extension = read_at<tga_extension, tga_extension_fields>(frame, footer.extension_offset);
    if (extension.y_resolution == 0) return assumed_resolution;
    return per_inch(extension.x_resolution, extension.y_resolution);
}

bool is_color_depth(int32_t bits) { return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32; }

// Takes one entry of 1 to 4 bytes: one byte is a gray level, two are a 555 value, and three or
// four begin with blue, green and red. The fourth byte goes into the entry as it stands.
palette_entry map_entry(const_bytes stored) {
    if (stored.size() == 1) return gray_entry(stored[0]);
    if (stored.size() > 2) return {stored[0], stored[1], stored[2], stored.size() == 4 ? stored[3] : uint8_t{0}};
    const uint32_t value = load_le<uint16_t>(stored.data());
    return {bit_field(masks_555.blue)(value), bit_field(masks_555.green)(value), bit_field(masks_555.red)(value), 0};
}

/// Also finds where the pixels begin.
void read_palette(const filter_frame& frame, TGA_state& state) {
    const tga_header& file = state.file;
    const size_t entry_size = (file.map_bits + 7U) / 8;
    const size_t count = file.map_type ? file.map_length : 0;
    const auto map_offset = static_cast<int64_t>(tga_fields.size() + file.id_length);
    // The whole map is skipped, also where its entries go unused. With no id and 256 entries of 24
    // bits the pixels begin at 18 + 0 + 256 * 3 = 786.
    state.data_offset = map_offset + static_cast<int64_t>(count * entry_size);

    if (file.kind() == tga_gray) {
        state.page.palette = gray_ramp(state.page.header.bits);
    } else if (count == 0 || !is_color_depth(file.map_bits)) {
        state.page.palette = gray_ramp(std::min<int32_t>(file.depth, max_indexed_bits));
    } else {
        frame.seek(map_offset);
        buffered_reader in(frame.io, std::endian::little, sizeof(palette_table));
        // The map fills the palette from map_first on: a first index of 16 and a length of 16 set
        // entries 16 to 31. What would lie past the palette is dropped, and a map that ends early
        // leaves the remaining entries as they were.
        for (size_t i = file.map_first; i < std::min<size_t>(file.map_first + count, max_indexed_colors); ++i) {
            const const_bytes stored = in.take(entry_size);
            if (stored.empty()) break;
            state.page.palette[i] = map_entry(stored);
            if (file.map_bits == 32) state.alpha_palette[i] = gray_entry(stored[3]);
        }
    }
}

Result<TGA_state> TGA_header_read(filter_frame& frame) {
    TGA_state state;
    const tga_header& file = state.file = read_at<tga_header, tga_fields>(frame, 0);
    if (file.kind() < tga_color_mapped || file.kind() > tga_gray) return fail(QM_ERR_HEADER_INVALID, file.type);
    const bool is_indexed = file.depth >= 1 && file.depth <= max_indexed_bits;
    // Depths from 1 to 8 pass for the three kinds; anything deeper must be true colour of 15, 16,
    // 24 or 32 bits.
    if (!is_indexed && (file.kind() != tga_true_color || !is_color_depth(file.depth))) {
        return fail(QM_ERR_FORMAT_BIT_COUNT, file.depth);
    }
    if (file.width == 0 || file.height == 0) return fail(QM_ERR_HEADER_INVALID, file.width, file.height);

    state.resolution = read_resolution(frame);
    // Depths of 2 to 8 take a whole byte per pixel in the file and so become 8 bits, while 15, 16
    // and 32 become 24, their alpha going to a separate image.
    const int32_t bits = file.depth == 1 ? 1 : is_indexed ? 8 : 24;
    state.page.header = DIB_init_resolution(file.width, file.height, bits, QM_STORAGE_PLAIN, state.resolution);
    state.page.compression = file.is_coded() ? QM_COMPRESSION_RLE : QM_COMPRESSION_NONE;
    read_palette(frame, state);
    return state;
}

/// Packets may cross the ends of lines.
class packet_decoder {
public:
    packet_decoder(buffered_reader& in, size_t pixel_size) : in_(in), pixel_size_(pixel_size) {}

    /// False when the data end first.
    bool fill(bytes line) {
        while (!line.empty()) {
            if (bytes_left_ == 0 && !begin_packet()) return false;
            // A packet may be longer than what is left of the line. The rest stays in bytes_left_
            // for the next call, so one decoder has to serve the whole raster.
            const bytes part = line.first(std::min(bytes_left_, line.size()));
            if (is_run_) {
                repeat(part);
            } else if (in_.read(part) < part.size()) {
                return false;
            }
            bytes_left_ -= part.size();
            line = line.subspan(part.size());
        }
        return true;
    }

private:
    bool begin_packet() {
        const uint8_t code = in_.read<uint8_t>();
        if (in_.overran()) return false;
        is_run_ = code & tga_run_mark;
        // For example, 0x82 is a run of 0x82 % 128 + 1 = 3 pixels, which makes 9 bytes at 24 bits.
        // At depth 1 the unit is a byte of eight pixels.
        bytes_left_ = (code % tga_longest_packet + 1) * pixel_size_;
        return !is_run_ || in_.read(std::span(value_).first(pixel_size_)) == pixel_size_;
    }

    // The part begins on a pixel boundary and holds whole pixels, because both lines and packets
    // are multiples of the pixel size. A run that goes on in the next line can therefore start
    // again with the first byte of its value.
    void repeat(bytes part) const {
        with_depth(static_cast<int32_t>(8 * pixel_size_), [&]<int Bits>() {
            const uint32_t value = load_le<uint32_t>(value_.data());
            for (size_t x = 0; x < part.size() * 8 / Bits; ++x) pixel_row<Bits>(part).set(x, value);
        });
    }

    buffered_reader& in_;
    size_t pixel_size_;
    size_t bytes_left_ = 0;
    bool is_run_ = false;
    std::array<uint8_t, sizeof(uint32_t)> value_{};
};

// Reversing the line also turns round the bytes within the pixels, so these are reversed once
// more: 1 2 3 4 5 6 becomes 6 5 4 3 2 1 and then, with three bytes to a pixel, 4 5 6 1 2 3.
void mirror(bytes line, size_t pixel_size) {
    std::ranges::reverse(line);
    for (size_t at = 0; at < line.size(); at += pixel_size) std::ranges::reverse(line.subspan(at, pixel_size));
}

void build_row(const tga_header& file, const_bytes line, bytes row) {
    if (file.pixel_size() == 2) {
        spread_pixels(file.width, masks_555, row.data(), [&](size_t x) { return load_le<uint16_t>(&line[2 * x]); });
    } else if (file.pixel_size() == 4) {
        drop_fourth_bytes(line.data(), file.width, row.data());
    } else {
        std::ranges::copy(line, row.begin());
    }
}

void build_alpha_row(const tga_header& file, const_bytes line, int32_t bits, bytes row) {
    for (size_t x = 0; x < file.width; ++x) {
        // At 16 bits the alpha is the top bit of the second byte, at 32 bits the whole fourth
        // byte.
        const uint8_t alpha = file.depth == 16 ? line[2 * x + 1] >> 7 : line[4 * x + 3];
        if (bits == 1) {
            pixel_row<1>(row).set(x, alpha != 0);
        } else {
            row[x] = alpha;
        }
    }
}

/// 0 for no alpha image.
int32_t alpha_depth(const tga_header& file, const TGA_options& options) {
    if (!options.alpha || (file.depth != 16 && file.depth != 32)) return 0;
    // A 32-bit file gets one bit of alpha if its descriptor says so, and otherwise eight, even
    // where the descriptor gives 0.
    return file.depth == 16 || (file.descriptor & tga_alpha_bits) == 1 ? 1 : 8;
}

Status TGA_raster_read(IO_descriptor& io, const tga_header& file, const bitmap_header& header, int32_t alpha_bits) {
    auto line = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(file.line_size())));
    auto row = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(row_size(header))));
    auto alpha_row = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(row_stride(file.width, alpha_bits))));
    const row_order order = file.descriptor & tga_top_down ? row_order::top_down : row_order::bottom_up;

    buffered_reader in(io, std::endian::little);
    packet_decoder packets(in, file.pixel_size());
    for (int32_t index = 0; index < file.height; ++index) {
        if (!file.is_coded()) {
            if (in.read(line) < line.size()) return fail(QM_ERR_FILE_READ);
        } else if (!packets.fill(line)) {
            // Coded data that end early keep the rows already decoded: if they end at index 60 of
            // 100, the warning tells of 40 missing rows. Plain data that end early fail the load
            // instead.
            warn_end_of_data(file.height - index);
            break;
        }
        // This must come before the colour and alpha rows are built, as both are taken from the
        // mirrored line. At depth 1 the pixels share bytes, which a reversal of bytes would not
        // put in order.
        if (file.descriptor & tga_right_to_left && file.depth != 1) mirror(line, file.pixel_size());

        const int32_t y = row_at(index, file.height, order);
        build_row(file, line, row);
        QM_TRY(IO_raster_set(io, y, row));
        if (alpha_bits == 0) continue;
        build_alpha_row(file, line, alpha_bits, alpha_row);
        QM_TRY(IO_alpha_raster_set(io, y, alpha_row));
    }
    return {};
}

}  // namespace

bool TGA_detect(filter_frame& frame, const_bytes start) {
    if (ends_with_signature(frame)) return true;

    // A header that lacks the depth gives 0, which no type has.
    byte_reader in(start, std::endian::little);
    tga_header file;
    tga_fields.parse(in, file);
    // Without a signature the file has nothing but plausible fields to show, so the tests here are
    // stricter than those of the header step, which for instance also takes colour-mapped files of
    // 4 bits.
    switch (file.kind()) {
        case tga_color_mapped: return file.map_type == 1 && file.depth == 8;
        case tga_true_color:
            return is_color_depth(file.depth) &&
                   (file.map_type == 0 || (file.map_type == 1 && file.map_bits == file.depth));
        case tga_gray: return file.map_type == 0 && (file.depth == 1 || file.depth == 8);
        default: return false;
    }
}

Result<page_info> TGA_info_get(filter_frame& frame) { return QM_TRY(TGA_header_read(frame)).page; }

Status TGA_read(filter_frame& frame) {
    const TGA_state state = QM_TRY(TGA_header_read(frame));
    const tga_header& file = state.file;
    QM_TRY(IO_DIB_create(frame.io, state.page.header, state.page.colors()));
    IO_resolution_set(frame.io, state.resolution);

    const int32_t alpha_bits = alpha_depth(file, frame.options<TGA_options>());
    if (alpha_bits != 0) {
        QM_TRY(IO_alpha_create(
            frame.io, DIB_init_resolution(file.width, file.height, alpha_bits, QM_STORAGE_PLAIN, state.resolution),
            alpha_bits == 1 ? gray_ramp(1) : state.alpha_palette));
    }
    frame.seek(state.data_offset);
    return TGA_raster_read(frame.io, file, state.page.header, alpha_bits);
}

}  // namespace qm
