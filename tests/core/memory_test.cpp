#include <cstring>

#include "support/checks.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

TEST(Memory, OnlyLargeBlocksGoToTheCallersAllocator) {
    const counting_allocator allocator;
    const uint32_t tag = QPb_VF_mem_unique_tag_get();
    EXPECT_NE(tag & (1U << 28), 0U);

    void* small = QPb_VF_mem_alloc(tag, 1024);
    std::memcpy(small, "kept", 5);
    small = QPb_VF_mem_realloc(tag, small, 65535);
    EXPECT_EQ(allocator.calls(), 0);

    small = QPb_VF_mem_realloc(tag, small, 65536);
    EXPECT_EQ(allocator.calls(), 1);
    EXPECT_STREQ(static_cast<char*>(small), "kept");

    QPb_VF_mem_alloc(tag, 1025);
    EXPECT_EQ(allocator.calls(), 2);
    EXPECT_EQ(QPb_VF_mem_free_all(tag), 2);
    EXPECT_EQ(QPb_VF_mem_free_all(tag), -1);
}

TEST(Memory, ABlockStaysWithTheAllocatorThatMadeIt) {
    const uint32_t tag = QPb_VF_mem_unique_tag_get();
    void* built_in = QPb_VF_mem_alloc(tag, 5000);
    std::memcpy(built_in, "kept", 5);

    const counting_allocator allocator;
    built_in = QPb_VF_mem_realloc(tag, built_in, 900000);
    EXPECT_STREQ(static_cast<char*>(built_in), "kept");
    EXPECT_EQ(allocator.calls(), 0);

    void* callers = QPb_VF_mem_alloc(tag, 5000);
    QM_mem_CB_register(nullptr, nullptr, nullptr);
    callers = QPb_VF_mem_realloc(tag, callers, 6000);
    EXPECT_EQ(allocator.calls(), 2);
    EXPECT_EQ(QPb_VF_mem_free(tag, callers), nullptr);
    EXPECT_EQ(QPb_VF_mem_free(tag, built_in), nullptr);
}

TEST(Memory, FailuresChangeNothing) {
    const uint32_t tag = QPb_VF_mem_unique_tag_get();
    const counting_allocator refusing_second(2);
    void* block = QPb_VF_mem_alloc(tag, 2000);
    EXPECT_EQ(QPb_VF_mem_realloc(tag, block, 3000), nullptr);
    EXPECT_EQ(QPb_VF_mem_realloc(tag + 1, block, 3000), nullptr);
    EXPECT_EQ(QPb_VF_mem_alloc(tag, 0xFFFFFFFF), nullptr);
    EXPECT_EQ(QPb_VF_mem_free(tag + 1, block), block);
    EXPECT_EQ(QPb_VF_mem_free(tag, nullptr), nullptr);
    EXPECT_EQ(QPb_VF_mem_free(tag, block), nullptr);
    EXPECT_EQ(QPb_VF_mem_free(tag, block), block);
    EXPECT_EQ(QM_err_count_get(), 0);
}

TEST(Memory, ATagInUseIsNotGivenOutAgain) {
    const uint32_t upcoming = QPb_VF_mem_unique_tag_get() + 1;
    QPb_VF_mem_alloc(upcoming, 1);
    EXPECT_EQ(QPb_VF_mem_unique_tag_get(), upcoming + 1);
    EXPECT_EQ(QPb_VF_mem_free_all(upcoming), 1);
}

TEST(Slots, HoldOneValuePerKey) {
    int first = 0, second = 0;
    void* found = &second;
    EXPECT_EQ(QPb_VF_inst_data_lookup(77, &found), QM_SLOT_ABSENT);
    EXPECT_EQ(found, &second);

    EXPECT_EQ(QPb_VF_inst_data_insert(77, &first), 0);
    EXPECT_EQ(QPb_VF_inst_data_insert(77, &second), QM_SLOT_PRESENT);
    EXPECT_EQ(QPb_VF_inst_data_lookup(0, &found), QM_SLOT_ABSENT);
    EXPECT_EQ(QPb_VF_inst_data_remove(0), QM_SLOT_ABSENT);
    EXPECT_EQ(QPb_VF_inst_data_lookup(77, &found), 0);
    EXPECT_EQ(found, &first);
    EXPECT_EQ(QPb_VF_inst_data_remove(77), 0);
    EXPECT_EQ(QPb_VF_inst_data_remove(77), QM_SLOT_ABSENT);

    for (const uint32_t own_key : {827, 835, 837, 872, 920})
        EXPECT_EQ(QPb_VF_inst_data_insert(own_key, &first), QM_SLOT_PRESENT);
}

}  // namespace
}  // namespace qm::test
