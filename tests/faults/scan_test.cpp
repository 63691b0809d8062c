// Scanning from the scripted source, by whole bitmaps, by strips in memory or into files that the source writes itself,
// meets each failure in turn: a refused allocation, a thrown container, a failed read or write of the page files, a
// stop from the progress callback, a transfer that the source fails, and a callback that calls the run off. Each ends
// with the session closed, no page handed out half, the pages that came before kept whole, and a file that the run was
// to replace left as it was.
#include <gtest/gtest.h>

#include <string>

#include "faults/sweep.hpp"
#include "scan/session.hpp"

namespace qm::test {
namespace {

using namespace scripted;

constexpr int32_t sheets = 3;

/// What a file that a run may replace holds before it.
byte_vector only_copy() { return bytes_of("the only copy"); }

int32_t page_count(const std::string& name) {
    int32_t count = 0;
    return QM_page_count_get(name.c_str(), &count) == 0 ? count : 0;
}

/// Memory transfers come in strips of a few rows, so that a page takes several.
void in_small_strips(const scripted_scanner& scanner) {
    scanner.set(key::min_buffer, 16);
    scanner.set(key::preferred_buffer, 64);
}

/// The file holds the first pages of the run, each whole, and gives how many.
int32_t first_pages_in(const std::string& name) {
    const int32_t count = page_count(name);
    for (int32_t page = 1; page <= count; ++page) {
        image loaded;
        EXPECT_OK(QM_fltr_load_file(name.c_str(), page, loaded.out())) << name;
        EXPECT_EQ(colors_of(loaded), page_colors(page, 1)) << name << " page " << page;
    }
    return count;
}

/// A page of the run is in its file whole, or the file is as it was before.
void expect_page_or_old(const std::string& name, int32_t page, const byte_vector& old) {
    if (read_file(name) == old) return;
    image loaded;
    ASSERT_OK(QM_load_file(name.c_str(), loaded.out())) << name;
    EXPECT_EQ(colors_of(loaded), page_colors(page, 1)) << name;
}

class scanning : public ScanSession, public testing::WithParamInterface<fault> {
protected:
    void SetUp() override {
        // The first session loads the manager and makes what the library keeps for scanning, which stays.
        expect_next_scan_works();
    }

    /// Sweeps the call with the scripted source's default script, and `after` runs once the session is closed.
    void sweep_scan(const std::function<int32_t()>& call, const std::function<void(const outcome&)>& after) {
        sweep(
            GetParam(),
            [&] {
                scanner.reset();
                return call();
            },
            [&](const outcome& run) {
                expect_closed();
                after(run);
            });
        expect_next_scan_works();
    }

    const byte_vector old = only_copy();
};

TEST_P(scanning, a_failed_run_into_one_file_keeps_its_first_pages_or_the_old_file) {
    const std::string name = folder / "run.tif";
    for (const int32_t mechanism : {QM_SCAN_NATIVE, QM_SCAN_MEMORY}) {
        SCOPED_TRACE(testing::Message() << "mechanism " << mechanism);
        ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_MECHANISM, mechanism));
        write_file(name, old);
        sweep_scan(
            [&] {
                if (mechanism == QM_SCAN_MEMORY) in_small_strips(scanner);
                return QM_scan_pages(nullptr, name.c_str(), QM_FORMAT_TIFF, 0);
            },
            [&](const outcome& run) {
                EXPECT_EQ(folder.names(), (std::vector<std::string>{"run.tif"}));
                if (run.result != 0 && read_file(name) == old) return;
                const int32_t kept = first_pages_in(name);
                EXPECT_EQ(kept == sheets, run.result == 0) << kept << " pages";
                write_file(name, old);
            });
    }
}

TEST_P(scanning, a_failed_run_into_a_file_per_page_keeps_the_pages_before_and_the_old_files) {
    const std::vector<std::string> names = {folder / "scan1.bmp", folder / "scan2.bmp", folder / "scan3.bmp"};
    const std::string& pattern = names.front();
    for (const std::string& name : names) write_file(name, old);
    sweep_scan([&] { return QM_scan_pages(nullptr, pattern.c_str(), QM_FORMAT_BMP, 0); },
               [&](const outcome& run) {
                   bool has_met_an_old_file = false;
                   for (int32_t page = 1; page <= sheets; ++page) {
                       const std::string& name = names[static_cast<size_t>(page - 1)];
                       const bool is_old = read_file(name) == old;
                       EXPECT_FALSE(is_old && run.result == 0) << "page " << page << " was never saved";
                       EXPECT_FALSE(!is_old && has_met_an_old_file) << "the run went on after a failed page";
                       has_met_an_old_file |= is_old;
                       expect_page_or_old(name, page, old);
                       write_file(name, old);
                   }
                   EXPECT_EQ(folder.names().size(), names.size()) << "a replacement was left";
               });
}

