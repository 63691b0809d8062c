/*
 * Decodes one page of a PCD file into rows of blue, green and red. Each plane is a function that
 * yields its next row, and these are chained: the stored samples feed an enlarger, whose output
 * may feed another, with residuals added on the way. Nothing is decoded until deliver asks for a
 * row, so planes serve a single pass from top to bottom. The chain borrows the file window, the
 * Huffman tables and the residual streams, which therefore have to outlive the call to deliver.
 */
#include "formats/pcd/pages.hpp"

#include <functional>

#include "core/arithmetic.hpp"
#include "formats/frame/conventions.hpp"
#include "formats/pcd/residuals.hpp"

namespace qm::pcd {
namespace {

// Counted from the start of the picture, unlike the sectors of the extension.
constexpr int64_t four_base_table_sector = 388, four_base_residual_sector = 389;

/// These count from the extension's sector.
constexpr int64_t directory_sector = 10, tables_sector = 12;

/// Gives the rows of a plane from the top, each good until the next.
using row_source = std::function<Result<const_bytes>()>;

/// A sample of chroma serves two pixels in each of two rows.
struct planes {
    row_source luma, c1, c2;
};

/// Photo YCC, in fixed point with 12 bits of fraction.
void PCD_ycc_row_to_bgr(const_bytes luma, const_bytes c1, const_bytes c2, bytes row) {
    uint8_t* out = row.data();
    for (size_t x = 0; x < luma.size(); ++x) {
        // The 2048 is half a unit, for rounding. Chroma of 156 and 137 is neutral: with a luma of
        // 100 all three results come to 136. Bright samples exceed a byte, as a neutral 255 gives
        // 346, hence the saturation.
        const int32_t light = 5564 * luma[x] + 2048, blueness = c1[x / 2], redness = c2[x / 2];
        *out++ = saturated<uint8_t>((light + 9085 * blueness - 1417185) >> 12);
        *out++ = saturated<uint8_t>((light + 274934 - 1762 * blueness + 520268 - 3798 * redness) >> 12);
        *out++ = saturated<uint8_t>((light + 7461 * redness - 1022138) >> 12);
    }
}

/// The value `step` of `Factor` steps from a to b.
template <int Factor>
uint8_t between(int32_t a, int32_t b, int32_t step) {
    // Needed for a factor of 2, whose formula ignores the step and would give the mean. With a
    // factor of 4, going from 10 to 20 gives 10, 13, 15 and 18.
    if (step == 0) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(Factor == 2 ? (a + b + 1) >> 1 : a + (step * (b - a) + Factor / 2) / Factor);
}

/// Enlarges a plane in both directions, and adds its residuals if it has any. The last row and column are repeated.
template <int Factor>
class enlarger {
public:
    // Both pointers are borrowed. A stream must come with a table, as the table is then used
    // without a test.
    enlarger(row_source source, int32_t source_height, residual_stream* residuals = nullptr,
             const huffman_table* table = nullptr)
        : source_(std::move(source)), rows_left_(source_height), residuals_(residuals), table_(table) {}

    Result<const_bytes> operator()() {
        // The first call advances twice, to have source rows 0 and 1 as upper and lower. After
        // that one advance serves `Factor` rows. Two source rows enlarged by 2 give row 0, their
        // mean, row 1 and row 1 again.
        if (lower_.empty()) QM_TRY(advance());
        if (step_ == 0) QM_TRY(advance());
        for (size_t x = 0; x < row_.size(); ++x) row_[x] = between<Factor>(upper_[x], lower_[x], step_);
        step_ = (step_ + 1) % Factor;
        // The residuals change only the row given out, not upper_ or lower_, so they don't leak
        // into the rows interpolated next.
        if (residuals_) QM_TRY(residuals_->add_to(row_, *table_));
        return const_bytes(row_);
    }

private:
    Status advance() {
        // Done before the test for rows left: after the last source row both become equal, which
        // repeats that row.
        upper_ = lower_;
        if (rows_left_ == 0) return {};
        --rows_left_;
        const const_bytes narrow = QM_TRY(source_());
        lower_.resize(narrow.size() * Factor);
        row_.resize(lower_.size());
        for (size_t x = 0; x < narrow.size(); ++x) {
            // The last sample has no right neighbour and is paired with itself.
            const uint8_t next = narrow[std::min(x + 1, narrow.size() - 1)];
            for (int32_t step = 0; step < Factor; ++step)
                lower_[x * Factor + step] = between<Factor>(narrow[x], next, step);
        }
        return {};
    }

