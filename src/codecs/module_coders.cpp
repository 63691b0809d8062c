#include "codecs/module_coders.hpp"

#include "core/buffer.hpp"
#include "core/error_stack.hpp"
#include "core/modules.hpp"

namespace qm {
namespace {

template <class Function>
Function coder_function(int32_t compression, QM_function ext_coder::* which) {
    const ext_coder* coder = QPr_ext_coder_search(compression);
    return coder ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(coder->*which)) : nullptr;
}

}  // namespace

QM_decoder QPr_ext_compression_decoder_get(int32_t compression) {
    return coder_function<QM_decoder>(compression, &ext_coder::decoder);
}

QM_encoder QPr_ext_compression_encoder_get(int32_t compression) {
    return coder_function<QM_encoder>(compression, &ext_coder::encoder);
}

Status run_decoder(QM_decoder decoder, IO_descriptor& io, bitmap_header header, const decoder_arguments& arguments) {
    const scoped_tag tag;
    const error_mark mark;
    decoder(&io, arguments.subject, static_cast<uint32_t>(tag.get()), &header, arguments.extra, arguments.base_offset,
            arguments.planar_configuration, arguments.photometric, arguments.fill_order, arguments.predictor,
            arguments.bits_per_sample, arguments.samples_per_pixel, arguments.extra_samples, arguments.rows_per_strip,
            arguments.strips_per_image, arguments.strips_per_plane, arguments.offsets, arguments.byte_counts,
            arguments.offset_count);
    return mark.status();
}

Status run_encoder(QM_encoder encoder, IO_descriptor& io, uint8_t* data, uint32_t* size) {
    const scoped_tag tag;
    const error_mark mark;
    encoder(&io, static_cast<uint32_t>(tag.get()), data, size);
    return mark.status();
}

}  // namespace qm
