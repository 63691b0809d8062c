// An octree of colours that merges its least used branches to stay within a number of leaves.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "process/reduce/reduction.hpp"

namespace qm {

class color_tree {
public:
    /// With fewer leaves allowed, the root itself might have to be merged.
    static constexpr uint32_t fewest_leaves = 8;

    /// `most_leaves` is fewest_leaves to 256.
    explicit color_tree(uint32_t most_leaves);

    void insert(color pixel);

    /// Numbers the leaves depth first and gives their mean colours.
    std::vector<palette_entry> build_palette();

    /// The number of the leaf that a colour falls into, if there is one.
    std::optional<uint8_t> find(color pixel) const;

    /// How many top bits of each channel the deepest leaves can tell apart.
    int32_t leaf_depth() const { return leaf_depth_; }

private:
    using node_id = uint16_t;

    static constexpr int32_t first_leaf_depth = 6;
    static constexpr node_id root = 0;
    static constexpr node_id no_child = root;

    struct node {
        std::array<node_id, 8> children{};
        uint32_t pixel_count = 0;
        bool is_leaf = false;
        uint8_t index = 0;
        color_sum sum;  // in leaves only
    };

    node_id new_node(int32_t level);
    node_id take_least_used_branch();
    void merge(node& branch);
    void number_leaves(node& subtree, std::vector<palette_entry>& palette);

    uint32_t most_leaves_;
    uint32_t leaf_count_ = 0;
    int32_t leaf_depth_ = first_leaf_depth;
    std::vector<node> nodes_;  // never more than a path for each leaf
    std::vector<node_id> unused_;
    std::array<std::vector<node_id>, first_leaf_depth> branches_;  // by level
};

}  // namespace qm
