/*
 * Checks the colour reductions against tables of dither thresholds, palettes worked out
 * beforehand, and plain models of error diffusion, nearest colour search and the octree. The
 * reductions work in place, so a source grid is read before the call and the indices and palette
 * after it. The models visit rows from the bottom up and give ties to the first candidate, since
 * both choices affect the errors passed on and the order of tree merges. Later tests make calls
 * fail and require unchanged pixels, and replace the hook that turns 16 bit grey into 8 bits.
 */
#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "support/checks.hpp"
#include "support/images.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

using reduction = std::function<int32_t(HQUIL)>;
using triple = std::array<int32_t, 3>;  ///< red, green, blue

// Red is not masked, so the top byte of the colour must be 0.
triple channels_of(uint32_t color) {
    return {static_cast<int32_t>(color >> 16), static_cast<int32_t>(color >> 8 & 255),
            static_cast<int32_t>(color & 255)};
}

// The weights add up to 256, so white stays at 255. For 0x0A141F the sum is 770 + 3020 + 868 =
// 4658, which gives 18.
int32_t luminance_of(uint32_t color) {
    const auto [red, green, blue] = channels_of(color);
    return (77 * red + 151 * green + 28 * blue) >> 8;
}

image flat_image(int32_t width, int32_t height, uint32_t color) {
    return make_image(width, height, 24, values(static_cast<size_t>(width) * height, color));
}

image row_of(const values& colors) { return make_image(static_cast<int32_t>(colors.size()), 1, 24, colors); }

// A palette shorter than count is filled up with zeros, so callers may ask for more entries than
// were stored.
values first_entries(HQUIL source, size_t count) {
    values palette = pixels_of(source).palette;
    palette.resize(count);
    return palette;
}

/// The lowest grey level that turns a pixel of a screen white.
values turning_levels(int32_t side, const reduction& reduce, uint32_t white) {
    // A pixel that turns white at no level from 1 to 255 keeps the 0 set here.
    values levels(static_cast<size_t>(side) * side);
    // Levels fall, so the last one written for a pixel is the lowest that still gives white. Going
    // upwards would leave 255 wherever that level is white.
    for (uint32_t level = 255; level > 0; --level) {
        const image picture = flat_image(side, side, level * 0x010101);
        EXPECT_OK(reduce(picture));
        const pixel_grid result = pixels_of(picture);
        for (int32_t i = 0; i < side * side; ++i) {
            // Element 0 belongs to the left pixel of the bottom row, since i / side counts rows
            // upwards while y grows downwards.
            if (result.at(i % side, side - 1 - i / side) == white) levels[i] = level;
        }
    }
    return levels;
}

TEST(OrderedDither, UsesItsMatricesFromTheBottomRowUp) {
    // The screen is 16 pixels wide, so element 11 * 16 starts the twelfth row from the bottom.
    const values fine = turning_levels(16, [](HQUIL h) { return QM_IP_color_reduce_bayer(h, 1, nullptr); }, 1);
    EXPECT_EQ(values(fine.begin(), fine.begin() + 8), (values{2, 236, 60, 220, 16, 232, 56, 216}));
    EXPECT_EQ(values(&fine[11 * 16], &fine[11 * 16 + 4]), (values{164, 100, 148, 84}));
    // The 256 cells can only hold levels 1 to 255 if each pixel turns white at some level. 255
    // distinct values then mean that every level occurs and just one of them occurs twice.
    EXPECT_EQ(std::set(fine.begin(), fine.end()).size(), 255U);

    const values coarse = turning_levels(8, [](HQUIL h) { return QM_IP_color_reduce_bayer(h, 4, nullptr); }, 15);
    const values thresholds{2, 60, 16, 56, 3, 57, 13, 53, 34, 18, 48, 32, 35, 19, 45, 29, 10, 50, 6, 64, 11, 51, 7, 61};
    // A threshold out of 64 becomes a step out of 15, rounded up, and each step is 16 grey levels
    // wide. Threshold 2 gives (30 + 63) / 64 = 1 and so level 16; threshold 60 gives 963 / 64 = 15
    // and so level 240.
    for (size_t i = 0; i < thresholds.size(); ++i) EXPECT_EQ(coarse[i], (thresholds[i] * 15 + 63) / 64 * 16) << i;
}

TEST(Halftone, GrowsDotsInAChequerboard) {
    const values levels = turning_levels(8, [](HQUIL h) { return QM_IP_color_reduce_halftone(h, 5); }, 1);
    // Keys are rows counted from the bottom, values are thresholds from 1 to 32.
    const std::map<size_t, values> rows{
        {0, {14, 12, 13, 16, 19, 21, 20, 17}}, {2, {6, 1, 2, 11, 27, 32, 31, 22}}, {5, {28, 29, 30, 23, 5, 4, 3, 10}}};
    for (const auto& [row, thresholds] : rows) {
        // The division rounds up to the first level that reaches the threshold: 14 gives (3570 +
        // 31) / 32 = 112.
        for (size_t x = 0; x < 8; ++x) EXPECT_EQ(levels[row * 8 + x], (thresholds[x] * 255 + 31) / 32);
    }
}

