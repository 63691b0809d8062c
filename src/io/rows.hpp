// The image as a filter sees it: a header, attributes and rows that count from the top. A failure here has been
// reported already, or is the caller's wish to stop; either way a filter only passes it on.
#pragma once

#include <functional>
#include <optional>

#include "core/buffer.hpp"
#include "core/error_stack.hpp"
#include "image/palette.hpp"
#include "image/runs.hpp"
#include "io/descriptor.hpp"

namespace qm {

enum class layer { image, alpha };

/// The bytes of a padded row, for a header that one of the functions below has passed.
constexpr size_t row_size(const bitmap_header& header) {
    return static_cast<size_t>(row_stride(header.width, header.bits));
}

/// A header with its palette.
struct bitmap_info {
    bitmap_header header{};
    palette_table palette{};

    /// The entries that the depth has: none above 8 bits.
    palette_span colors() { return {palette.data(), palette_entries(header.bits)}; }
    const_palette_span colors() const { return {palette.data(), palette_entries(header.bits)}; }
};

/// @name Readers
/// @{
/// Comes once, before anything else. It refuses a negative size (QM_ERR_HEADER_INVALID) and a row that no block can
/// hold (QM_ERR_NO_MEMORY), so allocate after it. Entries that the palette lacks are black.
///
/// QM_STORAGE_RUNS makes no difference here: any 1-bit image takes packed rows, and run lists through run_row_store.
Status IO_DIB_create(IO_descriptor& io, const bitmap_header& header, const_palette_span palette = {});
Status IO_alpha_create(IO_descriptor& io, const bitmap_header& header, const_palette_span palette = {});

/// For a reader that has all its packed rows at hand. It creates the image as IO_DIB_create() does; where the default
/// callbacks build it as packed rows with no progress to report, `fill` then writes the image's rows in place, in
/// stored order (the bottom row first), and must write every byte of them. A failure of `fill` leaves the rows zero.
/// The result tells whether `fill` ran; if not, deliver the rows through IO_raster_set() as usual.
Result<bool> IO_DIB_create_in_place(IO_descriptor& io, const bitmap_header& header, const_palette_span palette,
                                    const std::function<Status(bytes stored_rows)>& fill);

/// A packed row, as a rule with its padding. What a shorter one lacks is 0.
inline Status IO_raster_set(IO_descriptor& io, int32_t y, const_bytes row) {
    return Status::from_code(io.row_set(io.row_set_context, row.data(), y, static_cast<uint32_t>(row.size())));
}

inline Status IO_alpha_raster_set(IO_descriptor& io, int32_t y, const_bytes row) {
    return Status::from_code(
        io.alpha_row_set(io.alpha_row_set_context, row.data(), y, static_cast<uint32_t>(row.size())));
}

/// For data that end early: the rows delivered stay, and the load succeeds.
void warn_end_of_data(error_value first, error_value second = 0,
                      std::source_location where = std::source_location::current());

/// Delivers 1-bit rows as run lists: straight into the image where one is being built, else unpacked.
class run_row_store {
public:
    static Result<run_row_store> create(IO_descriptor& io, int32_t width);

    Status set(int32_t y, change_list changes);

    /// The record's width must be the store's.
    Status set(int32_t y, runs_row runs);

    /// Whether the rows go straight into the image, where changes are stored as they are. Else they are unpacked.
    bool is_direct() const;

private:
    run_row_store(IO_descriptor& io, int32_t width) : io_(&io), width_(width) {}

