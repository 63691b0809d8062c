/*
 * Exercises a container of page images through its C functions: setting, deleting and resizing
 * slots, wrong arguments, callbacks and threads. Each test starts with five filled slots and one
 * registered callback, record(), which appends the event to `log` and then runs `reaction`. The
 * tests compare what slots() reads back with what taken_events() drains, so a check sees just the
 * events since the last drain. `page` keeps the raw handles, which lets a test ask whether an
 * image still exists after its slot is gone.
 */
#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

#include "quillmark/multipage.h"
#include "support/checks.hpp"
#include "support/images.hpp"

namespace qm::test {
namespace {

using event = std::array<int32_t, 3>;
using events = std::vector<event>;
using handles = std::vector<HQUIL>;

// Gives up ownership with release(), because the slot that receives the handle takes the image
// over.
HQUIL new_page() { return noise_image(4, 4, 8).release(); }

/// Five pages, and a callback that records the events and then runs `reaction`.
class MultiPage : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_OK(QM_mpi_create(&pages, 5));
        for (int32_t slot = 0; slot < 5; ++slot) ASSERT_OK(QM_mpi_page_set(pages, slot, page[slot] = new_page()));
        // Registered after the slots are filled, so the log opens with the registration event and
        // not with five slot events.
        ASSERT_OK(QM_mpi_CB_set(pages, this, record, nullptr));
        ASSERT_EQ(taken_events(), (events{{QM_MPI_REGISTERED, 0, 0}}));
    }

    void TearDown() override {
        // Deleting the container sends events, and a reaction may refer to locals of a test body
        // that has already ended; it has to go first.
        reaction = {};
        QM_mpi_delete(pages);
    }

    static void QM_CALL record(uint32_t, void* user, int32_t kind, int32_t first, int32_t count) {
        auto& self = *static_cast<MultiPage*>(user);
        self.log.push_back({kind, first, count});
        if (self.reaction) self.reaction();
    }

    events taken_events() { return std::exchange(log, {}); }

    handles slots() const {
        int32_t count = -1;
        QM_mpi_page_count_get(pages, &count);
        handles result(count);
        for (int32_t slot = 0; slot < count; ++slot) QM_mpi_page_get(pages, slot, &result[slot]);
        return result;
    }

    HQUIL_MPI pages = nullptr;
    std::array<HQUIL, 5> page{};
    events log;
    std::function<void()> reaction;
};

TEST_F(MultiPage, ShrinkingHandsImagesBackButZeroDeletesThem) {
    // These three images come back to the test: slot 0 is overwritten with null, and shrinking to
    // 3 drops slots 3 and 4. The wrappers own them from here on.
    const image displaced(page[0]), fourth(page[3]), fifth(page[4]);
    EXPECT_OK(QM_mpi_page_set(pages, 0, nullptr));
    EXPECT_OK(QM_mpi_page_count_set(pages, 3));
    // Setting the count that is already there sends no event. The next two calls report 500 - 3 =
    // 497 slots added from 3, then 500 - 5 = 495 removed from 5.
    EXPECT_OK(QM_mpi_page_count_set(pages, 3));
    EXPECT_OK(QM_mpi_page_count_set(pages, 500));
    EXPECT_OK(QM_mpi_page_count_set(pages, 5));
    EXPECT_EQ(slots(), (handles{nullptr, page[1], page[2], nullptr, nullptr}));

    EXPECT_OK(QM_mpi_page_count_set(pages, 0));
    EXPECT_FALSE(QM_image_is_valid(page[1]) || QM_image_is_valid(page[2]));
    EXPECT_TRUE(QM_image_is_valid(displaced) && QM_image_is_valid(fourth) && QM_image_is_valid(fifth));
    EXPECT_EQ(taken_events(), (events{{QM_MPI_SLOTS_SET, 0, 1},
                                      {QM_MPI_SLOTS_REMOVED, 3, 2},
                                      {QM_MPI_SLOTS_ADDED, 3, 497},
                                      {QM_MPI_SLOTS_REMOVED, 5, 495},
                                      {QM_MPI_SLOTS_REMOVED, 0, 5}}));
}

