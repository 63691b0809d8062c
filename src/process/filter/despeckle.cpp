// The 3 x 3 majority vote on bitonal images, taken for all the bits of a byte at once.
#include <algorithm>

#include "core/progress.hpp"
#include "image/bits.hpp"
#include "image/image.hpp"
#include "process/access/depths.hpp"
#include "process/filter/kernel.hpp"
#include "process/region/layer.hpp"

namespace qm {
namespace {

/// Eight sums of three bits each.
struct bit_sums {
    uint8_t ones, twos;
};

constexpr bit_sums add_bits(uint8_t a, uint8_t b, uint8_t c) {
    return {static_cast<uint8_t>(a ^ b ^ c), static_cast<uint8_t>((a & b) | (c & (a | b)))};
}

/// Adds each pixel of a byte to its left and its right neighbour.
bit_sums add_neighbors(const uint8_t* byte) {
    return add_bits(static_cast<uint8_t>(byte[-1] << 7 | byte[0] >> 1), byte[0],
                    static_cast<uint8_t>(byte[0] << 1 | byte[1] >> 7));
}

constexpr uint8_t at_least_five(bit_sums a, bit_sums b, bit_sums c) {
    const auto [one, two] = add_bits(a.ones, b.ones, c.ones);
    const auto [other_two, four] = add_bits(a.twos, b.twos, c.twos);
    return (four & (one | two | other_two)) | (one & two & other_two);
}

/// Gives the despeckled rows of an area one after the other. It reads each row before the one above it is given.
class despeckler {
public:
    /// `inner` does not touch the border of the bitmap.
    static Result<despeckler> create(const bitmap& pixels, const rect& inner) {
        despeckler result(pixels, inner);
        QM_TRY(result.rows_.resize((int64_t{window_rows} + 2) * pixels.stride() + 2 * margin));
        result.load(inner.top - 1);
        result.load(inner.top);
        return result;
    }

    /// The whole packed row.
    const_bytes row(int32_t y) {
        load(y + 1);
        const bytes votes = slot(window_rows);
        vote(slot_of(y - 1).data(), slot_of(y).data(), slot_of(y + 1).data(), votes);

        const bytes result = slot(window_rows + 1);
        std::ranges::copy(slot_of(y), result.begin());
        bits_copy(result, inner_.left, votes, inner_.left, rect_width(inner_));
        return result;
    }

private:
    static constexpr int32_t window_rows = 3;

    // The vote looks one byte past either end of a row. What it finds there decides border pixels only.
    static constexpr size_t margin = 1;

    despeckler(const bitmap& pixels, const rect& inner) : pixels_(&pixels), inner_(inner) {}

    static void vote(const uint8_t* above, const uint8_t* middle, const uint8_t* below, bytes votes) {
        uint8_t* __restrict result = votes.data();
        for (size_t i = 0; i < votes.size(); ++i)
            result[i] = at_least_five(add_neighbors(above + i), add_neighbors(middle + i), add_neighbors(below + i));
    }

    bytes slot(int32_t index) { return rows_.span().subspan(margin + index * pixels_->stride(), pixels_->stride()); }
    bytes slot_of(int32_t y) { return slot(y % window_rows); }

    void load(int32_t y) {
        const bytes target = slot_of(y);
        const const_bytes source = pixels_->packed_row(y, target);
        if (source.data() != target.data()) std::ranges::copy(source, target.begin());
    }

    const bitmap* pixels_;
    rect inner_;
    buffer<uint8_t> rows_;  // the window, the votes and the result
};

Status despeckle_packed(bitmap& pixels, const rect& inner) {
    despeckler rows = QM_TRY(despeckler::create(pixels, inner));
    const progress_meter progress(rect_height(inner));
    for (int32_t y = inner.top; y <= inner.bottom; ++y) {
        std::ranges::copy(rows.row(y), pixels.row(y).begin());
        QM_TRY(progress.report(y - inner.top));
    }
    return {};
}

Status despeckle_runs(image_record& image, const rect& inner) {
    const bitmap& source = image.pixels;
    despeckler rows = QM_TRY(despeckler::create(source, inner));
    bitmap result = QM_TRY(image.new_bitmap(source.width(), source.height()));

    const progress_meter progress(source.height());
    for (int32_t y = 0; y < source.height(); ++y) {
        const bool is_inside = y >= inner.top && y <= inner.bottom;
        QM_TRY(is_inside ? result.store_row(y, rows.row(y)) : result.store_row(y, source.runs(y)));
        QM_TRY(progress.report(y));
    }
    QM_TRY(result.compact_runs());
    image.replace_bitmap(std::move(result));
    return {};
}

Status iQM_IP_despeckle(image_record& image, const rect* area) {
    bitmap& pixels = image.pixels;
    QM_TRY(require_depth(pixels, {1}));

    const rect inner = convolve_rect_inset(pixels, working_rect(pixels, area), {3, 3});
    if (!rect_is_valid(inner)) return {};
    return pixels.has_runs() ? despeckle_runs(image, inner) : despeckle_packed(pixels, inner);
}

}  // namespace

QM_API int32_t QM_CALL QM_IP_despeckle(HQUIL image, const QM_rect* area) {
    return framed(image, [&](image_record& record) { return through_region(record, area, iQM_IP_despeckle); });
}

}  // namespace qm
