#include <string>

#include "formats/pnm/layout.hpp"
#include "image/pixel_row.hpp"
#include "image/red_blue.hpp"
#include "io/buffered.hpp"

namespace qm {
namespace {

constexpr size_t bits_per_line = 36;
constexpr size_t samples_per_line = 18;

/// Each value in decimal, with blanks after it.
constexpr auto sample_texts = [] {
    std::array<std::array<char, 4>, 256> texts{};
    for (size_t value = 0; value < texts.size(); ++value) {
        texts[value].fill(' ');
        size_t place = value >= 100 ? 3 : value >= 10 ? 2 : 1;
        for (size_t rest = value; place-- > 0; rest /= 10) texts[value][place] = static_cast<char>('0' + rest % 10);
    }
    return texts;
}();

Status PBM_header_write(IO_descriptor& io, const bitmap_header& header, bool is_raw) {
    const auto kind = std::ranges::find(pbm_depths, header.bits) - pbm_depths.begin() + 1;
    std::string text = 'P' + std::to_string(is_raw ? kind + std::ssize(pbm_depths) : kind) + '\n' +
                       std::to_string(header.width) + ' ' + std::to_string(header.height) + '\n';
    if (header.bits != 1) text += "255\n";
    return write_exactly(io, text_bytes(text), QM_ERR_HEADER_WRITE);
}

/// The row as the raw forms hold it, where a 1-bit is black.
void build_line(const bitmap_info& image, const_bytes row, bytes line) {
    row = row.first(line.size());
    if (image.header.bits == 24) {
        swap_red_blue(row, line);
    } else if (image.header.bits == 8) {
        std::ranges::transform(row, line.begin(), [&](uint8_t index) { return image.palette[index].red; });
    } else {
        const uint8_t flip = is_zero_darker(image.palette) ? UINT8_MAX : 0;
        std::ranges::transform(row, line.begin(), [=](uint8_t byte) { return byte ^ flip; });
    }
}

void write_bits_as_text(buffered_writer& out, const_bytes line, size_t width) {
    for (size_t x = 0; x < width; ++x) {
        out.byte(const_pixel_row<1>(line).get(x) ? '1' : '0');
        out.byte((x + 1) % bits_per_line == 0 ? '\n' : ' ');
    }
    out.byte('\n');
}

Status write_samples_as_text(buffered_writer& out, const_bytes line) {
    constexpr size_t size = sizeof sample_texts[0];
    for (size_t first = 0; first < line.size(); first += samples_per_line) {
        const size_t count = std::min(samples_per_line, line.size() - first);
        const bytes text = QM_TRY(out.room(count * size + 1));
        for (size_t i = 0; i < count; ++i) std::memcpy(&text[i * size], &sample_texts[line[first + i]], size);
        text[count * size] = '\n';
        out.advance(count * size + 1);
    }
    return {};
}

Status PBM_raster_write(IO_descriptor& io, const bitmap_info& image, bool is_raw) {
    const bitmap_header& header = image.header;
    auto line = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(pixel_bytes(header.width, header.bits))));
    buffered_writer out(io, std::endian::big);
    QM_TRY(write_rows(io, header, row_order::top_down, [&](const_bytes row) {
        build_line(image, row, line);
        if (is_raw) {
            out.write(line);
        } else if (header.bits == 1) {
            write_bits_as_text(out, line, header.width);
        } else {
            return write_samples_as_text(out, line);
        }
        return out.status();
    }));
    return out.flush();
}

}  // namespace

Status PBM_write(filter_frame& frame) {
    const bool is_raw = frame.compression == pbm_raw;
    if (!is_raw && frame.compression != pbm_text) return fail(QM_ERR_COMPRESSION, frame.compression);
    const bitmap_info image = QM_TRY(IO_DIB_get(frame.io));
    QM_TRY(require_depth(image.header.bits, {1, 8, 24}));
    if (image.header.bits == 8 && !std::ranges::all_of(image.palette, is_gray)) {
        warn(QM_SUCCESS, 0, 0, "8-bit color image will be saved without any convertion as grayscale PGM file");
    }
    QM_TRY(PBM_header_write(frame.io, image.header, is_raw));
    return PBM_raster_write(frame.io, image, is_raw);
}

}  // namespace qm
