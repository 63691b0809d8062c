/*
 * Writes decoded component samples out as image rows, one MCU row per deliver(). For each pixel
 * row, subsampled components are stretched to full width, converted to the target's pixels and,
 * where there is a fourth component, combined with black or accompanied by an alpha row. The rows
 * are either built straight in the stored image, bottom row first, or put together in pixels_ and
 * passed to the loader. The constructor picks the fast paths from the sampling factors: chroma of
 * half width is converted without stretching, and chroma of half height as well lets two rows be
 * converted at once.
 */
#include "codecs/jpeg/row_output.hpp"

#include "codecs/jpeg/kernels.hpp"
#include "core/arithmetic.hpp"
#include "io/rows.hpp"

namespace qm::jpeg {
namespace {

constexpr int fourth = 3;

// A single component may go to 8 bits at any precision, as deeper samples are narrowed, but to 16
// bits only when it has more than the baseline precision.
bool suits(int32_t bits, const frame_header& frame) {
    if (frame.component_count > 1) return bits == 24;
    return bits == 8 || (bits == 16 && frame.precision > baseline_precision);
}

/// Samples are repeated, not interpolated. It may write one more than `width`.
template <class Sample>
void expand(const Sample* __restrict source, size_t factor, size_t max_factor, int shift, size_t width,
            uint8_t* __restrict target) {
    // Deeper samples lose their low bits: with 12-bit samples the shift is 4, and 4095 becomes
    // 255. 8-bit samples ignore `shift`.
    const auto narrowed = [&](size_t x) {
        return static_cast<uint8_t>(sizeof(Sample) == 1 ? source[x] : source[x] >> shift);
    };
    if (factor == max_factor) {
        for (size_t x = 0; x < width; ++x) target[x] = narrowed(x);
    } else if (2 * factor == max_factor) {
        // An odd width is rounded up to whole pairs: 5 pixels take 3 source samples and write 6,
        // which is why create() makes these rows one sample longer.
        for (size_t x = 0; x < (width + 1) / 2; ++x) target[2 * x] = target[2 * x + 1] = narrowed(x);
    } else {
        // With a factor of 1 out of 4, pixels 0 to 3 take sample 0 and pixel 4 takes sample 1.
        for (size_t x = 0; x < width; ++x) target[x] = narrowed(x * factor / max_factor);
    }
}

void add_black(fourth_component meaning, const uint8_t* black, size_t width, uint8_t* pixels) {
    // An exclusive or with 0xFF turns a value into 255 minus it. For inverted_black, a colour ink
    // of 100 and a black sample of 235 give 100 + 20 = 120, so the channel becomes 135.
    const int black_inversion = meaning == fourth_component::black ? 0 : 0xFF;
    const int color_inversion = meaning == fourth_component::inverted_black_and_inks ? 0xFF : 0;
    for (size_t x = 0; x < width; ++x) {
        for (uint8_t& channel : std::span(pixels + color_components * x, color_components)) {
            const int ink = (channel ^ color_inversion) + (black[x] ^ black_inversion);
            channel = static_cast<uint8_t>(255 - std::min(255, ink));
        }
    }
}

}  // namespace

row_output::row_output(IO_descriptor& io, const frame_header& frame, const color_model& model, const row_target& target)
    : io_(&io),
      frame_(frame),
      model_(model),
      target_(target),
      width_(std::min(frame.samples_per_line, target.width)),
      height_(std::min(frame.lines, target.row_count)),
      band_height_(frame.max_factors().down * frame.unit_side()),
      max_factors_(frame.max_factors()) {
    // Without a fourth component its meaning is dropped, so that later steps never read its
    // samples.
    if (frame.component_count <= fourth) model_.fourth = fourth_component::ignored;
    const auto has_width = [&](int component, int32_t divisor) {
        return frame.factors(component).across * divisor == max_factors_.across;
    };
    has_halved_chroma_ = model_.space == color_space::ycbcr &&
                         std::cmp_greater_equal(frame.component_count, color_components) && has_width(0, 1) &&
                         has_width(1, 2) && has_width(2, 2);
    const auto has_height = [&](int component, int32_t divisor) {
        return frame.factors(component).down * divisor == max_factors_.down;
    };
    // deliver_pair() writes colour alone and straight into the image, so a fourth component or
    // delivery through the loader rules it out.
    pairs_rows_ = has_halved_chroma_ && model_.fourth == fourth_component::ignored && !target.stored_rows.empty() &&
                  has_height(0, 1) && has_height(1, 2) && has_height(2, 2);
}

Result<row_output> row_output::create(IO_descriptor& io, const frame_header& frame, const color_model& model,
                                      const row_target& target) {
    if (!suits(target.bits, frame)) return fail(QM_ERR_FORMAT_BIT_COUNT, target.bits, frame.component_count);
    row_output output(io, frame, model, target);
    for (int c = 0; c < frame.component_count; ++c) QM_TRY(output.expanded_[c].samples.resize(output.width_ + 1));
    // Sized for the target's width, not the frame's, as pixels_.size() also serves as the stride
    // of the stored rows.
    QM_TRY(output.pixels_.resize(row_stride(target.width, target.bits)));
    const bytes stored = target.stored_rows;
    if (!stored.empty()) {
        const size_t stride = output.pixels_.size();
        if (target.first_row != 0 || stored.size() != stride * target.row_count) return fail(QM_ERR_INTERNAL);
        // Stored rows run upwards, so the missing rows at the bottom come first: with 10 target
        // rows and 8 from the frame, the first two strides are cleared.
        std::ranges::fill(stored.first(stride * (target.row_count - output.height_)), 0);  // rows the frame lacks
    }
    if (output.model_.fourth == fourth_component::alpha) QM_TRY(output.alpha_.resize(row_stride(target.width, 8)));
    return output;
}

int32_t row_output::mcu_rows() const { return divide_rounding_up(height_, band_height_); }

// Chroma at half the height gives row 2 for both y = 4 and y = 5. The product is taken in 64 bits
// so that a large y cannot overflow.
int32_t row_output::source_row(int component, int32_t y) const {
    return static_cast<int32_t>(int64_t{y} * frame_.factors(component).down / max_factors_.down);
}

template <class Sample>
const uint8_t* row_output::full_row(const plane<Sample>& samples, int component, int32_t y) {
    const grid factors = frame_.factors(component);
    const int32_t source_row = this->source_row(component, y);
    const Sample* source = samples.row(source_row).data();
    if constexpr (sizeof(Sample) == 1) {
        if (factors.across == max_factors_.across) return source;
    }
    expanded_row& expanded = expanded_[component];
    // Neighbouring pixel rows often share a subsampled row, which is then expanded once. The row
    // number alone marks what is held, so the samples of a row must not change between requests
    // for it.
    if (std::exchange(expanded.source_row, source_row) != source_row) {
        const int shift = std::max(frame_.precision - baseline_precision, 0);
        expand(source, factors.across, max_factors_.across, shift, width_, expanded.samples.data());
    }
    return expanded.samples.data();
}

uint8_t* row_output::row_place(int32_t y) {
    if (target_.stored_rows.empty()) return pixels_.data();
    return target_.stored_rows.data() + static_cast<size_t>(target_.row_count - 1 - y) * pixels_.size();
}

template <class Sample>
void row_output::convert(const planes<Sample>& samples, int32_t y, uint8_t* pixels) {
    if constexpr (sizeof(Sample) == 1) {
        if (has_halved_chroma_) {
            const auto halved_row = [&](int c) { return samples[c].row(source_row(c, y)).data(); };
            return fastest_kernels().ycc_to_rgb_halved({full_row(samples[0], 0, y), halved_row(1), halved_row(2)},
                                                       width_, pixels);
        }
    }
    const auto row_of = [&](int component) { return full_row(samples[component], component, y); };
    convert({row_of(0), row_of(1), row_of(2)}, pixels);
}

void row_output::convert(const_sample_rows samples, uint8_t* pixels) {
    switch (model_.space) {
        case color_space::ycbcr: return fastest_kernels().ycc_to_rgb(samples, width_, pixels);
        case color_space::cielab: return lab_to_rgb(samples, width_, model_.offsets, pixels);
        case color_space::rgb: return interleave_rgb(samples, width_, pixels);
    }
}

template <class Sample>
Status row_output::deliver_row(const planes<Sample>& samples, int32_t y) {
    const auto row_of = [&](int component) { return full_row(samples[component], component, y); };
    uint8_t* const pixels = row_place(y);
    if (frame_.component_count > 1) {
        convert(samples, y, pixels);
    } else if (target_.bits == 8 * sizeof(Sample)) {
        // Equal depths are copied unchanged, so 16-bit targets keep the full sample precision. The
        // other branch goes through full_row(), which narrows the samples to 8 bits.
        std::memcpy(pixels, samples[0].row(y).data(), width_ * sizeof(Sample));
    } else {
        std::copy_n(row_of(0), width_, pixels);
    }

    Status alpha_status;
    if (model_.fourth == fourth_component::alpha) {
        std::copy_n(row_of(fourth), width_, alpha_.data());
        // The status is set aside so that a refused alpha row does not keep the colours from being
        // delivered. If the loader refuses the colours too, that failure is the one returned.
        alpha_status = IO_alpha_raster_set(*io_, target_.first_row + y, alpha_);
    } else if (model_.fourth != fourth_component::ignored) {
        // Works in place on the colours just converted, so it has to follow convert().
        add_black(model_.fourth, row_of(fourth), width_, pixels);
    }
    if (pixels != pixels_.data()) {
        clear_padding(pixels);
        return alpha_status;
    }
    QM_TRY(IO_raster_set(*io_, target_.first_row + y, pixels_));
    return alpha_status;
}

void row_output::clear_padding(uint8_t* pixels) const {
    // Clears everything from the frame's last column to the end of the stride, which includes
    // target columns that the frame lacks.
    std::fill(pixels + width_ * target_.bits / 8, pixels + pixels_.size(), 0);
}

void row_output::deliver_pair(const planes<uint8_t>& samples, int32_t y) {
    uint8_t* const first = row_place(y);
    uint8_t* const second = row_place(y + 1);
    const auto chroma_row = [&](int c) { return samples[c].row(source_row(c, y)).data(); };
    // Luma has the full width and height here, so its rows are taken directly, while source_row()
    // gives the same chroma row for y and y + 1.
    fastest_kernels().ycc_to_rgb_halved_pair({samples[0].row(y).data(), chroma_row(1), chroma_row(2)},
                                             samples[0].row(y + 1).data(), width_, first, second);
    clear_padding(first);
    clear_padding(second);
}

template <class Sample>
Status row_output::deliver(const planes<Sample>& samples, int32_t mcu_row) {
    const int32_t top = mcu_row * band_height_;
    // The last band stops at the image's end: with 21 rows and bands of 16, MCU row 1 covers rows
    // 16 to 20.
    const int32_t end = top + std::min(band_height_, height_ - top);
    Status outcome;
    for (int32_t y = top; y < end; ++y) {
        // A band's rows begin at an even one, and each even row shares its chroma with the next.
        if constexpr (sizeof(Sample) == 1) {
            if (pairs_rows_ && y + 1 < end) {
                // The increment here and the loop's own move on by two rows. With an odd number of
                // rows, the last has no partner and goes through deliver_row().
                deliver_pair(samples, y++);
                continue;
            }
        }
        const Status status = deliver_row(samples, y);
        // Keeps the first failure while the remaining rows are still delivered.
        if (outcome.ok()) outcome = status;
    }
    return outcome;
}

// The template is defined in this source file, so other translation units can link only to the
// sample types instantiated here.
template Status row_output::deliver(const planes<uint8_t>&, int32_t);
template Status row_output::deliver(const planes<uint16_t>&, int32_t);

}  // namespace qm::jpeg
