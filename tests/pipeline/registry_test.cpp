/*
 * Checks the table of file format filters: its order, its lookups, the lists of formats and
 * compressions built from it, and page edits in files. Several tests load a module with features
 * of their own and compare the answers with those for the built-in filters. A module's filters are
 * there only while its loaded_module object lives, so each test keeps that object in scope until
 * its last check. Detection switches outlive a load and are put back by hand.
 */
#include <algorithm>
#include <cstring>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "support/formats.hpp"
#include "support/modules.hpp"

namespace qm::test {
namespace {

// Follows the chain from the first index until a negative one ends it, so the result shows the
// order as well as the members.
codes walk() {
    codes indices;
    for (int32_t i = QPb_QPr_filter_first(); i >= 0; i = QPb_QPr_filter_next(i)) indices.push_back(i);
    return indices;
}

module_feature ordered(int32_t format, int32_t order) {
    module_feature feature = filter_feature(format);
    feature.numbers[QM_ITEM_ORDER] = order;
    return feature;
}

// Starts from -1, which remains when the query is refused; 0 and 1 are real answers.
int32_t detection_of(int32_t format) {
    int32_t enabled = -1;
    QM_load_auto_detect_get(format, &enabled);
    return enabled;
}

TEST(Registry, ModulesComeBeforeOrAfterTIFFAndJPEG) {
    // The built-in filters alone hold the indices 0 to 46, in that order.
    codes expected(47);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(walk(), expected);
    EXPECT_EQ(QPb_QPr_filter_search(70), QM_ERR_IMAGE_FORMAT);

    // Order 1 puts a filter ahead of all the built-in ones, order 0 right after the first two. The
    // one with order 5 is missing from the walk, yet it counts in the 47 + 3 = 50 below.
    const loaded_module module({.features = {ordered(70, 0), ordered(QM_FORMAT_BMP, 1), ordered(72, 5)}});
    // A module's filter has the index 4096 plus its format: 4166 for 70 and 4098 for BMP. The
    // insertion at position 2 has to come first, as the one at the front shifts everything by one.
    expected.insert(expected.begin() + 2, 4166);
    expected.insert(expected.begin(), 4098);
    EXPECT_EQ(walk(), expected);
    EXPECT_EQ(QPb_QPr_filter_count(), 50);
    // The module's BMP filter hides the built-in one, which has index 2.
    EXPECT_EQ(QPb_QPr_filter_search(QM_FORMAT_BMP), 4098);
    EXPECT_EQ(QM_fltr_formatlist_get(0, nullptr, 0, nullptr), QM_ERR_NO_QUERY);
}

TEST(Registry, TellsEachFiltersFormatAndWhetherItAddsPages) {
    module_feature paged = filter_feature(70);
    paged.numbers[QM_ITEM_IS_MULTIPAGE] = 1;
    const loaded_module module({.features = {paged}});
    const auto type_of = [](int32_t index) {
        int32_t format = -1;
        const int32_t found = QPb_QPr_filter_type_get(index, &format);
        return codes{found, format};
    };
    EXPECT_EQ(type_of(0), (codes{1, QM_FORMAT_TIFF}));
    EXPECT_EQ(type_of(2), (codes{1, QM_FORMAT_BMP}));
    EXPECT_EQ(type_of(46), (codes{1, QM_FORMAT_IMR}));
    EXPECT_EQ(type_of(QM_MODULE_FILTER_INDEX + 70), (codes{1, 70}));
    // A missing index sets the format to 0 instead of leaving the -1. The lookup of pages further
    // down behaves differently and leaves its output alone.
    for (const int32_t missing : {-1, 47, QM_MODULE_FILTER_INDEX + 71}) EXPECT_EQ(type_of(missing), (codes{0, 0}));

    const auto pages_of = [](int32_t format) {
        int32_t is_multipage = -1;
        const int32_t found = QPb_filter_format_is_multipage(format, &is_multipage);
        return codes{found, is_multipage};
    };
    for (const int32_t format : {QM_FORMAT_TIFF, QM_FORMAT_GIF, QM_FORMAT_DCX, QM_FORMAT_MODCA, QM_FORMAT_AVI}) {
        EXPECT_EQ(pages_of(format), (codes{1, 1})) << format;
    }
    for (const int32_t format : {QM_FORMAT_JPEG, QM_FORMAT_BMP, QM_FORMAT_IOCA, QM_FORMAT_PNG}) {
        EXPECT_EQ(pages_of(format), (codes{1, 0})) << format;
    }
    // Format 70 is not found here although the loaded module declares it as multipage: this query
    // does not see module filters.
    EXPECT_EQ(pages_of(70), (codes{0, -1}));

    QM_error_clear();
    EXPECT_EQ(QPb_QPr_filter_type_get(0, nullptr) + QPb_filter_format_is_multipage(QM_FORMAT_TIFF, nullptr), 0);
    EXPECT_EQ(errors(), (codes{QM_ERR_POINTER, QM_ERR_POINTER}));
}

TEST(Registry, DetectionCanBeSwitchedOff) {
    const byte_vector file = save_bytes(noise_image(1, 1, 24), QM_FORMAT_BMP);
    EXPECT_EQ(detection_of(QM_FORMAT_TXT), 0);
    ASSERT_OK(QM_load_auto_detect_set(QM_FORMAT_BMP, 0));
    // Setting format 0 switches TIFF off and leaves JPEG on. Reading format 0 back is an error,
    // which accounts for the -1 and the one error code checked below.
    ASSERT_OK(QM_load_auto_detect_set(0, 0));
    EXPECT_NE(load_errors(file), codes{});
    EXPECT_EQ((codes{detection_of(QM_FORMAT_TIFF), detection_of(QM_FORMAT_JPEG), detection_of(0)}), (codes{0, 1, -1}));
    EXPECT_EQ(errors(), codes{QM_ERR_IMAGE_FORMAT});
    // The switches belong to no single load, so later tests would inherit them.
    QM_load_auto_detect_set(QM_FORMAT_BMP, 1);
    QM_load_auto_detect_set(0, 1);
}

TEST(Registry, ListsCompressions) {
    EXPECT_EQ(compressions_of(0), (codes{0, 1, 2, 3, 4, 5, 6, 7, 14, 15, 17}));
    EXPECT_EQ(compressions_of(0, 8), (codes{0, 1, 6, 7, 14, 15, 17}));
    EXPECT_EQ(QM_fltr_compressionlist_get(nullptr, 200, nullptr, 0, nullptr), QM_ERR_IMAGE_FORMAT);

    // The coder functions are there only to give the feature valid addresses; the test lists
    // compressions and codes nothing.
    const auto coder = [](int32_t compression) {
        return coder_feature(compression, as_function(QM_error_check), as_function(QM_error_check));
    };
    const loaded_module module({.features = {coder(8), coder(16), coder(11)}}, "qmfpx.dll");
    // The list is not in numeric order: 16 stands between 8 and 9.
    EXPECT_EQ(compressions_of(0, 1), (codes{0, 1, 2, 3, 4, 5, 7, 8, 16, 9, 11, 12, 13, 14, 15, 17}));
}

TEST(Registry, ListsEveryWayToSaveByName) {
    int32_t formats = 0, count = 0;
    // The first call has no buffer and only asks for the count, which sizes the buffer of the
    // second.
    ASSERT_OK(QM_fltr_savelist_get(nullptr, nullptr, &formats, nullptr, 0, &count));
    std::vector<uint32_t> ways(count);
    ASSERT_OK(QM_fltr_savelist_get(nullptr, nullptr, &formats, ways.data(), count, &count));
    EXPECT_EQ(std::ranges::count(ways, QM_SAVE_FORMAT(QM_FORMAT_BMP, QM_COMPRESSION_RLE)), 1);
    // The low 16 bits of a way are its format, the rest its compression; the names of the formats
    // decide the order.
    EXPECT_TRUE(std::ranges::is_sorted(ways, {}, [](uint32_t way) { return answers_of(way & 0xFFFF).short_name; }));

    // With room for one entry the count says how many were written, while `formats` still tells
    // the full number of formats, as the next check confirms.
    ASSERT_OK(QM_fltr_savelist_get(nullptr, nullptr, &formats, &ways.back(), 1, &count));
    EXPECT_EQ(count, 1);
    ASSERT_OK(QM_fltr_formatlist_get(QM_CAN_SAVE, nullptr, 0, &count));
    EXPECT_EQ(count, formats);

    char name[] = "....";
    ASSERT_OK(QM_fltr_info_get(QM_FORMAT_BMP, nullptr, name, 2, nullptr, 0, nullptr, 0));
    // A buffer of two gets two characters and no terminator; the dots behind them show that
    // nothing was written past the limit.
    EXPECT_STREQ(name, "BM..");
}

TEST(Registry, PageEditsGetAPageCacheAndAreUndoneOnFailure) {
    // Static, because the module calls plain functions that cannot capture anything. It doubles as
    // the page cache: the context handed around is its address, and its value is the number of
    // caches still open.
    static int32_t open_caches;
    struct editor {
        static int32_t QM_CALL count(QM_IO_descriptor*, void*, int32_t*, void** context) {
            *context = &++open_caches;
            return 0;
        }
        static int32_t QM_CALL release(void* context) { return --*static_cast<int32_t*>(context); }
        static int32_t QM_CALL swap(QM_IO_descriptor* io, void*, int32_t page, int32_t, void* context) {
            // Writes only when it was given the cache. Page 1 puts "new" over "old!" and leaves
            // "new!"; any other page writes eight bytes and then fails, so there is something to
            // undo.
            if (context) QPb_IO_write(io, page == 1 ? "new" : "too long", page == 1 ? 3 : 8);
            return page == 1 ? 0 : QPb_VF_error_set("", 0, QM_ERR_PAGE_MISSING, QM_LEVEL_ERROR, 0, 0, nullptr);
        }
    };
    module_feature feature = sample_feature();
    feature.functions = {{QM_ITEM_PAGE_COUNT_FUNCTION, as_function(editor::count)},
                         {QM_ITEM_CACHE_FREE_FUNCTION, as_function(editor::release)},
                         {QM_ITEM_PAGE_SWAP_FUNCTION, as_function(editor::swap)}};
    const loaded_module module({.features = {feature}});
    const temporary_folder folder;
    const std::string name = folder / "pages.Smp";

    // Deleting a page from a missing file succeeds and swapping pages fails, but neither may
    // create the file.
    EXPECT_OK(QM_fltr_pagedelete_file(name.c_str(), QM_FORMAT_BMP, 1, 1));
    EXPECT_ERROR(QM_fltr_pageswap_file(name.c_str(), 0, 1, 2), QM_ERR_OPEN_FAILURE);
    EXPECT_FALSE(file_exists(name));

    write_file(name, bytes_of("old!"));
    // The module offers a swap function but none for deleting, so its format counts as read-only
    // for that edit.
    EXPECT_ERROR(QM_fltr_pagedelete_file(name.c_str(), 0, 1, 1), QM_ERR_READ_ONLY);
    EXPECT_OK(QM_fltr_pageswap_file(name.c_str(), 0, 1, 2));
    EXPECT_ERROR(QM_fltr_pageswap_file(name.c_str(), 0, 9, 2), QM_ERR_PAGE_MISSING);
    EXPECT_EQ(read_file(name), bytes_of("new!"));
    // Each count call must be matched by a release, also after the swap that failed.
    EXPECT_EQ(open_caches, 0);
}

TEST(Registry, SortsFormatsByShortName) {
    int32_t count = 0;
    ASSERT_OK(QM_fltr_formatlist_get(QM_CAN_LOAD, nullptr, 0, &count));
    codes formats(count);
    ASSERT_OK(QM_fltr_formatlist_get(QM_CAN_LOAD, formats.data(), count, nullptr));
    // Reversed so that the sort has work to do even if the library hands the list out in order.
    std::ranges::reverse(formats);
    const codes unsorted = formats;
    ASSERT_OK(QM_fltr_formatlist_sort(formats.data(), count));

    const auto short_name = [](int32_t format) {
        char name[11] = "";
        EXPECT_OK(QM_fltr_info_get(format, nullptr, name, sizeof name, nullptr, 0, nullptr, 0));
        // A name that fills the buffer may come without a terminator, so the length is bounded by
        // the buffer.
        return std::string(name, strnlen(name, sizeof name));
    };
    std::vector<std::string> names;
    std::ranges::transform(formats, std::back_inserter(names), short_name);
    EXPECT_TRUE(std::ranges::is_sorted(names)) << testing::PrintToString(names);
    EXPECT_TRUE(std::ranges::is_permutation(formats, unsorted));

    codes tiff_first{QM_FORMAT_TIFF, QM_FORMAT_BMP, QM_FORMAT_JPEG};
    // A count of zero and a null list both succeed and leave the formats as they were.
    EXPECT_OK(QM_fltr_formatlist_sort(tiff_first.data(), 0));
    EXPECT_OK(QM_fltr_formatlist_sort(nullptr, 3));
    EXPECT_EQ(tiff_first, (codes{QM_FORMAT_TIFF, QM_FORMAT_BMP, QM_FORMAT_JPEG}));
    ASSERT_OK(QM_fltr_formatlist_sort(tiff_first.data(), 3));
    EXPECT_TRUE(std::ranges::is_sorted(tiff_first, {}, short_name));
    EXPECT_TRUE(std::ranges::is_permutation(tiff_first, codes{QM_FORMAT_TIFF, QM_FORMAT_BMP, QM_FORMAT_JPEG}));

    // One unknown format makes the whole call fail, and the list keeps its order rather than being
    // half sorted.
    codes with_unknown{QM_FORMAT_TIFF, 200, QM_FORMAT_BMP};
    EXPECT_EQ(QM_fltr_formatlist_sort(with_unknown.data(), 3), QM_ERR_IMAGE_FORMAT);
    EXPECT_EQ(with_unknown, (codes{QM_FORMAT_TIFF, 200, QM_FORMAT_BMP}));
}

}  // namespace
}  // namespace qm::test
