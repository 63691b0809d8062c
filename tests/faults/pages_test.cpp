// Files of several pages, added to while each allocation, write or progress call in turn goes
// wrong: the pages that were there stay as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "faults/sweep.hpp"

namespace qm::test {
namespace {

constexpr int32_t width = 30, height = 22;

std::vector<int32_t> formats_of_pages() { return formats_that(QM_CAN_SAVE_PAGES | QM_CAN_SAVE); }

/// Each page differs from the others; 1 bit, as every format of pages writes it.
image page(uint32_t seed) { return noise_image(width, height, 1, seed); }

std::vector<pixel_grid> pages_of(const std::string& name) {
    int32_t count = 0;
    EXPECT_OK(QM_page_count_get(name.c_str(), &count));
    std::vector<pixel_grid> pages;
    for (int32_t number = 1; number <= count; ++number) {
        image loaded;
        EXPECT_OK(QM_fltr_load_file(name.c_str(), number, loaded.out()));
        pages.push_back(pixels_of(loaded));
    }
    return pages;
}

class pages : public testing::TestWithParam<fault> {
protected:
    temporary_folder folder;
    const std::string name = folder / "document";
};

TEST_P(pages, adding_one_keeps_those_before) {
    const fault kind = GetParam();
    const std::vector<int32_t> formats = formats_of_pages();
    ASSERT_FALSE(formats.empty());
    for (const int32_t format : formats) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const auto code = static_cast<uint32_t>(format);
        ASSERT_OK(QM_fltr_save_file(page(1), name.c_str(), code, 1, 1));
        ASSERT_OK(QM_fltr_save_file(page(2), name.c_str(), code, 0, 0));
        const byte_vector original = read_file(name);
        const std::vector<pixel_grid> before = pages_of(name);
        ASSERT_EQ(before.size(), 2U);

        const image added = page(3);
        sweep(
            kind, [&] { return QM_fltr_save_file(added, name.c_str(), code, 0, 0); },
            [&](const outcome& run) {
                if (run.has_failed) {
                    EXPECT_EQ(read_file(name), original) << "a failed save changed the pages already there";
                    write_file(name, original);
                    return;
                }
                std::vector<pixel_grid> after = pages_of(name);
                ASSERT_EQ(after.size(), 3U);
                EXPECT_EQ(after.back(), pixels_of(added));
                after.pop_back();
                EXPECT_EQ(after, before);
            });
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(faults, pages, testing::ValuesIn(every_fault),
                         [](const testing::TestParamInfo<fault>& info) { return testing::PrintToString(info.param); });

}  // namespace
}  // namespace qm::test
