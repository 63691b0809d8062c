/*
 * Draws small images through the library's display calls into memory contexts and windows, reads
 * the pixels back and compares them with pictures that the test helpers compute on their own. The
 * starting colour of a target shows what was left alone, while background_gray shows where the
 * library painted its background. Many cases run both directly and through an off-screen bitmap,
 * which must give the same pixels. The window tests also follow scroll bars, update regions and
 * palettes, whose state lives in the window or the image and carries over from one call to the
 * next.
 */
#include "display/devices.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

class Draw : public DisplayTest {
    // The option is set without an image, so it outlives the images of a test. TearDown also runs
    // after a failed assertion, which a reset at the end of a test body would not.
    void TearDown() override { set_off_screen(0); }

protected:
    static void set_off_screen(int32_t is_on) {
        QM_display_option_set(nullptr, QM_DISPLAY_OPTION_OFF_SCREEN, is_on, 0);
    }

    static SCROLLINFO bar_of(HWND target, int bar) {
        // The system reads the structure's size and mask before filling it, so both must be set
        // first.
        SCROLLINFO info{sizeof info, SIF_ALL};
        GetScrollInfo(target, bar, &info);
        return info;
    }

    static LONG bars_of(HWND target) { return GetWindowLongA(target, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL); }
};

TEST_F(Draw, EveryFormInAWindowWithTheBackgroundAround) {
    const window target(90, 70);
    int32_t orientation = 0;
    for (const form kind : every_form) {
        const image shown = noise_image(20, 10, kind);
        // Each form takes the next orientation, starting at 1, so forms and orientations are
        // covered together in one pass.
        QM_dspl_orientation_set(shown, 0, ++orientation);
        QM_dspl_zoom_set(shown, 0, QM_ZOOM_BOTH, 2.5, 2.5);
        QM_rect_xywh place{};
        EXPECT_OK(QM_dspl_image_draw(shown, 0, target, target.context(), &place));
        // A zoom of 2.5 makes 20 by 10 into 50 by 25, and the turn comes after the scaling. The
        // position is taken from what the draw reports, so this checks that the pixels agree with
        // it, not where it is.
        const pixel_grid turned = oriented(scaled(shown_colors(shown), {0, 0, 20, 10}, 50, 25), orientation);
        EXPECT_PICTURE(target.shown(), pasted(plain_picture(90, 70, background_gray), turned, place.x, place.y))
            << kind;
    }
}

TEST_F(Draw, EveryFormAndBandDepthWithTablesAndAKey) {
    // Bands of 1, 4, 8 and 24 bits each reach the device with their own palette, and the key uncovers the
    // background where it matches the colours before the tables. Reduced to 1 bit, the colours are dithered away but
    // the hidden pixels stay the same.
    const std::pair<uint32_t, bool> ditherings_and_whether_colours_stay[] = {
        {QM_DISPLAY_DEPTH_DEVICE, true}, {QM_DISPLAY_DEPTH_IMAGE, true}, {QM_DISPLAY_DEPTH_1, false}};
    for (const form kind : every_form) {
        // The factor is 0, 1 or 2, and the mask keeps as many low bits as a pixel has. At 24 bits
        // the pixels are 0, 0x050301 and 0x0A0602; at 1 bit they are 0, 1 and 0.
        const image shown = make_image(
            12, 7, kind, [&](int32_t x, int32_t y) { return ((x + 2 * y) % 3 * 0x7050301) & ~0U >> (32 - kind.bits); });
        // The 12 by 7 image is stretched to 24 by 21, and orientation 6 swaps the sides, which
        // gives the 21 by 24 of the canvas.
        const pixel_grid colors = oriented(scaled(shown_colors(shown), {0, 0, 12, 7}, 24, 21), 6);
        const uint32_t key = colors.at(0, 0);
        // The key is compared with the colour before it is inverted, so the background shows
        // through without being inverted itself.
        const pixel_grid negative = picture(21, 24, [&](int32_t x, int32_t y) {
            return colors.at(x, y) == key ? background_gray : colors.at(x, y) ^ white;
        });
        set_negative(shown);
        set_key(shown, key);
        set_stretched(shown);
        set_rects(shown, {}, {0, 0, 21, 24}, {0, 0, 21, 24});
        QM_dspl_orientation_set(shown, 0, 6);
        for (const auto& [dithering, colours_stay] : ditherings_and_whether_colours_stay) {
            QM_dspl_dithering_set(shown, 0, dithering);
            const pixel_grid drawn = canvas(21, 24).draw(shown);
            if (colours_stay) {
                EXPECT_PICTURE(drawn, negative) << kind << ' ' << dithering;
            }
            // This holds at each depth: as many background pixels show as there are pixels with
            // the key colour.
            EXPECT_EQ(std::ranges::count(drawn.values, background_gray), std::ranges::count(colors.values, key))
                << kind << ' ' << dithering;
        }
    }
}

