// Turns decoded samples into the rows of an image, and hands them to the loader.
#pragma once

#include "codecs/jpeg/color.hpp"
#include "codecs/jpeg/frame.hpp"
#include "core/bytes.hpp"
#include "io/descriptor.hpp"

namespace qm::jpeg {

/// What the first three components are.
enum class color_space { ycbcr, cielab, rgb };

/// What a fourth component is. Inks are added: a channel is 255 - min(255, its ink + black ink).
enum class fourth_component {
    ignored,
    alpha,
    black,                    ///< all four are inks
    inverted_black,           ///< 255 - ink, while the colours give inks
    inverted_black_and_inks,  ///< all four are 255 - ink
};

struct color_model {
    color_space space = color_space::ycbcr;
    fourth_component fourth = fourth_component::ignored;
    lab_offsets offsets;
};

/// Where a frame's rows go. What does not fit is dropped, and columns that the frame lacks are 0.
struct row_target {
    int32_t width = 0;
    int32_t bits = 0;  ///< 24 for colour; 8 or 16 for one component
    int32_t first_row = 0;
    int32_t row_count = 0;
    /// The rows of the image being built, bottom row first, where the rows are written straight into them (see
    /// IO_DIB_create_in_place()): `row_count` rows from `first_row` 0. Empty where they go to the loader one by one.
    bytes stored_rows{};
};

class row_output {
public:
    /// The frame has 1, 3 or 4 components. Fails when the target's depth does not suit them.
    static Result<row_output> create(IO_descriptor& io, const frame_header& frame, const color_model& model,
                                     const row_target& target);

    /// The MCU rows that reach the target.
    int32_t mcu_rows() const;

    /// Delivers all rows of an MCU row, even when the loader refuses one of them. Sample is uint8_t or uint16_t.
    template <class Sample>
    Status deliver(const planes<Sample>& samples, int32_t mcu_row);

private:
    row_output(IO_descriptor& io, const frame_header& frame, const color_model& model, const row_target& target);

    /// The row of a component's samples that pixel row `y` takes.
    int32_t source_row(int component, int32_t y) const;

    template <class Sample>
    const uint8_t* full_row(const plane<Sample>& samples, int component, int32_t y);

    template <class Sample>
    Status deliver_row(const planes<Sample>& samples, int32_t y);

    /// Rows `y` and `y + 1`, where pairs_rows_ says that they share their chroma and are written in place.
    void deliver_pair(const planes<uint8_t>& samples, int32_t y);
    void clear_padding(uint8_t* pixels) const;

    /// Where row `y` is put together: in the image itself, or in a row of its own for the loader.
    uint8_t* row_place(int32_t y);

    /// The colour of pixel row `y` from the first three components.
    template <class Sample>
    void convert(const planes<Sample>& samples, int32_t y, uint8_t* pixels);
    void convert(const_sample_rows samples, uint8_t* pixels);

    IO_descriptor* io_;
    frame_header frame_;
    color_model model_;
    row_target target_;
    size_t width_;
    int32_t height_;
    int32_t band_height_;
    grid max_factors_;
    bool has_halved_chroma_ = false;  ///< YCbCr whose chroma has half the luma's width, converted without expanding
    bool pairs_rows_ = false;  ///< the chroma has half the height too, and each pair of rows is converted at once

    /// One component's samples for each pixel, in 8 bits.
    struct expanded_row {
        buffer<uint8_t> samples;
        int32_t source_row = -1;
    };
    std::array<expanded_row, max_components> expanded_;
    buffer<uint8_t> pixels_;
    buffer<uint8_t> alpha_;
};

}  // namespace qm::jpeg
