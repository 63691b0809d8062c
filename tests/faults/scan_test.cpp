// Scanning from the scripted source, by whole bitmaps, by strips in memory or into files that the source writes itself,
// meets each failure in turn: a refused allocation, a thrown container, a failed read or write of the page files, a
// stop from the progress callback, a transfer that the source fails, and a callback that calls the run off. Each ends
// with the session closed, no page handed out half, the pages that came before kept whole, and a file that the run was
// to replace left as it was. The questions of a source's capabilities meet the failures of memory too, and keep
// nothing of an answer that they could not finish.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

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

class Scanning : public ScanSession, public testing::WithParamInterface<fault> {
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

TEST_P(Scanning, AFailedRunIntoOneFileKeepsItsFirstPagesOrTheOldFile) {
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

TEST_P(Scanning, AFailedRunIntoAFilePerPageKeepsThePagesBeforeAndTheOldFiles) {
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

TEST_P(Scanning, AFailedRunOfFileTransfersKeepsThePagesBeforeAndTheOldFiles) {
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

TEST_P(Scanning, AFailedSingleImageHandsOutNothing) {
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

INSTANTIATE_TEST_SUITE_P(Faults, Scanning, testing::ValuesIn(every_fault),
                         [](const testing::TestParamInfo<fault>& info) { return testing::PrintToString(info.param); });

// A capability query and the value getters after it meet a refused allocation or a thrown container: a failed query
// says so, writes zeros and keeps no answer for the getters, and the next query answers as a plain one.
class CapabilityQuestions : public ScanSession, public testing::WithParamInterface<fault> {
protected:
    // Fixed arrays, since a sweep of thrown containers reaches the test's own too.
    using query_written = std::array<int32_t, 4>;
    using value_given = std::array<uint8_t, 9>;
    using value_getter = int32_t(QM_CALL*)(QM_HWND, void*);

    /// What a query writes, and what each getter gives after it: the error count, then the bytes of the value.
    struct answer {
        query_written query;
        std::vector<value_given> values;
        bool operator==(const answer&) const = default;
    };

    /// The default script, but with a source that has only capabilities that the library names, so that the list of
    /// supported ones comes without an error.
    void script() const {
        scanner.reset();
        scanner.remove(CAP_DUPLEXENABLED);
    }

    static query_written query(int32_t id) {
        int32_t container = -7;
        int32_t type = -7;
        int32_t count = -7;
        const int32_t result = QM_scan_cap_query(nullptr, id, &container, &type, &count);
        return {result, container, type, count};
    }

    /// A getter's error count and the eight bytes of its buffer, which start at 0xA5.
    static value_given got(value_getter getter) {
        value_given value;
        value.fill(0xA5);
        value[0] = static_cast<uint8_t>(getter(nullptr, &value[1]) != 0);
        return value;
    }

    /// What a getter gives that fails and leaves its buffer.
    static value_given failed_untouched() {
        value_given value;
        value.fill(0xA5);
        value[0] = 1;
        return value;
    }

    /// The default, the current and every next value, until the list ends.
    static std::vector<value_given> values_after_query() {
        std::vector<value_given> values = {got(QM_scan_cap_get_default_value), got(QM_scan_cap_get_current_value)};
        for (int32_t index = 0; index < 40; ++index) {
            values.push_back(got(QM_scan_cap_get_next_value));
            if (values.back()[0] != 0) break;
        }
        return values;
    }

    static answer asked(int32_t id) { return {query(id), values_after_query()}; }

    /// The feeder, which a question about its paper switches on, is off again.
    void expect_feeder_off() const {
        const std::vector<uint32_t> feeder = values_set(CAP_FEEDERENABLED);
        if (!feeder.empty()) {
            EXPECT_EQ(feeder.back(), 0U) << "the query left the feeder on";
        }
    }
};

// One of each container, and a question of the feeder's paper, which switches the feeder on for it.
constexpr int32_t asked_capabilities[] = {QM_SCAN_X_RESOLUTION, QM_SCAN_BRIGHTNESS, QM_SCAN_CAP_FEEDER_ENABLED,
                                          QM_SCAN_CAP_SUPPORTED_CAPS, QM_SCAN_CAP_FEEDER_LOADED};

TEST_P(CapabilityQuestions, AFailedQueryKeepsNoAnswerAndTheNextOneWorks) {
    for (const int32_t id : asked_capabilities) {
        SCOPED_TRACE(testing::Message() << "capability " << id);
        script();
        const answer plain = asked(id);
        ASSERT_EQ(plain.query.front(), 0);
        query_written written{};
        sweep(
            GetParam(),
            [&] {
                script();
                written = query(id);
                return written.front();
            },
            [&](const outcome& run) {
                expect_closed();
                expect_feeder_off();
                if (run.result == 0) {
                    EXPECT_EQ((answer{written, values_after_query()}), plain);
                } else {
                    EXPECT_EQ(written, (query_written{run.result, 0, 0, 0}));
                    for (const value_given& value : values_after_query()) {
                        EXPECT_EQ(value, failed_untouched()) << "a getter gave a value of a failed query";
                    }
                }
                script();
                EXPECT_EQ(asked(id), plain) << "the query after a failed one";
            });
    }
}

TEST_P(CapabilityQuestions, AGetterThatFailsWritesNothing) {
    for (const value_getter each :
         {value_getter{QM_scan_cap_get_default_value}, value_getter{QM_scan_cap_get_current_value},
          value_getter{QM_scan_cap_get_next_value}}) {
        query(QM_SCAN_X_RESOLUTION);
        const value_given plain = got(each);
        ASSERT_EQ(plain.front(), 0);
        query(QM_SCAN_X_RESOLUTION);
        value_given value{};
        sweep(
            GetParam(),
            [&] {
                value = got(each);
                return static_cast<int32_t>(value.front());
            },
            [&](const outcome& run) {
                if (run.result == 0) {
                    EXPECT_EQ(value, plain);
                } else {
                    EXPECT_EQ(value, failed_untouched());
                }
                query(QM_SCAN_X_RESOLUTION);
            });
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, CapabilityQuestions, testing::ValuesIn(memory_faults),
                         [](const testing::TestParamInfo<fault>& info) { return testing::PrintToString(info.param); });

// Asking for the installed sources and choosing one open the manager and keep what they learn for the calls after
// them. A failed enumeration has dropped the list that came before, and a failed choice has gone back to the default
// source, as a cancelled one does; neither keeps half of its answer, and the manager is closed again.
struct source_call {
    std::string name;
    std::function<int32_t()> call;
    /// What the calls after it find, as text.
    std::function<std::string()> found_after;
    std::string found_after_a_failure;
};

std::ostream& operator<<(std::ostream& out, const source_call& shown) { return out << shown.name; }

std::string next_source() {
    char name[QM_SCAN_NAME_SIZE] = "x";
    return QM_scan_get_next_DS(nullptr, name) == 0 ? name : "no list";
}

std::string source_opened_next(const scripted_scanner& scanner) {
    image scanned;
    EXPECT_OK(QM_scan_acquire(nullptr, 0, scanned.out()));
    const std::vector<call> opened = scanner.calls(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS);
    return opened.empty() ? "none" : opened.back().text;
}

class SourceChoice : public ScanSession, public testing::WithParamInterface<fault> {
protected:
    char name[QM_SCAN_NAME_SIZE] = {};

    std::vector<source_call> calls() {
        const auto listed = [this] { return name + std::string(", then ") + next_source(); };
        return {
            {"the first source", [this] { return QM_scan_get_first_DS(nullptr, name); }, listed, ", then no list"},
            {"the default source", [this] { return QM_scan_get_default_DS(nullptr, name); }, [this] { return name; },
             ""},
            {"a chosen source", [] { return QM_scan_source_select(nullptr); },
             [this] { return source_opened_next(scanner); }, "Scripted feeder"},
        };
    }
};

TEST_P(SourceChoice, AFailureKeepsNoHalfAnswer) {
    for (const source_call& each : calls()) {
        SCOPED_TRACE(each);
        // A list from before, read to its second name, and a dialog that chooses the second source.
        const auto earlier_list = [&] {
            scanner.reset();
            scanner.set(key::select_answer, 1);
            ASSERT_OK(QM_scan_get_first_DS(nullptr, name));
            ASSERT_EQ(next_source(), "Scripted flatbed");
            std::ranges::fill(name, 'x');
            name[sizeof name - 1] = '\0';
        };
        earlier_list();
        ASSERT_OK(each.call());
        const std::string plain = each.found_after();
        earlier_list();
        sweep(
            GetParam(), [&] { return each.call(); },
            [&](const outcome& run) {
                expect_closed();
                EXPECT_EQ(each.found_after(), run.has_failed ? each.found_after_a_failure : plain);
                earlier_list();
            });
        if (HasFatalFailure()) return;
    }
    expect_next_scan_works();
}

INSTANTIATE_TEST_SUITE_P(Faults, SourceChoice, testing::ValuesIn(memory_faults),
                         [](const testing::TestParamInfo<fault>& info) { return testing::PrintToString(info.param); });

// The capability callback that the library calls when it enables a source, under failures of its own and the
// library's: a scan that fails hands out nothing and closes the session; one that succeeds has set what it asked.
struct capability_requests {
    int32_t calls = 0;
};

int32_t QM_CALL two_settings(int32_t, int32_t* cap, int32_t* item_type, int32_t* container, int32_t* values,
                             int32_t capacity, int32_t*, void* user) {
    if (callback_fails()) return 2;
    auto& requests = *static_cast<capability_requests*>(user);
    if (capacity < 1 || ++requests.calls > 2) return 1;
    *cap = requests.calls == 1 ? ICAP_XSCALING : ICAP_CONTRAST;
    *item_type = TWTY_FIX32;
    *container = TWON_ONEVALUE;
    values[0] = static_cast<int32_t>(fix32_bits(requests.calls == 1 ? 1.0 : 50.0));
    return 0;
}

class CapabilityCallback : public ScanSession, public testing::WithParamInterface<fault> {};

TEST_P(CapabilityCallback, AScanWhoseCallbackOrNegotiationFailsHandsOutNothing) {
    capability_requests requests;
    const int32_t capacity = 4;
    ASSERT_OK(QM_scan_CB_register(reinterpret_cast<QM_function>(two_settings), QM_SCAN_CB_CAPABILITIES, 0, &capacity, 1,
                                  &requests));
    image scanned;
    scanner.reset();
    ASSERT_OK(QM_scan_acquire(nullptr, 1, scanned.out()));
    const pixel_grid plain = colors_of(scanned);
    sweep(
        GetParam(),
        [&] {
            scanner.reset();
            requests = {};
            return QM_scan_acquire(nullptr, 1, scanned.out());
        },
        [&](const outcome& run) {
            expect_closed();
            if (run.has_failed && run.result != 0) {
                EXPECT_EQ(static_cast<HQUIL>(scanned), nullptr) << "a failed scan handed out an image";
                if (GetParam() == fault::callback) {
                    EXPECT_TRUE(has_error(QM_ERR_TW_CALLBACK_CANCELED));
                }
            } else {
                EXPECT_EQ(colors_of(scanned), plain);
                EXPECT_EQ(values_set(ICAP_XSCALING), (std::vector<uint32_t>{fix32_bits(1.0)}));
                EXPECT_EQ(values_set(ICAP_CONTRAST), (std::vector<uint32_t>{fix32_bits(50.0)}));
            }
        });
    restore_scan_settings();
    expect_next_scan_works();
}

INSTANTIATE_TEST_SUITE_P(Faults, CapabilityCallback,
                         testing::Values(fault::allocation, fault::container, fault::callback),
                         [](const testing::TestParamInfo<fault>& info) { return testing::PrintToString(info.param); });

// The source itself fails the n-th transfer: of a whole bitmap, or of one strip of a page in memory.
class FailingSource : public ScanSession {};

TEST_F(FailingSource, ATransferThatFailsKeepsThePagesBeforeItWhole) {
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

TEST_F(FailingSource, AFileTransferThatFailsKeepsTheFileThatItWasToWriteOver) {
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

TEST_F(FailingSource, ASingleImageWhoseTransferFailsIsNotHandedOut) {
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

TEST_F(FailingSource, ARunCalledOffAtTheNthPageKeepsThePagesBeforeIt) {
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
