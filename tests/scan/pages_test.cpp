// Acquiring every page of a feeder into files: naming, multi-page files, callbacks, the caller's own loop, and what
// a failure leaves behind.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "display/devices.hpp"
#include "scan/session.hpp"

namespace qm::test {
namespace {

using namespace scripted;

std::string lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::vector<std::string> lower_names(const std::vector<std::string>& names) {
    std::vector<std::string> lowered;
    lowered.reserve(names.size());
    for (const std::string& name : names) lowered.push_back(lower(name));
    return lowered;
}

/// The page of a file shows the scripted page.
void expect_page_file(const std::string& name, int32_t file_page, int32_t scanned_page, int32_t bits = 1) {
    image loaded;
    ASSERT_OK(QM_fltr_load_file(name.c_str(), file_page, loaded.out())) << name;
    EXPECT_EQ(colors_of(loaded), page_colors(scanned_page, bits)) << name << " page " << file_page;
}

int32_t page_count(const std::string& name) {
    int32_t count = 0;
    EXPECT_OK(QM_page_count_get(name.c_str(), &count));
    return count;
}

class Pages : public ScanSession {};

TEST_F(Pages, AGivenNameIsCountedOnForEachPage) {
    struct naming_case {
        const char* pattern;
        std::vector<std::string> names;
    };
    const naming_case cases[] = {
        {"scan0009.bmp", {"scan0009.bmp", "scan0010.bmp", "scan0011.bmp"}},
        {"page.bmp", {"pag0.bmp", "pag1.bmp", "page.bmp"}},
        {"scan98.bmp", {"sca100.bmp", "scan98.bmp", "scan99.bmp"}},
    };
    for (const naming_case& test : cases) {
        const temporary_folder target;
        scanner.reset();
        ASSERT_OK(QM_scan_pages(nullptr, (target / test.pattern).c_str(), QM_FORMAT_BMP, 0));
        EXPECT_EQ(target.names(), test.names) << test.pattern;
        expect_page_file(target / test.names[0], 1, test.pattern == std::string("page.bmp") ? 2 : 1);
        expect_closed();
    }
    // The feeder was switched on for the run, with every page it has.
    EXPECT_EQ(values_set(CAP_XFERCOUNT), (std::vector<uint32_t>{0xffff}));
    EXPECT_EQ(values_set(CAP_FEEDERENABLED), (std::vector<uint32_t>{1}));
    EXPECT_EQ(values_set(CAP_AUTOFEED), (std::vector<uint32_t>{1}));
}

TEST_F(Pages, AFolderGetsEightDigitNames) {
    scanner.set(key::pages, 2);
    ASSERT_OK(QM_scan_pages(nullptr, folder.path().c_str(), QM_FORMAT_BMP, 0));
    EXPECT_EQ(lower_names(folder.names()), (std::vector<std::string>{"00000001.bmp", "00000002.bmp"}));
    expect_page_file(folder / "00000002.bmp", 1, 2);
    scanner.reset();
    ASSERT_OK(QM_scan_pages(nullptr, (folder.path() + "\\").c_str(), QM_FORMAT_BMP, 0));
    EXPECT_EQ(folder.names().size(), 3u);
}

TEST_F(Pages, AMultiPageFileTakesEveryPage) {
    const std::string name = folder / "out.tif";
    write_file(name, bytes_of("not a picture"));
    ASSERT_OK(QM_scan_pages(nullptr, name.c_str(), QM_FORMAT_TIFF, 0));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"out.tif"}));
    ASSERT_EQ(page_count(name), 3);
    for (int32_t page = 1; page <= 3; ++page) expect_page_file(name, page, page);

    // Appending keeps what the file holds; one file per page counts the name on instead.
    scanner.reset();
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_APPEND, 1));
    ASSERT_OK(QM_scan_pages(nullptr, name.c_str(), QM_FORMAT_TIFF, 0));
    EXPECT_EQ(page_count(name), 6);
    expect_page_file(name, 4, 1);
    scanner.reset();
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_APPEND, 0));
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_FILE_PER_PAGE, 1));
    ASSERT_OK(QM_scan_pages(nullptr, name.c_str(), QM_FORMAT_TIFF, 0));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"ou0.tif", "ou1.tif", "out.tif"}));
    EXPECT_EQ(page_count(name), 1);
    expect_page_file(folder / "ou1.tif", 1, 3);
}

