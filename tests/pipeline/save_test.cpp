/*
 * Saves small generated images through the library's file, handle, memory and row-callback
 * functions and compares the bytes, the decoded pixels or the reported error with what is
 * expected. The tests on one fixture share a loaded module, a temporary folder and a source image;
 * the others install a scripted writer that records what it can learn while a save runs. Some
 * tests replace the library's file functions or change its settings. Those changes reach beyond
 * the single call, so the order of steps around them matters.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>

#include "pipeline/scripted_filter.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

class Save : public testing::Test {
protected:
    // The status is dropped, and a call that writes no count gives 0, so a failure shows up as a
    // wrong page count in the caller's comparison.
    int32_t page_count(const std::string& name) {
        int32_t count = 0;
        QM_page_count_get(name.c_str(), &count);
        return count;
    }

    loaded_module module_{{.features = {sample_feature()}}};
    // Must stay above the two names, since members are initialised in order of declaration and
    // both are built from this folder.
    temporary_folder folder_;
    std::string bitmap_ = folder_ / "a.b.bmp";
    std::string pages_ = folder_ / "pages.smp";
    // A row is 9 * 3 = 27 bytes, padded to 28 in a bitmap, so the six rows take 168 bytes. Width,
    // padded width and height all differ, which exposes a mix-up between them.
    image source_ = noise_image(9, 6, 24);
};

/// Gives a callback save the rows of an image, until `failing_row`.
struct image_rows {
    HQUIL source;
    int32_t failing_row = -1;

    // Copies the image's own header and leaves the palette argument untouched, which suffices for
    // the 24-bit image that is passed in here.
    static int32_t QM_CALL header(void* user, QM_DIB_header* header, QM_palette_entry*) {
        *header = *QPb_DIB_pointer_get(static_cast<image_rows*>(user)->source);
        return 0;
    }
    static const uint8_t* QM_CALL address(void* user, int32_t y, uint32_t size, int32_t* status) {
        const auto& self = *static_cast<image_rows*>(user);
        *status = y == self.failing_row ? QM_ERR_FILE_READ : 0;
        // Rows lie bottom up in memory, while y counts from the top. With size 28 and height 6, y
        // = 0 is found at offset 140 and y = 5 at offset 0. The size must therefore be the padded
        // row length.
        return *status ? nullptr : QPb_image_pointer_get(self.source) + size * (QPb_height_get(self.source) - 1 - y);
    }
    static int32_t QM_CALL copy(void* user, uint8_t* row, int32_t y, uint32_t size) {
        int32_t status = 0;
        // Shares the lookup with address, so both kinds of callback fail at the same row with the
        // same code; on failure the row buffer is left unwritten.
        if (const uint8_t* found = address(user, y, size, &status)) std::copy_n(found, size, row);
        return status;
    }
};

TEST_F(Save, AModulesFilterServesEveryForm) {
    expect_every_save_form_agrees(source_, sample_format);
    // Created after the comparison of the save forms, so the width it reports, 9 for this image,
    // comes from the single save and load below.
    const tag_log log;
    const byte_vector file = save_bytes(source_, sample_format);
    EXPECT_EQ(pixels_of(load_bytes(file)), pixels_of(source_));
    EXPECT_EQ(log.number(sample_width_tag), 9U);
    EXPECT_EQ(info_of(file).format, sample_format);
    expect_every_load_form_agrees(file);

    expect_short_buffers_fail(source_, sample_format);
    EXPECT_EQ(errors(), codes{QM_ERR_FILE_WRITE});
}

TEST_F(Save, CallbacksGiveTheSameFileAndTheirFailureIsReported) {
    const byte_vector expected = save_bytes(source_, QM_FORMAT_BMP);
    const auto size = static_cast<uint32_t>(expected.size());
    // Row -1 is never asked for, so that pass must succeed. Row 2 stops the save at the third row
    // from the top, after other rows can already have been delivered or are still to come.
    for (const int32_t failing_row : {-1, 2}) {
        image_rows rows{source_, failing_row};
        // Judges both passes: without a failing row the result must succeed and the bytes must
        // match, and with one the callback's own error code must come back and the bytes must
        // differ.
        const auto check = [&](int32_t result, const byte_vector& file) {
            EXPECT_TRUE(failing_row < 0 ? succeeded(result) : failed_with(result, QM_ERR_FILE_READ));
            EXPECT_EQ(file == expected, failing_row < 0);
        };
        // Both handle functions take the copying callback; of the four calls, only the direct save
        // to memory is given the one that returns an address.
        for (const auto to_handle : {QM_save_FD_CB, QM_save_FD_CB_direct}) {
            open_file file;
            const int32_t result = to_handle(file, 0, 1, QM_FORMAT_BMP, rows.copy, rows.header, &rows);
            check(result, file.contents());
        }
        // Exactly as large as the finished file, so the comparison covers the whole buffer and a
        // save that needed one byte more would fail.
        byte_vector copied(size), direct(size);
        uint32_t used = 0;
        check(QM_save_mem_CB(copied.data(), 0, size, 0, 1, QM_FORMAT_BMP, rows.copy, rows.header, &rows, &used),
              copied);
        check(
            QM_save_mem_CB_direct(direct.data(), 0, size, 0, 1, QM_FORMAT_BMP, rows.address, rows.header, &rows, &used),
            direct);
    }
}

TEST_F(Save, AppendsPagesUnlessToldToOverwrite) {
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_OK(QM_save_file(source_, pages_.c_str(), QM_FORMAT_UNKNOWN));
        // The first bitmap has 1600 bytes of pixels and the second only 168, so a leftover tail
        // would break the comparison below. The common type of the two choices is the plain
        // handle; the temporary image behind it lives until the whole statement ends.
        ASSERT_OK(QM_save_file(i == 0 ? noise_image(40, 40, 8) : HQUIL{source_}, bitmap_.c_str(), QM_FORMAT_UNKNOWN));
    }
    EXPECT_EQ(page_count(pages_), 2);
    EXPECT_EQ(read_file(bitmap_), save_bytes(source_, QM_FORMAT_BMP));

    byte_vector memory = read_file(pages_);
    const auto two_pages = static_cast<uint32_t>(memory.size());
    memory.resize(memory.size() * 2);
    // The third argument tells how many bytes of the buffer already hold a file. With two_pages
    // the new page becomes the third; with 0 the save starts afresh and gives one page, although
    // old pages still lie in the buffer.
    for (const uint32_t before : {two_pages, 0U}) {
        uint32_t used = 0;
        ASSERT_OK(QM_save_mem(source_, memory.data(), before, two_pages * 2, 0, 1, sample_format, &used));
        EXPECT_EQ(info_of(slice(memory, 0, used)).page_count, before ? 3 : 1);
    }

    // The final 1 asks for overwriting, which takes the file from two pages back to one.
    ASSERT_OK(QM_fltr_save_file(source_, pages_.c_str(), QM_FORMAT_UNKNOWN, 0, 1));
    EXPECT_EQ(page_count(pages_), 1);
}

// A file under the name that the writer of a multi-page format does not take for its own holds no pages to keep: it
// is replaced whole, and none of its longer tail stays behind the new page.
TEST_F(Save, AMultiPageWriterReplacesAFileOfAnotherKindWhole) {
    const image page = noise_image(64, 24, 1);
    for (const auto& [format, name] : {std::pair{QM_FORMAT_DCX, "a.dcx"}, {QM_FORMAT_MODCA, "a.ica"}}) {
        SCOPED_TRACE(name);
        const byte_vector fresh = save_bytes(page, format);
        const std::string path = folder_ / name;
        // The filler is 1000 bytes longer than the proper result, so writing over its start
        // without shortening the file would be noticed.
        write_file(path, byte_vector(fresh.size() + 1000, 'x'));
        ASSERT_OK(QM_save_file(page, path.c_str(), format));
        EXPECT_EQ(read_file(path), fresh);
    }
}

TEST_F(Save, AFailureLeavesAnExistingFileAsItWas) {
    for (const std::string& name : {bitmap_, pages_}) {
        ASSERT_OK(QM_save_file(noise_image(4, 4, 8), name.c_str(), QM_FORMAT_UNKNOWN));
        const byte_vector before = read_file(name);
        EXPECT_ERROR(QM_save_file(source_, name.c_str(), QM_FORMAT_GEM), QM_ERR_READ_ONLY);
        EXPECT_ERROR(QM_save_file(source_, name.c_str(), 200), QM_ERR_IMAGE_FORMAT);
        EXPECT_ERROR(QM_save_file(source_, name.c_str(), QM_SAVE_FORMAT(QM_FORMAT_BMP, 7)), QM_ERR_COMPRESSION);
        {
            // The inner scope ends the interruption before the next save, which has to fail for a
            // different reason.
            const progress_log stopping(4);
            EXPECT_ERROR(QM_save_file(source_, name.c_str(), QM_FORMAT_UNKNOWN), QM_ERR_INTERRUPTED);
        }
        EXPECT_EQ(read_file(name), before);

        struct full_disk {
            static int32_t QM_CALL write(QM_file, const void*, int32_t) { return -1; }
        };
        // Replaces the write function alone, so the save gets as far as its first write and is
        // then told that it failed.
        QM_file_IO_register(nullptr, full_disk::write, nullptr);
        EXPECT_ERROR(QM_save_file(source_, name.c_str(), QM_FORMAT_UNKNOWN), QM_ERR_FILE_WRITE);
        // Puts the library's own functions back; without this the first save of the next pass
        // would fail as well.
        QM_file_IO_register(nullptr, nullptr, nullptr);
        EXPECT_EQ(read_file(name), before);
    }
    // The exact list also proves that no helper file remains in the folder after the failed saves.
    EXPECT_EQ(folder_.names(), (std::vector<std::string>{"a.b.bmp", "pages.smp"}));
}

// A new file stays as far as the writer got: less than the whole file, or nothing.
TEST_F(Save, AFailureLeavesANewFileAsFarAsTheWriterGot) {
    struct full_disk {
        static int32_t QM_CALL write(QM_file, const void*, int32_t) { return -1; }
    };
    const std::string whole_name = folder_ / "whole";
    for (const std::string& name : {bitmap_, pages_}) {
        const uint32_t format = QM_FORMAT_UNKNOWN;
        // Takes the part from the last dot, so "a.b.bmp" leads to "whole.bmp". The extension has
        // to be kept, because the unknown format leaves the choice of writer to it.
        ASSERT_OK(QM_fltr_save_file(source_, (whole_name + name.substr(name.rfind('.'))).c_str(), format, 0, 1));
        const byte_vector whole = read_file(whole_name + name.substr(name.rfind('.')));
        for (const int32_t overwrite : {0, 1}) {
            SCOPED_TRACE(name + (overwrite ? ", overwriting" : ""));
            // Removes the file first, so each case starts with a new name whatever the previous
            // one left. An ASSERT inside returns from this lambda only, and the test itself goes
            // on.
            const auto failed_save = [&](int32_t code, uint32_t with_format, bool writes_some) {
                std::filesystem::remove(name);
                EXPECT_ERROR(QM_fltr_save_file(source_, name.c_str(), with_format, 0, overwrite), code);
                ASSERT_TRUE(file_exists(name));
                const byte_vector left = read_file(name);
                EXPECT_EQ(left.empty(), !writes_some);
                EXPECT_LT(left.size(), whole.size());
                // A partial file must begin with the same two bytes as the complete one; for an
                // empty file both slices are empty.
                EXPECT_EQ(slice(left, 0, 2), slice(whole, 0, left.empty() ? 0 : 2));
            };
            {
                const progress_log stopping(4);
                failed_save(QM_ERR_INTERRUPTED, format, true);
            }
            QM_file_IO_register(nullptr, full_disk::write, nullptr);
            failed_save(QM_ERR_FILE_WRITE, format, false);
            QM_file_IO_register(nullptr, nullptr, nullptr);
            // Limited to the bitmap name because the format is given explicitly as BMP. The file
            // is created but stays empty, so the compression is refused before anything is
            // written.
            if (name == bitmap_) failed_save(QM_ERR_COMPRESSION, QM_SAVE_FORMAT(QM_FORMAT_BMP, 7), false);
        }
    }
}

TEST_F(Save, SaysWhatItCannotOpenOrPresent) {
    EXPECT_ERROR(QM_save_file(source_, (folder_ / "no extension").c_str(), 0), QM_ERR_IMAGE_FORMAT);
    // A directory now holds the name, so opening it for writing fails whether or not a format is
    // given.
    std::filesystem::create_directory(pages_);
    EXPECT_ERROR(QM_save_file(source_, pages_.c_str(), 0), QM_ERR_OPEN_FAILURE);
    EXPECT_ERROR(QM_save_file(source_, pages_.c_str(), QM_FORMAT_BMP), QM_ERR_OPEN_FAILURE);

    // Comes last, since the saves above use the same image and must fail for their own reasons.
    QPb_image_lock(source_);
    EXPECT_EQ(save_errors(source_, QM_FORMAT_BMP), codes{QM_ERR_LOCK_FAILED});
}

TEST_F(Save, TakesThePartThatDisplayGroup0Shows) {
    const auto part_of = [](HQUIL whole, const form& kind) {
        // Builds the expected part from the full picture: the pixel at (0, 0) of the 6 by 2 result
        // is the one at (3, 4) of the whole.
        const pixel_grid all = pixels_of(whole);
        return pixels_of(make_image(6, 2, kind, [&](int32_t x, int32_t y) { return all.at(x + 3, y + 4); }));
    };
    for (const form& stored : every_form) {
        const image whole = noise_image(9, 6, stored);
        // The wrapper gives up the handle, so it stays usable for the comparison with the saved
        // alpha below.
        HQUIL alpha = noise_image(9, 6, 1, 2).release();
        QM_image_alpha_set(whole, alpha);
        // Reaches far beyond the 9 by 6 image on purpose. Clipped, it leaves 9 - 3 = 6 columns and
        // 6 - 4 = 2 rows.
        const QM_rect_xywh shown{3, 4, 100, 100};
        ASSERT_OK(QM_dspl_layout_set(whole, 0, QM_LAYOUT_IMAGE_RECT, &shown, nullptr, nullptr, 0, 0, 0, 0));

        const image part = load_bytes(save_bytes(whole, sample_format));
        HQUIL part_alpha = nullptr;
        QM_image_alpha_get(part, &part_alpha);
        EXPECT_EQ(pixels_of(part), part_of(whole, stored)) << stored;
        EXPECT_EQ(pixels_of(part_alpha), part_of(alpha, 1));

        // A crop leaves the rectangle sticking out, and another leaves it outside.
        for (const auto& [kept, saved_width] : {std::pair{QM_rect{0, 0, 4, 4}, 2}, {{0, 0, 2, 2}, 3}}) {
            // The rectangle's right and bottom edges count as inside. Keeping 0 to 4 leaves 5
            // columns, of which 5 - 3 = 2 are shown. Keeping 0 to 2 then leaves 3 columns, the
            // shown part starts outside them, and the whole width of 3 is saved.
            ASSERT_OK(QM_IP_crop(whole, &kept));
            EXPECT_EQ(load_bytes(save_bytes(whole, QM_FORMAT_BMP)).width(), saved_width);
        }
    }
}

TEST_F(Save, AFileThatOutgrowsItsPositionsIsAFailure) {
    // Static because the member functions of a local class cannot use the test's automatic
    // variables, and 64 bits wide so that it can pass INT32_MAX without overflowing.
    static int64_t position;
    struct sink {
        // Always claims success, so the trouble can only be seen through seek, which answers -1
        // once the position no longer fits in 32 bits.
        static int32_t QM_CALL write(QM_file, const void*, int32_t count) {
            position += count;
            return count;
        }
        static int32_t QM_CALL seek(QM_file, int32_t offset, int32_t origin) {
            position = offset + (origin == QM_SEEK_START ? 0 : position);
            return position <= INT32_MAX ? static_cast<int32_t>(position) : -1;
        }
    };
    // Leaves room for 100 bytes, while the pixel rows alone need 168, so the limit is crossed
    // during the save.
    position = INT32_MAX - 100;
    QM_file_IO_register(nullptr, sink::write, sink::seek);
    // The handle 1 is only a number here, as the sink's functions ignore their file argument.
    EXPECT_ERROR(QM_save_FD(source_, 1, 0, 1, QM_FORMAT_BMP), QM_ERR_BMP_SIZE_WRITE);
}

TEST_F(Save, AnExtensionSelectsTheFirstFormatThatListsIt) {
    const std::pair<const char*, int32_t> examples[] = {
        {"a.Tiff", QM_FORMAT_TIFF}, {"a.ras", QM_FORMAT_CALS}, {"a.ica", QM_FORMAT_IOCA}, {"a.301", QM_FORMAT_BTR}};
    const image page = noise_image(16, 2, 1);
    for (const auto& [name, format] : examples) {
        const std::string path = folder_ / name;
        // The compression is passed along with an unknown format, so it must suit the format that
        // the extension will select. The page has 1 bit per pixel because G3 and G4 code bilevel
        // images.
        const int32_t compression = format == QM_FORMAT_BTR ? QM_COMPRESSION_G3 : QM_COMPRESSION_G4;
        ASSERT_OK(QM_save_file(page, path.c_str(), QM_SAVE_FORMAT(QM_FORMAT_UNKNOWN, compression)));
        EXPECT_EQ(info_of(read_file(path)).format, format);
    }
    EXPECT_ERROR(QM_save_file(page, (folder_ / "a.jpeg").c_str(), QM_FORMAT_UNKNOWN), QM_ERR_IMAGE_FORMAT);
}

TEST_F(Save, CountsProgressDownButAPartUpAndASizeNotAtAll) {
    const image three_rows = noise_image(2, 3, 8);
    const progress_log log;
    uint32_t size = 0;
    // Runs while the log is active but adds no entry to the expected list.
    ASSERT_OK(QM_save_file_size_calc(three_rows, sample_format, &size));
    save_bytes(three_rows, sample_format);
    const QM_rect_xywh shown{0, 1, 2, 2};
    QM_dspl_layout_set(three_rows, 0, QM_LAYOUT_IMAGE_RECT, &shown, nullptr, nullptr, 0, 0, 0, 0);
    save_bytes(three_rows, sample_format);
    // The first three calls come from the whole image and count down to 0. The last two come from
    // the two-row part and count up, yet their total remains 3, the height of the full image.
    EXPECT_EQ(log.calls, (std::vector<progress_log::call>{{2, 3}, {1, 3}, {0, 3}, {1, 3}, {2, 3}}));
}

TEST(WriterCallbacks, TheHeaderDescribesThePackedRowsThatFollow) {
    constexpr int32_t format = 61;
    // Declared before the writer, whose function refers to it and runs inside save_bytes.
    QM_DIB_header seen{};
    const scripted_filter writer(
        [&](QM_IO_descriptor* io, const int32_t*) {
            QPb_IO_DIB_get(io, &seen, nullptr);
            QPb_IO_write(io, "!", 1);
        },
        format);
    const image page = noise_image(40, 6, run_lists);
    // Rows are padded to 4 bytes: 40 pixels of 1 bit take 5 bytes and so 8, times 6 rows, while 9
    // pixels take 2 bytes and so 4, times 2 rows. The image is stored as run lists, but the writer
    // must be told the plain size.
    for (const auto& [shown, size] : {std::pair{QM_rect_xywh{0, 0, 40, 6}, 8U * 6}, {{1, 1, 9, 2}, 4U * 2}}) {
        ASSERT_OK(QM_dspl_layout_set(page, 0, QM_LAYOUT_IMAGE_RECT, &shown, nullptr, nullptr, 0, 0, 0, 0));
        save_bytes(page, format);
        EXPECT_EQ(seen.storage, uint32_t{QM_STORAGE_PLAIN});
        EXPECT_EQ(seen.image_size, size);
    }
}

/// What a writer without an image of its own learns.
struct seen {
    // These are static because the callbacks are plain functions and the writers capture nothing.
    // Values survive from one save to the next, so the writers clear the resolution before asking
    // for it.
    static inline QM_resolution resolution;
    static inline int32_t answer;
    static inline HQUIL tagged;
    static int32_t QM_CALL user_tags(void* image, uint32_t*, uint32_t*, const void**, uint32_t*) {
        tagged = static_cast<HQUIL>(image);
        return 0;
    }
    static int32_t QM_CALL header(void*, QM_DIB_header* header, QM_palette_entry*) {
        // 11811 and 5905 are pixels per metre, about 300 and 150 per inch, so the two axes cannot
        // be confused.
        QPb_DIB_init(header, 1, 1, 24, QM_STORAGE_PLAIN, 11811, 5905);
        return 0;
    }
    static int32_t QM_CALL row(void*, uint8_t* row, int32_t, uint32_t size) {
        std::fill_n(row, size, 0);
        return 0;
    }
};

TEST(WriterCallbacks, AWriterFindsTheResolutionAndTheImageThatItSaves) {
    constexpr int32_t format = 61;
    const scripted_filter writer(
        [](QM_IO_descriptor* io, const int32_t*) {
            seen::resolution = {};
            seen::answer = QPb_IO_attribute_get(io, QM_ATTRIBUTE_RESOLUTION, &seen::resolution);
            uint32_t id = 0, type = 0, size = 0;
            const void* data = nullptr;
            QPb_IO_tag_user_get(io, &id, &type, &data, &size);
            QPb_IO_write(io, "!", 1);
        },
        format);
    // The pointer with all bits set is not handed on as it is: the callback receives the image
    // being saved in its place.
    QPb_IO_tag_get_CB_register(seen::user_tags, reinterpret_cast<void*>(UINTPTR_MAX));
    const image page = noise_image(2, 2, 8);
    QM_image_resolution_set(page, 300, 1, 150, 1, QM_UNIT_INCH);
    save_bytes(page, format);
    EXPECT_EQ(seen::tagged, HQUIL{page}) << "all ones stands for the image";
    EXPECT_EQ((std::vector{seen::answer, static_cast<int32_t>(seen::resolution.unit)}),
              (std::vector<int32_t>{1, QM_UNIT_INCH}));

    // Without an image the header answers, in the unit of the settings.
    QM_DIB_resolution_units_set(QM_UNIT_METER);
    open_file file;
    ASSERT_OK(QM_save_FD_CB(file, 0, 1, format, seen::row, seen::header, nullptr));
    const QM_resolution expected{11811, 1, 5905, 1, QM_UNIT_METER};
    // Compares all fields at once: both values over a denominator of 1, and the unit.
    EXPECT_EQ(std::memcmp(&seen::resolution, &expected, sizeof expected), 0);
    EXPECT_EQ(seen::answer, 1);
}

// A module may bind a bitmap without initialising the image, which then has no resolution at all.
TEST(WriterCallbacks, AResolutionWithoutDenominatorsIsReadOver1) {
    constexpr int32_t format = 61;
    const scripted_filter writer(
        [](QM_IO_descriptor* io, const int32_t*) {
            seen::resolution = {};
            QPb_IO_attribute_get(io, QM_ATTRIBUTE_RESOLUTION, &seen::resolution);
            QPb_IO_write(io, "!", 1);
        },
        format);
    const image built(QPb_image_alloc(QPb_VF_mem_unique_tag_get()));
    QM_DIB_header header;
    // Both resolutions are 0, so neither the header nor the bare image offers a usable value.
    QPb_DIB_init(&header, 2, 2, 8, QM_STORAGE_PLAIN, 0, 0);
    ASSERT_EQ(QPb_image_associate(QPb_DIB_alloc(built, &header, nullptr), built, 0), 1);

    save_bytes(built, format);
    EXPECT_EQ((std::array{seen::resolution.x_denominator, seen::resolution.y_denominator}), (std::array{1U, 1U}));
    std::array<uint32_t, 4> read{};
    EXPECT_OK(QM_image_resolution_get(built, &read[0], &read[1], &read[2], &read[3], nullptr));
    // The order is value and denominator for x, then for y, so both axes read as 0 over 1 and a
    // caller can divide without meeting a zero.
    EXPECT_EQ(read, (std::array{0U, 1U, 0U, 1U}));
}

TEST(SaveSettings, TheJPEGQualityIsTheControlThatTheWriterReads) {
    constexpr uint32_t jpeg = QM_SAVE_FORMAT(QM_FORMAT_JPEG, QM_COMPRESSION_JPEG);
    const image picture = photo_image(64, 64);
    ASSERT_OK(QM_save_JPEG_quality_set(20));
    // The -1 in the second place is a guard: it must survive, which shows that each getter writes
    // a single number.
    int32_t quality[2] = {0, -1}, control[2] = {0, -1};
    EXPECT_OK(QM_save_JPEG_quality_get(quality));
    EXPECT_OK(QM_image_control_get(QM_CONTROL_JPEG_QUALITY, control));
    EXPECT_EQ((codes{quality[0], quality[1], control[0], control[1]}), (codes{20, -1, 20, -1}));
    const size_t rough = save_bytes(picture, jpeg).size();

    // Sets the quality by the other route and reads it back through the JPEG getter, which shows
    // that both reach one setting. The larger file then proves that the writer uses it.
    ASSERT_OK(QM_image_control_set(QM_CONTROL_JPEG_QUALITY, 95));
    EXPECT_OK(QM_save_JPEG_quality_get(quality));
    EXPECT_EQ(quality[0], 95);
    EXPECT_GT(save_bytes(picture, jpeg).size(), 2 * rough);

    EXPECT_ERROR(QM_save_JPEG_quality_get(nullptr), QM_ERR_POINTER);
    // The setting outlives this test, so it does not end on the extreme value of 95.
    EXPECT_OK(QM_save_JPEG_quality_set(75));
}

}  // namespace
}  // namespace qm::test
