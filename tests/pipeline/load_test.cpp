/*
 * Loads images from files, handles, memory and blocks, and checks errors, handle positions,
 * progress, memory use and what a reader receives. Small bitmaps saved on the spot serve as input,
 * while scripted filters and a sample module stand in where a reader's options or a missing reader
 * matter. Many checks compare the complete error list, so the order in which errors are raised is
 * part of what is tested.
 */
#include <algorithm>

#include "pipeline/scripted_filter.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

// The size matters to the tests: they expect width 5, height 3 and one progress call for each of
// the three rows.
byte_vector small_file() { return save_bytes(noise_image(5, 3, 24), QM_FORMAT_BMP); }

TEST(Load, SaysWhyThereIsNoImage) {
    const temporary_folder folder;
    image picture;
    int32_t format = -1;
    EXPECT_ERROR(QM_load_file((folder / "missing").c_str(), picture.out()), QM_ERR_FILE_OPEN);
    EXPECT_ERROR(QM_load_file(nullptr, picture.out()), QM_ERR_POINTER);
    EXPECT_ERROR(QM_load_mem("BM", 2, 1, 1, nullptr), QM_ERR_POINTER);
    // Detection does not treat a file it cannot open as an error; it reports format 0. The
    // variable starts at -1 to show that the 0 was really written.
    EXPECT_OK(QM_fltr_detect_file((folder / "missing").c_str(), &format));
    EXPECT_EQ(format, 0);

    EXPECT_EQ(load_errors({}), codes{QM_ERR_UNDETECTED});
    // Four bytes are too few to name the kind of file; with a fifth the same start is reported as
    // an executable.
    EXPECT_EQ(load_errors(bytes_of("MZ..")), codes{QM_ERR_UNDETECTED});
    EXPECT_EQ(load_errors(bytes_of("MZ...")), (codes{QM_ERR_EXECUTABLE_FILE, QM_ERR_SYSTEM_FILE, QM_ERR_UNDETECTED}));
    EXPECT_EQ(load_errors({0x3F, 0x5F, 3, 0, 0}), (codes{QM_ERR_HELP_FILE, QM_ERR_SYSTEM_FILE, QM_ERR_UNDETECTED}));
    EXPECT_EQ(QM_fltr_detect_mem("PK...", 5, &format), 0);
    EXPECT_EQ(errors(), (codes{QM_ERR_ZIP_FILE, QM_ERR_SYSTEM_FILE}));

    module_feature without_reader = sample_feature();
    // The signature is still recognised, so the load gets past detection and fails only for want
    // of a read function.
    without_reader.functions[QM_ITEM_READ_FUNCTION] = nullptr;
    const loaded_module module({.features = {without_reader}});
    EXPECT_EQ(load_errors(bytes_of("SMPL....")), codes{QM_ERR_NO_READER});
}

TEST(Load, ErrorsLeftOnTheStackNeitherUndoALoadNorHideItsOwn) {
    const byte_vector file = small_file();
    const temporary_folder folder;
    const std::string name = folder / "small.bmp";
    write_file(name, file);
    image picture;
    keeping_errors([&] {
        QM_error_set(nullptr, 0, QM_ERR_FAILURE, 0, 0);
        // The result counts the errors on the stack, so with one left over from before, a
        // successful load returns 1.
        EXPECT_EQ(QM_load_mem(file.data(), static_cast<uint32_t>(file.size()), 1, 1, picture.out()), 1);
        EXPECT_EQ(picture.width(), 5);
        EXPECT_EQ(QM_load_file(name.c_str(), picture.out()), 1);
        EXPECT_EQ(picture.height(), 3);

        // Twenty bytes end inside the bitmap's headers. The load adds its own error to the old
        // one, which makes 2, and the picture from the earlier load must be cleared.
        EXPECT_EQ(QM_load_mem(file.data(), 20, 1, 1, picture.out()), 2);
        EXPECT_EQ(static_cast<HQUIL>(picture), nullptr);
        EXPECT_EQ(errors().front(), QM_ERR_FAILURE);
    });
}

