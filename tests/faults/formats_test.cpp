// Every format, coding and depth that the library writes, saved and loaded again while each allocation, read, write
// or progress call in turn goes wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "faults/sweep.hpp"
#include "support/options.hpp"

namespace qm::test {
namespace {

class EveryFormat : public testing::TestWithParam<fault> {
protected:
    temporary_folder folder;
    const std::string name = folder / "picture";
};

TEST_P(EveryFormat, SaveFailsCleanlyAndKeepsTheImage) {
    const fault kind = GetParam();
    const std::vector<coding> codings = every_saved_coding();
    ASSERT_GT(codings.size(), runs_emulated ? 30U : 40U);
    for (const coding& each : codings) {
        SCOPED_TRACE(testing::Message() << each);
        const image source = banded_picture(each.kind);
        const pixel_grid before = pixels_of(source);
        const byte_vector expected = save_bytes(source, each.save_code());

        sweep(
            kind, [&] { return QM_fltr_save_file(source, name.c_str(), each.save_code(), 1, 1); },
            [&](const outcome& run) {
                EXPECT_EQ(pixels_of(source), before) << "the failed save changed its image";
                // Some formats write the time of the save; the pixels must agree all the same.
                if (run.has_failed) return;
                const byte_vector saved = read_file(name);
                if (saved == expected) return;
                // A file that gives no pixels back (PostScript without a preview) can still be compared by size.
                if (!load_errors(expected).empty()) {
                    EXPECT_EQ(saved.size(), expected.size()) << "the same save gave another file";
                    return;
                }
                EXPECT_EQ(pixels_of(load_bytes(saved)), pixels_of(load_bytes(expected)));
            });
        if (HasFatalFailure()) return;
    }
}

TEST_P(EveryFormat, LoadFailsCleanlyAndHandsOutNoHalfImage) {
    const fault kind = GetParam();
    for (const coding& each : every_saved_coding()) {
        SCOPED_TRACE(testing::Message() << each);
        const byte_vector file = save_bytes(banded_picture(each.kind), each.save_code());
        if (!load_errors(file).empty()) continue;  // a headerless coding, which detection cannot find
        sweep_load(kind, name, file);
        if (HasFatalFailure()) return;
    }
}

TEST_P(EveryFormat, AThumbnailIsEmbeddedAndReadBackWholeOrNotAtAll) {
    const fault kind = GetParam();
    const thumbnails_on embedded;
    const image source = banded_picture(24);
    for (const uint32_t format : {uint32_t{QM_FORMAT_JPEG}, uint32_t{QM_FORMAT_TGA}}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const byte_vector expected = save_bytes(source, format);
        sweep(kind, [&] { return QM_fltr_save_file(source, name.c_str(), format, 1, 1); }, [](const outcome&) {});

        write_file(name, expected);
        image small;
        if (QM_load_thumbnail(name.c_str(), small.out()) != 0) continue;  // read back only where detection finds it
        const pixel_grid thumbnail = pixels_of(small);
        sweep(
            kind, [&] { return QM_load_thumbnail(name.c_str(), small.out()); },
            [&](const outcome& run) {
                if (run.result != 0) {
                    EXPECT_EQ(small, nullptr) << "a failed load handed out a thumbnail";
                } else if (!run.has_failed || warnings().empty()) {
                    EXPECT_EQ(pixels_of(small), thumbnail);
                }
                small = image();
            });
        if (HasFatalFailure()) return;
    }
}

// The layouts that break a page up into strips, bands, intervals or passes come into play only in tall pages.
TEST(EveryFormatTall, ALoadStoppedAnywhereHandsOutNoHalfImage) {
    temporary_folder folder;
    const std::string name = folder / "picture";
    for (const coding& each : runs_emulated ? one_coding_per_format() : one_form_per_coding()) {
        SCOPED_TRACE(testing::Message() << each);
        const image source = banded_picture(each.kind, most_rows_stopped + 50);
        if (!save_errors(source, each.save_code()).empty()) continue;  // icons and cursors are smaller
        const byte_vector file = save_bytes(source, each.save_code());
        if (!load_errors(file).empty()) continue;  // a headerless coding, which detection cannot find
        write_file(name, file);
        const pixel_grid expected = pixels_of(load_bytes(file));
        image loaded;
        const auto load = [&] { return QM_load_file(name.c_str(), loaded.out()); };
        sweep(
            fault::progress, load,
            [&](const outcome& run) {
                if (run.result != 0) {
                    EXPECT_EQ(loaded, nullptr) << "a stopped load handed out an image";
                } else {
                    EXPECT_EQ(pixels_of(loaded), expected);
                }
                loaded = image();
            },
            plan_for_page(fault::progress, expected.height, load));
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, EveryFormat, testing::ValuesIn(every_fault),
                         [](const testing::TestParamInfo<fault>& info) { return testing::PrintToString(info.param); });

}  // namespace
}  // namespace qm::test
