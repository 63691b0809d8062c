/*
 * Plans a JPEG frame from the options and the image, writes the segments that precede the scans,
 * and passes the frame to the progressive, lossless or baseline encoder. A plain save runs the
 * stream writer inside the filter frame on the descriptor's own image, while a container format
 * calls the stream writer directly with a layout record. That record steers the plan and also
 * carries back offsets, sizes and the factors that were coded. Checks stand on both sides of the
 * frame header, since a callback can alter the frame. Once the start marker has been tried, the
 * end marker is tried too, and the first failure is the one returned.
 */
#include "formats/jpeg/writer.hpp"

#include "core/controls.hpp"
#include "formats/frame/filter.hpp"
#include "formats/jpeg/jfif.hpp"
#include "quillmark/formats.h"

namespace qm {
namespace {

using namespace jpeg;

// The frame header stores its two sides in 16-bit fields.
constexpr int32_t max_frame_side = 0xFFFF;
constexpr uint32_t best_quality = 100;

// The second integer of a refused precision.
constexpr int32_t in_progressive_frame = 1;
// Lossless frames report this value too, because only the progressive mode is told apart.
constexpr int32_t in_sequential_frame = 2;
// The second integer of a sampling that the writer cannot code.
constexpr int32_t sampling_option = 1;

// Each byte packs the factor across in its high half and the factor down in its low half: 0x21 is
// two across and one down.
struct sampling_layout {
    uint8_t luminance;
    uint8_t chrominance;

