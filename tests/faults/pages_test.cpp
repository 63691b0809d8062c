// Files of several pages, added to and edited in place while each allocation, write or progress call in turn goes
// wrong: the pages that were there stay as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "faults/sweep.hpp"

namespace qm::test {
namespace {

// At 1 bit a row of 30 pixels takes 3 bytes and 6 bits of a fourth, so rows do not end on a byte
// boundary.
constexpr int32_t width = 30, height = 22;

std::vector<int32_t> formats_of_pages() { return formats_that(QM_CAN_SAVE_PAGES | QM_CAN_SAVE); }

/// Each page differs from the others; 1 bit, as every format of pages writes it.
image page(uint32_t seed) { return noise_image(width, height, 1, seed); }

// The parameter is the kind of fault, so each test body runs once per kind and loops over the
// formats itself. The tests share one file name: a format's round begins by writing the file anew,
// and leftovers of the round before do not matter.
class Pages : public testing::TestWithParam<fault> {
protected:
    /// Writes the file anew with pages 1 to `count`.
    void write_pages(uint32_t format, uint32_t count) const {
        // The first save passes 1, 1 and starts the file over; those after it pass 0, 0 and
        // append. Seeds count from 1 and page indexes from 0, so index 1 holds the page of seed 2.
        // An assertion that fails here leaves just this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_OK(QM_fltr_save_file(page(1), name.c_str(), format, 1, 1));
        for (uint32_t seed = 2; seed <= count; ++seed)
            ASSERT_OK(QM_fltr_save_file(page(seed), name.c_str(), format, 0, 0));
    }

    // Must be declared before the name, which is built from it: members are initialised in the
    // order of their declaration.
    temporary_folder folder;
    const std::string name = folder / "document";
};

TEST_P(Pages, AddingOneKeepsThoseBefore) {
    const fault kind = GetParam();
    const std::vector<int32_t> formats = formats_of_pages();
    // With no formats the loop would not run, and the test would pass having tried nothing.
    ASSERT_FALSE(formats.empty());
    for (const int32_t format : formats) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const auto code = static_cast<uint32_t>(format);
        ASSERT_NO_FATAL_FAILURE(write_pages(code, 2));
        ASSERT_EQ(pages_of(name).size(), 2U);
        sweep_page_added(kind, name, code, page(3));
        // A fatal failure inside a called function ends that function alone, so it is asked for
        // here before going on to the next format.
        if (HasFatalFailure()) return;
    }
}

TEST_P(Pages, AddingOneInMemoryKeepsThoseBefore) {
    const fault kind = GetParam();
    if (!reaches_memory(kind)) GTEST_SKIP() << "memory has no reads or writes to fail";
    for (const int32_t format : formats_of_pages()) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const auto code = static_cast<uint32_t>(format);
        ASSERT_NO_FATAL_FAILURE(write_pages(code, 2));
        const byte_vector original = read_file(name);
        const std::vector<pixel_grid> before = pages_of(name);

        // Four times the two-page file leaves room for the third page. The buffer is made once and
        // serves all runs of the sweep.
        byte_vector memory(original.size() * 4);
        const image added = page(3);
        // Starts at 0 and may still be 0 after a save that failed early. The check therefore takes
        // the larger of it and the original size: with 1000 original bytes and 0 used, 1000 bytes
        // are still read back.
        uint32_t used = 0;
        sweep(
            kind,
            [&] {
                // An earlier run may have written over these bytes, so the two-page document is
                // put back before the save adds to it.
                std::ranges::copy(original, memory.begin());
                return QM_save_mem(added, memory.data(), static_cast<uint32_t>(original.size()),
                                   static_cast<uint32_t>(memory.size()), 0, 1, code, &used);
            },
            [&](const outcome& run) {
                // A failed save may leave the new page's bytes behind, but not in the way of those before.
                write_file(name, slice(memory, 0, std::max<size_t>(used, original.size())));
                std::vector<pixel_grid> after = pages_of(name);
                if (!run.has_failed) {
                    // Fatal, because back() on an empty vector is undefined.
                    ASSERT_EQ(after.size(), 3U);
                    EXPECT_EQ(after.back(), pixels_of(added));
                }
                // Cuts off an added page without ever lengthening the list. Three pages found
                // become two and are compared; one page found stays one, and the comparison with
                // two fails as it should.
                after.resize(std::min(after.size(), before.size()));
                EXPECT_EQ(after, before) << "the save lost a page that was there";
            });
        if (HasFatalFailure()) return;
    }
}

