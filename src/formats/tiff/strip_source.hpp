#pragma once

#include <array>

#include "codecs/packbits.hpp"
#include "formats/tiff/page.hpp"
#include "io/buffered.hpp"

namespace qm::tiff {

/// The uncompressed or PackBits rows of a page's strips, plane by plane.
class strip_source {
public:
    strip_source(const stream& data, const TIF_info& page);

    /// Fails when the page has no such strip for each plane. A strip whose offset is 0 follows the one before.
    Status begin(uint32_t strip);

    /// The next `size` bytes of a plane, which are good until that plane's next; empty when the data has ended.
    Result<const_bytes> take(size_t plane, uint64_t size);

    /// The next row with all its samples side by side, the leftmost bit of a byte first; empty when the data has ended.
    /// Planes that end early are a failure.
    Result<const_bytes> next_row();

private:
    /// Planes lie far apart and share one reader, so each is read many rows at a time.
    struct plane_state {
        int64_t position = 0;
        buffer<uint8_t> room;
        const_bytes waiting;
    };

    bool is_reversed_after_reading() const;
    Status refill(plane_state& plane, uint64_t row_size);
    size_t read_rows(bytes rows, size_t row_size);
    Status join_planes();

    const TIF_info& page_;
    int64_t base_;
    buffered_reader input_;
    std::array<plane_state, QM_TIF_MAX_SAMPLES> planes_;
    buffer<uint8_t> row_;
};

}  // namespace qm::tiff
