#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/buffer.hpp"
#include "formats/tiff/codes.hpp"
#include "formats/tiff/stream.hpp"

namespace qm::tiff {

struct rational {
    uint32_t numerator = 0;
    uint32_t denominator = 1;

    double value() const { return static_cast<double>(numerator) / denominator; }
};

/// The sizes of a stored directory: its entry count, the entries, and the link to the next directory.
namespace stored {
inline constexpr uint32_t count_size = 2;
inline constexpr uint32_t entry_size = 12;
inline constexpr uint32_t link_size = 4;

/// Where an entry holds its value, or the offset of a value that is larger.
inline constexpr uint32_t value_place = 8;
inline constexpr uint32_t value_room = 4;

constexpr uint32_t entry_place(size_t index) { return static_cast<uint32_t>(count_size + entry_size * index); }
constexpr uint32_t link_place(size_t entry_count) { return entry_place(entry_count); }
constexpr uint32_t table_size(size_t entry_count) { return link_place(entry_count) + link_size; }
}  // namespace stored

/// The tags of one page, with their values in the machine's byte order.
class TIF_tag_dir {
public:
    struct entry {
        tag id;
        uint16_t type;  ///< 0 for one that TIFF does not have
        uint32_t count;
        size_t place;  ///< of its value among the directory's

        uint32_t size() const { return count * type_size(type); }
    };

    /// A value that the stream holds only in part is cut to the whole numbers that are there.
    Status read(const stream& data, uint32_t offset);

    /// The offset after the directory and its values, once it has been read.
    uint32_t end() const { return end_; }

    std::span<const entry> entries() const { return entries_; }

    /// The first entry of a tag, or null.
    const entry* find(tag id) const;
    bool has(tag id) const { return find(id) != nullptr; }

    /// Aligned for its type; empty for a missing tag.
    const_bytes value(const entry& field) const { return values_.span().subspan(field.place, field.size()); }
    const_bytes value(tag id) const;

    /// One of a tag's values, if it has so many and they are of that kind.
    std::optional<uint32_t> number(tag id, size_t index = 0) const;
    std::optional<rational> fraction(tag id, size_t index = 0) const;

    /// All of a tag's whole numbers.
    Result<buffer<uint32_t>> numbers(tag id) const;

    /// @name Writing
    /// @{
    /// Adds an entry, even beside one of the same tag.
    Status add(tag id, uint32_t type, const_bytes value);

    /// Adds an entry, or replaces the value of one that was put before with one of the same size or shorter.
    template <class T>
    Status put(tag id, std::span<const T> values) {
        static_assert(std::same_as<T, uint16_t> || std::same_as<T, uint32_t> || std::same_as<T, rational>);
        const uint32_t type = sizeof(T) == 2 ? QM_TAG_SHORT : sizeof(T) == 4 ? QM_TAG_LONG : QM_TAG_RATIONAL;
        return put_bytes(id, type, raw_bytes(values));
    }
    Status put_short(tag id, uint16_t number) { return put<uint16_t>(id, {&number, 1}); }
    Status put_long(tag id, uint32_t number) { return put<uint32_t>(id, {&number, 1}); }
    Status put_text(tag id, const std::string& text) {
        return put_bytes(id, QM_TAG_ASCII, text_bytes({text.c_str(), text.size() + 1}));
    }

    /// Orders the entries by tag, as a file must have them.
    void sort();

    /// Of the directory with all its values.
    uint64_t stored_size() const;

    /// Writes it at the stream's position, which is `offset`, with the values behind it.
    Status write(const stream& data, uint32_t offset, uint32_t next_directory) const;
    /// @}

private:
    Result<bytes> append(tag id, uint32_t type, uint32_t count);
    Status put_bytes(tag id, uint32_t type, const_bytes value);
    Status read_entry(const stream& data, const_bytes stored_entry, uint64_t& budget);
    std::optional<uint32_t> number(const entry& field, size_t index) const;

    std::vector<entry> entries_;
    buffer<uint8_t> values_;
    size_t values_used_ = 0;
    uint32_t end_ = 0;
};

}  // namespace qm::tiff