/// A document of four pages attached for editing, edited with each call in turn.
TEST_P(Pages, EditingInPlaceKeepsTheFileWhole) {
    const fault kind = GetParam();
    for (const int32_t format : formats_of_pages()) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        // The save calls take the format unsigned, the calls that open or edit a document take it
        // signed, so both forms are at hand.
        const auto code = static_cast<uint32_t>(format);
        ASSERT_NO_FATAL_FAILURE(write_pages(code, 4));
        const byte_vector original = read_file(name);
        const std::vector<pixel_grid> before = pages_of(name);
        const image replacement = page(9);

        struct edit {
            const char* name;
            std::function<int32_t(HQUIL_MPI)> run;
            std::vector<size_t> order;   ///< the pages before that the file holds after it, by index; 9 the new one
            bool may_keep_both = false;  ///< a failure may leave the new page in front of the one it replaces
        };
        // Pages count from 0 here. Deleting two pages from 1 on takes 1 and 2 out of 0 1 2 3 and
        // leaves 0 3; swapping 0 and 2 gives 2 1 0 3.
        const std::vector<edit> edits = {
            {"delete", [](HQUIL_MPI document) { return QM_mpf_page_delete(document, 1, 2); }, {0, 3}},
            {"swap", [](HQUIL_MPI document) { return QM_mpf_page_swap(document, 0, 2); }, {2, 1, 0, 3}},
            {"replace",
             [&](HQUIL_MPI document) {
                 // The new image is put in slot 1 and saved from there. The save's result is taken
                 // before the slot is emptied again, so that it is the save that gets judged.
                 // Emptying the slot keeps the document from holding on to an image that belongs
                 // to the test.
                 QM_mpi_page_set(document, 1, replacement);
                 const int32_t result = QM_mpf_page_save(document, 1, 1, 0, 1);
                 keeping_errors([&] { QM_mpi_page_set(document, 1, nullptr); });
                 return result;
             },
             {0, 9, 2, 3},
             true},
        };
        // Puts the four pages back and opens them in a new document, which the caller must delete.
        // The checks are EXPECT_OK because a fatal assertion returns no value, and this lambda has
        // to return one.
        const auto attached = [&] {
            write_file(name, original);
            HQUIL_MPI document = nullptr;
            EXPECT_OK(QM_mpi_create(&document, 4));
            EXPECT_OK(QM_mpi_file_open(name.c_str(), document, format, QM_MPI_READ_WRITE));
            return document;
        };
        for (const edit& each : edits) {
            SCOPED_TRACE(each.name);
            // Not every format of pages can edit them in place.
            HQUIL_MPI trial = attached();
            // The trial runs outside the sweep, on a document of its own. If it succeeds it has
            // changed the file, so the sweep gets a newly attached document over a restored file.
            const int32_t refused = each.run(trial);
            QM_mpi_delete(trial);
            if (refused != 0) continue;

            HQUIL_MPI document = attached();
            sweep(
                kind, [&] { return each.run(document); },
                [&](const outcome& run) {
                    if (run.has_failed) {
                        // An old page goes only once its replacement is written, so a replacement may stay beside it.
                        const std::vector<pixel_grid> after = pages_of(name);
                        std::vector<pixel_grid> both = before;
                        // Page 1 is the one replaced, so the new page may stand just before it: 0
                        // 1 2 3 becomes 0 9 1 2 3. For delete and swap the list stays equal to the
                        // old pages, and nothing but an unchanged set passes.
                        if (each.may_keep_both) both.insert(both.begin() + 1, pixels_of(replacement));
                        EXPECT_TRUE(after == before || after == both) << "a failed edit lost a page";
                        // The same document serves the next run, which has to find four pages in
                        // the file again.
                        write_file(name, original);
                        return;
                    }
                    std::vector<pixel_grid> expected;
                    expected.reserve(each.order.size());
                    // Index 9 lies past the four old pages and so picks the replacement: 0 9 2 3
                    // expects it in second place.
                    for (const size_t index : each.order)
                        expected.push_back(index < before.size() ? before[index] : pixels_of(replacement));
                    EXPECT_EQ(pages_of(name), expected);
                });
            QM_mpi_page_set(document, 1, nullptr);
            // Deleted before the test asks for fatal failures, so that an early return does not
            // leave the document open.
            EXPECT_OK(QM_mpi_delete(document));
            if (HasFatalFailure()) return;
        }
    }
}