TEST_P(scanning, a_failed_run_of_file_transfers_keeps_the_pages_before_and_the_old_files) {
    const std::vector<std::string> names = {folder / "page0.bmp", folder / "page1.bmp", folder / "page2.bmp"};
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_MECHANISM, QM_SCAN_FILE));
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_FILE, reinterpret_cast<intptr_t>(names.front().c_str())));
    for (const std::string& name : names) write_file(name, old);
    sweep_scan([&] { return QM_scan_pages(nullptr, "ignored.tif", QM_FORMAT_TIFF, 0); },
               [&](const outcome& run) {
                   EXPECT_EQ(folder.names(), (std::vector<std::string>{"page0.bmp", "page1.bmp", "page2.bmp"}))
                       << "a file that the source was to write over is gone";
                   bool has_met_an_old_file = false;
                   for (int32_t page = 1; page <= sheets; ++page) {
                       const std::string& name = names[static_cast<size_t>(page - 1)];
                       const bool is_old = read_file(name) == old;
                       EXPECT_FALSE(is_old && run.result == 0) << "page " << page << " was never written";
                       EXPECT_FALSE(!is_old && has_met_an_old_file) << "the run went on after a failed page";
                       has_met_an_old_file |= is_old;
                       expect_page_or_old(name, page, old);
                       write_file(name, old);
                   }
               });
}

TEST_P(scanning, a_failed_single_image_hands_out_nothing) {
    image scanned;
    sweep_scan([&] { return QM_scan_acquire(nullptr, 0, scanned.out()); },
               [&](const outcome& run) {
                   if (run.has_failed) {
                       EXPECT_EQ(static_cast<HQUIL>(scanned), nullptr) << "a failed scan handed out an image";
                   } else {
                       EXPECT_EQ(colors_of(scanned), page_colors(1, 1));
                   }
               });
}

INSTANTIATE_TEST_SUITE_P(faults, scanning, testing::ValuesIn(every_fault),
                         [](const testing::TestParamInfo<fault>& info) { return testing::PrintToString(info.param); });

// The source itself fails the n-th transfer: of a whole bitmap, or of one strip of a page in memory.
class failing_source : public ScanSession {};

TEST_F(failing_source, a_transfer_that_fails_keeps_the_pages_before_it_whole) {
    const std::string name = folder / "run.tif";
    const byte_vector old = only_copy();
    for (const int32_t mechanism : {QM_SCAN_NATIVE, QM_SCAN_MEMORY}) {
        const uint16_t transfer = mechanism == QM_SCAN_NATIVE ? DAT_IMAGENATIVEXFER : DAT_IMAGEMEMXFER;
        ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_MECHANISM, mechanism));
        const auto script = [&] {
            scanner.reset();
            in_small_strips(scanner);
        };
        script();
        ASSERT_OK(QM_scan_pages(nullptr, name.c_str(), QM_FORMAT_TIFF, 0));
        const auto transfers = static_cast<int32_t>(scanner.calls(DG_IMAGE, transfer, MSG_GET).size());
        ASSERT_EQ(transfers % sheets, 0);
        const int32_t per_page = transfers / sheets;

        for (int32_t nth = 1; nth <= transfers; ++nth) {
            SCOPED_TRACE(testing::Message() << "mechanism " << mechanism << ", transfer " << nth << " fails");
            script();
            scanner.fail({DG_IMAGE, transfer, MSG_GET, 0, nth, 1, TWRC_FAILURE, TWCC_LOWMEMORY});
            write_file(name, old);
            EXPECT_NE(QM_scan_pages(nullptr, name.c_str(), QM_FORMAT_TIFF, 0), 0);
            EXPECT_TRUE(has_error(QM_ERR_TW_SCAN_PAGES));
            expect_closed();
            const int32_t whole = (nth - 1) / per_page;
            if (whole == 0) {
                EXPECT_EQ(read_file(name), old);
            } else {
                EXPECT_EQ(first_pages_in(name), whole);
            }
        }
    }
    expect_next_scan_works();
}

