// The stream, the tags and the buffer as a module sees them.
#include "support/formats.hpp"

namespace qm::test {
namespace {

QM_IO_descriptor on_memory(byte_vector& memory, uint32_t used) {
    QM_IO_descriptor io;
    QPb_IO_inst_lookup(&io);
    QPb_IO_mem_IO_set(&io, memory.data(), static_cast<uint32_t>(memory.size()), used);
    return io;
}

TEST(stream, memory_clips_silently_and_ends_at_its_high_water_mark) {
    byte_vector memory(100), data(60, 7);
    QM_IO_descriptor io = on_memory(memory, 0);
    EXPECT_EQ(QPb_IO_write(&io, data.data(), 10), 10);
    EXPECT_EQ(
        (codes{QPb_IO_seek(&io, 0, QM_SEEK_END), QPb_IO_seek(&io, 101, QM_SEEK_START),
               QPb_IO_seek(&io, -11, QM_SEEK_CURRENT), QPb_IO_seek(&io, 0, 3), QPb_IO_seek(&io, 60, QM_SEEK_START)}),
        (codes{10, -1, -1, -1, 60}));
    EXPECT_EQ(QPb_IO_mem_file_size_get(&io), 60U);
    EXPECT_EQ(QPb_IO_write(&io, data.data(), 60), 40);
    EXPECT_EQ(QPb_IO_read(&io, data.data(), 1), 0);

    io.counts_only = 1;
    EXPECT_EQ(QPb_IO_mem_IO_set(&io, nullptr, 0, 0), 0);
    EXPECT_EQ(QPb_IO_write(&io, data.data(), 60), 60);
    QPb_IO_seek(&io, 0, QM_SEEK_START);
    EXPECT_EQ(QPb_IO_read(&io, data.data(), 1), 0);
    EXPECT_EQ(QPb_IO_mem_file_size_get(&io), 60U);
}

TEST(stream, a_short_write_to_a_file_is_an_error) {
    QM_error_clear();
    byte_vector none;
    QM_IO_descriptor io = on_memory(none, 0);
    EXPECT_EQ(QPb_IO_write(&io, "abc", 3), 0);
    EXPECT_EQ(errors(), codes{QM_ERR_FILE_WRITE});
}

TEST(stream, numbers_follow_the_byte_order) {
    byte_vector memory(8);
    QM_IO_descriptor io = on_memory(memory, 0);
    uint16_t word = 0x1234;
    uint32_t dword = 0x01020304;
    EXPECT_EQ(QPb_IO_byte_order_set(&io, QM_BIG_ENDIAN), 1);
    EXPECT_EQ(QPb_IO_byte_order_set(&io, 2), 0);
    QPb_IO_word_write(&io, &word);
    QPb_IO_ii_word_write(&io, &word);
    QPb_IO_dword_write(&io, &dword);
    EXPECT_EQ(memory, (byte_vector{0x12, 0x34, 0x34, 0x12, 1, 2, 3, 4}));

    QPb_IO_seek(&io, 2, QM_SEEK_START);
    EXPECT_EQ(QPb_IO_word_read(&io, &word) + QPb_IO_ii_dword_read(&io, &dword), 6);
    EXPECT_EQ(word, 0x3412);
    EXPECT_EQ(dword, 0x04030201U);
}

TEST(stream, a_modules_tag_callbacks_stand_beside_the_applications) {
    struct second {
        static int32_t QM_CALL set(void* log, uint32_t, uint32_t, const void*, uint32_t) {
            return static_cast<int32_t>(static_cast<tag_log*>(log)->tags.size());
        }
        static int32_t QM_CALL next(void* left, uint32_t* id, uint32_t*, const void**, uint32_t*) {
            *id = 1;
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
    QPb_IO_tag_set_CB_register(nullptr, nullptr);
    QPb_IO_tag_get_CB_register(nullptr, nullptr);

    EXPECT_EQ(QPb_IO_tag_set(&io, 5, QM_TAG_ASCII, "a", 1), 1);
    std::vector<uint32_t> ids;
    uint32_t id = 0, type = 0, size = 0;
    for (const void* value = nullptr; QPb_IO_tag_user_get(&io, &id, &type, &value, &size);) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2}));
}

TEST(module_buffer, reads_and_seeks) {
    byte_vector memory{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, taken(6);
    QM_IO_descriptor io = on_memory(memory, 10);
    QM_IOb in;
    QM_error_clear();
    ASSERT_OK(QPb_IOb_init(&io, QPb_VF_mem_unique_tag_get(), &in, 4, QM_IOB_READ));
    const auto next = [&] {
        uint8_t value = 0;
        return QPb_IOb_byte_read(&in, &value) ? value : -1;
    };

    EXPECT_EQ(next(), 0);
    EXPECT_EQ(QPb_IOb_read(&in, taken.data(), 6), 1);
    EXPECT_EQ(taken, slice(memory, 1, 6));
    EXPECT_EQ((codes{QPb_IOb_seek(&in, -2, QM_SEEK_CURRENT), next()}), (codes{5, 5}));
    EXPECT_EQ((codes{QPb_IOb_seek(&in, 500, QM_SEEK_START), next(), next(), QPb_IOb_tell(&in)}), (codes{9, 9, -1, 10}));
    EXPECT_EQ((codes{QPb_IOb_seek(&in, -30, QM_SEEK_CURRENT), next()}), (codes{-20, -1}));
    EXPECT_EQ((codes{QPb_IOb_seek(&in, 7, QM_SEEK_END), next()}), (codes{2, 2}));
    EXPECT_OK(QPb_IOb_done(&in));
    EXPECT_EQ(QPb_IO_tell(&io), 3);
}

TEST(module_buffer, writes_what_fits_its_buffer) {
    byte_vector memory(6);
    QM_IO_descriptor io = on_memory(memory, 0);
    QM_IOb out;
    QM_error_clear();
    ASSERT_OK(QPb_IOb_init(&io, QPb_VF_mem_unique_tag_get(), &out, 4, QM_IOB_WRITE));
    EXPECT_EQ((codes{QPb_IOb_write(&out, "abc", 3), QPb_IOb_write(&out, "12345", 5), QPb_IOb_write(&out, "de", 2),
                     QPb_IOb_byte_write(&out, 'f'), QPb_IOb_tell(&out)}),
              (codes{1, 0, 1, 1, 6}));
    QPb_IOb_seek(&out, 0, QM_SEEK_START);
    EXPECT_ERROR(QPb_IOb_done(&out), QM_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(memory, bytes_of("abcdef"));
}

}  // namespace
}  // namespace qm::test