/// The same edits by the file's name: a failed one leaves the file byte for byte.
TEST_P(Pages, EditingByNameKeepsTheFileByteForByte) {
    const fault kind = GetParam();
    // Counts edits that a format accepted, over all formats. Without it, a run in which each edit
    // was refused would pass.
    int32_t edited = 0;
    for (const int32_t format : formats_of_pages()) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const auto code = static_cast<uint32_t>(format);
        ASSERT_NO_FATAL_FAILURE(write_pages(code, 4));
        const byte_vector original = read_file(name);
        const std::vector<pixel_grid> before = pages_of(name);

        struct edit {
            const char* name;
            std::function<int32_t()> run;
            std::vector<size_t> order;  ///< the pages before that the file holds after it, by index
        };
        // By name, pages count from 1, while the order lists still count from 0. Deleting two
        // pages from page 2 on removes indexes 1 and 2 and leaves 0 3; swapping pages 1 and 3
        // exchanges indexes 0 and 2.
        const std::vector<edit> edits = {
            {"delete", [&] { return QM_fltr_pagedelete_file(name.c_str(), format, 2, 2); }, {0, 3}},
            {"swap", [&] { return QM_fltr_pageswap_file(name.c_str(), format, 1, 3); }, {2, 1, 0, 3}},
        };
        for (const edit& each : edits) {
            SCOPED_TRACE(each.name);
            write_file(name, original);
            if (each.run() != 0) continue;  // not every format of pages can edit them in place
            ++edited;
            // The trial above has edited the file, so it is restored before the sweep starts.
            write_file(name, original);
            sweep(kind, each.run, [&](const outcome& run) {
                if (run.has_failed) {
                    EXPECT_EQ(read_file(name), original) << "a failed edit changed the file";
                } else {
                    std::vector<pixel_grid> expected;
                    expected.reserve(each.order.size());
                    // No edit here brings in a new page, so each index lies within the old ones
                    // and needs no check.
                    for (const size_t index : each.order) expected.push_back(before[index]);
                    EXPECT_EQ(pages_of(name), expected);
                }
                // Done after success and failure alike, since the next run edits whatever the file
                // holds.
                write_file(name, original);
            });
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_GT(edited, 0) << "no format edited its pages by name";
}

/// The questions asked of an attached file's pages, and a page handed out by itself.
TEST_P(Pages, AskingOfAnAttachedFileAnswersAsAPlainQuestionOrFails) {
    const fault kind = GetParam();
    for (const int32_t format : formats_of_pages()) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const auto code = static_cast<uint32_t>(format);
        ASSERT_NO_FATAL_FAILURE(write_pages(code, 2));
        const std::vector<pixel_grid> before = pages_of(name);

        HQUIL_MPI document = nullptr;
        ASSERT_OK(QM_mpi_create(&document, 2));
        ASSERT_OK(QM_mpi_file_open(name.c_str(), document, format, QM_MPI_READ));
        int32_t plain_compression = 0, plain_across = 0, plain_down = 0;
        QM_DIB_header plain_header{};
        // Asked once before any sweep, these answers are what the later ones are measured against.
        ASSERT_OK(QM_mpf_page_info_get(document, 1, &plain_compression, &plain_header));
        ASSERT_OK(QM_mpf_tile_count_get(document, 1, &plain_across, &plain_down));

        int32_t compression = 0, across = 0, down = 0;
        QM_DIB_header header{};
        sweep(
            kind, [&] { return QM_mpf_page_info_get(document, 1, &compression, &header); },
            [&](const outcome& run) {
                // After a failure the output values are not looked at.
                if (run.has_failed) return;
                EXPECT_EQ(compression, plain_compression);
                EXPECT_EQ(std::tie(header.width, header.height, header.bits),
                          std::tie(plain_header.width, plain_header.height, plain_header.bits));
            });
        sweep(
            kind, [&] { return QM_mpf_tile_count_get(document, 1, &across, &down); },
            [&](const outcome& run) {
                if (!run.has_failed) {
                    EXPECT_EQ(std::tie(across, down), std::tie(plain_across, plain_down));
                }
            });
        image loaded;
        sweep(
            kind, [&] { return QM_mpf_page_get(document, 1, loaded.out()); },
            [&](const outcome& run) {
                // The result and the fault are judged apart, since a load may meet a failing read
                // and still return 0. An error must come with no image. A return of 0 must come
                // with the right pixels, unless a fault struck and a warning tells of it.
                if (run.result != 0) {
                    EXPECT_EQ(loaded, nullptr) << "a failed load handed out an image";
                } else if (!run.has_failed || warnings().empty()) {
                    EXPECT_EQ(pixels_of(loaded), before[1]) << "a load said it succeeded with pixels missing";
                }
                // Frees the image of this run, so that the next one starts with an empty holder
                // and a failed load cannot seem to have handed out an old image.
                loaded = image();
            });
        EXPECT_OK(QM_mpi_delete(document));
        if (HasFatalFailure()) return;
    }
}