TEST_F(Pages, EachPageIsDrawnIntoTheWindowUnlessTheCallerSaysNo) {
    for (const int32_t no_display : {1, 0}) {
        const window target(60, 50);
        const pixel_grid before = target.shown();
        scanner.reset();
        ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_NO_DISPLAY, no_display));
        ASSERT_OK(QM_scan_pages(target, (folder / "shown.tif").c_str(), QM_FORMAT_TIFF, 0));
        const pixel_grid after = target.shown();
        if (no_display != 0) {
            EXPECT_EQ(after, before);
        } else {
            // The bitonal pages are there, in both their colours.
            EXPECT_NE(std::ranges::find(after.values, 0u), after.values.end());
            EXPECT_NE(std::ranges::find(after.values, 0xffffffu), after.values.end());
        }
    }
}

TEST_F(Pages, FileTransfersNameEveryPageForTheSource) {
    const std::string first = folder / "page0.bmp";
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_MECHANISM, QM_SCAN_FILE));
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_FILE, reinterpret_cast<intptr_t>(first.c_str())));
    ASSERT_OK(QM_scan_pages(nullptr, "ignored.tif", QM_FORMAT_TIFF, 0));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"page0.bmp", "page1.bmp", "page2.bmp"}));
    std::vector<std::string> set_up;
    for (const call& setup : scanner.calls(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET)) set_up.emplace_back(setup.text);
    EXPECT_EQ(set_up, (std::vector<std::string>{first, folder / "page1.bmp", folder / "page2.bmp"}));
    for (int32_t page = 1; page <= 3; ++page) expect_page_file(set_up[static_cast<size_t>(page - 1)], 1, page);
}

TEST_F(Pages, MemoryPagesAreSavedLikeNativeOnes) {
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_MECHANISM, QM_SCAN_MEMORY));
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_BITS, 24));
    ASSERT_OK(QM_scan_pages(nullptr, (folder / "colour.tif").c_str(), QM_FORMAT_TIFF, 0));
    for (int32_t page = 1; page <= 3; ++page) expect_page_file(folder / "colour.tif", page, page, 24);
}

struct page_record {
    std::vector<int32_t> pages, pending;
    std::vector<std::string> names;
    std::vector<HQUIL> images;
    bool earlier_image_alive = false;
    int32_t stop_after = 0;
    bool keep = false;  // the images are the callback's
};

int32_t QM_CALL note_page(int32_t page, HQUIL scanned, int32_t pending, const char* name, void* user) {
    auto& seen = *static_cast<page_record*>(user);
    if (!seen.keep && !seen.images.empty() && seen.images.back() != scanned &&
        QM_image_is_valid(seen.images.back()) != 0)
        seen.earlier_image_alive = true;
    seen.pages.push_back(page);
    seen.pending.push_back(pending);
    seen.names.emplace_back(name);
    seen.images.push_back(scanned);
    return page == seen.stop_after ? 0 : 1;
}

struct layout_record {
    std::vector<int32_t> pages;
    std::vector<double> rights;
    int32_t veto = 0;
};

int32_t QM_CALL note_layout(int32_t page, double, double, double right, double, void* user) {
    auto& seen = *static_cast<layout_record*>(user);
    seen.pages.push_back(page);
    seen.rights.push_back(right);
    return page == seen.veto ? 0 : 1;
}

struct end_record {
    int32_t calls = 0, pages = -1, feeder = -2;
};

int32_t QM_CALL note_end(int32_t pages, int32_t feeder, void* user) {
    auto& seen = *static_cast<end_record*>(user);
    ++seen.calls;
    seen.pages = pages;
    seen.feeder = feeder;
    return 0;
}

