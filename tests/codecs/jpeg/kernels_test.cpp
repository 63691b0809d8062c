/*
 * Compares the transform, colour, quantising and entropy-coding routines of the JPEG codec with
 * simpler forms of the same work, and pins a few to fixed numbers. Small helpers run one block
 * through a transform given by pointer, so that scalar and vector variants take the same path and
 * can be compared for equality. Where no plain form exists to compare with, the test builds one
 * itself, such as the decoder that reads AC symbols singly. Random input comes from generators
 * with fixed seeds, so a failing round comes back on the next run. AVX2 routines run only after
 * OS_cpu_has_avx2() has agreed, as their instructions would fault on a processor without them.
 */
#include "codecs/jpeg/kernels.hpp"

#include <gtest/gtest.h>

#include <random>

#include "codecs/jpeg/bit_reader.hpp"
#include "codecs/jpeg/dct_kernel.hpp"
#include "codecs/jpeg/huffman.hpp"
#include "codecs/jpeg/scan_blocks.hpp"
#include "io/stream.hpp"
#include "os/cpu.hpp"

namespace qm::jpeg {
namespace {

using square = std::array<uint8_t, block_size>;

// With one step for the whole block, the order of the table's entries cannot matter, and a step of
// 1 leaves the coefficients undivided.
quant_table flat_steps(uint16_t step) {
    quant_table steps;
    steps.fill(step);
    return steps;
}

// The transform takes scaled steps, not the plain quantisation table, so the table goes through
// DCT_dequant_table_scale_8 first. A stride of block_side packs the eight rows without gaps, which
// lets a caller index the result as row * 8 + column.
square inverse(decltype(&DCT_inverse_8) transform, const block& coefficients, const quant_table& steps) {
    square samples;
    transform({&coefficients, 1}, DCT_dequant_table_scale_8(steps), samples.data(), block_side);
    return samples;
}

// Takes the quantisation steps as they are, unlike the inverse. The result is already divided by
// them and comes in zig-zag order, so it has to pass through in_rows before it goes to inverse().
block forward(decltype(&DCT_forward_8) transform, const square& samples, const quant_table& steps) {
    block coefficients;
    transform(samples.data(), block_side, steps, {&coefficients, 1});
    return coefficients;
}

/// The forward transforms give zig-zag order, the inverse ones take row-major order.
block in_rows(const block& zigzagged) {
    block rows;
    // zigzag[k] is the row-major place of the k-th coefficient in zig-zag order, so the index
    // belongs on the side that is written; on the other side it would apply the opposite
    // permutation.
    for (size_t k = 0; k < block_size; ++k) rows[zigzag[k]] = zigzagged[k];
    return rows;
}

// Samples 17 entries of each table: the first eight, the last eight, and entry 36. The first entry
// equals the unit, but entry 36 is expected one below it, 63 for 64 and 511 for 512, so a change
// in rounding shows there even if the edges stay the same.
TEST(JpegDct, ScaleTablesKeepTheirValues) {
    const auto edges = [](uint32_t unit) {
        const scale_table table = make_scale_table(unit);
        std::vector<uint32_t> values(table.begin(), table.begin() + 8);
        values.insert(values.end(), table.end() - 8, table.end());
        values.push_back(table[36]);
        return values;
    };
    using values = std::vector<uint32_t>;
    EXPECT_EQ(edges(64), (values{64, 46, 48, 54, 64, 81, 118, 231, 231, 167, 177, 197, 231, 295, 428, 840, 63}));
    EXPECT_EQ(edges(512),
              (values{512, 369, 391, 435, 512, 651, 946, 1855, 1855, 1337, 1420, 1578, 1855, 2361, 3428, 6726, 511}));
    EXPECT_EQ(edges(8), (values{8, 5, 6, 6, 8, 10, 14, 28, 28, 20, 22, 24, 28, 36, 53, 105, 7}));
    EXPECT_EQ(edges(32), (values{32, 23, 24, 27, 32, 40, 59, 115, 115, 83, 88, 98, 115, 147, 214, 420, 31}));
}

// The expected values fit two rules. The first transform adds a half to dc / 8 and cuts towards
// zero: 84 gives 10.5 + 0.5 = 11, and -80 gives -10 + 0.5 = -9.5, so -9. The variant takes the
// floor of dc / 8: 84 gives 10, and -84 gives -10.5, so -11. The two therefore differ by one on
// some inputs, and neither can stand in for the other's expected value.
TEST(JpegDct, InverseRoundsTowardsZeroAndItsVariantDown) {
    for (const auto [dc, portable, variant] : std::vector<std::array<int16_t, 3>>{
             {80, 10, 10}, {84, 11, 10}, {-80, -9, -10}, {-84, -10, -11}, {-1024, -127, -128}, {9000, 127, 127}}) {
        // A block with a DC coefficient alone is flat, so one sample, here number 27, speaks for
        // the block. Samples are stored with 128 added: 9000 / 8 = 1125 is far out of range and
        // must be held at 127, which is stored as 255.
        EXPECT_EQ(inverse(DCT_inverse_8, {dc}, flat_steps(1))[27], portable + 128) << dc;
        EXPECT_EQ(inverse(DCT_inverse_8_mmx, {dc}, flat_steps(1))[27], variant + 128) << dc;
    }
}

// A flat block of level v has the DC coefficient 8 * v and no others. Level 3 gives 24: divided by
// 16 that is 1.5, which rounds to 2, and divided by 17 it is about 1.41, which rounds to 1. The
// negative levels must mirror this, so -1.5 becomes -2.
TEST(JpegDct, QuantisingRoundsHalvesAwayFromZero) {
    for (const auto [level, step, expected] :
         std::vector<std::array<int16_t, 3>>{{127, 1, 1016}, {3, 16, 2}, {-3, 16, -2}, {3, 17, 1}, {-3, 17, -1}}) {
        square samples;
        samples.fill(static_cast<uint8_t>(level + 128));
        // Comparing with a whole block also demands that the other 63 coefficients are zero.
        EXPECT_EQ(forward(DCT_forward_8, samples, flat_steps(step)), block{expected});
    }
}

// Black and white checks put the largest swings into the transforms. An intermediate value that
// wrapped would throw samples off by far more than the 6 levels allowed here, which leave room for
// rounding coefficients to whole numbers and for the different rounding of the two inverse
// variants.
TEST(JpegDct, TheSharpestPatternsDoNotOverflow) {
    for (size_t pattern = 0; pattern < 256; ++pattern) {
        square samples;
        // The eight bits of the pattern serve both as row signs and as column signs, and a sample
        // is 255 where the two bits differ. Pattern 1 makes row 0 and column 0 white except at
        // their shared corner, and the rest black; patterns 0 and 255 are both flat black.
        for (size_t i = 0; i < block_size; ++i) samples[i] = ((pattern >> i / 8) ^ (pattern >> i % 8)) & 1 ? 255 : 0;
        const block coefficients = in_rows(forward(DCT_forward_8, samples, flat_steps(1)));
        for (const auto transform : {DCT_inverse_8, DCT_inverse_8_mmx}) {
            const square result = inverse(transform, coefficients, flat_steps(1));
            for (size_t i = 0; i < block_size; ++i) ASSERT_NEAR(result[i], samples[i], 6) << pattern;
        }
    }
}

TEST(JpegKernels, VectorTransformsGiveTheScalarResults) {
    if (!OS_cpu_has_avx2()) GTEST_SKIP() << "no AVX2";
    std::mt19937 random(1);
    for (int round = 0; round < 2000; ++round) {
        // One round in four uses samples of only 0 and 255, and later replaces the coefficients by
        // arbitrary 16-bit numbers.
        const bool is_wild = round % 4 == 0;
        quant_table steps;
        square samples;
        // The range of steps grows with the round: round 0 has steps of 1 only, and round 254 has
        // steps from 1 to 255. Small steps keep many coefficients alive, large ones clear most of
        // them.
        for (uint16_t& step : steps) step = static_cast<uint16_t>(1 + random() % (1 + round % 255));
        for (uint8_t& sample : samples) sample = static_cast<uint8_t>(is_wild ? random() % 2 * 255 : random());
        block coefficients = forward(DCT_forward_8, samples, steps);
        ASSERT_EQ(forward(DCT_forward_8_avx2, samples, steps), coefficients);

        coefficients = in_rows(coefficients);
        // These values go beyond what the forward transform gives for real samples, so the inverse
        // variants must also agree where sums saturate or wrap.
        if (is_wild) std::ranges::generate(coefficients, [&] { return static_cast<int16_t>(random()); });
        // Sparse blocks too: the DC coefficient alone, which has a path of its own, or with one other; and the
        // coefficients of the upper four rows alone, or of their left four columns, which have paths of their own.
        if (round % 4 == 1) {
            const int16_t dc = coefficients[0];
            coefficients = {dc};
            // Rounds 1, 9, 17 and so on add one coefficient of -1, 0 or 1 somewhere after the DC;
            // rounds 5, 13 and so on keep the DC alone. Even a single 1 must keep a block off the
            // path for DC alone if the results are to match.
            if (round % 8 == 1) coefficients[1 + random() % last_position] = static_cast<int16_t>(random() % 3 - 1);
        }
        if (round % 4 == 2) {
            for (size_t i = 0; i < block_size; ++i) {
                // Rounds 2, 10 and so on keep only the upper left 4 by 4 coefficients, while
                // rounds 6, 14 and so on keep the upper four rows in full. The index is row-major
                // here, as in_rows has already run.
                if (i >= block_size / 2 || (round % 8 == 2 && i % block_side >= block_side / 2)) coefficients[i] = 0;
            }
        }
        ASSERT_EQ(inverse(DCT_inverse_8_avx2, coefficients, steps), inverse(DCT_inverse_8, coefficients, steps));
        ASSERT_EQ(inverse(DCT_inverse_8_mmx_avx2, coefficients, steps),
                  inverse(DCT_inverse_8_mmx, coefficients, steps));
    }
}

TEST(JpegKernels, VectorForwardTransformOfAnOddRowGivesTheScalarBlocks) {
    if (!OS_cpu_has_avx2()) GTEST_SKIP() << "no AVX2";
    // The vector transform takes blocks in pairs, and the last one of an odd row alone.
    constexpr size_t count = 5;
    // The five blocks lie side by side, so one row of samples runs across them and a block's next
    // row is 40 bytes further on. The length of the output span tells the transform how many
    // blocks to take.
    constexpr size_t stride = count * block_side;
    std::mt19937 random(3);
    std::vector<uint8_t> samples(stride * block_side);
    std::ranges::generate(samples, [&] { return static_cast<uint8_t>(random()); });
    quant_table steps;
    for (uint16_t& step : steps) step = static_cast<uint16_t>(1 + random() % 64);
    std::vector<block> scalar(count);
    std::vector<block> vector(count);
    DCT_forward_8(samples.data(), stride, steps, scalar);
    DCT_forward_8_avx2(samples.data(), stride, steps, vector);
    EXPECT_EQ(vector, scalar);
}

TEST(JpegKernels, VectorQuantisingGivesTheScalarQuotientsForEveryStep) {
    if (!OS_cpu_has_avx2()) GTEST_SKIP() << "no AVX2";
    // Every step, over a row of flat blocks at every level and of the sharpest patterns: the vector transform divides
    // by multiplying, which holds only while the magnitudes stay well within 13 bits.
    constexpr size_t count = 2 * 256;
    constexpr size_t stride = count * block_side;
    std::vector<uint8_t> samples(stride * block_side);
    for (size_t y = 0; y < block_side; ++y) {
        for (size_t x = 0; x < stride; ++x) {
            // Blocks 0 to 255 are flat, each at the level of its index. Blocks 256 to 511 hold the
            // 256 row and column sign patterns.
            const size_t index = x / block_side;
            const size_t pattern = index % 256;
            const bool is_sharp = ((pattern >> y) ^ (pattern >> x % block_side)) & 1;
            samples[y * stride + x] = static_cast<uint8_t>(index < 256 ? index : is_sharp ? 255 : 0);
        }
    }
    std::vector<block> scalar(count);
    std::vector<block> vector(count);
    // A step of 1 exposes the magnitudes before division. The flat block of level 0 already
    // reaches 8 * 128 = 1024, so the limit of 1100 checked below is close to the real peak and far
    // under the 8192 of 13 bits. Larger steps divide these same magnitudes.
    DCT_forward_8(samples.data(), stride, flat_steps(1), scalar);
    int largest = 0;
    for (const block& coefficients : scalar) {
        for (const int16_t value : coefficients) largest = std::max(largest, std::abs(int{value}));
    }
    EXPECT_LT(largest, 1100);
    for (uint16_t step = 1; step <= 255; ++step) {
        quant_table steps = flat_steps(step);
        // The second step runs the other way through the same range, so step 3 is paired with 253.
        // A vector form that applied one entry's multiplier to its neighbours would pass with flat
        // steps and fail here.
        steps[1] = static_cast<uint16_t>(256 - step);  // a second step in the same vector
        DCT_forward_8(samples.data(), stride, steps, scalar);
        DCT_forward_8_avx2(samples.data(), stride, steps, vector);
        ASSERT_EQ(vector, scalar) << step;
    }
}

TEST(JpegKernels, VectorColorRowsGiveTheScalarResults) {
    // Every pair of two channels, with a width that leaves a tail.
    const bool has_avx2 = OS_cpu_has_avx2();
    // The low and the high byte of x together pass through the 65536 pairs once; the 7 further
    // pixels keep the width from being a multiple of a vector step.
    constexpr size_t width = 256 * 256 + 7;
    const auto rows_of = [](std::vector<uint8_t>& data) {
        return sample_rows{&data[0], &data[width], &data[2 * width]};
    };
    // The channel that takes no part in the pairs is held at its lowest, middle and highest value
    // in turn. It is the first plane, the one the loop below does not overwrite.
    for (const uint8_t third : {0, 128, 255}) {
        std::vector<uint8_t> planes(3 * width, third);
        for (size_t x = 0; x < width; ++x) {
            planes[width + x] = static_cast<uint8_t>(x);
            planes[2 * width + x] = static_cast<uint8_t>(x >> 8);
        }
        const const_sample_rows samples{&planes[0], &planes[width], &planes[2 * width]};
        std::vector<uint8_t> scalar(planes.size());
        std::vector<uint8_t> vector(planes.size());
        JPG_ycc_to_rgb(samples, width, scalar.data());
        if (has_avx2) {
            JPG_ycc_to_rgb_avx2(samples, width, vector.data());
            EXPECT_TRUE(scalar == vector);
        }

        std::vector<uint8_t> pixels(planes.size());
        // The planes swap places for the way back, so the constant one now feeds the second
        // channel of the pixels and the pairs run through the first and third.
        interleave_rgb({samples[1], samples[0], samples[2]}, width, pixels.data());
        JPG_rgb_to_ycc_mmx(pixels.data(), width, rows_of(scalar));
        if (has_avx2) {
            JPG_rgb_to_ycc_mmx_avx2(pixels.data(), width, rows_of(vector));
            EXPECT_TRUE(scalar == vector);
        }

        // The vector buffer is reused here for another scalar routine, while scalar still holds
        // the result of JPG_rgb_to_ycc_mmx. These two are different conversions that may disagree
        // by one level, so they are compared with a tolerance and not for equality.
        JPG_rgb_to_ycc(pixels.data(), width, rows_of(vector));
        EXPECT_TRUE(std::ranges::equal(scalar, vector, [](int a, int b) { return std::abs(a - b) <= 1; }));
    }
    // The skip has to come last: GTEST_SKIP leaves the test at once, and the comparison of the two
    // scalar conversions needs no AVX2.
    if (!has_avx2) GTEST_SKIP() << "no AVX2: only the scalar variants were compared";
}

TEST(JpegKernels, VectorColorRowsOfEveryShortWidthGiveTheScalarResults) {
    if (!OS_cpu_has_avx2()) GTEST_SKIP() << "no AVX2";
    // Widths below, at and above one vector step, which the vector routines finish with a step that overlaps, odd and
    // even, and the widest row; nothing past the row may change.
    std::mt19937 random(9);
    std::vector<size_t> widths{65535, 65534};
    // Gives 1 to 17 one by one, then 32, 47 and 62.
    for (size_t width = 1; width <= 70; width += width < 17 ? 1 : 15) widths.push_back(width);
    for (size_t width : widths) {
        SCOPED_TRACE(width);
        std::vector<uint8_t> planes(3 * width);
        std::ranges::generate(planes, [&] { return static_cast<uint8_t>(random()); });
        const const_sample_rows samples{&planes[0], &planes[width], &planes[2 * width]};
        // The 32 bytes after the row are filled with 0xA5 and compared along with it, so a vector
        // store that runs past the end shows up as a difference.
        std::vector<uint8_t> scalar(3 * width + 32, 0xA5);
        std::vector<uint8_t> vector = scalar;
        JPG_ycc_to_rgb(samples, width, scalar.data());
        JPG_ycc_to_rgb_avx2(samples, width, vector.data());
        EXPECT_EQ(vector, scalar);

        std::vector<uint8_t> scalar_planes(3 * width + 32, 0xA5);
        std::vector<uint8_t> vector_planes = scalar_planes;
        const auto rows_of = [&](std::vector<uint8_t>& data) {
            return sample_rows{&data[0], &data[width], &data[2 * width]};
        };
        // The pixels just converted serve as input for the way back, and both routines read the
        // scalar copy, so a fault in the first conversion cannot disturb this comparison.
        JPG_rgb_to_ycc_mmx(scalar.data(), width, rows_of(scalar_planes));
        JPG_rgb_to_ycc_mmx_avx2(scalar.data(), width, rows_of(vector_planes));
        EXPECT_EQ(vector_planes, scalar_planes);

        // Halved, the same luma and the chroma of the even pixels, packed to the left.
        std::vector<uint8_t> expected_halves(scalar_planes.size(), 0xA5);
        std::copy_n(scalar_planes.begin(), width, expected_halves.begin());
        // Chroma is picked, not averaged: a width of 5 takes pixels 0, 2 and 4 to places 0, 1 and
        // 2 of the chroma row. Places 3 and 4 keep 0xA5, so the halved routines may not write
        // beyond the (width + 1) / 2 samples they own.
        for (size_t x = 0; x < width; x += 2) {
            expected_halves[width + x / 2] = scalar_planes[width + x];
            expected_halves[2 * width + x / 2] = scalar_planes[2 * width + x];
        }
        std::vector<uint8_t> scalar_halves(scalar_planes.size(), 0xA5);
        std::vector<uint8_t> vector_halves = scalar_halves;
        JPG_rgb_to_ycc_mmx_halved(scalar.data(), width, rows_of(scalar_halves));
        JPG_rgb_to_ycc_mmx_halved_avx2(scalar.data(), width, rows_of(vector_halves));
        // The scalar halved routine is checked against the full one too, not just used as the
        // reference for the vector form.
        EXPECT_EQ(scalar_halves, expected_halves);
        EXPECT_EQ(vector_halves, expected_halves);
    }
}

TEST(JpegKernels, HalvedChromaGivesThePixelsOfChromaRepeated) {
    // Odd and even widths below, at and above one vector step, and the widest row, one row at a time and two rows
    // that share their chroma; nothing past the rows may change.
    std::mt19937 random(13);
    std::vector<size_t> widths{65535, 65534};
    // Gives 1 to 17 one by one, then steps of 7 up to 66, so odd and even widths alternate.
    for (size_t width = 1; width <= 70; width += width < 17 ? 1 : 7) widths.push_back(width);
    for (const size_t width : widths) {
        SCOPED_TRACE(width);
        // Rounded up, since an odd row's last pixel has a chroma sample to itself: a width of 5
        // needs 3. Reading one sample more would leave the buffer.
        const size_t chroma_width = (width + 1) / 2;
        std::vector<uint8_t> luma(width);
        std::vector<uint8_t> second_luma(width);
        std::vector<uint8_t> cb(chroma_width);
        std::vector<uint8_t> cr(chroma_width);
        for (std::vector<uint8_t>* row : {&luma, &second_luma, &cb, &cr})
            std::ranges::generate(*row, [&] { return static_cast<uint8_t>(random()); });
        std::vector<uint8_t> wide_cb(width);
        std::vector<uint8_t> wide_cr(width);
        for (size_t x = 0; x < width; ++x) {
            // Each chroma sample is repeated for two pixels without any blending, so the
            // full-width scalar conversion of these rows is the exact answer for the halved
            // routines.
            wide_cb[x] = cb[x / 2];
            wide_cr[x] = cr[x / 2];
        }
        const auto expected = [&](const std::vector<uint8_t>& row) {
            std::vector<uint8_t> pixels(3 * width + 32, 0xA5);
            JPG_ycc_to_rgb({row.data(), wide_cb.data(), wide_cr.data()}, width, pixels.data());
            return pixels;
        };
        const std::vector<uint8_t> untouched(3 * width + 32, 0xA5);
        // Pairs the routine for one row with the one for two rows of the same kind. The scalar
        // pair is tested on any processor and the AVX2 pair joins only where it can run, so this
        // test needs no skip.
        std::vector forms{std::pair(&JPG_ycc_to_rgb_halved, &JPG_ycc_to_rgb_halved_pair)};
        if (OS_cpu_has_avx2()) forms.emplace_back(&JPG_ycc_to_rgb_halved_avx2, &JPG_ycc_to_rgb_halved_pair_avx2);
        for (const auto& [convert_row, convert_pair] : forms) {
            std::vector<uint8_t> single = untouched;
            convert_row({luma.data(), cb.data(), cr.data()}, width, single.data());
            ASSERT_EQ(single, expected(luma));

            std::vector<uint8_t> first = untouched;
            std::vector<uint8_t> second = untouched;
            // One set of chroma rows serves both luma rows. The rows differ in luma, so mixing up
            // the two inputs or the two outputs would be noticed.
            convert_pair({luma.data(), cb.data(), cr.data()}, second_luma.data(), width, first.data(), second.data());
            ASSERT_EQ(first, expected(luma));
            ASSERT_EQ(second, expected(second_luma));
        }
    }
}

/// The entropy-coded bytes of the first MCU row, with the standard tables.
std::vector<uint8_t> coded_row(decltype(&jpg_mcu_row_write) write, const planes<block>& blocks,
                               const frame_header& frame) {
    by_table<huffman_codes> codes{};
    for (const table_class kind : {dc_class, ac_class}) {
        for (int number = 0; number < 2; ++number) {
            // The standard tables come in two sets. The scan below gives set 0 to the first
            // component and, through std::min(c, 1), set 1 to the other two.
            codes[kind][number] = JPG_huff_codes_from_spec(standard_huffman_spec(kind, number));
        }
    }
    // Room for the longest codes of every coefficient: sixteen bits of code and eleven of value each.
    size_t block_count = 0;
    for (int c = 0; c < frame.component_count; ++c)
        block_count += blocks[c].stride() * static_cast<size_t>(blocks[c].rows());
    // Sixteen and eleven bits make 27, which fit in the 4 bytes counted for each coefficient. The
    // blocks of the whole planes are counted although only the first MCU row is written.
    std::vector<uint8_t> memory(1024 + block_count * block_size * 4);
    IO_descriptor io = IO_template_copy();
    IO_write_to_memory(io, memory);
    const scan_header scan = full_scan(frame, [](int c) { return own_tables(std::min(c, 1)); });
    dc_predictors predictors{};
    {
        // The writer must be finished before the size of the memory file is read below. Predictors
        // start at zero for each call, so the two coders being compared begin from the same state.
        JPG_bit_writer writer(io, codes);
        write(writer, scan_order(frame, scan), scan, blocks, 0, predictors, pixels_ahead());
        EXPECT_TRUE(writer.finish().ok());
    }
    // Cuts off the unused room, so that comparing two results also compares how many bytes were
    // written.
    memory.resize(IO_mem_file_size_get(io));
    return memory;
}

TEST(JpegKernels, VectorBlockCoderGivesTheScalarBytes) {
    // Grey, 4:4:4 and 4:2:0, in a frame of one pixel, of every width up to 17, where the last MCU is part-filled, and
    // of the widest row.
    if (!OS_cpu_has_avx2()) GTEST_SKIP() << "no AVX2";
    struct layout {
        int component_count;
        uint8_t luma_sampling;
    };
    // A height of 16 fills one MCU row when chroma is halved both ways; the frame of one pixel
    // leaves most of its MCU as padding.
    std::vector<std::pair<uint16_t, uint16_t>> sizes{{1, 1}, {41, 16}, {65535, 16}};
    for (uint16_t width = 1; width <= 17; ++width) sizes.emplace_back(width, 16);

    // Full blocks, empty ones, runs longer than sixteen zeros, a last coefficient that leaves no end of block, and the
    // largest values of each category.
    std::mt19937 random(7);
    const auto fill = [&](planes<block>& blocks, const frame_header& frame, int round) {
        for (int c = 0; c < frame.component_count; ++c) {
            for (block& coefficients : blocks[c].all()) {
                coefficients = {};
                const int kind = static_cast<int>(random() % 4);
                // Kind 0 has density 1, and as any number modulo 1 is 0, it fills each place. Kind
                // 1 fills about one in 30, which makes the long runs of zeros, and kind 2 one in
                // 4. Kind 3 is skipped on the next lines and keeps its AC coefficients at zero.
                const uint32_t density = kind == 0 ? 1 : kind == 1 ? 30 : 4;
                for (int k = 0; k < block_size; ++k) {
                    if (kind == 3 || random() % density != 0) continue;
                    const int size = 1 + static_cast<int>(random() % 10);
                    // Picks one of the two ends of a size category: size 4 gives 8 or 15, the
                    // places where a wrong bit count would first show.
                    const int magnitude = random() % 2 != 0 ? (1 << size) - 1 : 1 << (size - 1);
                    coefficients[k] = static_cast<int16_t>(random() % 2 != 0 ? -magnitude : magnitude);
                }
                // The DC runs from -1023 to 1023, so the difference of two neighbours can reach
                // 2046, which takes eleven bits, the longest value the room in coded_row counts
                // on.
                coefficients[0] = static_cast<int16_t>(static_cast<int>(random() % 2047) - 1023);
                // In a block that is otherwise empty this leaves 62 zeros before the last
                // coefficient: three symbols of sixteen zeros, then a run of 14.
                if (round % 3 == 0) coefficients[last_position] = 1;
            }
        }
    };
    for (const auto [component_count, luma_sampling] :
         {layout{1, unit_sampling}, layout{3, unit_sampling}, layout{3, halves(2, 2)}}) {
        for (const auto& [width, height] : sizes) {
            SCOPED_TRACE(testing::Message() << width << " x " << height << ", " << component_count
                                            << " components, luma sampling " << int{luma_sampling});
            frame_header frame{.lines = height, .samples_per_line = width, .component_count = component_count};
            frame.components[0].sampling = luma_sampling;
            planes<block> blocks;
            ASSERT_TRUE(allocate_planes(blocks, frame, 1).ok());
            // The widest row has 8192 blocks for a component at full sampling, so it gets few
            // rounds. Three still include round 0, which sets the last coefficient.
            const int rounds = width > 1000 ? 3 : 40;
            for (int round = 0; round < rounds; ++round) {
                fill(blocks, frame, round);
                ASSERT_EQ(coded_row(jpg_mcu_row_write_avx2, blocks, frame), coded_row(jpg_mcu_row_write, blocks, frame))
                    << round;
            }
        }
    }
}

// The offsets are added to the encoded channels: white gives 255, 131 and 96 without them, and
// 241, 136 and 100 with -14, 5 and 4. For black, the lightness is held at 0 and does not wrap
// round to 242.
TEST(JpegKernels, CielabKeepsItsCalibration) {
    using triple = std::array<uint8_t, 3>;
    const auto to_lab = [](triple pixel, lab_offsets offsets) {
        triple lab;
        rgb_to_lab(pixel.data(), 1, offsets, {&lab[0], &lab[1], &lab[2]});
        return lab;
    };
    const lab_offsets usual{-14, 5, 4};
    EXPECT_EQ(to_lab({255, 255, 255}, usual), (triple{241, 136, 100}));
    EXPECT_EQ(to_lab({0, 0, 0}, usual), (triple{0, 133, 100}));
    EXPECT_EQ(to_lab({255, 255, 255}, {}), (triple{255, 131, 96}));

    // This is the lightness of white with the other two channels that black gets. The expected 247
    // in the last channel pins the way back to its own numbers and not to a perfect round trip.
    const triple lab{241, 133, 100};
    triple pixel;
    lab_to_rgb({&lab[0], &lab[1], &lab[2]}, 1, usual, pixel.data());
    EXPECT_EQ(pixel, (triple{255, 255, 247}));
}

TEST(JpegHuffman, JoinedSymbolsDecodeAsTheyDoOneByOne) {
    // Each index of the look-up, followed by random bits, in the standard tables and in one made for random counts,
    // whose codes reach sixteen bits and whose symbols have every size, including 0, which a DC table gives the value
    // 0 and an AC table the end of a block or sixteen zeros.
    std::mt19937 random(11);
    symbol_counts frequencies{};
    // About a third of the symbols get the count 0 and so no code; the others get 1 to 5000, which
    // spreads the code lengths.
    for (uint32_t& frequency : frequencies) frequency = random() % 3 == 0 ? 0 : 1 + random() % 5000;
    const huffman_spec skewed = JPG_huff_table_optimize(frequencies);
    for (const table_class kind : {dc_class, ac_class}) {
        for (const huffman_spec* spec : {&standard_huffman_spec(kind, 0), &standard_huffman_spec(kind, 1), &skewed}) {
            const JPG_huff_table table(*spec, kind);
            int joined_count = 0;
            for (uint32_t index = 0; index < 1U << JPG_huff_table::lookup_bits; ++index) {
                // The index begins a few bits into a byte.
                constexpr int offset = 3;
                // What is left of a 32-bit word after the 3 leading bits and the index.
                constexpr int tail_bits = 32 - offset - JPG_huff_table::lookup_bits;
                std::array<uint8_t, 16> data{};
                std::ranges::generate(data, [&] { return static_cast<uint8_t>(random()); });
                const uint32_t noise = load_be<uint32_t>(data.data());
                // Keeps the noise in the top 3 bits (mask 0xE0000000) and below the index, and
                // sets the index between them. The words are big-endian because the first bit of
                // the stream is the highest bit of the first byte.
                store_be<uint32_t>(data.data(),
                                   (noise & ~(~0U >> offset)) | index << tail_bits | (noise & ((1U << tail_bits) - 1)));
                bit_cursor joined_bits(data.data(), offset);
                bit_cursor plain_bits(data.data(), offset);
                const JPG_huff_table::joined_entry joined = joined_bits.decode_joined(table);
                const coded_value plain = plain_bits.decode(table);
                // A total length of 0 means that this entry joins nothing. The cursor must then
                // stay where it was, at bit 3, so that a caller can still decode the symbol the
                // plain way.
                if (joined.total_length == 0) {
                    ASSERT_EQ(joined_bits.position(), size_t{offset});
                    continue;
                }
                ++joined_count;
                ASSERT_EQ(joined.value, plain.value) << index;
                ASSERT_EQ(joined_bits.position(), plain_bits.position()) << index;
                // An end of block passes the last position; no other AC symbol of size 0 is joined.
                const bool is_end_of_block = kind == ac_class && plain.run == 0 && plain.size == 0;
                ASSERT_EQ(joined.run, is_end_of_block ? JPG_huff_table::end_of_block_run : plain.run) << index;
                ASSERT_TRUE(kind == dc_class || plain.size != 0 || is_end_of_block) << index;
            }
            // Without this, a table that joined nothing would take the branch above for each index
            // and pass.
            EXPECT_GT(joined_count, 0);
        }
    }
}

/// A sequential block's AC coefficients, read one symbol at a time as the coding defines them.
block ac_one_by_one(bit_cursor& bits, const JPG_huff_table& table) {
    block coefficients{};
    for (int k = 1; k < block_size; ++k) {
        const coded_value symbol = bits.decode(table);
        // The run is skipped before the value is stored: from k = 1, a run of 2 puts the value at
        // 3, and the loop goes on at 4. A symbol of run 15 and size 0 thus passes sixteen places.
        k += symbol.run;
        // A run past the last position stops here, before zigzag is indexed out of range, but its
        // bits have been read, so the paired decoder must consume them too. When the last position
        // is filled exactly, the loop ends without reading an end of block.
        if ((symbol.run == 0 && symbol.size == 0) || k >= block_size) break;
        coefficients[zigzag[k]] = static_cast<int16_t>(symbol.value);
    }
    return coefficients;
}

/// Codes of the table's symbols from bit `position` on, mostly of short runs, with random value bits, and random bits
/// around them.
std::array<uint8_t, coded_block_reach + sizeof(size_t)> coded_symbols(const huffman_spec& spec, size_t position,
                                                                      std::mt19937& random) {
    const huffman_codes codes = JPG_huff_codes_from_spec(spec);
    std::array<uint8_t, coded_block_reach + sizeof(size_t)> data{};
    std::ranges::generate(data, [&] { return static_cast<uint8_t>(random()); });
    // Writes the highest of the count bits first and moves position along. Each bit is set or
    // cleared, since the bytes already hold noise; position 3, for example, has the mask 0x10.
    const auto put = [&](uint32_t bits, int count) {
        for (int i = count - 1; i >= 0; --i, ++position) {
            const auto mask = static_cast<uint8_t>(0x80 >> position % 8);
            data[position / 8] =
                static_cast<uint8_t>((bits >> i & 1) != 0 ? data[position / 8] | mask : data[position / 8] & ~mask);
        }
    };
    for (int count = static_cast<int>(random() % 48); count > 0;) {
        const uint8_t symbol = spec.values[random() % spec.symbol_count()];
        // Most symbols with a run above 1 are drawn again without being counted, as long runs
        // would end nearly every block before it could fill up.
        if (high_half(symbol) > 1 && random() % 8 != 0) continue;
        put(codes[symbol].code, codes[symbol].length);
        // Only the lowest bits of the random number are used, as many as the size of the symbol; a
        // size of 0 writes none.
        put(random(), low_half(symbol));
        --count;
    }
    return data;
}

TEST(JpegHuffman, PairedSymbolsDecodeBlocksAsTheyDoOneByOne) {
    // Blocks that end early, that fill the last position with or without an end of block after it, that run past it,
    // and that hold sixteen zeros, in the standard tables and in one made for random counts, whose codes reach sixteen
    // bits.
    std::mt19937 random(5);
    symbol_counts frequencies{};
    for (uint32_t& frequency : frequencies) frequency = random() % 3 == 0 ? 0 : 1 + random() % 5000;
    const huffman_spec skewed = JPG_huff_table_optimize(frequencies);
    for (const huffman_spec* spec :
         {&standard_huffman_spec(ac_class, 0), &standard_huffman_spec(ac_class, 1), &skewed}) {
        const JPG_huff_table table(*spec, ac_class);
        int full_blocks = 0;
        for (int round = 0; round < 3000; ++round) {
            // Starts the codes at each of the eight places within a byte over the rounds.
            const size_t offset = random() % 8;
            const auto data = coded_symbols(*spec, offset, random);
            bit_cursor paired_bits(data.data(), offset);
            bit_cursor plain_bits(data.data(), offset);
            // Must start out zeroed: the reference leaves skipped places and the DC at 0, and the
            // blocks are compared whole.
            block paired{};
            decode_sequential_ac(paired_bits, table, paired);
            const block plain = ac_one_by_one(plain_bits, table);
            ASSERT_EQ(paired, plain) << round;
            // The next block would start at this position, so equal coefficients alone are not
            // enough.
            ASSERT_EQ(paired_bits.position(), plain_bits.position()) << round;
            full_blocks += plain[zigzag[last_position]] != 0;
        }
        // Makes sure that the random symbols did reach the last position in some blocks, where a
        // decoder that takes symbols in pairs has to stop at the right one.
        EXPECT_GT(full_blocks, 10);
    }
}

// Of two symbols with equal counts, symbol 1 gets the code of one bit and symbol 0 the code of two
// bits. That leaves one code of two bits unused. With no counts at all, the table is empty.
TEST(JpegHuffman, TiesGoToTheLowerSymbol) {
    const huffman_spec spec = JPG_huff_table_optimize({5, 5});
    EXPECT_EQ(spec.counts, (decltype(spec.counts){1, 1}));
    EXPECT_EQ(spec.values, (decltype(spec.values){1, 0}));
    EXPECT_EQ(JPG_huff_table_optimize({}).symbol_count(), 0);
}

TEST(JpegHuffman, TheDeepestTreeIsCutToSixteenBitsAndLeavesOneCodeFree) {
    symbol_counts fibonacci{2, 3};
    // Fibonacci counts make a Huffman tree grow by about one level for each symbol, far beyond the
    // 16 bits a JPEG code may have. The last of the 44 counts, 1836311903, still fits in 32 bits.
    for (size_t i = 2; i < 44; ++i) fibonacci[i] = fibonacci[i - 1] + fibonacci[i - 2];
    const huffman_spec spec = JPG_huff_table_optimize(fibonacci);
    int room_taken = 0;
    // A code of some length takes up 2^(16 - length) of the 65536 patterns of sixteen bits, so a
    // one-bit code takes 32768. A sum of 65535 leaves exactly one pattern free, which JPEG needs
    // because no code may consist of ones only.
    for (int length = 1; length <= 16; ++length) room_taken += spec.counts[length - 1] << (16 - length);
    EXPECT_EQ(spec.symbol_count(), 44);
    EXPECT_EQ(room_taken, 65535);
}

}  // namespace
}  // namespace qm::jpeg
