// Making JPEG streams by hand, and taking them apart.
#pragma once

#include <functional>

#include "support/formats.hpp"

namespace qm::test::jpeg {

enum : uint8_t { sof0 = 0xC0, sof2 = 0xC2, sof3 = 0xC3, dht = 0xC4, rst0 = 0xD0, soi = 0xD8, eoi = 0xD9, sos = 0xDA };
enum : uint8_t { dqt = 0xDB, dnl = 0xDC, dri = 0xDD, app0 = 0xE0, app1 = 0xE1, app14 = 0xEE, com = 0xFE };

byte_vector operator+(byte_vector first, const byte_vector& second);
byte_vector marker(uint8_t code);
byte_vector segment(uint8_t code, const byte_vector& data);

/// Components have the ids 1, 2, ... and table 0.
byte_vector frame(uint8_t code, int precision, int width, int height, const byte_vector& sampling = {0x11});
byte_vector scan(const byte_vector& ids, int first = 0, int last = 63, int approximation = 0);
byte_vector flat_quant_table(uint8_t step);

/// Huffman tables 0, in which each symbol is its own code: 5 bits for DC and 8 for AC.
byte_vector plain_dc_table();
byte_vector plain_ac_table();

/// SOI and all three tables. With steps of 8, a DC value is the level of its block.
byte_vector plain_start(uint8_t step = 8);

/// Entropy-coded data for the plain tables.
class coded {
public:
    coded& bits(uint32_t value, int count);
    coded& dc(int difference);
    coded& ac(int run, int value);
    coded& symbol(uint8_t value) { return bits(value, 8); }

    /// A block that has only a DC difference.
    coded& flat(int difference) { return dc(difference).symbol(0); }

    operator byte_vector() const;

private:
    std::vector<bool> bits_;
};

/// A 16-bit grey image whose mask says how many of its bits count.
image wide_gray(int32_t width, int32_t height, uint32_t mask, const pixel_function& pixel);

/// For calls that may fail. `file` keeps what a failed save wrote.
int32_t load(const byte_vector& file, image& result);
int32_t save(HQUIL source, byte_vector& file, int32_t compression = 0, uint32_t room = 1 << 18);

inline byte_vector saved(HQUIL source, int32_t compression = 0) {
    return save_bytes(source, QM_SAVE_FORMAT(QM_FORMAT_JPEG, compression));
}

struct found_segment {
    uint8_t code;
    size_t offset;  ///< of its marker
    byte_vector data;
};

/// All segments, or those of one kind.
std::vector<found_segment> segments_of(const byte_vector& file, uint8_t code = 0);

/// The stream with each component id of its frame and its scans replaced by what `id_for` gives for it.
byte_vector renumbered(byte_vector file, const std::function<uint8_t(uint8_t id)>& id_for);

/// The stream with the components of its frame and its scans numbered from 0, as the library marks CIELab.
byte_vector numbered_from_zero(const byte_vector& file);

}  // namespace qm::test::jpeg
