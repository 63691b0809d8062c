/*
 * Puts JPEG streams together from byte vectors and takes finished ones apart. `segment` adds the
 * marker and the length to its data, and the frame, scan and table builders go through it, so a
 * test can join their results with `operator+` and append the bits of a `coded`. In the other
 * direction `segments_of` walks a file marker by marker, and `renumbered` patches ids at the
 * offsets it reports. `load` and `save` run the library on such bytes in memory.
 */
#include "formats/jpeg/streams.hpp"

#include <bit>
#include <numeric>

namespace qm::test::jpeg {
namespace {

byte_vector word(size_t value) { return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}; }
byte_vector byte(size_t value) { return {static_cast<uint8_t>(value)}; }

// All codes have one length, and canonical Huffman codes of one length count up from 0, so the
// code of a symbol equals its value. With 8 bits 255 symbols are the most, because JPEG reserves
// the code of all ones.
byte_vector plain_table(uint8_t name, size_t length, uint8_t symbol_count) {
    byte_vector counts(16);
    counts[length - 1] = symbol_count;
    byte_vector values(symbol_count);
    std::iota(values.begin(), values.end(), 0);
    return segment(dht, byte(name) + counts + values);
}

int size_of(int value) { return static_cast<int>(std::bit_width(static_cast<unsigned>(std::abs(value)))); }

}  // namespace

byte_vector operator+(byte_vector first, const byte_vector& second) {
    std::ranges::copy(second, std::back_inserter(first));
    return first;
}

byte_vector marker(uint8_t code) { return {0xFF, code}; }
// The length counts its own two bytes, so at most 65533 bytes of data fit.
byte_vector segment(uint8_t code, const byte_vector& data) { return marker(code) + word(data.size() + 2) + data; }

byte_vector frame(uint8_t code, int precision, int width, int height, const byte_vector& sampling) {
    byte_vector data = byte(precision) + word(height) + word(width) + byte(sampling.size());
    for (size_t i = 0; i < sampling.size(); ++i) data = data + byte(i + 1) + byte(sampling[i]) + byte(0);
    return segment(code, data);
}

byte_vector scan(const byte_vector& ids, int first, int last, int approximation) {
    byte_vector data = byte(ids.size());
    for (const uint8_t id : ids) data = data + byte(id) + byte(0);
    return segment(sos, data + byte(first) + byte(last) + byte(approximation));
}

byte_vector flat_quant_table(uint8_t step) { return segment(dqt, byte(0) + byte_vector(64, step)); }
byte_vector plain_dc_table() { return plain_table(0x00, 5, 17); }
byte_vector plain_ac_table() { return plain_table(0x10, 8, 255); }
byte_vector plain_start(uint8_t step) {
    return marker(soi) + flat_quant_table(step) + plain_dc_table() + plain_ac_table();
}

coded& coded::bits(uint32_t value, int count) {
    while (count-- > 0) bits_.push_back((value >> count & 1) != 0);
    return *this;
}

coded& coded::dc(int difference) {
    // A negative value is sent as the low bits of value - 1: -5 has size 3 and becomes 00011 010.
    // Size 16, which lossless coding uses for a difference of 32768, has no bits after it, hence
    // the modulo.
    return bits(size_of(difference), 5).bits(difference - (difference < 0), size_of(difference) % 16);
}

coded& coded::ac(int run, int value) {
    return bits(run << 4 | size_of(value), 8).bits(value - (value < 0), size_of(value));
}

coded::operator byte_vector() const {
    byte_vector data;
    for (size_t first = 0; first < bits_.size(); first += 8) {
        size_t value = 0;
        // Positions past the last bit count as ones, the padding that JPEG prescribes.
        for (size_t i = first; i < first + 8; ++i) value = value << 1 | (i >= bits_.size() || bits_[i]);
        data.push_back(static_cast<uint8_t>(value));
        // The stuffed zero keeps a data byte of 0xFF from reading as a marker.
        if (value == 0xFF) data.push_back(0);
    }
    return data;
}

int32_t load(const byte_vector& file, image& result) {
    return QM_load_mem(file.data(), static_cast<uint32_t>(file.size()), 1, 1, result.out());
}

int32_t save(HQUIL source, byte_vector& file, int32_t compression, uint32_t room) {
    file.assign(room, 0);
    uint32_t used = 0;
    const int32_t result = QM_save_mem(source, file.data(), 0, room, 1, 1, QM_FORMAT_JPEG | compression << 16, &used);
    // Cuts the buffer to the reported size after a failure too, so tests can look at a partial
    // file.
    file.resize(used);
    return result;
}

std::vector<found_segment> segments_of(const byte_vector& file, uint8_t code) {
    std::vector<found_segment> found;
    for (size_t i = 2; i + 4 <= file.size(); ++i) {
        // Steps over entropy-coded bytes, stuffed zeros and the markers from RST0 to EOI, which
        // have no length field.
        if (file[i] != 0xFF || file[i + 1] == 0 || (file[i + 1] >= rst0 && file[i + 1] <= eoi)) continue;
        const size_t end = std::min(i + 2 + (file[i + 2] << 8 | file[i + 3]), file.size());
        if (code == 0 || code == file[i + 1])
            found.push_back({file[i + 1], i, {file.begin() + i + 4, file.begin() + end}});
        // The loop's increment then lands on the first byte after the segment.
        i = end - 1;
    }
    return found;
}

byte_vector renumbered(byte_vector file, const std::function<uint8_t(uint8_t id)>& id_for) {
    constexpr size_t header_size = 4;  // the marker and the length
    for (const auto& [code, offset, data] : segments_of(file)) {
        const bool is_frame = code >= sof0 && code <= sof2;
        if (!is_frame && code != sos) continue;
        // The count, then each component's id and one or two bytes more.
        const size_t count_at = is_frame ? 5 : 0;
        const size_t step = is_frame ? 3 : 2;
        for (size_t i = 0; i < data.at(count_at); ++i) {
            // The second component of a frame has its id at offset + 4 + 5 + 1 + 3. The patch
            // keeps the size, so the offsets found beforehand stay valid.
            uint8_t& id = file.at(offset + header_size + count_at + 1 + step * i);
            id = id_for(id);
        }
    }
    return file;
}

byte_vector numbered_from_zero(const byte_vector& file) {
    return renumbered(file, [](uint8_t id) { return static_cast<uint8_t>(id - 1); });
}

image wide_gray(int32_t width, int32_t height, uint32_t mask, const pixel_function& pixel) {
    image result = make_image(width, height, gray16, pixel);
    // The three masks lie directly behind the header, and all get the same value.
    std::fill_n(reinterpret_cast<uint32_t*>(QPb_DIB_pointer_get(result) + 1), 3, mask);
    return result;
}

}  // namespace qm::test::jpeg
