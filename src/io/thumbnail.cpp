/*
 * Makes the reduced copy in one of two ways. When the rows come from an image of the library, that
 * image is reduced directly, or a cropped copy of it if only an area is saved. When they come from
 * a caller's callbacks, they are first gathered into a full-size image, which is then resized in
 * place and returned.
 */
#include "io/thumbnail.hpp"

#include "io/save_callbacks.hpp"
#include "process/geometry/crop.hpp"
#include "process/geometry/resize.hpp"

namespace qm {
namespace {

Result<owned_image> thumbnail_of(image_record& image, const std::optional<rect>& area, const resize_request& request) {
    if (!area) return iQM_IP_thumbnail_create(image, request);
    // The reduction takes a whole image, so the area is copied out first.
    const owned_image part = QM_TRY(make_image(QM_TRY(cropped_copy(image.pixels, *area))));
    return iQM_IP_thumbnail_create(*part, request);
}

Result<owned_image> image_from_callbacks(IO_descriptor& io) {
    const bitmap_info info = QM_TRY(IO_DIB_get(io));
    bitmap pixels =
        QM_TRY(bitmap::create(DIB_init(info.header.width, info.header.height, info.header.bits), info.colors()));
    for (int32_t y = 0; y < pixels.height(); ++y) QM_TRY(IO_raster_get(io, y, pixels.row(y)));
    return make_image(std::move(pixels));
}

}  // namespace

Result<owned_image> IO_thumbnail_create(IO_descriptor& io, int32_t width, int32_t height) {
    const resize_request request{.width = width, .height = height, .threshold = 0};
    if (const image_source* source = source_behind(io, layer::image)) {
        return thumbnail_of(*QM_TRY(require_image(source->image()->handle())), source->area(), request);
    }
    owned_image copy = QM_TRY(image_from_callbacks(io));
    QM_TRY(iQM_IP_resize(*copy, request));
    return copy;
}

}  // namespace qm
