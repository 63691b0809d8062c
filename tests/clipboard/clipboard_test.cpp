/*
 * Drives copy, cut and paste through the real system clipboard and compares pixel grids taken
 * before and after. For copies, a test reads back the raw CF_DIB block; for pastes, it puts a
 * hand-built block there and reads the resulting image. The later tests install hooks that stand
 * in for the 16-bit grey module, whose data travels in a second clipboard format beside an 8-bit
 * rendering. As the clipboard is shared state, the fixture empties it before a test, and within a
 * test a later copy replaces what an earlier one left.
 */
#include "clipboard/system_clipboard.hpp"
#include "support/checks.hpp"
#include "support/modules.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

// The name under which a copy of 16-bit grey stores its full values; the tests look the format up
// by this text, so it must match the library's exactly.
constexpr char gray16_format[] = "Quillmark 16g image";

class Clipboard : public testing::Test {
protected:
    // NothingToPaste depends on this: without it, a block left by an earlier test or another
    // program would still be offered.
    void SetUp() override { clipboard_clear(); }
};

// A block shorter than a header gives an all-zero header, so a missing copy fails the expectations
// that follow instead of reading past the end of the data.
BITMAPINFOHEADER header_of(const byte_vector& block) {
    BITMAPINFOHEADER header{};
    if (block.size() >= sizeof header) std::memcpy(&header, block.data(), sizeof header);
    return header;
}

/// An image of the library's own storage codes, which the makers do not offer.
image image_with_storage(int32_t width, uint32_t storage, int32_t bits, const std::vector<uint32_t>& values,
                         const std::vector<QM_palette_entry>& palette = {}) {
    // The 1 x 1 image merely provides a handle; its block is exchanged below for one of the wanted
    // storage, one row high.
    image made = make_image(1, 1, 8, std::vector<uint32_t>{0});
    QM_DIB_header* block =
        QPb_IP_allocate_dest_DIB(made, palette.empty() ? nullptr : palette.data(), width, 1, bits, storage, 0, 0);
    uint8_t* row = QPb_DIB_image_pointer_get(block);
    // Pixels are placed at whole bytes, so this suits depths of 8, 16, 24 or 32 bits. At 16 bits,
    // value 2 goes to byte 4 and its two low bytes are copied; below 8 bits nothing would be
    // written.
    for (size_t x = 0; x < values.size(); ++x) std::memcpy(row + x * bits / 8, &values[x], bits / 8);
    QPb_IP_replace_DIB(made, block);
    return made;
}

TEST_F(Clipboard, CopyPutsTheRectangleWithinTheImageFromTheBottomUp) {
    for (const form kind : {form(1), run_lists, form(4), form(8), form(24)}) {
        const image source = noise_image(10, 10, kind);
        // The right and bottom edges belong to the rectangle. Cut to the 10 x 10 image it covers
        // columns 2 to 9 and rows 3 to 9, which makes 8 x 7 pixels.
        const QM_rect area{2, 3, 20, 20};
        ASSERT_OK(QM_clipboard_copy(source, &area));

        const byte_vector block = clipboard_get(CF_DIB);
        const BITMAPINFOHEADER header = header_of(block);
        // Run lists are a storage other programs can't read, so they too must arrive as plain
        // uncompressed rows.
        EXPECT_EQ(header.biCompression, DWORD{BI_RGB}) << kind;
        // A positive height marks a block stored from the bottom row up; a top-down one would have
        // -7 here.
        EXPECT_EQ(header.biHeight, 7) << kind;
        EXPECT_EQ(grid_of_DIB(block), part_of(pixels_of(source), 2, 3, 8, 7)) << kind;
    }
    // A null rectangle means the whole image. Five 24-bit pixels take 15 bytes, so the rows in the
    // block also need a byte of padding to reach 16.
    const image whole = noise_image(5, 4, 24);
    ASSERT_OK(QM_clipboard_copy(whole, nullptr));
    EXPECT_EQ(grid_of_DIB(clipboard_get(CF_DIB)), pixels_of(whole));
}

