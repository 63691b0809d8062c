#pragma once

#include <cstdint>

#include "core/status.hpp"
#include "image/header.hpp"

namespace qm {

static_assert(sizeof(QM_resolution) == 20);

inline constexpr double inches_per_meter = 39.37;
inline constexpr double meters_per_inch = 0.0254;

/// Both round to the nearest.
int32_t to_dots_per_inch(int32_t pixels_per_meter);
int32_t to_pixels_per_meter(int32_t dots_per_inch);

/// A resolution as it is read: a denominator of 0 stands for 1, so that a reader may always divide.
constexpr QM_resolution readable_resolution(QM_resolution resolution) {
    if (resolution.x_denominator == 0) resolution.x_denominator = 1;
    if (resolution.y_denominator == 0) resolution.y_denominator = 1;
    return resolution;
}

/// The two fields of a header as a resolution.
constexpr QM_resolution header_resolution(const bitmap_header& header, int32_t unit) {
    return {static_cast<uint32_t>(header.x_resolution), 1, static_cast<uint32_t>(header.y_resolution), 1, unit};
}

/// A header for a file's reader, with the file's resolution converted into the unit that the settings ask for, as the
/// image that is loaded gets it (200 dots per inch are 7874 pixels per metre). An unknown setting is pushed and leaves
/// the resolution 0.
bitmap_header DIB_init_resolution(int32_t width, int32_t height, int32_t bits, uint32_t storage,
                                  const QM_resolution& resolution);

class image_record;

/// Stores the resolution and, rounded, the header's fields. An unknown unit or setting changes nothing.
Status iQM_image_resolution_set(image_record& image, const QM_resolution& resolution);

}  // namespace qm
