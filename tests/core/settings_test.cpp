#include "support/checks.hpp"

namespace qm::test {
namespace {

TEST(settings, bad_values_are_ignored_or_refused) {
    int32_t level = 0;
    EXPECT_OK(QM_color_space_level_set(QM_COLOR_SPACE_CMYK, 1));
    EXPECT_OK(QM_color_space_level_set(QM_COLOR_SPACE_CMYK, 3));
    EXPECT_OK(QM_color_space_level_get(QM_COLOR_SPACE_CMYK, &level));
    EXPECT_EQ(level, 1);

    EXPECT_EQ(QM_util_MMX_usage_get(nullptr), QM_ERR_POINTER);
    EXPECT_EQ(QM_util_CutHeight_get(nullptr), QM_ERR_POINTER);
    EXPECT_EQ(errors(), codes{QM_ERR_POINTER});
    EXPECT_OK(QM_DIB_resolution_units_get(nullptr));
    EXPECT_EQ(QPb_settings_hook_func_set(QM_HOOK_COUNT, nullptr), QM_HOOK_COUNT);
}

TEST(settings, the_version_is_told_in_three_ways) {
    char text[QM_VERSION_TEXT_SIZE];
    const int32_t length = QM_util_version_get(text);
    EXPECT_EQ(std::string(text, length), "Quillmark DLL-32 Release version:10.01.020, NEW_DSPL_API");
    EXPECT_EQ(QM_util_version_get(nullptr), 0);

    codes numbers(3);
    EXPECT_OK(QM_version_numbers(&numbers[0], &numbers[1], &numbers[2]));
    EXPECT_EQ(numbers, (codes{10, 1, 20}));
    EXPECT_STREQ(QM_version_compile_date(), "Jul 26 2000");
}

TEST(settings, resolutions_convert_with_rounding) {
    EXPECT_EQ(QM_convert_DPI_to_PPM(72), 2835);
    EXPECT_EQ(QM_convert_DPI_to_PPM(300), 11811);
    EXPECT_EQ(QM_convert_PPM_to_DPI(2835), 72);
    EXPECT_EQ(QM_convert_DPI_to_PPM(INT32_MAX), INT32_MAX);
}

}  // namespace
}  // namespace qm::test