    row_source source_;
    int32_t rows_left_;
    residual_stream* residuals_;
    const huffman_table* table_;
    int32_t step_ = 0;
    // The first two hold source rows already widened, so a row given out needs only the vertical
    // step.
    std::vector<uint8_t> upper_, lower_, row_;  // 3,072 bytes at most
};

/// The samples come in groups of two rows of luma and a row of each chroma.
planes stored_planes(const_bytes samples, size_t width) {
    const auto plane = [=](size_t offset, size_t length, size_t rows_per_group) -> row_source {
        return [=, y = size_t{0}]() mutable -> Result<const_bytes> {
            // A group takes 3 * width bytes. With a width of 768, luma row 3 starts at 2304 + 768
            // = 3072 and row 1 of c2 at 2304 + 1920 = 4224.
            const size_t start = y / rows_per_group * 3 * width + offset + y % rows_per_group * length;
            ++y;
            return samples.subspan(start, length);
        };
    };
    return {plane(0, width, 2), plane(2 * width, width / 2, 1), plane(2 * width + width / 2, width / 2, 1)};
}

Status deliver(filter_frame& frame, const planes& source) {
    const page_layout layout = layout_of(frame.page);
    // Kept outside the lambda because an odd row uses the chroma fetched for the even row above
    // it. The views stay good, as the chroma sources are not called in between.
    const_bytes c1, c2;
    int32_t y = 0;
    return read_rows(frame.io, DIB_init(layout.width, layout.height, 24), row_order::top_down,
                     [&](bytes row) -> Result<bool> {
                         const const_bytes luma = QM_TRY(source.luma());
                         if (y++ % 2 == 0) {
                             c1 = QM_TRY(source.c1());
                             c2 = QM_TRY(source.c2());
                         }
                         PCD_ycc_row_to_bgr(luma, c1, c2, row);
                         return true;
                     });
}

int64_t position_of(const filter_frame& frame, int64_t sector) { return frame.entry + sector * sector_size; }

/// `source` has the luma of 4Base and the chroma of Base.
Status PCD_16base_read(filter_frame& frame, const planes& source, int64_t extension) {
    // Each read moves the position on to the next table, so the order luma, c1, c2 is that of the
    // file.
    int64_t position = position_of(frame, extension + tables_sector);
    const huffman_table luma_table = QM_TRY(huffman_table::read(frame.io, position));
    const huffman_table c1_table = QM_TRY(huffman_table::read(frame.io, position));
    const huffman_table c2_table = QM_TRY(huffman_table::read(frame.io, position));

    IO_seek_to_read(frame.io, position_of(frame, extension + directory_sector));
    // The directory gives the sector of the luma residuals, then that of the chroma, both counted
    // from the extension.
    const uint16_t luma_sector = QM_TRY(read_number<uint16_t>(frame.io, std::endian::big, QM_ERR_PIXELS_READ));
    const uint16_t chroma_sector = QM_TRY(read_number<uint16_t>(frame.io, std::endian::big, QM_ERR_PIXELS_READ));
    residual_stream luma(frame.io, position_of(frame, extension + luma_sector));
    residual_stream chroma(frame.io, position_of(frame, extension + chroma_sector));
    // Without chroma residuals the enlargers get no stream and only interpolate. Otherwise c1 and
    // c2 share this one, and deliver asks c1 first.
    residual_stream* const chroma_if_any = chroma.find_chroma() ? &chroma : nullptr;

    const int32_t chroma_height = layout_of(base).height / 2;
    return deliver(frame, {enlarger<2>(source.luma, layout_of(four_base).height, &luma, &luma_table),
                           enlarger<4>(source.c1, chroma_height, chroma_if_any, &c1_table),
                           enlarger<4>(source.c2, chroma_height, chroma_if_any, &c2_table)});
}

}  // namespace

Status PCD_raster_read(filter_frame& frame, int64_t extension_sector) {
    // The pages from 4Base on have no samples of their own and start from those of Base.
    const page_layout stored = layout_of(frame.page < four_base ? frame.page : base);
    // Full luma and two chroma planes of a quarter each make one and a half bytes per pixel.
    const size_t size = static_cast<size_t>(stored.width) * stored.height * 3 / 2;
    stream_window window(frame.io);
    const const_bytes samples = window.view(position_of(frame, stored.sector), size);
    // The row sources don't check their offsets, so all samples must be there before any row is
    // asked for.
    if (samples.size() < size) return fail(QM_ERR_PIXELS_READ, size, samples.size());
    planes source = stored_planes(samples, stored.width);
    if (frame.page < four_base) return deliver(frame, source);

    int64_t position = position_of(frame, four_base_table_sector);
    const huffman_table table = QM_TRY(huffman_table::read(frame.io, position));
    residual_stream residuals(frame.io, position_of(frame, four_base_residual_sector));
    // The enlarger takes a copy of the old source before it replaces it, so it does not call
    // itself.
    source.luma = enlarger<2>(source.luma, stored.height, &residuals, &table);
    // Luma is at 4Base by now but chroma still at Base, which is why the chroma there is enlarged
    // by 4 and the luma by 2.
    if (frame.page == sixteen_base) return PCD_16base_read(frame, source, extension_sector);
    return deliver(frame,
                   {source.luma, enlarger<2>(source.c1, stored.height / 2), enlarger<2>(source.c2, stored.height / 2)});
}

}  // namespace qm::pcd
