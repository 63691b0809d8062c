#include <cstdlib>
#include <vector>

#include "core/frame.hpp"
#include "support/checks.hpp"

namespace {

bool heap_is_exhausted = false;

}  // namespace

// This program holds the library's code, so it can take the runtime's heap away from it.
[[gnu::noinline]] void* operator new(size_t size) {
    void* block = heap_is_exhausted ? nullptr : std::malloc(size + 1);
    return block ? block : throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(size_t size, const std::nothrow_t& /*tag*/) noexcept {
    return std::malloc(size + 1);
}
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, size_t /*size*/) noexcept { std::free(block); }

namespace qm::test {
namespace {

TEST(ErrorStack, RunningOutOfHeapIsStillAFailure) {
    heap_is_exhausted = true;
    std::vector<int> work;
    const int32_t first_count = framed([&] { work.resize(100); });
    for (int32_t i = 0; i < 1000; ++i) fail(QM_ERR_FAILURE).ignore();
    const error_mark mark;
    const int32_t last_code = fail(QM_ERR_FAILURE).code();
    heap_is_exhausted = false;

    EXPECT_EQ(first_count, 1);
    EXPECT_EQ(errors().at(0), QM_ERR_NO_MEMORY);
    EXPECT_EQ(last_code, QM_ERR_NO_MEMORY);
    EXPECT_EQ(QM_error_check(), 1002);
    EXPECT_EQ(mark.status().code(), QM_ERR_NO_MEMORY);
}

TEST(ErrorMark, TellsNewErrorsFromOldOnesAcrossAClear) {
    fail(-1).ignore();
    const error_mark mark;
    warn(-2);
    EXPECT_TRUE(mark.status().ok());

    QM_error_clear();
    fail(-3).ignore();
    fail(-4).ignore();
    EXPECT_EQ(mark.status().code(), -3);
}

TEST(ErrorMark, DropsOnlyTheRecordsSinceItAlsoAcrossAClear) {
    QM_error_clear();
    fail(-1).ignore();
    const error_mark mark;
    fail(-2).ignore();
    warn(-3);
    mark.drop();
    EXPECT_EQ(errors(), codes{-1});
    EXPECT_EQ(warnings(), codes{});
    EXPECT_EQ(QM_error_check(), 1);

    QM_error_clear();
    fail(-4).ignore();
    warn(-5);
    mark.drop();
    EXPECT_EQ(QM_err_count_get() + QM_error_check(), 0);
}

}  // namespace
}  // namespace qm::test
