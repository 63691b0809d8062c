// Files of several pages. A page is known by its width.
#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

#include "formats/tiff/fixtures.hpp"
#include "support/options.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

constexpr uint32_t group4 = tiff_with(QM_COMPRESSION_G4);

// The width goes in as the last argument too, so the width alone decides the whole content.
// widths() relies on this when it builds a page again to compare it with the one in the file.
image page_of_width(int32_t width) { return noise_image(width, 3, run_lists, width); }

// Each test gets a folder and a page handle of its own. The destructor deletes the handle while
// the folder still exists, since members are destroyed only after the destructor's body. The
// folder is declared before the name because the name is built from it.
class Document : public testing::Test {
protected:
    Document() { QM_mpi_create(&pages, 0); }
    ~Document() override { QM_mpi_delete(pages); }

    // Saves by file name and not through the handle, so a test can change the file behind an
    // attached handle. A failed assertion leaves only this helper, and the test that called it
    // goes on.
    void make(const codes& widths) const {
        for (const int32_t width : widths) ASSERT_OK(QM_save_file(page_of_width(width), name.c_str(), group4));
    }

    void open(int32_t mode = QM_MPI_READ_WRITE) const {
        ASSERT_OK(QM_mpi_file_open(name.c_str(), pages, QM_FORMAT_TIFF, mode));
    }

    /// 0 leaves a slot empty.
    void fill_slots(int32_t first, const codes& widths) const {
        // Going through 0 drops the images of an earlier call, so slots before first end up empty.
        // For example, fill_slots(1, {9}) gives two slots: slot 0 empty and slot 1 with the page
        // of width 9.
        QM_mpi_page_count_set(pages, 0);
        QM_mpi_page_count_set(pages, first + static_cast<int32_t>(widths.size()));
        // release() gives the image up to the handle, so the temporary image does not free it at
        // the end of the statement.
        for (const int32_t width : widths)
            QM_mpi_page_set(pages, first++, width ? page_of_width(width).release() : nullptr);
    }

    /// As a reader of our own and the library find them; each page must be whole.
    codes widths() const {
        const byte_vector file = read_file(name);
        codes found;
        for (const tiff_page& page : pages_of(file)) {
            // The load counts pages from 1, which is why the width is pushed first: the size of
            // the list is then the number of the page at hand.
            found.push_back(static_cast<int32_t>(page[tags::width][0]));
            EXPECT_EQ(pixels_of(load_bytes(file, static_cast<int32_t>(found.size()))),
                      pixels_of(page_of_width(found.back())));
        }
        return found;
    }

    // Asks the handle, where widths() asks the file, so a test that calls both finds out whether
    // they agree. Starting from -1 keeps an untouched count from passing for an empty file.
    size_t pages_in_file() const {
        int32_t count = -1;
        QM_mpf_page_count_get(pages, &count);
        return count;
    }

    const temporary_folder folder;
    const std::string name = folder / "document.tif";
    HQUIL_MPI pages = nullptr;
};

TEST_F(Document, SavingAppendsOrInsertsAndRenumbers) {
    {
        // The control lasts for the first save alone. The later pages are added under the default
        // byte order to a file that began as big-endian.
        const scoped_control big_endian(QM_CONTROL_TIFF_BIG_ENDIAN, 1);
        make({1});
    }
    make({2});
    // The number before last is the place, counted from 1. Place 1 puts the page in front, and 9,
    // past the end, adds it at the back: {1, 2} becomes {3, 1, 2} and then {3, 1, 2, 4}.
    EXPECT_OK(QM_fltr_save_file(page_of_width(3), name.c_str(), group4, 1, 0));
    EXPECT_OK(QM_fltr_save_file(page_of_width(4), name.c_str(), group4, 9, 0));
    EXPECT_EQ(widths(), (codes{3, 1, 2, 4}));
    // The tag holds the index from 0 and the total, so each insertion has to reach the pages
    // already there: the one of width 1 was saved as the first of one and is now second of four.
    for (uint32_t index = 0; const tiff_page& page : pages_of(read_file(name)))
        EXPECT_EQ(page[tags::page_number], (values{index++, 4}));
    EXPECT_EQ(load_errors(read_file(name), 5), codes{QM_ERR_PAGE_MISSING});

    // Swapping pages 4 and 1 gives {4, 1, 2, 3}. Deleting 10 pages from page 3 on takes the two
    // that are there and is no error.
    EXPECT_OK(QM_fltr_pageswap_file(name.c_str(), 0, 4, 1));
    EXPECT_OK(QM_fltr_pagedelete_file(name.c_str(), 0, 3, 10));
    EXPECT_EQ(widths(), (codes{4, 1}));

    // Page 0 stands for the first, so both pages go. The file left behind counts as one of no
    // pages, and the next save starts it afresh.
    EXPECT_OK(QM_fltr_pagedelete_file(name.c_str(), 0, 0, 2));
    int32_t count = -1;
    EXPECT_OK(QM_page_count_get(name.c_str(), &count));
    EXPECT_EQ(count, 0);
    make({5});
    EXPECT_EQ(widths(), codes{5});
}

