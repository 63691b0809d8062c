/*
 * Turns image rows into quantised blocks, one MCU row per fetch(): rows are pulled from the top
 * down, converted to component samples, the chroma averaged to its subsampled size, and the
 * samples transformed. row_input supplies the rows, with palette indices already replaced by
 * colours, and block_input pulls them through get() into its sample planes. allocate() must
 * succeed before fetch(), and before pixels_of() on a colour frame, as both read the planes it
 * sizes. MCU rows must be fetched in ascending order, because below the image get() simply hands
 * out the last fetched row again.
 */
#include "codecs/jpeg/row_input.hpp"

#include "codecs/jpeg/kernels.hpp"

namespace qm::jpeg {
namespace {

/// Takes the leftmost sample of each group across, and averages down.
template <size_t across, size_t down>
void subsample(const uint8_t* __restrict rows, size_t count, uint8_t* __restrict target) {
    // The source rows lie end to end, each count * across samples long, so the index is column x *
    // across of row y. Four samples sum to 1020 at most, which fits `sum`, and the division rounds
    // down.
    for (size_t x = 0; x < count; ++x) {
        uint16_t sum = 0;
        for (size_t y = 0; y < down; ++y) sum += rows[(y * count + x) * across];
        target[x] = static_cast<uint8_t>(sum / down);
    }
}

/// Each ratio is 1, 2 or 4.
void subsample(const plane<uint8_t>& rows, std::span<uint8_t> target) {
    // Indexed by ratio / 2, which maps 1, 2 and 4 to 0, 1 and 2, across first and then down. Two
    // rows with a stride of 64 and a target of 32 samples pick subsample<2, 2>.
    static constexpr std::array<std::array<decltype(&subsample<1, 1>), 3>, 3> by_ratios{{
        {subsample<1, 1>, subsample<1, 2>, subsample<1, 4>},
        {subsample<2, 1>, subsample<2, 2>, subsample<2, 4>},
        {subsample<4, 1>, subsample<4, 2>, subsample<4, 4>},
    }};
    by_ratios[rows.stride() / target.size() / 2][rows.rows() / 2](rows.row(0).data(), target.size(), target.data());
}

}  // namespace

// The result keeps a pointer to `image`, which must outlive it.
Result<row_input> row_input::create(IO_descriptor& io, const bitmap_info& image, const frame_header& frame) {
    row_input input(QM_TRY(row_fetch::create(io, image.header)), image);
    input.width_ = std::min(image.header.width, frame.samples_per_line);
    input.height_ = std::min(image.header.height, frame.lines);
    // The samples of an 8-bit image are palette indices when the frame has colour. A non-empty
    // colors_ is what later tells get() to look them up.
    if (image.header.bits == 8 && frame.component_count > 1) QM_TRY(input.colors_.resize(input.width_ * sizeof(color)));
    if (image.header.bits % 8 == 0) {
        input.stored_rows_ = IO_stored_rows_get(io, image.header);
        input.stored_stride_ = row_size(image.header);
    }
    return input;
}

const uint8_t* row_input::stored_row(int32_t y) const {
    if (stored_rows_.empty() || y >= height_) return nullptr;
    // Counted from the image's own height, not height_, as the frame may be shorter: in an image
    // of 10 rows, row 0 starts 9 strides in.
    return stored_rows_.data() + static_cast<size_t>(image_->header.height - 1 - y) * stored_stride_;
}

Result<const uint8_t*> row_input::get(int32_t y) {
    // Nothing is fetched below the image. row_ still points to the last row handed out, which is
    // the right one to repeat only if the rows were asked for in order.
    if (y >= height_) return row_;
    row_ = QM_TRY(fetch_reporting_stop(rows_, y)).data();
    if (!colors_.empty()) {
        for (size_t x = 0; x < width_; ++x) {
            std::memcpy(colors_.data() + x * sizeof(color), &image_->palette[row_[x]], sizeof(color));
        }
        row_ = colors_.data();
    }
    return row_;
}

pixels_ahead block_input::pixels_of(int32_t mcu_row, int32_t mcus_per_row) const {
    pixels_ahead ahead;
    const int32_t band_height = frame_.component_count > 1 ? samples_8_[0].rows() : block_side;
    // Rounded up so that the slices cover the whole row: 300 packed bytes over 7 MCUs give 43
    // each.
    ahead.bytes_per_mcu = (rows_.packed_width() + mcus_per_row - 1) / mcus_per_row;
    for (int32_t y = mcu_row * band_height; y < (mcu_row + 1) * band_height; ++y) {
        const uint8_t* row = rows_.stored_row(y);
        // Once one row is null, so are those below it, so the rows gathered so far are all there
        // are.
        if (row == nullptr) break;
        ahead.rows[ahead.row_count++] = row;
    }
    return ahead;
}

Status block_input::allocate() {
    if (frame_.precision == extended_precision) return allocate_planes(samples_12_, frame_, 1, block_side);
    QM_TRY(allocate_planes(samples_8_, frame_, 1, block_side));
    if (halves_chroma_across()) {
        // Converted at half the luma's width, the chroma already has its final width, so these
        // planes take the stride of the subsampled ones and hold just the rows that are averaged
        // into one.
        const int32_t group_height = frame_.factors(0).down / frame_.factors(1).down;
        for (int c = 1; c < frame_.component_count; ++c) {
            QM_TRY(half_chroma_[c - 1].allocate({static_cast<int32_t>(samples_8_[c].stride()), group_height}));
        }
        return {};
    }
    for (int c = 1; c < frame_.component_count; ++c) {
        const auto full_width = static_cast<int32_t>(samples_8_[0].stride());
        QM_TRY(full_chroma_[c - 1].allocate({full_width, frame_.factors(0).down / frame_.factors(c).down}));
    }
    return {};
}

template <class Sample>
Status block_input::JPG_rows_fetch_gray(int32_t mcu_row, plane<Sample>& samples) {
    // The largest sample of the frame's precision, 4095 for 12 bits. Deeper levels are clamped to
    // it, not scaled: 5000 becomes 4095.
    const auto white = static_cast<uint16_t>((1 << frame_.precision) - 1);
    for (int32_t y = 0; y < block_side; ++y) {
        const uint8_t* source = QM_TRY(rows_.get(mcu_row * block_side + y));
        const std::span<Sample> row = samples.row(y);
        if (rows_.is_wide()) {
            for (size_t x = 0; x < rows_.width(); ++x)
                row[x] = static_cast<Sample>(std::min(rows_.level(source, x), white));
        } else {
            std::copy_n(source, rows_.width(), row.begin());
        }
        repeat_edge(row, rows_.width());
    }
    return {};
}

void block_input::convert(const uint8_t* pixels, sample_rows samples) const {
    switch (conversion_) {
        case color_conversion::ycc: return JPG_rgb_to_ycc(pixels, rows_.width(), samples);
        case color_conversion::ycc_mmx: return fastest_kernels().rgb_to_ycc_mmx(pixels, rows_.width(), samples);
        case color_conversion::cielab: return rgb_to_lab(pixels, rows_.width(), offsets_, samples);
    }
}

// Subsampling keeps the leftmost sample of each group, so with chroma at exactly half the luma's
// width the odd columns would be converted for nothing. Both chroma components must have the same
// factors, as they share one halved conversion.
bool block_input::halves_chroma_across() const {
    const grid luma = frame_.factors(0);
    const grid chroma = frame_.factors(1);
    return conversion_ == color_conversion::ycc_mmx && frame_.component_count == color_components &&
           chroma.across == frame_.factors(2).across && chroma.down == frame_.factors(2).down &&
           luma.across == 2 * chroma.across;
}

void block_input::convert_halved(const uint8_t* pixels, std::array<std::span<uint8_t>, color_components> rows) const {
    fastest_kernels().rgb_to_ycc_mmx_halved(pixels, rows_.width(), {rows[0].data(), rows[1].data(), rows[2].data()});
    repeat_edge(rows[0], rows_.width());
    // Past the image, the chroma is that of its last pixel, which is odd, and so was left out, in a row of even width.
    const size_t kept = (rows_.width() + 1) / 2;
    // In a row of 6 pixels, 0, 2 and 4 were kept, so the chroma of pixel 5 is worked out here and
    // fills from index 3 on. In a row of 5, pixel 4 was kept last, at index 2, and is repeated.
    // Either way the edge matches what the full-width path gives.
    if (rows_.width() % 2 == 0) {
        std::array<uint8_t, color_components> last{};
        JPG_rgb_to_ycc_mmx(pixels + 3 * (rows_.width() - 1), 1, {&last[0], &last[1], &last[2]});
        for (size_t c = 1; c < color_components; ++c) std::ranges::fill(rows[c].subspan(kept), last[c]);
    } else {
        for (size_t c = 1; c < color_components; ++c) repeat_edge(rows[c], kept);
    }
}

Status block_input::JPG_rows_fetch_color(int32_t mcu_row) {
    const int32_t band_height = samples_8_[0].rows();
    // allocate() gives rows to either the halved or the full-width chroma planes, so their row
    // count tells which path was prepared.
    if (half_chroma_[0].rows() != 0) {
        const int32_t group_height = half_chroma_[0].rows();
        for (int32_t y = 0; y < band_height; ++y) {
            const std::array rows{samples_8_[0].row(y), half_chroma_[0].row(y), half_chroma_[1].row(y)};
            convert_halved(QM_TRY(rows_.get(mcu_row * band_height + y)), rows);
            if ((y + 1) % group_height != 0) continue;
            for (size_t c = 1; c < color_components; ++c)
                subsample(half_chroma_[c - 1], samples_8_[c].row(y / group_height));
        }
        return {};
    }
    const int32_t group_height = full_chroma_[0].rows();
    for (int32_t y = 0; y < band_height; ++y) {
        const std::array rows{samples_8_[0].row(y), full_chroma_[0].row(y), full_chroma_[1].row(y)};
        convert(QM_TRY(rows_.get(mcu_row * band_height + y)), {rows[0].data(), rows[1].data(), rows[2].data()});
        for (const std::span<uint8_t> row : rows) repeat_edge(row, rows_.width());
        // Chroma is averaged when the last row of its group has arrived. With groups of two, rows
        // 0 and 1 make subsampled row 0, and rows 2 and 3 make row 1.
        if ((y + 1) % group_height != 0) continue;
        for (size_t c = 1; c < color_components; ++c)
            subsample(full_chroma_[c - 1], samples_8_[c].row(y / group_height));
    }
    return {};
}

template <class Sample>
void block_input::transform(const planes<Sample>& samples, auto forward, auto steps, int32_t mcu_row,
                            planes<block>& blocks) const {
    // The samples cover a single MCU row and are indexed from 0, while the blocks are indexed by
    // their row in the whole frame: with a factor of 2 down, MCU row 3 fills block rows 6 and 7.
    for (int c = 0; c < frame_.component_count; ++c) {
        const int32_t block_rows = frame_.factors(c).down;
        for (int32_t y = 0; y < block_rows; ++y) {
            forward(samples[c].row(y * block_side).data(), samples[c].stride(), steps(frame_.components[c].quant_table),
                    blocks[c].row(mcu_row * block_rows + y));
        }
    }
}

Status block_input::fetch(int32_t mcu_row, planes<block>& blocks) {
    // Extended precision takes the grey path into the 16-bit planes, the only ones allocate()
    // sized for it. A failed row returns before any block is written.
    if (frame_.precision == extended_precision) {
        QM_TRY(JPG_rows_fetch_gray(mcu_row, samples_12_[0]));
        transform(
            samples_12_, DCT_forward_12, [&](int table) -> auto& { return tables_[table].steps; }, mcu_row, blocks);
    } else {
        QM_TRY(frame_.component_count > 1 ? JPG_rows_fetch_color(mcu_row)
                                          : JPG_rows_fetch_gray(mcu_row, samples_8_[0]));
        transform(
            samples_8_, fastest_kernels().forward_8, [&](int table) -> auto& { return forward_steps_[table]; }, mcu_row,
            blocks);
    }
    return {};
}

}  // namespace qm::jpeg
