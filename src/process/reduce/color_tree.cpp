/*
 * Gathers colours in an octree whose leaves become palette entries. Each insert walks down by one
 * bit per channel and level, then merges branches until the leaves are within the limit. Nodes
 * live in one vector and refer to each other by index, with merged ones reused. build_palette
 * numbers the leaves, and find is meaningful only after it.
 */
#include "process/reduce/color_tree.hpp"

namespace qm {
namespace {

size_t child_for(color pixel, int32_t level) {
    const auto bit = [&](uint8_t value) { return (value >> (7 - level)) & 1; };
    return bit(pixel.red) * 4 + bit(pixel.green) * 2 + bit(pixel.blue);
}

}  // namespace

// The root is made first and so gets id 0, which can then also mean "no child", as no node has the
// root below it.
color_tree::color_tree(uint32_t most_leaves) : most_leaves_(most_leaves) { new_node(0); }

color_tree::node_id color_tree::new_node(int32_t level) {
    if (unused_.empty()) {
        unused_.push_back(static_cast<node_id>(nodes_.size()));
        nodes_.emplace_back();
    }
    const node_id id = unused_.back();
    unused_.pop_back();

    // Overwrites all that a reused node held, its old children included.
    nodes_[id] = {.is_leaf = level == leaf_depth_};
    if (nodes_[id].is_leaf) {
        ++leaf_count_;
    } else {
        branches_[level].push_back(id);
    }
    return id;
}

void color_tree::insert(color pixel) {
    node_id id = root;
    for (int32_t level = 0; !nodes_[id].is_leaf; ++level) {
        const size_t child = child_for(pixel, level);
        if (nodes_[id].children[child] == no_child) {
            // new_node may grow nodes_ and move its elements, so no reference into it may be held
            // across this call.
            const node_id made = new_node(level + 1);
            nodes_[id].children[child] = made;
        }
        id = nodes_[id].children[child];
        ++nodes_[id].pixel_count;
    }
    nodes_[id].sum.add(pixel);

    while (leaf_count_ > most_leaves_) merge(nodes_[take_least_used_branch()]);
}

/// The order of the list decides between equally used branches, and with that the palette.
color_tree::node_id color_tree::take_least_used_branch() {
    while (branches_[leaf_depth_ - 1].empty()) --leaf_depth_;
    // All nodes one level further down are leaves, so merging one of these branches never has to
    // descend.
    std::vector<node_id>& deepest = branches_[leaf_depth_ - 1];

    const auto least = std::ranges::min_element(deepest, {}, [&](node_id id) { return nodes_[id].pixel_count; });
    const node_id taken = std::exchange(*least, node_id{deepest.back()});
    deepest.pop_back();
    return taken;
}

// The branch has already counted the pixels of its children, so only the sums are added. Three
// children make two leaves fewer; a single child makes none fewer, and the caller has to merge
// again.
void color_tree::merge(node& branch) {
    for (const node_id child : branch.children) {
        if (child == no_child) continue;
        branch.sum += nodes_[child].sum;
        unused_.push_back(child);
        --leaf_count_;
    }
    branch.is_leaf = true;
    ++leaf_count_;
}

std::vector<palette_entry> color_tree::build_palette() {
    std::vector<palette_entry> palette;
    number_leaves(nodes_[root], palette);
    return palette;
}

void color_tree::number_leaves(node& subtree, std::vector<palette_entry>& palette) {
    if (subtree.is_leaf) {
        // Fits a byte as long as there are at most 256 leaves.
        subtree.index = static_cast<uint8_t>(palette.size());
        palette.push_back(subtree.sum.mean(subtree.pixel_count));
        return;
    }
    for (const node_id child : subtree.children) {
        if (child != no_child) number_leaves(nodes_[child], palette);
    }
}

std::optional<uint8_t> color_tree::find(color pixel) const {
    node_id id = root;
    for (int32_t level = 0; !nodes_[id].is_leaf; ++level) {
        id = nodes_[id].children[child_for(pixel, level)];
        if (id == no_child) return std::nullopt;
    }
    return nodes_[id].index;
}

}  // namespace qm