TEST_F(Clipboard, CopyShowsStorageOfTheLibrarysOwnAsColorsOrGrey) {
    // The highest byte is black ink, so 0xFF000000 shows as black. Full ink in the lowest byte
    // takes away red, so 0x000000FF shows as 0x00FFFF.
    const image inks = make_image(3, 1, cmyk, {0, 0xFF000000, 0x000000FF});
    image fields = image_with_storage(3, QM_STORAGE_BIT_FIELDS, 16, {0xF800, 0x07E0, 0x001F});
    // The masks are written after the block has been exchanged, since they belong to the image's
    // current block. Five or six bits are widened by shifting: 0x1F becomes 0xF8 and 0x3F becomes
    // 0xFC, not 0xFF.
    QPb_DIB_red_mask_set(QPb_DIB_pointer_get(fields), 0xF800);
    QPb_DIB_green_mask_set(QPb_DIB_pointer_get(fields), 0x07E0);
    QPb_DIB_blue_mask_set(QPb_DIB_pointer_get(fields), 0x001F);
    std::vector<QM_palette_entry> falling(QM_LUT16_SIZE);
    for (size_t i = 0; i < falling.size(); ++i) {
        // The palette runs backwards by the upper byte of the index: 0 gives 255, 0x8000 gives 255
        // - 128 = 127 and 0xFFFF gives 0. A copy that ignored the palette would show the opposite
        // order.
        const auto level = static_cast<uint8_t>(255 - (i >> 8));
        falling[i] = {level, level, level, 0};
    }
    const image lookup = image_with_storage(3, QM_STORAGE_GRAY16_LUT, 16, {0, 0xFFFF, 0x8000}, falling);

    const struct {
        HQUIL source;
        int32_t bits;
        std::vector<uint32_t> values;
    } cases[] = {
        {inks, 24, {0xFFFFFF, 0x000000, 0x00FFFF}},
        {fields, 24, {0xF80000, 0x00FC00, 0x0000F8}},
        {lookup, 8, {255, 0, 127}},
    };
    for (const auto& each : cases) {
        ASSERT_OK(QM_clipboard_copy(each.source, nullptr));
        const pixel_grid shown = grid_of_DIB(clipboard_get(CF_DIB));
        EXPECT_EQ(shown.bits, each.bits);
        EXPECT_EQ(shown.values, each.values) << each.bits;
        if (each.bits == 8) {
            // The 8-bit copy needs a palette in which an index equals its grey level, or other
            // programs would show the values wrongly.
            EXPECT_EQ(shown.palette[127], 0x7F7F7Fu);
        }
    }
}

TEST_F(Clipboard, ACopyThatCannotBeMadeChangesNeitherClipboardNorImage) {
    // Lies on the clipboard before both calls, so that a refused copy which had already emptied or
    // replaced the contents would be noticed.
    const DIB_picture marker(1, 1, 24);
    const image gray = noise_image(6, 4, gray16);
    const image plain = noise_image(6, 4, 8);
    const QM_rect outside{10, 10, 20, 20};
    // Right is less than left and bottom less than top, so the rectangle is refused although its
    // corners lie within the image.
    const QM_rect inverted{4, 3, 1, 0};
    const struct {
        HQUIL source;
        const QM_rect* area;
        int32_t code;
    } cases[] = {
        {plain, &outside, QM_ERR_RECTANGLE},
        {plain, &inverted, QM_ERR_RECTANGLE},
        {gray, nullptr, QM_ERR_MODULE_MISSING},  // no hook to show 16-bit grey to others
    };
    for (const auto& each : cases) {
        clipboard_put({{CF_DIB, marker.bytes()}});
        const pixel_grid before = pixels_of(each.source);
        EXPECT_ERROR(QM_clipboard_copy(each.source, each.area), each.code);
        // A cut has to copy before it fills; were the order reversed, the failed copy would leave
        // the image with a hole and its pixels nowhere.
        EXPECT_ERROR(QM_clipboard_cut(each.source, each.area, 0), each.code);
        EXPECT_EQ(pixels_of(each.source), before);
        EXPECT_EQ(clipboard_get(CF_DIB), marker.bytes());
    }
}

