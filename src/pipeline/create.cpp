// Creating an image: blank, or from a bitmap block, which is a load from memory.
#include "pipeline/create.hpp"

#include "formats/bmp/layout.hpp"
#include "image/lifecycle.hpp"
#include "pipeline/detect.hpp"
#include "pipeline/load.hpp"
#include "quillmark/load.h"

namespace qm {
namespace {

/// The most that the reader can take from a block: it may have a palette even above 8 bits.
const_bytes bytes_of(const bitmap_header& block) {
    const uint64_t rows = row_stride(block.width, block.bits) * std::abs(int64_t{block.height});
    const uint64_t size = rows_offset(block) + sizeof(palette_table) + rows;
    return {reinterpret_cast<const uint8_t*>(&block), static_cast<size_t>(std::min(size, max_block_size))};
}

// A load from memory, so the load options apply as to any load; the BMP options and the other filters have no say.
Status load_block(const bitmap_header& block, HQUIL& image) {
    if (block.header_size != sizeof block) return fail(QM_ERR_UNDETECTED, 0, QM_UNDETECTED_NO_FORMAT);
    if (!is_supported_depth(block.bits)) return fail(QM_ERR_FORMAT_BIT_COUNT, block.bits);
    source_stream stream(bytes_of(block), leaving::as_found);
    return build_image(image, stream.io, load_options::applied, [&] { return run_filter(stream.io, {}, BMP_read); });
}

Status require_uncompressed(const bitmap_header& block) {
    if (block.storage == QM_STORAGE_PLAIN || block.storage == QM_STORAGE_GRAY16) return {};
    return fail(QM_ERR_IMAGE_FORMAT, block.storage, 0, "Only uncompressed DIB can be associated");
}

int32_t create_from_block(const bitmap_header& block, HQUIL& image) {
    if (const Status refused = require_uncompressed(block); refused.failed()) return refused.code();
    return callback_result([&] { return load_block(block, image); });
}

/// A blank image gives the code of its failure; a load from a block gives the error count, as a load does.
int32_t create_image(int32_t width, int32_t height, int32_t bits, uint32_t storage, const bitmap_header* block,
                     HQUIL* image) {
    if (const Status cleared = write_required(image, nullptr); cleared.failed()) return cleared.code();
    if (block) return create_from_block(*block, *image);

    Result<owned_image> created = create_blank_image(width, height, bits, storage);
    if (created.ok()) *image = created.value().release()->handle();
    return created.status().code();
}

}  // namespace

Result<owned_image> image_from_block(const bitmap_header& block) {
    QM_TRY(require_uncompressed(block));
    HQUIL image = nullptr;
    QM_TRY(guarded([&] { return load_block(block, image); }));
    if (image_record* made = find_image(image)) return owned_image(made);
    return fail(QM_ERR_NO_RASTER);
}

QM_API int32_t QM_CALL iQM_image_create_DIB_ex(int32_t width, int32_t height, int32_t bits, uint32_t storage,
                                               const QM_DIB_header* block, HQUIL* image) {
    return create_image(width, height, bits, storage, block, image);
}

QM_API int32_t QM_CALL QM_image_create_DIB_ex(int32_t width, int32_t height, int32_t bits, uint32_t storage,
                                              const QM_DIB_header* block, HQUIL* image) {
    iQM_error_clear();
    return create_image(width, height, bits, storage, block, image);
}

QM_API int32_t QM_CALL QM_image_create_DIB(int32_t width, int32_t height, int32_t bits, const QM_DIB_header* block,
                                           HQUIL* image) {
    iQM_error_clear();
    return create_image(width, height, bits, QM_STORAGE_PLAIN, block, image);
}

}  // namespace qm
