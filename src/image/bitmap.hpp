#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/buffer.hpp"
#include "core/bytes.hpp"
#include "image/header.hpp"
#include "image/palette.hpp"
#include "image/runs.hpp"

namespace qm {

/// A bitmap block seen in place. Like a span it is cheap to copy, and being const does not protect the pixels.
///
/// The depth is 1, 4, 8, 16, 24 or 32 and suits the storage code; width and height may be 0. Rows count from the top
/// unless they are called stored rows.
class bitmap_view {
public:
    bitmap_view() = default;

    /// The block must have passed check_header().
    explicit bitmap_view(bitmap_header* block)
        : block_(block),
          rows_(reinterpret_cast<uint8_t*>(block) + rows_offset(*block)),
          stride_(static_cast<size_t>(row_stride(block->width, block->bits))),
          width_(block->width),
          height_(block->height),
          bits_(block->bits),
          storage_(block->storage) {}

    explicit operator bool() const { return block_ != nullptr; }

    bitmap_header* block() const { return block_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t bits() const { return bits_; }
    uint32_t storage() const { return storage_; }
    bool has_runs() const { return storage_ == QM_STORAGE_RUNS; }
    bool is_empty() const { return width_ == 0 || height_ == 0; }

    /// The header of a bitmap like this one with another size, or another depth and storage. The resolution is kept.
    bitmap_header header_for_size(int32_t width, int32_t height) const {
        return DIB_init(width, height, bits_, storage_, block_->x_resolution, block_->y_resolution);
    }
    bitmap_header header_for_depth(int32_t bits, uint32_t storage = QM_STORAGE_PLAIN) const {
        return DIB_init(width_, height_, bits, storage, block_->x_resolution, block_->y_resolution);
    }

    /// Both are empty when the bitmap has none.
    std::span<uint32_t> masks() const {
        auto* first = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(block_) + block_->header_size);
        return {first, masks_size(storage_) / sizeof(uint32_t)};
    }
    palette_span palette() const {
        const size_t count = palette_entries(bits_, storage_);
        return {reinterpret_cast<palette_entry*>(rows_) - count, count};
    }

    /// The bytes of a packed row with its padding, whatever the storage.
    size_t stride() const { return stride_; }

    /// All that follows the palette: the packed rows, or the area of the run lists.
    bytes rows() const { return {rows_, has_runs() ? block_->image_size : stride_ * height_}; }

    /// Packed rows only.
    bytes row(int32_t y) const { return stored_row(height_ - 1 - y); }
    bytes stored_row(int32_t index) const { return bytes(rows_, stride_ * height_).subspan(stride_ * index, stride_); }

    /// The whole block.
    const_bytes block_bytes() const { return {reinterpret_cast<const uint8_t*>(block_), rows_ + rows().size()}; }

private:
    bitmap_header* block_ = nullptr;
    uint8_t* rows_ = nullptr;
    size_t stride_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t bits_ = 0;
    uint32_t storage_ = 0;
};

/// Whether a bitmap with this header can exist: QM_ERR_OUT_OF_LIMITS for a negative size, QM_ERR_IMAGE_FORMAT for a
/// depth or storage code that cannot be, QM_ERR_NO_MEMORY for packed rows of more than max_block_size bytes.
Status check_header(const bitmap_header& header);

/// A bitmap block with its owner, and for run lists the table that finds each row's record.
class bitmap : public bitmap_view {
public:
    bitmap() = default;
    bitmap(bitmap&& other) noexcept { swap(other); }
    bitmap& operator=(bitmap other) noexcept {
        swap(other);
        return *this;
    }
    ~bitmap();

    /// A bitmap of zeros with the header's size, depth, storage and resolution, the default masks, and as much of the
    /// palette as fits. Run lists start without rows; a width that they cannot hold gives packed rows instead. With
    /// fill::none packed rows hold whatever the memory held, for a caller that writes every byte before any is read.
    static Result<bitmap> create(const bitmap_header& header, const_palette_span palette = {}, fill rows = fill::zeros);

    /// Takes over a block of a tag, or with mem_tag::none works in a caller's block without ever freeing or growing it.
    /// Run lists start without rows. On failure the block stays where it was.
    static Result<bitmap> adopt(bitmap_header* block, mem_tag owner);

    /// Works in a caller's block, whose run records, if it has any, lie one after the other from the top row down.
    static Result<bitmap> import(bitmap_header* block);

    /// A bitmap of zeros of another size with this one's depth, storage, masks, palette and resolution.
    Result<bitmap> blank_copy(int32_t width, int32_t height) const;

    Result<bitmap> copy() const;

    /// Copies of a 1-bit bitmap in the other storage. A bitmap that run lists cannot hold is copied as packed rows.
    Result<bitmap> packed_copy() const;
    Result<bitmap> runs_copy() const;

    /// Gives the block to a tag, or for good to the caller of the library, and becomes empty. On failure (null) nothing
    /// changes. Only a large block of the library's can go to the caller.
    bitmap_header* release_to(mem_tag owner);
    bitmap_header* release_to_caller();

    /// @name Rows of a 1-bit bitmap in either storage
    /// Storing may move the block, which ends the life of all views and records taken from it. A row that no record can
    /// hold turns the whole bitmap into packed rows. A failure leaves the bitmap as it was.
    /// @{
    Status store_row(int32_t y, change_list changes);
    Status store_row(int32_t y, runs_row runs);
    Status store_row(int32_t y, const_bytes bits);

    /// The packed row: the stored one, or `scratch` (stride() bytes) filled from the run list. Good for any depth.
    const_bytes packed_row(int32_t y, bytes scratch) const;
    /// @}

    /// @name Run lists only
    /// @{
    /// A row that was never stored takes the record of the nearest one that was, and keeps it; with none it is all 1.
    runs_row runs(int32_t y) const;

    /// Where runs(y) lies in rows(), unless no row is stored at all.
    std::optional<uint32_t> runs_offset(int32_t y) const;

    /// Like store_row(), but reuses the place of the row's present record where it can.
    Status replace_runs(int32_t y, runs_row runs);

    /// Turns the bitmap upside down without moving a record.
    void reverse_run_rows();

    /// Fills the rows never stored with 1-bits and gives spare room back. It does nothing to packed rows.
    Status compact_runs();
    /// @}

    void swap(bitmap& other) noexcept;

private:
    static constexpr uint32_t no_record = UINT32_MAX;

    struct run_table {
        buffer<uint32_t> offsets;  // into rows(), by stored row
        uint32_t used = 0;         // where the next record goes
        bool has_shared_records = false;
        std::array<uint16_t, runs_row::framing_words> blank{};
    };

    static Result<bitmap> allocate(const bitmap_header& header, uint64_t rows_size, int32_t error, fill rows);
    void copy_colors_from(const bitmap_view& source);
    Status start_run_table();
    Status index_imported_runs();

    uint32_t& offset_of(int32_t y) const { return runs_.offsets[height() - 1 - y]; }
    runs_row record_at(uint32_t offset) const;
    std::span<uint16_t> spare_words() const;
    uint64_t live_run_bytes() const;
    Result<bitmap> repacked(uint64_t capacity) const;
    Status append_record(int32_t y, size_t most_words, auto write_record, auto write_bits);

    mem_tag owner_ = mem_tag::none;
    mutable run_table runs_;  // reading a missing row fills in its offset
};

}  // namespace qm
