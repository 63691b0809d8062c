// GEM raster images: scan lines of 1, 4 or 8 bit planes, each plane row coded as solid runs, pattern runs and bit
// strings, and a scan line may stand for several rows.
#include "formats/frame/bit_planes.hpp"
#include "formats/frame/built_in.hpp"
#include "formats/frame/conventions.hpp"
#include "formats/frame/fields.hpp"
#include "io/buffered.hpp"
#include "quillmark/tags.h"

namespace qm {
namespace {

struct gem_header {
    uint16_t version = 0;
    uint16_t header_words = 0;
    uint16_t planes = 0;
    uint16_t pattern_length = 0;
    uint16_t pixel_width = 0;   ///< in micrometres
    uint16_t pixel_height = 0;  ///< in micrometres
    uint16_t width = 0;
    uint16_t height = 0;
};

constexpr field_table header_fields{
    field{&gem_header::version, QM_TAG_GEM_VERSION},
    field{&gem_header::header_words, QM_TAG_GEM_HEADER_WORDS},
    field{&gem_header::planes, QM_TAG_GEM_PLANES},
    field{&gem_header::pattern_length, QM_TAG_GEM_PATTERN_LENGTH},
    field{&gem_header::pixel_width},
    field{&gem_header::pixel_height},
    field{&gem_header::width, QM_TAG_GEM_WIDTH},
    field{&gem_header::height, QM_TAG_GEM_HEIGHT},
};

constexpr uint16_t short_header_words = header_fields.size() / 2;
constexpr uint16_t long_header_words = short_header_words + 1;
/// The first value of the record that an empty bit string pushes.
constexpr int32_t empty_bit_string = 1;

constexpr palette_entry rgb(uint8_t red, uint8_t green, uint8_t blue) { return {blue, green, red, 0}; }

/// By the index, whose lowest bit is plane 0: white, the bright colours, two greys, the dark colours and black.
constexpr std::array<palette_entry, 16> sixteen_colors{
    rgb(255, 255, 255), rgb(255, 0, 0),     rgb(0, 255, 0),     rgb(255, 255, 0), rgb(0, 0, 255), rgb(255, 0, 255),
    rgb(0, 255, 255),   rgb(218, 218, 218), rgb(109, 109, 109), rgb(182, 0, 0),   rgb(0, 182, 0), rgb(182, 182, 0),
    rgb(0, 0, 182),     rgb(182, 0, 182),   rgb(0, 182, 182),   rgb(0, 0, 0),
};

bool GEM_detect(const_bytes start) {
    using namespace std::string_view_literals;
    return starts_with(start, "\0\1\0\x08"sv) || starts_with(start, "\0\1\0\x09"sv);
}

Result<gem_header> GEM_header_read(IO_descriptor& io) {
    gem_header header;
    QM_TRY(header_fields.read(io, std::endian::big, header));
    uint16_t words = short_header_words;
    if (header.header_words == long_header_words) {
        QM_TRY(read_number<uint16_t>(io, std::endian::big));
        ++words;
    }
    if (header.header_words != words) return fail(QM_ERR_HEADER_READ, words, 2 * words);
    header_fields.report(io, header);
    QM_TRY(require_depth(header.planes, {1, 4, 8}, QM_ERR_BIT_COUNT_UNSUPPORTED));
    return header;
}

palette_table palette_of(int32_t planes) {
    palette_table palette{};
    if (planes == 1) std::ranges::copy(white_and_black, palette.begin());
    if (planes == 4) std::ranges::copy(sixteen_colors, palette.begin());
    if (planes == 8) {
        for (int32_t i = 0; i < max_indexed_colors; ++i) palette[i] = gray_entry(255 - i);
    }
    return palette;
}

int32_t per_meter(uint16_t micrometers) { return micrometers != 0 ? 1'000'000 / micrometers : 0; }

page_info describe(const gem_header& header) {
    const bitmap_header bitmap = DIB_init(header.width, header.height, header.planes, QM_STORAGE_PLAIN,
                                          per_meter(header.pixel_width), per_meter(header.pixel_height));
    return {{bitmap, palette_of(header.planes)}, QM_COMPRESSION_NONE};
}

/// Decodes the codes of the scan lines one plane row at a time.
class gem_decoder {
public:
    gem_decoder(IO_descriptor& io, const gem_header& header)
        : in_(io, std::endian::big), pattern_length_(header.pattern_length) {}