TEST_F(Clipboard, CutFillsWhatItCopied) {
    for (const form kind : {run_lists, form(8), form(24)}) {
        const image source = noise_image(12, 9, kind);
        const pixel_grid before = pixels_of(source);
        // Reaches beyond the left and bottom edges of the 12 x 9 image. What remains is columns 0
        // to 5 and rows 4 to 8, hence the 6 x 5 part expected from (0, 4).
        const QM_rect area{-3, 4, 5, 30};
        // The fill is a color at 24 bits and a pixel value, here index 1, for the other two kinds.
        const uint32_t fill = kind.bits == 24 ? 0x123456 : 1;
        ASSERT_OK(QM_clipboard_cut(source, &area, fill));

        EXPECT_EQ(grid_of_DIB(clipboard_get(CF_DIB)), part_of(before, 0, 4, 6, 5)) << kind;
        const pixel_grid after = pixels_of(source);
        for (int32_t y = 0; y < 9; ++y) {
            for (int32_t x = 0; x < 12; ++x) {
                const bool is_cut = x <= 5 && y >= 4;
                EXPECT_EQ(after.at(x, y), is_cut ? fill : before.at(x, y)) << kind << " at " << x << ", " << y;
            }
        }
        // Filling must not leave a run-list image in another storage.
        EXPECT_EQ(source.storage(), kind.storage);
    }
}

/// What a 24-bit picture shows, from the top.
std::vector<uint32_t> colors_of_rows(DIB_picture& picture) {
    // The three bytes of a pixel lie in the order blue, green, red, so bytes 0, 17, 34 become
    // 0x221100.
    std::vector<uint32_t> shown;
    for (int32_t y = 0; y < std::abs(picture.header.biHeight); ++y) {
        const uint8_t* row = picture.row(y);
        for (int32_t x = 0; x < picture.header.biWidth; ++x) {
            shown.push_back(row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x]);
        }
    }
    return shown;
}

TEST_F(Clipboard, PasteReadsWhatOtherApplicationsPut) {
    DIB_picture colors(3, 2, 24);
    DIB_picture top_down(2, -2, 8);
    top_down.colors = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    // The remaining entries are zero, which fills the palette to the 256 colors an 8-bit index can
    // reach.
    top_down.colors.resize(256);
    // The negative height puts the top row first. Indices 1, 2 and 3 show red, green and blue; the
    // last pixel keeps index 0 and shows black.
    top_down.row(0)[0] = 1, top_down.row(0)[1] = 2, top_down.row(1)[0] = 3;
    // A screen shot: 32 bits with masks after the header, which are no pixels.
    DIB_picture shot(2, 2, 32, BI_BITFIELDS);
    // In a BI_BITFIELDS block the three masks stand where a palette would, so they go in as
    // colors. A reader that took them for pixels would shift the picture by 12 bytes.
    shot.colors = {0xFF0000, 0x00FF00, 0x0000FF};
    const uint32_t shot_pixels[] = {0x00112233, 0x00445566, 0x00778899, 0x00AABBCC};
    for (int32_t y = 0; y < 2; ++y) std::memcpy(shot.row(y), &shot_pixels[2 * y], 8);
    // The product passes 255 at i = 16, where 272 wraps to 16. That does no harm, as the expected
    // colors are read from these same bytes, which must therefore be set before the table below is
    // built.
    for (int32_t i = 0; i < 18; ++i) colors.rows[i] = static_cast<uint8_t>(17 * i);

    const struct {
        const DIB_picture& picture;
        std::vector<uint32_t> shown;
    } cases[] = {
        {colors, colors_of_rows(colors)},
        {top_down, {0xFF0000, 0x00FF00, 0x0000FF, 0x000000}},
        {shot, {0x112233, 0x445566, 0x778899, 0xAABBCC}},
    };
    for (const auto& each : cases) {
        clipboard_put({{CF_DIB, each.picture.bytes()}});
        int32_t available = 0, width = 0, height = 0, bits = 0;
        ASSERT_OK(QM_clipboard_paste_available(&available));
        EXPECT_EQ(available, 1);
        ASSERT_OK(QM_clipboard_dimensions(&width, &height, &bits));
        EXPECT_EQ(width, each.picture.header.biWidth);
        // The height is reported with the sign it has in the block, so the top-down picture gives
        // -2.
        EXPECT_EQ(height, each.picture.header.biHeight);
        EXPECT_EQ(bits, each.picture.header.biBitCount);

        image pasted;
        ASSERT_OK(QM_clipboard_paste(pasted.out()));
        EXPECT_EQ(colors_of(pasted).values, each.shown) << each.picture.header.biBitCount;
    }
}