TEST_F(Pages, CallbacksSeeEveryPageAndARunHoldsOnePageAtATime) {
    page_record seen;
    layout_record layouts;
    end_record ended;
    ASSERT_OK(QM_scan_CB_register(reinterpret_cast<QM_function>(note_page), QM_SCAN_CB_PAGE, 0, nullptr, 0, &seen));
    ASSERT_OK(
        QM_scan_CB_register(reinterpret_cast<QM_function>(note_layout), QM_SCAN_CB_LAYOUT, 0, nullptr, 0, &layouts));
    ASSERT_OK(QM_scan_CB_register(reinterpret_cast<QM_function>(note_end), QM_SCAN_CB_END, 0, nullptr, 0, &ended));
    scanner.set(key::pages, 4);
    const std::string name = folder / "a0.bmp";
    ASSERT_OK(QM_scan_pages(nullptr, name.c_str(), QM_FORMAT_BMP, 0));
    EXPECT_EQ(seen.pages, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(seen.pending, (std::vector<int32_t>{3, 2, 1, 0}));
    EXPECT_EQ(seen.names, (std::vector<std::string>{name, folder / "a1.bmp", folder / "a2.bmp", folder / "a3.bmp"}));
    EXPECT_FALSE(seen.earlier_image_alive);
    for (const HQUIL handed : seen.images) EXPECT_EQ(QM_image_is_valid(handed), 0);
    EXPECT_EQ(layouts.pages, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(layouts.rights.at(0), 8.5);
    EXPECT_EQ(ended.calls, 1);
    EXPECT_EQ(ended.pages, 4);
    EXPECT_EQ(ended.feeder, 0);
    expect_closed();

    // The page callback stops the run after the page it is shown, which is still saved.
    scanner.reset();
    const temporary_folder second;
    seen = {};
    seen.stop_after = 1;
    ASSERT_OK(QM_scan_pages(nullptr, (second / "b0.bmp").c_str(), QM_FORMAT_BMP, 0));
    EXPECT_EQ(second.names(), (std::vector<std::string>{"b0.bmp"}));
    EXPECT_EQ(scanner.calls(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET).size(), 1u);
    EXPECT_EQ(ended.pages, 1);
    EXPECT_EQ(ended.feeder, 1);
}

TEST_F(Pages, WithoutFilesEveryImageGoesToTheCallback) {
    page_record seen;
    seen.keep = true;
    const int32_t no_files = QM_SCAN_PAGE_NO_FILES;
    ASSERT_OK(QM_scan_CB_register(reinterpret_cast<QM_function>(note_page), QM_SCAN_CB_PAGE, 0, &no_files, 1, &seen));
    const std::string existing = folder / "keep.bmp";
    write_file(existing, bytes_of("old"));
    ASSERT_OK(QM_scan_pages(nullptr, existing.c_str(), QM_FORMAT_BMP, 0));
    EXPECT_EQ(read_file(existing), bytes_of("old"));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"keep.bmp"}));
    ASSERT_EQ(seen.images.size(), 3u);
    for (size_t i = 0; i < seen.images.size(); ++i) {
        image owned(seen.images[i]);
        EXPECT_EQ(colors_of(owned), page_colors(static_cast<int32_t>(i) + 1, 1));
        EXPECT_EQ(seen.names[i], "");
    }
}

// A page that does not arrive must not cost the file that its name already names.
TEST_F(Pages, AnExistingFileSurvivesAPageThatNeverCame) {
    struct lost_page {
        const char* what;
        key failure;
        bool veto;
    };
    const lost_page failures[] = {
        {"jam", key::jam_page, false}, {"cancel", key::cancel_page, false}, {"layout veto", key::pages, true}};
    for (const int32_t mechanism : {QM_SCAN_NATIVE, QM_SCAN_MEMORY}) {
        for (const lost_page& test : failures) {
            for (const auto& [pattern, format] :
                 {std::pair{"keep.bmp", QM_FORMAT_BMP}, std::pair{"keep.tif", QM_FORMAT_TIFF}}) {
                scanner.reset();
                if (!test.veto) scanner.set(test.failure, 1);
                layout_record layouts;
                layouts.veto = test.veto ? 1 : 0;
                ASSERT_OK(QM_scan_CB_register(reinterpret_cast<QM_function>(note_layout), QM_SCAN_CB_LAYOUT, 0, nullptr,
                                              0, &layouts));
                ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_MECHANISM, mechanism));
                const temporary_folder target;
                const std::string name = target / pattern;
                write_file(name, bytes_of("the only copy"));
                EXPECT_NE(QM_scan_pages(nullptr, name.c_str(), format, 0), 0) << test.what << " " << pattern;
                EXPECT_EQ(read_file(name), bytes_of("the only copy")) << test.what << " " << pattern;
                expect_closed();
            }
        }
    }
    ASSERT_OK(QM_scan_CB_register(nullptr, QM_SCAN_CB_LAYOUT, 0, nullptr, 0, nullptr));
    expect_next_scan_works();
}

