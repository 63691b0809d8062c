// Callbacks that watch the library, or get in its way. Each is registered for as long as it lives.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "quillmark/module.h"

namespace qm::test {

/// An allocator for the library's large blocks (above 1,024 bytes). Blocks may outlive it.
class counting_allocator {
public:
    /// Refuses the call with this number, counted from 1; with 0, none.
    explicit counting_allocator(int32_t failing_call = 0);
    ~counting_allocator();
    counting_allocator(const counting_allocator&) = delete;
    counting_allocator& operator=(const counting_allocator&) = delete;

    int32_t calls() const;
    bool has_refused() const;

    /// The most bytes that its blocks held at once.
    size_t peak_bytes() const;

    /// Frees one of its blocks that the library gave away.
    static void QM_CALL release(void* address);
};

/// Runs `call` with its first large allocation refused, then its second, and so on until it needs no more. Each refusal
/// must make it fail, and `after_failure` can check that nothing was lost; the last run must succeed.
void for_each_allocation_failure(
    const std::function<int32_t()>& call, const std::function<void()>& after_failure = [] {});

/// Records the progress calls.
class progress_log {
public:
    using call = std::pair<int32_t, int32_t>;  ///< step and step count

    /// Answers "stop" to the call with this number, counted from 1; with 0, to none.
    explicit progress_log(size_t stopping_call = 0);
    ~progress_log();
    progress_log(const progress_log&) = delete;
    progress_log& operator=(const progress_log&) = delete;

    std::vector<call> calls;

private:
    size_t stopping_call_;
};

/// Records what the image-changed hook is told.
class change_log {
public:
    using change = std::pair<int32_t, intptr_t>;  ///< QM_CHANGE_ and value

    change_log();
    ~change_log();
    change_log(const change_log&) = delete;
    change_log& operator=(const change_log&) = delete;

    std::vector<change> changes;
};

/// Sets a hook until the end of the test. `function` must be QM_CALL.
template <class Function>
void set_hook(uint32_t index, Function* function) {
    QPb_settings_hook_func_set(index, reinterpret_cast<QM_function>(reinterpret_cast<void (*)()>(function)));
}

}  // namespace qm::test
