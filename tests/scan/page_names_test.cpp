#include <string>
#include <vector>

#include "scan/page_names.hpp"
#include "support/checks.hpp"

namespace qm::test {
namespace {

/// The names of the first pages of a run.
std::vector<std::string> names_of(std::string_view pattern, std::string_view extension, int32_t pages,
                                  bool one_file = false) {
    auto names = page_names::start(pattern, extension, one_file);
    if (names.failed()) return {};
    std::vector<std::string> result;
    for (int32_t page = 0; page < pages; ++page) {
        if (names.value().before_page().failed()) break;
        result.push_back(names.value().current());
        if (names.value().after_page().failed()) break;
    }
    return result;
}

using name_list = std::vector<std::string>;

struct naming_case {
    const char* pattern;
    name_list expected;
};

TEST(PageNames, CountOnFromPageToPage) {
    const naming_case cases[] = {
        {"scan0009.tif", {"scan0009.tif", "scan0010.tif", "scan0011.tif"}},
        {"scan98.tif", {"scan98.tif", "scan99.tif", "sca100.tif"}},
        // Letters give way to the counter, as callers expect.
        {"page.bmp", {"page.bmp", "pag0.bmp", "pag1.bmp"}},
        {"99.tif", {"99.tif", "00000000.tif", "00000001.tif"}},
        {"C:\\out\\a9.tif", {"C:\\out\\a9.tif", "C:\\out\\10.tif", "C:\\out\\11.tif"}},
        // A counter that would run into a folder or a drive starts a new name there instead.
        {"C:9.tif", {"C:9.tif", "C:00000000.tif", "C:00000001.tif"}},
        {"d/9.tif", {"d/9.tif", "d/00000000.tif", "d/00000001.tif"}},
        {"C:\\out\\9.tif", {"C:\\out\\9.tif", "C:\\out\\00000000.tif", "C:\\out\\00000001.tif"}},
        {"C:\\out\\.tif", {"C:\\out\\.tif", "C:\\out\\00000000.tif", "C:\\out\\00000001.tif"}},
        {".tif", {".tif", "00000000.tif", "00000001.tif"}},
        // A name that ends with its dot gets the format's extension.
        {"out.", {"out.tif", "ou0.tif", "ou1.tif"}},
        // Folders are numbered from 1.
        {"C:\\scans", {"C:\\scans\\00000001.tif", "C:\\scans\\00000002.tif", "C:\\scans\\00000003.tif"}},
        {"C:\\scans\\", {"C:\\scans\\00000001.tif", "C:\\scans\\00000002.tif", "C:\\scans\\00000003.tif"}},
        {"D:", {"D:\\00000001.tif", "D:\\00000002.tif", "D:\\00000003.tif"}},
    };
    for (const naming_case& test : cases) EXPECT_EQ(names_of(test.pattern, "tif", 3), test.expected) << test.pattern;
}

TEST(PageNames, OneFileNamesEveryPageAndAFolderStillCounts) {
    EXPECT_EQ(names_of("out.tif", "tif", 3, true), (name_list{"out.tif", "out.tif", "out.tif"}));
    EXPECT_EQ(names_of("C:\\scans", "", 2, true), (name_list{"C:\\scans\\00000001.img", "C:\\scans\\00000002.img"}));
}

TEST(PageNames, AFolderCounterCarries) {
    auto names = page_names::start("C:\\", "bmp", false).value();
    for (int32_t page = 1; page <= 100; ++page) ASSERT_EQ(names.before_page().code(), QM_SUCCESS);
    EXPECT_EQ(names.current(), "C:\\00000100.bmp");
}

TEST(PageNames, RefusesNamesThatItWouldHaveToCut) {
    EXPECT_EQ(page_names::start("scan", "tif", false).status().code(), QM_ERR_FILE_NAME);
    EXPECT_EQ(page_names::start(std::string(260, 'a') + ".tif", "tif", false).status().code(), QM_ERR_FILE_NAME);
    EXPECT_EQ(page_names::start(std::string(252, 'a') + "\\", "tif", false).status().code(), QM_ERR_FILE_NAME);
    EXPECT_EQ(page_names::start(std::string(252, 'a') + ".tif", "tif", false, longest_transfer_name).status().code(),
              QM_ERR_FILE_NAME);

    // The folder name that a counter starts fits no more than the pattern did.
    auto names = page_names::start(std::string(250, 'a') + "\\9.tif", "tif", false).value();
    ASSERT_EQ(names.before_page().code(), QM_SUCCESS);
    EXPECT_EQ(names.after_page().code(), QM_ERR_FILE_NAME);
}

}  // namespace
}  // namespace qm::test
