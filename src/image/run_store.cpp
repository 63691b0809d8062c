// The run lists of a bitmap. Records are appended to the area behind the palette; when it is full, the live ones move
// to a larger block, top row first.
#include <algorithm>

#include "image/bitmap.hpp"

namespace qm {
namespace {

std::span<uint16_t> as_words(bytes area) {
    return {reinterpret_cast<uint16_t*>(area.data()), area.size() / sizeof(uint16_t)};
}

}  // namespace

Status bitmap::start_run_table() {
    if (width() > runs_row::max_width) return fail(QM_ERR_COMPRESSION, width());
    QM_TRY(runs_.offsets.resize(height()));
    std::ranges::fill(runs_.offsets, no_record);
    runs_row::write({}, width(), runs_.blank);
    return {};
}

Status bitmap::index_imported_runs() {
    if (block()->image_size > max_block_size) return fail(QM_ERR_COMPRESSION, block()->image_size);
    for (int32_t y = 0; y < height(); ++y) {
        const auto record = runs_row::checked(as_words(rows().subspan(runs_.used)), width());
        if (!record) return fail(QM_ERR_COMPRESSION, y);
        offset_of(y) = runs_.used;
        runs_.used += record->words().size_bytes();
    }
    return {};
}

runs_row bitmap::record_at(uint32_t offset) const { return runs_row(as_words(rows().subspan(offset)).data()); }

std::span<uint16_t> bitmap::spare_words() const {
    // What follows the records in a caller's block is not ours to write.
    return owner_ == mem_tag::none ? std::span<uint16_t>() : as_words(rows().subspan(runs_.used));
}

std::optional<uint32_t> bitmap::runs_offset(int32_t y) const {
    uint32_t& offset = offset_of(y);
    if (offset != no_record) return offset;
    if (runs_.used == 0) return std::nullopt;

    // Of two rows equally near, the upper one lends its record.
    for (int32_t distance = 1; offset == no_record; ++distance) {
        if (distance <= y) offset = offset_of(y - distance);
        if (offset == no_record && distance < height() - y) offset = offset_of(y + distance);
    }
    runs_.has_shared_records = true;
    return offset;
}

runs_row bitmap::runs(int32_t y) const {
    const auto offset = runs_offset(y);
    return offset ? record_at(*offset) : runs_row(runs_.blank.data());
}

const_bytes bitmap::packed_row(int32_t y, bytes scratch) const {
    if (!has_runs()) return row(y);
    runs_row_to_bits(runs(y), scratch.first(stride()));
    return scratch.first(stride());
}

uint64_t bitmap::live_run_bytes() const {
    uint64_t total = 0;
    for (const uint32_t offset : runs_.offsets) {
        if (offset != no_record) total += record_at(offset).words().size_bytes();
    }
    return total;
}

/// A copy with only the live records, in an area of `capacity` bytes.
Result<bitmap> bitmap::repacked(uint64_t capacity) const {
    bitmap result = QM_TRY(allocate(header_for_size(width(), height()), capacity, QM_ERR_ALLOC_FAILED, fill::zeros));
    result.copy_colors_from(*this);
    for (int32_t y = 0; y < height(); ++y) {
        if (offset_of(y) == no_record) continue;
        const auto words = record_at(offset_of(y)).words();
        std::ranges::copy(words, result.spare_words().begin());
        result.offset_of(y) = result.runs_.used;
        result.runs_.used += words.size_bytes();
    }
    return result;
}

Status bitmap::append_record(int32_t y, size_t most_words, auto write_record, auto write_bits) {
    // The new row may lie in the present block, which therefore lives to the end.
    bitmap previous;
    if (has_runs() && spare_words().size() < most_words) {
        // Moving costs time by the live records and by the rows, so the room gained has to pay for both.
        const uint64_t live_bytes = live_run_bytes();
        const uint64_t room = std::max<uint64_t>(live_bytes, height() * uint64_t{sizeof(uint16_t)});
        previous = QM_TRY(repacked(live_bytes + most_words * sizeof(uint16_t) + room));
        swap(previous);
    }

    if (has_runs()) {
        if (const std::optional<runs_row> record = write_record(spare_words())) {
            offset_of(y) = runs_.used;
            runs_.used += record->words().size_bytes();
            return {};
        }
        *this = QM_TRY(packed_copy());
    }
    write_bits(row(y));
    return {};
}

Status bitmap::store_row(int32_t y, change_list changes) {
    return append_record(
        y, changes.size() + runs_row::framing_words,
        [&](std::span<uint16_t> words) { return runs_row::write(changes, width(), words); },
        [&](bytes target) { runs_row_to_bits(changes, width(), target); });
}

Status bitmap::store_row(int32_t y, runs_row runs) {
    return append_record(
        y, runs.words().size(),
        [&](std::span<uint16_t> words) {
            std::ranges::copy(runs.words(), words.begin());
            return runs_row(words.data());
        },
        [&](bytes target) { runs_row_to_bits(runs, target); });
}

Status bitmap::store_row(int32_t y, const_bytes bits) {
    return append_record(
        y, runs_row::max_words(width()),
        [&](std::span<uint16_t> words) { return runs_row::from_bits(bits, width(), words); },
        [&](bytes target) { std::ranges::copy(bits.first(std::min(bits.size(), target.size())), target.begin()); });
}

Status bitmap::replace_runs(int32_t y, runs_row runs) {
    const uint32_t offset = offset_of(y);
    if (offset == no_record || runs_.has_shared_records || runs.words().size() > record_at(offset).words().size()) {
        return store_row(y, runs);
    }
    std::memmove(&rows()[offset], runs.words().data(), runs.words().size_bytes());
    return {};
}

void bitmap::reverse_run_rows() { std::ranges::reverse(runs_.offsets); }

Status bitmap::compact_runs() {
    if (!has_runs()) return {};

    // A damaged file may lack millions of rows. Making room for all at once saves moving them again and again.
    const uint64_t missing_bytes = std::ranges::count(runs_.offsets, no_record) * uint64_t{sizeof runs_.blank};
    if (spare_words().size_bytes() < missing_bytes) *this = QM_TRY(repacked(live_run_bytes() + missing_bytes));
    for (int32_t y = 0; y < height(); ++y) {
        if (offset_of(y) != no_record) continue;
        std::memcpy(spare_words().data(), runs_.blank.data(), sizeof runs_.blank);
        offset_of(y) = std::exchange(runs_.used, runs_.used + uint32_t{sizeof runs_.blank});
    }
    if (owner_ == mem_tag::none || runs_.used == rows().size()) return {};

    const uint64_t size = rows_offset(*block()) + runs_.used;
    auto* moved = static_cast<bitmap_header*>(mem_realloc(owner_, block(), size));
    if (!moved) return fail(QM_ERR_ALLOC_FAILED, size);
    moved->image_size = runs_.used;
    static_cast<bitmap_view&>(*this) = bitmap_view(moved);
    return {};
}

}  // namespace qm
