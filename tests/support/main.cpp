// Runs the tests. After each one it puts the settings back and fails the test if tagged memory was leaked.
#include <gtest/gtest.h>

#include "quillmark/module.h"

#if defined(_WIN32) && !defined(_WIN64)
#include <windows.h>

namespace {

// The 32-bit tests run under an emulator in which a process fails at random once it has a second thread. The one thread
// that a test program would start through its own imports is GoogleTest's: it waits for each thread that keeps a value
// of its own (a trace, a skip, a failure) to end, so as to free the value. Test threads end only with the process, so
// such a watcher has nothing to do: it gets the current thread's pseudo-handle, on which GoogleTest's calls do nothing.
// Threads started through the C runtime, as std::thread starts them, are not affected.
HANDLE WINAPI unstarted_thread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD id) {
    if (id) *id = 0;
    return GetCurrentThread();
}

}  // namespace

extern "C" {
// The import that GoogleTest calls, found here before the system's import library is searched.
decltype(&CreateThread) imported_create_thread __asm__("__imp__CreateThread@24") = unstarted_thread;
}
#endif

namespace {

void restore_settings() {
    QM_err_callback_set(nullptr, nullptr, nullptr);
    QPb_error_clear_on_set(1);
    QPb_warning_clear_on_set(1);
    QM_status_bar_CB_register(nullptr, nullptr);
    QM_mem_CB_register(nullptr, nullptr, nullptr);
    QM_DIB_resolution_units_set(QM_UNIT_METER);
    QM_file_IO_register(nullptr, nullptr, nullptr);
    QM_load_tag_CB_register(nullptr, nullptr);
    QM_save_tag_CB_register(nullptr, nullptr, nullptr);
    QPb_IO_tag_set_CB_register(nullptr, nullptr);
    QPb_IO_tag_get_CB_register(nullptr, nullptr);
    QM_load_rect_set(0, 0, 0, 0);
    QM_load_size_set(0, 0);
    QM_load_color_reduction_set(QM_LOAD_COLORS_UNCHANGED);
    QM_util_MMX_usage_set(1);
    QM_util_CutHeight_set(0);
    QM_color_space_level_set(QM_COLOR_SPACE_CMYK, QM_COLOR_LEVEL_STORED);
    for (uint32_t hook = 0; hook < QM_HOOK_COUNT; ++hook) QPb_settings_hook_func_set(hook, nullptr);
}

class test_isolation : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& /*test*/) override { first_tag_ = QPb_VF_mem_unique_tag_get(); }

    void OnTestEnd(const testing::TestInfo& /*test*/) override {
        restore_settings();

        // Tags are counted up, so every block that the test caused lies in this range.
        const uint32_t end = QPb_VF_mem_unique_tag_get();
        int32_t leaks = 0;
        for (uint32_t tag = first_tag_; tag != end; ++tag) leaks += QPb_VF_mem_free_all(tag) > 0;
        EXPECT_EQ(leaks, 0) << "memory tags still held blocks after the test";
    }

    uint32_t first_tag_ = 0;
};

}  // namespace

// The library must survive an allocation that fails, so the sanitizer must let one fail.
extern "C" QM_VISIBLE const char* __asan_default_options() {  // NOLINT(bugprone-reserved-identifier)
    return "allocator_may_return_null=1";
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new test_isolation);
    return RUN_ALL_TESTS();
}
