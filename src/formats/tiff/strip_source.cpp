/*
 * Delivers a page's rows from strips stored plain or as PackBits, with the samples interleaved or
 * in separate planes. begin() sets the place of each plane, take() hands out one row of a plane
 * and has refill() fetch more when none is waiting, and next_row() joins the planes and turns
 * reversed bits round. The planes share one reader, so each keeps its own position between
 * refills.
 */
#include "formats/tiff/strip_source.hpp"

#include <algorithm>

#include "image/bits.hpp"

namespace qm::tiff {
namespace {

// Two bytes of PackBits stand for at most 128.
constexpr uint64_t best_packbits_ratio = 64;

void reverse_bits(const_bytes source, bytes target) {
    std::ranges::transform(source, target.begin(), [](uint8_t byte) { return reversed_bits[byte]; });
}

}  // namespace

strip_source::strip_source(const stream& data, const TIF_info& page)
    : page_(page), base_(data.base()), input_(data.io(), data.order()) {
    for (plane_state& plane : planes_) plane.position = page.directory_end;
}

Status strip_source::begin(uint32_t strip) {
    for (size_t index = 0; index < page_.plane_count(); ++index) {
        const uint64_t place = page_.strip_index(index, strip);
        if (place >= page_.all_offsets.size()) return fail(QM_ERR_PIXELS_READ, strip, index);
        const uint32_t offset = page_.all_offsets[static_cast<size_t>(place)];
        // Rows read ahead stay waiting and the position stays behind them, so the plane goes on
        // without a gap.
        if (offset == 0) continue;
        planes_[index].position = base_ + offset;
        planes_[index].waiting = {};
    }
    return {};
}

bool strip_source::is_reversed_after_reading() const {
    // PackBits control bytes are stored in reverse too, so its decoder turns each byte round itself.
    return page_.fill_order == QM_FILL_LOW_BIT_FIRST && page_.compression != coding::packbits;
}

size_t strip_source::read_rows(bytes rows, size_t row_size) {
    // A row cut short is left out: 250 bytes read for rows of 100 count as 200.
    if (page_.compression != coding::packbits) return input_.read(rows) / row_size * row_size;

    packbits_decoder decoder({.low_bit_first = page_.fill_order == QM_FILL_LOW_BIT_FIRST});
    size_t filled = 0;
    while (filled < rows.size() && decoder.decode_row(input_, rows.subspan(filled, row_size)) == row_size)
        filled += row_size;
    return filled;
}

Status strip_source::refill(plane_state& plane, uint64_t row_size) {
    input_.seek(plane.position);
    const bool is_packed = page_.compression == coding::packbits;
    // This test comes before the allocation, so that a huge width with little data behind it ends
    // the rows instead of claiming memory. 100 bytes of PackBits give at most 6400, so a row of
    // 7000 is not tried.
    if (row_size > static_cast<uint64_t>(input_.remaining()) * (is_packed ? best_packbits_ratio : 1)) return {};

    if (!is_packed && !page_.has_planes()) {
        plane.waiting = input_.take(static_cast<size_t>(row_size));
    } else {
        const uint64_t rows =
            page_.has_planes() ? std::clamp<uint64_t>(default_stream_buffer / row_size, 1, page_.rows_per_strip) : 1;
        // The room keeps its first size, so each call for a plane must name the same row size.
        if (plane.room.empty()) QM_TRY(plane.room.resize(static_cast<int64_t>(rows * row_size)));
        plane.waiting = plane.room.span().first(read_rows(plane.room, static_cast<size_t>(row_size)));
    }
    plane.position = input_.tell();
    return {};
}

Result<const_bytes> strip_source::take(size_t plane, uint64_t size) {
    plane_state& state = planes_[plane];
    if (state.waiting.empty()) QM_TRY(refill(state, size));
    const size_t count = state.waiting.empty() ? 0 : static_cast<size_t>(size);
    // With three rows of 100 bytes waiting, the first 100 are returned and 200 stay.
    return std::exchange(state.waiting, state.waiting.subspan(count)).first(count);
}

Status strip_source::join_planes() {
    const size_t pixel_bits = page_.pixel_bits;
    size_t first_bit = 0;
    for (size_t plane = 0; plane < page_.plane_count(); ++plane) {
        const const_bytes samples = QM_TRY(take(plane, page_.stored_row_size(plane)));
        if (samples.empty()) return fail(QM_ERR_PIXELS_READ, plane);
        if (row_.empty()) QM_TRY(row_.resize(static_cast<int64_t>(page_.row_size())));

        // The samples lie in the plane's own room, and each row of them is taken once.
        if (is_reversed_after_reading())
            reverse_bits(samples, planes_[plane].room.span().subspan(samples.data() - planes_[plane].room.data()));

        const size_t bits = page_.bits_per_sample[plane];
        // Samples that fill whole bytes are copied as bytes. With three planes of 8 bits, pixel 2
        // of the second plane goes to byte 2 * 3 + 1 = 7.
        if (bits == 8 && pixel_bits % 8 == 0 && first_bit % 8 == 0) {
            for (size_t x = 0; x < page_.width; ++x) row_[x * (pixel_bits / 8) + first_bit / 8] = samples[x];
        } else {
            // With planes of 5, 6 and 5 bits, pixel 1 of the second plane moves from bit 6 to bit
            // 16 + 5 = 21.
            for (size_t x = 0; x < page_.width; ++x)
                bits_copy(row_, x * pixel_bits + first_bit, samples, x * bits, bits);
        }
        first_bit += bits;
    }
    return {};
}

Result<const_bytes> strip_source::next_row() {
    if (page_.has_planes()) {
        // Bit positions within a row must fit 32 bits.
        if (page_.row_size() > UINT32_MAX / 8) return fail(QM_ERR_TIFF_RASTER_TOO_LONG, page_.width);
        QM_TRY(join_planes());
        return row_.span();
    }

    const const_bytes samples = QM_TRY(take(0, page_.row_size()));
    if (samples.empty() || !is_reversed_after_reading()) return samples;
    // The samples may lie in the reader's buffer, which is not ours to change, so the reversed row
    // gets its own room.
    if (row_.empty()) QM_TRY(row_.resize(std::ssize(samples)));
    reverse_bits(samples, row_);
    return row_.span();
}

}  // namespace qm::tiff
