/*
 * Keeps the tags of one page as a list of entries beside one shared block of values, and moves
 * them between that form and the stored directory. Each new entry goes through append, whether it
 * was read from a stream or added for writing. Entries know their values by position and not by
 * address, so the block may move as it grows. Values are turned to the machine's byte order on
 * reading and to the file's on writing. Write keeps the entries in their present order, so sort
 * has to come first.
 */
#include "formats/tiff/directory.hpp"

#include <algorithm>

namespace qm::tiff {
namespace {

// A larger count is taken for damage. The limit also keeps a count times the largest type size, 8,
// within 32 bits.
constexpr uint32_t largest_believed_count = 0xFFFFFF;
constexpr size_t value_alignment = 8;
constexpr size_t first_values_room = 512;

/// Converts a value between the file's byte order and the machine's.
void reorder(bytes value, uint32_t type, std::endian order) {
    const bool is_fraction = type == QM_TAG_RATIONAL || type == QM_TAG_SRATIONAL;
    // A fraction is two 32-bit numbers, each of which is reversed by itself.
    const size_t unit = is_fraction ? sizeof(uint32_t) : type_size(type);
    // The test for units below 2 also catches a size of 0, with which the loop would never
    // advance.
    if (order == std::endian::native || unit < 2) return;
    for (size_t i = 0; i < value.size(); i += unit) std::ranges::reverse(value.subspan(i, unit));
}

}  // namespace

// The span that comes back points into the block and is good only until the next append, which may
// move it.
Result<bytes> TIF_tag_dir::append(tag id, uint32_t type, uint32_t count) {
    const uint64_t size = uint64_t{count} * type_size(type);
    // Includes room for padding, so that the next value starts on a multiple of 8. From 0, a value
    // of 6 bytes needs 14, and the next place is 13 / 8 * 8 = 8; a value of 8 bytes also ends at
    // 8.
    const uint64_t needed = values_used_ + size + value_alignment;
    if (needed > values_.size()) {
        // Grows by at least half, as from 512 to 768, so that many small tags do not each cause a
        // move. It comes before the entry is added, so a failure leaves the list as it was.
        QM_TRY(values_.resize(
            std::max<int64_t>({static_cast<int64_t>(needed), std::ssize(values_) / 2 * 3, first_values_room})));
    }
    // An unknown type is stored as 0, which makes the entry's size 0 whatever its count.
    entries_.push_back({id, static_cast<uint16_t>(type_size(type) ? type : 0), count, values_used_});
    values_used_ = static_cast<size_t>((needed - 1) / value_alignment * value_alignment);
    return values_.span().subspan(entries_.back().place, static_cast<size_t>(size));
}

// Entries are added to those already there, so a directory should be read into an empty object.
Status TIF_tag_dir::read(const stream& data, uint32_t offset) {
    const auto count_field = data.fields_at<stored::count_size>(offset);
    if (!count_field.is_whole()) return fail(QM_ERR_HEADER_READ, stored::count_size);
    const auto count = count_field.reader(data.order()).read<uint16_t>();

    auto table = QM_TRY(buffer<uint8_t>::create(stored::table_size(count)));
    // Reads from the count again, so that places within the table match the stored layout. Ten
    // entries take 2 + 120 + 4 = 126 bytes, and a file that ends before the link fails.
    const size_t found = data.read_at(offset, table);
    if (found < table.size()) return fail(QM_ERR_HEADER_READ, table.size(), found);
    end_ = static_cast<uint32_t>(offset + table.size());

    // Entries may share their values, but not so often that a small file could claim all memory.
    uint64_t budget = 4 * uint64_t{data.size()};
    for (size_t i = 0; i < count; ++i)
        QM_TRY(read_entry(data, table.span().subspan(stored::entry_place(i), stored::entry_size), budget));
    return {};
}

Status TIF_tag_dir::read_entry(const stream& data, const_bytes stored_entry, uint64_t& budget) {
    byte_reader fields(stored_entry, data.order());
    const tag id{fields.read<uint16_t>()};
    const auto type = fields.read<uint16_t>();
    auto count = fields.read<uint32_t>();
    if (count > largest_believed_count) count = 1;

    bytes value;
    // Up to 4 bytes lie in the entry itself, such as two shorts; three shorts lie elsewhere. An
    // unknown type has size 0 and always ends up here, so the division below never meets it.
    if (count * type_size(type) <= stored::value_room) {
        value = QM_TRY(append(id, type, count));
        std::ranges::copy(fields.take(value.size()), value.begin());
    } else {
        const auto offset = fields.read<uint32_t>();
        // The inner minimum keeps an offset past the end from wrapping round: it leaves 0 bytes
        // present.
        const uint64_t present = std::min<uint64_t>(data.size() - std::min(offset, data.size()), budget);
        // With 100 bytes left in the stream, 200 shorts are cut to 50.
        value = QM_TRY(append(id, type, static_cast<uint32_t>(std::min<uint64_t>(count, present / type_size(type)))));
        const size_t found = data.read_at(offset, value);
        if (found < value.size()) return fail(QM_ERR_HEADER_READ, value.size(), found);
        if (found > 0) end_ = std::max(end_, static_cast<uint32_t>(offset + found));
        // Cannot go below 0, because no more than the budget was asked for.
        budget -= found;
    }
    reorder(value, type, data.order());
    return {};
}

// With several entries of one tag the first wins. The pointer is good until entries are added or
// sorted.
const TIF_tag_dir::entry* TIF_tag_dir::find(tag id) const {
    const auto found = std::ranges::find(entries_, id, &entry::id);
    return found == entries_.end() ? nullptr : &*found;
}

const_bytes TIF_tag_dir::value(tag id) const {
    const entry* field = find(id);
    return field ? value(*field) : const_bytes();
}

std::optional<uint32_t> TIF_tag_dir::number(const entry& field, size_t index) const {
    if (index >= field.count) return std::nullopt;
    const uint8_t* place = value(field).data() + index * type_size(field.type);
    switch (field.type) {
        case QM_TAG_BYTE:
        case QM_TAG_SBYTE: return *place;
        case QM_TAG_SHORT:
        case QM_TAG_SSHORT: return load_le<uint16_t>(place);
        case QM_TAG_LONG:
        case QM_TAG_SLONG: return load_le<uint32_t>(place);
        // Texts, fractions and unknown types are not whole numbers; fraction and numbers rely on
        // this to tell the kinds apart.
        default: return std::nullopt;
    }
}

std::optional<uint32_t> TIF_tag_dir::number(tag id, size_t index) const {
    const entry* field = find(id);
    return field ? number(*field, index) : std::nullopt;
}

std::optional<rational> TIF_tag_dir::fraction(tag id, size_t index) const {
    const entry* field = find(id);
    if (!field || index >= field->count) return std::nullopt;
    // A whole number passes as n/1, so a tag stored as a long can still be read as a fraction.
    if (const auto whole = number(*field, index)) return rational{*whole, 1};
    if (field->type != QM_TAG_RATIONAL && field->type != QM_TAG_SRATIONAL) return std::nullopt;

    byte_reader parts(value(*field).subspan(index * sizeof(rational)), std::endian::native);
    // A denominator of 0 is read as 1, so 72/0 becomes 72. Callers that must notice the 0 have to
    // read the parts themselves, as luma_share does.
    return rational{parts.read<uint32_t>(), std::max(parts.read<uint32_t>(), 1U)};
}

Result<buffer<uint32_t>> TIF_tag_dir::numbers(tag id) const {
    const entry* field = find(id);
    // The first value shows whether the type is a whole number, as all values share it. A missing,
    // empty or unsuitable tag gives an empty buffer and no error.
    if (!field || !number(*field, 0)) return buffer<uint32_t>();

    auto all = QM_TRY(buffer<uint32_t>::create(field->count));
    for (size_t i = 0; i < all.size(); ++i) all[i] = number(*field, i).value_or(0);
    return all;
}

Status TIF_tag_dir::add(tag id, uint32_t type, const_bytes value) {
    // Callers have always been told of an unusable entry by this code.
    if (type_size(type) == 0 || value.size() < type_size(type)) return fail(QM_ERR_NO_MEMORY, id, type);
    // The stored entry count has 16 bits, so 65535 entries are the most.
    if (entries_.size() == UINT16_MAX) return fail(QM_ERR_TIFF_IFD_WRITE, id);

    // Bytes that do not fill a whole value are dropped: 7 bytes of shorts become 3 values. The
    // source must not lie in this directory's own block, which append may move.
    const bytes place = QM_TRY(append(id, type, static_cast<uint32_t>(value.size() / type_size(type))));
    std::ranges::copy(value.first(place.size()), place.begin());
    return {};
}

Status TIF_tag_dir::put_bytes(tag id, uint32_t type, const_bytes value) {
    const auto present = std::ranges::find(entries_, id, &entry::id);
    if (present == entries_.end()) return add(id, type, value);
    // A value may shrink in its place: a page whose rows run out early keeps fewer strips.
    const size_t unit = type_size(present->type);
    // The entry keeps its old type, so the new bytes must fit that type's size. An entry of
    // unknown type has size 0 and is refused by the second test, before the remainder would divide
    // by 0.
    if (value.empty() || value.size() > present->size() || value.size() % unit != 0) return fail(QM_ERR_INTERNAL, id);
    std::ranges::copy(value, values_.begin() + present->place);
    present->count = static_cast<uint32_t>(value.size() / unit);
    return {};
}

void TIF_tag_dir::sort() {
    // Entries of the same tag are ordered by the place of their values, which grows as they are
    // added, so the earlier one stays first.
    std::ranges::sort(entries_, {}, [](const entry& field) { return std::pair(field.id, field.place); });
}

// Must count just what write lays out, as write takes its block from this size. A short and a
// rational need 30 bytes of table and 8 behind it, 38 in all.
uint64_t TIF_tag_dir::stored_size() const {
    uint64_t size = stored::table_size(entries_.size());
    for (const entry& field : entries_) size += field.size() > stored::value_room ? field.size() : 0;
    return size;
}

Status TIF_tag_dir::write(const stream& data, uint32_t offset, uint32_t next_directory) const {
    auto block = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(stored_size())));
    const std::endian order = data.order();
    store<uint16_t>(block.data(), static_cast<uint16_t>(entries_.size()), order);
    store<uint32_t>(&block[stored::link_place(entries_.size())], next_directory, order);

    // Larger values follow the link, in the order of their entries. With two entries and an offset
    // of 8, the first of them is at 38 in the file.
    uint32_t next_value = stored::table_size(entries_.size());
    for (size_t index = 0; const entry& field : entries_) {
        uint8_t* stored_entry = &block[stored::entry_place(index++)];
        store<uint16_t>(stored_entry, static_cast<uint16_t>(field.id), order);
        store<uint16_t>(stored_entry + sizeof field.id, field.type, order);
        store<uint32_t>(stored_entry + sizeof field.id + sizeof field.type, field.count, order);

        uint8_t* place = stored_entry + stored::value_place;
        if (field.size() > stored::value_room) {
            store<uint32_t>(place, offset + next_value, order);
            // Takes the present place for this value and moves the next one behind it.
            place = &block[std::exchange(next_value, next_value + field.size())];
        }
        std::ranges::copy(value(field), place);
        // Reordered in the block and not in the directory, whose values stay in the machine's
        // order.
        reorder({place, field.size()}, field.type, order);
    }
    // Goes out in one piece at the stream's present position; the offset given only serves to
    // compute the stored ones, so the two must agree.
    return write_exactly(data.io(), block, QM_ERR_HEADER_WRITE);
}

}  // namespace qm::tiff
