// Fax data without a header. The caller tells its size.
#include "formats/fax/page.hpp"
#include "os/option_blocks.hpp"

namespace qm {
namespace {

template <int32_t Compression>
Result<fax_page> page_of_options(filter_frame& frame) {
    // Nothing is read, so the stream stays where the data begins. Taking the form of a fax_parser
    // lets bare data go through read_fax_file like the formats with a header. White is one by
    // default, and no resolution is set.
    const auto options = frame.options<raw_fax_options>();
    return fax_page{
        .width = options.width, .height = options.height, .compression = Compression, .fill_order = options.fill_order};
}

// The option for aligned line ends matters only to one-dimensional coding; the two-dimensional
// variant is the aligned one in either case.
Result<int32_t> variant_for(int32_t compression, const raw_fax_options& options) {
    switch (compression) {
        case QM_COMPRESSION_G3: return options.aligns_1d_eols ? QM_CCITT_1D_ALIGNED : QM_CCITT_1D;
        case QM_COMPRESSION_G3_2D: return QM_CCITT_2D_ALIGNED;
        case QM_COMPRESSION_G4: return QM_CCITT_G4;
        default: return fail(QM_ERR_COMPRESSION, compression);
    }
}

/// The compression alone chooses the coding, whichever of the three formats was named.
Status raw_fax_write(filter_frame& frame) {
    // Kept as a Result, without QM_TRY, so that a failure can be told with another error and the
    // compression.
    const Result<bitmap_info> image = IO_DIB_get(frame.io);
    if (image.failed()) return fail(QM_ERR_TIFF_DIB_GET, frame.compression);

    const auto options = frame.options<raw_fax_options>();
    const int32_t variant = QM_TRY(variant_for(frame.compression, options));
    QM_TRY(require_depth(image.value().header.bits, {1}, QM_ERR_TIFF_CODING_BIT_COUNT));
    // The rows and the white value are left out because write_fax_data fills them in.
    return write_fax_data(frame.io, image.value(),
                          {.variant = variant,
                           .fill_order = options.fill_order,
                           .eol_at_start = true,
                           .no_last_eol = true,
                           .end_marks = true,
                           .k = options.k});
}

template <int32_t Compression>
constexpr format_description description{
    .short_name = "RAW",
    .long_name = "RAW",
    .pattern = "*.raw",
    .capabilities = QM_CAN_LOAD | QM_CAN_SAVE,
    .compressions = {Compression},
    .compressions_for = only_at_depths<Compression, 1>,
};

// There is no detect slot, as bare data has no mark to be known by, and no info slot. The
// compression is a template argument because the data cannot tell it.
template <int32_t Compression>
constexpr filter_functions raw_fax_filter{
    .read = read_slot<fax_read<page_of_options<Compression>>>,
    .write = write_slot<raw_fax_write>,
    .query = query_slot<description<Compression>>,
};

}  // namespace

constinit const filter_functions G3_filter = raw_fax_filter<QM_COMPRESSION_G3>;
constinit const filter_functions G3_2D_filter = raw_fax_filter<QM_COMPRESSION_G3_2D>;
constinit const filter_functions G4_filter = raw_fax_filter<QM_COMPRESSION_G4>;

}  // namespace qm
