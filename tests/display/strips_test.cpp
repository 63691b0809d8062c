// The scalers and masks, seen through the strips that they hand to a device.
#include "display/strips.hpp"

#include "display/pictures.hpp"
#include "image/pixel_row.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

// The depth is known only at run time, while the pixel reader is a template over it, so with_depth
// picks the instance. The result is the raw stored value: an index where the band has a palette, a
// colour where it has none.
uint32_t value_at(const bitmap_view& band, int32_t x, int32_t y) {
    return with_depth(band.bits(), [&]<int Bits>() { return const_pixel_row<Bits>(band.row(y)).get(x); });
}

// Turns a band into plain colours, so that bands of different depths can be compared with one
// expected picture. A band without a palette already holds colours, and its values pass through
// unchanged.
pixel_grid colors_in(const bitmap_view& band) {
    return picture(band.width(), band.height(), [&](int32_t x, int32_t y) {
        const uint32_t value = value_at(band, x, y);
        return band.palette().empty() ? value : std::bit_cast<uint32_t>(band.palette()[value]);
    });
}

/// Stands for a device that shows the image stretched over all of it.
struct device {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 32;
    // Counted in bytes of band rows, padding included. The small default cuts even little pictures
    // into several strips, so an error at a seam between strips shows in nearly every test here;
    // tests that want a single strip pass 1 << 20.
    uint64_t budget = 100;
    // Limits drawing to a part of the device; without a value the whole area is visible.
    std::optional<rect_xywh> clip;

    pixel_grid shown;
    std::vector<box> strips;
    // The depth that the preparation chose for the bands, kept because the colours in shown no
    // longer tell it.
    int32_t band_bits = 0;

    // Takes the steps of a real drawing in their order: settings, geometry, preparation, then
    // scaling, where the callback pastes strips as they arrive. Errors are returned rather than
    // expected away, so tests of failures and interruption call this and the others call draw.
    Status try_draw(HQUIL handle, bool reports_progress = false) {
        const display_view view{*find_image(handle), 0, nullptr, nullptr, rect_xywh{0, 0, width, height}};
        dspl_settings_record prepared = dspl_settings_prepare(view);
        prepared.stretches = 1;
        display_geometry geometry = dspl_geometry(view, prepared);
        // The visible part is cut to the placement first and then turned back into upright
        // coordinates. The two rectangles describe the same pixels, so the second has to be
        // derived again whenever the first changes.
        geometry.visible.device = rect_intersect(clip.value_or(*view.area), geometry.placement.device);
        geometry.visible.unturned = geometry.turn.inverse().rect(geometry.visible.device, prepared.device_rect);

        // Both results are reset before the first step that can fail. After a failed preparation
        // the strips are therefore empty, not those of the previous draw, and pixels that no strip
        // reaches keep the unpainted colour.
        shown = plain_picture(width, height, unpainted);
        strips.clear();
        const FM_display_prep prep = QM_TRY(dspl_display_prepare(view, geometry, bits));
        band_bits = prep.out_bits;
        return dspl_strips_scale(
            {view.image, geometry, prep, reports_progress}, budget, [&](const display_strip& strip) {
                const pixel_grid colors = colors_in(strip.pixels);
                // White in a strip's mask means hidden. Such pixels become unpainted in the strip
                // before it is pasted, so an expected picture can treat a masked pixel and an
                // untouched one alike.
                shown = pasted(shown, strip.mask ? hidden(colors, colors_in(strip.mask), white) : colors, strip.area.x,
                               strip.area.y);
                strips.push_back(box_of(strip.area));
                // An empty status lets the scaler go on to the next strip.
                return Status();
            });
    }

    // Returns a copy of the picture, so the same device can draw again without changing an earlier
    // result.
    pixel_grid draw(HQUIL handle) {
        EXPECT_OK(try_draw(handle).code());
        return shown;
    }
};

// Flipping with white inverts the three colour bytes and leaves the top byte alone. Applied twice
// it gives the source again, which the tests of tables rely on.
pixel_grid negative_of(const pixel_grid& source) {
    return picture(source.width, source.height, [&](int32_t x, int32_t y) { return source.at(x, y) ^ white; });
}

size_t count_of(const pixel_grid& source, uint32_t color) { return std::ranges::count(source.values, color); }

using Strips = DisplayTest;