    IO_descriptor* io_;
    int32_t width_;
    buffer<uint8_t> packed_;
};

/// Tells a QM_ATTRIBUTE_. The result says whether it was applied, and is no reason to stop.
int32_t IO_attribute_set(IO_descriptor& io, int32_t code, intptr_t value);

inline int32_t io_attribute_address_set(IO_descriptor& io, int32_t code, const void* value) {
    return IO_attribute_set(io, code, reinterpret_cast<intptr_t>(value));
}

inline void IO_resolution_set(IO_descriptor& io, const QM_resolution& resolution) {
    io_attribute_address_set(io, QM_ATTRIBUTE_RESOLUTION, &resolution);
}

/// The table through which the image's 16-bit grey is shown, to be filled in; empty when no image is being built.
bytes IO_gray16_table_get(IO_descriptor& io);
/// @}

/// @name Writers
/// @{
/// The image to be saved, or in tile mode one tile. It has pixels (else QM_ERR_DIMENSIONS) and packed rows that a block
/// can hold. The depth may be any number, since a caller's callback may have made the header up.
Result<bitmap_info> IO_DIB_get(IO_descriptor& io);

/// Nothing for an image without alpha.
Result<std::optional<bitmap_info>> IO_alpha_get(IO_descriptor& io);

/// Fills `row` with a packed row.
Status IO_raster_get(IO_descriptor& io, int32_t y, bytes row);
Status IO_alpha_raster_get(IO_descriptor& io, int32_t y, bytes row);

/// The image's packed rows of `header` in stored order (the bottom row first) in one piece, where the default
/// callbacks would give them unchanged and report no progress; empty otherwise.
const_bytes IO_stored_rows_get(IO_descriptor& io, const bitmap_header& header);

/// Fetches packed rows with their padding, without a copy where it can. A row is good until the next.
class row_fetch {
public:
    static Result<row_fetch> create(IO_descriptor& io, const bitmap_header& header, layer which = layer::image);

    Result<const_bytes> get(int32_t y);

private:
    row_fetch(IO_descriptor& io, layer which) : io_(&io), layer_(which) {}

    IO_descriptor* io_;
    layer layer_;
    buffer<uint8_t> row_;
};

/// Fetches 1-bit rows as changes that ascend strictly and stay below the width, without unpacking an image of run
/// lists. A list is good until the next.
class run_row_fetch {
public:
    static Result<run_row_fetch> create(IO_descriptor& io, int32_t width);

    Result<change_list> get(int32_t y);

private:
    run_row_fetch(IO_descriptor& io, row_fetch packed, runs_builder changes)
        : io_(&io), packed_(std::move(packed)), changes_(std::move(changes)) {}

    IO_descriptor* io_;
    row_fetch packed_;
    runs_builder changes_;
};

/// Fetches row `y` with a row_fetch or a run_row_fetch. A caller's callback may stop a save without a word, and the cut
/// stream must not pass for a whole one, so a stop that leaves no error behind is reported as QM_ERR_INTERRUPTED.
template <class Fetch>
auto fetch_reporting_stop(Fetch& fetch, int32_t y, std::source_location where = std::source_location::current())
    -> decltype(fetch.get(y)) {
    const error_mark mark;
    auto fetched = fetch.get(y);
    if (fetched.failed() && mark.status().ok()) return fail(QM_ERR_INTERRUPTED, y, 0, nullptr, where);
    return fetched;
}

/// Whether the caller hands out its rows by address, and they may be asked for so: not in tile mode.
bool IO_raster_get_second_exists(const IO_descriptor& io, layer which = layer::image);

/// Such a row; empty when the caller has no more.
Result<const_bytes> IO_raster_get_second(IO_descriptor& io, int32_t y, size_t size, layer which = layer::image);

/// Asks for a QM_ATTRIBUTE_. Non-zero when one of the codes 1 to 9 was supplied.
int32_t IO_attribute_get(IO_descriptor& io, int32_t code, void* value);

/// Its denominators are never 0.
inline std::optional<QM_resolution> IO_resolution_get(IO_descriptor& io) {
    QM_resolution resolution{};
    return IO_attribute_get(io, QM_ATTRIBUTE_RESOLUTION, &resolution) ? std::optional(resolution) : std::nullopt;
}
/// @}

/// The header as the callbacks, or the tile mode, give it: unchecked, and of zeros for missing alpha.
Status io_header_fetch(IO_descriptor& io, layer which, bitmap_header& header, palette_entry* palette);

}  // namespace qm
