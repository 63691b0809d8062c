// The items of a thumbnail window and what can be done to them without a window: their order, their marks, their
// titles and the caller's data in them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gui/thumbnail_geometry.hpp"
#include "image/bitmap.hpp"

namespace qm {

/// Marks of the state word. The other bits are the caller's.
enum thumbnail_mark : uint32_t { highlighted_mark = 1, selected_mark = 2 };

/// One picture of a file, or of one page of it.
struct thumbnail_item {
    bitmap picture;  ///< rendered when the item was made
    bitmap preview;  ///< larger, for the popup; empty unless previews were on
    picture_size preview_size;
    int32_t page_count = 1;
    int32_t page = 1;  ///< from 1
    int32_t from_directory = 0;
    bitmap_header source{};  ///< of the image that the picture shows
    std::string file_name;   ///< lower case; empty for an item made from memory
    std::optional<std::string> title;
    intptr_t caller_value = 0;
    uint32_t state = 0;
    uint64_t identity = 0;  ///< unique within the window, to find it again after a caller's code ran

    bool is_selected() const { return state & selected_mark; }
    bool is_highlighted() const { return state & highlighted_mark; }
    picture_size shape() const { return {source.width, source.height}; }
};

using thumbnail_items = std::vector<thumbnail_item>;

/// What is written under an item: its title, or else its file name without the folders, followed for a file of
/// several pages by the page number in brackets (or a star for an item of a folder scan).
std::string thumbnail_title_text(const thumbnail_item& item);

/// A Shell sort of whole items, halving the gap from count / 2 to 1, in which an item that belongs after the one a gap
/// behind it is exchanged with it and followed back. The order that it leaves equal items in is part of its result.
template <class BelongsAfter>
void thumbnail_sort(std::span<thumbnail_item> items, BelongsAfter belongs_after) {
    const auto count = static_cast<std::ptrdiff_t>(items.size());
    for (std::ptrdiff_t gap = count / 2; gap > 0; gap /= 2) {
        for (std::ptrdiff_t i = gap; i < count; ++i) {
            for (std::ptrdiff_t j = i - gap; j >= 0 && belongs_after(items[j], items[j + gap]); j -= gap) {
                std::swap(items[j], items[j + gap]);
            }
        }
    }
}

/// Whether the first name comes after the second, byte by byte.
bool file_name_after(const thumbnail_item& a, const thumbnail_item& b);

/// The index of the item with this identity, if it is still there.
std::optional<int32_t> thumbnail_find(const thumbnail_items& items, uint64_t identity);

/// Clears the selected mark of every item, and tells which ones had it.
std::vector<int32_t> thumbnail_clear_selection(thumbnail_items& items);

/// Turns the selected mark of the items first to last over; indices outside the list are left out.
void thumbnail_toggle_selection(thumbnail_items& items, int32_t first, int32_t last);

/// Marks every item named as the item `index` highlighted and the others not; nothing changes when it has no name.
void thumbnail_highlight_like(thumbnail_items& items, int32_t index);

}  // namespace qm