TEST_F(Strips, EveryFormScalesAndTurnsLikeTheModel) {
    // Leaves a margin on all four sides of the 45 x 23 image: columns 3 to 39 and rows 2 to 20 are
    // used. A scaler that reads past the rectangle picks up noise and fails the comparison.
    const rect_xywh source{3, 2, 37, 19};
    for (const form kind : every_form) {
        const image shown = noise_image(45, 23, kind);
        set_rects(shown, source, {}, {});
        // The source's own size, stretched in height only, shrunk both ways, and enlarged both
        // ways by factors that are not whole.
        for (const auto& [width, height] :
             {std::pair(37, 19), std::pair(37, 30), std::pair(11, 7), std::pair(83, 75)}) {
            const pixel_grid upright = scaled(shown_colors(shown), source, width, height);
            for (int32_t orientation = 1; orientation <= 8; ++orientation) {
                QM_dspl_orientation_set(shown, 0, orientation);
                // The model scales first and turns afterwards, so a quarter turn swaps the sides.
                // That is why the device takes its size from the expected picture and not from
                // width and height.
                const pixel_grid expected = oriented(upright, orientation);
                // Orientations 3 and 6 get room for the whole picture in one strip: the largest,
                // 83 x 75 at 4 bytes a pixel, needs 24,900 bytes. The other six are drawn in many
                // small strips.
                const uint64_t budget = orientation % 3 == 0 ? 1 << 20 : 100;
                EXPECT_PICTURE(device{expected.width, expected.height, 32, budget}.draw(shown), expected)
                    << kind << ", width " << width << ", orientation " << orientation;
            }
        }
    }
}

TEST_F(Strips, RunFromTheTopOrTheLeftWithinTheBudget) {
    const image shown = noise_image(10, 10, 24);
    // A row of ten 24-bit pixels takes 30 bytes, padded to 32, so this budget holds four rows and
    // ten rows split into 4, 4 and 2.
    device screen{.width = 10, .height = 10, .budget = 4 * 32};
    QM_dspl_orientation_set(shown, 0, 4);
    screen.draw(shown);
    EXPECT_EQ(screen.strips, (std::vector<box>{{0, 0, 10, 4}, {0, 4, 10, 4}, {0, 8, 10, 2}}));
    // With this orientation the rows of a band become columns of the device, so the same 4, 4 and
    // 2 are now widths and the strips advance from left to right.
    QM_dspl_orientation_set(shown, 0, 6);
    screen.draw(shown);
    EXPECT_EQ(screen.strips, (std::vector<box>{{0, 0, 4, 10}, {4, 0, 4, 10}, {8, 0, 2, 10}}));

    // One byte less than a single row needs. The scaler must still make progress, so it goes over
    // the budget and hands out ten strips of one row.
    screen.budget = 31;
    screen.draw(shown);
    EXPECT_EQ(screen.strips.size(), 10U) << "a row longer than the budget is a strip of its own";
}