// Each edit is made to the file and to a plain vector, and the two are compared after each step.
// The widths are the round numbers, so no two pages are alike and a misplaced one shows.
TEST_F(Document, ALongSeriesOfEditsMatchesAList) {
    open();
    codes model;
    // The seed is fixed and the standard defines the generator's output, so a failing series comes
    // again on the next run.
    std::mt19937 random(1);
    const auto below = [&](size_t end) { return static_cast<int32_t>(random() % end); };
    for (int32_t width = 1; width <= 200; ++width) {
        // Edits 0 and 1 insert, 2 replaces, 3 swaps and 4 deletes. An insertion may also go behind
        // the last page, so with 3 pages it picks a place from 0 to 3 and the other edits pick
        // from 0 to 2. An empty list forces an insertion, as the others would divide by zero in
        // below().
        const int32_t edit = model.empty() ? 0 : below(5), place = below(model.size() + (edit < 2));
        if (edit < 3) {
            const scoped_control order(QM_CONTROL_TIFF_DIRECTORY_LAST, below(2));
            // The slot has to have the same number as the page, since the save takes one index for
            // both.
            fill_slots(place, {width});
            ASSERT_OK(QM_mpf_page_save(pages, place, 1, below(6), edit == 2));
            // erase() returns the place to insert at, even when it removes nothing. With {4, 5},
            // place 1 and width 6, an insertion gives {4, 6, 5} and a replacement {4, 6}.
            model.insert(model.erase(model.begin() + place, model.begin() + place + (edit == 2)), width);
        } else if (edit == 3) {
            const int32_t other = below(model.size());
            ASSERT_OK(QM_mpf_page_swap(pages, place, other));
            std::swap(model[place], model[other]);
        } else {
            // Cut to the pages that are left, as erasing past the end of the vector is undefined:
            // at place 2 of 3, the count can only be 1.
            const int32_t count = std::min(1 + below(3), static_cast<int32_t>(model.size()) - place);
            ASSERT_OK(QM_mpf_page_delete(pages, place, count));
            model.erase(model.begin() + place, model.begin() + place + count);
        }

        ASSERT_EQ(pages_in_file(), model.size());
        // The full comparison decodes every page, so it runs in one round of 20. The other rounds
        // look only at the last page, which still shows whether the whole chain can be followed to
        // its end.
        if (width % 20 == 0) {
            ASSERT_EQ(widths(), model);
        } else if (!model.empty()) {
            QM_DIB_header header{};
            ASSERT_OK(QM_mpf_page_info_get(pages, static_cast<int32_t>(model.size()) - 1, nullptr, &header));
            ASSERT_EQ(header.width, model.back());
        }
    }
}

/// The file functions, with the reads counted and one write cut short.
struct watched_files {
    // The counters start again with each object. They are static because the registered functions
    // get no pointer to an object, so only one object may be in use at a time.
    explicit watched_files(int32_t failing) {
        // Fetched before the registration below, because read() and write() pass their calls on to
        // these functions.
        QPb_IO_inst_lookup(&system);
        failing_write = failing;
        reads = writes = 0;
        QM_file_IO_register(read, write, nullptr);
    }
    ~watched_files() {
        keeping_errors([] { QM_file_IO_register(nullptr, nullptr, nullptr); });
    }

