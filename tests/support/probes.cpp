/*
 * Registers callbacks that count, refuse or record what the library does, and takes them away
 * again in the destructors. The memory and image-change callbacks receive no user pointer, so they
 * work on state shared by the whole file, and only one object of each kind can be in use at a
 * time. The progress callback gets its log as the user pointer.
 */
#include "support/probes.hpp"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "support/checks.hpp"

namespace qm::test {
namespace {

struct allocator_state {
    int32_t failing_call = 0;
    int32_t calls = 0;
    size_t live_bytes = 0;
    size_t peak_bytes = 0;
    std::map<void*, size_t> sizes;  // of the blocks since the allocator was last registered
} allocator;

// A block from before the last registration is not in the map and changes no count.
void forget(void* address) {
    if (const auto node = allocator.sizes.extract(address)) allocator.live_bytes -= node.mapped();
}

void* QM_CALL reallocate(void* address, uint32_t size) {
    // A refusal comes before anything is touched, so the old block stays valid and counted, as
    // after a failed realloc.
    if (++allocator.calls == allocator.failing_call) return nullptr;
    // The old size is taken off before the new one is added: growing 2,000 bytes to 3,000 gives a
    // peak of 3,000, not 5,000.
    forget(address);
    void* block = std::realloc(address, size);
    if (!block) return nullptr;
    allocator.sizes[block] = size;
    allocator.live_bytes += size;
    allocator.peak_bytes = std::max(allocator.peak_bytes, allocator.live_bytes);
    return block;
}

void* QM_CALL allocate(uint32_t size) { return reallocate(nullptr, size); }

change_log* current_change_log = nullptr;

int32_t QM_CALL record_change(HQUIL /*image*/, int32_t change, intptr_t value) {
    current_change_log->changes.emplace_back(change, value);
    return 0;
}

}  // namespace

// Assigning a fresh state clears the counts and the sizes left by an earlier allocator.
counting_allocator::counting_allocator(int32_t failing_call) {
    allocator = {.failing_call = failing_call};
    keeping_errors([] { QM_mem_CB_register(allocate, reallocate, release); });
}

counting_allocator::~counting_allocator() {
    allocator.failing_call = 0;
    keeping_errors([] { QM_mem_CB_register(nullptr, nullptr, nullptr); });
}

int32_t counting_allocator::calls() const { return allocator.calls; }

// Stays true for calls after the refused one, as the count only grows.
bool counting_allocator::has_refused() const {
    return allocator.failing_call > 0 && allocator.calls >= allocator.failing_call;
}

size_t counting_allocator::peak_bytes() const { return allocator.peak_bytes; }

void QM_CALL counting_allocator::release(void* address) {
    forget(address);
    std::free(address);
}

void for_each_allocation_failure(const std::function<int32_t()>& call, const std::function<void()>& after_failure) {
    // A call that makes three allocations is refused in rounds 1 to 3. In round 4 the count stops
    // at 3, nothing is refused, and the loop ends.
    for (int32_t failing_call = 1;; ++failing_call) {
        SCOPED_TRACE(testing::Message() << "allocation " << failing_call << " refused");
        {
            const counting_allocator refusing(failing_call);
            const int32_t result = call();
            if (!refusing.has_refused()) {
                EXPECT_OK(result);
                EXPECT_GT(failing_call, 1) << "the call makes no large allocation";
                return;
            }
            ASSERT_NE(result, 0);
        }
        // The refusing allocator is gone by now, so the check's own allocations are neither
        // counted nor refused.
        after_failure();
    }
}

progress_log::progress_log(size_t stopping_call) : stopping_call_(stopping_call) {
    // Being local to the constructor, the struct may reach the private stopping_call_.
    struct callback {
        static int32_t QM_CALL record(void* user, int32_t step, int32_t step_count) {
            auto* log = static_cast<progress_log*>(user);
            log->calls.emplace_back(step, step_count);
            // The size after appending is the number of this call, so it is never 0. The result 0
            // asks the library to stop.
            return log->calls.size() != log->stopping_call_;
        }
    };
    keeping_errors([this] { QM_status_bar_CB_register(callback::record, this); });
}

progress_log::~progress_log() {
    keeping_errors([] { QM_status_bar_CB_register(nullptr, nullptr); });
}

change_log::change_log() {
    // Must be set before the hook, which writes through this pointer.
    current_change_log = this;
    set_hook(QM_HOOK_IMAGE_CHANGED, record_change);
}

change_log::~change_log() { QPb_settings_hook_func_set(QM_HOOK_IMAGE_CHANGED, nullptr); }

}  // namespace qm::test