TEST_F(Strips, HugeZoomCostsOnlyWhatIsVisible) {
    for (const form kind : {form(24), run_lists}) {
        // At 24 bits this gives 400,000 / 24 / 8 = 2083 columns. Only the first column is 0; all
        // others hold 1.
        const image shown = make_image(400'000 / kind.bits / 8, 2, kind, [](int32_t x, int32_t) { return x > 0; });
        set_fit(shown, QM_FIT_ACTUAL_SIZE, QM_ALIGN_LEFT);
        QM_dspl_zoom_set(shown, 0, QM_ZOOM_BOTH, 4000, 4000);
        // Created after the image, so that the peak is that of the drawing and not of the image's
        // own pixels.
        const counting_allocator allocator;
        // At this zoom the first column alone fills the 300 visible pixels. A wrong source
        // position would bring in a pixel of value 1, which at 24 bits is 0x000001 and no longer
        // equal to black.
        EXPECT_PICTURE(device{300, 4}.draw(shown), plain_picture(300, 4, black));
        EXPECT_LT(allocator.peak_bytes(), 10'000U);
    }
}

TEST_F(Strips, RunListsPackedRowsPartsAndWholesAllAgree) {
    // Gives runs of uneven length that shift from row to row. On row 0, x = 0 yields 0 and thus a
    // one, while x = 10 yields 100 / 23 = 4 and thus a zero.
    const auto blots = [](int32_t x, int32_t y) { return (x * x / 23 + y * 5 / 3 + x * y / 40) % 7 < 3; };
    const image packed = make_image(150, 40, 1, blots);
    const image runs = make_image(150, 40, run_lists, blots);
    // Starts at an odd column and row inside the picture. Patterns counted from the edge of the
    // clip instead of from a fixed origin would come out shifted against the whole picture.
    const rect_xywh clip{9, 3, 21, 8};
    for (const uint32_t dithering : {0x000, 0x001, 0x002, 0x003, 0x101, 0x301, 0x102, 0x103}) {
        for (const uint32_t antialiasing : {0x000, 0x001, 0x002, 0x003, 0x101, 0x102}) {
            for (HQUIL shown : {HQUIL{packed}, HQUIL{runs}}) {
                set_palette(shown, {0x204080, 0xF0E0A0});
                set_rects(shown, {5, 1, 139, 37}, {}, {});
                QM_dspl_dithering_set(shown, 0, dithering);
                QM_dspl_antialias_set(shown, 0, antialiasing, 40);
            }
            SCOPED_TRACE(testing::Message() << std::hex << dithering << ' ' << antialiasing);
            // The reference is the packed image in a single strip. The run lists below use the
            // default budget: even at 1 bit a row of 41 pixels takes 8 bytes, so 100 bytes hold 12
            // of the 14 rows and a seam is certain.
            const pixel_grid whole = device{.width = 41, .height = 14, .budget = 1 << 20}.draw(packed);
            EXPECT_PICTURE(device{41, 14}.draw(runs), whole);
            for (HQUIL shown : {HQUIL{packed}, HQUIL{runs}}) {
                // Both forms are drawn through the clip and compared with the same part of the
                // reference, so a clipped redraw has to match what a full drawing puts there.
                EXPECT_PICTURE(cut_out(device{.width = 41, .height = 14, .clip = clip}.draw(shown), clip),
                               cut_out(whole, clip));
            }
        }
    }
}

TEST_F(Strips, AntialiasingCountsTheOnesOfEachCell) {
    // Five cells of 2 x 2 with 0 to 4 ones; the bottom row fills first.
    const image shown = make_image(10, 2, 1, {0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1});
    // Each row gives the level from 0 to 15 for cells with 0, 1, 2, 3 and 4 ones. In mode 2 a cell
    // turns white once its share of ones reaches the threshold: two of four meet 50. In mode 3 it
    // turns black once the zeros reach it, so at 50 two ones are not enough, and at 100 only the
    // empty cell stays black.
    const struct {
        uint32_t antialiasing;
        int32_t threshold;
        std::array<uint32_t, 5> levels;
    } cases[] = {{1, 50, {0, 5, 10, 15, 15}},  {1, 20, {0, 2, 4, 6, 15}},     {1, 80, {0, 10, 12, 14, 15}},
                 {2, 50, {0, 0, 15, 15, 15}},  {3, 50, {0, 0, 0, 15, 15}},    {2, 100, {0, 0, 0, 0, 15}},
                 {2, 0, {15, 15, 15, 15, 15}}, {3, 100, {0, 15, 15, 15, 15}}, {0x103, 50, {0, 0, 15, 15, 15}}};
    for (const auto& c : cases) {
        QM_dspl_antialias_set(shown, 0, c.antialiasing, c.threshold);
        // Multiplying by 0x111111 repeats the 4-bit level in both halves of each colour byte:
        // level 5 becomes 0x555555 and level 15 white.
        EXPECT_PICTURE(device{5, 1}.draw(shown),
                       picture(5, 1, [&](int32_t x, int32_t) { return c.levels[x] * 0x111111; }))
            << "case " << &c - cases;
    }

    // Cells too large for a table.
    for (const form kind : {form(1), run_lists}) {
        // Each of the two cells covers 150 x 90 = 13,500 pixels, of which every third column is
        // set. A third of 15 is level 5, hence 0x555555.
        const image thirds = make_image(300, 90, kind, [](int32_t x, int32_t) { return x % 3 == 0; });
        QM_dspl_antialias_set(thirds, 0, QM_ANTIALIAS_GRAY, 50);
        EXPECT_PICTURE(device{2, 1}.draw(thirds), plain_picture(2, 1, 0x555555));
    }
}

TEST_F(Strips, DepthFollowsTheDeviceTheImageAndTheSetting) {
    // The last column is the depth of the bands, which may differ from both the image and the
    // device. A 1-bit image stays at 1 on a 32-bit device until gray antialiasing needs 4 bits for
    // its levels; a 24-bit image goes down to 8 for an 8-bit device but stays at 24 for one of 16.
    const struct {
        form kind;
        int32_t device_bits;
        uint32_t dithering, antialiasing;
        int32_t expected;
    } cases[] = {{1, 32, 0, 0, 1},      {1, 32, 0, 1, 4},      {1, 8, 0x100, 0, 8},    {4, 32, 0x100, 0, 4},
                 {8, 4, 0, 0, 4},       {24, 8, 0, 0, 8},      {24, 8, 0x104, 0, 24},  {24, 16, 0, 0, 24},
                 {cmyk, 8, 4, 0, 24},   {cmyk, 16, 0, 0, 24},  {cmyk, 8, 0x100, 0, 8}, {cmyk, 32, 0x103, 0, 1},
                 {gray16, 32, 0, 0, 8}, {gray16, 32, 2, 0, 4}, {gray16, 1, 0, 0, 1}};
    for (const auto& c : cases) {
        const image shown = noise_image(8, 8, c.kind);
        QM_dspl_dithering_set(shown, 0, c.dithering);
        QM_dspl_antialias_set(shown, 0, c.antialiasing, 50);
        device screen{4, 4, c.device_bits};
        screen.draw(shown);
        EXPECT_EQ(screen.band_bits, c.expected) << "case " << &c - cases;
    }
}

TEST_F(Strips, DitheringMixesTheNeighbouringLevels) {
    // The count is how many of the 256 pixels take the lighter colour. For 0x1E3C00 in mode 0x003
    // it is 30, equal to the mean of the channels 30, 60 and 0. Full white has to pass at all 256
    // places, although 0xFEFEFE passes at just 254.
    const struct {
        uint32_t dithering, color, lighter;
        size_t count;
        uint32_t darker;
    } cases[] = {
        {0x001, 0x800000, 0x910000, 132, 0x6D0000},  // 131 thresholds, and the one that occurs twice
        {0x001, 0x000080, 0x0000AA, 132, 0x000055}, {0x201, 0x004000, 0x006600, 58, 0x003300},
        {0x002, 0x7F0000, 0xFF0000, 129, 0x000000}, {0x002, 0x00A8FF, 0x00AAFF, 256, 0x000000},
        {0x003, 0x1E3C00, white, 30, black},        {0x003, white, white, 256, black},
        {0x003, 0xFEFEFE, white, 254, black},
    };
    for (const auto& c : cases) {
        // A single pixel stretched over 16 x 16 gives all places the same colour, so the
        // differences in the result come from the thresholds alone.
        const image shown = make_image(1, 1, 24, std::vector{c.color});
        QM_dspl_dithering_set(shown, 0, c.dithering);
        const pixel_grid pattern = device{16, 16}.draw(shown);
        EXPECT_EQ(count_of(pattern, c.lighter), c.count) << "case " << &c - cases;
        // The two counts add up to 256, which leaves no room for a third colour.
        EXPECT_EQ(count_of(pattern, c.darker), 256 - c.count) << "case " << &c - cases;
    }

    // The lowest threshold is in row 8 from the bottom.
    const image darkest = make_image(1, 1, 8, std::vector{1U});
    // Value 1 passes the lowest threshold and no other, so one white pixel marks its place. Row 7
    // from the top is row 8 from the bottom when both count from 0, which fixes the pattern's
    // origin and direction.
    EXPECT_PICTURE(device{16, 16, 1}.draw(darkest),
                   picture(16, 16, [](int32_t x, int32_t y) { return x == 8 && y == 7 ? white : black; }));
}

TEST_F(Strips, BlackAndWhiteOutputFollowsTheColours) {
    for (const form kind : {form(1), run_lists}) {
        const image page = noise_image(32, 32, kind);
        // Index 0 becomes white and index 1 black. The image is drawn at its own size, so the
        // output must equal the colours exactly; deciding by the bits instead of the palette would
        // give the negative.
        set_palette(page, {white, black});
        for (const auto& [dithering, antialiasing] : {std::pair(0x003, 1), std::pair(0x103, 0), std::pair(0x103, 2)}) {
            QM_dspl_dithering_set(page, 0, dithering);
            QM_dspl_antialias_set(page, 0, antialiasing, 50);
            EXPECT_PICTURE(device{32, 32}.draw(page), shown_colors(page)) << kind << ' ' << dithering;
        }
    }
}

TEST_F(Strips, TablesApplyOnce) {
    for (const form kind : every_form) {
        const image shown = noise_image(9, 5, kind);
        // A negative applied twice restores the source, so a table used at two stages would be
        // noticed at once. The height grows from 5 to 15, so each source row serves three device
        // rows and must not pass through the table again when it is reused.
        set_negative(shown);
        const pixel_grid expected = negative_of(scaled(shown_colors(shown), {0, 0, 9, 5}, 9, 15));
        EXPECT_PICTURE(device{9, 15}.draw(shown), expected) << kind;
    }
    const image dark = make_image(1, 1, gray16, std::vector{0U});
    set_negative(dark);
    // At these depths the reduction must see the value after the negative. If it saw the 0, the
    // picture would be black.
    for (const int32_t bits : {1, 4}) EXPECT_PICTURE(device{16, 16, bits}.draw(dark), plain_picture(16, 16, white));
}

TEST_F(Strips, InksShowAsTheColoursTheyMixAtEveryDepth) {
    // The tables come before the reduction and after the transparent colour.
    const image inks = noise_image(23, 11, cmyk);
    const pixel_grid mixed = shown_colors(inks);
    set_negative(inks);
    // The key is given in the mixed colour before the negative. The 24-bit twin holds pixels that
    // are already negative, so its key is the negative of the same colour; both keys hide the same
    // places.
    set_key(inks, mixed.at(4, 2));
    const pixel_grid negative = negative_of(mixed);
    const image colors = make_image(23, 11, 24, negative.values);
    set_key(colors, negative.at(4, 2));
    const struct {
        uint32_t dithering;
        int32_t device_bits;
    } cases[] = {{0, 32}, {0, 8}, {0, 4}, {0, 1}, {1, 32}, {0x201, 32}, {2, 32}, {3, 32}, {0x100, 8}, {0x104, 8}};
    for (const auto& c : cases) {
        for (HQUIL shown : {HQUIL{inks}, HQUIL{colors}}) QM_dspl_dithering_set(shown, 0, c.dithering);
        device screen{31, 17, c.device_bits};
        // The twin serves as the model, so this checks that the two forms agree at each depth
        // without listing the colours that the reduction should give.
        EXPECT_PICTURE(screen.draw(inks), screen.draw(colors)) << "case " << &c - cases;
    }
}

TEST_F(Strips, Gray16GoesThroughItsTableAndShift) {
    const image shown = make_image(1, 1, gray16, std::vector{0x1234U});
    byte_vector table(QM_LUT16_SIZE);
    table[0x1234] = 0x84;
    QM_display_LUT16_set(shown, table.data());
    // The table turns 0x1234 into 0x84, and 0x84 shifted right by 2 is 0x21, the gray expected at
    // full depth.
    QM_display_option_set(shown, QM_DISPLAY_OPTION_GRAY16_SHIFT, 32 + 2, 0);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((device{1, 1}.draw(shown).at(0, 0)), 0x212121U);
    // Levels of 4 bits are 0x11 apart. 0x21 lies between 0x11 and 0x22 and comes out as the lower
    // one.
    EXPECT_EQ((device{1, 1, 4}.draw(shown).at(0, 0)), 0x111111U);
}

TEST_F(Strips, TransparentColourIsMatchedBeforeTheTables) {
    for (const form kind : every_form) {
        // Diagonal stripes of three values, cut to the depth of the form. The bytes of the factor
        // all differ, so mixed-up channels change the colour. At 24 bits the values are 0,
        // 0x050301 and 0x0A0602; at 8 bits they are 0, 1 and 2.
        const image shown = make_image(
            21, 9, kind, [&](int32_t x, int32_t y) { return ((x + y) % 3 * 0x7050301) & ~0U >> (32 - kind.bits); });
        const pixel_grid colors = oriented(scaled(shown_colors(shown), {2, 1, 17, 7}, 30, 20), 8);
        set_rects(shown, {2, 1, 17, 7}, {}, {});
        QM_dspl_orientation_set(shown, 0, 8);
        set_negative(shown);
        // Taken from the expected picture itself, so at least its first pixel is hidden in every
        // form. The key is the colour before the negative, and the expected picture likewise looks
        // for it in the colours that are not negated.
        set_key(shown, colors.at(0, 0));
        EXPECT_PICTURE(device{20, 30}.draw(shown), hidden(negative_of(colors), colors, colors.at(0, 0))) << kind;
    }
}

TEST_F(Strips, TransparencyOfBitonalImages) {
    for (const form kind : {form(1), run_lists}) {
        const image shown = noise_image(40, 20, kind);
        QM_dspl_antialias_set(shown, 0, QM_ANTIALIAS_GRAY, 50);
        // Drawn before the key is set, so it holds all levels. With the key, only the cells whose
        // level is full white disappear; a cell of mixed pixels is gray and stays.
        const pixel_grid levels = device{20, 10}.draw(shown);
        set_key(shown, white);
        EXPECT_PICTURE(device{20, 10}.draw(shown), hidden(levels, levels, white));

        // Dithered bands hold no levels, so there the source decides.
        const pixel_grid sampled = scaled(shown_colors(shown), {0, 0, 40, 20}, 20, 10);
        for (const uint32_t dithering : {0x003, 0x101, 0x102}) {
            QM_dspl_dithering_set(shown, 0, dithering);
            const pixel_grid drawn = device{20, 10}.draw(shown);
            // Hiding the white samples must change nothing, so all of them are already unpainted.
            // The equal counts then show that no other pixel is.
            EXPECT_PICTURE(hidden(drawn, sampled, white), drawn) << dithering;
            EXPECT_EQ(count_of(drawn, unpainted), count_of(sampled, white)) << dithering;
        }

        // With both colours equal to the key there is nothing left to show, whatever level a cell
        // has.
        set_palette(shown, {white, white});
        EXPECT_PICTURE(device{50, 10}.draw(shown), plain_picture(50, 10, unpainted));
    }
}

TEST_F(Strips, MaskImagesInEveryPlacementAndOrientation) {
    const image shown = noise_image(20, 15, 24);
    const image mask = noise_image(19, 12, run_lists);
    // The drawing is square, so a quarter turn leaves its rectangle as it is and one cut-out
    // serves all eight orientations. It enlarges the 20 x 15 image three times across and four
    // times down.
    const rect_xywh mask_rect{2, 1, 16, 10}, drawing{4, 6, 60, 60};
    const QM_point offset{-3, 7};
    const pixel_grid enlarged = scaled(shown_colors(shown), {0, 0, 20, 15}, 60, 60);
    // Black in a mask image hides. White stands for the parts that the mask does not reach, where
    // the picture must stay visible.
    const pixel_grid no_mask = plain_picture(60, 60, white);
    const pixel_grid mask_colors = cut_out(shown_colors(mask), mask_rect);
    set_rects(shown, {}, {}, drawing);

    for (int32_t orientation = 1; orientation <= 8; ++orientation) {
        // The offset follows what the mask is tied to. Zoomed with the image, (-3, 7) becomes (-3
        // * 3, 7 * 4) = (-9, 28) and the 16 x 10 mask grows to 48 x 40. On the device it counts
        // from the device's corner, so seen from the drawing at (4, 6) it is (-7, 1). The last two
        // are not turned, and on the drawing the zoom flag has no effect.
        const std::pair<uint32_t, pixel_grid> flags_and_masks[] = {
            {0, oriented(pasted(no_mask, mask_colors, -3, 7), orientation)},
            {QM_MASK_ZOOMED,
             oriented(pasted(no_mask, scaled(mask_colors, {0, 0, 16, 10}, 48, 40), -9, 28), orientation)},
            {QM_MASK_ON_DRAWING | QM_MASK_ZOOMED, pasted(no_mask, mask_colors, -3, 7)},
            {QM_MASK_ON_DEVICE, pasted(no_mask, mask_colors, -7, 1)},
        };
        QM_dspl_orientation_set(shown, 0, orientation);
        for (const auto& [flags, hiding] : flags_and_masks) {
            QM_dspl_transparency_set(shown, 0, QM_TRANSPARENT_MASK | flags, nullptr, mask, &mask_rect, &offset);
            // A row of 60 pixels at 24 bits takes 180 bytes, so the strips are seven rows deep and
            // the mask has to be cut at seams that do not line up with its own edges.
            EXPECT_PICTURE(cut_out(device{70, 70, 32, 7 * 180}.draw(shown), drawing),
                           hidden(oriented(enlarged, orientation), hiding, black))
                << orientation << ' ' << flags;
        }
    }
}

TEST_F(Strips, MaskImageMayShrinkOrVanish) {
    const image shown = make_image(4, 1, 8, {9, 9, 9, 9});
    image mask = make_image(4, 1, 8, {0, 0, 0, 0});
    QM_dspl_transparency_set(shown, 0, QM_TRANSPARENT_MASK, nullptr, mask, nullptr, nullptr);
    // Includes its last column and row, so four zeros describe one pixel and not an empty
    // rectangle.
    const QM_rect first_pixel{0, 0, 0, 0};
    QM_IP_crop(mask, &first_pixel);
    // The mask was cropped after it had been set, and the drawing follows its present size: one
    // pixel is hidden and the other three lie outside the mask.
    EXPECT_EQ(count_of(device{4, 1}.draw(shown), unpainted), 1U);
    mask = {};
    // With the mask image gone the drawing still succeeds and hides nothing.
    EXPECT_EQ(count_of(device{4, 1}.draw(shown), unpainted), 0U);
}

TEST_F(Strips, StoppingEndsTheImageWithoutTheUnfinishedBand) {
    const image shown = noise_image(8, 6, 1);
    // A row takes 4 bytes both as 8 pixels of 1 bit and as 8 pixels of 4 bits, so with and without
    // antialiasing the six rows form three strips of two.
    device printer{.width = 8, .height = 6, .budget = 2 * 4};
    for (const int32_t antialiasing : {0, 1}) {
        QM_dspl_antialias_set(shown, 0, antialiasing, 50);
        // Asks for a stop at the third call. It is made anew for each round, so the calls are
        // counted from the start again.
        const progress_log log(3);
        EXPECT_DISPLAY_ERROR(printer.try_draw(shown, true).code(), QM_ERR_INTERRUPTED);
        // The first strip reports twice, and the third call already belongs to the second strip,
        // as the jump from 5 to 2 shows. Stopping there drops that strip, which leaves the single
        // finished one.
        EXPECT_EQ(log.calls, (std::vector<progress_log::call>{
                                 {4 + antialiasing, 6}, {5 + antialiasing, 6}, {2 + antialiasing, 6}}));
        EXPECT_EQ(printer.strips.size(), 1U);
    }
}

TEST_F(Strips, FormsThatCannotBeShownAreReported) {
    // The last column is the number that the error record must carry. For depth errors it is the
    // depth that was refused, so the 8-bit image on a 2-bit device reports 2 and not 8.
    const struct {
        form kind;
        int32_t device_bits, code, first;
    } cases[] = {{16, 32, QM_ERR_DISPLAY_DEPTH, 16},
                 {32, 32, QM_ERR_DISPLAY_DEPTH, 32},
                 {8, 2, QM_ERR_DISPLAY_DEPTH, 2},
                 {{16, QM_STORAGE_BIT_FIELDS}, 32, QM_ERR_DISPLAY_STORAGE, 6}};
    for (const auto& c : cases) {
        const owned_image shown =
            make_image(bitmap::create(DIB_init(4, 4, c.kind.bits, c.kind.storage)).value()).value();
        device screen{4, 4, c.device_bits};
        EXPECT_ERROR(screen.try_draw(shown->handle()).code(), c.code);
        EXPECT_EQ(stack_records().at(0).first, c.first);
        EXPECT_TRUE(screen.strips.empty());
        // Empties the error stack, so that record 0 in the next round belongs to the next case.
        QM_error_clear();
    }
}

TEST_F(Strips, EveryAllocationMayFail) {
    for (const form kind : {form(1), run_lists}) {
        const image shown = noise_image(3000, 16, kind);
        // The settings are combined so that one drawing goes through antialiasing, dithering,
        // turning and a mask image, which here is the image itself. Each stage adds its own
        // allocations to the ones that are made to fail.
        QM_dspl_antialias_set(shown, 0, QM_ANTIALIAS_GRAY, 50);
        QM_dspl_dithering_set(shown, 0, 0x101);
        QM_dspl_orientation_set(shown, 0, 3);
        QM_dspl_transparency_set(shown, 0, 0x11, nullptr, shown, nullptr, nullptr);
        for_each_allocation_failure([&] {
            // The function runs many times, so errors of the previous run are cleared before the
            // next one.
            QM_error_clear();
            return device{1200, 8, 32, 1 << 20}.try_draw(shown).code();
        });
    }
}

}  // namespace
}  // namespace qm::test
