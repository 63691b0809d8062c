#include "codecs/jpeg/scan_decoder.hpp"

#include "codecs/jpeg/segment_reader.hpp"
#include "formats/jpeg/streams.hpp"
#include "io/stream.hpp"
#include "os/cpu.hpp"
#include "support/options.hpp"

namespace qm::test::jpeg {
namespace {

using namespace qm::jpeg;

/// The blocks of each scan of a file as one block row decoder leaves them, one scan after another. The nonzero
/// positions that a progressive frame keeps must be those of its blocks.
std::vector<block> decoded_blocks(const byte_vector& file, block_row_decoder decode) {
    IO_descriptor io = IO_template_copy();
    IO_read_from_memory(io, file);
    stream_input input(io);
    JPG_state state;
    EXPECT_TRUE(read_start_of_image(input).ok());
    coefficient_planes units;
    std::vector<block> all;
    for (Result<uint16_t> marker = JPG_markers_read(input, state); marker.ok() && marker.value() != EOI;
         marker = JPG_markers_read(input, state)) {
        if (marker.value() == SOF0 || marker.value() == SOF2) {
            EXPECT_TRUE(read_frame_header(input, state.frame).ok());
            state.frame.mode = marker.value() == SOF2 ? coding_mode::progressive : coding_mode::sequential;
            EXPECT_TRUE(allocate_coefficient_planes(units, state.frame, state.frame.mcus().down).ok());
        } else if (marker.value() == SOS) {
            // The data of a file cut short may end before the header or the tables of a later scan.
            const Result<scan_header> scan = read_scan_header(input, state);
            if (!scan.ok() || check_scan(state, scan.value()).failed()) break;
            scan_decoder decoder(input.data, state, scan.value(), false, decode);
            for (int32_t mcu_row = 0; mcu_row < decoder.mcu_rows(); ++mcu_row) decoder.decode_row(units, mcu_row);
            for (int c = 0; c < state.frame.component_count; ++c) {
                const block* const blocks = units.blocks[c].all().data();
                for (size_t i = 0; i < units.blocks[c].all().size(); ++i) {
                    all.push_back(blocks[i]);
                    if (!units.keeps_dc_apart()) continue;
                    all.back()[0] = units.dc[c].all().data()[i];
                    block in_zigzag_order;
                    for (int k = 0; k < block_size; ++k) in_zigzag_order[k] = blocks[i][zigzag[k]];
                    EXPECT_EQ(units.nonzero[c].all().data()[i],
                              nonzero_positions(in_zigzag_order) & positions(1, last_position));
                }
            }
        } else {
            skip_segment(input);
        }
    }
    return all;
}

TEST(JpegScanDecoder, VectorBlockDecodingGivesTheScalarBlocks) {
    // Sequential and progressive frames of one pixel, of every width up to 17, and of the widest row, whole and cut
    // short inside their data; in grey, and in colour at full and at halved chroma.
    if (!OS_cpu_has_avx2()) GTEST_SKIP() << "no AVX2";
    struct layout {
        int32_t bits;
        int32_t sampling;
    };
    constexpr int32_t full_chroma = 0;
    constexpr int32_t halved_chroma = 3;
    std::vector<std::pair<int32_t, int32_t>> sizes{{1, 1}, {65535, 2}};
    for (int32_t width = 1; width <= 17; ++width) sizes.emplace_back(width, 9);
    for (const auto [bits, sampling] : {layout{8, full_chroma}, layout{24, full_chroma}, layout{24, halved_chroma}}) {
        const scoped_control chroma(QM_CONTROL_JPEG_SAMPLING, sampling);
        for (const int32_t compression : {0, int32_t{QM_COMPRESSION_PROGRESSIVE_JPEG}}) {
            for (const auto& [width, height] : sizes) {
                SCOPED_TRACE(testing::Message() << width << " x " << height << ", " << bits << " bits, sampling "
                                                << sampling << ", compression " << compression);
                const byte_vector file = saved(noise_image(width, height, bits), compression);
                // The cut falls within the data of the first scan, past its header.
                const size_t first_scan = std::ranges::search(file, byte_vector{0xFF, sos}).begin() - file.begin();
                const size_t first_data = first_scan + 2 + (file[first_scan + 2] << 8 | file[first_scan + 3]);
                const size_t cut = first_data + (file.size() - first_data) * 2 / 3;
                for (const byte_vector& variant : {file, slice(file, 0, cut)}) {
                    const std::vector<block> scalar = decoded_blocks(variant, decode_block_row);
                    EXPECT_FALSE(scalar.empty());
                    EXPECT_TRUE(decoded_blocks(variant, decode_block_row_avx2) == scalar);
                }
            }
        }
    }
}

}  // namespace
}  // namespace qm::test::jpeg
