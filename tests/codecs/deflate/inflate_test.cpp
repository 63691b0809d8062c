// Deflate streams written bit by bit, as the one row of an 8-bit grey picture.
#include "formats/png/builder.hpp"

namespace qm::test {
namespace {

class stream {
public:
    stream& number(uint32_t value, int bit_count) {
        for (int i = 0; i < bit_count; ++i, ++bits_) {
            if (bits_ % 8 == 0) bytes_.push_back(0);
            bytes_.back() |= static_cast<uint8_t>((value >> i & 1) << bits_ % 8);
        }
        return *this;
    }

    stream& code(uint32_t value, int length) {
        while (length-- > 0) number(value >> length, 1);
        return *this;
    }

    stream& final_block(uint32_t type) { return number(1, 1).number(type, 2); }

    /// @name In the fixed codes
    /// @{
    stream& literal(uint32_t value) { return code(0x30 + value, 8); }
    stream& symbol(uint32_t value) { return value < 280 ? code(value - 256, 7) : code(0xC0 + value - 280, 8); }
    stream& distance(uint32_t symbol) { return code(symbol, 5); }
    /// @}

    /// Gives every symbol of the header's own alphabet a 5-bit code, which is its number.
    stream& dynamic_block(uint32_t literal_count, uint32_t distance_count) {
        final_block(2).number(literal_count - 257, 5).number(distance_count - 1, 5).number(19 - 4, 4);
        for (int i = 0; i < 19; ++i) number(5, 3);
        return *this;
    }
    stream& length(uint32_t value) { return code(value, 5); }
    stream& repeat(uint32_t count) { return code(16, 5).number(count - 3, 2); }
    stream& zeros(uint32_t count) { return code(18, 5).number(count - 11, 7); }

    byte_vector file(uint32_t width) const {
        return png_file({header_chunk(width, 1, 8, gray), {"IDAT", joined({{0x78, 0x01}, bytes_})}, end_chunk});
    }

private:
    byte_vector bytes_;
    int bits_ = 0;
};

stream fixed_block() { return stream().final_block(1).literal(0); }

TEST(Inflate, MatchesRepeatTheirPattern) {
    for (uint32_t distance = 1; distance <= 24; ++distance) {
        stream data = fixed_block();
        values expected(distance + 258);
        for (uint32_t i = 0; i < expected.size(); ++i) expected[i] = i % distance + 1;
        for (uint32_t i = 0; i < distance; ++i) data.literal(expected[i]);

        int extra_bits = 0;
        while ((distance - 1) >> extra_bits > 3) ++extra_bits;
        data.symbol(285).distance(2 * extra_bits + ((distance - 1) >> extra_bits)).number(distance - 1, extra_bits);
        EXPECT_EQ(loaded_pixels(data.symbol(256).file(distance + 258)).values, expected) << distance;
    }
}

// Lengths 15 only: the code of a symbol is its rank among those that have one.
TEST(Inflate, TheLongestCodesWithTheMostExtraBits) {
    stream data;
    data.dynamic_block(286, 30).length(15).length(15).zeros(138).zeros(116);
    data.length(15).zeros(27).length(15).repeat(3).zeros(27).length(15);  // the repeat runs into the distances
    data.code(0, 15).code(1, 15).code(0, 15);
    for (int i = 0; i < 127; ++i) data.code(4, 15).code(0, 15);
    data.code(3, 15).number(30, 5).code(2, 15).number(8191, 13).code(2, 15);

    values expected(32768 + 257);
    expected[0] = expected[32768] = 1;
    EXPECT_TRUE(loaded_pixels(data.file(32768 + 257)).values == expected);
}

// Short literal codes, so that up to three literals come from one look-up, and the end of the block follows each place
// of such a group. Either four codes of 2 bits: the literals 0, 1 and 2 and the end; or codes of every length from 1 to
// 7 bits for the literals 0 to 6, and two of 8 bits for the literal 7 and the end, so that literals of each length
// follow each other; or codes from 6 bits on, which a wider table looks up, with pairs that fill it exactly and codes
// that it does not hold.
TEST(Inflate, LiteralsOfShortCodesInEveryOrder) {
    // The code lengths of the literals from 0 on, and last of the end of the block.
    const std::vector<uint32_t> codes[] = {{2, 2, 2, 2}, {1, 2, 3, 4, 5, 6, 7, 8, 8}, {6, 6, 6, 7, 12, 13, 13}};
    for (const std::vector<uint32_t>& lengths : codes) {
        const auto literal_count = static_cast<uint32_t>(lengths.size() - 1);
        // The canonical codes of lengths that grow by one, or stay, are each the one before plus one, then shifted.
        std::vector<uint32_t> canonical(lengths.size());
        for (size_t i = 1; i < lengths.size(); ++i) {
            canonical[i] = (canonical[i - 1] + 1) << (lengths[i] - lengths[i - 1]);
        }
        for (uint32_t count = 1; count <= 40; ++count) {
            stream data;
            data.dynamic_block(257, 1);
            for (uint32_t i = 0; i < literal_count; ++i) data.length(lengths[i]);
            data.zeros(138).zeros(118 - literal_count).length(lengths.back()).length(0);
            data.code(canonical[0], lengths[0]);  // no row filter
            values expected(count);
            for (uint32_t i = 0; i < count; ++i) {
                expected[i] = (i * 7 + i / 5 + count) % literal_count;
                data.code(canonical[expected[i]], lengths[expected[i]]);
            }
            EXPECT_EQ(loaded_pixels(data.code(canonical.back(), lengths.back()).file(count)).values, expected)
                << literal_count << " literals, " << count;
        }
    }
}

TEST(Inflate, DamageBehindThePictureDoesNotCount) {
    EXPECT_EQ(loaded_pixels(fixed_block().literal(7).symbol(286).file(1)).values, values{7});
}

TEST(Inflate, DamageIsRefused) {
    const struct {
        const char* name;
        stream data;
        int32_t error = QM_ERR_INTERNAL;
    } cases[] = {
        {"match before the first byte", fixed_block().symbol(258).distance(1).symbol(256)},
        {"reserved block type", stream().final_block(3).number(0, 32)},
        {"length symbol 286", fixed_block().symbol(286).number(0, 32)},
        {"distance symbol 30", fixed_block().symbol(258).distance(30).number(0, 32)},
        {"repeat of nothing", stream().dynamic_block(257, 1).repeat(3).zeros(138).zeros(117)},
        {"run past the lengths", stream().dynamic_block(257, 1).zeros(138).zeros(121)},
        {"unused code", stream().dynamic_block(257, 1).length(1).zeros(138).zeros(119).code(0x7FFF, 15)},
        {"codes break off", stream().dynamic_block(257, 1).length(15).zeros(138).zeros(119)},
        {"stored bytes break off", stream().final_block(0).number(0, 5).number(5, 16).number(~5U, 16).number(0, 8)},
        {"wrong complement", stream().final_block(0).number(0, 5).number(5, 16).number(5, 16), QM_ERR_COMPRESSION},
        {"too few bytes", fixed_block().symbol(256)},
        {"only an empty stored block", stream().final_block(0).number(0, 5).number(0, 16).number(0xFFFF, 16)},
    };
    for (const auto& [name, data, error] : cases) {
        image loaded;
        EXPECT_ERROR(load_png(data.file(4), loaded), error) << name;
    }
}

}  // namespace
}  // namespace qm::test