TEST_F(Clipboard, PasteTakesABitmapObject) {
    // CreateBitmap expects rows padded to 16 bits, hence the zero bytes. The top two bits of 0xC0
    // are 11 and those of 0x40 are 01, which reads white, white, then black, white.
    const uint8_t rows[] = {0xC0, 0, 0x40, 0};  // two rows of a 2 x 2 monochrome bitmap, from the top
    HBITMAP shown = CreateBitmap(2, 2, 1, 1, rows);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Once this succeeds the bitmap belongs to the system, so the test doesn't delete it.
    SetClipboardData(CF_BITMAP, shown);
    CloseClipboard();

    int32_t width = 0, height = 0;
    ASSERT_OK(QM_clipboard_dimensions(&width, &height, nullptr));
    EXPECT_EQ(width, 2);
    // The system derives the DIB from the bitmap, so either row order is accepted here.
    EXPECT_EQ(std::abs(height), 2);
    image pasted;
    ASSERT_OK(QM_clipboard_paste(pasted.out()));
    EXPECT_EQ(colors_of(pasted).values, (std::vector<uint32_t>{0xFFFFFF, 0xFFFFFF, 0, 0xFFFFFF}));
}

TEST_F(Clipboard, NothingToPaste) {
    // Starts at 1 so that the 0 expected below must have been written by the call.
    int32_t available = 1;
    ASSERT_OK(QM_clipboard_paste_available(&available));
    EXPECT_EQ(available, 0);
    // All three outputs may be null, so the error reported is the empty clipboard; the
    // availability query, by contrast, refuses a null pointer.
    EXPECT_ERROR(QM_clipboard_dimensions(nullptr, nullptr, nullptr), QM_ERR_CLIPBOARD_EMPTY);
    image pasted;
    EXPECT_ERROR(QM_clipboard_paste(pasted.out()), QM_ERR_CLIPBOARD_EMPTY);
    EXPECT_EQ(HQUIL(pasted), nullptr);
    const image target = noise_image(4, 4, 8);
    EXPECT_ERROR(QM_clipboard_paste_merge(target, 0, 0), QM_ERR_CLIPBOARD_EMPTY);
    EXPECT_ERROR(QM_clipboard_paste_available(nullptr), QM_ERR_POINTER);
}

// Takes the block by value, so shortening it leaves the caller's data whole.
byte_vector truncated(byte_vector data, size_t size) {
    data.resize(size);
    return data;
}

TEST_F(Clipboard, AShortOrLyingBlockGivesAnErrorAndChangesNothing) {
    const DIB_picture good(4, 3, 24);
    DIB_picture tall = good;
    tall.header.biHeight = 3000;
    DIB_picture odd_depth = good;
    odd_depth.header.biBitCount = 7;
    DIB_picture masks_missing(2, 2, 32, BI_BITFIELDS);
    DIB_picture coded(4, 2, 8, BI_RLE8);
    coded.header.biSizeImage = 1000;
    DIB_picture many_colors(2, 2, 8);
    many_colors.header.biClrUsed = 0x10000000;

    // In order: less than the 40 bytes of a header, one byte short, 3000 rows claimed where 3 are
    // held, a depth that doesn't exist, bit fields without masks, 1000 bytes of run-length data
    // claimed, and a palette of 0x10000000 entries, 1 GiB at four bytes an entry.
    const byte_vector cases[] = {
        truncated(good.bytes(), 20),
        truncated(good.bytes(), good.bytes().size() - 1),
        tall.bytes(),
        odd_depth.bytes(),
        masks_missing.bytes(),
        coded.bytes(),
        many_colors.bytes(),
    };
    const image target = noise_image(6, 6, 24);
    const pixel_grid before = pixels_of(target);
    for (size_t i = 0; i < std::size(cases); ++i) {
        clipboard_put({{CF_DIB, cases[i]}});
        image pasted;
        EXPECT_ERROR(QM_clipboard_paste(pasted.out()), QM_ERR_CLIPBOARD_OPEN) << i;
        EXPECT_EQ(HQUIL(pasted), nullptr);
        EXPECT_ERROR(QM_clipboard_paste_merge(target, 0, 0), QM_ERR_CLIPBOARD_OPEN) << i;
        EXPECT_EQ(pixels_of(target), before);
    }
}

