// A file header is described once, as a table that drives reading, writing and tags:
//
//     constexpr field_table header_fields{
//         field{&header::magic},                  // no tag
//         field{&header::width, 801},             // reported as tag 801
//         field{&header::x_resolution, 802, settable},
//         filler{4},
//         field{&header::name, 803, reported, QM_TAG_UNTYPED},
//     };
//
// A member is an integer as wide as it is in the file, or a std::array of such. A read names the byte order of the
// numbers, or takes the reader's; a write takes the descriptor's.
#pragma once

#include <array>
#include <tuple>
#include <utility>
#include <vector>

#include "io/buffered.hpp"
#include "io/tags.hpp"

namespace qm {

/// An id of four letters as the big-endian number that they are in a file.
consteval uint32_t four_letters(std::string_view id) {
    uint32_t number = 0;
    for (const char letter : id) number = number << 8 | static_cast<uint8_t>(letter);
    return number;
}

inline constexpr uint32_t no_tag = UINT32_MAX;

/// Whether a reader reports the tag, a writer offers it to the caller, or both.
enum tag_use { reported = 1, offered = 2, settable = reported | offered };

template <class Value>
inline constexpr uint32_t field_type_of = tag_type_of<Value>;
template <class Element, size_t Count>
inline constexpr uint32_t field_type_of<std::array<Element, Count>> = std::same_as<Element, char> ? QM_TAG_ASCII
                                                                      : sizeof(Element) == 4      ? QM_TAG_LONGS
                                                                                                  : QM_TAG_BYTES;

template <class Record, class Value>
struct field {
    Value Record::* member;
    uint32_t tag = no_tag;
    tag_use use = reported;
    uint32_t type = field_type_of<Value>;

    static constexpr size_t size = sizeof(Value);

    void parse(byte_reader& in, Record& record) const {
        for (auto& number : numbers(record.*member)) number = in.read<std::remove_reference_t<decltype(number)>>();
    }

    void format(uint8_t* out, const Record& record, std::endian order) const {
        for (auto number : numbers(record.*member)) {
            store<decltype(number)>(std::exchange(out, out + sizeof number), number, order);
        }
    }

    void report(const IO_descriptor& io, const Record& record) const {
        Value copy = record.*member;
        if (tag != no_tag && use & reported) IO_tag_set(io, tag, type, &copy, size);
    }

    void offer(const IO_descriptor& io, Record& record) const {
        uint32_t changeable_type = type;
        if (tag != no_tag && use & offered) IO_tag_get(io, tag, changeable_type, &(record.*member), size);
    }

private:
    static auto numbers(auto& value) {
        if constexpr (std::integral<Value>) {
            return std::span(&value, 1);
        } else {
            return std::span(value);
        }
    }
};

template <class Record, class Value, class... Rest>
field(Value Record::*, Rest...) -> field<Record, Value>;

/// Bytes that are skipped, and written as zeros.
struct filler {
    size_t size;

    void parse(byte_reader& in, const auto& /*record*/) const { in.skip(size); }
    void format(uint8_t* out, const auto& /*record*/, std::endian /*order*/) const { std::fill_n(out, size, 0); }
    void report(const IO_descriptor& /*io*/, const auto& /*record*/) const {}
    void offer(const IO_descriptor& /*io*/, const auto& /*record*/) const {}
};

template <class... Fields>
class field_table {
public:
    constexpr explicit field_table(Fields... fields) : fields_(fields...) {}

    /// This table's fields, then more.
    template <class... More>
    constexpr auto followed_by(More... more) const {
        return std::apply([&](Fields... own) { return field_table<Fields..., More...>(own..., more...); }, fields_);
    }

    /// In the file.
    constexpr size_t size() const {
        size_t total = 0;
        for_each([&](const auto& each) { total += each.size; });
        return total;
    }

    /// Reads from bytes at hand; `in.overran()` tells whether there were enough.
    void parse(byte_reader& in, auto& record) const {
        for_each([&](const auto& each) { each.parse(in, record); });
    }

    /// Numbers in the order named. A short header fails with `error`, its size and the bytes read.
    Status read(IO_descriptor& io, std::endian order, auto& record, int32_t error = QM_ERR_HEADER_READ,
                std::source_location where = std::source_location::current()) const {
        std::vector<uint8_t> stored(size());
        QM_TRY(read_exactly(io, stored, error, where));
        byte_reader in(stored, order);
        parse(in, record);
        return {};
    }

    /// Numbers in the reader's order; fails as the other does.
    Status read(buffered_reader& in, auto& record, int32_t error = QM_ERR_HEADER_READ,
                std::source_location where = std::source_location::current()) const {
        byte_reader stored(in.take(size()), in.byte_order());
        if (stored.rest().empty()) return fail(error, size(), in.remaining(), nullptr, where);
        parse(stored, record);
        return {};
    }

    /// Hands the tagged fields to the load-tag callbacks, in the order of the table.
    void report(const IO_descriptor& io, const auto& record) const {
        if (IO_tag_set_exists(io)) for_each([&](const auto& each) { each.report(io, record); });
    }

    /// Lets the save-tag callback replace the fields that it may.
    void offer(const IO_descriptor& io, auto& record) const {
        if (IO_tag_get_exists(io)) for_each([&](const auto& each) { each.offer(io, record); });
    }

    std::vector<uint8_t> format(const auto& record, std::endian order) const {
        std::vector<uint8_t> stored(size());
        uint8_t* out = stored.data();
        for_each([&](const auto& each) { each.format(std::exchange(out, out + each.size), record, order); });
        return stored;
    }

    /// Numbers in the order named. It does not offer the fields. A short write fails as write_exactly() does, with
    /// its counts in `counts`.
    Status write(IO_descriptor& io, std::endian order, const auto& record,
                 count_order counts = count_order::written_first, int32_t error = QM_ERR_HEADER_WRITE,
                 std::source_location where = std::source_location::current()) const {
        return write_exactly(io, format(record, order), error, counts, where);
    }

private:
    constexpr void for_each(auto visit) const {
        std::apply([&](const Fields&... each) { (visit(each), ...); }, fields_);
    }

    std::tuple<Fields...> fields_;
};

}  // namespace qm