TEST(Dither, TheTwoStandardPalettesDifferInOrderAndACallersPrefersTheLowerIndex) {
    const values corners{0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
    const image ordered = row_of(corners);
    ASSERT_OK(QM_IP_color_reduce_bayer(ordered, 4, nullptr));
    // Blue is entry 12 and red entry 9 in this palette; the diffusion palette below has the two
    // exchanged.
    EXPECT_EQ(pixels_of(ordered).values, (values{0, 12, 10, 9, 15}));
    EXPECT_EQ(first_entries(ordered, 9),
              (values{0, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080, 0xC0C0C0}));

    const image diffused = row_of(corners);
    ASSERT_OK(QM_IP_color_reduce_diffuse(diffused, 4, 0, nullptr));
    EXPECT_EQ(pixels_of(diffused).values, (values{0, 9, 10, 12, 15}));

    std::array<QM_palette_entry, 16> palette{};
    // Entries 3 and 7 are equally near to white, and the other fourteen are black. The expected
    // indices 3 and 0 are the lowest of each group.
    palette[3] = palette[7] = {250, 250, 250, 0};
    const image own = row_of({0xFFFFFF, 0});
    ASSERT_OK(QM_IP_color_reduce_bayer(own, 4, palette.data()));
    EXPECT_EQ(pixels_of(own).values, (values{3, 0}));
}

// The pixel has the channels 10, 20 and 31. Its mean is 61 / 3 = 20. The weights 2, 0, -1 give (20
// - 31) / 1 = -11, which as a byte is 245. Two weights of INT32_MAX give 51 / 2 = 25, provided
// that the sums are kept in more than 32 bits.
TEST(Threshold, ComparesTheChosenValue) {
    const struct {
        int32_t method;
        triple weights;
        uint32_t value;
    } cases[] = {
        {QM_THRESHOLD_LUMINANCE, {}, 18},
        {QM_THRESHOLD_MEAN, {}, 20},
        {QM_THRESHOLD_WEIGHTED, {1, 0, 0}, 10},
        {QM_THRESHOLD_WEIGHTED, {2, 0, -1}, 245},
        {QM_THRESHOLD_WEIGHTED, {0, INT32_MAX, INT32_MAX}, 25},
    };
    for (const auto& [method, weights, value] : cases) {
        // Only the low 16 bits of the threshold count: adding 0x10000 changes nothing, while
        // adding 0x100 puts it above any byte, so the pixel no longer matches.
        for (const uint32_t threshold : {value, value + 1, value + 0x10000, value + 0x100}) {
            const image pixel = row_of({0x0A141F});
            ASSERT_OK(QM_IP_color_reduce_to_bitonal(pixel, method, threshold, weights[0], weights[1], weights[2]));
            EXPECT_EQ(pixels_of(pixel).at(0, 0), (threshold & 0xFFFF) == value) << value << " against " << threshold;
        }
    }
}

// Where a part of a pixel's error goes: dx columns to the right, rows_up rows towards the top, in
// sixteenths of the error.
struct share {
    int32_t dx, rows_up, sixteenths;
};

/// Error diffusion over a whole plane of errors. `choose` gives a pixel's index and turns its value into its error.
values diffused(const pixel_grid& source, const std::vector<share>& shares,
                const std::function<uint32_t(uint32_t color, triple& carried)>& choose) {
    // A missing position starts with zero errors. Shares that fall outside the picture get entries
    // too, but no pixel reads them, so the edges need no special case.
    std::map<std::pair<int32_t, int32_t>, triple> errors;
    values indices(source.values.size());
    // Shares go to the right or to rows above, so by the time a pixel is visited it has received
    // all of its errors.
    for (int32_t y = source.height - 1; y >= 0; --y) {
        for (int32_t x = 0; x < source.width; ++x) {
            triple error = errors[{x, y}];
            // The call changes error from what was carried in to what is to be passed on, so it
            // has to come before the shares are given out.
            indices[y * source.width + x] = choose(source.at(x, y), error);
            for (const auto& [dx, rows_up, sixteenths] : shares) {
                // Each share is cut towards zero by itself, so the shares may add up to less than
                // the error: an error of 10 with 7 sixteenths passes on 70 / 16 = 4.
                for (size_t c = 0; c < 3; ++c) errors[{x + dx, y - rows_up}][c] += error[c] * sixteenths / 16;
            }
        }
    }
    return indices;
}

/// The same for a palette, from which `look_up` chooses for a colour within 0..255.
values diffused_colors(const pixel_grid& source, const std::vector<share>& shares, const values& palette,
                       const std::function<uint32_t(triple)>& look_up) {
    return diffused(source, shares, [&](uint32_t color, triple& error) {
        triple wanted{};
        // The sum is kept unclamped in error, and only the colour looked up is clamped. With 40
        // carried onto 230 the search sees 255 but error holds 270, so an entry of 255 leaves an
        // error of 15 and not 0.
        for (size_t c = 0; c < 3; ++c) wanted[c] = std::clamp(error[c] += channels_of(color)[c], 0, 255);
        const uint32_t index = look_up(wanted);
        for (size_t c = 0; c < 3; ++c) error[c] -= channels_of(palette[index])[c];
        return index;
    });
}

// Of entries at equal distance min_element returns the first, so ties go to the lower index.
uint32_t nearest(const values& palette, const std::function<int32_t(triple)>& distance) {
    const auto best =
        std::ranges::min_element(palette, {}, [&](uint32_t entry) { return distance(channels_of(entry)); });
    return static_cast<uint32_t>(best - palette.begin());
}

TEST(Diffusion, To1BitScalesTheErrorByTheThreshold) {
    for (const form kind : {4, 8, 24}) {
        for (const uint32_t threshold : {0U, 60U, 128U, 200U, 255U, 256U, 400U, UINT32_MAX}) {
            const image picture = noise_image(37, 9, kind);
            // The scale is the distance of the threshold from the nearer end of 0..255: 60 gives
            // 60, 200 gives 55. At 0, at 255 and above it is 0, which turns diffusion into a plain
            // threshold.
            const int32_t scale = threshold > 255 ? 0 : static_cast<int32_t>(std::min(threshold, 255 - threshold));
            const values expected = diffused(colors_of(picture), {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}},
                                             [&](uint32_t color, triple& error) {
                                                 const int32_t level = luminance_of(color) + error[0];
                                                 // Compared in 64 bits because level can be negative
                                                 // and the threshold can be UINT32_MAX, which must
                                                 // count as a large number and not as -1.
                                                 const bool is_white = level >= int64_t{threshold};
                                                 // At threshold 60 a level of 100 turns white and
                                                 // passes on (100 - 255) * 60 / 128 = -72. Only the
                                                 // first channel carries an error here, as the model
                                                 // works on luminance.
                                                 error[0] = (is_white ? level - 255 : level) * scale / 128;
                                                 return is_white;
                                             });
            ASSERT_OK(QM_IP_color_reduce_diffuse(picture, 1, threshold, nullptr));
            EXPECT_EQ(pixels_of(picture).values, expected) << kind << " at " << threshold;
            EXPECT_EQ(picture.storage(), QM_STORAGE_RUNS);
            EXPECT_EQ(pixels_of(picture).palette, (values{0, 0xFFFFFF}));
        }
    }
}