// The 16-bit grey of the tests' hooks: its rendering keeps the upper byte.
int32_t QM_CALL render_upper_bytes(HQUIL source, const QM_rect* area, HQUIL* rendering) {
    const pixel_grid values = pixels_of(source);
    // A null area means the whole image. Edges are inclusive, hence the + 1 for width and height
    // below.
    const QM_rect part = area ? *area : QM_rect{0, 0, values.width - 1, values.height - 1};
    *rendering = make_image(part.right - part.left + 1, part.bottom - part.top + 1, 8, [&](int32_t x, int32_t y) {
                     return values.at(part.left + x, part.top + y) >> 8;
                 }).release();
    // The image was released from its owner above, so the handle stays valid for the caller of the
    // hook.
    return 0;
}

// Changes the values but not the depth, so compare values, not whole grids, with a real 8-bit
// image.
pixel_grid rendering_of(HQUIL source) {
    pixel_grid shown = pixels_of(source);
    for (uint32_t& value : shown.values) value >>= 8;
    return shown;
}

int32_t QM_CALL promote_to_gray16(HQUIL target, int32_t bits, int32_t /*mode*/) {
    // Going through colors resolves the palette; for a grey, any of the three bytes is the level,
    // and the lowest is used. Times 257 it spans 16 bits: 10 becomes 2570 and 255 becomes 65535.
    const pixel_grid values = colors_of(target);
    image promoted = make_image(values.width, values.height, gray16,
                                [&](int32_t x, int32_t y) { return (values.at(x, y) & 0xFF) * 257; });
    QM_DIB_header* block = QPb_DIB_pointer_get(promoted);
    QM_DIB_header* copy =
        QPb_IP_allocate_dest_DIB(target, nullptr, block->width, block->height, bits, QM_STORAGE_GRAY16, 0, 0);
    // Copying the block in one piece relies on both having the same width, height and depth, so
    // the hook must be asked for 16 bits.
    std::memcpy(QPb_DIB_image_pointer_get(copy), QPb_DIB_image_pointer_get(block), block->image_size);
    return QPb_IP_replace_DIB(target, copy);
}

// Makes a pasted 16-bit grey image 8-bit grey of its upper bytes.
int32_t QM_CALL prepare_upper_bytes(HQUIL pasted) {
    const pixel_grid values = pixels_of(pasted);
    const image gray =
        make_image(values.width, values.height, 8, [&](int32_t x, int32_t y) { return values.at(x, y) >> 8; });
    const QM_DIB_header* block = QPb_DIB_pointer_get(gray);
    // The new block gets the palette of the grey image, because its bytes are indices into that
    // palette.
    QM_DIB_header* copy = QPb_IP_allocate_dest_DIB(pasted, QPb_palette_pointer_get(gray), values.width, values.height,
                                                   8, QM_STORAGE_PLAIN, 0, 0);
    std::memcpy(QPb_DIB_image_pointer_get(copy), QPb_DIB_image_pointer_get(const_cast<QM_DIB_header*>(block)),
                block->image_size);
    return QPb_IP_replace_DIB(pasted, copy);
}

