// AFX pictures: a JPEG stream behind a header of 1,024 bytes, every one of which is stored exclusive-or 1.
#include "core/controls.hpp"
#include "formats/frame/built_in.hpp"
#include "formats/frame/conventions.hpp"
#include "formats/frame/fields.hpp"
#include "formats/jpeg/reader.hpp"
#include "quillmark/tags.h"

namespace qm {
namespace {

// Each number in a name is the field's byte offset in the file, so the sizes must keep adding up:
// 8 + 4 + 8 + 6 puts text_26 at 26, its 256 bytes put long_282 at 282, and 730 bytes from 290 end
// at 1020.
struct afx_header {
    std::array<char, 8> signature;
    uint8_t byte_8, byte_9, byte_10, byte_11;
    uint32_t long_12, long_16;
    uint16_t short_20, short_22, short_24;
    std::array<char, 256> text_26;
    uint32_t long_282, long_286;
    std::array<char, 730> text_290;
    uint32_t long_1020;
};

// The order here is the order in the file, since parse takes the fields one after another. The
// entries must follow the offsets in the names of afx_header.
constexpr field_table header_fields{
    field{&afx_header::signature, QM_TAG_AFX_SIGNATURE},
    field{&afx_header::byte_8, QM_TAG_AFX_BYTE_8},
    field{&afx_header::byte_9, QM_TAG_AFX_BYTE_9},
    field{&afx_header::byte_10, QM_TAG_AFX_BYTE_10},
    field{&afx_header::byte_11, QM_TAG_AFX_BYTE_11},
    field{&afx_header::long_12, QM_TAG_AFX_LONG_12},
    field{&afx_header::long_16, QM_TAG_AFX_LONG_16},
    field{&afx_header::short_20, QM_TAG_AFX_SHORT_20},
    field{&afx_header::short_22, QM_TAG_AFX_SHORT_22},
    field{&afx_header::short_24, QM_TAG_AFX_SHORT_24},
    field{&afx_header::text_26, QM_TAG_AFX_TEXT_26},
    field{&afx_header::long_282, QM_TAG_AFX_LONG_282},
    field{&afx_header::long_286, QM_TAG_AFX_LONG_286},
    field{&afx_header::text_290, QM_TAG_AFX_TEXT_290},
    field{&afx_header::long_1020},
};

constexpr size_t header_size = 1024;
static_assert(header_fields.size() == header_size);

constexpr uint8_t stored_mask = 0x01;

// Looks at the bytes as stored, before the mask is taken off, and leaves the first one out. The
// size test must come first, because subspan(1) needs at least one byte.
bool AFX_detect(const_bytes start) { return start.size() >= 4 && starts_with(start.subspan(1), "AFX"); }

/// Leaves the stream at the JPEG stream.
Status AFX_header_read(IO_descriptor& io) {
    std::array<uint8_t, header_size> stored;
    QM_TRY(read_exactly(io, stored, QM_ERR_HEADER_READ));
    // Exclusive-or with the same mask undoes itself, so a stored 0x40 becomes 0x41. All 1,024
    // bytes must be decoded before parse puts the big-endian numbers together.
    for (uint8_t& each : stored) each ^= stored_mask;
    byte_reader in(stored, std::endian::big);
    afx_header header{};
    header_fields.parse(in, header);
    header_fields.report(io, header);
    return {};
}

// The size and depth come from the JPEG stream, not from the header's own numbers, so the header
// has to be read first to bring the stream there.
Result<page_info> AFX_info_get(filter_frame& frame) {
    QM_TRY(AFX_header_read(frame.io));
    return page_info{QM_TRY(JPG_info_get(frame.io, jpeg_option_block())), QM_COMPRESSION_JPEG};
}

Status AFX_read(filter_frame& frame) {
    QM_TRY(AFX_header_read(frame.io));
    return JPG_read(frame.io, jpeg_option_block());
}

constexpr format_description description{.short_name = "AFX", .long_name = "Auto FX", .pattern = "*.afx"};

}  // namespace

constinit const filter_functions AFX_filter{
    .detect = detect_slot<AFX_detect>,
    .info = info_slot<AFX_info_get>,
    .read = read_slot<AFX_read>,
    .page_count = filter_page_count_one,
    .query = query_slot<description>,
};

}  // namespace qm
