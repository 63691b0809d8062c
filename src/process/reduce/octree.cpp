#include "image/default_tables.hpp"
#include "process/reduce/color_tree.hpp"
#include "process/reduce/diffusion.hpp"

namespace qm {
namespace {

constexpr error_shares octree_shares{.right = 2, .second_right = 2, .next_left = 4, .next = 4, .next_right = 2};
constexpr uint32_t most_4_bit_colors = 16;

constexpr auto mean_difference = [](int32_t red, int32_t green, int32_t blue) { return (red + green + blue) / 3; };

/// Maps colours to the entries of a tree's palette. Where the tree has no leaf, all colours of a cell get the entry
/// that is nearest to the first of them to be asked for.
class tree_mapper {
public:
    static Result<tree_mapper> create(const color_tree& tree, const_palette_span palette) {
        tree_mapper mapper(tree, palette);
        QM_TRY(mapper.cells_.resize(1 << (3 * mapper.depth_)));
        return mapper;
    }

    uint8_t look_up(color pixel) {
        const auto top = [&](uint8_t value) { return value >> (8 - depth_); };
        cell& found = cells_[(top(pixel.red) << (2 * depth_)) | (top(pixel.green) << depth_) | top(pixel.blue)];
        if (!found.is_known) [[unlikely]] {
            const std::optional<uint8_t> leaf = tree_->find(pixel);
            found = {true, leaf ? *leaf : nearest_entry(palette_, pixel, mean_difference)};
        }
        return found.index;
    }

    /// Also tries the entries of darker and lighter colours.
    uint8_t search(color pixel) {
        constexpr std::array shifts{-40, -20, 0, 20, 40};
        std::array<uint8_t, shifts.size()> indices{};
        std::array<palette_entry, shifts.size()> candidates{};
        for (size_t i = 0; i < shifts.size(); ++i) {
            const auto shifted = [&](uint8_t value) { return saturated<uint8_t>(value + shifts[i]); };
            indices[i] = look_up({shifted(pixel.blue), shifted(pixel.green), shifted(pixel.red)});
            candidates[i] = palette_[indices[i]];
        }
        return indices[nearest_entry(candidates, pixel, mean_difference)];
    }

private:
    struct cell {
        bool is_known;
        uint8_t index;
    };

    tree_mapper(const color_tree& tree, const_palette_span palette)
        : tree_(&tree), palette_(palette), depth_(tree.leaf_depth()) {}

    const color_tree* tree_;
    const_palette_span palette_;
    int32_t depth_;
    buffer<cell> cells_;
};

Result<color_tree> tree_of_list(std::span<const color> list, uint32_t color_count) {
    if (list.size() < color_count) return fail(QM_ERR_OPTION, list.size(), color_count);
    color_tree tree(color_count);
    for (const color each : list) tree.insert(each);
    return tree;
}

Result<color_tree> tree_of_pixels(const bitmap_view& pixels, uint32_t color_count) {
    auto rows = QM_TRY(measured_rows<decltype(as_color)>::create(pixels, as_color));
    color_tree tree(color_count);
    for (int32_t row = 0; row < pixels.height(); ++row) {
        for (const color pixel : rows.stored_row(row)) tree.insert(pixel);
    }
    return tree;
}

/// Where each of the tree's entries stands in the caller's palette.
Result<byte_table> positions_in(const_palette_span palette, const_palette_span tree_palette) {
    byte_table positions{};
    for (size_t i = 0; i < tree_palette.size(); ++i) {
        const auto match = std::ranges::find(palette, tree_palette[i]);
        if (match == palette.end()) return fail(QM_ERR_OPTION, tree_palette.size_bytes(), i);
        positions[i] = static_cast<uint8_t>(match - palette.begin());
    }
    return positions;
}

/// `list` without an address means that there is none; one with an address and no colours is a list still.
Status iQM_IP_color_reduce_octree(image_record& image, bool maps_fast, uint32_t color_count,
                                  std::span<const color> list) {
    QM_TRY(require_depth(image.pixels, {8, 24}));
    color_count = std::clamp<uint32_t>(color_count, color_tree::fewest_leaves, max_indexed_colors);
    const int32_t bits = color_count > most_4_bit_colors ? 8 : 4;

    const bool is_list_given = list.data() != nullptr;
    const bool is_tree_given = is_list_given && list.size() >= color_tree::fewest_leaves;
    color_tree tree =
        QM_TRY(is_tree_given ? tree_of_list(list, color_count) : tree_of_pixels(image.pixels, color_count));
    const std::vector<palette_entry> tree_palette = tree.build_palette();

    std::vector<palette_entry> palette = tree_palette;
    byte_table positions = identity_table;
    if (is_list_given) {
        palette.resize(std::min<size_t>(list.size(), color_count));
        std::ranges::transform(list.first(palette.size()), palette.begin(), entry_of);
        positions = QM_TRY(positions_in(palette, tree_palette));
    }

    tree_mapper mapper = QM_TRY(tree_mapper::create(tree, tree_palette));
    const bool searches = bits == 4 && !maps_fast;
    return diffuse_colors<octree_shares>(image, bits, palette, [&](color wanted) {
        const uint8_t index = searches ? mapper.search(wanted) : mapper.look_up(wanted);
        return chosen_entry{positions[index], tree_palette[index]};
    });
}

}  // namespace

QM_API int32_t QM_CALL QM_IP_color_reduce_octree(HQUIL image, int32_t fast_mapping, uint32_t color_count,
                                                 uint32_t list_length, const QM_color* list) {
    return framed(image, [&](image_record& record) {
        // Every byte of the span is set, where a disengaged optional's would not be: the compiler may test the length
        // of such a list before its presence.
        const std::span<const color> colors = list ? std::span(list, list_length) : std::span<const color>();
        return iQM_IP_color_reduce_octree(record, fast_mapping != 0, color_count, colors);
    });
}

}  // namespace qm
