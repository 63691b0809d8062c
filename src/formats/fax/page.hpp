// The formats that are a header in front of one page of fax data. Each parses its header into a fax_page; describing
// and reading that is the same for all.
#pragma once

#include <optional>

#include "codecs/ccitt/decoder.hpp"
#include "codecs/ccitt/encoder.hpp"
#include "formats/fax/row_edits.hpp"
#include "formats/frame/built_in.hpp"
#include "formats/frame/conventions.hpp"
#include "quillmark/image.h"

namespace qm {

struct fax_page {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 1;  ///< more only without compression
    int32_t compression = QM_COMPRESSION_G4;
    int32_t fill_order = QM_FILL_HIGH_BIT_FIRST;
    bool white_is_one = true;

    std::optional<QM_resolution> resolution;

    std::optional<int32_t> orientation;
    row_edits edits;

    /// For a page that can be described but not read.
    struct refusal {
        int32_t error;
        int32_t value;
    };
    std::optional<refusal> refused;
};

/// Leaves the stream at the data. The byte order is little-endian.
using fax_parser = Result<fax_page> (*)(filter_frame&);

Result<page_info> describe_fax_file(filter_frame& frame, fax_parser parse);
Status read_fax_file(filter_frame& frame, fax_parser parse);

template <fax_parser Parse>
Result<page_info> fax_info_get(filter_frame& frame) {
    return describe_fax_file(frame, Parse);
}

template <fax_parser Parse>
Status fax_read(filter_frame& frame) {
    return read_fax_file(frame, Parse);
}

template <bool (*Detect)(const_bytes), fax_parser Parse, auto& Description>
constexpr filter_functions fax_filter(QM_filter_write write = nullptr) {
    return {.detect = detect_slot<Detect>,
            .info = info_slot<fax_info_get<Parse>>,
            .read = read_slot<fax_read<Parse>>,
            .write = write,
            .page_count = filter_page_count_one,
            .query = query_slot<Description>};
}

/// Of a format that writes bitonal images as Group 4.
constexpr format_description group_4_description(std::string_view name, std::string_view pattern) {
    return {name, name, pattern, loadable_and_savable, {QM_COMPRESSION_G4}, only_at_depths<QM_COMPRESSION_G4, 1>};
}

/// Codes the whole image, with the lighter of its colours as white.
Status write_fax_data(IO_descriptor& io, const bitmap_info& image, ccitt_write_options options = {});

/// A resolution with its fractions worked out.
struct dot_density {
    double x;
    double y;
    int32_t unit;
};

/// That of the image being saved.
dot_density density_for_saving(IO_descriptor& io, const bitmap_header& header);

}  // namespace qm