    bool operator==(const sampling_layout&) const = default;
};

// The sampling option is an index into this table, so the order must stay. The first entry also
// serves lossless frames and unknown options, and a colour frame in the other modes must match one
// of these pairs.
constexpr auto sampling_layouts = std::to_array<sampling_layout>({
    {0x11, 0x11},
    {0x21, 0x11},
    {0x12, 0x11},
    {0x22, 0x11},
    {0x22, 0x21},
    {0x42, 0x11},
    {0x24, 0x11},
    {0x41, 0x11},
    {0x14, 0x11},
    {0x41, 0x21},
    {0x14, 0x12},
    {0x44, 0x22},
});

/// Keeps the first failure of steps that all run.
void note(Status& outcome, Status step) {
    // The step has already run when this is called, as it is an argument; only its result can be
    // dropped.
    if (outcome.ok()) outcome = step;
}

// An unknown mode counts as sequential.
coding_mode mode_of(const JPG_option_block& options) {
    switch (options.mode) {
        case QM_JPEG_MODE_LOSSLESS: return coding_mode::lossless;
        case QM_JPEG_MODE_PROGRESSIVE: return coding_mode::progressive;
        default: return coding_mode::sequential;
    }
}

// The precision is the position of the mask's highest set bit: 0x0FFF gives 12. Lossless mode
// replaces 0 or too many bits with the maximum, while the other modes pass the number on for
// check_precision to refuse.
uint8_t gray_precision(IO_descriptor& io, coding_mode mode) {
    uint32_t mask = 0;
    IO_attribute_get(io, QM_ATTRIBUTE_GRAY16_MASK, &mask);
    const auto bits = static_cast<uint8_t>(std::bit_width(mask));
    return mode == coding_mode::lossless && (bits == 0 || bits > max_precision) ? max_precision : bits;
}

// Lossless comes first, so it overrides even a layout's factors. A layout's factors go to the
// luminance alone. The cast turns an option of -1 into 65535, which is past the table and falls
// back to the first entry.
sampling_layout sampling_for(const JPG_option_block& options, const JPG_stream_layout* layout) {
    if (mode_of(options) == coding_mode::lossless) return sampling_layouts[0];
    if (layout) return {halves(layout->horizontal_sampling, layout->vertical_sampling), unit_sampling};
    const auto index = static_cast<uint16_t>(options.sampling);
    return sampling_layouts[index < sampling_layouts.size() ? index : 0];
}

Result<frame_header> plan_frame(IO_descriptor& io, const JPG_option_block& options, const bitmap_info& image,
                                const JPG_stream_layout* layout) {
    const int32_t bits = image.header.bits;
    if (bits != 8 && bits != 16 && bits != 24) return fail(QM_ERR_BIT_COUNT, bits);
    // The layout's size counts only when both sides are set; with one of them missing, the image's
    // own size is used for both.
    const bool is_padded = layout && layout->frame_width > 0 && layout->frame_height > 0;
    frame_header frame{.mode = mode_of(options),
                       .lines = is_padded ? layout->frame_height : image.header.height,
                       .samples_per_line = is_padded ? layout->frame_width : image.header.width};
    if (bits == 16) frame.precision = gray_precision(io, frame.mode);

    // A 16-bit image is always coded as one gray component. An 8-bit image is too if its palette
    // is a gray scale; with other colours it is coded like a 24-bit one.
    if (bits == 16 || is_gray_scale(image.colors())) {
        frame.component_count = 1;
        frame.components[0].id = 1;
        return frame;
    }
    const sampling_layout sampling = sampling_for(options, layout);
    // Lab components are numbered 0, 1, 2 and the others 1, 2, 3.
    const int first_id = options.write_lab != 0 ? 0 : 1;
    frame.component_count = color_components;
    for (int c = 0; c < frame.component_count; ++c) {
        frame.components[c] = {static_cast<uint8_t>(first_id + c), c == 0 ? sampling.luminance : sampling.chrominance,
                               static_cast<uint8_t>(c == 0 ? 0 : 1)};
    }
    return frame;
}

// Outside lossless mode, 8 bits always pass and 12 bits pass only for a 16-bit image. A mask of
// 0x03FF makes 10 bits, which only lossless mode takes.
Status check_precision(const frame_header& frame, const bitmap_info& image) {
    const int bits = frame.precision;
    const bool is_possible =
        frame.mode == coding_mode::lossless
            ? bits >= 1 && bits <= max_precision
            : bits == baseline_precision || (bits == extended_precision && image.header.bits == 16);
    if (is_possible) return {};
    return fail(QM_ERR_FORMAT_BIT_COUNT, bits,
                frame.mode == coding_mode::progressive ? in_progressive_frame : in_sequential_frame);
}

// A single component needs only factors within the range. In colour both chrominance components
// must agree and the pair must be in the table, so 0x31 with 0x11 is refused although both of its
// factors are in range.
bool has_writable_sampling(const frame_header& frame) {
    const auto components = std::span(frame.components).first(frame.component_count);
    if (frame.mode == coding_mode::lossless) {
        return std::ranges::count(components, unit_sampling, &frame_component::sampling) == frame.component_count;
    }
    if (frame.component_count == 1) {
        const auto is_factor = [](int factor) { return factor >= 1 && factor <= max_sampling_factor; };
        return is_factor(high_half(components[0].sampling)) && is_factor(low_half(components[0].sampling));
    }
    return components[1].sampling == components[2].sampling &&
           std::ranges::count(sampling_layouts, sampling_layout{components[0].sampling, components[1].sampling}) != 0;
}

/// The save-tag callback and the layout record can ask for anything.
Status check_frame(const frame_header& frame, const bitmap_info& image) {
    // This repeats a check made before the frame header was written, because the frame can have
    // changed since.
    QM_TRY(check_precision(frame, image));
    if (frame.lines == 0 || frame.samples_per_line == 0) {
        return fail(QM_ERR_OUT_OF_LIMITS, frame.samples_per_line, frame.lines);
    }
    if (!has_writable_sampling(frame)) return fail(QM_ERR_OPTION, 0, sampling_option);
    const auto components = std::span(frame.components).first(frame.component_count);
    for (const frame_component& component : components) {
        // Each component finds itself once, so a count of two or more means a shared identifier.
        if (std::ranges::count(components, component.id, &frame_component::id) > 1) {
            return fail(QM_ERR_HEADER_INVALID, max_components, max_components);
        }
        // Lossless coding does not quantize, so the table number does not matter there.
        if (frame.mode != coding_mode::lossless && component.quant_table >= written_table_count) {
            return fail(QM_ERR_JPEG_QUANT_DESCRIPTOR, component.quant_table);
        }
    }
    return {};
}

Status check_script(std::span<const JPG_scan_spec> script) {
    return !script.empty() && JPG_scan_script_validate(script) ? Status() : fail(QM_ERR_OPTION);
}

// Called after the frame header is written, so the layout receives the factors and precision that
// are really coded, not those first planned.
void describe_frame(const frame_header& frame, JPG_stream_layout& layout) {
    layout.horizontal_sampling = static_cast<uint16_t>(frame.factors(0).across);
    layout.vertical_sampling = static_cast<uint16_t>(frame.factors(0).down);
    layout.samples_per_pixel = static_cast<uint16_t>(frame.component_count);
    layout.precision = frame.precision;
}

Status JPG_headers_write(IO_descriptor& io, const JPG_option_block& options, const bitmap_info& image,
                         JPG_stream_layout* layout) {
    frame_header frame = QM_TRY(plan_frame(io, options, image, layout));
    QM_TRY(write_jfif_segment(io, options, image.header, frame.precision));
    QM_TRY(write_comment(io));

    // None of these failures keeps the frame header from being written.
    Status outcome = layout ? Status() : write_application_segments(io);
    const bool is_progressive = frame.mode == coding_mode::progressive;
    const auto present_script = is_progressive ? jpeg_scan_script(options) : std::span<const JPG_scan_spec>();
    const std::vector script(present_script.begin(), present_script.end());  // a callback could change the controls
    note(outcome, check_precision(frame, image));
    if (is_progressive) note(outcome, check_script(script));
    note(outcome, write_frame_header(io, frame));
    // From here a failure stops the work before any scan is coded.
    QM_TRY(outcome);
    QM_TRY(check_frame(frame, image));

    // The encoders take a layout in any case; without a caller's record they fill this one, which
    // is then dropped.
    JPG_stream_layout unwanted;
    const encoder_job job{io, image, frame, options, layout ? *layout : unwanted};
    describe_frame(frame, job.layout);
    if (is_progressive) return JPG_progressive_encode(job, script);
    return frame.mode == coding_mode::lossless ? JPG_lossless_encode(job) : JPG_baseline_encode(job);
}

}  // namespace

Status JPG_write_stream(IO_descriptor& io, JPG_option_block& options, const bitmap_info& image,
                        JPG_stream_layout* layout) {
    const bitmap_header& header = image.header;
    // Shallower images are refused before a byte is written. A depth such as 32 passes here and is
    // refused by plan_frame, after the start marker.
    if (header.bits < 8) return fail(QM_ERR_FORMAT_BIT_COUNT, header.bits);
    if (header.width > max_frame_side || header.height > max_frame_side) {
        return fail(QM_ERR_OUT_OF_LIMITS, header.width, header.height);
    }
    if (options.quality == 0 || options.quality > best_quality) options.quality = best_quality;

    if (layout) layout->stream_start = IO_tell(io);
    Status outcome = write_marker(io, SOI);
    note(outcome, JPG_headers_write(io, options, image, layout));
    note(outcome, write_marker(io, EOI));
    if (layout) {
        // The position is taken after the end marker, so both sizes include it.
        const uint32_t end = IO_tell(io);
        layout->stream_size = end - layout->stream_start;
        layout->scan_size = end - layout->scan_start;
    }
    return outcome;
}

Status JPG_write(IO_descriptor& io, JPG_option_block& options, int32_t compression) {
    if (compression == QM_COMPRESSION_PROGRESSIVE_JPEG) options.mode = QM_JPEG_MODE_PROGRESSIVE;
    return run_filter(io, {},
                      [&](filter_frame&) -> Status { return JPG_write_stream(io, options, QM_TRY(IO_DIB_get(io))); });
}

}  // namespace qm
