/*
 * Turns the stored rows of a picture's bands into image rows and hands them to io one at a time
 * from the top. PCT_raster_read makes one band_stacker, which allocates its buffers, then adds the
 * bands in order and at last fills up the image with empty rows. A stored row is unpacked, cut to
 * the columns that show and converted to the image's layout. The number of the next row links the
 * steps: it only goes up, so a band cannot change rows already delivered, and the bands have to
 * come sorted.
 */
#include "formats/pict/raster.hpp"

#include "codecs/packbits.hpp"
#include "formats/frame/channels.hpp"
#include "formats/frame/color_masks.hpp"
#include "image/bits.hpp"

namespace qm::pict {
namespace {

/// The bytes of a direct pixel that is not packed: alpha or padding, red, green and blue.
constexpr size_t whole_pixel_size = 4;

/// Which pixels of a band's rows are shown, and the column of the image where the first of them goes.
struct columns {
    size_t first, count, at;
};

/// A band lies at its destination's left, counted from the frame's; what falls outside the image is cut.
columns shown_columns(const PCT_image_record& band, int32_t frame_left, int32_t image_width) {
    // Say the bounds go from 0 to 100, the source from 10 to 60, and the destination starts at 20
    // in a frame that starts at 30. Then at is -10, so ten columns are cut, which leaves first 20,
    // count 40 and at 0.
    const int32_t stored = std::abs(width_of(band.map.bounds));
    int32_t first = std::clamp(left_of(band.place.source) - left_of(band.map.bounds), 0, stored);
    int32_t count = std::min(std::abs(width_of(band.place.source)), stored - first);
    int32_t at = left_of(band.place.destination) - frame_left;
    if (at < 0) {
        const int32_t cut = std::min(-at, count);
        first += cut;
        count -= cut;
        at = 0;
    }
    // A band right of the image makes image_width - at negative, which becomes a count of 0, and
    // at stops at the row's end so that offsets made from it stay in the row.
    count = std::clamp(std::min(count, image_width - at), 0, count);
    return {static_cast<size_t>(first), static_cast<size_t>(count), static_cast<size_t>(std::min(at, image_width))};
}

void convert_555(const_bytes pixels, columns shown, bytes row) {
    spread_pixels(shown.count, masks_555, row.data(),
                  [&](size_t x) { return load_be<uint16_t>(&pixels[(shown.first + x) * sizeof(uint16_t)]); });
}

void convert_interleaved(const_bytes pixels, size_t pixel_size, columns shown, bytes row, bytes alpha) {
    uint8_t* out = row.data();
    for (size_t x = 0; x < shown.count; ++x) {
        const const_bytes pixel = pixels.subspan((shown.first + x) * pixel_size, pixel_size);
        // Counted from the pixel's end, red, green and blue are the last three bytes with or
        // without a byte before them; reversed, they are in DIB order.
        out = std::reverse_copy(pixel.end() - sizeof(color), pixel.end(), out);
        if (!alpha.empty()) alpha[x] = pixel_size == whole_pixel_size ? pixel[0] : UINT8_MAX;
    }
}

void convert_planes(const_bytes planes, size_t plane_size, columns shown, bytes row, bytes alpha) {
    const auto plane = [&](size_t index) { return planes.subspan(index * plane_size + shown.first, shown.count); };
    // With alpha the planes are alpha, red, green and blue; without it red is plane 0.
    const size_t red = alpha.empty() ? 0 : 1;
    if (!alpha.empty()) std::ranges::copy(plane(0), alpha.begin());
    interleave_channels(plane(red), plane(red + 1), plane(red + 2), row);
}

class band_stacker {
public:
    band_stacker(IO_descriptor& io, const bitmap_header& header)
        : io_(io), in_(io, std::endian::big), header_(header) {}

    Status allocate(bool with_alpha) {
        QM_TRY(row_.resize(static_cast<int64_t>(row_size(header_))));
        return alpha_.resize(with_alpha ? static_cast<int64_t>(row_stride(header_.width, 8)) : 0);
    }

