// Changing rows between a decoder and the loader, so that loads which crop, resize or keep no image get the change too.
#pragma once

#include <functional>

#include "io/rows.hpp"

namespace qm {

struct row_edits {
    bool reverses_bits_of_each_byte = false;
    bool mirrors = false;
    bool turns_upside_down = false;

    bool operator==(const row_edits&) const = default;
};

/// Edits all rows that `decode` delivers through `io`. The header is the one announced.
Status with_row_edits(IO_descriptor& io, const bitmap_header& header, row_edits edits,
                      const std::function<Status()>& decode);

}  // namespace qm