    /// How many rows the next scan line stands for: 0x00, 0x00, 0xFF, n at its start makes it n.
    uint32_t repeat_count() {
        const const_bytes start = in_.peek(4);
        if (start.size() < 4 || start[0] != 0 || start[1] != 0 || start[2] != 0xFF) return 1;
        in_.skip(4);
        return std::max<uint32_t>(start[3], 1);
    }

    /// False when the data end before the plane row is full.
    bool plane_row(bytes plane) {
        size_t done = 0;
        while (done < plane.size()) {
            const uint8_t code = in_.read<uint8_t>();
            if (in_.overran()) return false;
            if (code == 0x80) {
                const uint8_t count = in_.read<uint8_t>();
                if (in_.overran()) return false;
                // An empty string is reported, but as a warning: it harms nothing, and an error would cost the
                // whole image.
                if (count == 0) warn(QM_ERR_INTERNAL, empty_bit_string);
                const const_bytes string = in_.peek(count);
                in_.skip(static_cast<int64_t>(string.size()));
                done += copy(string, plane.subspan(done));
                if (string.size() < count) return false;
            } else if (code != 0) {
                const size_t count = std::min<size_t>(code & 0x7F, plane.size() - done);
                std::fill_n(plane.begin() + static_cast<ptrdiff_t>(done), count, code & 0x80 ? 0xFF : 0x00);
                done += count;
            } else {
                const uint8_t count = in_.read<uint8_t>();
                if (in_.overran()) return false;
                if (count == 0) {  // a vertical replication belongs before a scan line: passed over here
                    in_.skip(1);
                    continue;
                }
                const const_bytes pattern = in_.peek(pattern_length_);
                in_.skip(static_cast<int64_t>(pattern.size()));
                if (pattern.size() < pattern_length_) return false;
                for (uint32_t i = 0; i < count && !pattern.empty(); ++i) done += copy(pattern, plane.subspan(done));
            }
        }
        return true;
    }

private:
    static size_t copy(const_bytes from, bytes to) {
        const size_t count = std::min(from.size(), to.size());
        std::copy_n(from.begin(), count, to.begin());
        return count;
    }

    buffered_reader in_;
    size_t pattern_length_;
};

Status GEM_rows_decode(IO_descriptor& io, const gem_header& header, const bitmap_header& bitmap) {
    auto plane = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(pixel_bytes(header.width, 1))));
    auto pixels = QM_TRY(buffer<uint8_t>::create(header.width));
    auto row = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(row_size(bitmap))));
    gem_decoder decoder(io, header);

    for (int32_t y = 0; y < bitmap.height;) {
        const uint32_t repeats = decoder.repeat_count();
        std::ranges::fill(pixels, 0);
        for (int32_t p = 0; p < header.planes; ++p) {
            std::ranges::fill(plane, 0);
            const bool is_whole = decoder.plane_row(plane);
            // Eight planes go from the highest bit down, as the grey ramp descends.
            merge_bit_plane(plane, header.planes == 8 ? 7 - p : p, pixels);
            if (!is_whole) {
                pack_index_row(pixels, header.planes, row);
                QM_TRY(IO_raster_set(io, y, row));
                warn_end_of_data(bitmap.height - y - 1);
                return {};
            }
        }
        pack_index_row(pixels, header.planes, row);
        for (uint32_t i = 0; i < repeats && y < bitmap.height; ++i) QM_TRY(IO_raster_set(io, y++, row));
    }
    return {};
}

Result<page_info> GEM_info_get(filter_frame& frame) {
    const auto header = GEM_header_read(frame.io);
    if (header.failed()) return fail(QM_ERR_HEADER_READ);
    return describe(header.value());
}

Status GEM_read(filter_frame& frame) {
    const gem_header header = QM_TRY(GEM_header_read(frame.io));
    const page_info image = describe(header);
    QM_TRY(IO_DIB_create(frame.io, image.header, image.colors()));
    return GEM_rows_decode(frame.io, header, image.header);
}

constexpr format_description description{.short_name = "GEM", .long_name = "GEM Raster", .pattern = "*.gem"};

}  // namespace

constinit const filter_functions GEM_filter{
    .detect = detect_slot<GEM_detect>,
    .info = info_slot<GEM_info_get>,
    .read = read_slot<GEM_read>,
    .query = query_slot<description>,
};

}  // namespace qm
