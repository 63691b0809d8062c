/*
 * Decodes a JPEG stream in two stages that share one JPG_state. JPG_info_parse() gathers the
 * tables, the application data and the frame header; read_scans() goes on from exactly where it
 * stopped and picks the progressive, lossless or sequential decoder. JPG_info_get() needs only the
 * first stage, and JPG_read() continues to the image or the stored thumbnail. With
 * JPG_tables_read() and JPG_rows_read() the caller keeps the state across streams, so that tables
 * read once serve later streams, and supplies the target for the rows.
 */
#include "formats/jpeg/reader.hpp"

#include "core/modules.hpp"
#include "formats/frame/filter.hpp"
#include "formats/jpeg/jfif.hpp"
#include "image/red_blue.hpp"
#include "image/resolution.hpp"
#include "quillmark/formats.h"
#include "quillmark/jpeg.h"

namespace qm {
namespace {

using namespace jpeg;

// The second integer of a refused precision.
constexpr int32_t in_progressive_frame = 131;
constexpr int32_t in_sequential_frame = 132;

// The range also spans the codes of DHT and DAC, so either would be refused here if
// JPG_markers_read() returned it.
bool is_unsupported_frame(uint16_t marker) { return marker > SOF3 && marker <= SOF15 && marker != JPG; }

/// A frame that the container describes, for a stream without a frame header.
Result<frame_header> abbreviated_frame(const JPG_option_block& options) {
    if (options.format != QM_FORMAT_IOCA || (options.frame_bits != 8 && options.frame_bits != 24)) {
        return fail(QM_ERR_NOT_IMPLEMENTED);
    }
    // One component for 8 bits and three for 24, numbered from 0 like those of CIELab.
    // JPG_frame_read() returns with this frame before it looks at any ids, so the numbering does
    // not switch on Lab.
    frame_header frame{.lines = static_cast<uint16_t>(options.frame_height),
                       .samples_per_line = static_cast<uint16_t>(options.frame_width),
                       .component_count = options.frame_bits / 8};
    for (uint8_t c = 0; c < max_components; ++c) frame.components[c] = {.id = c, .quant_table = c};
    return frame;
}

/// The library marks its CIELab streams only by these ids.
bool has_cielab_ids(const frame_header& frame) {
    const auto& components = frame.components;
    return frame.component_count == 3 && components[0].id == 0 && components[1].id == 1 && components[2].id == 2;
}

/// Other writers number components from 0 too. Where a segment says that the samples are YCbCr, the ids count only in
/// the library's own streams, which carry a JFIF segment whatever they hold.
bool takes_cielab(const JPG_state& state, const JPG_option_block& options) {
    if (options.write_lab != 0) return true;
    const const_bytes mark = text_bytes({own_comment, sizeof own_comment});  // with its terminating zero
    // Taking the first bytes requires state.comment to be no shorter than the mark. The zero is
    // compared too, so a longer comment that merely begins alike does not match.
    const bool is_own_stream = std::ranges::equal(std::span(state.comment).first(mark.size()), mark);
    return has_cielab_ids(state.frame) && (!state.is_ycbcr_declared || is_own_stream);
}

Status JPG_frame_read(stream_input& input, JPG_state& state, const JPG_option_block& options) {
    const uint16_t marker = QM_TRY(JPG_markers_read(input, state));
    if (is_unsupported_frame(marker)) return fail(QM_ERR_NOT_IMPLEMENTED);
    frame_header& frame = state.frame;
    // Without a frame header the container's description stands in. An SOS marker is then given
    // back by moving two bytes backwards, because JPG_info_parse() looks for it again; the size is
    // made signed before it is negated, as an unsigned one would wrap.
    if (marker < SOF0 || marker > SOF3) {
        frame = QM_TRY(abbreviated_frame(options));
        // Any other marker only ends the tables.
        if (marker == SOS) input.data.skip(-int64_t{sizeof marker});
        return {};
    }
    // A whole new header drops what an earlier stream left in the state.
    frame = {.mode = marker == SOF3   ? coding_mode::lossless
                     : marker == SOF2 ? coding_mode::progressive
                                      : coding_mode::sequential};
    state.progress = {};  // a state may serve the streams of several strips
    QM_TRY(read_frame_header(input, frame));
    // Has to follow read_frame_header(), which supplies the component ids that are examined.
    state.cielab = takes_cielab(state, options);
    if (frame.precision == 0) frame.precision = baseline_precision;
    if (frame.mode == coding_mode::lossless || is_dct_precision(frame.precision)) return {};
    return fail(QM_ERR_FORMAT_BIT_COUNT, frame.precision,
                frame.mode == coding_mode::progressive ? in_progressive_frame : in_sequential_frame);
}

/// Reads a progressive stream through its frame header, and any other through its first SOS marker.
Status JPG_info_parse(stream_input& input, JPG_state& state, const JPG_option_block& options) {
    QM_TRY(read_start_of_image(input));
    QM_TRY(JPG_frame_read(input, state, options));
    // The progressive decoder gets the input ahead of its first SOS marker, while read_scans()
    // expects to stand just behind it for the other modes.
    if (state.frame.mode == coding_mode::progressive) return {};
    const uint16_t marker = QM_TRY(JPG_markers_read(input, state));
    return marker == SOS ? Status() : fail(QM_ERR_JPEG_MARKER, marker, SOS);
}

bitmap_info describe(const JPG_state& state, int32_t bits) {
    const uint32_t storage = bits == 16 ? QM_STORAGE_GRAY16 : QM_STORAGE_PLAIN;
    return {DIB_init_resolution(state.frame.samples_per_line, state.frame.lines, bits, storage, state.resolution),
            bits == 8 ? gray_ramp() : palette_table{}};
}

// More than one component becomes 24 bits, also where there are four. Grey of more than 8 bits is
// delivered as 16 only if the search for the 16-bit grey filter succeeds, and otherwise as 8.
bitmap_info describe(const JPG_state& state) {
    if (state.frame.component_count > 1) return describe(state, 24);
    const bool is_wide = state.frame.precision > baseline_precision && QPr_ext_filter_search(QM_FORMAT_GRAY16);
    return describe(state, is_wide ? 16 : 8);
}

// Four components count as inks only if state.adobe is set. Lossless samples are taken as RGB
// whatever the state says of transforms or Lab. In other modes is_untransformed chooses between
// RGB and YCbCr, but without inks cielab comes before it. The fourth component keeps its default
// unless there are inks; JPG_stream_read() may then make it alpha.
color_model color_model_of(const JPG_state& state, const JPG_option_block& options) {
    color_model model{.offsets = lab_offsets_of(options)};
    const bool has_inks = state.adobe && state.frame.component_count == max_components;
    if (state.frame.mode == coding_mode::lossless) {
        model.space = color_space::rgb;
        if (has_inks) model.fourth = fourth_component::black;
    } else if (has_inks) {
        model.space = state.is_untransformed ? color_space::rgb : color_space::ycbcr;
        model.fourth =
            state.is_untransformed ? fourth_component::inverted_black_and_inks : fourth_component::inverted_black;
    } else {
        model.space = state.cielab             ? color_space::cielab
                      : state.is_untransformed ? color_space::rgb
                                               : color_space::ycbcr;
    }
    return model;
}

/// Goes on from JPG_info_parse(). `before_scans` runs when the first scan's header has been accepted. A progressive
/// frame delivers its rows after a scan has failed, and then succeeds with that failure in `scan_failure`.
Status read_scans(stream_input& input, JPG_state& state, const JPG_option_block& options, const color_model& model,
                  const row_target& target, Status& scan_failure, auto before_scans) {
    // This path does not call before_scans. JPG_stream_read() rules out alpha for progressive
    // frames, so no alpha image is missed.
    if (state.frame.mode == coding_mode::progressive) {
        return JPG_progressive_read(input, state, options.scans_to_read, model, target, scan_failure);
    }
    const scan_header scan = QM_TRY(read_scan_header(input, state));
    QM_TRY(before_scans());
    const auto read = state.frame.mode == coding_mode::lossless ? JPG_lossless_read : JPG_sequential_read;
    return read(input, state, scan, model, target);
}

Status JPG_stream_read(stream_input& input, JPG_state& state, const JPG_option_block& options) {
    const frame_header& frame = state.frame;
    const bitmap_info image = describe(state);
    const auto describe_more = [&] {
        if (image.header.storage == QM_STORAGE_GRAY16) {
            // A precision of 12 gives the mask (1 << 12) - 1 = 4095.
            IO_attribute_set(input.io, QM_ATTRIBUTE_GRAY16_MASK,
                             (1 << std::min<int>(frame.precision, max_precision)) - 1);
        }
        IO_resolution_set(input.io, state.resolution);
    };

    const bool has_alpha = options.read_alpha != 0 && frame.component_count == max_components && !state.adobe &&
                           frame.mode != coding_mode::progressive;
    color_model model = color_model_of(state, options);
    if (has_alpha) model.fourth = fourth_component::alpha;
    row_target target{.width = frame.samples_per_line, .bits = image.header.bits, .row_count = frame.lines};
    Status scan_failure;
    // Holds target by reference, so that the stored_rows set later by the in-place callback reach
    // the decoder.
    const auto read = [&] {
        return read_scans(input, state, options, model, target, scan_failure, [&]() -> Status {
            if (!has_alpha) return {};
            const bitmap_info alpha = describe(state, 8);
            return IO_alpha_create(input.io, alpha.header, alpha.colors());
        });
    };

    // The rows can go straight into the image, which then needs no clearing first: a read either delivers every row
    // or fails, and the rows of a progressive frame whose scan failed are kept as they would be otherwise.
    if (has_alpha) {
        QM_TRY(IO_DIB_create(input.io, image.header, image.colors()));
    } else if (QM_TRY(IO_DIB_create_in_place(input.io, image.header, image.colors(), [&](bytes stored_rows) {
                   describe_more();
                   target.stored_rows = stored_rows;
                   return read();
               }))) {
        // The rows are in place already. A progressive scan that failed still shows in the status,
        // though its image is kept.
        return scan_failure;
    }
    describe_more();
    QM_TRY(read());
    return scan_failure;
}

Status JPG_thumbnail_rows_read(stream_input& input, const JPG_state& state) {
    if (!state.thumbnail) return fail(QM_ERR_NO_THUMBNAIL);
    const auto [position, width, height] = *state.thumbnail;
    const bitmap_header header = DIB_init_resolution(width, height, 24, QM_STORAGE_PLAIN, state.resolution);
    QM_TRY(IO_DIB_create(input.io, header));
    IO_resolution_set(input.io, state.resolution);

    // Parsing has moved past the thumbnail, so the input goes back to its first pixel. Pixels are
    // stored without padding between rows, red first, while the row buffer has the full row size
    // of the image.
    input.data.seek(position);
    auto row = QM_TRY(buffer<uint8_t>::create(row_size(header)));
    for (int32_t y = 0; y < height; ++y) {
        const const_bytes stored = input.data.take(width * sizeof(color));
        if (stored.empty()) return fail(QM_ERR_THUMBNAIL_READ, width * sizeof(color));
        swap_red_blue(stored, row);
        QM_TRY(IO_raster_set(input.io, y, row));
    }
    return {};
}

}  // namespace

Result<bitmap_info> JPG_info_get(IO_descriptor& io, const JPG_option_block& options) {
    return run_filter(io, {}, [&](filter_frame&) -> Result<bitmap_info> {
        stream_input input(io);
        JPG_state state;
        QM_TRY(JPG_info_parse(input, state, options));
        return describe(state);
    });
}

Status JPG_read(IO_descriptor& io, const JPG_option_block& options) {
    return run_filter(io, {}, [&](filter_frame&) -> Status {
        stream_input input(io);
        JPG_state state;
        QM_TRY(JPG_info_parse(input, state, options));
        return options.read_thumbnail != 0 ? JPG_thumbnail_rows_read(input, state)
                                           : JPG_stream_read(input, state, options);
    });
}

Status JPG_tables_read(IO_descriptor& io, JPG_state& state) {
    stream_input input(io);
    QM_TRY(read_start_of_image(input));
    // The marker that ends the tables is dropped; the tables themselves stay in the state for
    // JPG_rows_read().
    return JPG_markers_read(input, state).status();
}

Status JPG_rows_read(IO_descriptor& io, JPG_state& state, const JPG_option_block& options, const row_target& target,
                     const std::optional<color_model>& model) {
    stream_input input(io);
    // Tables carry over from earlier streams, but an interval left by one of them would wrongly
    // apply to a stream that defines none.
    state.restart_interval = 0;
    QM_TRY(JPG_info_parse(input, state, options));
    Status scan_failure;
    // The fallback model depends on the frame and segments just parsed, so it cannot be chosen
    // earlier. No alpha is created here, which leaves before_scans nothing to do.
    QM_TRY(read_scans(input, state, options, model.value_or(color_model_of(state, options)), target, scan_failure,
                      [] { return Status(); }));
    return scan_failure;
}

}  // namespace qm
