// Pixels without a header, whose layout the caller gives to the raw-load functions. They arrive in padded rows, the
// bottom row first.
#include "core/modules.hpp"
#include "formats/frame/built_in.hpp"
#include "formats/frame/conventions.hpp"
#include "io/buffered.hpp"
#include "os/option_blocks.hpp"

namespace qm {
namespace {

// With any other byte order in the options, raw_read swaps the two bytes of each 16-bit sample.
constexpr int32_t little_endian_samples = 1;

// The width limits the swap to real samples: with 3 pixels in a padded row of 8 bytes, the first 6
// are swapped and the last 2 stay.
void swap_samples(bytes row, int32_t width) {
    for (size_t i = 0; i + 1 < row.size() && i / 2 < static_cast<size_t>(width); i += 2) std::swap(row[i], row[i + 1]);
}

/// Every level of the 16 bits is shown by its high byte.
void show_gray16(IO_descriptor& io) {
    if (const bytes table = IO_gray16_table_get(io); !table.empty()) {
        for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i / 256);
    }
    IO_attribute_set(io, QM_ATTRIBUTE_GRAY16_MASK, 0xFFFF);
}

Status raw_read(filter_frame& frame) {
    const auto options = frame.options<raw_options>();
    QM_TRY(require_depth(options.bits, {1, 4, 8, 16, 24}));
    const bool is_gray16 = options.bits == 16;
    const bitmap_header header =
        DIB_init(options.width, options.height, options.bits, is_gray16 ? QM_STORAGE_GRAY16 : QM_STORAGE_PLAIN);
    // The data brings no palette, so depths up to the indexed limit are shown as gray levels.
    QM_TRY(
        IO_DIB_create(frame.io, header, options.bits <= max_indexed_bits ? gray_ramp(options.bits) : palette_table{}));
    if (is_gray16 && ext_supports_gray16()) show_gray16(frame.io);

    const bool is_swapped = is_gray16 && options.byte_order != little_endian_samples;
    buffered_reader in(frame.io, std::endian::native);
    return read_rows(frame.io, header, row_order::bottom_up, [&](bytes row) {
        // A row that comes up short is refused before its samples are touched.
        if (in.read(row) < row.size()) return false;
        if (is_swapped) swap_samples(row, header.width);
        return true;
    });
}

constexpr format_description description{
    .short_name = "RAW", .long_name = "RAW", .pattern = "*.raw", .capabilities = QM_CAN_LOAD};

}  // namespace

// There is no slot for detection or page info, since pixels without a header offer nothing to
// recognize; the layout comes from the options alone.
constinit const filter_functions RAW_filter{
    .read = read_slot<raw_read>,
    .query = query_slot<description>,
};

}  // namespace qm
