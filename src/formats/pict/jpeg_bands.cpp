/*
 * Reads a PICT image stored as one or more JPEG streams. Bands that meet exactly are decoded one
 * after another into a single image as high as all of them; otherwise only the first band is read,
 * as a JPEG by itself. Both public functions ask is_stack, so the size reported and the rows
 * delivered follow the same choice.
 */
#include "formats/pict/jpeg_bands.hpp"

#include "core/controls.hpp"
#include "formats/jpeg/reader.hpp"

namespace qm::pict {
namespace {

int32_t bottom_of(const PCT_image_record& band) { return top_of(band.place.destination) + height_of(band.map.bounds); }

// Three bands of equal width with tops 0, 100 and 200 and heights of 100 are a stack. A gap, an
// overlap, an empty band or a single band makes it false.
bool is_stack(std::span<const PCT_image_record> bands) {
    const auto do_not_meet = [](const PCT_image_record& upper, const PCT_image_record& lower) {
        return bottom_of(upper) != top_of(lower.place.destination) ||
               std::min(height_of(upper.map.bounds), height_of(lower.map.bounds)) < 1 ||
               width_of(upper.map.bounds) != width_of(lower.map.bounds);
    };
    return bands.size() > 1 && std::ranges::adjacent_find(bands, do_not_meet) == bands.end();
}

}  // namespace

Result<page_info> describe_JPEG_bands(IO_descriptor& io, std::span<const PCT_image_record> bands) {
    IO_seek_to_read(io, bands.front().pixels);
    page_info image{QM_TRY(JPG_info_get(io, jpeg_option_block())), QM_COMPRESSION_JPEG};
    if (is_stack(bands)) {
        const bitmap_header first = image.header;
        image.header = DIB_init(first.width, bottom_of(bands.back()) - top_of(bands.front().place.destination),
                                first.bits, first.storage, first.x_resolution, first.y_resolution);
    }
    return image;
}

Status read_JPEG_bands(IO_descriptor& io, std::span<const PCT_image_record> bands) {
    const JPG_option_block options = jpeg_option_block();
    if (!is_stack(bands)) {
        IO_seek_to_read(io, bands.front().pixels);
        return JPG_read(io, options);
    }

    const page_info image = QM_TRY(describe_JPEG_bands(io, bands));
    QM_TRY(IO_DIB_create(io, image.header, image.colors()));
    jpeg::JPG_state state;
    jpeg::row_target target{.width = image.header.width, .bits = image.header.bits};
    for (const PCT_image_record& band : bands) {
        // row_count still holds the height of the band before, and first_row moves down by it as
        // the new height goes in.
        target.first_row += std::exchange(target.row_count, height_of(band.map.bounds));
        IO_seek_to_read(io, band.pixels);
        QM_TRY(JPG_rows_read(io, state, options, target));
    }
    IO_resolution_set(io, state.resolution);
    return {};
}

}  // namespace qm::pict
