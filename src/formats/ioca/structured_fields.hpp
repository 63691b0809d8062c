// The outer structure of a MO:DCA document: a plain sequence of structured fields.
#pragma once

#include <optional>

#include "codecs/ccitt/ioca_segment.hpp"
#include "io/buffered.hpp"

namespace qm::ioca {

enum field_id : uint32_t {
    begin_document = 0xD3A8A8,
    end_document = 0xD3A9A8,
    begin_page = 0xD3A8AF,
    end_page = 0xD3A9AF,
    page_descriptor = 0xD3A6AF,
    begin_active_environment = 0xD3A8C9,
    end_active_environment = 0xD3A9C9,
    begin_image_object = 0xD3A8FB,
    end_image_object = 0xD3A9FB,
    image_data_descriptor = 0xD3A6FB,
    begin_object_environment = 0xD3A8C7,
    end_object_environment = 0xD3A9C7,
    object_area_descriptor = 0xD3A66B,
    object_area_position = 0xD3AC6B,
};

/// Whether a file that starts with this field is taken for MO:DCA.
constexpr bool can_start_file(uint32_t id) { return id == begin_document || id == image_data_descriptor; }

struct introducer {
    uint32_t id;
    uint32_t data_size;
};

/// Nothing at the end of the data, or where the length cannot be one.
inline std::optional<introducer> read_introducer(buffered_reader& input) {
    byte_reader in(input.take(introducer_size), std::endian::big);
    const uint32_t length = in.read<uint16_t>();
    if (length < introducer_size) return std::nullopt;
    return introducer{in.read<uint32_t>() >> 8, length - introducer_size};
}

}  // namespace qm::ioca
