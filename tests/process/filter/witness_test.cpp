// The neighbourhood filters against ImageMagick, away from the borders, where both follow the textbook definition.
// ImageMagick rounds where the filters truncate, so a level may differ by 1.
#include "support/checks.hpp"
#include "support/images.hpp"
#include "support/tools.hpp"

namespace qm::test {
namespace {

/// The pixels that lie at least `margin` pixels away from every border.
pixel_grid inner_part(const pixel_grid& whole, int32_t margin) {
    pixel_grid part = whole;
    part.width = whole.width - 2 * margin;
    part.height = whole.height - 2 * margin;
    part.values.clear();
    for (int32_t y = margin; y < whole.height - margin; ++y) {
        for (int32_t x = margin; x < whole.width - margin; ++x) part.values.push_back(whole.at(x, y));
    }
    return part;
}

TEST(Witness, ImageMagickAgreesInsideTheBorders) {
    const int32_t high_pass_with_centre[] = {1, -2, 1, -2, 8, -2, 1, -2, 1};
    const int32_t lopsided[] = {1, 2, -7, 0, 3, 0, 2, -1};
    const struct {
        std::string options;
        int32_t margin;
        std::function<int32_t(HQUIL)> run;
    } cases[] = {
        // A kernel that is not symmetric shows that neither side flips it.
        {"-morphology Correlate '4x2+2+1: 0.3,0.6,-2.1,0 0.9,0,0.6,-0.3'", 2,
         [&](HQUIL i) {
             return QM_IP_convolve_matrix(i, nullptr, lopsided, 4, 2, 0.3, QM_CHANNEL_RGB, QM_CONVOLVE_CLIP, 0);
         }},
        {"-morphology Correlate '3x3: 0.25,-0.5,0.25 -0.5,2,-0.5 0.25,-0.5,0.25'", 1,
         [&](HQUIL i) {
             return QM_IP_convolve_matrix(i, nullptr, high_pass_with_centre, 3, 3, 0.25, QM_CHANNEL_RGB,
                                          QM_CONVOLVE_CLIP, 0);
         }},
        {"-morphology Correlate '3x3: 0.5,-1,0.5 -1,3,-1 0.5,-1,0.5'", 1,
         [](HQUIL i) { return QM_IP_sharpen(i, nullptr, 3); }},
        {"-define convolve:scale=! -morphology Correlate Square:2", 2,
         [](HQUIL i) { return QM_IP_smooth(i, nullptr, 2); }},
        {"-statistic Median 7x7", 3, [](HQUIL i) { return QM_IP_median(i, nullptr, 7, 7); }},
    };
    for (const auto& [options, margin, run] : cases) {
        for (const form kind : {8, 24}) {
            const image picture = noise_image(37, 23, kind);
            const pixel_grid expected =
                colors_of_pnm(run_tool("convert pnm:- " + options + " -depth 8 pnm:-", to_pnm(picture)));
            ASSERT_OK(run(picture));
            EXPECT_LE(largest_difference(inner_part(colors_of(picture), margin), inner_part(expected, margin)), 1)
                << options << ", " << kind;
        }
    }
}

}  // namespace
}  // namespace qm::test
