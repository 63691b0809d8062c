#include "support/modules.hpp"

#include "support/checks.hpp"

namespace qm::test {
namespace {

std::vector<std::string> module_names() {
    std::vector<std::string> names;
    char name[64];
    int32_t found = 0;
    for (QM_ext_find_first(name, sizeof name, &found); found; QM_ext_find_next(name, sizeof name, &found))
        names.emplace_back(name);
    return names;
}

TEST(Modules, AreListedNewestFirstAndKnownByBaseName) {
    const loaded_module first({}, "First.dll");
    const loaded_module second({}, "second.dll");
    const loaded_module same_name({}, "FIRST.DLL");
    EXPECT_EQ(same_name.load_result, 0);
    EXPECT_EQ(same_name.description.reasons, codes{});
    EXPECT_EQ(module_names(), (std::vector<std::string>{"second.dll", "First.dll"}));

    EXPECT_OK(QM_ext_unload("C:\\elsewhere\\first.DLL"));
    EXPECT_EQ(first.description.reasons, (codes{QM_MODULE_ATTACH, QM_MODULE_DETACH}));
    EXPECT_EQ(module_names(), std::vector<std::string>{"second.dll"});
    EXPECT_ERROR(QM_ext_unload("first.dll"), QM_ERR_MODULE_MISSING);
}

TEST(Modules, AFailedLoadLeavesNothing) {
    const loaded_module unwilling({.refuses_attach = true});
    EXPECT_ERROR(unwilling.load_result, QM_ERR_MODULE_INIT);
    EXPECT_ERROR(QM_ext_load(unwilling.path.c_str(), "", nullptr), QM_ERR_MODULE_MISSING);
    EXPECT_ERROR(QM_ext_load("absent.dll", "", ""), QM_ERR_MODULE_MISSING);
    EXPECT_EQ(stack_records().at(0).info, "absent.dll");
    EXPECT_ERROR(QM_ext_load(SYSTEM_LIBRARY, "", ""), QM_ERR_MODULE_INVALID);
    EXPECT_TRUE(module_names().empty());
}

TEST(Modules, TextsAndNamesAreCutAndTerminated) {
    const loaded_module module({.texts = {"a long description", "maker"}, .numbers = {4, 5, 6}});
    char first[7], second[6];
    codes numbers(3);
    EXPECT_OK(QM_ext_info_get("addon.dll", first, sizeof first, second, sizeof second, &numbers[0], &numbers[1],
                              &numbers[2]));
    EXPECT_STREQ(first, "a long");
    EXPECT_STREQ(second, "maker");
    EXPECT_EQ(numbers, (codes{4, 5, 6}));

    EXPECT_OK(QM_ext_find_first(second, sizeof second, numbers.data()));
    EXPECT_STREQ(second, "addon");
    EXPECT_ERROR(QM_ext_info_get("other.dll", nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr),
                 QM_ERR_MODULE_INVALID);
}

intptr_t QM_CALL weighted_sum(void* arguments) {
    intptr_t sum = 0;
    for (intptr_t i = 0; i < 6; ++i) sum = sum * 10 + static_cast<intptr_t*>(arguments)[i];
    return sum;
}

TEST(Modules, FunctionsGetTheirArgumentsInARow) {
    const loaded_module module({.features = {filter_feature(60), {.function_table = {nullptr, weighted_sum}}}});
    using word = intptr_t;
    EXPECT_EQ(QM_ext_call_function("addon.dll", 1, 1, word{1}, word{2}, word{3}, word{4}, word{5}, word{6}), 123456);
    for (const int32_t feature : {0, 2, -1}) EXPECT_EQ(QM_ext_call_function("addon.dll", feature, 1), -1);
    EXPECT_EQ(QM_ext_call_function("other.dll", 1, 1), 1);
    EXPECT_EQ(errors(), codes{QM_ERR_MODULE_MISSING});
}

TEST(Modules, ServeTheControlsThatTheLibraryDoesNotKnow) {
    module_feature filter = filter_feature(60);
    filter.controls = {{316, 7}, {572, 8}};
    const loaded_module module({.features = {filter_feature(61), filter}});

    int32_t value = 0;
    EXPECT_OK(QM_image_control_set(572, 9));
    EXPECT_ERROR(QM_image_control_set(572, -1), QM_ERR_OPTION);
    EXPECT_OK(QM_image_control_get(572, &value));
    EXPECT_EQ(value, 9);
    EXPECT_OK(QM_image_control_get(316, &value));
    EXPECT_EQ(value, 7);
    EXPECT_ERROR(QM_image_control_get(828, &value), QM_ERR_OPTION);

    // The filter reads them from the library's copy of its option block.
    uint32_t size = 0;
    const auto* words =
        static_cast<const int32_t*>(QPb_QPr_ext_filter_image_control_get(QM_MODULE_FILTER_INDEX + 60, &size));
    ASSERT_EQ(size, 8U);
    EXPECT_EQ((codes{words[0], words[1]}), (codes{7, 9}));
    size = 5;
    EXPECT_EQ(QPb_QPr_ext_filter_image_control_get(QM_MODULE_FILTER_INDEX + 61, &size), nullptr);
    EXPECT_EQ(size, 0U);
    size = 5;
    for (const int32_t index : {0, -1, QM_MODULE_FILTER_INDEX + 62}) {
        EXPECT_EQ(QPb_QPr_ext_filter_image_control_get(index, &size), nullptr);
    }
    EXPECT_EQ(size, 5U);
}

TEST(Modules, TheMessageBoxForModulesShowsNothing) {
    EXPECT_EQ(QPb_OS_message_box(nullptr, "text", "title"), 0);
    EXPECT_EQ(QM_err_count_get(), 0);
}

HQUIL released_image = nullptr;

intptr_t QM_CALL release_source(void* arguments) {
    released_image = *static_cast<HQUIL*>(arguments);
    return 0;
}

TEST(Modules, HearWhenAnImageOfTheirTiledSourceIsDeleted) {
    const loaded_module module({.features = {{.function_table = {release_source}}}}, "qmfpx_p.dll");
    HQUIL tiled = noise_image(1, 1, 8).release();
    QPb_image_info_type_set(tiled, QM_INFO_TILED_SOURCE);
    EXPECT_OK(QM_image_delete(tiled));
    EXPECT_EQ(released_image, tiled);
}

}  // namespace
}  // namespace qm::test
