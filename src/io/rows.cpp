/*
 * Stands between readers and writers and the callbacks of an IO_descriptor: it checks headers,
 * completes palettes and turns return codes into a Status. A reader creates the image first and
 * then delivers its rows, singly or in one fill; a writer gets the header first and then fetches
 * rows. Both sides compare the descriptor's callbacks with the default ones, and where they match
 * and the image suits, they work on the image itself instead of calling through the descriptor.
 * Tile mode turns the writers' shortcuts off.
 */
#include "io/rows.hpp"

#include "image/resolution.hpp"
#include "io/load_callbacks.hpp"
#include "io/save_callbacks.hpp"
#include "io/tiles.hpp"

namespace qm {
namespace {

// A row of exactly max_block_size bytes passes. Row buffers are later sized by narrowing the
// stride to a signed number, which relies on this check having come first.
Status check_row_size(const bitmap_header& header) {
    const uint64_t size = row_stride(header.width, header.bits);
    return size <= max_block_size ? Status() : fail(QM_ERR_NO_MEMORY, size);
}

/// What a creation callback is given: a header that it can rely on, and a palette of all the entries it may read.
struct announcement {
    bitmap_header header;
    buffer<palette_entry> palette;
};

// Zero width or height passes here, unlike in check_for_saving(). Header and palette are copies,
// so a callback that writes to them does not change the reader's own.
Result<announcement> announced(bitmap_header header, const_palette_span palette) {
    if (header.width < 0 || header.height < 0) return fail(QM_ERR_HEADER_INVALID, header.width, header.height);
    QM_TRY(check_row_size(header));
    if (header.storage == QM_STORAGE_RUNS) header.storage = QM_STORAGE_PLAIN;

    const size_t entries = palette_entries(header.bits, header.storage);
    // The buffer has at least max_indexed_colors entries whatever the depth, so a callback may
    // read that many without knowing how many were supplied. Surplus colours are dropped: of 20
    // given for a 4-bit image, 16 are copied.
    auto whole = QM_TRY(buffer<palette_entry>::create(std::max<int64_t>(entries, max_indexed_colors)));
    std::ranges::copy(palette.first(std::min(palette.size(), entries)), whole.begin());
    return announcement{header, std::move(whole)};
}

Status announce(QM_header_set_callback callback, void* context, const bitmap_header& header,
                const_palette_span palette) {
    // The copies live only until the callback returns, so it must not keep either pointer.
    announcement made = QM_TRY(announced(header, palette));
    return Status::from_code(callback(context, &made.header, made.palette.data()));
}

/// The block of the default callbacks, when they would build the image as packed rows and no one would see the rows
/// arrive one by one.
load_CB_data* in_place_block(const IO_descriptor& io, const bitmap_header& header) {
    auto* block = static_cast<load_CB_data*>(io.DIB_create_context);
    const bool is_default = io.DIB_create == load_DIB_create_default && io.row_set == load_raster_set_default;
    const bool is_one_block = block && io.row_set_context == block;
    // The order of the tests matters: the context is known to be a load_CB_data only once both
    // callbacks are the default ones, so `progress` is read last. Both contexts must be the same
    // block, or the rows would belong to another image than the one created.
    return is_default && is_one_block && !block->main_half.progress && header.bits != 1 ? block : nullptr;
}

// Changes the header in place: run storage becomes plain, since writers are given packed rows.
Status check_for_saving(bitmap_header& header) {
    if (header.width < 1 || header.height < 1) return fail(QM_ERR_DIMENSIONS, header.width, header.height);
    if (header.storage == QM_STORAGE_RUNS) header.storage = QM_STORAGE_PLAIN;
    return check_row_size(header);
}

Status fetch_row(IO_descriptor& io, layer which, int32_t y, bytes row) {
    return io.tile_mode == QM_TILES_OFF ? io_source_row_get(io, which, y, row) : io_tile_row_get(io, which, y, row);
}

/// The image behind the row callback, unless tile mode stands between them.
image_source* direct_source(const IO_descriptor& io, layer which) {
    return io.tile_mode == QM_TILES_OFF ? source_behind(io, which) : nullptr;
}

}  // namespace

Status IO_DIB_create(IO_descriptor& io, const bitmap_header& header, const_palette_span palette) {
    return announce(io.DIB_create, io.DIB_create_context, header, palette);
}

Status IO_alpha_create(IO_descriptor& io, const bitmap_header& header, const_palette_span palette) {
    return announce(io.alpha_create, io.alpha_create_context, header, palette);
}

Result<bool> IO_DIB_create_in_place(IO_descriptor& io, const bitmap_header& header, const_palette_span palette,
                                    const std::function<Status(bytes stored_rows)>& fill) {
    // Decided before anything is created, so that the image is created exactly once, on one path
    // or the other.
    load_CB_data* block = in_place_block(io, header);
    if (!block) {
        QM_TRY(IO_DIB_create(io, header, palette));
        return false;
    }
    const announcement made = QM_TRY(announced(header, palette));
    // With fill::none the new rows hold nothing defined, hence the duty of `fill` to write every
    // byte.
    QM_TRY(create_loaded_image(*block, layer::image, made.header, made.palette.data(), fill::none));
    const bytes rows = image_being_loaded(block, layer::image)->pixels.rows();
    if (const Status filled = fill(rows); filled.failed()) {
        // The image stays in the block after a failure, so its half-written rows are cleared
        // before the error goes on.
        std::ranges::fill(rows, 0);
        return filled;
    }
    return true;
}

void warn_end_of_data(error_value first, error_value second, std::source_location where) {
    warn(QM_WARN_END_OF_DATA, first, second, "Unexpected end of data", where);
}

Result<run_row_store> run_row_store::create(IO_descriptor& io, int32_t width) {
    run_row_store store(io, width);
    // Made even if the rows will go straight into the image, because is_direct() is asked anew for
    // each row and the image may not exist yet.
    QM_TRY(store.packed_.resize(static_cast<int64_t>(row_stride(width, 1))));
    return store;
}

bool run_row_store::is_direct() const {
    if (io_->row_set != load_raster_set_default) return false;
    // The image must match in depth and width, as the lists are stored without conversion. With no
    // image, or another kind, the rows take the packed way through the callback.
    const image_record* image = image_being_loaded(io_->row_set_context, layer::image);
    return image && image->pixels.bits() == 1 && image->pixels.width() == width_;
}

Status run_row_store::set(int32_t y, change_list changes) {
    if (is_direct()) return QM_TRY(begin_loaded_row(io_->row_set_context, layer::image, y))->store_row(y, changes);
    runs_row_to_bits(changes, width_, packed_);
    return IO_raster_set(*io_, y, packed_);
}

Status run_row_store::set(int32_t y, runs_row runs) {
    if (is_direct()) return QM_TRY(begin_loaded_row(io_->row_set_context, layer::image, y))->store_row(y, runs);
    runs_row_to_bits(runs, packed_);
    return IO_raster_set(*io_, y, packed_);
}

int32_t IO_attribute_set(IO_descriptor& io, int32_t code, intptr_t value) {
    return io.attribute_set ? io.attribute_set(io.attribute_set_context, code, value) : 0;
}

bytes IO_gray16_table_get(IO_descriptor& io) {
    uint8_t* table = nullptr;
    // The callback gets the address of the local pointer and writes the table's address there. The
    // pointer, not the return value, decides: if it is still null, the result is empty.
    IO_attribute_set(io, QM_ATTRIBUTE_GRAY16_LUT_GET, reinterpret_cast<intptr_t>(&table));
    return table ? bytes(table, QM_LUT16_SIZE) : bytes();
}

Status io_header_fetch(IO_descriptor& io, layer which, bitmap_header& header, palette_entry* palette) {
    const bool is_tiled = io.tile_mode != QM_TILES_OFF;
    Status status;
    // Alpha is asked of its callback even in tile mode; only the image's header then comes from
    // the descriptor's own fields.
    if (which == layer::alpha) {
        status = Status::from_code(io.alpha_get(io.alpha_get_context, &header, palette));
    } else if (!is_tiled) {
        status = Status::from_code(io.DIB_get(io.DIB_get_context, &header, palette));
    } else {
        header = io.tiled_header;
        if (palette) std::copy_n(io.tiled_palette, palette_entries(header.bits), palette);
    }
    if (is_tiled) {
        // A tile stands for the whole image from here on: 1000 by 800 pixels in tiles of 256 by
        // 256 give a header of 256 by 256. This applies to both layers.
        header.width = static_cast<int32_t>(io.tile_width);
        header.height = static_cast<int32_t>(io.tile_height);
    }
    return status;
}

Result<bitmap_info> IO_DIB_get(IO_descriptor& io) {
    bitmap_info info;
    QM_TRY(io_header_fetch(io, layer::image, info.header, info.palette.data()));
    QM_TRY(check_for_saving(info.header));
    return info;
}

Result<std::optional<bitmap_info>> IO_alpha_get(IO_descriptor& io) {
    bitmap_info info;
    QM_TRY(io_header_fetch(io, layer::alpha, info.header, info.palette.data()));
    // Must precede the size check, which would refuse the zero header of a missing alpha as an
    // error. The depth is tested because tile mode fills in a size even then.
    if (info.header.bits == 0) return std::nullopt;
    QM_TRY(check_for_saving(info.header));
    return info;
}

Status IO_raster_get(IO_descriptor& io, int32_t y, bytes row) { return fetch_row(io, layer::image, y, row); }

Status IO_alpha_raster_get(IO_descriptor& io, int32_t y, bytes row) { return fetch_row(io, layer::alpha, y, row); }

const_bytes IO_stored_rows_get(IO_descriptor& io, const bitmap_header& header) {
    const image_source* source = direct_source(io, layer::image);
    const const_bytes rows = source ? source->stored_rows() : const_bytes();
    // The header may differ from the image behind the callback, so the sizes must agree: 3 rows of
    // 8 pixels need 72 bytes at 24 bits, and an 8-bit image with its 24 bytes gives an empty
    // result.
    return rows.size() == row_size(header) * header.height ? rows : const_bytes();
}

Result<row_fetch> row_fetch::create(IO_descriptor& io, const bitmap_header& header, layer which) {
    row_fetch fetch(io, which);
    QM_TRY(fetch.row_.resize(static_cast<int64_t>(row_stride(header.width, header.bits))));
    return fetch;
}

Result<const_bytes> row_fetch::get(int32_t y) {
    // A row of another size cannot be lent out as it is, since the caller counts on the length
    // that its header implies. It is fetched into `row_` instead.
    if (image_source* source = direct_source(*io_, layer_); source && source->row_size() == row_.size()) {
        return source->row(y);
    }
    QM_TRY(fetch_row(*io_, layer_, y, row_));
    return row_.span();
}

Result<run_row_fetch> run_row_fetch::create(IO_descriptor& io, int32_t width) {
    // Only width and depth matter for the row buffer, so a height of 1 will do.
    row_fetch packed = QM_TRY(row_fetch::create(io, DIB_init(width, 1, 1)));
    return run_row_fetch(io, std::move(packed), QM_TRY(runs_builder::create(width)));
}

Result<change_list> run_row_fetch::get(int32_t y) {
    if (image_source* source = direct_source(*io_, layer::image); source && source->has_whole_run_rows()) {
        const runs_row runs = QM_TRY(source->runs(y));
        // The builder still holds the previous row. Each column then flips the rest of the row:
        // changes at 2 and 5 leave columns 2 to 4 different from their surroundings.
        changes_.clear();
        for (const int32_t column : runs.changes()) changes_.flip_from(column);
    } else {
        changes_.assign_bits(QM_TRY(packed_.get(y)));
    }
    return changes_.changes();
}

bool IO_raster_get_second_exists(const IO_descriptor& io, layer which) {
    return io.tile_mode == QM_TILES_OFF && (which == layer::image ? io.row_address_get : io.alpha_row_address_get);
}

Result<const_bytes> IO_raster_get_second(IO_descriptor& io, int32_t y, size_t size, layer which) {
    if (!IO_raster_get_second_exists(io, which)) return const_bytes();

    // Starts as success, so a callback that returns null without setting a code means that there
    // are no more rows; a failing code becomes an error. The code is not looked at when a row is
    // returned.
    int32_t code = QM_SUCCESS;
    const auto count = static_cast<uint32_t>(size);
    const uint8_t* row = which == layer::image ? io.row_address_get(io.row_get_context, y, count, &code)
                                               : io.alpha_row_address_get(io.alpha_row_get_context, y, count, &code);
    if (row) return const_bytes(row, size);
    QM_TRY(Status::from_code(code));
    return const_bytes();
}

int32_t IO_attribute_get(IO_descriptor& io, int32_t code, void* value) {
    // Where a callback exists, its answer is final: a 0 does not lead to the header's resolution
    // below. Only a resolution that was supplied is made readable.
    if (io.attribute_get) {
        const int32_t answer = io.attribute_get(io.attribute_get_context, code, value);
        if (answer != 0 && code == QM_ATTRIBUTE_RESOLUTION) {
            auto& resolution = *static_cast<QM_resolution*>(value);
            resolution = readable_resolution(resolution);
        }
        return answer;
    }
    if (code != QM_ATTRIBUTE_RESOLUTION) return 0;

    bitmap_info info;
    // Set before the fetch, so that it shows whether the fetch itself left an error behind.
    const error_mark mark;
    if (const Status fetched = io_header_fetch(io, layer::image, info.header, info.palette.data()); fetched.failed()) {
        // The writer goes on without a resolution, but a save whose header the caller refused must not pass for a
        // whole one.
        if (mark.status().ok()) fail(fetched.code() < 0 ? fetched.code() : QM_ERR_INTERRUPTED).ignore();
        return 0;
    }
    *static_cast<QM_resolution*>(value) = header_resolution(info.header, settings.resolution_unit);
    return 1;
}

}  // namespace qm
