// Making, copying, handing over and describing images while each allocation in turn is refused or a container runs out
// of memory: an error, no half image handed out, the source as it was, and the run that meets no failure the same as a
// plain call.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "faults/sweep.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace qm::test {
namespace {

constexpr int32_t width = 37, height = 21;

/// A call that makes a new image from a source that it must leave alone.
struct making {
    std::string name;
    std::function<int32_t(HQUIL source, image& made)> run;
};

std::ostream& operator<<(std::ostream& out, const making& shown) { return out << shown.name; }

uint32_t plain_storage_of(const form& kind) {
    return kind.storage == QM_STORAGE_RUNS ? static_cast<uint32_t>(QM_STORAGE_PLAIN) : kind.storage;
}

std::vector<making> makings() {
    return {
        {"an empty image",
         [](HQUIL source, image& made) {
             const QM_DIB_header* header = QPb_DIB_pointer_get(source);
             return QM_image_create_DIB_ex(width, height, header->bits,
                                           plain_storage_of({header->bits, header->storage}), nullptr, made.out());
         }},
        {"an image from a bitmap",
         [](HQUIL source, image& made) {
             return QM_image_create_DIB(0, 0, 0, QPb_DIB_pointer_get(source), made.out());
         }},
        {"a duplicate", [](HQUIL source, image& made) { return QM_image_duplicate(source, made.out()); }},
        {"an imported block",
         [](HQUIL source, image& made) { return QM_image_import_DIB(QPb_DIB_pointer_get(source), made.out()); }},
    };
}

/// The bitmap block of an image, header, palette and rows, byte for byte.
std::vector<uint8_t> block_of(HQUIL source) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(QPb_DIB_pointer_get(source));
    return {bytes, bytes + QPb_DIB_size_get(source)};
}

TEST(MakingImages, AFailureHandsOutNoImageAndLeavesTheSource) {
    int32_t failed_runs = 0;
    for (const fault kind : memory_faults) {
        for (const making& each : makings()) {
            for (const form& kind_of_image : swept_forms()) {
                SCOPED_TRACE(testing::Message() << each << " from " << kind_of_image << " under " << kind);
                const image source = noise_image(width, height, kind_of_image, 3);
                const std::vector<uint8_t> before = block_of(source);
                image plain;
                if (each.run(source, plain) != 0) continue;  // a form that this call refuses
                const pixel_grid expected = pixels_of(plain);
                plain = image();

                image made;
                failed_runs += sweep(
                    kind, [&] { return each.run(source, made); },
                    [&](const outcome& ran) {
                        EXPECT_EQ(block_of(source), before) << "the call changed its source";
                        if (ran.has_failed) {
                            EXPECT_EQ(HQUIL{made}, nullptr) << "a failed call handed out an image";
                        } else {
                            EXPECT_EQ(pixels_of(made), expected) << "the run that met no failure differs";
                        }
                        made = image();
                    });
                if (testing::Test::HasFatalFailure()) return;
            }
        }
    }
    EXPECT_GT(failed_runs, 0);
}

void free_exported(QM_DIB_header* block) {
#ifdef _WIN32
    HGLOBAL handle = GlobalHandle(block);
    GlobalUnlock(handle);
    EXPECT_EQ(GlobalFree(handle), nullptr);
#else
    std::free(block);
#endif
}

