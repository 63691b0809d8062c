// JPEG loads and saves in memory, against libjpeg-turbo with plain upsampling.
#include <cstdio>
#include <cstdlib>
#include <memory>

// It needs <cstdio> first.
#include <jpeglib.h>

#include "bench.hpp"
#include "support/tools.hpp"

namespace qm::bench {
namespace {

using test::byte_vector;

/// This library's default quality scales the standard tables by 0.54, as the peer's 73 does.
constexpr int peer_quality = 73;

// The progressive file is made from the sequential one without loss, so both loads decode the same
// coefficients. Both files are made on the first call, whichever is asked for, and the sequential
// one has to come first.
const byte_vector& photograph_file(bool is_progressive) {
    static const byte_vector sequential = test::run_tool("cjpeg", test::to_pnm(photograph()));
    static const byte_vector progressive = test::run_tool("jpegtran -progressive", sequential);
    return is_progressive ? progressive : sequential;
}

contender our_load(bool is_progressive) {
    return [=](benchmark::State& state) {
        // Fetched ahead of the loop, so that running the tools is not timed.
        const byte_vector& file = photograph_file(is_progressive);
        for (auto _ : state) {
            test::image result;
            check(QM_load_mem(file.data(), static_cast<uint32_t>(file.size()), 1, 1, result.out()));
        }
    };
}

contender peer_load(bool is_progressive) {
    return [=](benchmark::State& state) {
        const byte_vector& file = photograph_file(is_progressive);
        for (auto _ : state) {
            jpeg_error_mgr errors;
            jpeg_decompress_struct decoder;
            // The error handler must be in place before the decoder is created, since creation can
            // already report an error. The standard handler ends the process on a fatal one.
            decoder.err = jpeg_std_error(&errors);
            jpeg_create_decompress(&decoder);
            jpeg_mem_src(&decoder, file.data(), file.size());
            jpeg_read_header(&decoder, TRUE);
            // Reading the header sets the defaults, so these choices have to come after it, and
            // before decompression starts.
            decoder.do_fancy_upsampling = FALSE;
            decoder.out_color_space = JCS_EXT_BGR;
            jpeg_start_decompress(&decoder);
            const size_t stride = size_t{decoder.output_width} * 3;
            // Left uninitialised, so that the peer is not charged for clearing memory that it
            // overwrites anyway.
            const auto pixels = std::make_unique_for_overwrite<uint8_t[]>(stride * decoder.output_height);
            while (decoder.output_scanline < decoder.output_height) {
                uint8_t* first = &pixels[decoder.output_scanline * stride];
                // Offers room for two rows, but a call may deliver fewer, so the loop goes by
                // output_scanline and not by a count of its own.
                JSAMPROW rows[] = {first, first + stride};
                jpeg_read_scanlines(&decoder, rows, 2);
            }
            jpeg_finish_decompress(&decoder);
            jpeg_destroy_decompress(&decoder);
        }
    };
}

contender our_save(int32_t compression) {
    return [=](benchmark::State& state) {
        const test::image& source = photograph();
        byte_vector file(size_t{8} << 20);
        uint32_t used = 0;
        for (auto _ : state) {
            // The format sits in the low 16 bits and the compression above them; a compression of
            // 0 leaves the plain format, which the sequential job uses.
            check(QM_save_mem(source, file.data(), 0, static_cast<uint32_t>(file.size()), 1, 1,
                              QM_FORMAT_JPEG | compression << 16, &used));
        }
        // The reporter prints a row for the file sizes only if both contenders set this counter
        // under the same name.
        state.counters["bytes"] = used;
    };
}

contender peer_save(bool is_progressive) {
    return [=](benchmark::State& state) {
        const test::image& source = photograph();
        byte_vector pixmap = test::to_pnm(source);
        const size_t stride = static_cast<size_t>(source.width()) * 3;
        // The pixels are the last stride * height bytes of the pixmap, so its header need not be
        // parsed. For 3000 x 2000 pixels that is the final 18,000,000 bytes.
        uint8_t* pixels = &pixmap[pixmap.size() - stride * source.height()];
        byte_vector file(size_t{8} << 20);
        unsigned long used = 0;
        for (auto _ : state) {
            jpeg_error_mgr errors;
            jpeg_compress_struct coder;
            coder.err = jpeg_std_error(&errors);
            jpeg_create_compress(&coder);
            // Both variables are set anew each round because the coder writes to them: used goes
            // in as the capacity and comes out as the size of the file. Without the reset, the
            // next round would offer only as much room as the last file took.
            uint8_t* room = file.data();
            used = file.size();
            jpeg_mem_dest(&coder, &room, &used);
            coder.image_width = source.width();
            coder.image_height = source.height();
            coder.input_components = 3;
            coder.in_color_space = JCS_RGB;
            // The defaults depend on the input colour space, and they would overwrite a quality or
            // progression chosen earlier.
            jpeg_set_defaults(&coder);
            jpeg_set_quality(&coder, peer_quality, TRUE);
            if (is_progressive) jpeg_simple_progression(&coder);
            jpeg_start_compress(&coder, TRUE);
            while (coder.next_scanline < coder.image_height) {
                JSAMPROW row = pixels + coder.next_scanline * stride;
                jpeg_write_scanlines(&coder, &row, 1);
            }
            jpeg_finish_compress(&coder);
            jpeg_destroy_compress(&coder);
        }
        state.counters["bytes"] = static_cast<double>(used);
    };
}

// Constructing a job registers it before main runs, in the order of these lines. The number is the
// most that our time may be as a share of the peer's: 0.8 allows 8 ms against 10 ms.
const job sequential_load("JPEG sequential load", 0.8, our_load(false), "libjpeg-turbo", peer_load(false));
const job progressive_load("JPEG progressive load", 0.6, our_load(true), "libjpeg-turbo", peer_load(true));
const job sequential_save("JPEG sequential save", 0.85, our_save(0), "libjpeg-turbo", peer_save(false));
const job progressive_save("JPEG progressive save", 1.5, our_save(QM_COMPRESSION_PROGRESSIVE_JPEG), "libjpeg-turbo",
                           peer_save(true));

}  // namespace
}  // namespace qm::bench
