// The thumbnail window's items, keys and attributes, without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/thumbnail_items.hpp"
#include "gui/thumbnail_keys.hpp"
#include "gui/thumbnail_settings.hpp"

namespace qm::test {
namespace {

// Gives each item its index in names as identity, so that after a sort identities() tells apart
// items whose names are equal.
thumbnail_items named(const std::vector<std::string>& names) {
    thumbnail_items items(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        items[i].file_name = names[i];
        items[i].identity = i;
    }
    return items;
}

std::vector<uint64_t> identities(const thumbnail_items& items) {
    std::vector<uint64_t> order;
    for (const thumbnail_item& item : items) order.push_back(item.identity);
    return order;
}

TEST(ThumbnailItems, TheShellSortLeavesEqualItemsInItsOwnOrder) {
    thumbnail_items items = named({"b", "b", "a", "a"});
    thumbnail_sort(items, file_name_after);
    // With a gap of 2, items 0 and 2 change places and so do 1 and 3. That gives 2, 3, 0, 1, which
    // the pass with a gap of 1 finds in order.
    EXPECT_EQ(identities(items), (std::vector<uint64_t>{2, 3, 0, 1}));

    // Worked by hand: the gap of 2 takes the first "b" past the second, and the gap of 1 leaves them so.
    items = named({"b", "b", "a", "c"});
    thumbnail_sort(items, file_name_after);
    EXPECT_EQ(identities(items), (std::vector<uint64_t>{2, 1, 0, 3}));

    // Bytes above 127 come after ASCII.
    items = named({"\xe9t\xe9", "zoo", "abc"});
    thumbnail_sort(items, file_name_after);
    // The first name begins with byte 0xE9, which is negative as a signed char and would then sort
    // before "abc". Compared as unsigned it comes last.
    EXPECT_EQ(identities(items), (std::vector<uint64_t>{2, 1, 0}));
}

TEST(ThumbnailItems, TitlesShowTheNameWithoutFoldersAndThePage) {
    thumbnail_item item;
    item.file_name = "c:\\scans\\letter.tif";
    EXPECT_EQ(thumbnail_title_text(item), "letter.tif");
    item.page_count = 3;
    item.page = 2;
    EXPECT_EQ(thumbnail_title_text(item), "letter.tif[2]");
    item.from_directory = 1;
    // The star of an item from a folder takes the place of the page number, although page and page
    // count are still set. A title of the item's own then replaces the whole text.
    EXPECT_EQ(thumbnail_title_text(item), "letter.tif*");
    item.title = "Letter";
    EXPECT_EQ(thumbnail_title_text(item), "Letter");

    thumbnail_item long_one;
    long_one.file_name = std::string(300, 'n');
    long_one.page_count = 2;
    long_one.page = 12;
    // The name is cut from 300 to 258 letters before the page is added, so the page number
    // survives however long the name is.
    EXPECT_EQ(thumbnail_title_text(long_one), std::string(258, 'n') + "[12]");
    EXPECT_EQ(thumbnail_title_text(thumbnail_item{}), "");
}

TEST(ThumbnailItems, SelectionAndHighlightMarks) {
    thumbnail_items items = named({"a", "b", "a", "", ""});
    // 0x100 stands beside the selection mark to show that clearing removes that mark and no other
    // bit.
    items[1].state = selected_mark | 0x100;
    items[3].state = selected_mark;
    EXPECT_EQ(thumbnail_clear_selection(items), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(items[1].state, 0x100u);  // the caller's bits stay

    // Ranges include both ends and are cut to the items there are: -3 to 1 becomes 0 to 1, and 1
    // to 9 becomes 1 to 4. Item 1 lies in both, is toggled twice and ends unselected.
    thumbnail_toggle_selection(items, -3, 1);
    thumbnail_toggle_selection(items, 1, 9);
    EXPECT_TRUE(items[0].is_selected());
    EXPECT_FALSE(items[1].is_selected());
    EXPECT_TRUE(items[4].is_selected());

    thumbnail_highlight_like(items, 2);
    EXPECT_EQ(std::vector<bool>({items[0].is_highlighted(), items[1].is_highlighted(), items[2].is_highlighted(),
                                 items[3].is_highlighted()}),
              std::vector<bool>({true, false, true, false}));
    thumbnail_highlight_like(items, 3);  // no name: nothing changes
    EXPECT_TRUE(items[0].is_highlighted());

    EXPECT_EQ(thumbnail_find(items, 4), 4);
    EXPECT_EQ(thumbnail_find(items, 9), std::nullopt);
}

TEST(ThumbnailKeys, MovesAndSelectionChanges) {
    using enum thumbnail_key;
    constexpr key_state plain{};
    constexpr key_state shift{.has_shift = true};
    constexpr key_state caps{.has_caps_lock = true};
    constexpr key_state multi{.has_multiple_selection = true};
    constexpr key_state multi_shift{.has_shift = true, .has_multiple_selection = true};
    const selection_change keep{};
    const selection_change clear{selection_change::clear};
    // The lower index comes first whichever way the key moves. Up leaves out the item it starts
    // from, so 7 to 4 toggles 4 to 6, while Down from 1 to 4 toggles 1 to 4.
    const auto toggle = [](int32_t first, int32_t last) {
        return selection_change{selection_change::toggle, first, last};
    };

    // Without multiple selection the arrows wrap: up from 1 lands on 7, and up from 2 on 5,
    // because the last row has no third item. With multiple selection they stop at the first or
    // last item instead.
    struct key_case {
        thumbnail_key key;
        key_state state;
        int32_t current;
        key_move expected;
    };
    // Eight items in three columns: 0 1 2 / 3 4 5 / 6 7.
    for (const auto& [key, state, current, expected] : std::vector<key_case>{
             {up, plain, 4, {1, clear}},
             {up, plain, 1, {7, clear}},  // wraps to the last of its column
             {up, plain, 2, {5, clear}},
             {up, multi, 1, {0, clear}},  // stops at the first item
             {up, multi_shift, 7, {4, toggle(4, 6)}},
             {down, plain, 5, {2, clear}},
             {down, multi, 6, {7, clear}},
             {down, multi_shift, 1, {4, toggle(1, 4)}},
             {left, plain, 0, {7, keep}},
             {left, multi, 0, {0, clear}},
             {left, multi_shift, 3, {2, keep}},
             {right, plain, 7, {0, keep}},
             {right, multi, 7, {7, clear}},
             {tab, plain, 3, {4, keep}},
             {tab, shift, 3, {2, keep}},
             {tab, caps, 0, {7, keep}},  // Caps Lock turns Tab round
             {tab, multi, 3, {4, clear}},
             {tab, multi_shift, 3, {2, keep}},
             {home, plain, 5, {0, clear}},
             {home, multi_shift, 5, {0, toggle(0, 5)}},
             {end, plain, 2, {7, clear}},
             {end, multi_shift, 2, {7, toggle(2, 7)}},
         }) {
        EXPECT_EQ(thumbnail_key_move(key, state, current, 8, 3), expected) << "key " << int(key) << " from " << current;
    }
    // Zero columns must not lead to a division by zero; with a single item the answer can only be
    // 0.
    EXPECT_EQ(thumbnail_key_move(down, plain, 0, 1, 0).current, 0);  // before any layout
}

TEST(ThumbnailSettings, CodesReadAndWriteTheirValues) {
    thumbnail_settings settings;
    thumbnail_setting_set(settings, QM_THUMBNAIL_WIDTH, 100);
    thumbnail_setting_set(settings, QM_THUMBNAIL_NO_FRAME, 1);
    const double scale = 4.0;
    // Values travel as an integer, so a double is handed over by its address.
    thumbnail_setting_set(settings, QM_THUMBNAIL_PREVIEW_SCALE, reinterpret_cast<intptr_t>(&scale));
    thumbnail_setting_set(settings, QM_THUMBNAIL_PREVIEW_SCALE, 0);  // no address: kept
    const uint8_t color[4] = {10, 20, 30, 0};
    thumbnail_setting_set(settings, QM_THUMBNAIL_HIGHLIGHT_COLOR, reinterpret_cast<intptr_t>(color));
    // Codes 14 and 99 name no setting. Setting them must change nothing, which the values read
    // below confirm.
    thumbnail_setting_set(settings, 14, 77);
    thumbnail_setting_set(settings, 99, 77);

    EXPECT_EQ(settings.geometry.box_width, 100);
    // Without the frame only the pen adds to the box: 100 + 2 * 1.
    EXPECT_EQ(settings.geometry.cell_width(), 102);
    EXPECT_EQ(settings.preview_size({40, 30}), (picture_size{160, 120}));

    int32_t number = -1;
    thumbnail_setting_get(settings, QM_THUMBNAIL_HIGHLIGHT_COLOR, &number);
    // The first byte ends up lowest: 10, 20, 30 are 0x0A, 0x14, 0x1E and read back as 0x1E140A.
    EXPECT_EQ(number, 0x1E140A);
    thumbnail_setting_get(settings, QM_THUMBNAIL_V_SPACING, &number);
    EXPECT_EQ(number, 5);
    double got = 0;
    thumbnail_setting_get(settings, QM_THUMBNAIL_PREVIEW_SCALE, &got);
    EXPECT_EQ(got, 4.0);
    // Reset so that an unknown code which wrote anything would show; the get must leave the number
    // alone.
    number = -1;
    thumbnail_setting_get(settings, 14, &number);
    EXPECT_EQ(number, -1);

    for (const int32_t code : {0, 1, 8, 13, 17, 18, 19}) EXPECT_TRUE(is_thumbnail_setting(code)) << code;
    for (const int32_t code : {14, 15, 16, 20, -1}) EXPECT_FALSE(is_thumbnail_setting(code)) << code;
}

}  // namespace
}  // namespace qm::test