TEST(Diffusion, To4BitsPassesOnThirteenSixteenths) {
    const image picture = noise_image(37, 9, 24);
    const pixel_grid source = pixels_of(picture);
    ASSERT_OK(QM_IP_color_reduce_diffuse(picture, 4, 0, nullptr));
    const pixel_grid result = pixels_of(picture);
    // The shares are 7 + 5 + 1 = 13, with nothing going up and to the left. The colour is cut to
    // its top four bits for the search alone, 200 becoming 12 * 17 = 204, while the error is still
    // taken from the full value.
    EXPECT_EQ(result.values,
              diffused_colors(source, {{1, 0, 7}, {0, 1, 5}, {1, 1, 1}}, result.palette, [&](triple wanted) {
                  return nearest(result.palette, [&](triple entry) {
                      int32_t sum = 0;
                      for (size_t c = 0; c < 3; ++c)
                          sum += (wanted[c] / 16 * 17 - entry[c]) * (wanted[c] / 16 * 17 - entry[c]);
                      return sum;
                  });
              }));
}

TEST(Diffusion, ARowTooBusyForARunListGivesPackedRows) {
    // One row changes colour at every pixel, which makes 40000 runs. Pure black and white leave no
    // error at threshold 128, so the result must have the same colours as the source.
    const image wide = make_image(40000, 2, 8, [](int32_t x, int32_t y) { return y == 0 && x % 2 ? 255 : 0; });
    const pixel_grid before = colors_of(wide);
    ASSERT_OK(QM_IP_color_reduce_diffuse(wide, 1, 128, nullptr));
    EXPECT_EQ(wide.storage(), QM_STORAGE_PLAIN);
    EXPECT_TRUE(colors_of(wide) == before);
}

