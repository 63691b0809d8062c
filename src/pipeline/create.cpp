// Creating an image: blank, or from a bitmap block, which is a load from memory.
#include "image/lifecycle.hpp"

namespace qm {
namespace {

int32_t create_from_block(const bitmap_header& block, HQUIL& /*image*/) {
    if (block.storage != QM_STORAGE_PLAIN && block.storage != QM_STORAGE_GRAY16) {
        return fail(QM_ERR_IMAGE_FORMAT, block.storage, 0, "Only uncompressed DIB can be associated").code();
    }
    return fail(QM_ERR_NOT_IMPLEMENTED).code();
}

}  // namespace

QM_API int32_t QM_CALL iQM_image_create_DIB_ex(int32_t width, int32_t height, int32_t bits, uint32_t storage,
                                               const QM_DIB_header* block, HQUIL* image) {
    if (const Status cleared = write_required(image, nullptr); cleared.failed()) return cleared.code();
    if (block) return create_from_block(*block, *image);

    Result<owned_image> created = create_blank_image(width, height, bits, storage);
    if (created.ok()) *image = created.value().release()->handle();
    return created.status().code();
}

QM_API int32_t QM_CALL QM_image_create_DIB_ex(int32_t width, int32_t height, int32_t bits, uint32_t storage,
                                              const QM_DIB_header* block, HQUIL* image) {
    iQM_error_clear();
    return iQM_image_create_DIB_ex(width, height, bits, storage, block, image);
}

QM_API int32_t QM_CALL QM_image_create_DIB(int32_t width, int32_t height, int32_t bits, const QM_DIB_header* block,
                                           HQUIL* image) {
    return QM_image_create_DIB_ex(width, height, bits, QM_STORAGE_PLAIN, block, image);
}

}  // namespace qm