TEST_F(Draw, ManyStripsAndOnlyTheDrawingRectangle) {
    const image shown = noise_image(400, 300, 24);
    // The second rectangle places the image and the third limits the drawing. With the image at 5
    // and the limit at 10, the first pixel shown is the image's own 5, 5.
    set_rects(shown, {}, {5, 5, 400, 300}, {10, 10, 390, 280});
    const pixel_grid expected =
        pasted(plain_picture(420, 320, unpainted), cut_out(shown_colors(shown), {5, 5, 390, 280}), 10, 10);
    EXPECT_PICTURE(canvas(420, 320).draw(shown), expected);

    // The image ends at x -500, left of the drawing rectangle, so nothing but background is
    // painted.
    set_rects(shown, {}, {-900, 0, 400, 300}, {0, 0, 8, 8});
    EXPECT_PICTURE(canvas(8, 8).draw(shown), plain_picture(8, 8, background_gray));
}

TEST_F(Draw, DitheredAndAntialiasedBandsKeepTheirPalettes) {
    // A checkerboard halved in size: each 2 by 2 block holds two pixels of each value, so the
    // averaged result is one even gray.
    const image halves = make_image(8, 8, run_lists, [](int32_t x, int32_t y) { return (x + y) % 2; });
    set_rects(halves, {}, {}, {0, 0, 4, 4});
    QM_dspl_antialias_set(halves, 0, QM_ANTIALIAS_GRAY, 50);
    EXPECT_PICTURE(canvas(4, 4).draw(halves), plain_picture(4, 4, 0xAAAAAA));
    QM_dspl_dithering_set(halves, 0, 0x301);
    const pixel_grid dithered = canvas(4, 4).draw(halves);
    // Turning 0xCCCCCC into 0x999999 leaves a plain picture, so no third colour is present. The
    // check after it proves that 0xCCCCCC does occur. The gray 0xAAAAAA lies between the two.
    EXPECT_PICTURE(hidden(dithered, dithered, 0xCCCCCC, 0x999999), plain_picture(4, 4, 0x999999));
    EXPECT_NE(dithered, plain_picture(4, 4, 0x999999));
}