// A vetoed page's record tells by which transfer it was to come; its numbering puts memory before file.
TEST_F(Pages, AVetoedPageSaysWhichTransferItWasToCome) {
    const std::pair<int32_t, int32_t> cases[] = {{QM_SCAN_NATIVE, QM_SCAN_CANCELED_IN_NATIVE_TRANSFER},
                                                 {QM_SCAN_MEMORY, QM_SCAN_CANCELED_IN_MEMORY_TRANSFER},
                                                 {QM_SCAN_FILE, QM_SCAN_CANCELED_IN_FILE_TRANSFER}};
    const std::string written = folder / "written.bmp";
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_FILE, reinterpret_cast<intptr_t>(written.c_str())));
    for (const auto& [mechanism, point] : cases) {
        scanner.reset();
        layout_record layouts;
        layouts.veto = 1;
        ASSERT_OK(QM_scan_CB_register(reinterpret_cast<QM_function>(note_layout), QM_SCAN_CB_LAYOUT, 0, nullptr, 0,
                                      &layouts));
        ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_MECHANISM, mechanism));
        EXPECT_NE(QM_scan_pages(nullptr, (folder / "page.bmp").c_str(), QM_FORMAT_BMP, 0), 0);
        const stack_record vetoed = error_record(QM_ERR_TW_CALLBACK_CANCELED);
        EXPECT_EQ(vetoed.first, QM_SCAN_ONE_POINT) << mechanism;
        EXPECT_EQ(vetoed.second, point) << mechanism;
        expect_closed();
    }
    ASSERT_OK(QM_scan_CB_register(nullptr, QM_SCAN_CB_LAYOUT, 0, nullptr, 0, nullptr));
    expect_next_scan_works();
}

// A failure in the middle of a run keeps the pages before it, closes everything and leaves the next scan working.
TEST_F(Pages, AFailureInTheRunKeepsTheEarlierPages) {
    struct run_failure {
        const char* what;
        failure rule;
        key lie;
        int32_t error;
    };
    const run_failure cases[] = {
        {"jam", {}, key::jam_page, QM_ERR_TW_TRANSFER},
        {"cancel", {}, key::cancel_page, QM_ERR_TW_TRANSFER_CANCELED},
        {"image information",
         {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, 0, 2, 1, TWRC_FAILURE, TWCC_BUMMER},
         key::pages,
         QM_ERR_TW_IMAGE_INFO},
        {"transfer",
         {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, 0, 2, 1, TWRC_FAILURE, TWCC_LOWMEMORY},
         key::pages,
         QM_ERR_TW_LOW_MEMORY},
    };
    for (const run_failure& test : cases) {
        scanner.reset();
        if (test.rule.group != 0) {
            scanner.fail(test.rule);
        } else {
            scanner.set(test.lie, 2);
        }
        end_record ended;
        ASSERT_OK(QM_scan_CB_register(reinterpret_cast<QM_function>(note_end), QM_SCAN_CB_END, 0, nullptr, 0, &ended));
        const temporary_folder target;
        const std::string name = target / "run.tif";
        EXPECT_NE(QM_scan_pages(nullptr, name.c_str(), QM_FORMAT_TIFF, 0), 0) << test.what;
        EXPECT_TRUE(has_error(test.error)) << test.what;
        EXPECT_TRUE(has_error(QM_ERR_TW_SCAN_PAGES)) << test.what;
        ASSERT_EQ(page_count(name), 1) << test.what;
        expect_page_file(name, 1, 1);
        EXPECT_EQ(ended.calls, 1) << test.what;
        EXPECT_EQ(ended.feeder, -1) << test.what;
        expect_closed();
    }
    expect_next_scan_works();
}

