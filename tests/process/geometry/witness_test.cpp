// The same operations by netpbm, and a page by Ghostscript.
#include "process/grids.hpp"
#include "support/tools.hpp"

namespace qm::test {
namespace {

// Each command gets the picture as PNM and must give the same colours as the library call beside
// it, within the tolerance. The width of 83 is no multiple of 8, so rows of 1 bit pixels end
// inside a byte.
TEST(Witness, NetpbmAgrees) {
    struct witnessed {
        std::string command;
        std::vector<form> kinds;
        int32_t tolerance;
        std::function<int32_t(HQUIL)> run;
    };
    // Both corners belong to the area: 5 to 40 is 36 columns and 3 to 20 is 18 rows, as the pamcut
    // case asks. It is static so that the lambdas, which capture nothing, can take its address.
    static constexpr QM_rect area{5, 3, 40, 20};
    static constexpr uint32_t black = 0;
    const std::vector<form> all{1, run_lists, 4, 8, 24};
    const witnessed cases[] = {
        {"pamflip -lr", all, 0, [](HQUIL i) { return QM_IP_flip(i, QM_FLIP_HORIZONTAL); }},
        {"pamflip -tb", all, 0, [](HQUIL i) { return QM_IP_flip(i, QM_FLIP_VERTICAL); }},
        {"pamflip -cw", all, 0, [](HQUIL i) { return QM_IP_rotate_multiple_90(i, QM_TURN_RIGHT); }},
        {"pamflip -r180", all, 0, [](HQUIL i) { return QM_IP_rotate_multiple_90(i, QM_TURN_HALF); }},
        {"pamflip -ccw", all, 0, [](HQUIL i) { return QM_IP_rotate_any_angle(i, -90, QM_ROTATE_GROW); }},
        {"pamcut 5 3 36 18", all, 0, [](HQUIL i) { return QM_IP_crop(i, &area); }},
        {"pamenlarge 4", all, 0, [](HQUIL i) { return QM_IP_resize(i, 4 * 83, 4 * 45, QM_RESIZE_REPLICATE); }},
        {"pnmpad -black -l 2 -r 2 -t 2 -b 2", all, 0,
         [](HQUIL i) { return QM_IP_draw_frame(i, 2, QM_FRAME_AROUND, &black); }},
        {"pamscale -linear -xsize 31 -ysize 19",
         {8, 24},
         3,
         [](HQUIL i) { return QM_IP_resize(i, 31, 19, QM_RESIZE_AREA_AVERAGE); }},
        {"ppmtopgm", {4, 24}, 2, QM_IP_convert_to_gray},
    };
    for (const auto& [command, kinds, tolerance, run] : cases) {
        for (const form kind : kinds) {
            const image picture = noise_image(83, 45, kind);
            // The tool has to run first, as the call below changes the picture in place.
            const pixel_grid expected = colors_of_pnm(run_tool(command, to_pnm(picture)));
            ASSERT_OK(run(picture));
            EXPECT_LE(largest_difference(colors_of(picture), expected), tolerance) << command << ", " << kind;
        }
    }
}

TEST(Witness, ImageMagickSeparatesTheSameInks) {
    // Without profiles both take black as what no channel reaches; they part only near black.
    const image picture = noise_image(83, 45, 24);
    // Read before the promotion, which replaces the colours by inks.
    const pixel_grid colors = colors_of(picture);
    const byte_vector inks = run_tool("convert ppm:- -colorspace CMYK -depth 8 cmyk:-", to_pnm(picture));
    ASSERT_EQ(inks.size(), colors.values.size() * 4);
    ASSERT_OK(QM_IP_color_promote(picture, QM_PROMOTE_TO_32));
    const values ours = values_of(picture);

    int32_t compared = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        const uint32_t color = colors.values[i];
        const uint32_t brightest = std::max({color >> 16 & 0xFF, color >> 8 & 0xFF, color & 0xFF});
        if (brightest < 32) continue;
        ++compared;
        for (size_t ink = 0; ink < 4; ++ink) {
            const auto theirs = static_cast<int32_t>(inks[i * 4 + ink]);
            // The lowest byte of a pixel holds cyan, followed by magenta, yellow and black, in the
            // order of the raw CMYK bytes.
            const auto mine = static_cast<int32_t>(ours[i] >> (8 * ink) & 0xFF);
            EXPECT_LE(std::abs(mine - theirs), 1) << "pixel " << i << ", ink " << ink;
        }
    }
    // Of the 83 * 45 = 3735 pixels more than 3000 must have been compared, so that skipping dark
    // ones cannot empty the check.
    EXPECT_GT(compared, 3000);
}

TEST(Witness, DeskewFindsTheTiltOfRenderedText) {
    for (const double tilt : {0.0, 0.7, -2.0, 4.3, -11.0}) {
        // Draws 43 lines of text, at heights -300 to 288 in steps of 14, about a turned origin.
        // PostScript turns anticlockwise for positive angles, so the angle found must have that
        // sign too.
        const std::string program = "/Times-Roman 11 selectfont 300 400 translate " + std::to_string(tilt) +
                                    " rotate -300 14 300 { -230 exch moveto"
                                    " (A scanner seldom takes a sheet quite straight, and the lines of a letter show it"
                                    " at once to the reader.) show } for showpage";
        const image page =
            image_of_pnm(run_tool("gs -q -dSAFER -sDEVICE=pbmraw -r200 -sPAPERSIZE=a4 -o - -", bytes_of(program)));
        // A value far outside the tolerance, so that a call which succeeds without storing an
        // angle fails the comparison.
        double angle = 999;
        ASSERT_OK(QM_IP_deskew_angle_find(page, &angle));
        EXPECT_NEAR(angle, tilt, 0.2);
    }
}

}  // namespace
}  // namespace qm::test