    static int32_t QM_CALL read(QM_file file, void* data, int32_t count) {
        ++reads;
        return system.read(file, data, count);
    }
    static int32_t QM_CALL write(QM_file file, const void* data, int32_t count) {
        // Writes count from 1, so a failing_write of 0 matches none and the object merely counts.
        // The chosen write hands over half its bytes and returns the short count; the ones after
        // it go through whole again.
        return system.write(file, data, ++writes == failing_write ? count / 2 : count);
    }

    static inline int32_t failing_write, reads, writes;
    static inline QM_IO_descriptor system;
};

TEST_F(Document, AWriteThatFailsAnywhereLosesNoPage) {
    // Each edit is listed with every state the file may be left in. Replacing has one more than
    // the others, {1, 9, 2, 3}: the new page is in and the old one is not yet gone, so a failure
    // between the two steps leaves a page too many and never one too few.
    const struct {
        std::function<int32_t()> run;
        std::vector<codes> outcomes;  // after a failure, and last after success
    } edits[] = {
        {[&] { return QM_mpf_page_save(pages, 1, 1, QM_COMPRESSION_G4, 0); }, {{1, 2, 3}, {1, 9, 2, 3}}},
        {[&] { return QM_mpf_page_save(pages, 1, 1, QM_COMPRESSION_NONE, 1); }, {{1, 2, 3}, {1, 9, 2, 3}, {1, 9, 3}}},
        {[&] { return QM_mpf_page_swap(pages, 0, 2); }, {{1, 2, 3}, {3, 2, 1}}},
        {[&] { return QM_mpf_page_delete(pages, 0, 2); }, {{1, 2, 3}, {3}}},
    };
    make({1, 2, 3});
    const byte_vector original = read_file(name);
    // Filled once, before the loops, which close and open the file again and again. The edits that
    // save rely on slot 1 keeping its image through that.
    fill_slots(1, {9});
    for (const auto& [run, outcomes] : edits) {
        // Fails the first write, then the second, and so on until the edit has fewer writes than
        // the number asked for and succeeds. An edit of 5 writes runs six times. The -1 only lets
        // the loop begin.
        for (int32_t failing = 1, result = -1; result != 0; ++failing) {
            QM_mpi_close(pages);
            write_file(name, original);
            open();
            {
                // The inner block puts the ordinary functions back before the file is examined and
                // written anew.
                const watched_files files(failing);
                result = run();
                // The edit must fail exactly when the short write was reached. This also ends the
                // loop: an edit that failed for another reason would stop the test here.
                ASSERT_EQ(result != 0, watched_files::writes >= failing);
            }
            const codes after = widths();
            // After a failure any listed state will do, the finished one included, as the failing
            // write may come after the last one that matters to the pages. After success only the
            // last state counts.
            EXPECT_TRUE(result == 0 ? after == outcomes.back() : std::ranges::count(outcomes, after) == 1)
                << "write " << failing;
            // The handle must agree with the file after a failed edit too, or the next edit would
            // start from a wrong count.
            EXPECT_EQ(pages_in_file(), after.size());
        }
    }
}

TEST_F(Document, ACancelledOrStarvedSaveAddsNoPage) {
    make({1, 2});
    {
        const progress_log stopping(2);
        EXPECT_ERROR(QM_save_file(page_of_width(3), name.c_str(), group4), QM_ERR_INTERRUPTED);
    }
    // Made outside the function that is run over and over, so that the failing allocations are
    // those of the save and not of the picture.
    const image wide = page_of_width(3000);
    for_each_allocation_failure([&] { return QM_save_file(wide, name.c_str(), group4); },
                                [&] { EXPECT_EQ(widths(), (codes{1, 2})); });
    // Width 3000 stands here once, so the attempts that failed have left no page behind and the
    // last one added its own.
    EXPECT_EQ(widths(), (codes{1, 2, 3000}));
}

