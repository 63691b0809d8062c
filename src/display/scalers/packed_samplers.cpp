// The samplers of images with packed rows: plain, CMYK and 16-bit grey.
#include <bit>

#include "display/scalers/cells.hpp"
#include "display/scalers/packing.hpp"
#include "image/bits.hpp"
#include "image/display_options.hpp"
#include "process/colour/models.hpp"

namespace qm {
namespace {

/// Takes one source pixel per column and passes it through `Convert`.
template <int SourceBits, int SampleBits, class Convert>
class point_sampler final : public row_sampler {
public:
    // The column map is moved out of the request, which must not be asked for its columns
    // afterwards.
    point_sampler(sampler_request& request, Convert convert)
        : pixels_(request.image.pixels), columns_(std::move(request.columns)), convert_(convert) {}

    // Only the bottom row of the range is read. When the image is reduced, the other rows are
    // dropped, and each column likewise shows just the pixel at its left edge.
    void fetch(source_rows rows, bytes samples) override {
        const const_pixel_row<SourceBits> source(pixels_.row(rows.bottom));
        pack_row<SampleBits>(
            samples, columns_.count(),
            [source, edges = columns_.edges(), convert = convert_](size_t x) { return convert(source.get(edges[x])); });
    }

private:
    const bitmap& pixels_;
    const column_map columns_;
    const Convert convert_;
};

template <int SourceBits, int SampleBits, class Convert>
owned_sampler make_point_sampler(sampler_request& request, Convert convert) {
    return std::make_unique<point_sampler<SourceBits, SampleBits, Convert>>(request, convert);
}

/// For columns that are not scaled.
class copying_sampler final : public row_sampler {
public:
    explicit copying_sampler(const sampler_request& request)
        : pixels_(request.image.pixels),
          first_bit_(static_cast<uint64_t>(request.columns.edges().front()) * pixels_.bits()),
          count_(request.columns.count()) {}

    void fetch(source_rows rows, bytes samples) override {
        // Whole bytes are skipped here and the remaining bits below. In a 1-bit image that starts
        // at column 13, that is one byte and then 5 bits.
        const const_bytes source = pixels_.row(rows.bottom).subspan(static_cast<size_t>(first_bit_ / 8));
        // Rows are asked for with a falling index, so the next one lies below this by the count.
        // The test keeps the index from becoming negative.
        if (rows.bottom >= rows.count) prefetch(pixels_.row(rows.bottom - rows.count));
        // Pixels of less than a byte can start inside one and must be shifted into place; larger
        // ones are copied as bytes.
        if (pixels_.bits() < 8) return bits_copy(samples, 0, source, first_bit_ % 8, count_ * pixels_.bits());
        std::ranges::copy(source.first(count_ * (pixels_.bits() / 8)), samples.begin());
    }

private:
    /// The next row of a wide image lies far from this one, where the processor would not look for it by itself.
    void prefetch(const_bytes row) const {
        constexpr size_t cache_line = 64;
        const size_t end = first_bit_ / 8 + (count_ * pixels_.bits() + 7) / 8;
        for (size_t at = first_bit_ / 8; at < end; at += cache_line) __builtin_prefetch(row.data() + at);
    }

    const bitmap& pixels_;
    const uint64_t first_bit_;
    const size_t count_;
};

// The baseline processor has no instruction for this.
constexpr byte_table ones_in_byte = [] {
    byte_table table{};
    for (uint32_t value = 0; value < table.size(); ++value) table[value] = static_cast<uint8_t>(std::popcount(value));
    return table;
}();

class packed_cell_sampler final : public cell_sampler {
public:
    // Built in two steps because the buffers can fail to be allocated, which a constructor could
    // not return.
    static Result<owned_sampler> create(sampler_request& request) {
        auto sampler = std::make_unique<packed_cell_sampler>(request);
        QM_TRY(sampler->allocate());
        // The edges are read from the sampler, since its constructor has emptied the request's
        // column map.
        const std::span<const int32_t> edges = sampler->columns_.edges();
        // Counts the bytes that the columns touch: edges from 13 to 30 reach from byte 1 to byte
        // 3, which makes 3.
        QM_TRY(sampler->through_byte_.resize((edges.back() - 1) / 8 - edges.front() / 8 + 1));
        return sampler;
    }

