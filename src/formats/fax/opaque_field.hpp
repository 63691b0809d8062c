#pragma once

#include <map>

#include "formats/frame/fields.hpp"

namespace qm {

/// The base of a header that has opaque fields.
struct opaque_values {
    std::map<uint32_t, uint32_t> by_tag;
};

/// For a field_table: a number that means nothing to the library. It is reported under its tag, and always written with
/// the same value.
template <std::unsigned_integral T>
struct opaque {
    uint32_t tag = no_tag;
    T written = 0;

    static constexpr size_t size = sizeof(T);

    void parse(byte_reader& in, opaque_values& record) const { record.by_tag[tag] = in.read<T>(); }
    void format(uint8_t* out, const opaque_values& /*record*/, std::endian order) const {
        store<T>(out, written, order);
    }
    void report(const IO_descriptor& io, const opaque_values& record) const {
        if (tag != no_tag) IO_tag_number_set(io, tag, static_cast<T>(record.by_tag.at(tag)));
    }
};

using opaque8 = opaque<uint8_t>;
using opaque16 = opaque<uint16_t>;
using opaque32 = opaque<uint32_t>;

}  // namespace qm