TEST_F(Document, AnOpenFileIsNotWalkedAgain) {
    // Page numbers carry the total, so with them on a new page would mean changing all the earlier
    // ones, and the reads could not stay at 0.
    const scoped_control unnumbered(QM_CONTROL_TIFF_PAGE_NUMBER, 0);
    open();
    // Round brackets are needed: this is 300 times the width 8, where braces would give the two
    // widths 300 and 8. The first 299 go into the file now, and slot 299 is kept for the page to
    // be added under watch.
    fill_slots(0, codes(300, 8));
    ASSERT_OK(QM_mpf_page_save(pages, 0, 299, QM_COMPRESSION_G4, 0));

    const watched_files files(0);
    ASSERT_OK(QM_mpf_page_save(pages, 299, 1, QM_COMPRESSION_G4, 0));
    // Adding behind 299 pages without a single read means that the handle remembers where the
    // chain ends.
    EXPECT_EQ(watched_files::reads, 0);
    image last;
    ASSERT_OK(QM_mpf_page_get(pages, 299, last.out()));
    // Following the chain through 299 directories would take far more reads than this, so the
    // place of the last page must be known as well.
    EXPECT_LT(watched_files::reads, 15);
}

// The emulator that runs the 32-bit tests crashes in any program with threads.
#if UINTPTR_MAX > UINT32_MAX
// Each thread reads the first page and adds pages of its own width from a slot of its own.
TEST_F(Document, ThreadsReadAndAddPagesInTurn) {
    constexpr int32_t thread_count = 4, rounds = 10;
    make({1, 2, 3, 4});  // so that every thread's page can be inserted from the start
    open();
    fill_slots(0, codes(thread_count, 0));
    // Atomic because all threads add to it. It is compared once, after they have ended.
    std::atomic<int32_t> surprises = 0;
    std::vector<std::thread> threads;
    threads.reserve(thread_count);
    for (int32_t slot = 0; slot < thread_count; ++slot) {
        // The slot is captured by value, as the loop goes on changing its variable while the
        // thread runs. The rest is captured by reference and outlives the threads, which are
        // joined before the test ends.
        threads.emplace_back([&, slot] {
            for (int32_t round = 0; round < rounds; ++round) {
                image first, previous;
                surprises += QM_mpf_page_get(pages, 0, first.out()) != 0;
                // Takes over the image this thread put into its slot in the round before, so that
                // it is freed when the round ends. The result is not counted, because the slot is
                // still empty in the first round.
                QM_mpi_page_get(pages, slot, previous.out());
                QM_mpi_page_set(pages, slot, page_of_width(10 + slot).release());
                surprises += QM_mpf_page_save(pages, slot, 1, QM_COMPRESSION_G4, 0) != 0;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(surprises, 0);
    // The order of the pages depends on how the threads took turns, so only the set is compared:
    // the 4 pages of the start and 10 of each width from 10 to 13, which makes 44.
    codes found = widths();
    std::ranges::sort(found);
    codes expected{1, 2, 3, 4};
    for (int32_t slot = 0; slot < thread_count; ++slot) expected.insert(expected.end(), rounds, 10 + slot);
    EXPECT_EQ(found, expected);
    EXPECT_EQ(pages_in_file(), expected.size());
}
#endif

TEST_F(Document, APageThatAnotherWriterAddedIsNotLost) {
    make({1});
    open();
    // Saved by name while the handle is attached. What the handle remembers of the chain is now
    // out of date, and an edit that relied on it would cut off the page of width 2.
    make({2});
    fill_slots(0, {3});
    ASSERT_OK(QM_mpf_page_save(pages, 0, 1, QM_COMPRESSION_G4, 0));
    EXPECT_EQ(widths(), (codes{3, 1, 2}));
}

// A circle or an empty directory ends the chain. A link to a directory that is not there leaves a page that cannot be
// read, which a count reports as its load would.
TEST_F(Document, ADamagedChainEndsOrFailsTheCountAndCanBeAppendedTo) {
    make({1, 2});
    // Six zero bytes make an empty directory: 2 for a count of no entries and 4 for a link to
    // nowhere. The last link below, size - 6, leads to it.
    const byte_vector sound = file_builder().append(read_file(name)).zeros(6);
    const auto size = static_cast<uint32_t>(sound.size());
    const std::vector<tiff_page> places = pages_of(sound);
    // The first two links close a circle, from page 2 back to page 1 and from page 2 to itself.
    // The one at size - 1 falls inside the file but leaves a single byte, too few for the 2 of an
    // entry count.
    const std::pair<uint32_t, bool> links[] = {{places[0].directory, false}, {places[1].directory, false},
                                               {size + 100, true},           {size - 1, true},
                                               {0xFFFFFFFF, true},           {size - 6, false}};
    for (const auto& [link, is_cut] : links) {
        SCOPED_TRACE(link);
        const byte_vector damaged = with_number(sound, places[1].link, link);
        int32_t count = -1;
        if (is_cut) {
            EXPECT_ERROR(QM_page_count_get_mem(damaged.data(), size, &count), QM_ERR_HEADER_READ);
            EXPECT_EQ(count, 0);
            EXPECT_EQ(load_errors(damaged, 3), codes{QM_ERR_HEADER_READ});
        } else {
            EXPECT_OK(QM_page_count_get_mem(damaged.data(), size, &count));
            EXPECT_EQ(count, 2);
            EXPECT_EQ(warnings(), codes{QM_ERR_HEADER_READ});
            // Asking for a page far past the end has to come back with an error, and not go round
            // the circle until the number is reached.
            EXPECT_FALSE(load_errors(damaged, INT32_MAX).empty());
        }

        write_file(name, damaged);
        make({3});
        // Whatever the link of page 2 held, the new page takes its place as page 3. A damaged link
        // must not be kept as the way to the new page.
        EXPECT_EQ(load_bytes(read_file(name), 3).width(), 3);
    }
}

// Pages written before their directories, and the file cut short before the first directory or inside the last.
TEST_F(Document, APageThatCannotBeReadFailsTheCountAndTheAttachKeepsTheSlots) {
    {
        const scoped_control directory_last(QM_CONTROL_TIFF_DIRECTORY_LAST, 1);
        make({1, 2, 3});
    }
    const byte_vector whole = read_file(name);
    const std::vector<tiff_page> places = pages_of(whole);
    // The first cut comes one byte before the directory of page 1. The second leaves 9 bytes of
    // the last directory, which are its 2-byte count and 7 of the 12 bytes of its first entry, so
    // pages 1 and 2 stay whole.
    for (const auto& [cut_at, page] : {std::pair{places[0].directory - 1, 1}, std::pair{places[2].directory + 9, 3}}) {
        SCOPED_TRACE(cut_at);
        const byte_vector damaged = slice(whole, 0, cut_at);
        write_file(name, damaged);
        // The error of loading the page sets what the count and both attaches must report.
        const codes load_error = load_errors(damaged, page);
        ASSERT_EQ(load_error.size(), 1U);
        int32_t count = -1;
        EXPECT_ERROR(QM_page_count_get(name.c_str(), &count), load_error[0]);

        // Filled before the attach that fails, to show that a failed attach neither changes the
        // number of slots nor drops their images.
        fill_slots(0, {7, 8});
        for (const int32_t mode : {QM_MPI_READ, QM_MPI_READ_WRITE})
            EXPECT_ERROR(QM_mpi_file_open(name.c_str(), pages, QM_FORMAT_TIFF, mode), load_error[0]);
        int32_t slots = 0;
        QM_mpi_page_count_get(pages, &slots);
        EXPECT_EQ(slots, 2);
        EXPECT_EQ((codes{QM_mpi_page_is_valid(pages, 0), QM_mpi_page_is_valid(pages, 1)}), (codes{1, 1}));
        EXPECT_EQ(QM_mpi_info_get(pages, QM_MPI_INFO_IS_OPEN, &count, 0), 0);
        EXPECT_EQ(count, 0);
    }

    // Nor is a file whose first page cannot be read taken for a new one and written over.
    write_file(name, slice(whole, 0, places[0].directory - 1));
    EXPECT_ERROR(QM_save_file(page_of_width(4), name.c_str(), group4), QM_ERR_HEADER_READ);
    EXPECT_EQ(read_file(name), slice(whole, 0, places[0].directory - 1));
}

// A file of another kind under a TIFF name has no pages to keep, nor has a TIFF header without a page, as a stopped
// save leaves: saving onto it, by name or attached, gives the file that a save makes anew, without the old file's tail.
// An image of another kind is attached as what it is.
TEST_F(Document, AFileOfAnotherKindIsReplacedWhole) {
    // The files are compared byte by byte, so nothing in them may depend on the moment of the
    // save.
    const fixed_time same_time;
    const byte_vector fresh = save_bytes(page_of_width(5), group4);
    // A whole TIFF header whose link to the first directory is 0. The zeros make it longer than
    // the new file, so a tail left over from it would show in the comparison.
    const byte_vector without_pages = file_builder().text("II").u16({42}).u32({0}).zeros(fresh.size() + 1000);
    const std::pair<byte_vector, bool> others[] = {{save_bytes(noise_image(300, 40, 24), QM_FORMAT_BMP), false},
                                                   {byte_vector(fresh.size() + 1000, 'x'), true},
                                                   {without_pages, true},
                                                   {byte_vector{}, true}};
    for (const auto& [other, can_be_attached] : others) {
        for (const bool attached : {false, true}) {
            if (attached && !can_be_attached) continue;
            SCOPED_TRACE(testing::Message() << other.size() << " bytes" << (attached ? ", attached" : ""));
            write_file(name, other);
            if (attached) {
                ASSERT_OK(QM_mpi_file_open(name.c_str(), pages, QM_FORMAT_TIFF, QM_MPI_READ_WRITE));
                fill_slots(0, {5});
                EXPECT_OK(QM_mpf_page_save(pages, 0, 1, QM_COMPRESSION_G4, 0));
                EXPECT_EQ(pages_in_file(), 1U);
                // The handle is closed in each round, because a second file cannot be attached
                // while one is open.
                QM_mpi_close(pages);
            } else {
                EXPECT_OK(
                    QM_save_file(page_of_width(5), name.c_str(), QM_SAVE_FORMAT(QM_FORMAT_UNKNOWN, QM_COMPRESSION_G4)));
            }
            EXPECT_EQ(read_file(name), fresh);
        }
    }
}

TEST(TiffMemory, OnlyTheBytesInUseAreAnExistingFile) {
    byte_vector memory(5000);
    uint32_t used = 0;
    // The first save is told that 0 bytes are in use and starts a file. The second gets the size
    // that the first returned and adds its page to it.
    for (const int32_t width : {1, 2})
        ASSERT_OK(QM_save_mem(page_of_width(width), memory.data(), used, 5000, 0, 1, group4, &used));
    EXPECT_EQ(pages_of(slice(memory, 0, used)).size(), 2U);
    // The two pages are still in the buffer, but with 0 given as the size in use they do not
    // count, and the result has one page.
    ASSERT_OK(QM_save_mem(page_of_width(3), memory.data(), 0, 5000, 0, 1, group4, &used));
    EXPECT_EQ(pages_of(slice(memory, 0, used)).size(), 1U);
}

using events = std::vector<codes>;

// Writes to the vector that was registered with it, which must therefore live as long as the
// callback is set. The registration event is left out, so the logs begin with what the test does.
void QM_CALL log_event(uint32_t /*id*/, void* log, int32_t event, int32_t first, int32_t count) {
    if (event != QM_MPI_REGISTERED) static_cast<events*>(log)->push_back({event, first, count});
}

TEST_F(Document, ReadingFillsTheSlotsAndPassesOverABadPage) {
    make({1, 2, 3});
    // Steps into the second directory, past its 2-byte count, one entry of 12 bytes and the tag,
    // type and count of the next entry, 8 bytes. That is the value of the second entry, one of the
    // image's dimensions, as the error below shows.
    write_file(name, with_number(read_file(name), pages_of(read_file(name))[1].directory + 2 + 12 + 8, 0));
    events log;
    QM_mpi_CB_set(pages, &log, log_event, nullptr);
    open(QM_MPI_READ);

    // Five pages are asked for from page 1 on, and only pages 1 and 2 exist. The bad page's error
    // is returned, yet page 2 is still loaded, and slot 0 stays empty as it was not asked for.
    EXPECT_EQ(QM_mpf_page_load(pages, 1, 5), QM_ERR_TIFF_DIMENSION);
    EXPECT_EQ((codes{QM_mpi_page_is_valid(pages, 0), QM_mpi_page_is_valid(pages, 1), QM_mpi_page_is_valid(pages, 2)}),
              (codes{0, 0, 1}));
    EXPECT_EQ(QM_mpf_page_load(pages, 4, 1), QM_ERR_MPI_PAGE);
    EXPECT_EQ(QM_mpf_page_unload(pages, 4, 1), QM_ERR_MPI_PAGE);
    EXPECT_EQ(QM_mpf_page_info_get(pages, 3, nullptr, nullptr), QM_ERR_MPI_PAGE);
    EXPECT_EQ(QM_mpf_page_save(pages, 2, 1, 0, 0), QM_ERR_READ_ONLY);
    EXPECT_OK(QM_mpf_page_delete(pages, 0, 1));
    EXPECT_OK(QM_mpf_page_swap(pages, 0, 1));
    EXPECT_OK(QM_mpf_page_unload(pages, 2, 9));
    EXPECT_EQ(QM_mpi_file_open(name.c_str(), pages, 0, QM_MPI_READ), QM_ERR_MPI_OPEN);

    // Room for four characters and the closing zero, so the name comes back cut short and not
    // refused.
    char text[5];
    EXPECT_OK(QM_mpi_info_get(pages, QM_MPI_INFO_NAME, text, sizeof text));
    EXPECT_EQ(text, name.substr(0, 4));
    int32_t format = -1;
    EXPECT_OK(QM_mpf_info_get(pages, &format));
    EXPECT_EQ(format, QM_FORMAT_TIFF);
    EXPECT_ERROR(QM_mpf_info_get(pages, nullptr), QM_ERR_POINTER);
    // Opening with the closed mode and no name detaches the file. It logs the closing event, and
    // the calls after it find nothing open.
    EXPECT_OK(QM_mpi_file_open(nullptr, pages, 0, QM_MPI_CLOSED));
    EXPECT_EQ(QM_mpf_page_count_get(pages, nullptr), QM_ERR_MPI_NOT_OPEN);
    EXPECT_EQ(QM_mpf_info_get(pages, &format), QM_ERR_MPI_NOT_OPEN);
    // The format was TIFF before, so the failing call must have reset it.
    EXPECT_EQ(format, QM_FORMAT_UNKNOWN);
    EXPECT_EQ(QM_mpf_page_load(pages, 0, 1), QM_ERR_MPI_OPEN);
    EXPECT_EQ(QM_mpi_file_open((folder / "absent").c_str(), pages, 0, QM_MPI_READ), QM_ERR_UNDETECTED);
    EXPECT_EQ(log, (events{{QM_MPI_FILE_ATTACHED, 0, 0},
                           {QM_MPI_SLOTS_SET, 1, 2},
                           {QM_MPI_SLOTS_SET, 2, 1},
                           {QM_MPI_FILE_CLOSING, 0, 0}}));
    // The log is a local that is gone before the fixture deletes the handle, so the callback has
    // to be taken off first.
    QM_mpi_CB_reset_all(pages);
}

TEST_F(Document, ReplacingDeletesOnlyThePagesThatWereWrittenAnew) {
    make({1, 2, 3, 4});
    open();
    fill_slots(0, {5, 0, 6, 0});
    // An 8-bit image, which G4 cannot code. The save gets as far as this slot and fails there.
    QM_mpi_page_set(pages, 3, noise_image(2, 2, 8).release());
    events log;
    QM_mpi_CB_set(pages, &log, log_event, nullptr);

    EXPECT_EQ(QM_mpf_page_save(pages, 0, 9, QM_COMPRESSION_G4, 1), QM_ERR_COMPRESSION);
    // Widths 5 and 6 replace 1 and 3. The empty slot leaves page 2 alone, and the slot that failed
    // leaves page 4: an old page goes only when its successor has been written.
    EXPECT_EQ(widths(), (codes{5, 2, 6, 4}));
    EXPECT_EQ(QM_mpf_page_save(pages, 6, 1, QM_COMPRESSION_G4, 0), QM_WARN_PAGE_NUMBER);
    EXPECT_OK(QM_mpf_page_delete(pages, 2, 5));
    EXPECT_EQ(warnings(), codes{QM_WARN_PAGE_NUMBER});
    // Two pages were written anew, but the event reports 3 from 0 on, which takes in the empty
    // slot between them. The deletion reports the 2 pages that were there and not the 5 asked for.
    EXPECT_EQ(log, (events{{QM_MPI_FILE_PAGES_REPLACED, 0, 3}, {QM_MPI_FILE_PAGES_DELETED, 2, 2}}));
    QM_mpi_CB_reset_all(pages);
}

TEST_F(Document, AnEditOfAPageThatIsNotThereIsRefusedInBothForms) {
    make({1, 2, 3});
    const byte_vector original = read_file(name);
    events log;
    QM_mpi_CB_set(pages, &log, log_event, nullptr);
    open();

    // Pages from 0. The file functions count from 1 and take 0 for the first, so a negative page stays as it is.
    const struct {
        bool swaps;
        int32_t first, second;
    } cases[] = {{true, 0, 7}, {true, -1, 2}, {true, 3, 3}, {false, 9, 1}, {false, 3, 1}, {false, -1, 2}};
    // Page 3 becomes 4, but -1 must not become 0, which the file functions would take for the
    // first page.
    const auto counted_from_1 = [](int32_t page) { return page < 0 ? page : page + 1; };
    // For a deletion the second number is a count, so it is passed on as it is. The swap of page 3
    // with itself changes nothing, yet it is refused, as only pages 0 to 2 exist.
    for (const auto& [swaps, first, second] : cases) {
        SCOPED_TRACE(testing::Message() << (swaps ? "swap " : "delete ") << first << ", " << second);
        EXPECT_ERROR(swaps ? QM_fltr_pageswap_file(name.c_str(), 0, counted_from_1(first), counted_from_1(second))
                           : QM_fltr_pagedelete_file(name.c_str(), 0, counted_from_1(first), second),
                     QM_ERR_PAGE_MISSING);
        EXPECT_ERROR(swaps ? QM_mpf_page_swap(pages, first, second) : QM_mpf_page_delete(pages, first, second),
                     QM_ERR_PAGE_MISSING);
        EXPECT_EQ(read_file(name), original);
        EXPECT_EQ(pages_in_file(), 3U);
    }
    EXPECT_EQ(log, (events{{QM_MPI_FILE_ATTACHED, 0, 0}}));
    QM_mpi_CB_reset_all(pages);
}

TEST_F(Document, AFormatOfOnePageTakesNoSecond) {
    ASSERT_OK(QM_mpi_file_open(name.c_str(), pages, QM_FORMAT_BMP, QM_MPI_READ_WRITE));
    fill_slots(0, {1, 2});
    // The first page is written before the second is refused, so the call fails and the file still
    // holds the page of width 1.
    EXPECT_EQ(QM_mpf_page_save(pages, 0, 2, 0, 0), QM_ERR_NOT_ALLOWED);
    EXPECT_EQ(QM_mpf_page_delete(pages, 0, 1), QM_ERR_NOT_ALLOWED);
    EXPECT_EQ(load_bytes(read_file(name)).width(), 1);

    fill_slots(0, {3});
    // The last argument asks for a replacement, which a format of one page allows, as the count
    // stays at 1.
    EXPECT_OK(QM_mpf_page_save(pages, 0, 1, 0, 1));
    EXPECT_EQ(load_bytes(read_file(name)).width(), 3);
    EXPECT_EQ(pages_in_file(), 1U);
}

}  // namespace
}  // namespace qm::test