TEST_F(failing_source, a_file_transfer_that_fails_keeps_the_file_that_it_was_to_write_over) {
    const std::vector<std::string> names = {folder / "page0.bmp", folder / "page1.bmp", folder / "page2.bmp"};
    const byte_vector old = only_copy();
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_MECHANISM, QM_SCAN_FILE));
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_FILE, reinterpret_cast<intptr_t>(names.front().c_str())));
    for (int32_t nth = 1; nth <= sheets; ++nth) {
        SCOPED_TRACE(testing::Message() << "transfer " << nth << " fails");
        for (const std::string& name : names) write_file(name, old);
        scanner.reset();
        scanner.fail({DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, 0, nth, 1, TWRC_FAILURE, TWCC_LOWMEMORY});
        EXPECT_NE(QM_scan_pages(nullptr, "ignored.tif", QM_FORMAT_TIFF, 0), 0);
        expect_closed();
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"page0.bmp", "page1.bmp", "page2.bmp"}));
        for (int32_t page = 1; page <= sheets; ++page) {
            const std::string& name = names[static_cast<size_t>(page - 1)];
            if (page < nth) {
                image loaded;
                ASSERT_OK(QM_load_file(name.c_str(), loaded.out())) << name;
                EXPECT_EQ(colors_of(loaded), page_colors(page, 1)) << name;
            } else {
                EXPECT_EQ(read_file(name), old) << name;
            }
        }
    }
    restore_scan_settings();
    expect_next_scan_works();
}

TEST_F(failing_source, a_single_image_whose_transfer_fails_is_not_handed_out) {
    struct transfer_case {
        int32_t mechanism;
        uint16_t transfer;
        int32_t nth;  ///< a memory transfer fails at its first strip or in the middle of the page
    };
    for (const auto [mechanism, transfer, nth] :
         {transfer_case{QM_SCAN_NATIVE, DAT_IMAGENATIVEXFER, 1}, transfer_case{QM_SCAN_MEMORY, DAT_IMAGEMEMXFER, 1},
          transfer_case{QM_SCAN_MEMORY, DAT_IMAGEMEMXFER, 2}}) {
        SCOPED_TRACE(testing::Message() << "mechanism " << mechanism << ", transfer " << nth << " fails");
        ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_MECHANISM, mechanism));
        scanner.reset();
        in_small_strips(scanner);
        scanner.fail({DG_IMAGE, transfer, MSG_GET, 0, nth, 1, TWRC_FAILURE, TWCC_LOWMEMORY});
        image scanned;
        EXPECT_NE(QM_scan_acquire(nullptr, 0, scanned.out()), 0);
        EXPECT_EQ(static_cast<HQUIL>(scanned), nullptr);
        EXPECT_TRUE(has_error(QM_ERR_TW_DELIVERY));
        expect_closed();
    }
    expect_next_scan_works();
}

// The page callback that answers "no more" keeps the page that it was shown; the layout callback that refuses a page
// ends the run before it. Either way the pages before are whole and the session closes.
struct call_off {
    int32_t page_stop = 0;
    int32_t layout_veto = 0;
};

int32_t QM_CALL page_seen(int32_t page, HQUIL, int32_t, const char*, void* user) {
    return page == static_cast<call_off*>(user)->page_stop ? 0 : 1;
}

int32_t QM_CALL layout_seen(int32_t page, double, double, double, double, void* user) {
    return page == static_cast<call_off*>(user)->layout_veto ? 0 : 1;
}

TEST_F(failing_source, a_run_called_off_at_the_nth_page_keeps_the_pages_before_it) {
    const std::string name = folder / "run.tif";
    const byte_vector old = only_copy();
    call_off rule;
    ASSERT_OK(QM_scan_CB_register(reinterpret_cast<QM_function>(page_seen), QM_SCAN_CB_PAGE, 0, nullptr, 0, &rule));
    ASSERT_OK(QM_scan_CB_register(reinterpret_cast<QM_function>(layout_seen), QM_SCAN_CB_LAYOUT, 0, nullptr, 0, &rule));
    for (int32_t nth = 1; nth <= sheets; ++nth) {
        for (const bool by_layout : {false, true}) {
            SCOPED_TRACE(testing::Message() << (by_layout ? "layout" : "page") << " callback stops at page " << nth);
            scanner.reset();
            rule = by_layout ? call_off{.layout_veto = nth} : call_off{.page_stop = nth};
            write_file(name, old);
            const int32_t result = QM_scan_pages(nullptr, name.c_str(), QM_FORMAT_TIFF, 0);
            expect_closed();
            const int32_t kept = by_layout ? nth - 1 : nth;
            EXPECT_EQ(result != 0, by_layout);
            if (kept == 0) {
                EXPECT_EQ(read_file(name), old);
            } else {
                EXPECT_EQ(first_pages_in(name), kept);
            }
        }
    }
    restore_scan_settings();
    expect_next_scan_works();
}

}  // namespace
}  // namespace qm::test
