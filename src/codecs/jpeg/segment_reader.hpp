// Reads marker segments into the state, and reports their fields as tags.
#pragma once

#include "codecs/jpeg/markers.hpp"
#include "codecs/jpeg/state.hpp"
#include "io/buffered.hpp"

namespace qm::jpeg {

/// A stream being read, from the descriptor's position on. The descriptor ends up after the last byte used.
struct stream_input {
    explicit stream_input(IO_descriptor& descriptor)
        : io(descriptor), data(descriptor, std::endian::big, buffer_size) {}

    static constexpr size_t buffer_size = 30720;

    IO_descriptor& io;
    buffered_reader data;
};

/// Takes the SOI marker that a stream must begin with.
Status read_start_of_image(stream_input& input);

/// What the data ending where a marker is due means.
enum class data_end { is_error, ends_image };

/// Applies table, application and comment segments, and returns the first marker of any other kind. Bytes between
/// segments are passed over. With data_end::ends_image, data that end where a marker is due, or within the segment
/// after it, give EOI.
Result<uint16_t> JPG_markers_read(stream_input& input, JPG_state& state, data_end end = data_end::is_error);

// Each of these begins after its marker.
Status read_frame_header(stream_input& input, frame_header& frame);
/// Matches the scan's components to those of the frame, and counts what the scan codes in the state's progress.
Result<scan_header> read_scan_header(stream_input& input, JPG_state& state);
void skip_segment(stream_input& input);

}  // namespace qm::jpeg
