/*
 * Reads the linked directories of a TIFF file as a list of pages, and inserts, erases or swaps
 * pages by rewriting links. One walker serves both the search for a single page and the reading of
 * the whole chain, and it stops at circles and at directories that are cut. Edits write the links
 * to the file first and put the old ones back on failure; the list and the first link in memory
 * change after that succeeds. Page numbers come last, because they are taken from the updated
 * list.
 */
#include "formats/tiff/chain.hpp"

#include <algorithm>
#include <unordered_set>

#include "core/arithmetic.hpp"
#include "core/error_stack.hpp"
#include "formats/tiff/directory.hpp"

namespace qm::tiff {
namespace {

constexpr const char* no_entry_count = "Can't read number of tag entries";
constexpr const char* bad_directory = "Error reading number of tag entries";

/// Steps from directory to directory.
class chain_walker {
public:
    enum class outcome { directory, end, circle, no_count, no_link };

    chain_walker(const stream& data, uint32_t first_directory) : data_(data), next_(first_directory) {}

    /// Moves on to the directory at next().
    outcome step() {
        if (next_ == 0) return outcome::end;
        if (is_circling()) return outcome::circle;
        const auto count_field = data_.fields_at<stored::count_size>(next_);
        if (!count_field.is_whole()) return outcome::no_count;
        const auto count = count_field.reader(data_.order()).read<uint16_t>();
        // The sum is made in 64 bits so that a directory near the end of the 32-bit range cannot
        // wrap round to the start of the file. A directory at 8 with 3 entries has its link at 8 +
        // 2 + 3 * 12 = 46.
        const uint64_t link = uint64_t{next_} + stored::link_place(count);
        const auto link_field = data_.fields_at<stored::link_size>(link);
        if (!link_field.is_whole()) return outcome::no_link;

        // Nothing changes until both reads have succeeded, so after another outcome place() still
        // names the last good directory. The offset must be recorded before the exchange below
        // replaces it with the next one.
        visited_.insert(next_);
        bytes_visited_ += stored::table_size(count);
        entry_count_ = count;
        place_ = {std::exchange(next_, link_field.reader(data_.order()).read<uint32_t>()), static_cast<uint32_t>(link)};
        return outcome::directory;
    }

    /// Directories that take more room than the file has must overlap, which is a circle in disguise.
    bool is_circling() const { return visited_.contains(next_) || bytes_visited_ > data_.size(); }

