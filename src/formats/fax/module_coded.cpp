// Bare ABIC and JBIG data, whose coders come from add-on modules.
#include "codecs/module_coders.hpp"
#include "core/modules.hpp"
#include "formats/frame/built_in.hpp"
#include "formats/frame/fields.hpp"
#include "os/option_blocks.hpp"

namespace qm {
namespace {

// The decoder is looked up under the compression; the error is for the case that no module
// provides one.
struct module_coding {
    int32_t compression;
    int32_t missing_error;
};

Status read_through_module(IO_descriptor& io, const bitmap_header& header, module_coding coding, int32_t subject) {
    // The image is created before the decoder is looked up, so a missing module is noticed only
    // once the image exists.
    QM_TRY(IO_DIB_create(io, header, gray_ramp(header.bits)));
    const QM_decoder decoder = QPr_ext_compression_decoder_get(coding.compression);
    if (!decoder) return fail(coding.missing_error, coding.compression);
    return run_decoder(decoder, io, header, {.subject = subject});
}

Status abic_read(filter_frame& frame) {
    // No header is parsed here: the size and the kind of data come from the caller's options.
    const auto options = frame.options<raw_options>();
    if (options.compression != QM_COMPRESSION_ABIC_BITONAL && options.compression != QM_COMPRESSION_ABIC_GRAY) {
        return fail(QM_ERR_COMPRESSION, options.compression);
    }
    const int32_t bits = options.compression == QM_COMPRESSION_ABIC_GRAY ? 4 : 1;
    IO_byte_order_set(frame.io, std::endian::little);  // for the words that the add-on decoder reads
    // Both kinds share the decoder found under QM_COMPRESSION_ABIC. The option that tells them
    // apart goes along as the subject.
    return read_through_module(frame.io, DIB_init(options.width, options.height, bits),
                               {QM_COMPRESSION_ABIC, QM_ERR_ABIC_MISSING}, options.compression);
}

/// The start of the bi-level image header: ITU-T T.82, 6.2.2.
struct jbig_size {
    int32_t width = 0;
    int32_t height = 0;
};
// Skipping four bytes puts the width at offset 4 and the height at 8.
constexpr field_table jbig_size_fields{filler{4}, field{&jbig_size::width}, field{&jbig_size::height}};

Status jbig_read(filter_frame& frame) {
    jbig_size size;
    QM_TRY(jbig_size_fields.read(frame.io, std::endian::big, size));
    // The header is part of the coded data, so the decoder must start at the first byte again and
    // not at byte 12.
    frame.seek(0);
    IO_byte_order_set(frame.io, std::endian::big);  // for the words that the add-on decoder reads
    return read_through_module(frame.io, DIB_init(size.width, size.height, 1),
                               {QM_COMPRESSION_JBIG, QM_ERR_JBIG_MISSING}, QM_COMPRESSION_JBIG);
}

Status jbig_write(filter_frame& frame) {
    const bitmap_header header = QM_TRY(IO_DIB_get(frame.io)).header;
    const QM_encoder encoder = QPr_ext_compression_encoder_get(QM_COMPRESSION_JBIG);
    if (!encoder) return fail(QM_ERR_TIFF_COMPRESSION, missing_coder_mark, QM_COMPRESSION_JBIG);

    QM_JBIG_parameters parameters{header.width, header.height, header.bits, header.height};
    // The copy checks no bounds: parameters.options needs at least as many elements as
    // for_jbig_encoder has.
    std::ranges::copy(frame.options<raw_options>().for_jbig_encoder, parameters.options);
    // Must come before run_encoder, which is not given the parameters itself. The coder gets a
    // pointer to a local variable, valid until this function returns.
    QPr_ext_coder_search(QM_COMPRESSION_JBIG)->set_parameters(&parameters);
    return run_encoder(encoder, frame.io);
}

constexpr format_description abic_description{"ABIC", "IBM ABIC", "*.abc", QM_CAN_LOAD};

// A function and not a constant, because only at run time is it known whether a module provides an
// encoder. Without one, the list of compressions stays empty.
format_description jbig_description(int32_t /*format*/) {
    format_description description{"JBIG", "JBIG", "*.jbg", QM_CAN_LOAD | QM_CAN_SAVE};
    if (QPr_ext_compression_encoder_get(QM_COMPRESSION_JBIG)) {
        description.compressions = {QM_COMPRESSION_JBIG};
        description.compressions_for = only_at_depths<QM_COMPRESSION_JBIG, 1>;
    }
    return description;
}

// One table serves both ABIC formats, since abic_read learns from the options which kind it has.
constexpr filter_functions abic_filter{.read = read_slot<abic_read>, .query = query_slot<abic_description>};

}  // namespace

constinit const filter_functions ABIC_BITONAL_filter = abic_filter;
constinit const filter_functions ABIC_GRAY_filter = abic_filter;

constinit const filter_functions JBIG_filter{
    .read = read_slot<jbig_read>,
    .write = write_slot<jbig_write>,
    .query = query_slot<jbig_description>,
};

}  // namespace qm
