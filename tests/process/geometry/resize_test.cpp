/*
 * Checks resizing against small worked tables and against slow models of the area average.
 * carried_sums models 24-bit images; area_line, thin_run_rule and area_model together model bits
 * and 16-bit samples, first along the rows and then along the columns of what the rows gave. That
 * order is part of the expected result, because fractions are dropped and bits decided after the
 * first pass. Images are resized in place, so their pixels are read out beforehand. The last tests
 * fix which depths and sizes each method accepts.
 */
#include <cmath>
#include <functional>
#include <random>
#include <tuple>

#include "process/grids.hpp"

namespace qm::test {
namespace {

TEST(Resize, WorkedCases) {
    // Heights are not stored; they follow from the number of values divided by the width, so the
    // value lists must hold whole rows.
    struct worked_case {
        uint32_t method;
        form kind;
        int32_t source_width;
        values source;
        int32_t width;
        values result;
    };
    // Going from 5 to 3 pixels, column i lies at i * 5 / 3. Replication cuts that down to 0, 1, 3,
    // while the nearest method rounds it to 0, 2, 3. The 16-bit area average of {100, 201, 60000}
    // to two pixels covers 1.5 samples each: (100 + 100) / 1.5 = 133 and (100 + 60000) / 1.5 =
    // 40066, with half of 201 cut to 100 on both sides.
    const worked_case cases[] = {
        {QM_RESIZE_REPLICATE, 4, 5, {0, 1, 2, 3, 4}, 3, {0, 1, 3}},
        {QM_RESIZE_REPLICATE, gray16, 1, {300, 400}, 2, {300, 300, 300, 300, 400, 400}},
        {QM_RESIZE_NEAREST, 24, 5, {0, 1, 2, 3, 4}, 3, {0, 2, 3}},
        {QM_RESIZE_NEAREST, 8, 1, {7, 9}, 1, {7, 7, 9, 9}},
        {QM_RESIZE_AVERAGE_4, 8, 2, {1, 2, 2, 2}, 1, {1}},
        {QM_RESIZE_AVERAGE_4, cmyk, 2, {0xFF0004FF, 0xFF0400FF, 0xFF0000FF, 0xFF040000}, 1, {0xFF0201BF}},
        {QM_RESIZE_AREA_AVERAGE, 8, 4, {0, 10, 20, 30}, 2, {5, 25}},
        {QM_RESIZE_AREA_AVERAGE, 8, 2, {0, 255}, 4, {0, 63, 191, 255}},
        {QM_RESIZE_AREA_AVERAGE, 8, 1, {255, 0}, 1, {255, 191, 63, 0}},
        {QM_RESIZE_AREA_AVERAGE, 24, 3, values(9, 0xFFFFFF), 1, {0xFEFEFE}},
        {QM_RESIZE_AREA_AVERAGE, gray16, 3, {100, 201, 60000}, 2, {133, 40066}},
        {QM_RESIZE_AREA_AVERAGE, gray16, 1, {100, 201, 60000}, 2, {133, 133, 40066, 40066}},
        {QM_RESIZE_AREA_AVERAGE, gray16, 2, {0, 65535}, 4, {0, 16383, 49151, 65535}},
        {QM_RESIZE_BACKGROUND, 4, 3, {1, 2, 3}, 4, {1, 2, 3, 0, 0, 0, 0, 0}},
        {QM_RESIZE_BACKGROUND, cmyk, 2, {1, 2}, 1, {1, 0xFF000000}},
    };
    for (const auto& [method, kind, source_width, source, width, result] : cases) {
        const image picture =
            make_image(source_width, static_cast<int32_t>(source.size()) / source_width, kind, source);
        ASSERT_OK(QM_IP_resize(picture, width, static_cast<int32_t>(result.size()) / width, method));
        EXPECT_EQ(values_of(picture), result) << "method " << method << ", " << kind;
    }
}

TEST(Resize, WorkedBitonalCases) {
    struct bitonal_case {
        uint32_t method;
        std::vector<form> kinds;
        std::string source, result;
        int32_t threshold = 50;
    };
    // Spaces separate rows. Replicating "1110111111" to half its width takes columns 0, 2, 4, 6
    // and 8 of a packed row and so loses the single 0, while a run list has to keep it.
    const bitonal_case cases[] = {
        {QM_RESIZE_REPLICATE, {1}, "1110111111", "11111"},
        {QM_RESIZE_REPLICATE, {run_lists}, "1110111111", "10111"},
        {QM_RESIZE_REPLICATE, {run_lists}, "1101110111", "11101"},  // only the last thin run survives
        {QM_RESIZE_REPLICATE, bitonal_forms, "10 01", "1100 1100 0011 0011"},
        {QM_RESIZE_NEAREST, bitonal_forms, "1101111111", "10111"},
        {QM_RESIZE_AVERAGE_4, bitonal_forms, "110 100", "100 000"},
        {QM_RESIZE_AVERAGE_4, bitonal_forms, "1101 1001 0000", "10"},
        {QM_RESIZE_AREA_AVERAGE, bitonal_forms, "001100", "01"},
        {QM_RESIZE_AREA_AVERAGE, bitonal_forms, "0 0 1 1 0 1 0 0 1", "0 1 0"},
        {QM_RESIZE_AREA_AVERAGE, bitonal_forms, "101010", "000"},  // exactly half is never enough
        {QM_RESIZE_AREA_AVERAGE, bitonal_forms, "01 10", "001 000 100"},
        {QM_RESIZE_BACKGROUND, bitonal_forms, "010 100", "01011 10011 11111"},
        {QM_RESIZE_BACKGROUND, bitonal_forms, "010 100", "01"},
        {QM_RESIZE_THRESHOLD_BLACK, bitonal_forms, "000001 111111", "01"},
        {QM_RESIZE_THRESHOLD_BLACK, bitonal_forms, "1111 1111", "00", -3},
        {QM_RESIZE_THRESHOLD_BLACK, bitonal_forms, "10", "1100"},
        {QM_RESIZE_THRESHOLD_WHITE, {run_lists}, "000000 111110", "10"},
    };
    for (const auto& [method, kinds, source, result, threshold] : cases) {
        for (const form kind : kinds) {
            const image page = image_of_bits(source, kind);
            const image expected = image_of_bits(result, kind);
            ASSERT_OK(QM_IP_resize_ex(page, expected.width(), expected.height(), method, 0, threshold));
            EXPECT_EQ(bits_of(page), result) << "method " << method << ", " << kind << ", " << source;
            // Resizing must not convert between packed rows and run lists.
            EXPECT_EQ(page.storage(), kind.storage);
        }
    }
}

TEST(Resize, NarrowedRunListsTakeTheNearestPixels) {
    for (const int32_t width : {13, 41, 89}) {
        const image page = noise_image(97, 6, run_lists);
        // The same pixels at 8 bits serve as the reference, so they are copied before the page
        // itself is narrowed.
        const image bytes = make_image(97, 6, 8, values_of(page));
        ASSERT_OK(QM_IP_resize(page, width, 4, QM_RESIZE_NEAREST));
        ASSERT_OK(QM_IP_resize(bytes, width, 4, QM_RESIZE_NEAREST));
        EXPECT_EQ(values_of(page), values_of(bytes)) << width;
    }
}

/// The sums of the cells of a line, carrying to each what the one before left of a sample.
values carried_sums(const values& line, int32_t length) {
    // Holds for shrinking or equal lengths, where the end moves on by at least one sample per
    // cell. For {10, 20, 30} to two cells the scale is 1.5: the first cell takes 10 and half of
    // 20, giving 20, and carries the other 10; the second adds 30 and gives 40. The total stays
    // 60, as nothing is lost at a boundary.
    const double scale = static_cast<double>(line.size()) / length;
    values sums;
    uint32_t carry = line[0];
    size_t start = 0;
    for (int32_t i = 1; i <= length; ++i) {
        const auto end = static_cast<size_t>(i * scale);
        // The last cell ends at the end of the line, where there is no further sample to share.
        const uint32_t last = end < line.size() ? line[end] : 0;
        // The share is a fraction in 256ths. The rest goes into the carry by subtraction, so the
        // two parts add up to the sample again.
        const uint32_t part = static_cast<uint32_t>((i * scale - static_cast<double>(end)) * 256) * last / 256;
        uint32_t sum = carry + part;
        // Starts one past the first sample, which is already in the carry.
        for (size_t k = start + 1; k < end; ++k) sum += line[k];
        sums.push_back(sum);
        carry = last - part;
        start = end;
    }
    return sums;
}

TEST(Resize, AreaAverageCarriesAndDividesAsTheScalesAsk) {
    // The sizes reach all three ways of dividing: 221 x 17 and 599 x 49 shrink the area by at most
    // 256, 7 x 3 by more than that, and 2 x 9 shrinks a row by 300, beyond the 255 at which rows
    // are divided on their own.
    for (const auto& [width, height] : {std::pair{221, 17}, {599, 49}, {7, 3}, {2, 9}}) {
        const image picture = noise_image(600, 50, 24);
        const pixel_grid from = pixels_of(picture);
        const progress_log progress;
        ASSERT_OK(QM_IP_resize(picture, width, height, QM_RESIZE_AREA_AVERAGE));
        // Progress counts the 50 source rows and then the rows of the result.
        EXPECT_EQ(progress.calls, steps(0, 49 + height, 50 + height));

        const double across = 600.0 / width, down = 50.0 / height;
        // Multiplies by a truncated reciprocal, so a mean can come out one too low: nine samples
        // of 255 give 2295 * 7281 >> 16 = 254, which is the 0xFE in the worked cases. The product
        // is about the mean times 2^bits, and 255 * 2^24 still fits 32 bits.
        const auto times_reciprocal = [](uint32_t sum, double divisor, int32_t bits) {
            return sum * static_cast<uint32_t>((1 << bits) / divisor) >> bits;
        };
        values expected(static_cast<size_t>(width) * height);
        for (const int32_t shift : {0, 8, 16}) {
            std::vector<values> columns(width);
            for (int32_t y = 0; y < 50; ++y) {
                values row;
                for (int32_t x = 0; x < 600; ++x) row.push_back(from.at(x, y) >> shift & 255);
                const values sums = carried_sums(row, width);
                // Narrowing by more than 255 divides the row sums at once, and the columns are
                // then divided by the vertical scale alone.
                for (int32_t x = 0; x < width; ++x)
                    columns[x].push_back(across > 255 ? times_reciprocal(sums[x], across, 24) : sums[x]);
            }
            for (int32_t x = 0; x < width; ++x) {
                const values sums = carried_sums(columns[x], height);
                for (int32_t y = 0; y < height; ++y) {
                    // Above 256 a 16-bit reciprocal is too coarse. For 7 x 3 the divisor is about
                    // 1428.6, whose reciprocal is cut from 45.9 to 45 and would turn 255 into 250,
                    // so that case divides directly.
                    const uint32_t mean = across > 255          ? times_reciprocal(sums[y], down, 24)
                                          : across * down > 256 ? static_cast<uint32_t>(sums[y] / (across * down))
                                                                : times_reciprocal(sums[y], across * down, 16);
                    // The channels are computed apart and joined here, which needs the grid to
                    // start at zero.
                    expected[y * width + x] |= mean << shift;
                }
            }
        }
        EXPECT_EQ(values_of(picture), expected) << width;
    }
}

TEST(Resize, AveragesSignedSamplesAcrossZero) {
    for (const uint32_t method : {QM_RESIZE_AVERAGE_4, QM_RESIZE_AREA_AVERAGE}) {
        // The samples are -16, -1, 2 and 4. Their sum of -11 over 4 is truncated towards zero to
        // -2, or 0xFFFE; rounding down would give 0xFFFD.
        const image picture = make_image(2, 2, gray16, values{0xFFF0, 0xFFFF, 2, 4});
        ASSERT_OK(QM_image_is_signed_set(picture, 1));
        ASSERT_OK(QM_IP_resize(picture, 1, 1, method));
        EXPECT_EQ(values_of(picture), values{0xFFFE});
    }

    // 90000 samples of 65535 add up to 5898150000, more than an unsigned 32-bit sum can hold.
    const image bright = make_image(300, 300, gray16, [](int32_t, int32_t) { return 65535; });
    ASSERT_OK(QM_IP_resize(bright, 1, 1, QM_RESIZE_AREA_AVERAGE));
    EXPECT_EQ(values_of(bright), values{65535});
}

/// One direction of the area average of bits or of 16-bit samples: a line of the source becomes `length` values.
struct area_line {
    int32_t source_length, length;
    // Source pixels per result pixel. It is initialized from the two lengths, so it has to be
    // declared after them.
    double scale = static_cast<double>(source_length) / length;

