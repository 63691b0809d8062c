#include "codecs/packbits.hpp"

#include <gtest/gtest.h>

#include "support/files.hpp"

namespace qm::test {
namespace {

/// As many rows of four bytes as the input gives, each cut to what was filled.
template <class Input>
std::vector<byte_vector> rows_of(Input& input, packbits_options options) {
    packbits_decoder decoder(options);
    std::vector<byte_vector> rows;
    for (byte_vector row(4); row.size() == 4 && rows.size() < 3;) {
        row.resize(decoder.decode_row(input, row));
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

TEST(PackBits, FollowsItsOptions) {
    const struct {
        packbits_options options;
        byte_vector coded;
        std::vector<byte_vector> rows;
    } cases[] = {
        {{}, {0x80, 1, 5, 6, 0xFF, 7}, {{5, 6, 7, 7}}},
        {{}, {5, 1, 2, 3, 4, 5, 6, 0xFA, 7, 0, 8}, {{1, 2, 3, 4}, {7, 7, 7, 7}, {8}}},
        {{}, {3, 1, 2}, {{1, 2}}},
        {{}, {0, 1, 0xFE}, {{1}}},
        {{.minus_128_repeats = true}, {0x80, 9, 0, 1}, {{9, 9, 9, 9}, {1}}},
        {{.carries_over = true}, {4, 1, 2, 3, 4, 5, 0xF9, 7}, {{1, 2, 3, 4}, {5, 7, 7, 7}, {7, 7, 7, 7}}},
        {{.unit_size = 2}, {0xFF, 1, 2, 0, 3, 4, 0xFE, 5, 6}, {{1, 2, 1, 2}, {3, 4, 5, 6}}},
    };
    for (const auto& [options, coded, rows] : cases) {
        const_bytes in_memory = coded;
        EXPECT_EQ(rows_of(in_memory, options), rows);

        IO_descriptor io = IO_template_copy();
        IO_read_from_memory(io, coded);
        buffered_reader buffered(io, std::endian::native);
        EXPECT_EQ(rows_of(buffered, options), rows);
    }
}

TEST(PackBits, ReadsPacketsAcrossRefills) {
    byte_vector coded, expected;
    for (uint8_t length = 1; length <= 128; ++length) {
        coded.push_back(length - 1);
        for (uint8_t i = 0; i < length; ++i) expected.push_back(coded.emplace_back(i ^ length));
    }
    const temporary_folder folder;
    write_file(folder / "coded", coded);

    IO_descriptor io = IO_template_copy();
    const QM_file file = io.open((folder / "coded").c_str(), QM_ACCESS_READ);
    IO_use_file(io, file);
    byte_vector row(expected.size());
    {
        buffered_reader input(io, std::endian::native, 300);
        EXPECT_EQ(packbits_decoder().decode_row(input, row), row.size());
    }
    io.close(file);
    EXPECT_EQ(row, expected);
}

}  // namespace
}  // namespace qm::test