    /// Where it overlaps what is done already, or leaves the image, it is cut.
    Status add(const PCT_image_record& band, const edges& frame) {
        const pixel_map& map = band.map;
        const int32_t stored_rows = std::abs(height_of(map.bounds));
        const int32_t top = top_of(band.place.destination) - top_of(frame);
        // The image row where the band's first stored row would lie. With top 50 and a source
        // starting 10 rows into the bounds it is 40, and rows 40 to 49 are read but not shown.
        const int32_t first_stored = top - std::clamp(top_of(band.place.source) - top_of(map.bounds), 0, stored_rows);
        const int32_t height = std::min(height_of(band.place.destination), std::abs(height_of(band.place.source)));
        const int32_t end = std::min({top + height, first_stored + stored_rows, header_.height});
        QM_TRY(skip_to(top));
        if (next_row_ >= end) return {};

        const size_t width = std::abs(width_of(map.bounds));
        auto pixels =
            QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(std::max(width * whole_pixel_size, map.row_bytes()))));
        const columns shown = shown_columns(band, left_of(frame), header_.width);
        in_.seek(band.pixels);
        for (int32_t y = first_stored; y < end; ++y) {
            const auto stored = take_stored_row(in_, map);
            if (!stored) return fail(QM_ERR_FILE_READ);
            // Packed rows differ in length, so a hidden row still has to be taken to reach the
            // next.
            if (y < next_row_) continue;
            unpack(map, *stored, pixels);
            convert(map, pixels, shown);
            QM_TRY(deliver());
        }
        return {};
    }

    /// Delivers empty rows.
    Status skip_to(int32_t end) {
        while (next_row_ < std::min(end, header_.height)) QM_TRY(deliver());
        return {};
    }

private:
    static void unpack(const pixel_map& map, const_bytes stored, bytes pixels) {
        size_t filled = stored.size();
        if (map.is_packed()) {
            packbits_decoder decoder({.unit_size = map.pixel_size == 16 ? size_t{2} : size_t{1}});
            filled = decoder.decode_row(stored, pixels.first(map.row_bytes()));
        } else {
            std::ranges::copy(stored, pixels.begin());
        }
        // The buffer still holds the row before, and a short row must not show its remains.
        std::ranges::fill(pixels.subspan(filled), 0);
    }

    void convert(const pixel_map& map, const_bytes pixels, columns shown) {
        const size_t width = std::abs(width_of(map.bounds));
        if (map.is_indexed()) {
            bits_copy(row_, shown.at * map.pixel_size, pixels, shown.first * map.pixel_size,
                      shown.count * map.pixel_size);
            return;
        }
        const bytes row = bytes(row_).subspan(shown.at * sizeof(color));
        const bytes alpha = alpha_.empty() ? bytes() : bytes(alpha_).subspan(shown.at);
        // This test comes first because packed 16-bit rows are runs of whole pixels, not planes.
        if (map.pixel_size == 16) {
            convert_555(pixels, shown, row);
        } else if (map.is_packed()) {
            convert_planes(pixels, width, shown, row, alpha);
        } else {
            // Unpacked, 100 pixels of 24 bits in 300 row bytes have three bytes each; in 400 they
            // have four.
            const bool is_tight =
                map.lacks_pad_bytes() || (map.pixel_size == 24 && map.row_bytes() < width * whole_pixel_size);
            convert_interleaved(pixels, is_tight ? sizeof(color) : whole_pixel_size, shown, row, alpha);
        }
    }

    /// Leaves the buffers empty for the next row.
    Status deliver() {
        QM_TRY(IO_raster_set(io_, next_row_, row_));
        if (!alpha_.empty()) QM_TRY(IO_alpha_raster_set(io_, next_row_, alpha_));
        ++next_row_;
        std::ranges::fill(row_, 0);
        std::ranges::fill(alpha_, 0);
        return {};
    }

    IO_descriptor& io_;
    buffered_reader in_;
    bitmap_header header_;
    buffer<uint8_t> row_, alpha_;
    int32_t next_row_ = 0;
};

}  // namespace

Status PCT_raster_read(IO_descriptor& io, const bitmap_header& header, std::span<const PCT_image_record> bands,
                       const edges& frame) {
    band_stacker stacker(io, header);
    QM_TRY(stacker.allocate(has_alpha(bands.front().map)));
    for (const PCT_image_record& band : bands) QM_TRY(stacker.add(band, frame));
    // Rows below the last band still have to be delivered.
    return stacker.skip_to(header.height);
}

}  // namespace qm::pict
