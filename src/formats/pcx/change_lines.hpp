// Run-coded lines of 1-bit images, read straight into the changes of their rows for images held as run lists. The
// rows are those that decoding the lines into bytes would give, and end early at the same place.
#pragma once

#include <optional>

#include "formats/frame/line_reader.hpp"
#include "image/runs.hpp"

namespace qm {

class pcx_change_reader {
public:
    /// `line_size` and `width` are above 0, and a line holds at most 65,535 bytes, as the header's field does.
    static Result<pcx_change_reader> create(buffered_reader& in, size_t line_size, int32_t width);

    /// The changes of the next row, which ascend strictly and stay below the width; good until the next call. Nothing
    /// when the data end before the line does.
    std::optional<change_list> next();

private:
    pcx_change_reader(buffered_reader& in, size_t line_size, int32_t width)
        : in_(in), line_size_(line_size), width_(width) {}

    buffered_reader& in_;
    size_t line_size_;
    int32_t width_;
    byte_run carried_;
    buffer<int32_t> changes_;
};

}  // namespace qm