/// The octree at its plainest: a map from the top bits of a colour to its node.
class plain_octree {
public:
    // Merging follows each pixel and not the whole picture, so the order of the pixels shapes the
    // tree. The limit must be at least 8, since up to eight nodes of the first level have no
    // parent to be merged into.
    plain_octree(const pixel_grid& source, size_t most_leaves) {
        for (int32_t y = source.height - 1; y >= 0; --y) {
            for (int32_t x = 0; x < source.width; ++x) {
                insert(channels_of(source.at(x, y)));
                while (leaves_ > most_leaves) merge_least_used();
            }
        }
        // The map is sorted by path, so leaves are numbered depth first with child 0 before child
        // 7. Palette indices depend on this order.
        for (auto& [path, each] : nodes_) {
            if (!each.is_leaf) continue;
            each.index = static_cast<uint32_t>(palette.size());
            // Each channel is the mean of the leaf's pixels, cut to a whole number.
            palette.push_back(each.sum[0] / each.count << 16 | each.sum[1] / each.count << 8 |
                              each.sum[2] / each.count);
        }
    }

    // The whole division makes sums such as 3, 4 and 5 equal, so the order of the candidates often
    // decides.
    static int32_t distance(triple a, triple b) {
        return (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2])) / 3;
    }

    // Walks down until it meets a leaf. A colour whose path has none is matched with the nearest
    // palette entry, and that answer is stored as a new leaf, so later colours with the same top
    // bits get it without a search. Results therefore depend on the order of the calls.
    uint32_t look_up(triple color) {
        for (size_t level = 1; level <= depth_; ++level) {
            // The access adds an empty node where the path is missing. It is no leaf, so the walk
            // goes on, and the palette has already been collected by then.
            const node& found = nodes_[path_of(color, level)];
            if (found.is_leaf) return found.index;
        }
        const uint32_t index = nearest(palette, [&](triple entry) { return distance(entry, color); });
        nodes_[path_of(color, depth_)] = {.is_leaf = true, .index = index};
        return index;
    }

    values palette;

private:
    // Count and sum cover every colour that has passed through the node, also while it has
    // children. That is why a merge only has to turn it into a leaf.
    struct node {
        bool is_leaf = false;
        uint32_t index = 0;
        int32_t count = 0;
        triple sum{};
    };

    static std::string path_of(triple color, size_t level) {
        std::string path;
        // Each level adds one digit made of one bit of red, green and blue, from bit 7 down. The
        // colour (200, 100, 50) has the bits 1, 0, 0 and then 1, 1, 0, so two levels give "46". A
        // parent's path is the start of its children's paths.
        for (size_t bit = 7; path.size() < level; --bit)
            path +=
                static_cast<char>('0' + (color[0] >> bit & 1) * 4 + (color[1] >> bit & 1) * 2 + (color[2] >> bit & 1));
        return path;
    }

    // The walk ends at a leaf made earlier or at the current depth, where each new node is a leaf.
    // Once depth_ has fallen, new paths are shorter as well.
    void insert(triple color) {
        for (size_t level = 1;; ++level) {
            node& each = nodes_[path_of(color, level)];
            if (each.count++ == 0) {
                each.is_leaf = level == depth_;
                if (each.is_leaf) ++leaves_;
                // Inner nodes are listed by level in order of creation, which settles ties between
                // equal counts when merging.
                if (!each.is_leaf) branches_[level].push_back(path_of(color, level));
            }
            for (size_t c = 0; c < 3; ++c) each.sum[c] += color[c];
            if (each.is_leaf) return;
        }
    }

    void merge_least_used() {
        while (branches_[depth_ - 1].empty()) --depth_;
        // The deepest level that still has inner nodes, so the children removed below are all
        // leaves.
        auto& list = branches_[depth_ - 1];
        const auto least =
            std::ranges::min_element(list, {}, [&](const std::string& path) { return nodes_[path].count; });
        // Erasing returns 1 for a child that existed and 0 otherwise, so leaves_ falls by the true
        // number of children. A node with a single child leaves the total unchanged, which is why
        // the constructor merges in a loop.
        for (char child = '0'; child < '8'; ++child) leaves_ -= nodes_.erase(*least + child);
        nodes_[*least].is_leaf = true;
        ++leaves_;
        // The last node takes the place of the removed one instead of the rest moving up. This
        // changes the order of the list and with it the outcome of later ties.
        least->swap(list.back());
        list.pop_back();
    }

    std::map<std::string, node> nodes_;
    std::array<std::vector<std::string>, 6> branches_;
    size_t depth_ = 6;
    size_t leaves_ = 0;
};