TEST_F(MultiPage, DeletingSlotsClosesTheGapAndWarnsBeyondTheEnd) {
    // A first slot past the end, a negative one and a negative count each succeed with a warning
    // and send no event.
    for (const auto& [first, count] : {std::pair{5, 1}, {-1, 2}, {1, -1}}) {
        EXPECT_OK(QM_mpi_page_delete(pages, first, count));
        EXPECT_EQ(warnings(), codes{QM_WARN_PAGE_NUMBER});
    }
    // Only slots 3 and 4 exist of the ten asked for, so the event says two. The warning carries 3
    // + 10 - 1 = 12, the last slot asked for, and the count of 5.
    EXPECT_OK(QM_mpi_page_delete(pages, 3, 10));
    EXPECT_EQ(stack_records().at(0).first, 12);
    EXPECT_EQ(stack_records().at(0).second, 5);
    EXPECT_EQ(stack_records().at(0).info, "Page number is out of range");
    EXPECT_OK(QM_mpi_page_delete(pages, 0, 1));

    EXPECT_EQ(slots(), (handles{page[1], page[2]}));
    EXPECT_FALSE(QM_image_is_valid(page[0]) || QM_image_is_valid(page[3]) || QM_image_is_valid(page[4]));
    EXPECT_EQ(taken_events(), (events{{QM_MPI_SLOTS_REMOVED, 3, 2}, {QM_MPI_SLOTS_REMOVED, 0, 1}}));
}

TEST_F(MultiPage, FailuresChangeNothing) {
    const handles before = slots();
    for (const int32_t slot : {5, -1}) {
        // Starts out non-null, so that the check below proves the failing call cleared it.
        HQUIL found = page[0];
        EXPECT_EQ(QM_mpi_page_get(pages, slot, &found), QM_ERR_MPI_PAGE);
        EXPECT_EQ(found, nullptr);
        EXPECT_EQ(QM_mpi_page_set(pages, slot, page[0]), QM_ERR_MPI_PAGE);
        // The event goes out even though the set fails, and it carries the bad slot number
        // unchanged.
        EXPECT_EQ(taken_events(), (events{{QM_MPI_SLOTS_SET, slot, 1}}));
        EXPECT_EQ(QM_mpi_page_is_valid(pages, slot), 0);
    }
    for (const int32_t count : {-1, INT32_MAX}) EXPECT_EQ(QM_mpi_page_count_set(pages, count), QM_ERR_NO_MEMORY);
    EXPECT_EQ(slots(), before);
    EXPECT_EQ(taken_events(), events{});

    const auto stranger = reinterpret_cast<HQUIL_MPI>(page[0]);
    EXPECT_EQ(QM_mpi_is_valid(stranger), 0);
    EXPECT_EQ(QM_mpi_page_count_set(stranger, 1), QM_ERR_MPI_HANDLE);
    EXPECT_EQ(QM_mpi_delete(nullptr), QM_ERR_MPI_HANDLE);
    EXPECT_EQ(QM_mpi_create(nullptr, 1), QM_ERR_POINTER);
}

TEST_F(MultiPage, DeleteSurvivesStaleAndRepeatedImages) {
    QM_image_delete(page[0]);
    EXPECT_EQ(QM_mpi_page_is_valid(pages, 0), 0);
    EXPECT_EQ(QM_mpi_page_is_valid(pages, 1), 1);
    // Slot 2 loses its image behind the container's back and then gets the one that slot 1 holds
    // too, so deletion meets a stale handle in slot 0 and page[1] twice.
    QM_image_delete(page[2]);
    EXPECT_OK(QM_mpi_page_set(pages, 2, page[1]));
    taken_events();

    EXPECT_OK(QM_mpi_delete(pages));
    EXPECT_EQ(log, (events{{QM_MPI_FILE_CLOSING, 0, 0}, {QM_MPI_FILE_CLOSING, 0, 0}, {QM_MPI_DELETING, 0, 0}}));
    EXPECT_EQ(QM_mpi_is_valid(pages), 0);
    EXPECT_FALSE(QM_image_is_valid(page[1]));
}

