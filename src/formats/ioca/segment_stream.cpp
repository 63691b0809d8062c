/*
 * Presents a segment as one run of bytes, though MO:DCA may spread it over several structured
 * fields. Reading, skipping and the image data source all draw on segment_stream::take(), which
 * steps over the introducers in between.
 */
#include "formats/ioca/segment_stream.hpp"

#include <array>

namespace qm::ioca {

const_bytes segment_stream::take(size_t most) {
    // In a bare segment field_left_ is empty, which does not equal 0, so no introducer is looked
    // for. The loop also passes fields without data.
    while (field_left_ == 0U) {
        const std::optional<introducer> field = read_introducer(input_);
        if (!field) {
            input_.limit(0);
            return {};
        }
        has_left_object_ |= field->id != image_picture_data;
        field_left_ = field->data_size;
    }
    // May give less than was asked for, at the end of the window or field, so callers must loop.
    const size_t count = std::min({most, input_.window().size(), size_t{field_left_.value_or(UINT32_MAX)}});
    if (field_left_) *field_left_ -= static_cast<uint32_t>(count);
    return input_.take(count);
}

bool segment_stream::read(bytes data) {
    while (!data.empty()) {
        const const_bytes part = take(data.size());
        if (part.empty()) return false;
        std::ranges::copy(part, data.begin());
        data = data.subspan(part.size());
    }
    return true;
}

bool segment_stream::skip(size_t count) {
    while (count > 0) {
        const size_t taken = take(count).size();
        if (taken == 0) return false;
        count -= taken;
    }
    return true;
}

std::optional<field_head> segment_stream::next_field() {
    std::array<uint8_t, 2> start{};
    // The flag is tested after the read, because the read itself may cross into another object.
    if (!read(start) || has_left_object_) return std::nullopt;
    if (start[0] != extended) return field_head{start[0], false, start[1]};

    std::array<uint8_t, sizeof(uint16_t)> size{};
    if (!read(size)) return std::nullopt;
    return field_head{start[1], true, load_be<uint16_t>(size.data())};
}

/// It goes by the two code bytes alone, and so gets past damage between the fields.
bool image_data_source::find_more() {
    for (uint8_t previous = 0, latest = 0; previous != extended || latest != image_data;) {
        previous = latest;
        if (!segment_.read({&latest, 1})) return false;
    }
    std::array<uint8_t, sizeof(uint16_t)> size{};
    if (!segment_.read(size)) return false;
    left_ = load_be<uint16_t>(size.data());
    return true;
}

const_bytes image_data_source::next() {
    // A loop, as a data field may have a size of 0.
    while (left_ == 0) {
        if (!find_more()) return {};
    }
    const const_bytes part = segment_.take(left_);
    left_ -= static_cast<uint32_t>(part.size());
    return part;
}

}  // namespace qm::ioca
