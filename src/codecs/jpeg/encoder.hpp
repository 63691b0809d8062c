// The three encoders. Each writes all that follows the frame header, up to the end of the last scan.
#pragma once

#include "codecs/jpeg/block_coder.hpp"
#include "codecs/jpeg/row_input.hpp"
#include "core/scan_script.hpp"

namespace qm {

/// Where the parts of a written stream lie, for a format that points into it. Positions are those of the descriptor's
/// stream, and tables are listed by component.
struct JPG_stream_layout {
    uint32_t stream_start = 0;
    uint32_t stream_size = 0;
    std::array<uint32_t, jpeg::max_components> quant_tables{};  ///< their 64 values
    std::array<uint32_t, jpeg::max_components> dc_tables{};     ///< their 16 counts; no use in a progressive stream
    std::array<uint32_t, jpeg::max_components> ac_tables{};

    /// The first component's, chosen by the caller. Grey and lossless streams change them to 1.
    uint16_t horizontal_sampling = 1;
    uint16_t vertical_sampling = 1;

    /// A frame larger than the image, whose last column and row then repeat; 0 takes the image's side.
    int32_t frame_width = 0;
    int32_t frame_height = 0;

    uint32_t scan_start = 0;  ///< after the last scan header
    uint32_t scan_size = 0;   ///< from there to the end, with the EOI marker
    uint16_t samples_per_pixel = 0;
    uint16_t precision = 0;
};

}  // namespace qm

namespace qm::jpeg {

/// A frame whose header has been written and checked.
struct encoder_job {
    IO_descriptor& io;
    const bitmap_info& image;
    const frame_header& frame;
    const JPG_option_block& options;
    JPG_stream_layout& layout;
};

Status JPG_baseline_encode(const encoder_job& job);
Status JPG_progressive_encode(const encoder_job& job, std::span<const JPG_scan_spec> script);
Status JPG_lossless_encode(const encoder_job& job);

/// @name What the encoders share
/// @{
/// Whether one scan can carry all the frame's components. ITU-T T.81 B.2.3 allows at most 10 blocks in an MCU of an
/// interleaved scan; beyond that each component needs a scan of its own, which any sampling allows.
bool is_interleavable(const frame_header& frame);

/// Writes the DQT segment and notes where its tables are.
Result<written_quant_tables> write_quant_tables(const encoder_job& job);

/// The Huffman tables of a frame's scans, and the writing of each. A table stays defined for the scans after it.
class scan_writer {
public:
    scan_writer(const encoder_job& job, const scan_header& scan) : job_(job), scan_(&scan) {}

    /// Goes on to another scan of the frame.
    void begin(const scan_header& scan) { scan_ = &scan; }

    Status define_table(table_class kind, int number, const huffman_spec& spec);

    /// Runs `pass(sink)` to count its symbols, and defines the best tables of these classes for each component.
    Status define_optimal_tables(std::initializer_list<table_class> kinds, auto pass) {
        symbol_counter counter;
        QM_TRY(pass(counter));
        return define_tables(kinds, counter);
    }

    /// Writes the scan header, and the data that `pass(sink)` gives.
    Status write(auto pass) {
        QM_TRY(write_header());
        JPG_bit_writer writer(job_.io, codes_);
        QM_TRY(pass(writer));
        return writer.finish();
    }

private:
    Status define_tables(std::initializer_list<table_class> kinds, symbol_counter& counter);
    Status write_header();

    const encoder_job& job_;
    const scan_header* scan_;
    by_table<huffman_codes> codes_;
};

/// @}

}  // namespace qm::jpeg