TEST(Octree, MergesAndMapsInItsFixedOrder) {
    // The limits are pinned as well: asking for 3 gives a tree of 8 leaves, 300 gives 256, and
    // anything above 16 leads to 8 bits.
    const struct {
        uint32_t asked, count;
        int32_t is_fast, bits;
    } cases[] = {{3, 8, 0, 4}, {16, 16, 0, 4}, {16, 16, 1, 4}, {17, 17, 0, 8}, {300, 256, 0, 8}};
    for (const auto& each : cases) {
        const image pictures[] = {photo_image(41, 23), noise_image(30, 20, 24), noise_image(19, 7, 8)};
        for (const image& picture : pictures) {
            const pixel_grid source = colors_of(picture);
            plain_octree tree(source, each.count);
            const auto look_up = [&](triple wanted) {
                if (each.is_fast || each.bits == 8) return tree.look_up(wanted);
                values found;
                // The slower 4 bit mapping tries the colour at five brightnesses and keeps the
                // entry nearest to the unshifted one, the first on a tie. All five look-ups may
                // store leaves, so their order matters to later pixels too.
                for (int32_t shift = -40; shift <= 40; shift += 20) {
                    triple trial = wanted;
                    for (int32_t& value : trial) value = std::clamp(value + shift, 0, 255);
                    found.push_back(tree.look_up(trial));
                }
                return std::ranges::min(found, {}, [&](uint32_t index) {
                    return plain_octree::distance(channels_of(tree.palette[index]), wanted);
                });
            };

            ASSERT_OK(QM_IP_color_reduce_octree(picture, each.is_fast, each.asked, 0, nullptr));
            EXPECT_EQ(picture.bits(), each.bits);
            EXPECT_EQ(first_entries(picture, tree.palette.size()), tree.palette) << each.asked;
            EXPECT_EQ(pixels_of(picture).values,
                      diffused_colors(source, {{1, 0, 2}, {2, 0, 2}, {-1, 1, 4}, {0, 1, 4}, {1, 1, 2}}, tree.palette,
                                      look_up));
        }
    }
}

TEST(Octree, TakesItsPaletteFromAList) {
    std::vector<QM_color> list;
    // Twenty colours from 200 down to 10. As 200 is a multiple of 10, the unsigned level reaches
    // exactly 0 and the loop ends.
    for (uint8_t level = 200; level > 0; level -= 10) list.push_back({level, 0, 0});
    const image picture = row_of({10, 200, 100});
    // The first ten colours stop at 110, so the picture's 100 and 10 are not among them and the
    // call is refused.
    EXPECT_ERROR(QM_IP_color_reduce_octree(picture, 0, 20, 10, list.data()), QM_ERR_OPTION);
    ASSERT_OK(QM_IP_color_reduce_octree(picture, 0, 20, 20, list.data()));
    // Indices are positions in the list and not leaf numbers: 10 is the last of twenty, and 100 is
    // at (200 - 100) / 10 = 10.
    EXPECT_EQ(pixels_of(picture).values, (values{19, 0, 10}));
    EXPECT_EQ(first_entries(picture, 2), (values{200, 190}));

    const std::vector<QM_color> two(list.begin(), list.begin() + 2);
    EXPECT_ERROR(QM_IP_color_reduce_octree(row_of({190, 100}), 0, 8, 2, two.data()), QM_ERR_OPTION);
    const image matching = row_of({190, 200});
    ASSERT_OK(QM_IP_color_reduce_octree(matching, 0, 8, 2, two.data()));
    EXPECT_EQ(pixels_of(matching).values, (values{1, 0}));
    EXPECT_EQ(first_entries(matching, 4), (values{200, 190, 0, 0}));

    // A list is told by its address: one of no colours holds none of the tree's, and a length without one is no list.
    EXPECT_ERROR(QM_IP_color_reduce_octree(row_of({190, 200}), 0, 8, 0, two.data()), QM_ERR_OPTION);
    EXPECT_OK(QM_IP_color_reduce_octree(row_of({190, 200}), 0, 8, 2, nullptr));
}

TEST(MedianCut, SplitsTheShallowestBoxAtItsMedian) {
    // 32 equally frequent reds fall into pairs, in the order in which four rounds of halving number them.
    values reds;
    for (uint32_t level = 0; level < 256; level += 8) reds.push_back(level << 16);
    const image picture = row_of(reds);
    ASSERT_OK(QM_IP_color_reduce_median_cut(picture, 1, 5));
    values means;
    // Pair p holds the reds 16p and 16p + 8 with the mean 16p + 4. A split leaves the lower half
    // in its place and numbers the upper half next, so entry i holds the pair whose four bits are
    // those of i reversed: entry 1 is pair 8, entry 2 is pair 4.
    for (const uint32_t pair : {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15})
        means.push_back((pair * 16 + 4) << 16);
    // Asking for 5 still fills 16 entries; the seventeenth stays 0.
    means.push_back(0);
    EXPECT_EQ(first_entries(picture, 17), means);
    for (int32_t x = 0; x < 32; ++x)
        EXPECT_EQ(colors_of(picture).at(x, 0), static_cast<uint32_t>(x / 2 * 16 + 4) << 16);

    // Ten times as many pixels in the darker half: the boxes there are not split first, as every box of one depth is
    // split before any deeper one.
    values weighted_reds;
    for (uint32_t level = 0; level < 256; level += 8)
        weighted_reds.insert(weighted_reds.end(), level < 128 ? 10 : 1, level << 16);
    const image heavy = row_of(weighted_reds);
    ASSERT_OK(QM_IP_color_reduce_median_cut(heavy, 1, 16));
    means.clear();
    // The first cut comes after level 64, where 90 of the 176 pixels are reached. The bright half
    // ends in just two boxes, 128 to 184 with the mean 156 and 192 to 248 with the mean 220, while
    // some dark levels get a box of their own.
    for (const uint32_t red : {4, 76, 40, 112, 24, 96, 56, 156, 16, 88, 48, 120, 32, 104, 64, 220})
        means.push_back(red << 16);
    EXPECT_EQ(first_entries(heavy, 16), means);

    // Green is the widest channel, and its darkest colour has half of the pixels.
    const image weighted = row_of({0x100000, 0x100000, 0x008000, 0x20FF00});
    ASSERT_OK(QM_IP_color_reduce_median_cut(weighted, 1, 16));
    // Three colours give three entries although 16 were asked for. Green 0xFF comes back as 0xF8,
    // because the colours are counted with five bits for each channel.
    EXPECT_EQ(first_entries(weighted, 3), (values{0x100000, 0x008000, 0x20F800}));
}

