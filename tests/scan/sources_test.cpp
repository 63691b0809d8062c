// Opening the manager, choosing a source and asking what is installed.
#include "scan/session.hpp"

namespace qm::test {
namespace {

using namespace scripted;

class Sources : public ScanSession {};

TEST_F(Sources, TheLibraryIntroducesItselfAndHandsTheManagerItsWindow) {
    // A real window gives a handle that can be recognised in both the opening and the closing
    // call.
    const HWND window =
        CreateWindowExA(0, "STATIC", "scan", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_PRODUCT_NAME,
                                  reinterpret_cast<intptr_t>("An application with a name longer than thirty-three")));
    // The initial "x" shows whether the library wrote the name at all.
    char name[QM_SCAN_NAME_SIZE] = "x";
    ASSERT_OK(QM_scan_get_default_DS(window, name));
    EXPECT_STREQ(name, "Scripted feeder");

    const call opening = scanner.calls(DG_CONTROL, DAT_PARENT, MSG_OPENDSM).at(0);
    EXPECT_EQ(opening.handle, reinterpret_cast<uintptr_t>(window));
    EXPECT_EQ(scanner.calls(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM).at(0).handle, reinterpret_cast<uintptr_t>(window));
    const TW_IDENTITY identity = scanner.application();
    // The first 33 characters of the name set above, which is what a TWAIN identity holds beside
    // the terminator.
    EXPECT_STREQ(identity.ProductName, "An application with a name longer");
    EXPECT_STREQ(identity.Manufacturer, "Velquist Co.");
    EXPECT_STREQ(identity.ProductFamily, "Velquist Imaging toolkits");
    EXPECT_EQ(identity.Version.MajorNum, 10);
    EXPECT_EQ(identity.Version.MinorNum, 1);
    EXPECT_EQ(identity.Version.Language, TWLG_USA);
    EXPECT_EQ(identity.Version.Country, TWCY_USA);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix
    // without fixing the text after it.
    EXPECT_EQ(std::string(identity.Version.Info).rfind("Version ", 0), 0u) << identity.Version.Info;
    EXPECT_EQ(identity.ProtocolMajor, 1);
    EXPECT_EQ(identity.ProtocolMinor, 7);
    EXPECT_EQ(identity.SupportedGroups, DG_CONTROL | DG_IMAGE);
    DestroyWindow(window);
}

TEST_F(Sources, EnumerationListsEverySourceOnce) {
    scanner.add_source("Third scanner");
    char name[QM_SCAN_NAME_SIZE] = "x";
    // Asking for the next source before the first one finds no list. The name is emptied as well,
    // so a caller does not read a stale one.
    EXPECT_ERROR(QM_scan_get_next_DS(nullptr, name), QM_ERR_TW_NO_SOURCE_LIST);
    EXPECT_STREQ(name, "");

    std::vector<std::string> names;
    ASSERT_OK(QM_scan_get_first_DS(nullptr, name));
    names.emplace_back(name);
    // With three sources, the first two calls give the remaining names and the third gives an
    // empty name. The end of the list is thus a success, not an error.
    for (int i = 0; i < 3; ++i) {
        ASSERT_OK(QM_scan_get_next_DS(nullptr, name));
        names.emplace_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Scripted feeder", "Scripted flatbed", "Third scanner", ""}));
    expect_closed();

    // An enumeration that does not end properly makes no list.
    scanner.fail({DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, 0, 2, 1, TWRC_FAILURE, TWCC_BUMMER});
    // The failure also empties the name, which still came from the listing above, and the manager
    // is closed even though the listing broke off.
    EXPECT_ERROR(QM_scan_get_first_DS(nullptr, name), QM_ERR_TW_SOURCE_ENUMERATION);
    EXPECT_EQ(error_record(QM_ERR_TW_SOURCE_ENUMERATION).second, 2);
    EXPECT_STREQ(name, "");
    expect_closed();
}

TEST_F(Sources, TheDriverVersionComesFromTheManagersFile) {
    // Starting at -1 shows an output that the library left unset.
    int32_t major = -1;
    int32_t minor = -1;
    ASSERT_OK(QM_scan_driver_info_get(&major, &minor));
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 9);
}

TEST_F(Sources, APreferredSourceIsFoundByItsExactName) {
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_PREFERRED_SOURCE, reinterpret_cast<intptr_t>("Scripted flatbed")));
    image scanned;
    ASSERT_OK(QM_scan_acquire(nullptr, 0, scanned.out()));
    EXPECT_STREQ(scanner.calls(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS).at(0).text, "Scripted flatbed");
    expect_closed();

    // A name that no source has fails, and without it the default source is used again.
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_PREFERRED_SOURCE, reinterpret_cast<intptr_t>("scripted flatbed")));
    // Only the case of the first letter differs from the installed name, so this proves that the
    // comparison is exact.
    EXPECT_NE(QM_scan_acquire(nullptr, 0, scanned.out()), 0);
    EXPECT_EQ(error_record(QM_ERR_TW_SOURCE_NOT_FOUND).second, 2);
    EXPECT_EQ(static_cast<HQUIL>(scanned), nullptr);
    expect_closed();
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_PREFERRED_SOURCE, reinterpret_cast<intptr_t>("")));
    ASSERT_OK(QM_scan_acquire(nullptr, 0, scanned.out()));
    // The log still holds the first scan's opening because nothing was reset, hence the last entry
    // and not the first.
    EXPECT_STREQ(scanner.calls(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS).back().text, "Scripted feeder");
}

