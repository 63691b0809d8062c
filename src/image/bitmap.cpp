/*
 * Creates, adopts, copies and releases bitmap blocks, each one piece of memory with header, masks,
 * palette and rows. create() builds a block through allocate(), and both that and a caller's block
 * pass through adopt(), which checks the header before laying a view over it. The owner tag
 * decides who frees the block: with mem_tag::none the destructor leaves it alone.
 */
#include "image/bitmap.hpp"

#include <algorithm>

namespace qm {
namespace {

constexpr std::array<uint32_t, mask_count> gray16_masks{0xFFFF, 0xFFFF, 0xFFFF};
constexpr std::array<uint32_t, mask_count> color16_masks{0x001F, 0x03E0, 0x7C00};

// Room for a few changes per row; the area grows as needed.
constexpr uint64_t first_run_bytes_per_row = 32;

template <class T>
void copy_what_fits(std::span<const T> source, std::span<T> target) {
    std::ranges::copy(source.first(std::min(source.size(), target.size())), target.begin());
}

}  // namespace

Status check_header(const bitmap_header& header) {
    if (header.width < 0) return fail(QM_ERR_OUT_OF_LIMITS, header.width);
    if (header.height < 0) return fail(QM_ERR_OUT_OF_LIMITS, header.height);
    if (!storage_suits_depth(header.storage, header.bits))
        return fail(QM_ERR_IMAGE_FORMAT, header.storage, header.bits);
    // A longer header is accepted, but the masks behind it are read as uint32_t, hence the
    // multiple of 4.
    if (header.header_size < sizeof(bitmap_header) || header.header_size % sizeof(uint32_t) != 0) {
        return fail(QM_ERR_IMAGE_FORMAT, header.header_size);
    }

    // Run lists are held to this too, so that unpacking them is never impossible.
    const uint64_t stride = row_stride(header.width, header.bits);
    const uint64_t size = rows_offset(header) + stride * header.height;
    // The stride is tested by itself because at height 0 the size contains no row and would let
    // any width pass.
    if (stride > max_block_size || size > max_block_size) return fail(QM_ERR_NO_MEMORY, size);
    return {};
}

bitmap::~bitmap() {
    if (owner_ != mem_tag::none) mem_free(owner_, block());
}

void bitmap::swap(bitmap& other) noexcept {
    std::swap<bitmap_view>(*this, other);
    std::swap(owner_, other.owner_);
    std::swap(runs_, other.runs_);
}

Result<bitmap> bitmap::allocate(const bitmap_header& header, uint64_t rows_size, int32_t error, fill rows) {
    const mem_tag owner = mem_unique_tag_get();
    const uint64_t size = rows_offset(header) + rows_size;
    auto* block = static_cast<bitmap_header*>(mem_alloc(owner, size, rows));
    if (!block) return fail(error, size);
    if (rows == fill::none) std::memset(block, 0, rows_offset(header));  // masks and palette
    *block = header;
    // rows() takes the length of a run-list area from this field.
    block->image_size = static_cast<uint32_t>(rows_size);

    auto result = adopt(block, owner);
    // A failed adopt() has not taken the block, so it is freed here.
    if (result.failed()) mem_free(owner, block);
    return result;
}

Result<bitmap> bitmap::create(const bitmap_header& header, const_palette_span palette, fill rows) {
    bitmap_header own =
        DIB_init(header.width, header.height, header.bits, header.storage, header.x_resolution, header.y_resolution);
    QM_TRY(check_header(own));
    if (own.storage == QM_STORAGE_RUNS && own.width > runs_row::max_width) own.storage = QM_STORAGE_PLAIN;

    uint64_t rows_size = own.image_size;
    // An image_size of 128000 with 1000 rows starts at 32 * 1000 = 32000 bytes; one of 8000 stays
    // as it is.
    if (own.storage == QM_STORAGE_RUNS) rows_size = std::min(rows_size, first_run_bytes_per_row * own.height);
    // Run lists start from an area of zeros.
    bitmap result =
        QM_TRY(allocate(own, rows_size, QM_ERR_NO_MEMORY, own.storage == QM_STORAGE_RUNS ? fill::zeros : rows));

    if (own.bits == 16)
        copy_what_fits<uint32_t>(own.storage == QM_STORAGE_GRAY16 ? gray16_masks : color16_masks, result.masks());
    copy_what_fits(palette, result.palette());
    return result;
}

Result<bitmap> bitmap::adopt(bitmap_header* block, mem_tag owner) {
    QM_TRY(check_header(*block));
    bitmap result;
    static_cast<bitmap_view&>(result) = bitmap_view(block);
    if (result.has_runs()) QM_TRY(result.start_run_table());
    // Set last: if a step above fails, `result` has no owner yet and its destructor leaves the
    // block alone.
    result.owner_ = owner;
    return result;
}

Result<bitmap> bitmap::import(bitmap_header* block) {
    // A colour count of 0 means all; any other count that is not all would move the rows.
    const bool has_full_palette =
        block->colors_used == 0 || block->colors_used == palette_entries(block->bits, block->storage);
    QM_TRY(check_header(*block));
    // At 8 bits the rows are expected behind 256 entries; with a count of 16 they would be sought
    // 240 entries too far on.
    if (!has_full_palette) return fail(QM_ERR_IMAGE_FORMAT, block->colors_used);

    bitmap result = QM_TRY(adopt(block, mem_tag::none));
    if (result.has_runs()) QM_TRY(result.index_imported_runs());
    return result;
}

void bitmap::copy_colors_from(const bitmap_view& source) {
    copy_what_fits<uint32_t>(source.masks(), masks());
    copy_what_fits<palette_entry>(source.palette(), palette());
}

Result<bitmap> bitmap::blank_copy(int32_t width, int32_t height) const {
    bitmap result = QM_TRY(create(header_for_size(width, height)));
    result.copy_colors_from(*this);
    return result;
}

Result<bitmap> bitmap::copy() const {
    // Run lists cannot go the way below: blank_copy() may give them a smaller area than this one,
    // and a table without rows.
    if (has_runs()) return repacked(live_run_bytes());
    bitmap result = QM_TRY(blank_copy(width(), height()));
    std::ranges::copy(rows(), result.rows().begin());
    return result;
}

Result<bitmap> bitmap::packed_copy() const {
    if (!has_runs()) return copy();
    bitmap result = QM_TRY(create(header_for_depth(1), palette()));
    for (int32_t y = height() - 1; y >= 0; --y) runs_row_to_bits(runs(y), result.row(y));
    return result;
}

Result<bitmap> bitmap::runs_copy() const {
    if (has_runs()) return copy();
    bitmap result = QM_TRY(create(header_for_depth(1, QM_STORAGE_RUNS), palette()));
    // If a row fits no record, the result turns into packed rows midway; the remaining rows are
    // then stored as such and compact_runs() does nothing.
    for (int32_t y = 0; y < height(); ++y) QM_TRY(result.store_row(y, row(y)));
    QM_TRY(result.compact_runs());
    return result;
}

bitmap_header* bitmap::release_to(mem_tag owner) {
    if (owner_ != mem_tag::none && !mem_retag(owner_, block(), owner)) return nullptr;
    // Without this the old bitmap returned by std::exchange would free the block at the end of the
    // next statement, and the caller would get a dead pointer.
    owner_ = mem_tag::none;
    return std::exchange(*this, bitmap()).block();
}

bitmap_header* bitmap::release_to_caller() {
    // Unlike release_to(), this refuses a block without an owner, which is not the library's to
    // give away.
    if (owner_ == mem_tag::none || !mem_forget(owner_, block())) return nullptr;
    owner_ = mem_tag::none;
    return std::exchange(*this, bitmap()).block();
}

}  // namespace qm
