// The bytes of an image segment, and of the image data within it, freed of what they are wrapped in.
#pragma once

#include <optional>

#include "codecs/ccitt/byte_source.hpp"
#include "formats/ioca/structured_fields.hpp"

namespace qm::ioca {

/// The head of a self-defining field.
struct field_head {
    uint8_t code;
    bool is_extended;
    uint32_t size;

    bool is_image_data() const { return is_extended && code == image_data; }
};

/// A segment that is bare, or cut anywhere into structured fields.
class segment_stream {
public:
    /// In MO:DCA the reader stands within a field, of which `field_left` bytes remain.
    segment_stream(buffered_reader& input, std::optional<uint32_t> field_left)
        : input_(input), field_left_(field_left) {}

    /// Up to `most` bytes, which last until the next call; none only at the end.
    const_bytes take(size_t most);

    /// Both tell whether there were that many bytes.
    bool read(bytes data);
    bool skip(size_t count);

    /// Nothing at the end of the data or of the image object.
    std::optional<field_head> next_field();

    std::optional<uint32_t> field_left() const { return field_left_; }

private:
    buffered_reader& input_;
    std::optional<uint32_t> field_left_;
    bool has_left_object_ = false;
};

/// The rest of one image data field and all that follow it, as one run of bytes.
class image_data_source final : public ccitt::byte_source {
public:
    image_data_source(segment_stream& segment, uint32_t first_size) : segment_(segment), left_(first_size) {}

    const_bytes next() override;

private:
    bool find_more();

    segment_stream& segment_;
    uint32_t left_;
};

}  // namespace qm::ioca