TEST_F(Sources, TheDialogsChoiceIsOpenedNextAndACancelledDialogChangesNothing) {
    // Answers count from 0 in the order of the sources, so 1 picks the flatbed, which is not the
    // default at the start.
    scanner.set(key::select_answer, 1);
    ASSERT_OK(QM_scan_source_select(nullptr));
    expect_closed();
    image scanned;
    ASSERT_OK(QM_scan_acquire(nullptr, 0, scanned.out()));
    EXPECT_STREQ(scanner.calls(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS).back().text, "Scripted flatbed");
    // The choice was opened directly, without asking the manager for its default.
    EXPECT_TRUE(scanner.calls(DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT).empty());
    // Closing forgot the choice; the manager made it its default, which the empty name opens.
    ASSERT_OK(QM_scan_acquire(nullptr, 0, scanned.out()));
    EXPECT_STREQ(scanner.calls(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS).back().text, "Scripted flatbed");

    // The two negative answers separate a user who cancels from a dialog that fails; the library
    // reports them with different errors.
    scanner.set(key::select_answer, -1);
    EXPECT_ERROR(QM_scan_source_select(nullptr), QM_ERR_TW_SELECTION_CANCELED);
    expect_closed();
    scanner.set(key::select_answer, -2);
    EXPECT_ERROR(QM_scan_source_select(nullptr), QM_ERR_TW_SOURCE_LOAD);
    expect_closed();
}

// Whatever the manager answers to the default source other than success, the scan fails with a record that says so.
TEST_F(Sources, EveryRefusalOfTheDefaultSourceIsReported) {
    // Return codes that can mean something harmless in other TWAIN calls, such as TWRC_ENDOFLIST,
    // count as a refusal here too.
    for (const uint16_t refusal : {TWRC_FAILURE, TWRC_CANCEL, TWRC_CHECKSTATUS, TWRC_ENDOFLIST}) {
        scanner.fail({DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, 0, 1, 1, refusal, TWCC_NODS});
        image scanned;
        EXPECT_NE(QM_scan_acquire(nullptr, 0, scanned.out()), 0) << refusal;
        EXPECT_TRUE(has_error(QM_ERR_TW_DEFAULT_SOURCE_OPEN)) << refusal;
        EXPECT_EQ(static_cast<HQUIL>(scanned), nullptr);
        // The scan must stop at the refusal and not try to open a source it was not given.
        EXPECT_TRUE(scanner.calls(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS).empty()) << refusal;
        expect_closed();
        // Clears the fault and the log, so that the next refusal is judged alone.
        scanner.reset();
    }
    expect_next_scan_works();
}

TEST_F(Sources, SessionStepsThatFailCloseWhatTheyOpened) {
    struct step_failure {
        uint32_t group;
        uint16_t data, message;
        int32_t error;
    };
    // In the order in which a scan reaches the steps: manager, source, enabling, events, image
    // information. The later the failure, the more has to be undone, and expect_closed demands the
    // same end state for each.
    const step_failure cases[] = {
        {DG_CONTROL, DAT_PARENT, MSG_OPENDSM, QM_ERR_TW_MANAGER_OPEN},
        {DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, QM_ERR_TW_SOURCE_LOAD},
        {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, QM_ERR_TW_SOURCE_START},
        {DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, QM_ERR_TW_MESSAGE},
        {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, QM_ERR_TW_IMAGE_INFO},
    };
    for (const step_failure& test : cases) {
        scanner.fail({test.group, test.data, test.message, 0, 1, 1, TWRC_FAILURE, TWCC_BUMMER});
        image scanned;
        EXPECT_NE(QM_scan_acquire(nullptr, 0, scanned.out()), 0);
        EXPECT_TRUE(has_error(test.error)) << test.error;
        EXPECT_EQ(static_cast<HQUIL>(scanned), nullptr);
        expect_closed();
        scanner.reset();
    }
    expect_next_scan_works();
}

// A source or manager that will not close is let go all the same, with the page already in hand: a session left
// half open would refuse every later scan.
TEST_F(Sources, ARefusedCloseStillEndsTheSession) {
    struct close_refusal {
        uint16_t data, message;
        int32_t error;  // reported with second value 2, or 0 when the refusal is only read
    };
    // A refused MSG_DISABLEDS has no error to look for; the other two leave a record of their own.
    const close_refusal cases[] = {
        {DAT_USERINTERFACE, MSG_DISABLEDS, 0},
        {DAT_IDENTITY, MSG_CLOSEDS, QM_ERR_TW_SOURCE_CLOSE},
        {DAT_PARENT, MSG_CLOSEDSM, QM_ERR_TW_MANAGER_CLOSE},
    };
    for (const close_refusal& test : cases) {
        scanner.reset();
        scanner.fail({DG_CONTROL, test.data, test.message, 0, 1, 1, TWRC_FAILURE, TWCC_BUMMER});
        image scanned;
        // The return value is left unchecked on purpose of the cases: what has to hold is that the
        // page arrives and that the session ends.
        QM_scan_acquire(nullptr, 0, scanned.out());
        EXPECT_EQ(colors_of(scanned), page_colors(1, 1)) << test.message;
        if (test.error != 0) {
            EXPECT_EQ(error_record(test.error).second, 2) << test.message;
        }
        // Shows that the library's own state was let go too, since a fresh scan has to open the
        // manager and the source again.
        expect_next_scan_works();
    }
}

}  // namespace
}  // namespace qm::test
