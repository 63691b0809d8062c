/*
 * Sets the library's global options and callbacks through its C interface and reads them back,
 * mostly through a getter that fills output pointers. Refusals take different shapes: some calls
 * return an error code, some ignore the value and still answer OK, and the hook calls hand back
 * the refused number. Codes also gather in a list that errors() reads, so a test makes its failing
 * calls first and compares the list afterwards.
 */
#include "support/checks.hpp"

namespace qm::test {
namespace {

TEST(Settings, BadValuesAreIgnoredOrRefused) {
    int32_t level = 0;
    EXPECT_OK(QM_color_space_level_set(QM_COLOR_SPACE_CMYK, 1));
    // A level of 3 answers OK but is not stored, so the read below still finds the 1 set just
    // before.
    EXPECT_OK(QM_color_space_level_set(QM_COLOR_SPACE_CMYK, 3));
    EXPECT_OK(QM_color_space_level_get(QM_COLOR_SPACE_CMYK, &level));
    EXPECT_EQ(level, 1);

    EXPECT_EQ(QM_util_MMX_usage_get(nullptr), QM_ERR_POINTER);
    EXPECT_EQ(QM_util_CutHeight_get(nullptr), QM_ERR_POINTER);
    // Both getters return the code, yet one entry is expected in the list, so a returned code does
    // not imply a recorded one.
    EXPECT_EQ(errors(), codes{QM_ERR_POINTER});
    // Unlike the two getters above, this one takes a null output without complaint.
    EXPECT_OK(QM_DIB_resolution_units_get(nullptr));
    EXPECT_EQ(QPb_settings_hook_func_set(QM_HOOK_COUNT, nullptr), QM_HOOK_COUNT);
}

TEST(Settings, ModulesReadBackWhatTheApplicationRegistered) {
    struct callbacks {
        static int32_t QM_CALL progress(void*, int32_t, int32_t) { return 1; }
        static void* QM_CALL allocate(uint32_t) { return nullptr; }
        static void* QM_CALL reallocate(void*, uint32_t) { return nullptr; }
        static void QM_CALL release(void*) {}
        static void QM_CALL hook() {}
    };
    int32_t user = 0;
    QM_status_bar_CB_register(callbacks::progress, &user);
    // The middle callback is registered as null on purpose: the three are stored as given, with
    // gaps allowed.
    QM_mem_CB_register(callbacks::allocate, nullptr, callbacks::release);
    QPb_settings_hook_func_set(QM_HOOK_IMAGE_CHANGED, callbacks::hook);
    QPb_warning_clear_on_set(5);

    QM_progress_callback progress = nullptr;
    void* progress_user = nullptr;
    EXPECT_EQ(QPb_status_callback_get(&progress, &progress_user), 0);
    EXPECT_EQ(progress, &callbacks::progress);
    EXPECT_EQ(progress_user, &user);
    EXPECT_EQ(QPb_status_callback_get(nullptr, nullptr), 0);

    QM_allocate_callback allocate = nullptr;
    // Starts as a real function, so that the check for null below proves the getter wrote the
    // unset entry.
    QM_reallocate_callback reallocate = callbacks::reallocate;
    QM_free_callback release = nullptr;
    EXPECT_EQ(QPb_mem_callback_get(&allocate, &reallocate, &release), 0);
    EXPECT_EQ(allocate, &callbacks::allocate);
    EXPECT_EQ(reallocate, nullptr);
    EXPECT_EQ(release, &callbacks::release);
    EXPECT_EQ(QPb_mem_callback_get(nullptr, nullptr, nullptr), 0);
    // The registered allocator answers each request with null, so it must not stay in force for
    // later tests.
    QM_mem_CB_register(nullptr, nullptr, nullptr);

    QM_function hook = nullptr, untouched = callbacks::hook;
    EXPECT_EQ(QPb_settings_hook_func_get(QM_HOOK_IMAGE_CHANGED, &hook), 0);
    EXPECT_EQ(hook, &callbacks::hook);
    // This hook was not set here. It reads as null with a result of 0, and that null replaces the
    // value left from the read above.
    EXPECT_EQ(QPb_settings_hook_func_get(QM_HOOK_AFTER_DRAW, &hook), 0);
    EXPECT_EQ(hook, nullptr);
    // A refused hook number leaves the output as it was.
    EXPECT_EQ(QPb_settings_hook_func_get(QM_HOOK_COUNT, &untouched), QM_HOOK_COUNT);
    EXPECT_EQ(untouched, &callbacks::hook);

    int32_t clear_on = 0;
    EXPECT_EQ(QPb_warning_clear_on_get(&clear_on), 0);
    EXPECT_EQ(clear_on, 5);
    // Adding the results checks two calls at once. C++ leaves their order open, which does no harm
    // because both record the same code.
    EXPECT_EQ(QPb_warning_clear_on_get(nullptr) + QPb_settings_hook_func_get(0, nullptr), 2 * QM_ERR_POINTER);
    EXPECT_EQ(errors(), (codes{QM_ERR_POINTER, QM_ERR_POINTER}));
}

TEST(Settings, TheVersionIsToldInThreeWays) {
    char text[QM_VERSION_TEXT_SIZE];
    // The returned length leaves out the terminator, or the comparison below would see one
    // character more.
    const int32_t length = QM_util_version_get(text);
    EXPECT_EQ(std::string(text, length), "Quillmark DLL-32 Release version:10.01.020, NEW_DSPL_API");
    EXPECT_EQ(QM_util_version_get(nullptr), 0);

    // Parentheses make three elements to write into; braces would make one element with the value
    // 3.
    codes numbers(3);
    EXPECT_OK(QM_version_numbers(&numbers[0], &numbers[1], &numbers[2]));
    EXPECT_EQ(numbers, (codes{10, 1, 20}));
    EXPECT_STREQ(QM_version_compile_date(), "Jul 26 2000");
}

TEST(Settings, ResolutionsConvertWithRounding) {
    // An inch is 0.0254 m: 72 / 0.0254 is 2834.6, which rounds up to 2835, and 2835 * 0.0254 is
    // 72.009, which rounds back to 72.
    EXPECT_EQ(QM_convert_DPI_to_PPM(72), 2835);
    EXPECT_EQ(QM_convert_DPI_to_PPM(300), 11811);
    EXPECT_EQ(QM_convert_PPM_to_DPI(2835), 72);
    // The true result, about 8.5e10, does not fit in 32 bits and is held at the largest value.
    EXPECT_EQ(QM_convert_DPI_to_PPM(INT32_MAX), INT32_MAX);
}

}  // namespace
}  // namespace qm::test
