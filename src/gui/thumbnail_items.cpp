/*
 * Answers questions about a window's items and changes their marks, working on the item vector
 * alone. The selection functions touch just the selected bit and the highlighting just the
 * highlighted bit, so the caller's bits in the state word survive. Positions are plain indices,
 * which go stale once items are removed or reordered; thumbnail_find leads from an identity to the
 * present index.
 */
#include "gui/thumbnail_items.hpp"

#include <algorithm>

#include "os/code_page.hpp"

namespace qm {

std::string thumbnail_title_text(const thumbnail_item& item) {
    if (item.title) return *item.title;

    // With its mark it still fits the title buffer of 260 bytes that callers know.
    constexpr size_t longest_name = 258;
    const std::string_view name(item.file_name);
    std::string text(name.substr(OS_after_last_backslash(name)).substr(0, longest_name));
    if (item.page_count >= 2) text += item.from_directory ? "*" : "[" + std::to_string(item.page) + "]";
    return text;
}

// Equal names give false, so thumbnail_sort does not exchange them and its inner loop ends there.
bool file_name_after(const thumbnail_item& a, const thumbnail_item& b) {
    // std::string compares its characters as unsigned bytes.
    return a.file_name.compare(b.file_name) > 0;
}

std::optional<int32_t> thumbnail_find(const thumbnail_items& items, uint64_t identity) {
    const auto found = std::ranges::find(items, identity, &thumbnail_item::identity);
    if (found == items.end()) return std::nullopt;
    return static_cast<int32_t>(found - items.begin());
}

std::vector<int32_t> thumbnail_clear_selection(thumbnail_items& items) {
    std::vector<int32_t> cleared;
    for (size_t index = 0; index < items.size(); ++index) {
        if (!items[index].is_selected()) continue;
        items[index].state &= ~selected_mark;
        cleared.push_back(static_cast<int32_t>(index));
    }
    return cleared;
}

void thumbnail_toggle_selection(thumbnail_items& items, int32_t first, int32_t last) {
    const int32_t count = static_cast<int32_t>(items.size());
    // With five items, -2 to 9 becomes 0 to 4; a first above last, such as 0 to -1, turns nothing
    // over.
    for (int32_t index = std::max(first, 0); index <= std::min(last, count - 1); ++index) {
        items[index].state ^= selected_mark;
    }
}

void thumbnail_highlight_like(thumbnail_items& items, int32_t index) {
    // at() throws for an index outside the list, before any mark has changed.
    const std::string name = items.at(index).file_name;
    if (name.empty()) return;
    for (thumbnail_item& item : items) {
        item.state = item.file_name == name ? item.state | highlighted_mark : item.state & ~highlighted_mark;
    }
}

}  // namespace qm
