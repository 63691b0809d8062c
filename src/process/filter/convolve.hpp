// The convolution engine behind the caller's matrices, sharpening, edge maps and several effects.
#pragma once

#include "process/filter/kernel.hpp"
#include "process/filter/row_window.hpp"

namespace qm {

struct convolve_options {
    filter_channel channel = filter_channel::all;

    /// The result is added to the pixel and clipped; the kernel's result mode does not apply.
    bool adds_to_source = false;

    /// A pixel whose weighted neighbours all lie outside the bitmap keeps its value instead of becoming 0.
    bool keeps_unreached_pixels = false;

    /// 16-bit results have 0.5 added before they are truncated.
    bool rounds_16_bits = true;
};

/// Convolves `area`, which lies inside an 8-, 16- or 24-bit bitmap; an inverted one has no pixels.
///
/// A neighbour outside the bitmap is replaced by the opposite one when the weights add up to 0. Otherwise it is left
/// out, and the sum is scaled up to the full weight.
Status convolve(const bitmap_view& pixels, const rect& area, const KERNEL_record& kernel,
                const convolve_options& options = {});

/// Whether a caller's matrix may be applied to this bitmap: at 16 bits that takes grey pixels and their add-on module.
Status require_gray16_support(const bitmap_view& pixels);

}  // namespace qm
