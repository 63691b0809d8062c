// Turns the rows of the image being saved into the samples and blocks of a frame.
#pragma once

#include "codecs/jpeg/block_coder.hpp"
#include "codecs/jpeg/color.hpp"
#include "codecs/jpeg/dct.hpp"
#include "codecs/jpeg/segment_writer.hpp"
#include "io/rows.hpp"

namespace qm::jpeg {

/// Rows of grey levels for a frame of one component, else of 24-bit pixels. Below the image its last row repeats.
class row_input {
public:
    static Result<row_input> create(IO_descriptor& io, const bitmap_info& image, const frame_header& frame);

    /// The columns that the image and the frame both have.
    size_t width() const { return width_; }

    /// Fetch from the top down.
    Result<const uint8_t*> get(int32_t y);

    /// Where the packed row `y` of the image lies, when all of them lie in memory; else null. Rows past the image's
    /// last, which get() gives as that row again, are null too.
    const uint8_t* stored_row(int32_t y) const;

    /// The bytes of the packed rows that the frame's columns take.
    size_t packed_width() const { return width_ * (image_->header.bits / 8); }

    /// The grey level at `x` in such a row.
    uint16_t level(const uint8_t* row, size_t x) const { return is_wide() ? load_le<uint16_t>(row + 2 * x) : row[x]; }
    bool is_wide() const { return image_->header.bits == 16; }

private:
    row_input(row_fetch rows, const bitmap_info& image) : rows_(std::move(rows)), image_(&image) {}

    row_fetch rows_;
    const bitmap_info* image_;
    size_t width_ = 0;
    int32_t height_ = 0;
    const_bytes stored_rows_;  ///< the bottom row first, or empty
    size_t stored_stride_ = 0;
    buffer<uint8_t> colors_;  ///< an indexed row, taken through its palette
    const uint8_t* row_ = nullptr;
};

/// Repeats the last of `width` samples to the end of a row.
template <class Sample>
void repeat_edge(std::span<Sample> row, size_t width) {
    std::ranges::fill(row.subspan(width), Sample{row[width - 1]});
}

enum class color_conversion { ycc, ycc_mmx, cielab };

/// Converts, subsamples, transforms and quantises one MCU row at a time. The first component has the largest factors.
class block_input {
public:
    block_input(row_input& rows, const frame_header& frame, const written_quant_tables& tables,
                color_conversion conversion, const lab_offsets& offsets)
        : rows_(rows),
          frame_(frame),
          tables_(tables),
          forward_steps_{tables[0].steps, tables[1].steps},
          conversion_(conversion),
          offsets_(offsets) {}

    Status allocate();
    Status fetch(int32_t mcu_row, planes<block>& blocks);

    /// What fetch(mcu_row) will read, in `mcus_per_row` slices across.
    pixels_ahead pixels_of(int32_t mcu_row, int32_t mcus_per_row) const;

private:
    template <class Sample>
    Status JPG_rows_fetch_gray(int32_t mcu_row, plane<Sample>& samples);
    Status JPG_rows_fetch_color(int32_t mcu_row);
    void convert(const uint8_t* pixels, sample_rows samples) const;

    /// Whether the rows of chroma can be converted at half the width, which the subsampling then averages down alone.
    bool halves_chroma_across() const;
    void convert_halved(const uint8_t* pixels, std::array<std::span<uint8_t>, color_components> rows) const;

    /// `steps(table)` gives what `forward` takes for a quantisation table.
    template <class Sample>
    void transform(const planes<Sample>& samples, auto forward, auto steps, int32_t mcu_row,
                   planes<block>& blocks) const;

    row_input& rows_;
    const frame_header& frame_;
    const written_quant_tables& tables_;
    std::array<forward_steps, written_table_count> forward_steps_;
    color_conversion conversion_;
    lab_offsets offsets_;
    planes<uint8_t> samples_8_;
    planes<uint16_t> samples_12_;
    std::array<plane<uint8_t>, color_components - 1> full_chroma_;  ///< the rows that make one subsampled row
    std::array<plane<uint8_t>, color_components - 1> half_chroma_;  ///< the same, converted at half the width
};

}  // namespace qm::jpeg