TEST_P(Pages, LoadingIntoSlotsLeavesAFailedPageEmpty) {
    const fault kind = GetParam();
    for (const int32_t format : formats_of_pages()) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const auto code = static_cast<uint32_t>(format);
        ASSERT_NO_FATAL_FAILURE(write_pages(code, 3));
        const std::vector<pixel_grid> before = pages_of(name);

        HQUIL_MPI document = nullptr;
        ASSERT_OK(QM_mpi_create(&document, 3));
        ASSERT_OK(QM_mpi_file_open(name.c_str(), document, format, QM_MPI_READ));
        sweep(
            kind, [&] { return QM_mpf_page_load(document, 0, 3); },
            [&](const outcome& run) {
                // Slots are looked at one by one, because a load of three pages that fails midway
                // may have filled some of them. The handle stays the document's: the unload below
                // frees it, not this loop.
                for (int32_t slot = 0; slot < 3; ++slot) {
                    HQUIL loaded = nullptr;
                    keeping_errors([&] { QM_mpi_page_get(document, slot, &loaded); });
                    // A page cut short by a failing read may be kept, with a warning, as a single load keeps it.
                    const bool may_be_partial = run.has_failed && !warnings().empty();
                    // The warning belongs to the whole run, so it excuses the pixels of all three
                    // slots, but not an empty slot in a run without a fault.
                    if (loaded && !may_be_partial) {
                        EXPECT_EQ(pixels_of(loaded), before[static_cast<size_t>(slot)]) << "slot " << slot;
                    } else if (!loaded) {
                        EXPECT_TRUE(run.has_failed) << "slot " << slot << " is empty after a load that succeeded";
                    }
                }
                // The slots' images are freed before the sweep looks for memory left behind.
                keeping_errors([&] { QM_mpf_page_unload(document, 0, 3); });
            });
        EXPECT_OK(QM_mpi_delete(document));
        if (HasFatalFailure()) return;
    }
}

// The printed form of the fault becomes part of the test's name, so it must be unique for each
// kind and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Faults, Pages, testing::ValuesIn(every_fault),
                         [](const testing::TestParamInfo<fault>& info) { return testing::PrintToString(info.param); });

}  // namespace
}  // namespace qm::test
