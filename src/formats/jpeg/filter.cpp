/*
 * Connects the JPEG reader and writer to the library's filter table, mostly through small adapters
 * that take the stream, the options and the compression from the frame and pass them on.
 */
#include "formats/frame/built_in.hpp"
#include "formats/jpeg/reader.hpp"
#include "formats/jpeg/writer.hpp"

namespace qm {
namespace {

bool JPG_detect(const_bytes start) { return byte_reader(start, std::endian::big).read<uint16_t>() == jpeg::SOI; }

Result<page_info> describe_file(filter_frame& frame) {
    return page_info{QM_TRY(JPG_info_get(frame.io, frame.options<JPG_option_block>())), QM_COMPRESSION_JPEG};
}

Status read_file(filter_frame& frame) { return JPG_read(frame.io, frame.options<JPG_option_block>()); }

Status write_file(filter_frame& frame) {
    // JPG_write() may change its options, so it gets a copy here, and the changes end with the
    // call.
    auto options = frame.options<JPG_option_block>();
    return JPG_write(frame.io, options, frame.compression);
}

/// Streams are written from greys and colours; a CMYK image is refused by the writer, so it is not offered.
compression_list compressions_for(const bitmap_header& header) {
    return only_at_depths<QM_COMPRESSION_JPEG, 8, 16, 24>(header);
}

constexpr format_description description{
    .short_name = "JFIF",
    .long_name = "JPEG File Interchange Format",
    .pattern = "*.jpg;*.jpeg",
    .capabilities = loadable_and_savable,
    .compressions = {QM_COMPRESSION_JPEG},
    .compressions_for = compressions_for,
};

}  // namespace

// The thumbnail slot is given the offset of read_thumbnail, the option by which JPG_read()
// delivers the stored thumbnail instead of the image.
constinit const filter_functions JPEG_filter{
    .detect = detect_slot<JPG_detect>,
    .info = info_slot<describe_file>,
    .read = read_slot<read_file>,
    .write = write_slot<write_file>,
    .page_count = filter_page_count_one,
    .query = query_slot<description>,
    .thumbnail = thumbnail_slot<offsetof(JPG_option_block, read_thumbnail)>,
};

}  // namespace qm