TEST(Load, EachHandleFormLeavesThePositionItsOwnWay) {
    // The bitmap begins at byte 10. Offsets count from the current position, so from 4 an offset
    // of 6 reaches it.
    open_file file(file_builder().zeros(10).append(small_file()));
    int32_t format = 0, count = 0, across = 1, down = 1;
    file.seek(4);
    EXPECT_OK(QM_page_count_get_FD(file, 6, &count));
    EXPECT_OK(QM_tile_count_get_FD(file, 6, 1, &across, &down));
    // Counting pages or tiles puts the position back to 4. The tile counts start at 1 to show that
    // 0 is written for an untiled format.
    EXPECT_EQ((codes{count, across, down, file.position()}), (codes{1, 0, 0, 4}));

    EXPECT_OK(QM_info_get_FD(file, 6, 1, &format, nullptr, nullptr));
    // Reading the information leaves the position at the start of the image, 10.
    EXPECT_EQ((codes{format, file.position()}), (codes{QM_FORMAT_BMP, 10}));
    EXPECT_OK(QM_fltr_detect_FD(file, 1, &format));
    // Detection starts at 10 + 1 = 11, inside the signature, so it finds no format and stays
    // there.
    EXPECT_EQ((codes{format, file.position()}), (codes{0, 11}));
}

TEST(Load, CountsProgressDownAndCanBeStopped) {
    // Offset 22 of a bitmap file holds the height, and a negative one means that the top row comes
    // first.
    const byte_vector file = with_number(small_file(), 22, -3);
    {
        // The inner scope ends this log before the next one is set up.
        const progress_log log;
        load_bytes(file);
        EXPECT_EQ(log.calls, (std::vector<progress_log::call>{{2, 3}, {1, 3}, {0, 3}}));
    }
    const progress_log stopping(2);
    EXPECT_EQ(load_errors(file), codes{QM_ERR_INTERRUPTED});
}

TEST(Load, ACallbackStopsItWithoutAnError) {
    struct stop {
        static int32_t QM_CALL header(void* width, const QM_DIB_header* given, const QM_palette_entry*) {
            // Stores the width and returns it as well; being non-zero, it stops the load before
            // any rows are needed.
            return *static_cast<int32_t*>(width) = given->width;
        }
    };
    int32_t width = 0;
    const open_file file(small_file());
    EXPECT_OK(QM_load_FD_CB(file, 0, 1, 1, nullptr, stop::header, &width));
    EXPECT_EQ(width, 5);
}