    explicit packed_cell_sampler(sampler_request& request) : cell_sampler(request) {}

private:
    void count_ones(source_rows rows, std::span<int64_t> left_of_edge) override {
        const std::span<const int32_t> edges = columns_.edges();
        const std::span<uint32_t> through_byte = through_byte_.span();
        const uint32_t first_byte = edges.front() / 8;
        for (int32_t y = rows.bottom; y > rows.bottom - rows.count; --y) {
            const const_bytes row = pixels_.row(y).subspan(first_byte, through_byte.size());
            uint32_t ones = 0;
            // With running totals, an edge costs one lookup however wide its cell is.
            for (size_t i = 0; i < row.size(); ++i) through_byte[i] = ones += ones_in_byte[row[i]];

            // The totals start at a byte, so the ones to the left of the first column belong in
            // this entry too and cancel out in the differences. For column 13, the shift by 3
            // keeps the five pixels before it.
            left_of_edge[0] += ones_in_byte[row[0] >> (8 - edges.front() % 8)];
            for (size_t i = 1; i < edges.size(); ++i) {
                const uint32_t last = edges[i] - 1 - first_byte * 8;
                // Takes the total through the byte of the last pixel before the edge, less the
                // ones after that pixel. For edge 21 and first byte 1, `last` is 12, which is bit
                // 4 of byte 1, and the mask 0x07 selects the three bits to take off.
                left_of_edge[i] += through_byte[last / 8] - ones_in_byte[row[last / 8] & (0x7F >> last % 8)];
            }
        }
    }

    buffer<uint32_t> through_byte_;  // the 1-bits of a row up to the end of each byte
};

/// Subtractive mixing, without colour management.
uint32_t light_of_inks(uint32_t pixel) {
    const auto inks = std::bit_cast<CMYK_pixel>(pixel);
    // The sum is made in int, so it can fall below zero before it is clamped: ink 100 with black
    // 50 leaves 105, while 200 with 100 leaves 0.
    const auto light = [black = inks[3]](uint8_t ink) { return static_cast<uint8_t>(std::max(255 - ink - black, 0)); };
    return value_of({.blue = light(inks[2]), .green = light(inks[1]), .red = light(inks[0])});
}

}  // namespace

Result<owned_sampler> std_sampler_create(sampler_request request) {
    const int32_t bits = request.image.pixels.bits();
    if (bits == 16 || bits == 32) return fail(QM_ERR_DISPLAY_DEPTH, bits);
    // Antialiasing is decided before the plain copy, because columns that are not scaled can still
    // have several source rows to a cell.
    if (request.prep.antialiasing.is_on()) return packed_cell_sampler::create(request);
    if (request.columns.is_one_to_one()) return std::make_unique<copying_sampler>(request);
    return with_depth(bits, [&]<int Bits>() {
        return make_point_sampler<Bits, Bits>(request, [](uint32_t pixel) { return pixel; });
    });
}

Result<owned_sampler> cmyk_sampler_create(sampler_request request) {
    return make_point_sampler<32, true_color_bits>(request, [](uint32_t pixel) { return light_of_inks(pixel); });
}

Result<owned_sampler> med_sampler_create(sampler_request request) {
    constexpr int32_t shift_bits = 0x1F;
    constexpr uint32_t grays_per_level = 17;
    const const_bytes table = QM_TRY(gray16_table_get(request.image));
    // The lambda holds a view of the table and no copy, so the table must stay in place while the
    // sampler lives. The mask keeps the shift between 0 and 31, where shifting 32 bits is defined.
    const auto gray = [table, shift = request.image.gray16_shift & shift_bits](uint32_t pixel) {
        return uint32_t{table[pixel]} >> shift;
    };
    if (request.prep.sample_bits == 8) return make_point_sampler<16, 8>(request, gray);
    // 255 is 15 times 17, so the division spreads 256 greys over 16 levels: 200 becomes 11.
    return make_point_sampler<16, 4>(request, [gray](uint32_t pixel) { return gray(pixel) / grays_per_level; });
}

}  // namespace qm