TEST_F(Pages, PatternsThatNameNoFileAreRefusedBeforeAnythingIsTouched) {
    // The name would be cut to one that exists; that file must stay as it is.
    const std::string too_long = folder / (std::string(300, 'k') + ".bmp");
    const std::string existing = too_long.substr(0, 259);
    write_file(existing, bytes_of("kept"));
    EXPECT_ERROR(QM_scan_pages(nullptr, too_long.c_str(), QM_FORMAT_BMP, 0), QM_ERR_FILE_NAME);
    EXPECT_EQ(read_file(existing), bytes_of("kept"));
    expect_closed();

    EXPECT_ERROR(QM_scan_pages(nullptr, "scan", QM_FORMAT_BMP, 0), QM_ERR_FILE_NAME);
    expect_closed();
    scanner.reset();
    EXPECT_ERROR(QM_scan_pages(nullptr, (folder / "x.abc").c_str(), 999, 0), QM_ERR_IMAGE_FORMAT);
    EXPECT_TRUE(scanner.calls().empty());

    // A folder whose numbered names would not fit the source's file name.
    const std::string deep = "C:\\" + std::string(247, 'd') + "\\";
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_MECHANISM, QM_SCAN_FILE));
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_FILE, reinterpret_cast<intptr_t>(deep.c_str())));
    EXPECT_NE(QM_scan_pages(nullptr, "ignored.bmp", QM_FORMAT_BMP, 0), 0);
    EXPECT_TRUE(has_error(QM_ERR_FILE_NAME));
    EXPECT_TRUE(scanner.calls(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET).empty());
    expect_closed();
}

// Counting on a name never reaches past the separator before it.
TEST_F(Pages, CountedNamesStayInTheirFolder) {
    namespace fs = std::filesystem;
    for (const char* pattern : {"d/9.bmp", "d\\.bmp", "d/.bmp"}) {
        const temporary_folder target;
        fs::create_directory(target / "d");
        scanner.reset();
        ASSERT_OK(QM_scan_pages(nullptr, (target / pattern).c_str(), QM_FORMAT_BMP, 0)) << pattern;
        EXPECT_EQ(target.names(), (std::vector<std::string>{"d"})) << pattern;
        size_t written = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(target / "d")) {
            written += entry.is_regular_file();
        }
        EXPECT_EQ(written, 3u) << pattern;
    }
}

TEST_F(Pages, TheCallersOwnLoopDrivesTheRun) {
    MSG nothing{};
    EXPECT_EQ(QM_scan_processTWmessage(&nothing, 0), 0);
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_EARLY_RETURN, 1));
    const window shown(60, 50);
    const window other(60, 50);
    SetWindowPos(other, nullptr, 200, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const pixel_grid untouched = other.shown();
    const std::string name = folder / "loop.tif";
    ASSERT_OK(QM_scan_pages(shown, name.c_str(), QM_FORMAT_TIFF, 0));
    EXPECT_EQ(scanner.state(), source_enabled);

    // A second run while this one is open is refused and changes nothing of it: names, format and window.
    EXPECT_ERROR(QM_scan_pages(other, (folder / "other.bmp").c_str(), QM_FORMAT_BMP, 0), QM_ERR_TW_MANAGER_OPEN);
    image none;
    EXPECT_ERROR(QM_scan_acquire(other, 0, none.out()), QM_ERR_TW_MANAGER_OPEN);
    EXPECT_EQ(scanner.state(), source_enabled);
    EXPECT_EQ(pump_until_closed(), 1);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"loop.tif"}));
    EXPECT_EQ(page_count(name), 3);
    expect_page_file(name, 3, 3);
    EXPECT_NE(shown.shown(), untouched);
    EXPECT_EQ(other.shown(), untouched);

    // The source's request to close is its own message as well, which the caller's loop must not dispatch.
    scanner.reset();
    scanner.set(key::first_event, static_cast<int64_t>(event::close_request));
    ASSERT_OK(QM_scan_pages(shown, (folder / "closed.tif").c_str(), QM_FORMAT_TIFF, 0));
    EXPECT_EQ(pump_until_closed(), 1);
    EXPECT_TRUE(has_error(QM_ERR_TW_SCAN_CANCELED));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"loop.tif"}));
}

