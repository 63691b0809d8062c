/*
 * Builds icons, saved clipboards and small movies in memory and checks what loading, saving and
 * page selection make of them. The icon and clipboard builders write a directory whose offsets
 * grow with the blobs appended after it; the bitmaps in them are an info header followed at once
 * by palette or masks and rows. Expected pixels are listed from the top left, while a positive
 * height stores the bottom row first, so stored and expected rows often run in opposite order. Tag
 * logs and tag answers act on loads and saves made during their lifetime, so their place in a test
 * matters.
 */
#include "formats/bmp/movie.hpp"
#include "formats/pictures.hpp"
#include "quillmark/image.h"

namespace qm::test {
namespace {

// The sizes and colour count go into the directory as single bytes and need not agree with the
// bitmap's own header.
struct icon_image {
    int32_t width, height, colors;
    byte_vector bitmap;
};

byte_vector icon(const std::vector<icon_image>& images) {
    file_builder file = file_builder().u16({0, 1, static_cast<int64_t>(images.size())});
    int64_t offset = 6 + 16 * std::ssize(images);
    for (const icon_image& each : images) {
        file.u8({each.width, each.height, each.colors, 0}).u16({1, 0}).u32({length(each.bitmap), offset});
        offset += length(each.bitmap);
    }
    for (const icon_image& each : images) file.append(each.bitmap);
    return file;
}

TEST(Ico, PagesAreTheImagesOfTheDirectory) {
    const byte_vector mask(16, 0xFF);
    // Bitmap heights are twice the picture heights because colour rows and mask rows are counted
    // together. In the first icon the bottom row 0x40 is bits 0, 1 and the top row 0x80 is bits 1,
    // 0. In the second, 0xFE picks palette entries 15 and 14. The third is 256 square, which a
    // directory byte can only give as 0, and its last byte sets the final pixel of the top row.
    const byte_vector file = icon({
        {2, 2, 2,
         packed(2, 4, 1, 0, file_builder().u32({0, 0xFFFFFF}).u8({0x40, 0, 0, 0, 0x80, 0, 0, 0}).append(mask))},
        {2, 1, 16,
         packed(2, 2, 4, 0, file_builder().zeros(4 * 14).u32({0x123456, 0x654321}).u8({0xFE, 0, 0, 0}).append(mask))},
        {0, 0, 0, packed(256, 512, 1, 0, file_builder().u32({0, 0xFF}).zeros(32 * 256 - 1).u8({1}))},
    });
    EXPECT_EQ(info_of(file).page_count, 3);
    EXPECT_EQ(colors_of(load_bytes(file)).values, (values{0xFFFFFF, 0, 0, 0xFFFFFF}));
    EXPECT_EQ(colors_of(load_bytes(file, 2)).values, (values{0x654321, 0x123456}));
    const pixel_grid large = pixels_of(load_bytes(file, 3));
    EXPECT_EQ((values{static_cast<uint32_t>(large.width), static_cast<uint32_t>(large.height), large.at(255, 0)}),
              (values{256, 256, 1}));
    EXPECT_EQ(load_errors(file, 4), codes{QM_ERR_PAGE_MISSING});
    EXPECT_EQ(load_errors(file, 0), codes{QM_ERR_PAGE_RANGE});
    // The cut keeps the header, the whole directory and the first icon with its mask, 126 bytes in
    // all. The entries of pages 2 and 3 then point at or past the end.
    expect_robust(slice(file, 0, 6 + 48 + 40 + 8 + 8 + 16), false);

    // The depth comes from the bitmap, whatever the directory says; masks apply as in BMP files.
    const byte_vector deep =
        icon({{1, 2, 0, packed(1, 4, 32, 3, file_builder().u32({0xFF, 0xFF00, 0xFF0000, 0x0000FF, 0xFF0000}))}});
    // These masks put red in the low byte, so the stored 0x0000FF is a red bottom row and 0xFF0000
    // a blue top row.
    EXPECT_EQ(colors_of(load_bytes(deep)).values, (values{0x0000FF, 0xFF0000}));
    load_bytes(slice(deep, 0, deep.size() - 4));
    EXPECT_EQ(warnings(), codes{QM_WARN_END_OF_DATA});

    const byte_vector png = icon({{1, 1, 0, file_builder().u8({0x89}).text("PNG").zeros(40)}});
    EXPECT_EQ(load_errors(png), (codes{QM_ERR_HEADER_INVALID}));
}

TEST(Ico, SavedIconsAreOpaqueAndSmall) {
    const image source = pattern(32, 32, 8);
    const byte_vector file = save_bytes(source, QM_FORMAT_ICO);
    EXPECT_EQ(file.size(), 22U + 40 + 1024 + 1024 + 128);
    // The colour count 256 does not fit its byte and is stored as 0. The bitmap size is 40 + 1024
    // + 1024 + 128 = 2216, and the height 64 covers 32 colour rows and 32 mask rows.
    EXPECT_EQ((values{number_at(file, 6, 1), number_at(file, 8, 1), number_at(file, 14), number_at(file, 22 + 8)}),
              (values{32, 0, 2216, 64}));
    EXPECT_EQ(slice(file, file.size() - 128), byte_vector(128));
    EXPECT_EQ(colors_of(load_bytes(file)), colors_of(source));
    for (const int32_t bits : {1, 4}) {
        EXPECT_EQ(colors_of(load_bytes(save_bytes(pattern(13, 5, bits), QM_FORMAT_ICO))),
                  colors_of(pattern(13, 5, bits)));
    }
    expect_every_save_form_agrees(source, QM_FORMAT_ICO);
    expect_short_buffers_fail(pattern(9, 3, 4), QM_FORMAT_ICO);
    EXPECT_EQ(save_errors(pattern(300, 20, 8), QM_FORMAT_ICO), codes{QM_ERR_DIMENSIONS});
    EXPECT_EQ(save_errors(pattern(3, 3, 24), QM_FORMAT_ICO), codes{QM_ERR_DIMENSIONS});
}

// An entry takes 2 + 4 + 4 + 79 = 89 bytes after a 4-byte header, so the data of a single entry
// starts at 93.
byte_vector clipboard(const std::vector<std::pair<int32_t, byte_vector>>& entries) {
    file_builder file = file_builder().u16({50000, static_cast<int64_t>(entries.size())});
    int64_t offset = 4 + 89 * std::ssize(entries);
    for (const auto& [format, data] : entries) {
        file.u16({format}).u32({length(data), offset}).zeros(79);
        offset += length(data);
    }
    for (const auto& entry : entries) file.append(entry.second);
    return file;
}

TEST(Clp, ThePackedBitmapOfASavedClipboard) {
    // The text comes first, so the reader has to pass over it to reach format 8. There 0x7C00 is
    // red 31, widened to 31 * 8 = 0xF8.
    const byte_vector text_and_bitmap =
        clipboard({{1, file_builder().text("text")}, {8, packed(2, 1, 16, 0, file_builder().u16({0x7C00, 0x001F}))}});
    const tag_log tags;
    EXPECT_EQ(colors_of(load_bytes(text_and_bitmap)).values, (values{0xF80000, 0x0000F8}));
    EXPECT_EQ((values{tags.number(QM_TAG_CLP_IDENTIFIER), tags.number(QM_TAG_CLP_ENTRY_COUNT)}), (values{50000, 2}));
    expect_robust(text_and_bitmap);

    const byte_vector masked =
        clipboard({{8, packed(2, -1, 32, 3, file_builder().u32({0xFF, 0xFF00, 0xFF0000, 0x0000FF, 0xFF0000}))}});
    EXPECT_EQ(colors_of(load_bytes(masked)).values, (values{0xFF0000, 0x0000FF}));
    EXPECT_EQ(load_errors(clipboard({{1, file_builder().text("text")}})), codes{QM_ERR_NO_RASTER});
    EXPECT_EQ(load_errors(with_number(masked, 10, 999)), codes{QM_ERR_HEADER_READ});

    // Rows that end with their entry leave the rest blank, and take nothing of the entry that follows.
    const byte_vector cut_short = clipboard(
        {{8, packed(2, 2, 24, 0, file_builder().u8({1, 2, 3, 4, 5, 6, 0, 0}))}, {1, file_builder().text("more text")}});
    // Only the bottom row is present, in 8 bytes. The top row stays 0 although the 9 bytes of the
    // next entry would be enough to fill it.
    EXPECT_EQ(colors_of(load_bytes(cut_short)).values, (values{0, 0, 0x030201, 0x060504}));
    EXPECT_EQ(warnings(), codes{QM_WARN_END_OF_DATA});
    expect_every_load_form_agrees(cut_short);
}

TEST(Clp, SavedWithOneEntry) {
    const image source = pattern(21, 4, 8);
    const byte_vector coded = save_bytes(source, QM_SAVE_FORMAT(QM_FORMAT_CLP, QM_COMPRESSION_RLE));
    EXPECT_EQ((values{number_at(coded, 4, 2), number_at(coded, 6), number_at(coded, 10), number_at(coded, 93 + 16)}),
              (values{8, static_cast<uint32_t>(coded.size() - 93), 93, 1}));
    EXPECT_EQ(colors_of(load_bytes(coded)), colors_of(source));
    for (const int32_t bits : {1, 4, 24}) {
        const image each = pattern(7, 3, bits);
        EXPECT_EQ(colors_of(load_bytes(save_bytes(each, QM_FORMAT_CLP))), colors_of(each)) << bits;
    }
    expect_every_save_form_agrees(source, QM_FORMAT_CLP);
    expect_short_buffers_fail(pattern(9, 3, 4), QM_FORMAT_CLP);
    EXPECT_EQ(save_errors(make_image(2, 2, 32, values(4)), QM_FORMAT_CLP), codes{QM_ERR_WRITE_BIT_COUNT});
    {
        const tag_answers answers({{QM_TAG_CLP_ENTRY_COUNT, 3}});
        EXPECT_EQ(number_at(save_bytes(source, QM_FORMAT_CLP), 2, 2), 3U);
    }
    const tag_answers foreign({{QM_TAG_CLP_IDENTIFIER, 50001}});
    EXPECT_EQ(save_errors(source, QM_FORMAT_CLP), codes{QM_ERR_HEADER_INVALID});
    // The foreign identifier is still being answered here, yet the coding alone is expected to be
    // reported.
    EXPECT_EQ(save_errors(pattern(2, 2, 24), QM_SAVE_FORMAT(QM_FORMAT_CLP, QM_COMPRESSION_RLE)),
              codes{QM_ERR_COMPRESSION});
}

TEST(Avi, FramesOfTheVideoStreamByPage) {
    const byte_vector file = avi({});
    EXPECT_EQ(
        (values{static_cast<uint32_t>(info_of(file).page_count), static_cast<uint32_t>(info_of(file).compression)}),
        (values{2, QM_COMPRESSION_RLE}));
    // The second frame codes a bottom row of 0, an end of line and a top row of 1, so white comes
    // out above black.
    const image second = load_bytes(file, 2);
    EXPECT_EQ(colors_of(second).values, (values{0xFFFFFF, 0xFFFFFF, 0, 0}));
    EXPECT_EQ(loaded_values(file, 0), (values{0, 0, 1, 1}));
    // Index offsets counted from the start of the file, and another list ahead of the frames, must
    // lead to the same second frame.
    EXPECT_EQ(loaded_values(avi({.flags = 0x110, .offsets_from_list = false, .info_before_movie = true}), 2),
              loaded_values(file, 2));
    expect_every_load_form_agrees(file, 2);
    expect_damage_is_survived(file);

    EXPECT_EQ(load_errors(file, 3), codes{QM_ERR_PAGE_MISSING});
    // Flag 0x10 announces the index. Without it the movie is refused, although the index itself is
    // still in the data.
    EXPECT_EQ(load_errors(avi({.flags = 0})), codes{QM_ERR_PLATFORM});
    EXPECT_EQ(load_errors(avi({.frames = {{}}})), codes{QM_ERR_PAGE_MISSING});
    EXPECT_EQ(load_errors(avi({.compression = 4})), codes{QM_ERR_COMPRESSION_UNSUPPORTED});
}

TEST(Avi, AFrameLastsAsManyMillisecondsAsTheStreamGivesIt) {
    struct timing {
        uint32_t scale, rate, delay;
    };
    // The delay is 1000 * scale / rate, rounded down: 1001000 / 30000 gives 33. Larger results
    // stop at 0x7FFFFFFF, and a rate of 0 gives 0 instead of a division by zero.
    const timing timings[] = {{1, 25, 40}, {1001, 30000, 33}, {0xFFFFFFFF, 1, 0x7FFFFFFF}, {1, 0, 0}};
    for (const timing& each : timings) {
        uint32_t delay = 0;
        EXPECT_OK(QM_display_animation_delay_get(load_bytes(avi({.scale = each.scale, .rate = each.rate}), 2), &delay));
        EXPECT_EQ(delay, each.delay) << each.scale << " / " << each.rate;
    }
}

TEST(Avi, UncodedAndBitFieldFrames) {
    const byte_vector masked = avi({.bits = 16,
                                    .compression = 3,
                                    .height = -1,
                                    .format_rest = file_builder().u32({0xF800, 0x07E0, 0x001F}),
                                    .frames = {file_builder().u16({0xF800, 0x001F})}});
    EXPECT_EQ(info_of(masked).header.storage, uint32_t{QM_STORAGE_PLAIN});
    EXPECT_EQ(colors_of(load_bytes(masked)).values, (values{0xF80000, 0x0000F8}));
    const byte_vector plain = avi({.bits = 24,
                                   .compression = 0,
                                   .height = 1,
                                   .format_rest = {},
                                   .frames = {file_builder().u8({1, 2, 3, 4, 5, 6}).zeros(2)}});
    EXPECT_EQ(colors_of(load_bytes(plain)).values, (values{0x030201, 0x060504}));
}

TEST(Avi, AShortFrameEndsAtItsChunk) {
    // The first frame holds only its bottom row; the chunks of the second frame follow it.
    const byte_vector row = file_builder().u8({1, 2, 3, 4, 5, 6}).zeros(2);
    const byte_vector next = file_builder().u8({9, 9, 9, 9, 9, 9}).zeros(2);
    // In all three forms the first frame holds one row of two. A sound chunk and the second frame
    // come right after it, so a reader that ran past the chunk's length would find bytes to colour
    // the top row with.
    for (const auto& [bits, compression, first] : {
             std::tuple{24, 0, row},
             std::tuple{16, 3, file_builder().u16({0xF800, 0x001F}).contents},
             std::tuple{8, 1, file_builder().u8({2, 1}).contents},
         }) {
        const byte_vector file =
            avi({.bits = bits,
                 .compression = compression,
                 .format_rest = bits == 16 ? file_builder().u32({0xF800, 0x07E0, 0x001F}) : movie{}.format_rest,
                 .frames = {first, file_builder().append(next).append(next)}});
        const pixel_grid loaded = pixels_of(load_bytes(file));
        EXPECT_EQ(warnings(), codes{QM_WARN_END_OF_DATA}) << bits;
        EXPECT_EQ((values{loaded.at(0, 0), loaded.at(1, 0)}), (values{0, 0})) << bits;
        EXPECT_NE(loaded.at(0, 1), 0U) << bits;
    }
}

}  // namespace
}  // namespace qm::test
