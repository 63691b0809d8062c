// The stream, the tags and the buffer as a module sees them.
#include <cstring>
#include <functional>

#include "support/formats.hpp"

namespace qm::test {
namespace {

// Makes a descriptor on the caller's memory, of which the first used bytes count as existing data.
// The descriptor keeps the address, so the vector must outlive it and must not be resized.
QM_IO_descriptor on_memory(byte_vector& memory, uint32_t used) {
    QM_IO_descriptor io;
    QPb_IO_inst_lookup(&io);
    QPb_IO_mem_IO_set(&io, memory.data(), static_cast<uint32_t>(memory.size()), used);
    return io;
}

TEST(Stream, MemoryClipsSilentlyAndEndsAtItsHighWaterMark) {
    byte_vector memory(100), data(60, 7);
    QM_IO_descriptor io = on_memory(memory, 0);
    EXPECT_EQ(QPb_IO_write(&io, data.data(), 10), 10);
    // The list runs from left to right. The end is the 10 bytes written so far; 101 lies past the
    // block of 100, 10 - 11 lies before its start and 3 is no valid origin, so these three fail
    // without moving. Seeking to 60 is allowed although nothing was written there.
    EXPECT_EQ(
        (codes{QPb_IO_seek(&io, 0, QM_SEEK_END), QPb_IO_seek(&io, 101, QM_SEEK_START),
               QPb_IO_seek(&io, -11, QM_SEEK_CURRENT), QPb_IO_seek(&io, 0, 3), QPb_IO_seek(&io, 60, QM_SEEK_START)}),
        (codes{10, -1, -1, -1, 60}));
    // The seek alone raised the mark from 10 to 60.
    EXPECT_EQ(QPb_IO_mem_file_size_get(&io), 60U);
    // Only 40 bytes remain between 60 and the end of the block, and the return value is the only
    // sign of the cut.
    EXPECT_EQ(QPb_IO_write(&io, data.data(), 60), 40);
    EXPECT_EQ(QPb_IO_read(&io, data.data(), 1), 0);

    // In this mode no memory is needed: writes report their full length and move the mark, while
    // reads deliver nothing. Going back to the start does not lower the mark.
    io.counts_only = 1;
    EXPECT_EQ(QPb_IO_mem_IO_set(&io, nullptr, 0, 0), 0);
    EXPECT_EQ(QPb_IO_write(&io, data.data(), 60), 60);
    QPb_IO_seek(&io, 0, QM_SEEK_START);
    EXPECT_EQ(QPb_IO_read(&io, data.data(), 1), 0);
    EXPECT_EQ(QPb_IO_mem_file_size_get(&io), 60U);
}

TEST(Stream, AShortWriteToAFileIsAnError) {
    QM_error_clear();
    byte_vector none;
    // With an empty vector there is no memory block to clip to, so the same short write that
    // passes silently on memory is reported here.
    QM_IO_descriptor io = on_memory(none, 0);
    EXPECT_EQ(QPb_IO_write(&io, "abc", 3), 0);
    EXPECT_EQ(errors(), codes{QM_ERR_FILE_WRITE});
}

TEST(Stream, NumbersFollowTheByteOrder) {
    byte_vector memory(8);
    QM_IO_descriptor io = on_memory(memory, 0);
    uint16_t word = 0x1234;
    uint32_t dword = 0x01020304;
    EXPECT_EQ(QPb_IO_byte_order_set(&io, QM_BIG_ENDIAN), 1);
    // A value that is no byte order is refused and leaves big-endian in force, as the bytes below
    // show.
    EXPECT_EQ(QPb_IO_byte_order_set(&io, 2), 0);
    QPb_IO_word_write(&io, &word);
    // The ii calls use little-endian whatever the descriptor says, hence 34 12 between two
    // big-endian values.
    QPb_IO_ii_word_write(&io, &word);
    QPb_IO_dword_write(&io, &dword);
    EXPECT_EQ(memory, (byte_vector{0x12, 0x34, 0x34, 0x12, 1, 2, 3, 4}));

    QPb_IO_seek(&io, 2, QM_SEEK_START);
    EXPECT_EQ(QPb_IO_word_read(&io, &word) + QPb_IO_ii_dword_read(&io, &dword), 6);
    // The big-endian read starts at the bytes 34 12, which the fixed little-endian write left
    // there.
    EXPECT_EQ(word, 0x3412);
    EXPECT_EQ(dword, 0x04030201U);
}

TEST(Stream, SingleBytesAndFixedOrdersIgnoreTheDescriptorsOrder) {
    byte_vector memory{0, 0, 0, 1, 2, 3, 4, 5};
    QM_IO_descriptor io = on_memory(memory, 8);
    uint8_t byte = 0xAB;
    uint16_t word = 0x1234;
    uint32_t dword = 0;
    EXPECT_EQ(QPb_IO_byte_write(&io, &byte) + QPb_IO_mm_word_write(&io, &word), 3);
    // Writing in another order must not swap the caller's variable in place.
    EXPECT_EQ(word, 0x1234);
    EXPECT_EQ(memory, (byte_vector{0xAB, 0x12, 0x34, 1, 2, 3, 4, 5}));

    QPb_IO_seek(&io, 0, QM_SEEK_START);
    byte = 0;
    EXPECT_EQ(QPb_IO_byte_read(&io, &byte) + QPb_IO_mm_word_read(&io, &word), 3);
    EXPECT_EQ((codes{byte, word}), (codes{0xAB, 0x1234}));
    QPb_IO_seek(&io, 1, QM_SEEK_START);
    EXPECT_EQ(QPb_IO_ii_word_read(&io, &word), 2);
    EXPECT_EQ(word, 0x3412);

    int32_t order = -1;
    // The bytes from offset 3 on are 1, 2, 3, 4, so the same four bytes give both numbers.
    for (const auto& [set, read] : {std::pair(QM_LITTLE_ENDIAN, 0x04030201U), std::pair(QM_BIG_ENDIAN, 0x01020304U)}) {
        QPb_IO_byte_order_set(&io, set);
        EXPECT_EQ(QPb_IO_byte_order_get(&io, &order), 1);
        EXPECT_EQ(order, set);
        QPb_IO_seek(&io, 3, QM_SEEK_START);
        EXPECT_EQ(QPb_IO_dword_read(&io, &dword), 4);
        EXPECT_EQ(dword, read);
    }
    QPb_IO_seek(&io, 7, QM_SEEK_START);
    // A single byte is left, and the result is the number of bytes read rather than a plain
    // failure.
    EXPECT_EQ(QPb_IO_mm_word_read(&io, &word), 1);

    QM_error_clear();
    EXPECT_EQ(QPb_IO_byte_order_get(&io, nullptr) + QPb_IO_byte_read(&io, nullptr), 0);
    EXPECT_EQ(errors(), (codes{QM_ERR_POINTER, QM_ERR_POINTER}));
}

TEST(Stream, SwapsConvertOnlyFromBigEndian) {
    // The ii form returns its argument and the mm form reverses the bytes, which is what a
    // little-endian machine needs for data of either order.
    EXPECT_EQ(QPb_ii_word_swap(0x1234), 0x1234);
    EXPECT_EQ(QPb_mm_word_swap(0x1234), 0x3412);
    EXPECT_EQ(QPb_ii_dword_swap(0x01020304), 0x01020304U);
    EXPECT_EQ(QPb_mm_dword_swap(0x01020304), 0x04030201U);
}

TEST(Stream, TheFileNameIsGivenOnlyWhenThereIsOne) {
    QM_IO_descriptor io;
    QPb_IO_inst_lookup(&io);
    const char* name = "kept";
    EXPECT_EQ(QPb_IO_get_file_name(&io, &name), 0);
    // Without a name the caller's pointer is left as it was, so a default set beforehand survives.
    EXPECT_STREQ(name, "kept");

    const char given[] = "page.tif";
    io.file_name = given;
    EXPECT_EQ(QPb_IO_get_file_name(&io, &name), 1);
    // Compares addresses: the caller gets the very pointer stored in the descriptor, not a copy of
    // the text.
    EXPECT_EQ(name, given);

    QM_error_clear();
    EXPECT_EQ(QPb_IO_get_file_name(&io, nullptr), 0);
    EXPECT_EQ(errors(), codes{QM_ERR_POINTER});
}

TEST(Stream, AModulesResolutionReachesWritersWithDenominatorsOfAtLeast1) {
    struct callbacks {
        // Static, because the descriptor takes a plain function pointer. It returns 0 for every
        // code but the resolution and leaves both denominators at 0, which the call must raise to
        // 1.
        static int32_t QM_CALL attribute(void*, int32_t code, void* value) {
            if (code != QM_ATTRIBUTE_RESOLUTION) return 0;
            *static_cast<QM_resolution*>(value) = {300, 0, 150, 0, QM_UNIT_INCH};
            return 1;
        }
    };
    QM_IO_descriptor io;
    QPb_IO_inst_lookup(&io);
    io.attribute_get = callbacks::attribute;
    QM_resolution read{};
    EXPECT_EQ(QPb_IO_attribute_get(&io, QM_ATTRIBUTE_RESOLUTION, &read), 1);
    EXPECT_EQ((std::vector{read.x_numerator, read.x_denominator, read.y_numerator, read.y_denominator}),
              (std::vector{300U, 1U, 150U, 1U}));
}

TEST(Stream, EachTagQuestionAsksForItsOwnKindOfCallback) {
    struct callbacks {
        // The callbacks do nothing, since the questions below depend only on whether one is
        // registered.
        static int32_t QM_CALL set(void*, uint32_t, uint32_t, const void*, uint32_t) { return 0; }
        static int32_t QM_CALL value(void*, uint32_t, uint32_t*, void*, uint32_t) { return 0; }
        static int32_t QM_CALL next(void*, uint32_t*, uint32_t*, const void**, uint32_t*) { return 0; }
    };
    const struct {
        const char* registered;
        std::function<void()> register_it;
        codes exists;  // set, get, user get
    } cases[] = {
        {"none", [] {}, {0, 0, 0}},
        {"load tags", [] { QPb_iQM_load_tag_CB_register(callbacks::set, nullptr); }, {1, 0, 0}},
        {"second load tags", [] { QPb_IO_tag_set_CB_register(callbacks::set, nullptr); }, {1, 0, 0}},
        {"save values", [] { QPb_iQM_save_tag_CB_register(callbacks::value, nullptr, nullptr); }, {0, 1, 0}},
        {"user tags", [] { QPb_iQM_save_tag_CB_register(nullptr, callbacks::next, nullptr); }, {0, 0, 1}},
        {"second user tags", [] { QPb_IO_tag_get_CB_register(callbacks::next, nullptr); }, {0, 0, 1}},
    };
    for (const auto& [registered, register_it, exists] : cases) {
        SCOPED_TRACE(registered);
        // The order is the point here: register, look up, then remove everything. The descriptor
        // must keep the callbacks found at its lookup, and the next case starts with none
        // registered.
        register_it();
        QM_IO_descriptor io;
        QPb_IO_inst_lookup(&io);
        QPb_iQM_load_tag_CB_register(nullptr, nullptr);
        QPb_iQM_save_tag_CB_register(nullptr, nullptr, nullptr);
        QPb_IO_tag_set_CB_register(nullptr, nullptr);
        QPb_IO_tag_get_CB_register(nullptr, nullptr);
        EXPECT_EQ((codes{QPb_IO_tag_set_exists(&io), QPb_IO_tag_get_exists(&io), QPb_IO_tag_user_get_exists(&io)}),
                  exists);
    }
}

TEST(Stream, NumberedTagsGoWithTheirTypeAndSize) {
    struct asked {
        static int32_t QM_CALL value(void* log, uint32_t id, uint32_t* type, void* place, uint32_t size) {
            static_cast<std::vector<codes>*>(log)->push_back(
                {static_cast<int32_t>(id), static_cast<int32_t>(*type), static_cast<int32_t>(size)});
            // A fixed pattern shows how many bytes were filled: a word becomes 0xA5A5 and a dword
            // 0xA5A5A5A5.
            std::memset(place, 0xA5, size);
            return 1;
        }
    };
    QM_IO_descriptor io;
    QPb_IO_inst_lookup(&io);
    uint32_t type = 7;
    uint8_t byte = 0;
    EXPECT_EQ(QPb_IO_tag_get(&io, 9, &type, &byte, 1) + QPb_IO_tag_byte_get(&io, 1, &byte), 0);
    // With no callback to ask, the type is overwritten, so the 7 from before does not linger as if
    // it were an answer.
    EXPECT_EQ(type, QM_TAG_UNTYPED);

    std::vector<codes> log;
    QPb_iQM_save_tag_CB_register(asked::value, nullptr, &log);
    // The descriptor has to be looked up again, as it took its callbacks before this one was
    // registered.
    QPb_IO_inst_lookup(&io);
    uint16_t word = 0;
    uint32_t dword = 0;
    byte_vector buffer(3);
    // The earlier call changed the variable. The general call passes the caller's type on, while
    // the byte, word and dword calls supply their own.
    type = 7;
    EXPECT_EQ(QPb_IO_tag_byte_get(&io, 1, &byte) + QPb_IO_tag_word_get(&io, 2, &word) +
                  QPb_IO_tag_dword_get(&io, 3, &dword) + QPb_IO_tag_get(&io, 9, &type, buffer.data(), 3),
              4);
    EXPECT_EQ(log, (std::vector<codes>{{1, QM_TAG_BYTE, 1}, {2, QM_TAG_SHORT, 2}, {3, QM_TAG_LONG, 4}, {9, 7, 3}}));
    EXPECT_EQ((std::vector<uint32_t>{byte, word, dword}), (std::vector<uint32_t>{0xA5, 0xA5A5, 0xA5A5A5A5}));

    // The log must exist before the lookup, because nothing else here connects the descriptor with
    // it.
    const tag_log reported;
    QPb_IO_inst_lookup(&io);
    QPb_IO_tag_byte_set(&io, 4, "\x11");
    // The two bytes must arrive in the order given, without a swap for byte order.
    QPb_IO_tag_word_set(&io, 5, "\x22\x33");
    ASSERT_EQ(reported.tags.size(), 2U);
    EXPECT_EQ((codes{static_cast<int32_t>(reported.tags[0].type), static_cast<int32_t>(reported.tags[1].type)}),
              (codes{QM_TAG_BYTE, QM_TAG_SHORT}));
    EXPECT_EQ(reported.tags[0].value, byte_vector{0x11});
    EXPECT_EQ(reported.tags[1].value, (byte_vector{0x22, 0x33}));
}

TEST(Stream, AModulesTagCallbacksStandBesideTheApplications) {
    struct second {
        static int32_t QM_CALL set(void* log, uint32_t, uint32_t, const void*, uint32_t) {
            // Returns how many tags the application's log holds, which is 1 only if that log
            // received the tag before this callback ran.
            return static_cast<int32_t>(static_cast<tag_log*>(log)->tags.size());
        }
        static int32_t QM_CALL next(void* left, uint32_t* id, uint32_t*, const void**, uint32_t*) {
            *id = 1;
            // Yields one tag and then ends: the counter is 1 at the first call and 0 from then on.
            return std::exchange(*static_cast<int32_t*>(left), 0);
        }
    };
    tag_log log;
    tag_answers answers;
    answers.user_tags = {{2}};
    int32_t left = 1;
    QPb_IO_tag_set_CB_register(second::set, &log);
    QPb_IO_tag_get_CB_register(second::next, &left);
    QM_IO_descriptor io;
    QPb_IO_inst_lookup(&io);
    // Removed after the lookup, so the tags below can reach these callbacks only through what the
    // descriptor kept.
    QPb_IO_tag_set_CB_register(nullptr, nullptr);
    QPb_IO_tag_get_CB_register(nullptr, nullptr);

    EXPECT_EQ(QPb_IO_tag_set(&io, 5, QM_TAG_ASCII, "a", 1), 1);
    std::vector<uint32_t> ids;
    uint32_t id = 0, type = 0, size = 0;
    for (const void* value = nullptr; QPb_IO_tag_user_get(&io, &id, &type, &value, &size);) ids.push_back(id);
    // The module's own user tag comes first, and when that source is used up the application's tag
    // 2 follows.
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2}));
}