TEST_F(Pages, TheQuitMessageEndsTheScanAndIsPostedAgain) {
    for (const bool pages : {false, true}) {
        scanner.reset();
        scanner.set(key::first_event, static_cast<int64_t>(event::quit));
        scanner.set(key::quit_code, 42);
        image scanned;
        const int32_t result = pages ? QM_scan_pages(nullptr, (folder / "q.bmp").c_str(), QM_FORMAT_BMP, 0)
                                     : QM_scan_acquire(nullptr, 0, scanned.out());
        EXPECT_ERROR(result, QM_ERR_TW_SCAN_CANCELED);
        EXPECT_EQ(static_cast<HQUIL>(scanned), nullptr);
        expect_closed();
        MSG quit{};
        ASSERT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << pages;
        EXPECT_EQ(quit.wParam, 42u);
    }
    EXPECT_TRUE(folder.names().empty());
    expect_next_scan_works();
}

TEST_F(Pages, ACloseRequestEndsTheScanWithoutAPage) {
    scanner.set(key::first_event, static_cast<int64_t>(event::close_request));
    image scanned;
    EXPECT_ERROR(QM_scan_acquire(nullptr, 1, scanned.out()), QM_ERR_TW_SCAN_CANCELED);
    EXPECT_EQ(static_cast<HQUIL>(scanned), nullptr);
    expect_closed();
    scanner.reset();
    scanner.set(key::first_event, static_cast<int64_t>(event::close_request));
    EXPECT_ERROR(QM_scan_pages(nullptr, (folder / "c.bmp").c_str(), QM_FORMAT_BMP, 1), QM_ERR_TW_SCAN_CANCELED);
    EXPECT_TRUE(folder.names().empty());
}

// With clearing off, errors can wait on the stack when the pages are ready. Whatever the scan makes of them, it must
// end and close the session by itself, without waiting for a source that will never ask to close, and keep them.
TEST_F(Pages, ErrorsPendingWhenTheTransferIsReadyCloseTheSession) {
    QPb_error_clear_on_set(0);
    QM_error_set("caller.c", 1, QM_ERR_FILE_NAME, 0, 0);
    image scanned;
    EXPECT_NE(QM_scan_acquire(nullptr, 0, scanned.out()), 0);
    EXPECT_EQ(errors().front(), QM_ERR_FILE_NAME);
    expect_closed();
    QPb_error_clear_on_set(1);
    QM_err_stack_clear();
    expect_next_scan_works();
}

TEST_F(Pages, ASingleScanTakesOnePageAndDropsTheRest) {
    image scanned;
    scanner.define({CAP_FEEDERENABLED, TWON_ONEVALUE, TWTY_BOOL, 0, 0, {}, 1, 1, 0});
    ASSERT_OK(QM_scan_acquire(nullptr, 1, scanned.out()));
    EXPECT_EQ(colors_of(scanned), page_colors(1, 24));
    EXPECT_EQ(values_set(CAP_XFERCOUNT), (std::vector<uint32_t>{1}));

    // A source that ignores the count still gives one image.
    scanner.reset();
    scanner.define({CAP_FEEDERENABLED, TWON_ONEVALUE, TWTY_BOOL, 0, 0, {}, 1, 1, 0});
    scanner.define({CAP_XFERCOUNT, TWON_ONEVALUE, TWTY_INT16, 0, 0, {}, 0xffff, 0xffff, 1});
    ASSERT_OK(QM_scan_acquire(nullptr, 1, scanned.out()));
    EXPECT_EQ(scanner.calls(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET).size(), 1u);
    EXPECT_EQ(scanner.calls(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET).size(), 1u);

    // A valid image in the out variable is deleted first, also when the scan then fails.
    scanner.reset();
    scanner.set(key::jam_page, 1);
    HQUIL old = scanned.release();
    EXPECT_NE(QM_scan_acquire(nullptr, 1, &old), 0);
    EXPECT_EQ(old, nullptr);
}

}  // namespace
}  // namespace qm::test
