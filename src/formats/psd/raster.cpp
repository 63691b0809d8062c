#include "codecs/packbits.hpp"
#include "formats/frame/channels.hpp"
#include "formats/psd/document.hpp"
#include "image/pixel_row.hpp"
#include "io/window.hpp"
#include "process/colour/models.hpp"

namespace qm::psd {
namespace {

/// Gives the rows of a channel from the top. Those of a missing channel are zeros.
class PSD_channel_reader {
public:
    /// Coded rows either follow from one another, or are kept apart by the lengths in their table.
    enum class rows { continuous, counted };

    static Result<PSD_channel_reader> create(IO_descriptor& io, const stored_channel* source, size_t row_size,
                                             rows kind) {
        PSD_channel_reader reader(io, source, kind);
        QM_TRY(reader.row_.resize(static_cast<int64_t>(row_size)));
        return reader;
    }

    /// The caller may change the row, except that of a missing channel to anything but zeros.
    Result<bytes> next() {
        if (!source_) return row_.span();
        const size_t filled = QM_TRY(source_->compression == packbits ? decode_row() : copy_row());
        std::ranges::fill(row_.span().subspan(filled), 0);
        if (filled < row_.size()) ++short_rows_;
        return row_.span();
    }

    int32_t short_rows() const { return short_rows_; }

private:
    PSD_channel_reader(IO_descriptor& io, const stored_channel* source, rows kind)
        : source_(source), kind_(kind), data_(io), counts_(io) {}

    Result<const_bytes> upcoming(uint64_t wanted) {
        // Only a continuous channel ends where its size says.
        const auto count = static_cast<size_t>(
            kind_ == rows::counted ? wanted : std::min<uint64_t>(wanted, source_->size - consumed_));
        const const_bytes stored = data_.view(source_->rows + consumed_, count);
        if (stored.size() < count) return fail(QM_ERR_FILE_READ, count, stored.size());
        return stored;
    }

    Result<size_t> copy_row() {
        const const_bytes stored = QM_TRY(upcoming(row_.size()));
        std::ranges::copy(stored, row_.begin());
        consumed_ += std::ssize(stored);
        return stored.size();
    }

    Result<uint64_t> next_count() {
        const const_bytes count = counts_.view(source_->counts + counts_consumed_, sizeof(uint16_t));
        if (count.size() < sizeof(uint16_t)) return fail(QM_ERR_TIFF_DATA_READ);
        counts_consumed_ += sizeof(uint16_t);
        return load_be<uint16_t>(count.data());
    }

    Result<size_t> decode_row() {
        const uint64_t longest = 2 * uint64_t{row_.size()} + packbits_packer::longest_packet;
        const const_bytes coded = QM_TRY(upcoming(kind_ == rows::counted ? QM_TRY(next_count()) : longest));
        const_bytes rest = coded;
        const size_t filled = decoder_.decode_row(rest, row_);
        consumed_ += std::ssize(coded) - (kind_ == rows::counted ? 0 : std::ssize(rest));
        return filled;
    }