// The export deletes the image only once the block is the caller's: after an error the image is there, whole.
TEST(MakingImages, AFailedExportKeepsTheImage) {
    for (const fault kind : memory_faults) {
        for (const form& kind_of_image : swept_forms()) {
            SCOPED_TRACE(testing::Message() << kind_of_image << " under " << kind);
            image source = noise_image(width, height, kind_of_image, 5);
            const std::vector<uint8_t> before = block_of(source);
            const pixel_grid expected = pixels_of(source);
            QM_DIB_header* block = nullptr;
            sweep(
                kind, [&] { return QM_image_export_DIB(source, &block); },
                [&](const outcome& ran) {
                    if (ran.has_failed) {
                        EXPECT_EQ(block, nullptr) << "a failed export handed out a block";
                        ASSERT_EQ(QM_image_is_valid(source), 1) << "a failed export deleted the image";
                        EXPECT_EQ(block_of(source), before) << "a failed export changed the image";
                        return;
                    }
                    EXPECT_EQ(QM_image_is_valid(source.release()), 0);
                    ASSERT_NE(block, nullptr);
                    {
                        image imported;
                        EXPECT_OK(QM_image_import_DIB(block, imported.out()));
                        EXPECT_EQ(pixels_of(imported), expected) << "the block holds other pixels";
                    }
                    free_exported(block);
                });
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

/// The changes of a row of `count` runs, each `length` pixels, that ends in the width three times.
std::vector<uint16_t> runs_every(int32_t length, int32_t count) {
    std::vector<uint16_t> entries;
    for (int32_t run = 1; run < count; ++run) entries.push_back(static_cast<uint16_t>(run * length));
    entries.insert(entries.end(), 3, static_cast<uint16_t>(width));
    return entries;
}

// A row that fits where the old one was is written over it; a longer one is appended, and the area of run lists grows
// and is repacked when it is full.
TEST(MakingImages, AFailedRunRowKeepsTheImage) {
    const std::vector<uint16_t> short_row = runs_every(width, 1), long_row = runs_every(1, width);
    for (const fault kind : memory_faults) {
        for (const auto* entries : {&short_row, &long_row}) {
            SCOPED_TRACE(testing::Message() << entries->size() << " entries under " << kind);
            const auto fresh = [] { return noise_image(width, height, run_lists, 8); };
            const auto set = [&](HQUIL target) {
                return QM_runs_row_set(target, 4, static_cast<uint16_t>(entries->size()), entries->data());
            };
            image plain = fresh();
            ASSERT_OK(set(plain));
            const pixel_grid expected = pixels_of(plain);

            image target = fresh();
            const std::vector<uint8_t> before = block_of(target);
            sweep(
                kind, [&] { return set(target); },
                [&](const outcome& ran) {
                    if (ran.has_failed) {
                        EXPECT_EQ(block_of(target), before) << "the failed call changed the image";
                    } else {
                        EXPECT_EQ(pixels_of(target), expected) << "the run that met no failure differs";
                    }
                    target = fresh();
                });
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

/// A call that changes what an image keeps beside its pixels.
struct keeping {
    std::string name;
    std::function<int32_t(HQUIL target)> run;
};

std::ostream& operator<<(std::ostream& out, const keeping& shown) { return out << shown.name; }

constexpr int32_t table_steps = 16;

/// What the image keeps beside its pixels, as far as the calls below reach it.
struct kept_items {
    pixel_grid pixels;
    std::vector<uint8_t> table;  ///< samples of the 16-bit grey display table, if the image has one
    uint32_t transparent = 0;    ///< 0xRRGGBB
    int32_t is_transparent = 0;
    uint32_t delay = 0;
    std::vector<uint32_t> resolution;
    int32_t orientation = 0, is_signed = 0;
    uint32_t paste = 0;
    int32_t gray16_shift = 0;
    bool has_alpha = false;
    bool operator==(const kept_items&) const = default;
};

std::ostream& operator<<(std::ostream& out, const kept_items& shown) {
    return out << shown.pixels << ", table of " << shown.table.size() << ", delay " << shown.delay << ", orientation "
               << shown.orientation << (shown.has_alpha ? ", with alpha" : "");
}

kept_items items_of(HQUIL target) {
    kept_items items;
    items.pixels = pixels_of(target);
    uint8_t* table = nullptr;
    EXPECT_OK(QM_display_LUT16_get(target, &table));
    if (table) {
        for (int32_t i = 0; i < QM_LUT16_SIZE; i += QM_LUT16_SIZE / table_steps) items.table.push_back(table[i]);
    }
    QM_color transparent{};
    EXPECT_OK(QM_display_transparent_get(target, &transparent, &items.is_transparent));
    items.transparent = uint32_t{transparent.red} << 16 | uint32_t{transparent.green} << 8 | transparent.blue;
    EXPECT_OK(QM_display_animation_delay_get(target, &items.delay));
    uint32_t values[4] = {};
    int32_t unit = 0;
    EXPECT_OK(QM_image_resolution_get(target, &values[0], &values[1], &values[2], &values[3], &unit));
    items.resolution = {values[0], values[1], values[2], values[3], static_cast<uint32_t>(unit)};
    EXPECT_OK(QM_image_orientation_get(target, &items.orientation));
    EXPECT_OK(QM_image_is_signed_get(target, &items.is_signed));
    EXPECT_OK(QM_clipboard_paste_op_get(target, &items.paste));
    EXPECT_OK(QM_display_option_get(target, QM_DISPLAY_OPTION_GRAY16_SHIFT, &items.gray16_shift, 0));
    HQUIL alpha = nullptr;
    EXPECT_OK(QM_image_alpha_get(target, &alpha));
    items.has_alpha = alpha != nullptr;
    return items;
}

const std::vector<uint8_t> rising_table = [] {
    std::vector<uint8_t> table(QM_LUT16_SIZE);
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i * 7 / 1024);
    return table;
}();

std::vector<keeping> keepings() {
    static const QM_color green{0, 0xC0, 0};
    return {
        {"a grey display table", [](HQUIL i) { return QM_display_LUT16_set(i, rising_table.data()); }},
        {"a transparent colour", [](HQUIL i) { return QM_display_transparent_set(i, &green, 1); }},
        {"an animation delay", [](HQUIL i) { return QM_display_animation_delay_set(i, 40); }},
        {"a resolution", [](HQUIL i) { return QM_image_resolution_set(i, 300, 1, 150, 2, QM_UNIT_INCH); }},
        {"an orientation", [](HQUIL i) { return QM_image_orientation_set(i, QM_ORIENTATION_LEFT_BOTTOM); }},
        {"signed pixels", [](HQUIL i) { return QM_image_is_signed_set(i, 1); }},
        {"a paste operation", [](HQUIL i) { return QM_clipboard_paste_op_set(i, 3); }},
        {"a grey shift", [](HQUIL i) { return QM_display_option_set(i, QM_DISPLAY_OPTION_GRAY16_SHIFT, 4, 0); }},
        {"an alpha image from the background",
         [](HQUIL i) { return QM_image_create_alpha(i, nullptr, QM_ALPHA_GRAY); }},
    };
}

TEST(ImageItems, AFailureKeepsWhatTheImageHad) {
    for (const fault kind : memory_faults) {
        for (const keeping& each : keepings()) {
            for (const form& kind_of_image : swept_forms()) {
                SCOPED_TRACE(testing::Message() << each << " on " << kind_of_image << " under " << kind);
                const auto fresh = [&] { return noise_image(width, height, kind_of_image, 9); };
                image plain = fresh();
                if (each.run(plain) != 0) continue;  // a form that this call refuses
                const kept_items expected = items_of(plain);

                image target = fresh();
                const kept_items before = items_of(target);
                sweep(
                    kind, [&] { return each.run(target); },
                    [&](const outcome& ran) {
                        if (ran.has_failed) {
                            EXPECT_EQ(items_of(target), before) << "the failed call changed the image";
                        } else {
                            EXPECT_EQ(items_of(target), expected) << "the run that met no failure differs";
                        }
                        target = fresh();
                    });
                if (testing::Test::HasFatalFailure()) return;
            }
        }
    }
}

const char swept_name[] = "a swept page";
const char no_name[] = "";

/// An image control, a value for it and the value that it starts with, and the bytes that its get writes.
struct control_case {
    std::string name;
    int32_t code;
    intptr_t value, initial;
    size_t size;
};

std::ostream& operator<<(std::ostream& out, const control_case& shown) { return out << shown.name; }

std::vector<control_case> control_cases() {
    const auto text = [](const char* given) { return reinterpret_cast<intptr_t>(given); };
    return {
        {"a number", QM_CONTROL_JPEG_QUALITY, 50, 75, sizeof(int32_t)},
        {"16 bits", QM_CONTROL_TIFF_FILL_ORDER, 2, 1, sizeof(int16_t)},
        {"a flag stored reversed", QM_CONTROL_TIFF_DIRECTORY_LAST, 1, 0, sizeof(int32_t)},
        {"a text", QM_CONTROL_TIFF_DOCUMENT_NAME, text(swept_name), text(no_name), 256},
        {"the shorthand for one strip", QM_CONTROL_TIFF_ONE_STRIP, 0, 1, sizeof(int32_t)},
    };
}

std::vector<uint8_t> control_value(const control_case& control) {
    std::vector<uint8_t> value(control.size);
    EXPECT_OK(QM_image_control_get(control.code, value.data()));
    return value;
}

TEST(ImageControls, AFailureKeepsTheValue) {
    for (const fault kind : memory_faults) {
        for (const control_case& control : control_cases()) {
            SCOPED_TRACE(testing::Message() << control << " under " << kind);
            const std::vector<uint8_t> before = control_value(control);
            ASSERT_OK(QM_image_control_set(control.code, control.value));
            const std::vector<uint8_t> expected = control_value(control);
            ASSERT_NE(expected, before);
            ASSERT_OK(QM_image_control_set(control.code, control.initial));

            sweep(
                kind, [&] { return QM_image_control_set(control.code, control.value); },
                [&](const outcome& run) {
                    EXPECT_EQ(control_value(control), run.has_failed ? before : expected);
                    EXPECT_OK(QM_image_control_set(control.code, control.initial));
                });
            std::vector<uint8_t> read(control.size);
            sweep(
                kind, [&] { return QM_image_control_get(control.code, read.data()); },
                [&](const outcome& run) {
                    if (!run.has_failed) {
                        EXPECT_EQ(read, before);
                    }
                });
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

/// What a display group keeps of an image, as far as the calls below reach it.
struct group_settings {
    int32_t orientation = 0, is_corrected = 0, threshold = 0;
    uint32_t transparency = 0, background = 0, dithering = 0, antialiasing = 0, operation = 0, zoom = 0;
    uint32_t transparent = 0, back_colour = 0, fore_colour = 0;  ///< 0xRRGGBB
    bool operator==(const group_settings&) const = default;
};

std::ostream& operator<<(std::ostream& out, const group_settings& shown) {
    return out << "orientation " << shown.orientation << ", transparency " << shown.transparency << ", background "
               << shown.background << ", antialiasing " << shown.antialiasing << ", zoom " << shown.zoom;
}

uint32_t rgb(const QM_color& colour) { return uint32_t{colour.red} << 16 | uint32_t{colour.green} << 8 | colour.blue; }

constexpr uint32_t swept_group = 3;

/// The display calls leave earlier records on the error stack, so it is cleared first.
group_settings group_settings_of(HQUIL target) {
    QM_err_stack_clear();
    group_settings settings;
    QM_color colour{};
    EXPECT_OK(QM_dspl_orientation_get(target, swept_group, &settings.orientation));
    EXPECT_OK(QM_dspl_PPM_correct_get(target, swept_group, &settings.is_corrected));
    EXPECT_OK(
        QM_dspl_transparency_get(target, swept_group, &settings.transparency, &colour, nullptr, nullptr, nullptr));
    settings.transparent = rgb(colour);
    EXPECT_OK(QM_dspl_background_get(target, swept_group, &settings.background, &colour, nullptr));
    settings.back_colour = rgb(colour);
    EXPECT_OK(QM_dspl_foreground_get(target, swept_group, &colour));
    settings.fore_colour = rgb(colour);
    EXPECT_OK(QM_dspl_dithering_get(target, swept_group, &settings.dithering));
    EXPECT_OK(QM_dspl_antialias_get(target, swept_group, &settings.antialiasing, &settings.threshold));
    EXPECT_OK(QM_dspl_ROP_get(target, swept_group, &settings.operation));
    double factors[2] = {};
    EXPECT_OK(QM_dspl_zoom_get(target, swept_group, nullptr, &settings.zoom, &factors[0], &factors[1]));
    return settings;
}

// The settings of display groups live in a store of records that grows as groups and items are added: each change,
// and a question about a group that has no record yet, may run out of memory.
std::vector<keeping> group_changes() {
    static const QM_color blue{0, 0, 0xC0}, red{0xC0, 0, 0};
    return {
        {"an orientation", [](HQUIL i) { return QM_dspl_orientation_set(i, swept_group, QM_ORIENTATION_LEFT_BOTTOM); }},
        {"a correction", [](HQUIL i) { return QM_dspl_PPM_correct_set(i, swept_group, 1); }},
        {"a transparent colour",
         [](HQUIL i) {
             return QM_dspl_transparency_set(i, swept_group, QM_TRANSPARENT_COLOR, &blue, nullptr, nullptr, nullptr);
         }},
        {"a background",
         [](HQUIL i) { return QM_dspl_background_set(i, swept_group, QM_BACKGROUND_AROUND, &red, nullptr); }},
        {"a foreground", [](HQUIL i) { return QM_dspl_foreground_set(i, swept_group, &red); }},
        {"antialiasing", [](HQUIL i) { return QM_dspl_antialias_set(i, swept_group, QM_ANTIALIAS_KEEP_ONES, 30); }},
        {"a zoom", [](HQUIL i) { return QM_dspl_zoom_set(i, swept_group, QM_ZOOM_BOTH, 2.5, 0.5); }},
        {"a question",
         [](HQUIL i) {
             int32_t orientation = 0;
             return QM_dspl_orientation_get(i, swept_group, &orientation);
         }},
        {"a reset", [](HQUIL i) { return QM_dspl_grp_reset(i, swept_group); }},
    };
}

TEST(DisplayGroups, AFailureKeepsTheSettings) {
    for (const fault kind : memory_faults) {
        for (const keeping& each : group_changes()) {
            SCOPED_TRACE(testing::Message() << each << " under " << kind);
            const auto fresh = [] { return noise_image(width, height, 8, 4); };
            image plain = fresh();
            ASSERT_OK(each.run(plain));
            const group_settings expected = group_settings_of(plain);

            image target = fresh();
            const group_settings before = group_settings_of(fresh());
            sweep(
                kind, [&] { return each.run(target); },
                [&](const outcome& ran) {
                    EXPECT_EQ(group_settings_of(target), ran.has_failed ? before : expected);
                    target = fresh();
                });
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

// A group's record and its first item are made together: a failure between them must not leave an empty record,
// which would take the group's number from the free ones.
TEST(DisplayGroups, AFailedFirstQuestionLeavesNoGroup) {
    for (const fault kind : memory_faults) {
        SCOPED_TRACE(kind);
        image target = noise_image(width, height, 8, 4);
        int32_t orientation = 0;
        sweep(
            kind, [&] { return QM_dspl_orientation_get(target, swept_group, &orientation); },
            [&](const outcome& ran) {
                uint32_t free_group = 0;
                QM_err_stack_clear();
                EXPECT_OK(QM_dspl_free_grp_id_get(target, swept_group, &free_group));
                EXPECT_EQ(free_group, ran.has_failed ? swept_group : swept_group + 1);
                target = noise_image(width, height, 8, 4);
            });
    }
}

}  // namespace
}  // namespace qm::test