TEST(ModuleBuffer, ReadsAndSeeks) {
    byte_vector memory{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, taken(6);
    QM_IO_descriptor io = on_memory(memory, 10);
    QM_IOb in;
    QM_error_clear();
    ASSERT_OK(QPb_IOb_init(&io, QPb_VF_mem_unique_tag_get(), &in, 4, QM_IOB_READ));
    const auto next = [&] {
        uint8_t value = 0;
        // Folds success and value into one number, with -1 for a read that delivered nothing.
        return QPb_IOb_byte_read(&in, &value) ? value : -1;
    };

    EXPECT_EQ(next(), 0);
    // Six bytes are more than the buffer of 4 holds. The result 1 means success and is not a
    // count.
    EXPECT_EQ(QPb_IOb_read(&in, taken.data(), 6), 1);
    EXPECT_EQ(taken, slice(memory, 1, 6));
    EXPECT_EQ((codes{QPb_IOb_seek(&in, -2, QM_SEEK_CURRENT), next()}), (codes{5, 5}));
    // A seek past the end stops at the last byte, 9, and not behind it, so one more byte can be
    // read before the end.
    EXPECT_EQ((codes{QPb_IOb_seek(&in, 500, QM_SEEK_START), next(), next(), QPb_IOb_tell(&in)}), (codes{9, 9, -1, 10}));
    // Going below the start is not stopped: 10 - 30 gives -20, and the read there fails.
    EXPECT_EQ((codes{QPb_IOb_seek(&in, -30, QM_SEEK_CURRENT), next()}), (codes{-20, -1}));
    // From the end, the offset counts backwards from the last byte: 9 - 7 = 2.
    EXPECT_EQ((codes{QPb_IOb_seek(&in, 7, QM_SEEK_END), next()}), (codes{2, 2}));
    EXPECT_OK(QPb_IOb_done(&in));
    // Finishing moves the stream back to just behind the last byte delivered, although the buffer
    // may have read further.
    EXPECT_EQ(QPb_IO_tell(&io), 3);
}

TEST(ModuleBuffer, WritesWhatFitsItsBuffer) {
    byte_vector memory(6);
    QM_IO_descriptor io = on_memory(memory, 0);
    QM_IOb out;
    QM_error_clear();
    ASSERT_OK(QPb_IOb_init(&io, QPb_VF_mem_unique_tag_get(), &out, 4, QM_IOB_WRITE));
    // The 5 bytes exceed the buffer of 4 and are refused whole, so none of them reaches the
    // output. "abc" and "de" together also exceed it, but each fits by itself and is accepted.
    EXPECT_EQ((codes{QPb_IOb_write(&out, "abc", 3), QPb_IOb_write(&out, "12345", 5), QPb_IOb_write(&out, "de", 2),
                     QPb_IOb_byte_write(&out, 'f'), QPb_IOb_tell(&out)}),
              (codes{1, 0, 1, 1, 6}));
    // The seek on a writing buffer shows up as an error when the buffer is finished, yet the
    // accepted bytes are still written.
    QPb_IOb_seek(&out, 0, QM_SEEK_START);
    EXPECT_ERROR(QPb_IOb_done(&out), QM_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(memory, bytes_of("abcdef"));
}

}  // namespace
}  // namespace qm::test
