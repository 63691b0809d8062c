// Between a colour image and one grey image per channel, and between RGB and CMYK storage.
#include <vector>

#include "image/lifecycle.hpp"
#include "process/access/depths.hpp"
#include "process/access/segments.hpp"
#include "process/colour/models.hpp"
#include "quillmark/tone.h"

namespace qm {
namespace {

// Splits a colour image into 8-bit grey channel images, joins such images again, and converts a
// bitmap between 24-bit RGB and 32-bit CMYK. The three jobs meet in a table of colour spaces,
// whose entries turn an RGB colour into up to four channel values and back. Pixels are read into
// that common form and written from it, so the loops need not know the space. Results are built in
// full before an old image is deleted, a bitmap replaced or a new handle given out.
constexpr size_t most_channels = 4;

/// One pixel in any colour space. Channels that the space lacks are 0.
using channel_values = std::array<uint8_t, most_channels>;

// The channel count also tells how many of the caller's four handles are used. Luminance has a
// null to_RGB, as a grey value cannot give the colour back, so code that writes colour must not be
// reached with that space.
struct color_model {
    size_t channel_count;
    channel_values (*from_RGB)(color);
    color (*to_RGB)(channel_values);
};

// The conversions are template arguments rather than captures, because only a lambda without
// captures turns into the plain function pointer that color_model holds. The fourth channel value
// is left out of the braces and so becomes 0.
template <model_pixel (*FromRGB)(color), color (*ToRGB)(model_pixel)>
constexpr color_model three_channels{3,
                                     [](color pixel) {
                                         const model_pixel model = FromRGB(pixel);
                                         return channel_values{model[0], model[1], model[2]};
                                     },
                                     [](channel_values values) { return ToRGB({values[0], values[1], values[2]}); }};

/// By QM_COLOR_SPACE_.
constexpr std::array<color_model, 10> color_models{{
    {3, [](color pixel) { return channel_values{pixel.red, pixel.green, pixel.blue}; },
     [](channel_values values) { return color{values[2], values[1], values[0]}; }},
    {1, [](color pixel) { return channel_values{color_luminance_get(pixel)}; }, nullptr},
    three_channels<color_RGB_to_HSI, color_HSI_to_RGB>,
    three_channels<color_RGB_to_HLS, color_HLS_to_RGB>,
    three_channels<color_RGB_to_Lab, color_Lab_to_RGB>,
    three_channels<color_RGB_to_YIQ, color_YIQ_to_RGB>,
    three_channels<color_RGB_to_CMY, color_CMY_to_RGB>,
    {4, color_RGB_to_CMYK, color_CMYK_to_RGB},
    three_channels<color_RGB_to_YCrCb, color_YCrCb_to_RGB>,
    three_channels<color_RGB_to_YCbCr, color_YCbCr_to_RGB>,
}};

Result<color_model> find_color_model(uint32_t id) {
    // The id is used directly as an index, so the table must keep the order of the constants. As
    // the id is unsigned, a negative number from a caller arrives as a huge one and is refused
    // here too.
    if (id >= color_models.size()) return fail(QM_ERR_COLOR_SPACE, id);
    return color_models[id];
}

/// The pixel at column x of a 24-bit or CMYK row, in a colour space. CMYK stays exactly as it is stored.
channel_values read_pixel(const bitmap_view& pixels, const uint8_t* row, size_t x, const color_model& space) {
    if (pixels.bits() == 24) return space.from_RGB(reinterpret_cast<const color*>(row)[x]);
    const CMYK_pixel inks = reinterpret_cast<const CMYK_pixel*>(row)[x];
    // Four channels mark the CMYK space, the one entry with that count. Its inks are passed
    // through untouched, while any other space is reached by way of RGB.
    return space.channel_count == inks.size() ? inks : space.from_RGB(color_CMYK_to_RGB(inks));
}

void write_pixel(const bitmap_view& pixels, uint8_t* row, size_t x, const color_model& space, channel_values values) {
    if (pixels.bits() == 24) {
        reinterpret_cast<color*>(row)[x] = space.to_RGB(values);
    } else {
        // The mirror of read_pixel: CMYK values are stored as they are, and values of another
        // space, such as HSI, go through RGB to become inks.
        reinterpret_cast<CMYK_pixel*>(row)[x] =
            space.channel_count == values.size() ? values : color_RGB_to_CMYK(space.to_RGB(values));
    }
}

Result<owned_image> make_channel_image(const bitmap_view& source) {
    // The grey ramp makes each value its own grey level, and lets the channel pass the palette
    // check when it is later handed to the combining call.
    return make_image(QM_TRY(bitmap::create(DIB_init(source.width(), source.height(), 8), gray_ramp())));
}

std::array<bytes, most_channels> rows_of(std::span<const bitmap_view> channels, int32_t y) {
    // With fewer than four channels the remaining spans stay empty, so callers must index by the
    // number of channels and not by the array size.
    std::array<bytes, most_channels> rows;
    std::ranges::transform(channels, rows.begin(), [&](const bitmap_view& channel) { return channel.row(y); });
    return rows;
}

void separate_pixels(const bitmap_view& source, const color_model& space, std::span<const bitmap_view> channels) {
    for (int32_t y = 0; y < source.height(); ++y) {
        const uint8_t* row = source.row(y).data();
        const auto channel_rows = rows_of(channels, y);
        for (int32_t x = 0; x < source.width(); ++x) {
            const channel_values values = read_pixel(source, row, x, space);
            // Bounded by the images at hand, so the zeros that fill up a space with fewer channels
            // are not written anywhere.
            for (size_t c = 0; c < channels.size(); ++c) channel_rows[c][x] = values[c];
        }
    }
}

void combine_pixels(std::span<const bitmap_view> channels, const color_model& space, const bitmap_view& target) {
    for (int32_t y = 0; y < target.height(); ++y) {
        uint8_t* row = target.row(y).data();
        const auto channel_rows = rows_of(channels, y);
        for (int32_t x = 0; x < target.width(); ++x) {
            // Cleared for each pixel, as a space of three channels fills three of the four values.
            channel_values values{};
            for (size_t c = 0; c < channels.size(); ++c) values[c] = channel_rows[c][x];
            write_pixel(target, row, x, space, values);
        }
    }
}

Status iQM_IP_color_separate(HQUIL handle, const std::array<HQUIL*, most_channels>& all_outputs, uint32_t space_id) {
    const color_model space = QM_TRY(find_color_model(space_id));
    const image_record* image = find_image(handle);
    if (!image) return fail(QM_ERR_HEADER_INVALID, handle);
    QM_TRY(require_depth(image->pixels, {24, 32}));

    // Outputs beyond the channel count are ignored and may be null: RGB uses the first three,
    // luminance just the first.
    const auto outputs = std::span(all_outputs).first(space.channel_count);
    // A loop of its own, so that a null among the outputs is found before any of the caller's
    // handles is changed.
    for (HQUIL* output : outputs) QM_TRY(require(output));
    // A handle that was deleted long ago must not be taken for a new channel at the same address.
    for (HQUIL* output : outputs) {
        if (!find_image(*output)) *output = nullptr;
    }

    // Each new image stays with its owner until the end, so when a later one cannot be created,
    // the earlier ones are freed on return.
    std::vector<owned_image> channels(outputs.size());
    std::vector<bitmap_view> views;
    for (owned_image& channel : channels) {
        channel = QM_TRY(make_channel_image(image->pixels));
        views.push_back(channel->pixels);
    }
    separate_pixels(image->pixels, space, views);

    // Only now, as one of them may be the source.
    for (size_t c = 0; c < outputs.size(); ++c) {
        // Looked up again at each turn, because two outputs may hold the same handle: the first
        // turn deletes that image and the second must not delete it again. The source may go here
        // as well, so `image` must not be used from this point on.
        if (image_record* previous = find_image(*outputs[c])) iQM_image_delete(*previous);
        *outputs[c] = channels[c].release()->handle();
    }
    return {};
}

Result<std::vector<bitmap_view>> checked_channels(std::span<const HQUIL> handles) {
    std::vector<bitmap_view> channels;
    for (HQUIL handle : handles) {
        const image_record* image = find_image(handle);
        if (!image) return fail(QM_ERR_POINTER, handle);
        // This reference is good for the current turn only, since the next emplace_back may move
        // the elements. The views do not own pixels, so the images must outlive them.
        const bitmap_view& pixels = channels.emplace_back(image->pixels);
        if (pixels.bits() != 8 || !is_gray_scale(pixels.palette()))
            return fail(QM_ERR_BIT_COUNT, handle, pixels.bits());
        // The first channel sets the size for the others and is simply compared with itself.
        if (pixels.width() != channels[0].width() || pixels.height() != channels[0].height())
            return fail(QM_ERR_SIZES_DIFFER);
    }
    return channels;
}

Status iQM_IP_color_combine(HQUIL* result, const std::array<HQUIL, most_channels>& handles, uint32_t space_id,
                            bool makes_CMYK) {
    const color_model space = QM_TRY(find_color_model(space_id));
    // Handles past the channel count are not looked at. Every space has at least one channel, so
    // the first element used below exists.
    const std::vector<bitmap_view> channels = QM_TRY(checked_channels(std::span(handles).first(space.channel_count)));
    QM_TRY(require(result));

    const bitmap_view& first = channels[0];
    owned_image combined;
    // Luminance has no way back to RGB, so its single channel is copied row by row into a new
    // 8-bit grey image, and makes_CMYK plays no part.
    if (space_id == QM_COLOR_SPACE_LUMINANCE) {
        combined = QM_TRY(make_channel_image(first));
        std::ranges::copy(first.rows(), combined->pixels.rows().begin());
    } else {
        combined = QM_TRY(makes_CMYK ? create_blank_image(first.width(), first.height(), 32, QM_STORAGE_CMYK)
                                     : create_blank_image(first.width(), first.height(), 24));
        combine_pixels(channels, space, combined->pixels);
    }
    *result = combined.release()->handle();
    return {};
}

/// A refused result space gives its error code; any other call gives the error count, as the other exports do.
int32_t iQM_IP_color_combine_ex(HQUIL* result, const std::array<HQUIL, most_channels>& handles, uint32_t space_id,
                                uint32_t result_space) {
    const bool makes_CMYK = result_space == QM_COLOR_SPACE_CMYK;
    if (!makes_CMYK && result_space != QM_COLOR_SPACE_RGB) return fail(QM_ERR_OPTION, space_id).code();
    if (makes_CMYK && settings.cmyk_level != QM_COLOR_LEVEL_STORED) return fail(QM_ERR_PLATFORM).code();
    return unframed([&] { return iQM_IP_color_combine(result, handles, space_id, makes_CMYK); });
}

Status iQM_IP_color_convert(HQUIL handle, uint32_t space_id) {
    image_record* image = find_image(handle);
    if (!image) return fail(QM_ERR_POINTER, handle, QM_COLOR_CONVERT_HANDLE);
    const bitmap_view& source = image->pixels;
    if (source.bits() < 24) return fail(QM_ERR_BIT_COUNT, source.bits(), QM_COLOR_CONVERT_REFUSED);
    // The depth of the source alone decides the direction; the requested space merely has to agree
    // with it. A 24-bit image can thus become CMYK, but asking for RGB again is refused.
    const bool makes_CMYK = source.bits() == 24;
    if (space_id != (makes_CMYK ? QM_COLOR_SPACE_CMYK : QM_COLOR_SPACE_RGB))
        return fail(QM_ERR_PLATFORM, 0, QM_COLOR_CONVERT_REFUSED);

    bitmap target = QM_TRY(
        image->new_bitmap(makes_CMYK ? source.header_for_depth(32, QM_STORAGE_CMYK) : source.header_for_depth(24)));
    // The target's own space is used for reading and writing alike. Towards CMYK, reading turns
    // RGB into inks and writing stores them unchanged; towards RGB, reading turns inks into red,
    // green and blue, and writing just puts them in storage order.
    const color_model& space = color_models[space_id];
    QM_TRY(for_each_row(source.height(), [&](int32_t y) {
        const uint8_t* source_row = source.row(y).data();
        uint8_t* target_row = target.row(y).data();
        for (int32_t x = 0; x < source.width(); ++x)
            write_pixel(target, target_row, x, space, read_pixel(source, source_row, x, space));
    }));
    // Done last, since `source` refers to the bitmap being replaced, and a pass that fails halfway
    // then leaves the image as it was.
    image->replace_bitmap(std::move(target));
    return {};
}

}  // namespace

QM_API int32_t QM_CALL QM_IP_color_separate(HQUIL image, HQUIL* channel1, HQUIL* channel2, HQUIL* channel3,
                                            HQUIL* channel4, uint32_t color_space) {
    return framed([&] { return iQM_IP_color_separate(image, {channel1, channel2, channel3, channel4}, color_space); });
}

QM_API int32_t QM_CALL QM_IP_color_combine(HQUIL* result, HQUIL channel1, HQUIL channel2, HQUIL channel3,
                                           HQUIL channel4, uint32_t color_space) {
    return framed([&] {
        return iQM_IP_color_combine(result, {channel1, channel2, channel3, channel4}, color_space,
                                    /*makes_CMYK=*/false);
    });
}

QM_API int32_t QM_CALL QM_IP_color_combine_ex(HQUIL* result, HQUIL channel1, HQUIL channel2, HQUIL channel3,
                                              HQUIL channel4, uint32_t color_space, uint32_t result_space) {
    // This export does not run inside framed, because its result may be an error code instead of a
    // count, so earlier errors are cleared here.
    iQM_error_clear();
    return iQM_IP_color_combine_ex(result, {channel1, channel2, channel3, channel4}, color_space, result_space);
}

QM_API int32_t QM_CALL QM_IP_color_convert(HQUIL image, uint32_t color_space) {
    return framed_code([&] { return iQM_IP_color_convert(image, color_space); });
}

}  // namespace qm