    uint32_t next() const { return next_; }
    const page_place& place() const { return place_; }
    uint16_t entry_count() const { return entry_count_; }

private:
    const stream& data_;
    uint32_t next_;
    page_place place_;
    uint16_t entry_count_ = 0;
    std::unordered_set<uint32_t> visited_;
    uint64_t bytes_visited_ = 0;
};

/// Where a directory holds a page number that can be rewritten in place, or 0.
Result<uint32_t> find_page_number(const stream& data, const chain_walker& walker, buffer<uint8_t>& room) {
    // The table is read from the entry count up to the link, without the link itself. The room is
    // shared by the pages of a chain and grows when a larger directory comes.
    const size_t size = stored::link_place(walker.entry_count());
    if (room.size() < size) QM_TRY(room.resize(static_cast<int64_t>(size)));
    const bytes table = room.span().first(size);
    if (data.read_at(walker.place().directory, table) < size) return fail(QM_ERR_HEADER_READ, size);

    for (size_t index = 0; index < walker.entry_count(); ++index) {
        byte_reader fields(table.subspan(stored::entry_place(index)), data.order());
        // Two SHORT values take four bytes and so lie in the entry itself, where they can be
        // overwritten. In a directory at 8, the entry at index 2 has them at 8 + 26 + 8 = 42. A
        // tag of another type or count is passed over.
        if (tag{fields.read<uint16_t>()} == tag::page_number && fields.read<uint16_t>() == QM_TAG_SHORT &&
            fields.read<uint32_t>() == 2) {
            return walker.place().directory + stored::entry_place(index) + stored::value_place;
        }
    }
    return 0U;
}

// The old target is kept beside the new one so that a change can be taken back without reading the
// file again.
struct link_change {
    uint32_t place;
    uint32_t from;
    uint32_t to;
};

/// Makes all the changes, or does its best to take back those that were made.
Status relink(const stream& data, std::span<const link_change> changes, int32_t error) {
    const auto write_link = [&](uint32_t place, uint32_t target) {
        uint8_t link[stored::link_size];
        store<uint32_t>(link, target, data.order());
        return data.write_at(place, link, error);
    };

    for (size_t made = 0; made < changes.size(); ++made) {
        const Status written = write_link(changes[made].place, changes[made].to);
        if (written.ok()) continue;

        const error_mark before_undoing;
        // The change that failed is put back too, since part of its link may have been written.
        // Failures in undoing are ignored, so the caller gets the error that began it.
        for (const link_change& change : changes.first(made + 1)) write_link(change.place, change.from).ignore();
        before_undoing.drop();
        return written;
    }
    return {};
}

}  // namespace

Result<uint32_t> find_directory(const stream& data, const file_header& header, int32_t page) {
    chain_walker walker(data, header.first_directory);
    for (int32_t passed = 1; walker.next() != 0; ++passed) {
        // Tested here, ahead of step(), so that a circle ends in a warning and a missing page,
        // whereas a directory that cannot be read fails as a bad header.
        if (walker.is_circling()) {
            warn(QM_ERR_HEADER_READ, 0, 0, bad_directory);
            break;
        }
        // The offset is returned before the directory behind it is read, so damage there does not
        // matter yet. For page 1 this is the first directory, with no step taken.
        if (passed >= page) return walker.next();
        if (walker.step() != chain_walker::outcome::directory) return fail(QM_ERR_HEADER_READ);
    }
    return fail(QM_ERR_PAGE_MISSING, page);
}

Result<page_chain> page_chain::read(stream& data, if_cut cut) {
    const auto mark = data.fields_at<sizeof(file_header::mark)>(0);
    // A failed read is an error, but a stream too short for the mark is simply no TIFF and gives
    // an empty chain.
    if (data.has_failed_read()) return fail(QM_ERR_FILE_READ, file_header::size);
    if (!mark.is_whole() || !file_header::is_mark(mark.reader(std::endian::little).read<uint16_t>()))
        return page_chain();
    page_chain chain(QM_TRY(data.read_header()));

    chain_walker walker(data, chain.header_.first_directory);
    buffer<uint8_t> room;
    chain_walker::outcome outcome;
    while ((outcome = walker.step()) == chain_walker::outcome::directory) {
        page_place page = walker.place();
        if (walker.entry_count() == 0) {
            // There may be pages behind it that other programs can read, so the link to it is kept.
            chain.last_link_ = page.directory;
            break;
        }
        page.page_number = QM_TRY(find_page_number(data, walker, room));
        chain.pages_.push_back(page);
    }

    // Pages behind a directory that could not be read must not be written over as if they were not there.
    if (data.has_failed_read()) return fail(QM_ERR_FILE_READ, chain.pages_.size());
    if (outcome == chain_walker::outcome::no_count || outcome == chain_walker::outcome::no_link) {
        chain.cut_ = outcome == chain_walker::outcome::no_count ? no_entry_count : bad_directory;
        if (cut == if_cut::fails) QM_TRY(chain.require_whole());
    }
    // Leaving the loop at an empty directory keeps the outcome at directory, so that case gets the
    // warning as well, just as a circle does.
    if (outcome != chain_walker::outcome::end) warn(QM_ERR_HEADER_READ, 0, 0, chain.cut_ ? chain.cut_ : bad_directory);
    return chain;
}

Status page_chain::require_whole() const {
    // The number reported is that of the page that could not be read, counted from 1: after three
    // good pages it is 4.
    return is_cut() ? fail(QM_ERR_HEADER_READ, saturated<int32_t>(size() + 1), 0, cut_) : Status();
}

Status page_chain::insert(const stream& data, size_t index, const page_place& page) {
    // Room is made before the file is touched, because an allocation that failed after the link
    // was written would leave file and list at odds. The capacity grows from 0 to 1, 3, 7 and so
    // on.
    if (pages_.size() == pages_.capacity()) pages_.reserve(2 * pages_.size() + 1);
    const link_change change{link_to(index), directory(index), page.directory};
    QM_TRY(relink(data, {&change, 1}, QM_ERR_HEADER_WRITE));
    pages_.insert(pages_.begin() + index, page);
    header_.first_directory = directory(0);
    return renumber(data);
}

Status page_chain::erase(const stream& data, size_t first, size_t count) {
    // The link before the range is led past it: erasing two pages from index 1 of A B C D makes A
    // point to D. At the end of the chain the target is last_link_. The erased directories keep
    // their bytes in the file, and first + count must not exceed size().
    const link_change change{link_to(first), directory(first), directory(first + count)};
    QM_TRY(relink(data, {&change, 1}, QM_ERR_PIXELS_WRITE));
    pages_.erase(pages_.begin() + first, pages_.begin() + first + count);
    header_.first_directory = directory(0);
    return renumber(data);
}

Status page_chain::swap(const stream& data, size_t a, size_t b) {
    if (a > b) std::swap(a, b);
    const page_place& first = pages_[a];
    const page_place& second = pages_[b];
    const bool are_neighbours = b == a + 1;

    // Swapping A and C in A B C leads the first link to C, C to B, A to what followed C, and B to
    // A. For neighbours B and C in A B C D three changes do: A to C, C to B and B to D. The fourth
    // would write B's link again and is cut off below. With a equal to b the links are rewritten
    // unchanged.
    const link_change changes[] = {
        {link_to(a), first.directory, second.directory},
        {second.link, directory(b + 1), are_neighbours ? first.directory : directory(a + 1)},
        {first.link, directory(a + 1), directory(b + 1)},
        {link_to(b), second.directory, first.directory},  // between neighbours this is the link before
    };
    QM_TRY(relink(data, std::span(changes).first(std::size(changes) - are_neighbours), QM_ERR_PIXELS_WRITE));
    std::swap(pages_[a], pages_[b]);
    header_.first_directory = directory(0);

    // The others keep their places and the total.
    QM_TRY(number(data, a));
    return number(data, b);
}

Status page_chain::number(const stream& data, size_t index) const {
    // Pages without a number that can be rewritten in place are left as they are.
    if (pages_[index].page_number == 0) return {};
    uint8_t numbers[stored::value_room];
    // The tag holds the index, counted from 0, and then the total: the second of five pages gets 1
    // and 5. Values too large for 16 bits stay at 65535 instead of wrapping round.
    store<uint16_t>(numbers, saturated<uint16_t>(static_cast<int64_t>(index)), data.order());
    store<uint16_t>(numbers + sizeof(uint16_t), saturated<uint16_t>(std::ssize(pages_)), data.order());
    return data.write_at(pages_[index].page_number, numbers, QM_ERR_HEADER_WRITE);
}

Status page_chain::renumber(const stream& data) const {
    // An insertion or removal changes the total for the whole file, so the pages before the edit
    // are written again too. The first failure ends the loop.
    for (size_t index = 0; index < size(); ++index) QM_TRY(number(data, index));
    return {};
}

}  // namespace qm::tiff