TEST(MedianCut, KeepsTheOrderInWhichItsSortLeavesEqualColors) {
    // The medians of this lattice fall among equal values, so another sort gives other means.
    values lattice;
    // Five reds, five greens and three blues, each a multiple of 8, so cutting to five bits loses
    // nothing.
    for (uint32_t i = 0; i < 75; ++i) lattice.push_back((i % 5 * 48) << 16 | (i / 5 % 5 * 40) << 8 | (i / 25 * 56));
    const image picture = row_of(lattice);
    ASSERT_OK(QM_IP_color_reduce_median_cut(picture, 1, 16));
    EXPECT_EQ(first_entries(picture, 16),
              (values{0x181400, 0x6C1E0E, 0x0C8C0E, 0x6C7800, 0x0C0A54, 0x7C2043, 0x007059, 0xA3604E, 0x1C4021,
                      0xB6280B, 0x43902C, 0xAC880B, 0x432070, 0xB61059, 0x4C8070, 0xA39064}));
}

// The source has to be read before the reduction. Each colour is cut to its five bit cell, 0x2F
// becoming 0x28, before the weighted distance is taken, and equal distances go to the lower index.
void expect_nearest_entries(const pixel_grid& source, HQUIL reduced, size_t count) {
    const values palette = first_entries(reduced, count);
    values expected;
    for (const uint32_t color : source.values) {
        const triple cell = channels_of(color & 0xF8F8F8);
        expected.push_back(nearest(palette, [&](triple entry) {
            return (77 * std::abs(cell[0] - entry[0]) + 151 * std::abs(cell[1] - entry[1]) +
                    28 * std::abs(cell[2] - entry[2])) >>
                   8;
        }));
    }
    EXPECT_EQ(pixels_of(reduced).values, expected);
}

TEST(MedianCut, MapsToTheNearestEntryUnlessAskedToBeFast) {
    const image picture = noise_image(30, 20, 24);
    const pixel_grid source = pixels_of(picture);
    // The count is taken from the low 16 bits, so this asks for 40 entries.
    ASSERT_OK(QM_IP_color_reduce_median_cut(picture, 0, 0x10000 + 40));
    expect_nearest_entries(source, picture, 40);
}

TEST(Popularity, KeepsTheMostFrequentColors) {
    values colors;
    for (uint32_t level = 0; level < 18; ++level) colors.push_back(level * 8 << 8);
    colors.insert(colors.end(), {0x8800, 0x8800, 0x2800});
    const image picture = row_of(colors);
    const pixel_grid source = pixels_of(picture);
    ASSERT_OK(QM_IP_color_reduce_popularity(picture, 0, 16));
    // 0x8800 occurs three times and 0x2800 twice; the other sixteen colours occur once, so two of
    // them are dropped. Their order is part of the expected result.
    EXPECT_EQ(first_entries(picture, 7), (values{0x8800, 0x2800, 0x1000, 0x1800, 0x2000, 0x0000, 0x3000}));
    expect_nearest_entries(source, picture, 16);

    const image all_kept = row_of(colors);
    // A count of 8 does not limit the palette to eight here: all 18 colours are expected, in
    // rising order and not by frequency.
    ASSERT_OK(QM_IP_color_reduce_popularity(all_kept, 0, 8));
    EXPECT_EQ(first_entries(all_kept, 18), values(colors.begin(), colors.begin() + 18));
}

TEST(ColorGrid, AColorOfExactly65536PixelsIsNotLost) {
    for (const auto reduce : {QM_IP_color_reduce_median_cut, QM_IP_color_reduce_popularity}) {
        // One row of 256 pixels is dark and the other 256 * 256 = 65536 are white. A 16 bit
        // counter would wrap to 0 and lose white altogether.
        const image picture = make_image(256, 257, 24, [](int32_t, int32_t y) { return y == 0 ? 0x102030 : 0xFFFFFF; });
        ASSERT_OK(reduce(picture, 0, 16));
        EXPECT_EQ(first_entries(picture, 2), (values{0x102030, 0xF8F8F8}));
    }
}