TEST_F(Draw, TransparencyAndRasterOperationsOnScreenAndOff) {
    const image shown = noise_image(16, 16, 4);
    const pixel_grid colors = shown_colors(shown);
    const pixel_grid untouched = plain_picture(24, 24, unpainted);
    // SRCINVERT combines source and target by exclusive or, and the target still has its starting
    // colour.
    const pixel_grid inverted = picture(16, 16, [&](int32_t x, int32_t y) { return colors.at(x, y) ^ unpainted; });
    // Rows of a device bitmap are padded to 16 bits, hence one word for 8 pixels. 0xAA sets the
    // bits of the even columns.
    const uint16_t stripe_rows[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    const HBITMAP stripes = CreateBitmap(8, 8, 1, 1, stripe_rows);
    // A monochrome pattern shows its set bits in the background colour and its clear bits in the
    // foreground colour, so even columns are blue and odd ones red.
    const auto striped = [](int32_t x, int32_t) { return x % 2 ? 0xFF0000U : 0x0000FFU; };
    // The stripes are counted from the canvas's edge, not the image's: the image's first column
    // lies at canvas x 3 and uncovers a red stripe.
    const pixel_grid over_stripes = pasted(
        picture(24, 24, striped),
        picture(16, 16,
                [&](int32_t x, int32_t y) { return colors.at(x, y) == white ? striped(x + 3, y) : colors.at(x, y); }),
        3, 4);
    const QM_color blue = color_from(0x0000FF), red = color_from(0xFF0000);

    for (const int32_t off_screen : {0, 1}) {
        SCOPED_TRACE(off_screen);
        set_off_screen(off_screen);
        // Clears the key, background and colours left by the first pass, so that both passes start
        // alike.
        QM_dspl_grp_reset(shown, 0);
        set_rects(shown, {}, {3, 4, 16, 16}, {0, 0, 24, 24});
        QM_dspl_background_set(shown, 0, QM_BACKGROUND_NONE, nullptr, nullptr);
        QM_dspl_ROP_set(shown, 0, SRCINVERT);
        EXPECT_PICTURE(canvas(24, 24).draw(shown), pasted(untouched, inverted, 3, 4));

        set_key(shown, white);
        // SRCINVERT is still set, yet the visible pixels are expected in their own colours: with a
        // key, the raster operation does not apply.
        EXPECT_PICTURE(canvas(24, 24).draw(shown), pasted(untouched, hidden(colors, colors, white), 3, 4));
        QM_dspl_background_set(shown, 0, QM_BACKGROUND_UNDER, &blue, nullptr);
        EXPECT_PICTURE(canvas(24, 24).draw(shown), pasted(untouched, hidden(colors, colors, white, 0x0000FF), 3, 4));
        // No colour is given this time, and the blue from the call before stays in use as the
        // background of the pattern.
        QM_dspl_background_set(shown, 0, QM_BACKGROUND_UNDER | QM_BACKGROUND_AROUND, nullptr, stripes);
        QM_dspl_foreground_set(shown, 0, &red);
        EXPECT_PICTURE(canvas(24, 24).draw(shown), over_stripes);
    }
    // The pattern still belongs to the test after it was handed over, and must live until the last
    // draw that uses it.
    DeleteObject(stripes);
}

TEST_F(Draw, OffScreenBitmapCoversAreasBeyondTheScreen) {
    // Wider than the screen by 50 pixels, so an off-screen bitmap limited to the screen's size
    // would lose the right edge.
    const int32_t width = GetSystemMetrics(SM_CXSCREEN) + 50;
    const image shown = noise_image(width, 2, 8);
    set_rects(shown, {}, {}, {0, 0, width, 2});
    set_off_screen(1);
    EXPECT_PICTURE(canvas(width, 2).draw(shown), shown_colors(shown));
}

struct hook_call {
    HDC context;
    box area;
    COLORREF corner;
};
std::vector<hook_call> hook_calls;

int32_t QM_CALL note_hook(HQUIL, HWND, uint32_t, HDC context, const RECT* area) {
    // The corner of the drawing area is read during the call, because the context's pixels change
    // afterwards and an off-screen context need not outlast the draw.
    hook_calls.push_back({context, {area->left, area->top, area->right, area->bottom}, GetPixel(context, 2, 3)});
    return 1;
}

TEST_F(Draw, HooksComeBeforeAndAfter) {
    const image shown = make_image(1, 1, 24, std::vector{white});
    set_rects(shown, {}, {}, {2, 3, 40, 40});
    set_hook(QM_HOOK_BEFORE_DRAW, note_hook);
    set_hook(QM_HOOK_AFTER_DRAW, note_hook);
    for (const int32_t off_screen : {0, 1}) {
        set_off_screen(off_screen);
        hook_calls.clear();
        const canvas target(10, 10);
        // The layout is calculated without drawing, and the count of two below shows that this
        // calls no hook.
        EXPECT_OK(QM_dspl_image_calc(shown, 0, nullptr, target, nullptr));
        target.draw(shown);
        // Stops the test here on a wrong count, since the lines below index both entries.
        ASSERT_EQ(hook_calls.size(), 2U);
        // Off screen, the hook gets the context of the bitmap instead of the target's.
        EXPECT_EQ(hook_calls[0].context != target, off_screen);
        // The rectangle reaches to 42, 43 but is cut down to the 10 by 10 canvas, with one pixel
        // beyond its edge.
        EXPECT_EQ(hook_calls[0].area, (box{2, 3, 11, 11}));
        // The starting colour is there in the off-screen pass too, so the bitmap is filled from
        // the device before the hook runs.
        EXPECT_EQ(hook_calls[0].corner, RGB(0x12, 0x34, 0x56));
        EXPECT_EQ(hook_calls[1].corner, white);
    }
}

int32_t QM_CALL paint_everything_black(HQUIL, HWND, uint32_t, HDC context, const RECT*) {
    const RECT everything{0, 0, 100, 100};
    FillRect(context, &everything, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return 0;
}

TEST_F(Draw, OffScreenBitmapReachesOnlyTheDrawingArea) {
    const image shown = make_image(1, 1, 24, std::vector{white});
    set_rects(shown, {}, {}, {2, 3, 4, 4});
    set_hook(QM_HOOK_BEFORE_DRAW, paint_everything_black);
    set_off_screen(1);
    // The hook blackens the whole bitmap, then the single white pixel is stretched over the 4 by 4
    // area. Black anywhere around it would mean that more than the drawing area was copied back.
    EXPECT_PICTURE(canvas(10, 10).draw(shown),
                   pasted(plain_picture(10, 10, unpainted), plain_picture(4, 4, white), 2, 3));
    // The hook is not tied to this image and would blacken later draws, so it is taken out here.
    QPb_settings_hook_func_set(QM_HOOK_BEFORE_DRAW, nullptr);
}

TEST_F(Draw, DeviceThatCannotBeReadIsDrawnIntoDirectly) {
    const image shown = noise_image(4, 4, 8);
    set_hook(QM_HOOK_BEFORE_DRAW, note_hook);
    set_off_screen(1);
    hook_calls.clear();
    const HDC metafile = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    // The off-screen path sizes its work from a clip box, so the metafile is given one of 10 by
    // 10.
    IntersectClipRect(metafile, 0, 0, 10, 10);  // Wine gives a metafile no clip box of its own
    EXPECT_OK(QM_dspl_image_draw(shown, 0, nullptr, metafile, nullptr));
    // The hook receives the metafile itself although the off-screen option is on. With at(), a
    // hook that was not called fails the test instead of reading past the end.
    EXPECT_EQ(hook_calls.at(0).context, metafile);
    // Closing ends the context and returns a separate metafile handle, which has to be deleted as
    // well.
    DeleteEnhMetaFile(CloseEnhMetaFile(metafile));
}

TEST_F(Draw, MapModes) {
    const image shown = noise_image(20, 10, 8);
    // Both mappings divide by 10 and land on the same 20 by 10 pixels. Horizontally, units 0 to
    // 190 become pixels 4 to 23. In the first case the vertical axis points up: unit 100 falls on
    // 25 - 10 = 15 and unit 190 on 25 - 19 = 6. In the second, units 0 to 90 fall on 6 to 15.
    const struct {
        int32_t mode;
        QM_rect_xywh viewport, window, logical;
    } cases[] = {{MM_ANISOTROPIC, {4, 25, 1, -1}, {0, 0, 10, 10}, {0, 100, 191, 91}},
                 {MM_ISOTROPIC, {4, 6, 200, 100}, {0, 0, 2000, 1000}, {0, 0, 191, 91}}};
    for (const auto& c : cases) {
        QM_dspl_mapmode_set(shown, 0, c.mode, &c.viewport, &c.window);
        set_rects(shown, {}, {}, c.logical);

        // The context's own mapping is a different one, and must come back untouched. The masked blit works in
        // device pixels too.
        const pixel_grid colors = shown_colors(shown);
        for (const bool is_masked : {false, true}) {
            if (is_masked) set_key(shown, colors.at(3, 2));
            const canvas target(30, 30);
            SetMapMode(target, MM_LOMETRIC);
            EXPECT_OK(QM_dspl_image_draw(shown, 0, nullptr, target, nullptr));
            // SetMapMode returns the mode it replaces, so this checks the context and also puts it
            // back to pixels, which reading the picture needs.
            EXPECT_EQ(SetMapMode(target, MM_TEXT), MM_LOMETRIC);
            const pixel_grid shown_part = is_masked ? hidden(colors, colors, colors.at(3, 2), background_gray) : colors;
            EXPECT_PICTURE(target.shown(), pasted(plain_picture(30, 30, unpainted), shown_part, 4, 6))
                << c.mode << ' ' << is_masked;
        }
        // Removes the key, or the unmasked draw of the next case would be masked.
        QM_dspl_transparency_set(shown, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }
}

TEST_F(Draw, ScrollBarsFollowTheLayout) {
    const window target(200, 150);
    const int32_t thickness = GetSystemMetrics(SM_CXVSCROLL);
    // The client area is 200 by 150 without bars. In the case that fits the width, a bar 17 pixels
    // wide would leave 183, and the height of 155 would shrink to about 142. That fits, but
    // dropping the bar would bring back 155, so the bar stays. The cases share one window, so bars
    // left by one must also go away in the next.
    const struct {
        int32_t width, height;
        uint32_t fit, flags;
        LONG bars;
    } cases[] = {
        {400, 100, QM_FIT_ACTUAL_SIZE, 0, WS_HSCROLL},
        {400, 145, QM_FIT_ACTUAL_SIZE, 0, WS_HSCROLL | WS_VSCROLL},  // one bar brings the other
        {100, 100, QM_FIT_ACTUAL_SIZE, 0, 0},
        {200, 155, QM_FIT_WIDTH, 0, WS_VSCROLL},  // it would not fit again without the bar
        {100, 100, QM_FIT_WHOLE, QM_SCROLL_HORIZONTAL_ALWAYS, WS_HSCROLL},
        {100, 100, QM_FIT_WHOLE, 0, 0},
        {400, 400, QM_FIT_ACTUAL_SIZE, 0x8382, 0},
    };
    for (const auto& c : cases) {
        const image shown = make_image(c.width, c.height, 1, [](int32_t, int32_t) { return 0; });
        set_fit(shown, c.fit);
        QM_dspl_scroll_set(shown, 0, target, c.flags, 1, 1, nullptr);
        // Without a context, the draw has to work from the window alone.
        EXPECT_OK(QM_dspl_image_draw(shown, 0, target, nullptr, nullptr));
        EXPECT_EQ(bars_of(target), c.bars) << "case " << &c - cases;
        if (&c - cases != 1) continue;
        const SCROLLINFO bar = bar_of(target, SB_HORZ);
        // The range is inclusive, so 400 columns end at 399. The page is the width left beside the
        // vertical bar, and the image starts centred at (400 - page) / 2. With a bar of 17, the
        // page is 183 and the position 108.
        EXPECT_EQ((box{bar.nMin, bar.nMax, static_cast<int32_t>(bar.nPage), bar.nPos}),
                  (box{0, 399, 200 - thickness, (200 + thickness) / 2}));
    }
}

TEST_F(Draw, ScrollingAndRepaintingEqualAFullDraw) {
    const window target(120, 100);
    const image shown = noise_image(90, 80, 24);
    // 90 by 80 becomes 207 by 184, larger than the window in both directions, so there is room to
    // scroll in each orientation.
    QM_dspl_zoom_set(shown, 0, QM_ZOOM_BOTH, 2.3, 2.3);
    // Dithering makes the comparison stricter: the pattern of the repainted strip must continue
    // that of the pixels moved by scrolling.
    QM_dspl_dithering_set(shown, 0, QM_DISPLAY_DEPTH_4);
    for (const int32_t orientation : {1, 3, 6}) {
        QM_dspl_orientation_set(shown, 0, orientation);
        target.draw(shown);
        QM_scroll_state state{};
        EXPECT_OK(QM_dspl_scroll_to(shown, 0, target, 5 * orientation, -3 * orientation, &state));
        RECT uncovered{};
        EXPECT_TRUE(GetUpdateRect(target, &uncovered, FALSE));
        // Repaints just the uncovered part and keeps the result before the full draw below, which
        // would overwrite the scrolled pixels.
        const pixel_grid scrolled = target.repaint(shown);
        EXPECT_PICTURE(scrolled, target.draw(shown)) << orientation;
    }

    QM_scroll_state state{};
    QM_dspl_scroll_handle(shown, 0, target, QM_SCROLL_BAR_VERTICAL, SB_BOTTOM, 0, &state);
    // The bar counts from 0 while the state counts from its minimum. At the bottom the position is
    // the maximum, so the bar shows the difference.
    EXPECT_EQ(bar_of(target, SB_VERT).nPos, state.vertical.maximum - state.vertical.minimum);
    SetScrollPos(target, SB_VERT, 7, FALSE);
    QM_dspl_scroll_set(shown, 0, target, 0x8280, 1, 1, nullptr);
    // The thumb position passed is 0, yet the result follows the 7 set on the bar: tracking reads
    // the bar itself and adds the minimum.
    QM_dspl_scroll_handle(shown, 0, target, QM_SCROLL_BAR_VERTICAL, SB_THUMBTRACK, 0, &state);
    EXPECT_EQ(state.vertical.position, state.vertical.minimum + 7);
    QM_dspl_scroll_handle(shown, 0, target, QM_SCROLL_BAR_VERTICAL, SB_TOP, 0, &state);
    EXPECT_EQ(bar_of(target, SB_VERT).nPos, 7) << "a manual thumb is left alone";
}

TEST_F(Draw, AResizeMarksTheWholeWindowForRepainting) {
    const window target(60, 40);
    const image shown = noise_image(30, 20, 24);
    const pixel_grid drawn = target.draw(shown);
    RECT marked{};
    // Drawing left nothing marked, so the mark found below can only come from the resize call.
    EXPECT_FALSE(GetUpdateRect(target, &marked, FALSE));
    EXPECT_OK(QM_dspl_resize_handle(shown, 0, target));
    EXPECT_TRUE(GetUpdateRect(target, &marked, FALSE));
    EXPECT_EQ((codes{marked.left, marked.top, marked.right, marked.bottom}), (codes{0, 0, 60, 40}));
    EXPECT_PICTURE(target.repaint(shown), drawn);
}

TEST_F(Draw, Palettes) {
    const window target(20, 20);
    const std::pair<uint32_t, UINT> ditherings_and_sizes[] = {{0, 0}, {1, 256}, {0x201, 216}, {2, 16}, {3, 2}};
    const image shown = noise_image(4, 4, 24);
    for (const auto& [dithering, size] : ditherings_and_sizes) {
        QM_dspl_dithering_set(shown, 0, dithering);
        HPALETTE palette = nullptr;
        EXPECT_OK(QM_dspl_palette_create(shown, 0, target, nullptr, &palette));
        // Asking for no entries returns the size of the palette. Without dithering no palette is
        // made, which counts as 0.
        EXPECT_EQ(palette ? GetPaletteEntries(palette, 0, 0, nullptr) : 0, size);
        if (size == 256) {
            PALETTEENTRY entry{};
            // The 256 colours use 3 bits of red, 3 of green and 2 of blue. Entry 81 has red 2,
            // green 4 and blue 1, which scale to 2 * 255 / 7 = 72, 4 * 255 / 7 = 145 and 255 / 3 =
            // 85, rounded down.
            GetPaletteEntries(palette, (2 * 8 + 4) * 4 + 1, 1, &entry);
            EXPECT_EQ((box{entry.peRed, entry.peGreen, entry.peBlue}), (box{72, 145, 85}));
        }
        DeleteObject(palette);
    }

    // The unselected mode has to come first: it must leave the window unmarked, while the other
    // marks it and nothing in the loop clears that mark.
    for (const uint32_t mode : {QM_PALETTE_UNSELECTED, QM_PALETTE_FOREGROUND}) {
        uint32_t mode_after = 9;
        QM_dspl_palette_set(shown, 0, mode, nullptr);
        EXPECT_OK(QM_dspl_palette_handle(shown, 0, target, nullptr, QM_PALETTE_BACKGROUND, nullptr));
        QM_dspl_palette_get(shown, 0, &mode_after, nullptr);
        EXPECT_EQ(mode_after, mode == QM_PALETTE_UNSELECTED ? mode : uint32_t{QM_PALETTE_BACKGROUND});
        EXPECT_EQ(GetUpdateRect(target, nullptr, FALSE) != 0, mode != QM_PALETTE_UNSELECTED);
    }
}

TEST_F(Draw, DeviceBitmaps) {
    for (const int32_t is_monochrome : {0, 1}) {
        image shown = noise_image(13, 9, 1);
        const pixel_grid colors = shown_colors(shown);
        QM_display_option_set(shown, QM_DISPLAY_OPTION_MONOCHROME_DDB, is_monochrome, 0);
        HBITMAP bitmap = nullptr;
        HPALETTE palette = nullptr;
        // A refused size must leave the image alive, since the next call uses it again.
        EXPECT_DISPLAY_ERROR(QM_dspl_DDB_create(shown, 0, nullptr, -1, 9, 1, &bitmap, &palette), QM_ERR_DDB_CREATE);
        EXPECT_OK(QM_dspl_DDB_create(shown, 0, nullptr, 13, 9, 1, &bitmap, &palette));
        // The 1 before the outputs makes the call use up the image. Releasing the handle from its
        // owner keeps it from being deleted a second time.
        EXPECT_FALSE(QM_image_is_valid(shown.release()));

        BITMAP format{};
        GetObjectA(bitmap, sizeof format, &format);
        EXPECT_EQ(format.bmBitsPixel == 1, is_monochrome);
        const canvas target(20, 20);
        EXPECT_OK(QM_dspl_DDB_draw(nullptr, target, bitmap, palette, 2, 5));
        EXPECT_PICTURE(target.shown(), pasted(plain_picture(20, 20, unpainted), colors, 2, 5));
        // The bitmap and the palette belong to the caller, who deletes both.
        EXPECT_TRUE(DeleteObject(bitmap) && DeleteObject(palette));
        EXPECT_DISPLAY_ERROR(QM_dspl_DDB_draw(nullptr, target, nullptr, nullptr, 0, 0), QM_ERR_DDB_DRAW);
    }
}

TEST_F(Draw, NoGdiObjectLeaks) {
    const window target(40, 40);
    const image shown = noise_image(30, 20, 8);
    set_key(shown, white);
    // The work covers the failing path too, so handles taken before an error must be given back as
    // well.
    expect_no_gdi_leak([&] {
        for (const int32_t off_screen : {0, 1}) {
            set_off_screen(off_screen);
            target.draw(shown);
            // With 0 before the outputs the image survives, and with null outputs there is nothing
            // for the caller to delete.
            EXPECT_OK(QM_dspl_DDB_create(shown, 0, nullptr, 9, 9, 0, nullptr, nullptr));
            EXPECT_OK(QM_dspl_palette_handle(shown, 0, target, nullptr, QM_PALETTE_FOREGROUND, nullptr));
        }
        // Takes the remaining handles so that the draw below fails for lack of them. They are
        // given back when the work ends, before the handles are counted.
        const all_gdi_handles exhausted;
        EXPECT_DISPLAY_ERROR(QM_dspl_image_draw(shown, 0, target, target.context(), nullptr), QM_ERR_NO_MEMORY);
    });
}

}  // namespace
}  // namespace qm::test
