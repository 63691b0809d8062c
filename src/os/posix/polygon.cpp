#include "os/polygon.hpp"

namespace qm {

// Which edge pixels belong to a polygon is decided by the window system, and there is none here.
polygon_outcome OS_polygon_mask_draw(std::span<const polygon_point>, int32_t, int32_t, std::span<uint8_t>) {
    return polygon_outcome::unavailable;
}

}  // namespace qm
