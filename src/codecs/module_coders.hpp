// Calling the coders that add-on modules supply: LZW, JBIG and ABIC.
#pragma once

#include "core/status.hpp"
#include "image/header.hpp"
#include "io/descriptor.hpp"
#include "quillmark/module/coders.h"

namespace qm {

/// The first integer of most error records about a coder that is missing.
inline constexpr int32_t missing_coder_mark = 90;

/// By QM_COMPRESSION_; null when no module has one.
QM_decoder QPr_ext_compression_decoder_get(int32_t compression);
QM_encoder QPr_ext_compression_encoder_get(int32_t compression);

/// See QM_decoder.
struct decoder_arguments {
    intptr_t subject = 0;
    intptr_t extra = 0;
    uint32_t base_offset = 0;
    int32_t planar_configuration = 0;
    int32_t photometric = 0;
    int32_t fill_order = 0;
    int32_t predictor = 0;
    const uint16_t* bits_per_sample = nullptr;
    int32_t samples_per_pixel = 0;
    int32_t extra_samples = 0;
    uint32_t rows_per_strip = 0;
    uint32_t strips_per_image = 0;
    uint32_t strips_per_plane = 0;
    const uint32_t* offsets = nullptr;
    const uint32_t* byte_counts = nullptr;
    uint32_t offset_count = 0;
};

/// Both lend the module a memory tag for the call, and fail with the first error that it pushed.
Status run_decoder(QM_decoder decoder, IO_descriptor& io, bitmap_header header, const decoder_arguments& arguments);
Status run_encoder(QM_encoder encoder, IO_descriptor& io, uint8_t* data = nullptr, uint32_t* size = nullptr);

}  // namespace qm
