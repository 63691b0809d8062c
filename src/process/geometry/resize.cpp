// Resizing and thumbnails: which method takes which image, and what the hooks are told.
#include "process/geometry/resize.hpp"

#include "image/display_options.hpp"
#include "process/colour/promote.hpp"
#include "process/geometry/reshape.hpp"
#include "process/geometry/resize_kernels.hpp"

namespace qm {
namespace {

Status check_size(const resize_request& request) {
    if (request.width < 1) return fail(QM_ERR_OUT_OF_LIMITS, request.width);
    if (request.height < 1) return fail(QM_ERR_OUT_OF_LIMITS, request.height);
    return {};
}

/// Only the methods that copy pixels can work on the indices of a colour palette.
Status check_request(const bitmap_view& source, const resize_request& request) {
    // The size goes first because it applies to the copying methods too, which skip the depth
    // checks below.
    QM_TRY(check_size(request));
    const uint32_t method = request.method;
    if (method == QM_RESIZE_REPLICATE || method == QM_RESIZE_NEAREST || method == QM_RESIZE_BACKGROUND) return {};
    if (source.bits() == 4) return fail(QM_ERR_BIT_COUNT_UNSUPPORTED, source.bits(), method);
    // Averaging indices gives a sensible shade only if the palette is a grey scale. An unknown
    // method can pass here and is refused later by the default case of the dispatch.
    if (source.bits() == 8 && !is_gray_scale(source.palette())) return fail(QM_ERR_NOT_GRAY, source.bits(), method);
    return {};
}

Status require_bitonal(const bitmap_view& source) {
    return source.bits() == 1 ? Status() : fail(QM_ERR_BIT_COUNT_UNSUPPORTED, source.bits(), QM_RESIZE_TO_GRAY);
}

// Both comparisons are strict: 100 by 100 to 50 by 100 does not count as a shrink.
bool shrinks_both_ways(const bitmap_view& source, const resize_request& request) {
    return request.width < source.width() && request.height < source.height();
}

// Works on a packed copy and encodes the mean as runs again. Only the size of the given result is
// used; its bitmap is replaced at the very end, so a failure on the way leaves it as it was.
Status average4_of_runs(const bitmap& source, bitmap& result) {
    const bitmap unpacked = QM_TRY(source.packed_copy());
    bitmap averaged = QM_TRY(unpacked.blank_copy(result.width(), result.height()));
    QM_TRY(resize_DIB_average4(unpacked, averaged, false));
    result = QM_TRY(averaged.runs_copy());
    return {};
}

// For sources held as run lists, which are bitonal, hence the depth of 1 for the background.
// Bicubic has no case here and ends in the default.
Status resize_runs_dispatch(const bitmap& source, bitmap& result, const resize_request& request) {
    switch (request.method) {
        case QM_RESIZE_REPLICATE: return resize_runs_replicate(source, result);
        case QM_RESIZE_AVERAGE_4: return average4_of_runs(source, result);
        case QM_RESIZE_AREA_AVERAGE: return resize_area_average(source, result, false);
        case QM_RESIZE_NEAREST: return resize_runs_nearest(source, result);
        case QM_RESIZE_BACKGROUND:
            return resize_runs_background(source, result, background_value(request.background, 1));
        case QM_RESIZE_THRESHOLD_BLACK: return resize_runs_threshold_black(source, result, request.threshold);
        case QM_RESIZE_THRESHOLD_WHITE: return resize_runs_threshold_white(source, result, request.threshold);
        default: return fail(QM_ERR_OUT_OF_LIMITS, request.method);
    }
}

// For packed sources. Which depths a method takes is decided partly here and partly in the kernel
// it calls.
Status resize_DIB_dispatch(const bitmap& source, bitmap& result, const resize_request& request, bool is_signed) {
    switch (request.method) {
        case QM_RESIZE_REPLICATE: return resize_DIB_replicate(source, result);
        case QM_RESIZE_AVERAGE_4: return resize_DIB_average4(source, result, is_signed);
        case QM_RESIZE_AREA_AVERAGE: return resize_area_average(source, result, is_signed);
        case QM_RESIZE_NEAREST:
            if (source.bits() == 16) return fail(QM_ERR_BIT_COUNT_UNSUPPORTED, source.bits());
            // Packed bitonal images share the kernel of the run lists; the other depths left at
            // this point go to the packed one.
            return source.bits() == 1 ? resize_runs_nearest(source, result) : resize_DIB_nearest(source, result);
        case QM_RESIZE_BACKGROUND:
            resize_DIB_background(source, result, background_value(request.background, source.bits()));
            return {};
        case QM_RESIZE_THRESHOLD_BLACK:
            QM_TRY(require_bitonal(source));
            return resize_runs_threshold_black(source, result, request.threshold);
        // The kernel does its own checks: both images need at least 4 pixels a side, and the
        // source must be 8-bit, or 24-bit and not all grey.
        case QM_RESIZE_BICUBIC: return resize_bicubic(source, result);
        default: return fail(QM_ERR_OUT_OF_LIMITS, request.method);
    }
}

Status require_pixels(const bitmap_view& source) {
    return source.is_empty() ? fail(QM_ERR_DIMENSIONS, source.height(), source.width()) : Status();
}

/// By any method that keeps the depth.
Result<bitmap> resized_copy(const image_record& image, const resize_request& request) {
    const bitmap& source = image.pixels;
    // The background method alone may start from an image without pixels.
    if (request.method != QM_RESIZE_BACKGROUND) QM_TRY(require_pixels(source));
    bitmap result = QM_TRY(reshaped_bitmap(source, request.width, request.height));
    // The choice depends on how the source is held, not on its depth: a bitonal image can take
    // either way.
    QM_TRY(source.has_runs() ? resize_runs_dispatch(source, result, request)
                             : resize_DIB_dispatch(source, result, request, image.is_signed != 0));
    QM_TRY(result.compact_runs());
    return result;
}

// The size and depth tests repeat those of resize_to_gray(), but make_thumbnail() comes here
// without them. A thumbnail that does not shrink in both directions therefore fails with
// QM_ERR_NOT_ALLOWED.
Result<bitmap> shrunk_to_gray(const image_record& image, const resize_request& request) {
    const bitmap& source = image.pixels;
    if (!shrinks_both_ways(source, request)) return fail(QM_ERR_NOT_ALLOWED);
    QM_TRY(require_bitonal(source));

    const bitmap_header& header = *source.block();
    // The depth goes from 1 to 8 bits, so the header is built afresh with a grey palette, and only
    // the resolution is taken from the source.
    bitmap result = QM_TRY(bitmap::create(
        DIB_init(request.width, request.height, 8, QM_STORAGE_PLAIN, header.x_resolution, header.y_resolution),
        gray_ramp()));
    QM_TRY(resize_runs_to_gray(source, result, request.threshold));
    return result;
}

// The area average of a bitonal image is bitonal again, so the grey copy is made from pixels
// already decided as 0 or 1. The request's threshold is dropped because that method does not read
// one.
Result<bitmap> enlarged_to_gray(const image_record& image, const resize_request& request) {
    return gray_copy(QM_TRY(resized_copy(image, {request.width, request.height, QM_RESIZE_AREA_AVERAGE})));
}

using bitmap_maker = Result<bitmap> (*)(const image_record&, const resize_request&);

/// The hooks hear of the end of a resize whether it succeeded or not.
Status commit_resize(image_record& image, const resize_request& request, bitmap_maker make) {
    // The lambda gives QM_TRY something to return from: a failure leaves the lambda, not
    // commit_resize(), and the notification below still goes out.
    const Status resized = [&]() -> Status {
        QM_TRY(image.require_unlocked());
        // The new bitmap is complete before it replaces the old one, so when make fails the image
        // keeps its pixels.
        image.replace_bitmap(QM_TRY(make(image, request)));
        return {};
    }();
    image.notify(QM_CHANGE_RESIZED);
    return resized;
}

// The announcement precedes the check, so hooks also hear of a request that is then refused, and
// in that case no QM_CHANGE_RESIZED follows.
Status iQM_IP_resize_bkgrnd(image_record& image, const resize_request& request) {
    image.notify(QM_CHANGE_WILL_RESIZE);
    QM_TRY(check_request(image.pixels, request));
    return commit_resize(image, request, resized_copy);
}

// Here the checks come before the announcement. A shrink in both directions has several source
// pixels to derive a grey level from; any other size, even if one side shrinks, takes the area
// average.
Status resize_to_gray(image_record& image, const resize_request& request) {
    QM_TRY(check_size(request));
    QM_TRY(require_bitonal(image.pixels));
    image.notify(QM_CHANGE_WILL_RESIZE);
    if (shrinks_both_ways(image.pixels, request)) return commit_resize(image, request, shrunk_to_gray);

    QM_TRY(commit_resize(image, request, enlarged_to_gray));
    // Reached only after success, so hooks get QM_CHANGE_RESIZED first and this second.
    image.notify(QM_CHANGE_MADE_GRAY);
    return {};
}

/// For a request that passed check_request().
Result<owned_image> make_thumbnail(image_record& source, const resize_request& request) {
    const bitmap_maker make = request.method == QM_RESIZE_TO_GRAY ? shrunk_to_gray : resized_copy;
    // Pixels come before the image record, so a failed resize allocates no image.
    bitmap pixels = QM_TRY(make(source, request));
    owned_image thumbnail = QM_TRY(allocate_image(mem_unique_tag_get()));
    thumbnail->replace_bitmap(std::move(pixels));
    thumbnail->initialize();
    // Set after initialize(), so that the source's value is the one that stays.
    thumbnail->is_signed = source.is_signed;
    // 16-bit grey pixels are shown through a table, so the thumbnail gets the source's. Fetching
    // it is the step that may change the source.
    if (source.pixels.storage() == QM_STORAGE_GRAY16) {
        QM_TRY(gray16_table_set(*thumbnail, QM_TRY(gray16_table_get(source)).data()));
    }
    return thumbnail;
}

/// The request is checked before the place for the thumbnail, which holds null until one is made.
Status write_new_thumbnail(image_record& image, const resize_request& request, HQUIL* thumbnail) {
    QM_TRY(check_request(image.pixels, request));
    if (!thumbnail) return fail(QM_ERR_NULL_ARGUMENT);
    *thumbnail = nullptr;
    *thumbnail = QM_TRY(make_thumbnail(image, request)).release()->handle();
    // release() has ended the local ownership, so the image outlives this call through the
    // caller's handle.
    return {};
}

/// Without a threshold of their own, grey thumbnails keep every level.
int32_t thumbnail_threshold(uint32_t method) { return method == QM_RESIZE_TO_GRAY ? 0 : middle_threshold; }

}  // namespace

// Grey output changes the depth and has checks of its own, so it is split off before the common
// path.
Status iQM_IP_resize(image_record& image, const resize_request& request) {
    return request.method == QM_RESIZE_TO_GRAY ? resize_to_gray(image, request) : iQM_IP_resize_bkgrnd(image, request);
}

// Unlike a resize, this sends no QM_CHANGE_WILL_RESIZE or QM_CHANGE_RESIZED, as the source keeps
// its pixels.
Result<owned_image> iQM_IP_thumbnail_create(image_record& source, const resize_request& request) {
    QM_TRY(check_request(source.pixels, request));
    return make_thumbnail(source, request);
}

// No background can be given here. QM_RESIZE_BACKGROUND then works with null, which
// background_value() turns into 1 for bitonal images.
QM_API int32_t QM_CALL QM_IP_resize_ex(HQUIL image, int32_t width, int32_t height, uint32_t method, uint32_t /*option*/,
                                       int32_t threshold) {
    return framed(image,
                  [&](image_record& record) { return iQM_IP_resize(record, {width, height, method, threshold}); });
}

// The threshold is 50 for grey output too, whereas QM_IP_thumbnail_create() uses 0 for it.
QM_API int32_t QM_CALL QM_IP_resize(HQUIL image, int32_t width, int32_t height, uint32_t method) {
    return framed(
        image, [&](image_record& record) { return iQM_IP_resize(record, {width, height, method, middle_threshold}); });
}

// Goes past iQM_IP_resize(), so QM_RESIZE_TO_GRAY is not routed to resize_to_gray() and finds no
// case in the dispatch.
QM_API int32_t QM_CALL QM_IP_resize_bkgrnd_ex(HQUIL image, int32_t width, int32_t height, uint32_t method,
                                              const void* background, uint32_t /*option*/, int32_t threshold) {
    return framed(image, [&](image_record& record) {
        return iQM_IP_resize_bkgrnd(record, {width, height, method, threshold, background});
    });
}

QM_API int32_t QM_CALL QM_IP_resize_bkgrnd(HQUIL image, int32_t width, int32_t height, uint32_t method,
                                           const void* background) {
    return framed(image, [&](image_record& record) {
        return iQM_IP_resize_bkgrnd(record, {width, height, method, middle_threshold, background});
    });
}

QM_API int32_t QM_CALL QM_IP_thumbnail_create_ex(HQUIL image, HQUIL* thumbnail, int32_t width, int32_t height,
                                                 uint32_t method, uint32_t /*option*/, int32_t threshold) {
    return framed(image, [&](image_record& record) {
        return write_new_thumbnail(record, {width, height, method, threshold}, thumbnail);
    });
}

// The threshold depends on the method: 0 for QM_RESIZE_TO_GRAY, otherwise 50.
QM_API int32_t QM_CALL QM_IP_thumbnail_create(HQUIL image, HQUIL* thumbnail, int32_t width, int32_t height,
                                              uint32_t method) {
    return framed(image, [&](image_record& record) {
        return write_new_thumbnail(record, {width, height, method, thumbnail_threshold(method)}, thumbnail);
    });
}

}  // namespace qm
