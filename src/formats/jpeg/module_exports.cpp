#include "core/frame.hpp"
#include "formats/jpeg/reader.hpp"
#include "formats/jpeg/writer.hpp"
#include "quillmark/module/jpeg.h"

namespace qm {
namespace {

/// A module may keep the block as plain words, less aligned than its doubles.
JPG_option_block unaligned_copy(const void* options) {
    JPG_option_block copy;
    std::memcpy(&copy, options, sizeof copy);
    return copy;
}

Status module_read(QM_IO_descriptor* io, const QM_JPG_option_block* options) {
    QM_TRY(require(io));
    QM_TRY(require(options));
    return JPG_read(*io, unaligned_copy(options));
}

/// The writer may change the block, so the module gets it back, also after a failure.
Status module_write(QM_IO_descriptor* io, QM_JPG_option_block* options, int32_t compression) {
    QM_TRY(require(io));
    QM_TRY(require(options));
    JPG_option_block copy = unaligned_copy(options);
    const Status outcome = JPG_write(*io, copy, compression);
    std::memcpy(static_cast<void*>(options), &copy, sizeof copy);
    return outcome;
}

}  // namespace

QM_API int32_t QM_CALL QPb_JPG_read(QM_IO_descriptor* io, const QM_JPG_option_block* options, int32_t /*page*/,
                                    int32_t /*tile*/) {
    return unframed([&] { return module_read(io, options); });
}

QM_API int32_t QM_CALL QPb_JPG_write(QM_IO_descriptor* io, QM_JPG_option_block* options, int32_t /*page*/,
                                     int32_t /*tile*/, int32_t compression) {
    return unframed([&] { return module_write(io, options, compression); });
}

}  // namespace qm