    // A scale of exactly 1 counts as growing; neighbours() then gives position i with a fraction
    // of 0, which copies the sample.
    bool shrinks() const { return scale > 1; }

    /// The two pixels around the centre of pixel i, and how far it lies from the first.
    std::tuple<int32_t, int32_t, double> neighbours(int32_t i) const {
        // Going from 2 to 4 pixels, the positions are -0.25, 0.25, 0.75 and 1.25. The first is
        // raised to 0, and behind the last sample both neighbours are the same one, so {0, 255}
        // becomes {0, 63, 191, 255}.
        const double position = std::max((i + 0.5) * scale - 0.5, 0.0);
        const auto first = static_cast<int32_t>(position);
        return {first, first == source_length - 1 ? first : first + 1, position - first};
    }

    /// The sum of `part_of(share, sample)` over what pixel i covers.
    template <class Sample, class Part>
    Sample covered(const std::vector<Sample>& samples, int32_t i, Part part_of) const {
        // With 3 pixels going to 2, pixel 0 covers 0 to 1.5: all of sample 0 and half of sample 1.
        // Pixel 1 takes the other half and all of sample 2. Unlike in carried_sums, the two shares
        // of a sample are computed independently, so a truncating `part_of` can lose a unit
        // between them.
        const double start = i * scale;
        // Keeps a product that was rounded up from reaching past the source.
        const double end = std::min<double>((i + 1) * scale, source_length);
        const auto first = static_cast<int32_t>(start);
        const auto last = static_cast<int32_t>(end);
        Sample sum = part_of(first + 1 - start, samples[first]);
        for (int32_t k = first + 1; k < last; ++k) sum += samples[k];
        // When the cell ends exactly on a pixel boundary, nothing of the next pixel is covered; at
        // the end of the line that pixel does not exist.
        return end == last ? sum : sum + part_of(end - last, samples[last]);
    }
};

/// Decides the cells of a line one after another, each knowing the coverage and the bit of the one before.
class thin_run_rule {
public:
    // Takes the coverage by ones, in pixels, and the size of the cell. The outcome depends on the
    // call before, so cells must come in order and each line needs a fresh object. The plain
    // majority, in which exactly half gives 0, stands for the first cell and for cells of up to
    // 1.1 pixels.
    int32_t decide(double coverage, double cell) {
        const double half = cell / 2;
        int32_t bit = coverage > half;
        if (cell > 1.1 && !is_first_) {
            if (coverage <= half) {
                // Rescues a run of ones that two cells share. Narrowing "001100" to two pixels
                // gives cells of 3 with a coverage of 1 each, both below the half of 1.5. The
                // first becomes 0; the second sees 1 + 1 >= 1.5 after a 0 and becomes 1, so the
                // result is "01". A previous cell that was already 1 does not qualify, as its run
                // has been drawn.
                bit = previous_ < half && previous_bit_ == 0 && coverage + previous_ >= half;
            } else {
                bit = previous_ < half || previous_bit_ == 0 || cell - coverage - previous_ < half;
            }
        }
        is_first_ = false;
        previous_ = coverage;
        previous_bit_ = bit;
        return bit;
    }

private:
    bool is_first_ = true;
    double previous_ = 0;
    int32_t previous_bit_ = 0;
};

template <class Sample>
using sample_rows = std::vector<std::vector<Sample>>;

/// Rows first, then the columns of what they gave. `along(line, samples, i, rule, is_across)` makes a value.
template <class Sample, class Along>
sample_rows<Sample> area_model(const sample_rows<Sample>& source, int32_t width, int32_t height, Along along) {
    // Reads the first row for the width, so the source must have at least one row, and its rows
    // must be equally long.
    const area_line across{static_cast<int32_t>(source[0].size()), width};
    const area_line down{static_cast<int32_t>(source.size()), height};
    // Kept column by column, so the second pass can hand a whole column to `along` as a line.
    sample_rows<Sample> columns(width, std::vector<Sample>(source.size()));
    for (size_t y = 0; y < source.size(); ++y) {
        // A new rule for each row, and below for each column, keeps the last cell of one line from
        // influencing the first of the next.
        thin_run_rule rule;
        for (int32_t x = 0; x < width; ++x) columns[x][y] = along(across, source[y], x, rule, true);
    }
    sample_rows<Sample> result(height, std::vector<Sample>(width));
    for (int32_t x = 0; x < width; ++x) {
        thin_run_rule rule;
        for (int32_t y = 0; y < height; ++y) result[y][x] = along(down, columns[x], y, rule, false);
    }
    return result;
}

template <class Sample>
values values_of_rows(const sample_rows<Sample>& rows) {
    values all;
    for (const auto& row : rows) {
        // Keeps the low 16 bits, the form in which an image stores a signed sample: -2 becomes
        // 0xFFFE.
        for (const Sample sample : row) all.push_back(static_cast<uint32_t>(sample) & 0xFFFF);
    }
    return all;
}

TEST(Resize, AreaAverageOfBitsAndWordsFollowsItsRules) {
    std::mt19937 random(7);
    // Sides of 1 to 40 mix growing, shrinking and unchanged directions. The seed is fixed, so a
    // failing round comes back on the next run.
    const auto side = [&] { return static_cast<int32_t>(1 + random() % 40); };
    for (int32_t round = 0; round < 200; ++round) {
        const int32_t source_width = side(), source_height = side(), width = side(), height = side();
        SCOPED_TRACE(testing::Message() << source_width << " x " << source_height << " to " << width << " x "
                                        << height);
        const auto image_of = [&](const auto& rows, form kind) {
            return make_image(source_width, source_height, kind,
                              [&](int32_t x, int32_t y) { return static_cast<uint32_t>(rows[y][x]) & 0xFFFF; });
        };

        // Noise, or thin lines on either colour.
        const uint32_t sparse = random() % 3;
        sample_rows<double> page(source_height, std::vector<double>(source_width));
        for (auto& row : page) {
            // 0 gives even noise, 1 gives about one 0 among five bits, and 2 about one 1 among
            // five.
            for (double& bit : row) bit = sparse == 0 ? random() % 2 : (random() % 5 != 0) == (sparse == 1);
        }
        const auto bit_along = [](const area_line& line, const std::vector<double>& bits, int32_t i,
                                  thin_run_rule& rule, bool) -> double {
            // Coverage is summed with its fractions here; nothing is truncated before the rule
            // decides.
            if (line.shrinks()) return rule.decide(line.covered(bits, i, std::multiplies<>()), line.scale);
            const auto [first, second, fraction] = line.neighbours(i);
            if (bits[first] == bits[second]) return bits[first];
            // The nearer neighbour wins, and a tie gives 0 whichever side the 0 is on: in "01"
            // widened to three pixels the middle one lies at exactly 0.5, so the row becomes
            // "001".
            return bits[first] == 0 ? fraction > 0.5 : fraction < 0.5;
        };
        const values bits = values_of_rows(area_model(page, width, height, bit_along));
        for (const form kind : bitonal_forms) {
            const image picture = image_of(page, kind);
            ASSERT_OK(QM_IP_resize(picture, width, height, QM_RESIZE_AREA_AVERAGE));
            EXPECT_EQ(values_of(picture), bits) << kind;
        }

        // Each part of a boundary sample is truncated, and the sum is divided once, after the last pass that shrinks.
        const bool is_signed = random() % 2 != 0;
        sample_rows<int64_t> samples(source_height, std::vector<int64_t>(source_width));
        for (auto& row : samples) {
            for (int64_t& sample : row) {
                const auto word = static_cast<uint16_t>(random());
                sample = is_signed ? int64_t{static_cast<int16_t>(word)} : int64_t{word};
            }
        }
        const double across = static_cast<double>(source_width) / width;
        const double down = static_cast<double>(source_height) / height;
        const auto sample_along = [&](const area_line& line, const std::vector<int64_t>& line_samples, int32_t i,
                                      thin_run_rule&, bool is_across) -> int64_t {
            const auto [first, second, fraction] = line.neighbours(i);
            const int64_t near = line_samples[first];
            // Interpolates with a fraction in 65536ths. The shift rounds down even for a negative
            // difference: from 0 to 65535 a quarter of the way gives 16384 * 65535 >> 16 = 16383.
            if (!line.shrinks())
                return near + ((line_samples[second] - near) * static_cast<int64_t>(fraction * 65536) >> 16);
            const int64_t sum = line.covered(line_samples, i, [](double share, int64_t sample) {
                return static_cast<int64_t>(share * static_cast<double>(sample));
            });
            // If the columns shrink as well, the row sums go on undivided, so the fraction is
            // dropped once rather than twice.
            if (is_across && down > 1) return sum;
            // The second pass divides by both scales when the first one left its sums undivided,
            // and otherwise by its own alone.
            const double divisor = is_across ? across : across > 1 ? across * down : down;
            return static_cast<int64_t>(static_cast<double>(sum) / divisor);
        };
        const image picture = image_of(samples, gray16);
        // The sign has to be set before the resize, since it decides how a sample such as 0xFFFE
        // enters the sum.
        ASSERT_OK(QM_image_is_signed_set(picture, is_signed));
        ASSERT_OK(QM_IP_resize(picture, width, height, QM_RESIZE_AREA_AVERAGE));
        EXPECT_EQ(values_of(picture), values_of_rows(area_model(samples, width, height, sample_along)));
    }
}

TEST(Resize, ToGrayCountsTheDarkPixels) {
    // Each result pixel covers 2 x 2 bits, and from left to right the cells hold 0, 1, 2, 3 and 4
    // zeros, which are the dark pixels. At threshold 50 one dark pixel still gives 255, and each
    // further one takes 85 off.
    const std::pair<int32_t, values> cases[] = {
        {50, {255, 255, 170, 85, 0}}, {20, {255, 102, 68, 34, 0}}, {90, {255, 239, 222, 205, 0}}};
    for (const form kind : bitonal_forms) {
        for (const auto& [threshold, grays] : cases) {
            const image page = image_of_bits("1101000000 1111110100", kind);
            // Bits and palette are both swapped, so the page looks the same and must give the same
            // grays.
            image negative = image_of_bits("0010111111 0000001011", kind);
            set_palette(negative, {0xFFFFFF, 0});
            image thumbnail;
            ASSERT_OK(QM_IP_resize_ex(page, 5, 1, QM_RESIZE_TO_GRAY, 0, threshold));
            ASSERT_OK(QM_IP_thumbnail_create_ex(negative, thumbnail.out(), 5, 1, QM_RESIZE_TO_GRAY, 0, threshold));
            EXPECT_EQ(values_of(page), grays);
            EXPECT_EQ(pixels_of(thumbnail), pixels_of(page));
        }

        // Enlarging spreads the bits without blending them, but the image still turns into a gray
        // one, which the log has to show as the last of three changes.
        const image small = image_of_bits("01", kind);
        const change_log log;
        ASSERT_OK(QM_IP_resize(small, 4, 1, QM_RESIZE_TO_GRAY));
        EXPECT_EQ(values_of(small), (values{0, 0, 255, 255}));
        EXPECT_EQ(log.changes, (changes{{QM_CHANGE_WILL_RESIZE, 0}, {QM_CHANGE_RESIZED, 0}, {QM_CHANGE_MADE_GRAY, 0}}));
    }
}

TEST(Resize, FormsWithoutAThresholdUseTheMiddle) {
    for (const uint32_t method : {QM_RESIZE_THRESHOLD_BLACK, QM_RESIZE_THRESHOLD_WHITE}) {
        const image page = image_of_bits("0011 0011", run_lists);
        image thumbnail;
        // The thumbnail comes first, because the call after it shrinks the page itself.
        ASSERT_OK(QM_IP_thumbnail_create(page, thumbnail.out(), 2, 1, method));
        ASSERT_OK(QM_IP_resize_bkgrnd(page, 2, 1, method, nullptr));
        EXPECT_EQ(bits_of(thumbnail) + bits_of(page), "0101");
    }
}

TEST(Resize, BackgroundIsReducedToTheDepth) {
    const uint8_t background[] = {0xF2, 3, 4};
    // The first background byte is the lowest of a pixel: 16 bits take 0x03F2, 24 bits 0x0403F2
    // and 4 bits the low half, 2. One-bit pages get 1, although the lowest bit of 0xF2 is 0. The
    // old pixel stays at the top left.
    for (const auto& [kind, value] :
         {std::pair{form(1), 1U}, {run_lists, 1}, {4, 2}, {gray16, 0x03F2}, {24, 0x0403F2}}) {
        const image picture = make_image(1, 1, kind, values{0});
        ASSERT_OK(QM_IP_resize_bkgrnd(picture, 3, 2, QM_RESIZE_BACKGROUND, background));
        EXPECT_EQ(values_of(picture), (values{0, value, value, value, value, value})) << kind;
    }
}

TEST(Resize, BicubicAlignsTheCornersAndDoesNotDrift) {
    const image picture = noise_image(5, 5, 24);
    const pixel_grid from = pixels_of(picture);
    ASSERT_OK(QM_IP_resize(picture, 9, 9, QM_RESIZE_BICUBIC));
    const pixel_grid doubled = pixels_of(picture);
    // With the corners aligned, result column x lies at x * 4 / 8, so the even columns and rows
    // fall exactly on source pixels and must return them unchanged.
    EXPECT_EQ(grid_like(doubled, 5, 5, [&](int32_t x, int32_t y) { return doubled.at(2 * x, 2 * y); }), from);
    // Halfway between the first two pixels lies their truncated mean, checked on the lowest
    // channel.
    EXPECT_EQ(doubled.at(1, 0) & 255, ((from.at(0, 0) & 255) + (from.at(1, 0) & 255)) / 2);

    for (const auto& [source_width, width] : {std::pair{2000, 3000}, {4, 148}, {4, 600}}) {
        // Of 2000 columns the first 1800 stay flat at 10, so the ramp ends at 199 + 10 = 209 and
        // fits a byte.
        const int32_t offset = std::max(source_width - 200, 0);
        const image ramp =
            make_image(source_width, 4, 8, [&](int32_t x, int32_t) { return std::max(x - offset, 0) + 10; });
        ASSERT_OK(QM_IP_resize(ramp, width, 4, QM_RESIZE_BICUBIC));
        const pixel_grid grid = pixels_of(ramp);
        for (int32_t x = 0; x < width; ++x) {
            // The expected position is computed afresh for each column, so a step that gathers
            // error along the row would leave the tolerance of 1.5 towards its end.
            ASSERT_NEAR(grid.at(x, 1), std::max(x * (source_width - 1.0) / (width - 1) - offset, 0.0) + 10, 1.5) << x;
        }
    }

    // Shrinking by two averages the three columns up to the base and the three rows from it on.
    const image slope = make_image(7, 7, 8, [](int32_t x, int32_t y) { return 2 * x + 20 * y; });
    ASSERT_OK(QM_IP_resize(slope, 4, 4, QM_RESIZE_BICUBIC));
    // The bases are 0, 2, 4 and 6. Base column 2 averages columns 0 to 2 and adds 2, base row 0
    // averages rows 0 to 2 and adds 20, which makes the second value 22. Columns 0 and 6 and row 6
    // count alone, adding 0, 12 and 120.
    EXPECT_EQ(values_of(slope), (values{20, 22, 26, 32, 60, 62, 66, 72, 100, 102, 106, 112, 120, 122, 126, 132}));
}

TEST(Resize, EachMethodTakesItsDepths) {
    constexpr int32_t depth = QM_ERR_BIT_COUNT_UNSUPPORTED, count = QM_ERR_BIT_COUNT, limit = QM_ERR_OUT_OF_LIMITS;
    // The position in a list is the number of the method, and 0 stands for success.
    const std::pair<form, codes> by_method[] = {
        {run_lists, {0, 0, 0, 0, 0, 0, 0, 0, limit, limit}},
        {1, {0, 0, 0, 0, 0, 0, 0, limit, count, limit}},
        {4, {0, depth, depth, 0, 0, depth, depth, depth, depth, depth}},
        {8, {0, 0, 0, 0, 0, depth, depth, limit, 0, limit}},
        {gray16, {0, 0, 0, depth, 0, depth, depth, limit, count, limit}},
        {24, {0, 0, 0, 0, 0, depth, depth, limit, 0, limit}},
        {cmyk, {0, 0, 0, 0, 0, depth, depth, limit, count, limit}},
    };
    for (const auto& [kind, outcomes] : by_method) {
        for (uint32_t method = 0; method < outcomes.size(); ++method) {
            SCOPED_TRACE(testing::Message() << kind << ", method " << method);
            const image picture = noise_image(19, 11, kind);
            const pixel_grid before = pixels_of(picture);
            // Success means an empty list of errors, not a list holding a 0.
            const codes expected = outcomes[method] == 0 ? codes() : codes{outcomes[method]};
            image thumbnail;
            QM_IP_thumbnail_create_ex(picture, thumbnail.out(), 7, 5, method, 0, 50);
            EXPECT_EQ(errors(), expected);
            QM_IP_resize(picture, 7, 5, method);
            EXPECT_EQ(errors(), expected);
            // Resizing in place has to give the same pixels as the thumbnail, and a refusal has to
            // leave the picture alone.
            EXPECT_EQ(pixels_of(picture), expected.empty() ? pixels_of(thumbnail) : before);
            if (expected.empty()) {
                // Gray results have a storage of 0 whatever the source had; the other methods keep
                // that of the source.
                EXPECT_EQ(thumbnail.storage(), method == QM_RESIZE_TO_GRAY ? 0 : kind.storage);
            }
        }
    }

    const image indexed = noise_image(8, 8, 8);
    // A palette with a colour other than gray makes the 8-bit values mere indices, which cannot be
    // averaged.
    set_palette(indexed, {0xFF0000});
    image thumbnail;
    EXPECT_ERROR(QM_IP_resize(indexed, 4, 4, QM_RESIZE_AREA_AVERAGE), QM_ERR_NOT_GRAY);
    EXPECT_ERROR(QM_IP_resize(indexed, 4, 0, QM_RESIZE_REPLICATE), QM_ERR_OUT_OF_LIMITS);
    // 8 x 8 to 3 x 9 would shrink one side and enlarge the other, which the bicubic method
    // refuses.
    EXPECT_ERROR(QM_IP_resize(noise_image(8, 8, 8), 3, 9, QM_RESIZE_BICUBIC), QM_ERR_DIMENSIONS);
    // Noise at 24 bits passes above, but 24-bit pixels that are all gray are refused.
    EXPECT_ERROR(QM_IP_resize(make_image(4, 4, 24, values(16, 0x808080)), 5, 5, QM_RESIZE_BICUBIC), QM_ERR_BIT_COUNT);
    EXPECT_ERROR(QM_IP_thumbnail_create(indexed, nullptr, 4, 4, QM_RESIZE_REPLICATE), QM_ERR_NULL_ARGUMENT);
    // The width stays at 8, so only the height would shrink, and a gray thumbnail is not allowed
    // then.
    EXPECT_ERROR(QM_IP_thumbnail_create(noise_image(8, 8, 1), thumbnail.out(), 8, 4, QM_RESIZE_TO_GRAY),
                 QM_ERR_NOT_ALLOWED);
}

TEST(Resize, RunListsTooWideBecomePackedRows) {
    const image page = image_of_bits("10", run_lists);
    // A width of 70000 is more than 16 bits can count; each of the two bits fills 35000 pixels.
    ASSERT_OK(QM_IP_resize(page, 70000, 1, QM_RESIZE_REPLICATE));
    EXPECT_EQ(bits_of(page), std::string(35000, '1') + std::string(35000, '0'));
}

}  // namespace
}  // namespace qm::test