TEST_F(Clipboard, GrayOfSixteenBitsTravelsBesideItsRendering) {
    set_hook(QM_HOOK_CLIPBOARD_COPY, render_upper_bytes);
    const image source = noise_image(9, 7, gray16);
    uint8_t* table = nullptr;
    ASSERT_OK(QM_display_LUT16_get(source, &table));
    std::vector<uint8_t> falling(QM_LUT16_SIZE);
    // Inverting the upper byte gives a falling table, 0 to 255 and 0x8000 to 127, that can't be
    // mistaken for a default rising one when it is looked for after the paste.
    for (size_t i = 0; i < falling.size(); ++i) falling[i] = static_cast<uint8_t>(~(i >> 8));
    ASSERT_OK(QM_display_LUT16_set(source, falling.data()));
    // Covers columns 2 to 5 and rows 1 to 5, so the part is 4 x 5.
    const QM_rect area{2, 1, 5, 5};
    ASSERT_OK(QM_clipboard_copy(source, &area));
    const pixel_grid part = part_of(pixels_of(source), 2, 1, 4, 5);

    // Others see the rendering; without the module, so does the library.
    const pixel_grid rendered = grid_of_DIB(clipboard_get(CF_DIB));
    for (size_t i = 0; i < part.values.size(); ++i) EXPECT_EQ(rendered.values[i], part.values[i] >> 8);
    EXPECT_FALSE(clipboard_get(format_named(gray16_format)).empty());
    image pasted;
    ASSERT_OK(QM_clipboard_paste(pasted.out()));
    EXPECT_EQ(pasted.bits(), 8);

    // From here to the end of the test the feature is present, and the same clipboard contents now
    // paste as 16 bits instead of 8.
    const loaded_module module({.features = {gray16_feature()}});
    int32_t bits = 0;
    ASSERT_OK(QM_clipboard_dimensions(nullptr, nullptr, &bits));
    EXPECT_EQ(bits, 16);
    ASSERT_OK(QM_clipboard_paste(pasted.out()));
    EXPECT_EQ(pasted.storage(), uint32_t{QM_STORAGE_GRAY16});
    EXPECT_EQ(pixels_of(pasted).values, part.values);
    ASSERT_OK(QM_display_LUT16_get(pasted, &table));
    EXPECT_TRUE(std::equal(falling.begin(), falling.end(), table));

    // A block that claims more than it holds.
    byte_vector lying = clipboard_get(format_named(gray16_format));
    lying[14] = 0x7F;
    clipboard_put({{CF_DIB, DIB_picture(1, 1, 8).bytes()}, {format_named(gray16_format), lying}});
    // The 8-bit block beside it is well formed, yet a damaged 16-bit block gives an error rather
    // than a quiet fall back to the rendering.
    EXPECT_ERROR(QM_clipboard_paste(pasted.out()), QM_ERR_CLIPBOARD_OPEN);
    EXPECT_ERROR(QM_clipboard_dimensions(nullptr, nullptr, nullptr), QM_ERR_CLIPBOARD_OPEN);
}

TEST_F(Clipboard, SixteenBitGrayTakesAPasteThroughTheHooks) {
    set_hook(QM_HOOK_CLIPBOARD_COPY, render_upper_bytes);
    set_hook(QM_HOOK_GRAY16_PROMOTE, promote_to_gray16);
    const loaded_module module({.features = {gray16_feature()}});
    const image target = make_image(6, 5, gray16, [](int32_t x, int32_t y) { return 1000 * (x + y); });
    const pixel_grid before = pixels_of(target);

    // Paste operation 0 copies.
    const image source = noise_image(3, 2, gray16);
    ASSERT_OK(QM_clipboard_copy(source, nullptr));
    // At (4, 3) in a 6 x 5 target two columns and two rows remain, so the third column of the 3 x
    // 2 paste is cut off. The last pixel written is (3 + 1) * 6 + 4 + 1 = 29.
    ASSERT_OK(QM_clipboard_paste_merge(target, 4, 3));
    pixel_grid expected = before;
    const pixel_grid copied = pixels_of(source);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 2; ++x) expected.values[(3 + y) * 6 + 4 + x] = copied.at(x, y);
    }
    EXPECT_EQ(pixels_of(target), expected);

    // An 8-bit paste is made grey and promoted by the hook.
    const image small = make_image(2, 1, 8, {10, 20});
    ASSERT_OK(QM_clipboard_copy(small, nullptr));
    // The operation is set on the target image, so the 8-bit image further down still copies.
    ASSERT_OK(QM_clipboard_paste_op_set(target, QM_ARITH_ADD));
    ASSERT_OK(QM_clipboard_paste_merge(target, 0, 0));
    const uint32_t grey = colors_of(small).at(1, 0) & 0xFF;
    // The pixel held 1000 before; a grey of 20, for instance, would add 20 * 257 = 5140 and give
    // 6140.
    EXPECT_EQ(pixels_of(target).at(1, 0), before.at(1, 0) + grey * 257);

    // Into another kind of image, the hook prepares the pasted 16-bit grey first.
    set_hook(QM_HOOK_CLIPBOARD_GRAY16, prepare_upper_bytes);
    // The 8-bit copy above replaced the 16-bit grey on the clipboard, so it has to be put there
    // again.
    ASSERT_OK(QM_clipboard_copy(source, nullptr));
    const image eight = make_image(4, 4, 8, [](int32_t, int32_t) { return 1; });
    ASSERT_OK(QM_clipboard_paste_merge(eight, 1, 1));
    EXPECT_EQ(part_of(pixels_of(eight), 1, 1, 3, 2).values, part_of(rendering_of(source), 0, 0, 3, 2).values);
}

}  // namespace
}  // namespace qm::test