TEST_F(MultiPage, CallbacksTakeTheSmallestFreeId) {
    uint32_t id = 0;
    // A null function still takes an id, the smallest after the fixture's 0. Resetting 0 then
    // silences the log, and the next registration gets 0 again.
    EXPECT_OK(QM_mpi_CB_set(pages, &id, nullptr, &id));
    EXPECT_EQ(id, 1U);
    EXPECT_OK(QM_mpi_CB_reset(pages, 0));
    EXPECT_OK(QM_mpi_page_count_set(pages, 6));
    EXPECT_EQ(taken_events(), events{});
    EXPECT_OK(QM_mpi_CB_set(pages, this, record, &id));
    EXPECT_EQ(id, 0U);

    void* user = nullptr;
    QM_mpi_callback function = nullptr;
    EXPECT_OK(QM_mpi_CB_get(pages, 0, &user, &function));
    EXPECT_OK(QM_mpi_CB_reset_all(pages));
    // Succeeds for an id that is no longer registered but leaves both outputs alone: they still
    // hold what the call for id 0 wrote.
    EXPECT_OK(QM_mpi_CB_get(pages, 1, &user, &function));
    EXPECT_EQ(user, this);
    EXPECT_EQ(function, record);
}

TEST_F(MultiPage, ACallbackMayDeleteTheImage) {
    codes results;
    reaction = [&] { results.push_back(QM_mpi_delete(pages)); };
    QM_mpi_page_delete(pages, 0, 1);
    // Results are pushed as calls return, inner ones first. The delete sends three events, and the
    // nested delete in each finds the handle already invalid; the outer one finishes last, with
    // success.
    EXPECT_EQ(results, (codes{QM_ERR_MPI_HANDLE, QM_ERR_MPI_HANDLE, QM_ERR_MPI_HANDLE, QM_SUCCESS}));
    EXPECT_EQ(QM_mpi_is_valid(pages), 0);
}

// The emulator that runs the 32-bit tests crashes in any program with threads.
#if UINTPTR_MAX > UINT32_MAX
// The callback makes images while the other threads wait for the lock, and they all push and clear errors.
TEST_F(MultiPage, ThreadsTakeTurns) {
    constexpr int32_t thread_count = 4, rounds = 200;
    reaction = [] { noise_image(2, 2, 1); };
    std::atomic<int32_t> surprises = 0;
    std::vector<std::thread> threads;
    threads.reserve(thread_count);
    for (int32_t slot = 0; slot < thread_count; ++slot) {
        threads.emplace_back([&, slot] {
            for (int32_t round = 0; round < rounds; ++round) {
                // Takes over the page that the slot holds and deletes it at the end of the round,
                // after the set has replaced it. Each thread touches only its own slot and its own
                // element of `page`.
                image previous;
                surprises += QM_mpi_page_get(pages, slot, previous.out()) != 0;
                surprises += QM_mpi_page_set(pages, slot, page[slot] = new_page()) != 0;
                // Stays at 5 or more, up to 5 + 199 * 3 = 602, so no thread's resize can drop a
                // slot that another one is using.
                surprises += QM_mpi_page_count_set(pages, 5 + round * slot) != 0;
                surprises += QM_mpi_page_set(pages, -1, nullptr) != QM_ERR_MPI_PAGE;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(surprises, 0);
    EXPECT_OK(QM_mpi_page_count_set(pages, 5));
    EXPECT_EQ(slots(), handles(page.begin(), page.end()));
    // record() appends without a lock of its own, so the total holds only if callbacks run one at
    // a time. Each round logs two sets, the good one and the failing one at -1: 2 * 4 * 200 =
    // 1600.
    EXPECT_EQ(std::ranges::count(log, QM_MPI_SLOTS_SET, [](const event& e) { return e[0]; }),
              2 * thread_count * rounds);
}
#endif

}  // namespace
}  // namespace qm::test
