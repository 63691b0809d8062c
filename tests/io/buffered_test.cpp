/*
 * Checks buffered reading and writing on top of a descriptor, mostly with buffers far smaller than
 * the data so that requests cross their edges. A reader is compared with a plain index into the
 * same bytes, and a writer with the exact bytes it should leave in memory. Reader and writer fix
 * their byte order when they are made, and the descriptor's position is settled once a reader is
 * gone or a writer is flushed. Short input is tested for what it returns, what it consumes and
 * what it records.
 */
#include "io/buffered.hpp"

#include <random>

#include "core/error_stack.hpp"
#include "support/formats.hpp"

namespace qm::test {
namespace {

byte_vector copy_of(const_bytes data) { return {data.begin(), data.end()}; }

/// Makes random moves with the reader and with a plain index into the data.
void follow_a_model(IO_descriptor& io, byte_vector data, uint32_t seed) {
    std::mt19937 random(seed);
    // Starting away from 0 shows that the reader begins where the descriptor stands.
    size_t position = 3;
    IO_seek(io, 3);
    {
        // Requests run up to 19 bytes, so they fall within the 8-byte buffer, across its edge and
        // beyond its size.
        buffered_reader in(io, std::endian::little, 8);
        for (int32_t step = 0; step < 300; ++step) {
            const size_t count = random() % 20;
            const byte_vector ahead = slice(data, position, count);
            byte_vector room(count);
            // The limit is applied once, late in the walk, because it shortens the data for all
            // the steps after it.
            switch (step == 250 ? 7 : random() % 7) {
                case 0: ASSERT_EQ(copy_of(in.peek(count)), ahead); break;
                case 1:
                    // take() gives all or nothing: with fewer than count bytes left it returns an
                    // empty range and does not move.
                    ASSERT_EQ(copy_of(in.take(count)), ahead.size() == count ? ahead : byte_vector());
                    if (ahead.size() == count) position += count;
                    break;
                case 2:
                    // read() into a range delivers what is left and moves by that much.
                    ASSERT_EQ(slice(room, 0, in.read(room)), ahead);
                    position += ahead.size();
                    break;
                case 3: ASSERT_EQ(in.read<uint8_t>(), position < data.size() ? data[position++] : 0); break;
                case 4:
                    in.skip(static_cast<int64_t>(count));
                    position += ahead.size();
                    break;
                case 5:
                    // Goes up to 4 bytes past the end, where the reader must stop at the end
                    // itself.
                    position = random() % (data.size() + 5);
                    in.seek(static_cast<int64_t>(position));
                    position = std::min(position, data.size());
                    break;
                case 6: {
                    // The pattern is cut from the data, and is shorter than 3 bytes near the end.
                    // A match moves the reader to its first byte; without one the position stays.
                    const byte_vector pattern = slice(data, random() % data.size(), 3);
                    const auto found = std::ranges::search(std::span(data).subspan(position), pattern);
                    ASSERT_EQ(in.search(pattern), !found.empty());
                    if (!found.empty()) position = found.data() - data.data();
                    break;
                }
                default:
                    in.limit(static_cast<int64_t>(count));
                    // The limit counts from the current position, so the model's data now ends at
                    // most count bytes ahead.
                    data.resize(position + ahead.size());
                    // An empty model would make the search case above divide by zero.
                    if (data.empty()) return;
            }
            ASSERT_EQ(in.tell(), static_cast<int64_t>(position));
        }
    }
    // The reader may have fetched bytes that nobody took. Its scope has ended, so the descriptor
    // must now stand at the position the caller reached.
    EXPECT_EQ(IO_tell(io), static_cast<int32_t>(position));
}

TEST(BufferedReader, ReadsFilesAndMemoryAlike) {
    byte_vector data(100);
    // With only four different values, short patterns occur often. The default seed gives the same
    // data on every run.
    std::ranges::generate(data, [random = std::mt19937()]() mutable { return static_cast<uint8_t>(random() % 4); });
    const open_file file(data);
    for (uint32_t seed = 0; seed < 10; ++seed) {
        IO_descriptor io = IO_template_copy();
        IO_use_file(io, file);
        follow_a_model(io, data, seed);
        IO_read_from_memory(io, data);
        follow_a_model(io, data, seed);
    }
}

TEST(BufferedReader, ReadsNumbersInItsOwnByteOrder) {
    const byte_vector data = {1, 2, 3, 4, 5, 6, 7};
    for (const std::endian descriptor_order : {std::endian::little, std::endian::big}) {
        IO_descriptor io = IO_template_copy();
        IO_read_from_memory(io, data);
        IO_byte_order_set(io, descriptor_order);
        buffered_reader in(io, std::endian::big);
        EXPECT_EQ(in.read<uint16_t>(), 0x0102);
        // Changes the descriptor between two reads; the reader must keep the order it was made
        // with.
        IO_byte_order_set(io, std::endian::little);
        EXPECT_EQ(in.read<uint32_t>(), 0x03040506u);
        EXPECT_FALSE(in.overran());
        // One byte is left for a field of two, so the result is 0 and the position stays at 6.
        EXPECT_EQ(in.read<uint16_t>(), 0);
        EXPECT_TRUE(in.overran());
        EXPECT_EQ(in.tell(), 6);
        EXPECT_EQ(in.byte_order(), std::endian::big);
    }
}

TEST(BufferedReader, ReadsZeroPastTheEndAndRemembersIt) {
    const byte_vector data = {1, 2, 3};
    IO_descriptor io = IO_template_copy();
    IO_read_from_memory(io, data);
    buffered_reader in(io, std::endian::little);
    EXPECT_EQ(in.read<uint16_t>(), 0x0201);
    EXPECT_FALSE(in.overran());
    EXPECT_EQ(in.read<uint16_t>(), 0);
    EXPECT_TRUE(in.overran());
    EXPECT_EQ(in.read<uint8_t>(), 3);  // nothing was consumed by the field that did not fit
    // The mark stays even after a later field fits, so one check after a series of reads is
    // enough.
    EXPECT_TRUE(in.overran());
    EXPECT_EQ(in.tell(), 3);
}

TEST(BufferedReader, AMissingNumberFailsWithItsSizeAndTheBytesLeft) {
    const byte_vector data = {1, 2, 3};
    IO_descriptor io = IO_template_copy();
    IO_read_from_memory(io, data);
    buffered_reader in(io, std::endian::big);
    iQM_error_clear();
    EXPECT_EQ(read_number<uint16_t>(in).value(), 0x0102);
    EXPECT_TRUE(read_number<uint16_t>(in, QM_ERR_PIXELS_READ).failed());
    ASSERT_EQ(test::stack_records().size(), 1u);
    const test::stack_record record = test::stack_records()[0];
    // The record holds the size wanted, 2, and the bytes left, 1.
    EXPECT_EQ((codes{record.code, record.first, record.second}), (codes{QM_ERR_PIXELS_READ, 2, 1}));
    iQM_error_clear();
    EXPECT_FALSE(in.overran()) << "a failed read_number() is not remembered";
    EXPECT_EQ(read_number<uint8_t>(in).value(), 3);
}

TEST(HeaderBytes, TellHowMuchArrivedAndReadZerosForTheRest) {
    const byte_vector data = {1, 2, 3, 4, 5};
    IO_descriptor io = IO_template_copy();
    IO_read_from_memory(io, data);
    const header_bytes<4> whole(io);
    EXPECT_TRUE(whole.is_whole());
    EXPECT_EQ(whole.reader(std::endian::big).read<uint32_t>(), 0x01020304u);

    // Only the byte 5 is left for this header; the other three read as 0, so the little-endian
    // word 05 00 is 5.
    const header_bytes<4> cut_short(io);
    EXPECT_EQ(cut_short.count(), 1u);
    EXPECT_FALSE(cut_short.is_whole());
    byte_reader in = cut_short.reader(std::endian::little);
    EXPECT_EQ(in.read<uint16_t>(), 5);
    EXPECT_EQ(in.read<uint16_t>(), 0);
    EXPECT_EQ(IO_tell(io), 5);
}

TEST(BufferedWriter, KeepsTheOrderAndReportsOneFailure) {
    const byte_vector expected = file_builder().u8({1}).u16({0x302}).text("longer than it").zeros(9).u8({7});
    // Tries every size up to the full 27 bytes, so the memory runs out in each of the writes in
    // turn.
    for (size_t size = 1; size <= expected.size(); ++size) {
        QM_error_clear();
        // The 0xFF filling tells zeros that were written from memory that was never touched.
        byte_vector memory(size, 0xFF);
        IO_descriptor io = IO_template_copy();
        IO_write_to_memory(io, memory);

        buffered_writer out(io, std::endian::little, QM_ERR_PIXELS_WRITE, 4);
        out.byte(1);
        out.number<uint16_t>(0x302);
        out.text("longer than it");
        out.fill(9);
        // Asks for more than the 4-byte buffer holds, but only the one byte passed to advance()
        // becomes output. An earlier failure can make room() fail, so its result is checked before
        // use.
        if (auto room = out.room(30); room.ok()) {
            room.value()[0] = 7;
            out.advance(1);
        }
        EXPECT_EQ(out.flush().ok(), size == expected.size());
        // Several calls may follow the one that failed, yet the stack gets a single error.
        EXPECT_EQ(errors(), size == expected.size() ? codes{} : codes{QM_ERR_PIXELS_WRITE});
        EXPECT_EQ(memory, slice(expected, 0, size));
    }
}

TEST(BufferedWriter, WritesNumbersInItsOwnByteOrder) {
    for (const std::endian descriptor_order : {std::endian::little, std::endian::big}) {
        byte_vector memory(6);
        IO_descriptor io = IO_template_copy();
        IO_write_to_memory(io, memory);
        IO_byte_order_set(io, descriptor_order);
        buffered_writer out(io, std::endian::big);
        out.number<uint16_t>(0x0102);
        // Changes the descriptor while the writer is in use; the second number must still come out
        // high byte first.
        IO_byte_order_set(io, std::endian::little);
        out.number<uint32_t>(0x03040506);
        ASSERT_TRUE(out.flush().ok());
        EXPECT_EQ(memory, (byte_vector{1, 2, 3, 4, 5, 6}));
    }
}

}  // namespace
}  // namespace qm::test