    const stored_channel* source_;
    rows kind_;
    stream_window data_, counts_;
    int64_t consumed_ = 0, counts_consumed_ = 0;
    int32_t short_rows_ = 0;
    packbits_decoder decoder_;
    buffer<uint8_t> row_;
};

using reader_list = std::vector<PSD_channel_reader>;
using sample_rows = std::array<bytes, 4>;

void premultiply(bytes samples, const_bytes alpha) {
    for (size_t x = 0; x < samples.size(); ++x) samples[x] = static_cast<uint8_t>(samples[x] * alpha[x] / 255);
}

/// The file has 255 for no ink.
CMYK_pixel inks_at(const sample_rows& samples, size_t x) {
    const auto ink = [&](size_t plane) { return static_cast<uint8_t>(~samples[plane][x]); };
    return {ink(0), ink(1), ink(2), ink(3)};
}

template <class Pixel>
void fill_pixels(bytes row, size_t width, auto pixel_at) {
    for (size_t x = 0; x < width; ++x) {
        const Pixel pixel = pixel_at(x);
        std::memcpy(&row[x * sizeof pixel], &pixel, sizeof pixel);
    }
}

void compose_row(uint16_t mode, int32_t bits, const sample_rows& samples, bytes row) {
    const size_t width = samples[0].size();
    if (bits <= max_indexed_bits) {
        std::ranges::copy(samples[0], row.begin());
    } else if (mode == gray) {
        interleave_channels(samples[0], samples[0], samples[0], row);
    } else if (mode == RGB) {
        interleave_channels(samples[0], samples[1], samples[2], row);
    } else if (mode == Lab) {
        fill_pixels<color>(row, width, [&](size_t x) {
            return color_Lab_to_RGB(model_pixel{samples[0][x], samples[1][x], samples[2][x]});
        });
    } else if (bits == 32) {
        fill_pixels<CMYK_pixel>(row, width, [&](size_t x) { return inks_at(samples, x); });
    } else {
        fill_pixels<color>(row, width, [&](size_t x) { return color_CMYK_to_RGB(inks_at(samples, x)); });
    }
}

/// The readers of the colours, and then that of `alpha` if there is one.
Result<reader_list> open_channels(IO_descriptor& io, const page& source, int32_t bits, const stored_channel* alpha) {
    using enum PSD_channel_reader::rows;
    const bool is_indexed = bits <= max_indexed_bits;
    const int16_t colors = is_indexed || source.mode == gray ? 1 : source.mode == CMYK ? 4 : 3;
    const auto size = static_cast<size_t>(pixel_bytes(source.width, std::min(bits, max_indexed_bits)));

    std::vector<const stored_channel*> channels;
    channels.reserve(colors + 1);
    for (int16_t id = 0; id < colors; ++id) channels.push_back(source.find(id));
    if (alpha) channels.push_back(alpha);

    reader_list readers;
    readers.reserve(channels.size());
    for (const stored_channel* each : channels) {
        if (each && each->compression > packbits) return fail(QM_ERR_COMPRESSION_UNSUPPORTED, each->compression);
        readers.push_back(QM_TRY(PSD_channel_reader::create(io, each, size, is_indexed ? counted : continuous)));
    }
    return readers;
}

}  // namespace

Status PSD_raster_read(IO_descriptor& io, const page& source, const bitmap_header& header) {
    const stored_channel* alpha = header.bits > max_indexed_bits ? source.find(transparency) : nullptr;
    reader_list readers = QM_TRY(open_channels(io, source, header.bits, alpha));
    if (alpha) QM_TRY(create_gray_alpha(io, header));
    if (header.width == 0) return {};

    const size_t colors = readers.size() - (alpha ? 1 : 0);
    const bool is_premultiplied = alpha && source.is_layer && (source.mode == gray || source.mode == RGB);
    auto row = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(row_size(header))));
    auto alpha_row = QM_TRY(buffer<uint8_t>::create(alpha ? static_cast<int64_t>(row_stride(header.width, 8)) : 0));
    for (int32_t y = 0; y < header.height; ++y) {
        if (alpha) std::ranges::copy(QM_TRY(readers.back().next()), alpha_row.begin());
        sample_rows samples;
        for (size_t plane = 0; plane < colors; ++plane) {
            samples[plane] = QM_TRY(readers[plane].next());
            if (is_premultiplied) premultiply(samples[plane], alpha_row);
        }
        compose_row(source.mode, header.bits, samples, row);
        QM_TRY(IO_raster_set(io, y, row));
        if (alpha) QM_TRY(IO_alpha_raster_set(io, y, alpha_row));
    }

    const int32_t short_rows = std::ranges::max_element(readers, {}, &PSD_channel_reader::short_rows)->short_rows();
    if (short_rows > 0) warn_end_of_data(short_rows);
    return {};
}

}  // namespace qm::psd