TEST(Load, HoldsLittleMoreThanTheImageAndSurvivesLackOfMemory) {
    const byte_vector contents = save_bytes(noise_image(1000, 700, 24), QM_FORMAT_BMP);
    const open_file file(contents);
    image picture;
    {
        const counting_allocator allocator;
        ASSERT_OK(QM_load_FD(file, 0, 1, 1, picture.out()));
        // The file is about as large as the pixels, 1000 * 700 * 3 bytes, so a second copy of the
        // image would far exceed the limit.
        EXPECT_LT(allocator.peak_bytes(), contents.size() + 100'000);
    }
    for (const int32_t reduction : {QM_LOAD_COLORS_UNCHANGED, QM_LOAD_COLORS_2}) {
        QM_load_color_reduction_set(reduction);
        // A width of 0 means no rectangle, so a reduction of zero loads the whole image, and any
        // other only its first 20 rows.
        QM_load_rect_set(0, 0, reduction ? 1000 : 0, 20);
        for_each_allocation_failure([&] { return QM_load_FD(file, 0, 1, 1, picture.out()); },
                                    [&] { EXPECT_EQ(picture, nullptr); });
    }
}

TEST(Load, GoesThroughRegisteredFileFunctions) {
    // The registered functions are plain pointers without a context, so the data they share has to
    // be static.
    static byte_vector contents;
    static int32_t position;
    struct functions {
        static int32_t QM_CALL read(QM_file, void* data, int32_t count) {
            const byte_vector part = slice(contents, position, count);
            std::ranges::copy(part, static_cast<uint8_t*>(data));
            position += static_cast<int32_t>(part.size());
            // A short read returns what was left, and a read at the end returns -1 rather than 0.
            return part.empty() ? -1 : static_cast<int32_t>(part.size());
        }
        static int32_t QM_CALL write(QM_file, const void* data, int32_t count) {
            // Only ever grows the contents, so going back to rewrite earlier bytes does not cut
            // off what follows.
            contents.resize(std::max<size_t>(contents.size(), position + count));
            std::copy_n(static_cast<const uint8_t*>(data), count, &contents[position]);
            position += count;
            return count;
        }
        static int32_t QM_CALL seek(QM_file, int32_t offset, int32_t origin) {
            // The origin picks the base: 0 the start, 1 the current position, 2 the end.
            return position = codes{0, position, static_cast<int32_t>(contents.size())}[origin] + offset;
        }
    };
    const image source = noise_image(9, 4, 8);
    const byte_vector expected = save_bytes(source, QM_FORMAT_BMP);
    QM_file_IO_register(functions::read, functions::write, functions::seek);
    // The handle is an arbitrary number, since the functions ignore it.
    ASSERT_OK(QM_save_FD(source, 12345, 0, 1, QM_FORMAT_BMP));
    EXPECT_EQ(contents, expected);

    image picture;
    // Saving leaves the position behind the start, and the negative offset leads back to byte 0.
    ASSERT_OK(QM_load_FD(12345, -position, 1, 1, picture.out()));
    EXPECT_EQ(pixels_of(picture), pixels_of(source));
}

TEST(Load, AThumbnailIsReadWithChangedOptions) {
    const scripted_filter filter(
        [](QM_IO_descriptor* io, const int32_t* options) { announce(io, *options ? 1 : 9, 1, 8); });
    image picture;
    ASSERT_OK(QM_load_thumbnail_mem("?", 1, picture.out()));
    EXPECT_EQ(picture.width(), 1);
    EXPECT_EQ(load_bytes(scripted_filter::file).width(), 9);

    const open_file bitmap(small_file());
    EXPECT_ERROR(QM_load_thumbnail_FD(bitmap, 0, picture.out()), QM_ERR_THUMBNAIL_UNSUPPORTED);
}

TEST(Load, RawArgumentsReachTheReaderInItsOwnLayout) {
    struct example {
        int32_t compression, format;
        codes options;
    };
    // The first two formats get the compression, a 0 and all four numbers; the fax formats get
    // neither the compression nor the third number, 7.
    const example examples[] = {
        {0, QM_FORMAT_RAW, {0, 0, 5, 6, 7, 2, 1}}, {11, QM_FORMAT_JBIG, {11, 0, 5, 6, 7, 2, 1}},
        {3, QM_FORMAT_G3, {5, 6, 2, 1}},           {5, QM_FORMAT_G3_2D, {5, 6, 2, 1}},
        {2, QM_FORMAT_G4, {5, 6, 2, 1}},
    };
    image picture;
    for (const example& each : examples) {
        codes seen;
        const scripted_filter filter(
            [&](auto*, const int32_t* options) { seen.assign(options, options + each.options.size()); }, each.format);
        EXPECT_OK(QM_load_raw_mem("x", 1, 5, 6, 7, 2, each.compression, picture.out()));
        EXPECT_EQ(seen, each.options);
    }
    EXPECT_ERROR(QM_load_raw_mem("x", 0, 5, 6, 7, 2, 0, picture.out()), QM_ERR_OUT_OF_LIMITS);
    EXPECT_ERROR(QM_load_CCITT_FD(0, 5, 6, 4, 1, picture.out()), QM_ERR_FILE_OPEN);
}

TEST(Load, AnImageMadeFromABlockIsLoadedFromIt) {
    for (const form& stored : {form(1), form(8), gray16, form(24)}) {
        const image source = noise_image(7, 5, stored);
        image copy;
        // The block is passed through the loader, so every depth has to survive unchanged while no
        // options are set.
        ASSERT_OK(QM_image_create_DIB(0, 0, 0, QPb_DIB_pointer_get(source), copy.out()));
        EXPECT_EQ(pixels_of(copy), pixels_of(source)) << stored;
    }

    // As any load, it follows the load options.
    QM_load_size_set(2, 3);
    const image source = noise_image(7, 5, 8);
    image copy;
    ASSERT_OK(QM_image_create_DIB(0, 0, 0, QPb_DIB_pointer_get(source), copy.out()));
    EXPECT_EQ(std::pair(copy.width(), copy.height()), std::pair(2, 3));
}

}  // namespace
}  // namespace qm::test