// Each reduction stands with the bit count that its result must have.
const std::vector<std::pair<reduction, int32_t>> every_reduction{
    {[](HQUIL h) { return QM_IP_color_reduce_bayer(h, 1, nullptr); }, 1},
    {[](HQUIL h) { return QM_IP_color_reduce_bayer(h, 4, nullptr); }, 4},
    {[](HQUIL h) { return QM_IP_color_reduce_diffuse(h, 1, 128, nullptr); }, 1},
    {[](HQUIL h) { return QM_IP_color_reduce_diffuse(h, 4, 128, nullptr); }, 4},
    {[](HQUIL h) { return QM_IP_color_reduce_halftone(h, 0); }, 1},
    {[](HQUIL h) { return QM_IP_color_reduce_to_bitonal(h, 0, 128, 0, 0, 0); }, 1},
    {[](HQUIL h) { return QM_IP_color_reduce_median_cut(h, 0, 20); }, 8},
    {[](HQUIL h) { return QM_IP_color_reduce_octree(h, 0, 16, 0, nullptr); }, 4},
    {[](HQUIL h) { return QM_IP_color_reduce_popularity(h, 0, 20); }, 8},
};

TEST(Reduction, ChangesTheImageOnlyWhenItSucceeds) {
    for (const auto& each : every_reduction) {
        const image picture = noise_image(400, 4, 24);
        const pixel_grid before = pixels_of(picture);
        const change_log log;
        {
            const progress_log progress(2);
            EXPECT_ERROR(each.first(picture), QM_ERR_INTERRUPTED);
            // Progress counts down over the four rows, and the call must stop at the second
            // report.
            EXPECT_EQ(progress.calls, (std::vector<progress_log::call>{{3, 4}, {2, 4}}));
            EXPECT_TRUE(pixels_of(picture) == before);
        }
        // The picture is compared after each failed attempt, and the bit count below shows that
        // the last attempt went through.
        for_each_allocation_failure([&] { return each.first(picture); },
                                    [&] { EXPECT_TRUE(pixels_of(picture) == before); });
        EXPECT_EQ(picture.bits(), each.second);
        // One entry for the whole series: the interrupted and failed attempts must not have
        // reported a change.
        EXPECT_EQ(log.changes, (std::vector<change_log::change>{{QM_CHANGE_REDUCED, each.second}}));

        // Pictures without columns or without rows succeed.
        EXPECT_OK(each.first(flat_image(0, 2, 0)));
        EXPECT_OK(each.first(flat_image(2, 0, 0)));
        for (const form& kind : {run_lists, cmyk})
            EXPECT_ERROR(each.first(noise_image(3, 3, kind)), QM_ERR_BIT_COUNT_UNSUPPORTED);
    }

    EXPECT_ERROR(QM_IP_color_reduce_diffuse(noise_image(3, 3, 4), 4, 0, nullptr), QM_ERR_BIT_COUNT_UNSUPPORTED);
    EXPECT_ERROR(QM_IP_color_reduce_to_bitonal(row_of({0}), 3, 0, 1, 1, 1), QM_ERR_OPTION);
    // The weights 1, -2 and 1 add up to 0, which cannot serve as a divisor.
    EXPECT_ERROR(QM_IP_color_reduce_to_bitonal(row_of({0}), QM_THRESHOLD_WEIGHTED, 0, 1, -2, 1), QM_ERR_OPTION);
}

// Counts the calls of the hook below; each test that reads it sets it to 0 first.
int32_t gray_conversions = 0;

// Leaves the picture at 16 bits, so a reduction that relies on the conversion still finds a depth
// it cannot take.
int32_t QM_CALL leave_gray16(HQUIL, intptr_t, intptr_t) { return ++gray_conversions; }

TEST(Reduction, TestsTheTargetBeforeItConverts16BitsAndTheDepthAfter) {
    gray_conversions = 0;
    set_hook(QM_HOOK_GRAY16_TO_GRAY8, leave_gray16);
    const image picture = noise_image(3, 3, gray16);
    EXPECT_ERROR(QM_IP_color_reduce_bayer(picture, 2, nullptr), QM_ERR_BIT_COUNT_UNSUPPORTED);
    EXPECT_ERROR(QM_IP_color_reduce_diffuse(picture, 8, 128, nullptr), QM_ERR_BIT_COUNT_UNSUPPORTED);
    // The targets 2 and 8 were refused before the hook was reached.
    EXPECT_EQ(gray_conversions, 0);

    EXPECT_ERROR(QM_IP_color_reduce_bayer(picture, 8, nullptr), QM_ERR_BIT_COUNT_UNSUPPORTED);
    EXPECT_ERROR(QM_IP_color_reduce_diffuse(picture, 1, 128, nullptr), QM_ERR_BIT_COUNT_UNSUPPORTED);
    // These targets are accepted, so each call runs the hook once and then fails on the unchanged
    // depth, with the same code as before.
    EXPECT_EQ(gray_conversions, 2);
}

TEST(Reduction, ARefusalChangesNothingAndConvertsNo16Bits) {
    gray_conversions = 0;
    set_hook(QM_HOOK_GRAY16_TO_GRAY8, leave_gray16);
    // Nine colours: fewer than ten asked for, or of one leaf, whose mean (2, 2, 2) none of them is.
    std::vector<QM_color> one_leaf(9, QM_color{3, 3, 3});
    // Six levels look at bits 7 to 2, in which 0 and 3 are equal, so all nine colours share a
    // leaf. Its mean is 24 / 9 = 2.
    one_leaf[0] = {};
    const struct {
        form kind;
        reduction reduce;
        int32_t code;
    } cases[] = {
        {gray16, [](HQUIL h) { return QM_IP_color_reduce_halftone(h, 0); }, QM_ERR_BIT_COUNT_UNSUPPORTED},
        {gray16, [](HQUIL h) { return QM_IP_color_reduce_to_bitonal(h, 0, 128, 0, 0, 0); },
         QM_ERR_BIT_COUNT_UNSUPPORTED},
        {gray16, [](HQUIL h) { return QM_IP_color_reduce_to_bitonal(h, 7, 128, 0, 0, 0); },
         QM_ERR_BIT_COUNT_UNSUPPORTED},
        {gray16, [](HQUIL h) { return QM_IP_color_reduce_octree(h, 0, 16, 0, nullptr); }, QM_ERR_BIT_COUNT_UNSUPPORTED},
        {4, [](HQUIL h) { return QM_IP_color_reduce_octree(h, 0, 16, 0, nullptr); }, QM_ERR_BIT_COUNT_UNSUPPORTED},
        {8, [](HQUIL h) { return QM_IP_color_reduce_median_cut(h, 0, 16); }, QM_ERR_BIT_COUNT_UNSUPPORTED},
        {gray16, [](HQUIL h) { return QM_IP_color_reduce_median_cut(h, 0, 16); }, QM_ERR_BIT_COUNT_UNSUPPORTED},
        {8, [](HQUIL h) { return QM_IP_color_reduce_popularity(h, 0, 16); }, QM_ERR_BIT_COUNT_UNSUPPORTED},
        {8, [](HQUIL h) { return QM_IP_color_reduce_to_bitonal(h, 3, 128, 1, 1, 1); }, QM_ERR_OPTION},
        {8, [](HQUIL h) { return QM_IP_color_reduce_to_bitonal(h, QM_THRESHOLD_WEIGHTED, 0, 0, 0, 0); }, QM_ERR_OPTION},
        {8, [&](HQUIL h) { return QM_IP_color_reduce_octree(h, 0, 10, 9, one_leaf.data()); }, QM_ERR_OPTION},
        {24, [&](HQUIL h) { return QM_IP_color_reduce_octree(h, 0, 8, 9, one_leaf.data()); }, QM_ERR_OPTION},
    };
    // For the threshold the depth is tested before the method: an unknown method gives the bit
    // count error on 16 bits but the option error on 8 bits.
    for (const auto& [kind, reduce, code] : cases) {
        SCOPED_TRACE(kind);
        const image picture = noise_image(5, 4, kind);
        const pixel_grid before = pixels_of(picture);
        const change_log log;
        EXPECT_ERROR(reduce(picture), code);
        EXPECT_EQ(pixels_of(picture), before);
        EXPECT_EQ(log.changes, std::vector<change_log::change>{});
    }
    EXPECT_EQ(gray_conversions, 0);
}

// Stands in for a working conversion: it gives the target an 8 bit bitmap of the same size with an
// all black palette, and hands on the result of the replacement.
int32_t QM_CALL make_black_gray8(HQUIL target, intptr_t, intptr_t) {
    const image model = noise_image(QPb_width_get(target), QPb_height_get(target), 8);
    const std::array<QM_palette_entry, 256> black{};
    return QPb_IP_replace_DIB(target, QPb_DIB_alloc(target, QPb_DIB_pointer_get(model), black.data()));
}

TEST(Reduction, DithersWhatTheHookMakesOf16Bits) {
    set_hook(QM_HOOK_GRAY16_TO_GRAY8, make_black_gray8);
    for (const int32_t bits : {1, 4, 8}) {
        const image picture = noise_image(3, 3, gray16);
        const change_log log;
        ASSERT_OK(QM_IP_color_reduce_bayer(picture, bits, nullptr));
        EXPECT_EQ(picture.bits(), bits);
        // Both steps are reported, the conversion first. The reduction is reported for a target of
        // 8 bits too, although the hook has already brought the picture to that depth.
        EXPECT_EQ(log.changes, (std::vector<change_log::change>{{QM_CHANGE_MADE_GRAY, 0}, {QM_CHANGE_REDUCED, bits}}));
    }
}

}  // namespace
}  // namespace qm::test
