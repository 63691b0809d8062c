// The scripted source manager itself, spoken to as an application would. The scanning tests trust what it records and
// enforces, so these check that it keeps the protocol's states, answers in the standard's layouts and does what its
// script says.
#include <gtest/gtest.h>

#include <cstring>

#include "support/checks.hpp"
#include "support/files.hpp"
#include "support/scripted_scanner.hpp"

namespace qm::test {
namespace {

using namespace scripted;

class ScriptedManager : public testing::Test {
protected:
    uint16_t to_manager(uint32_t group, uint16_t data, uint16_t message, void* argument) {
        return scanner.entry()(&application, nullptr, group, data, message, argument);
    }
    uint16_t to_source(uint32_t group, uint16_t data, uint16_t message, void* argument) {
        return scanner.entry()(&application, &source, group, data, message, argument);
    }
    uint16_t condition() {
        TW_STATUS status{};
        to_manager(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }

    void open_manager() {
        std::strcpy(application.ProductName, "Protocol check");
        ASSERT_EQ(to_manager(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window), TWRC_SUCCESS);
        ASSERT_NE(application.Id, 0u);
    }
    void open_source(const char* name = "") {
        open_manager();
        source = {};
        std::strcpy(source.ProductName, name);
        ASSERT_EQ(to_manager(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
    }
    void set_one(uint16_t cap, uint16_t item_type, uint32_t value, uint16_t expected = TWRC_SUCCESS) {
        HGLOBAL container = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
        *static_cast<TW_ONEVALUE*>(GlobalLock(container)) = {item_type, value};
        GlobalUnlock(container);
        TW_CAPABILITY request{cap, TWON_ONEVALUE, container};
        EXPECT_EQ(to_source(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &request), expected) << cap;
        GlobalFree(container);
    }
    void enable(bool show = false) {
        TW_USERINTERFACE ui{show, false, window};
        ASSERT_EQ(to_source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    }
    /// Hands the next message of the thread to the source, as an application's loop does, and gives its answer.
    uint16_t next_event() {
        MSG message{};
        if (GetMessageA(&message, nullptr, 0, 0) == 0) return MSG_NULL;
        TW_EVENT event{&message, MSG_NULL};
        return to_source(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT ? event.TWMessage : MSG_NULL;
    }
    void close_all() {
        TW_USERINTERFACE ui{};
        TW_PENDINGXFERS pending{};
        if (scanner.state() == transferring) to_source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        if (scanner.state() == transfer_ready) to_source(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
        if (scanner.state() == source_enabled) to_source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        if (scanner.state() == source_open) to_manager(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source);
        if (scanner.state() == manager_open) to_manager(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window);
        EXPECT_EQ(scanner.state(), manager_loaded);
    }
    void TearDown() override {
        close_all();
        MSG ignored;
        while (PeekMessageA(&ignored, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    scripted_scanner scanner;
    TW_IDENTITY application{};
    TW_IDENTITY source{};
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10203));
};

/// The bitmap of a native transfer, compared with the page's pattern.
void expect_page_bitmap(HGLOBAL block, int32_t page, int32_t width, int32_t height) {
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(block));
    ASSERT_EQ(header->biWidth, width);
    ASSERT_EQ(header->biHeight, height);
    ASSERT_EQ(header->biBitCount, 24);
    const auto* rows = reinterpret_cast<const uint8_t*>(header + 1);
    const int32_t stride = (width * 3 + 3) / 4 * 4;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* pixel = rows + static_cast<size_t>(height - 1 - y) * stride + x * 3;
            ASSERT_EQ(uint32_t{pixel[2]} << 16 | uint32_t{pixel[1]} << 8 | pixel[0], page_pixel(page, 24, x, y));
        }
    }
    GlobalUnlock(block);
}

TEST_F(ScriptedManager, IsExportOneAndCarriesAVersion) {
    const HMODULE module = GetModuleHandleA(scripted_manager_path().c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GetProcAddress(module, "DSM_Entry")),
              reinterpret_cast<uintptr_t>(scanner.entry()));

    const std::string path = scripted_manager_path();
    DWORD ignored = 0;
    std::vector<char> block(GetFileVersionInfoSizeA(path.c_str(), &ignored));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
    char* text = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\FileVersion", reinterpret_cast<void**>(&text),
                               &length));
    EXPECT_STREQ(text, "1.9.2.0");
}

TEST_F(ScriptedManager, ANativeSessionWalksTheSevenStatesAndIsRecorded) {
    EXPECT_EQ(scanner.state(), manager_loaded);
    open_source("Scripted flatbed");
    EXPECT_STREQ(source.ProductName, "Scripted flatbed");
    EXPECT_EQ(scanner.state(), source_open);
    enable(true);
    EXPECT_EQ(scanner.state(), source_enabled);
    EXPECT_EQ(next_event(), MSG_XFERREADY);
    EXPECT_EQ(scanner.state(), transfer_ready);

    TW_IMAGEINFO info{};
    ASSERT_EQ(to_source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(info.ImageWidth, 40);
    EXPECT_EQ(info.ImageLength, 30);
    EXPECT_EQ(info.BitsPerPixel, 24);
    EXPECT_EQ(info.XResolution.Whole, 200);
    TW_HANDLE bitmap = nullptr;
    ASSERT_EQ(to_source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_XFERDONE);
    EXPECT_EQ(scanner.state(), transferring);
    expect_page_bitmap(bitmap, 1, 40, 30);
    GlobalFree(bitmap);

    // The flatbed gives one page however many sheets lie in the feeder.
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(to_source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 0);
    EXPECT_EQ(scanner.state(), source_enabled);
    close_all();

    const std::vector<call> calls = scanner.calls();
    ASSERT_EQ(calls.size(), 10u);
    const call& opening = calls[0];
    EXPECT_EQ(opening.message, MSG_OPENDSM);
    EXPECT_EQ(opening.handle, reinterpret_cast<uintptr_t>(window));
    EXPECT_STREQ(opening.text, "Protocol check");
    EXPECT_EQ(calls[2].message, MSG_ENABLEDS);
    EXPECT_EQ(calls[2].value, 1u);
    EXPECT_EQ(calls[2].to_source, 1);
    for (size_t i = 1; i < calls.size(); ++i) EXPECT_EQ(calls[i].state_before, calls[i - 1].state_after) << i;
    EXPECT_STREQ(scanner.application().ProductName, "Protocol check");
}

TEST_F(ScriptedManager, CallsOutOfStateFailWithASequenceErrorAndChangeNothing) {
    struct out_of_state {
        int32_t state;
        uint32_t group;
        uint16_t data, message;
    };
    const out_of_state cases[] = {
        {manager_loaded, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS},
        {manager_loaded, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM},
        {manager_open, DG_CONTROL, DAT_PARENT, MSG_OPENDSM},
        {source_open, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM},
        {source_open, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS},
        {source_open, DG_IMAGE, DAT_IMAGEINFO, MSG_GET},
        {source_enabled, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS},
        {source_enabled, DG_CONTROL, DAT_CAPABILITY, MSG_SET},
        {source_enabled, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET},
        {source_enabled, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER},
        {transfer_ready, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS},
        {transfer_ready, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET},
    };
    for (const out_of_state& test : cases) {
        if (test.state == manager_open) open_manager();
        if (test.state >= source_open) open_source();
        if (test.state >= source_enabled) enable();
        if (test.state >= transfer_ready) {
            ASSERT_EQ(next_event(), MSG_XFERREADY);
        }
        ASSERT_EQ(scanner.state(), test.state);

        // Every argument is a block big enough for any record, so that only the state can make the call fail.
        alignas(8) uint8_t argument[1100] = {};
        TW_IDENTITY* destination = (test.data == DAT_IDENTITY || test.data == DAT_PARENT) ? nullptr : &source;
        EXPECT_EQ(scanner.entry()(&application, destination, test.group, test.data, test.message, argument),
                  TWRC_FAILURE)
            << test.data << "/" << test.message << " in state " << test.state;
        EXPECT_EQ(condition(), TWCC_SEQERROR);
        EXPECT_EQ(scanner.state(), test.state);
        close_all();
    }
}

TEST_F(ScriptedManager, AnswersCapabilitiesInEveryContainer) {
    open_source();
    struct expected_answer {
        uint16_t cap, container, item_type;
        uint32_t count;
    };
    for (const expected_answer& test : {expected_answer{ICAP_XRESOLUTION, TWON_ENUMERATION, TWTY_FIX32, 7},
                                        expected_answer{ICAP_BRIGHTNESS, TWON_RANGE, TWTY_FIX32, 3},
                                        expected_answer{CAP_SUPPORTEDCAPS, TWON_ARRAY, TWTY_UINT16, 25},
                                        expected_answer{CAP_FEEDERENABLED, TWON_ONEVALUE, TWTY_BOOL, 1}}) {
        TW_CAPABILITY request{test.cap, TWON_DONTCARE16, nullptr};
        ASSERT_EQ(to_source(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &request), TWRC_SUCCESS) << test.cap;
        ASSERT_EQ(request.ConType, test.container);
        const auto* memory = static_cast<const uint8_t*>(GlobalLock(request.hContainer));
        uint16_t item_type = 0;
        std::memcpy(&item_type, memory, 2);
        EXPECT_EQ(item_type, test.item_type);
        if (test.container == TWON_ENUMERATION) {
            const auto* list = reinterpret_cast<const TW_ENUMERATION*>(memory);
            EXPECT_EQ(list->NumItems, test.count);
            EXPECT_EQ(list->CurrentIndex, 3u);
            TW_FIX32 fourth{};
            std::memcpy(&fourth, memory + offsetof(TW_ENUMERATION, ItemList) + 3 * 4, 4);
            EXPECT_EQ(fix32_value(fourth), 200.0);
        } else if (test.container == TWON_RANGE) {
            const auto* range = reinterpret_cast<const TW_RANGE*>(memory);
            EXPECT_EQ(fix32_value(fix32_of_bits(range->MinValue)), -1000.0);
            EXPECT_EQ(fix32_value(fix32_of_bits(range->StepSize)), 1.0);
        } else if (test.container == TWON_ARRAY) {
            EXPECT_EQ(reinterpret_cast<const TW_ARRAY*>(memory)->NumItems, test.count);
        }
        GlobalUnlock(request.hContainer);
        GlobalFree(request.hContainer);
    }

    // A value that the source holds is taken, one that it does not is refused and changes nothing.
    set_one(ICAP_XRESOLUTION, TWTY_FIX32, fix32_bits(300));
    set_one(ICAP_XRESOLUTION, TWTY_FIX32, fix32_bits(301), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_BADVALUE);
    EXPECT_EQ(scanner.current(ICAP_XRESOLUTION), fix32_bits(300));
    set_one(CAP_FEEDERLOADED, TWTY_BOOL, 0, TWRC_FAILURE);
    set_one(ICAP_BRIGHTNESS, TWTY_UINT16, 5, TWRC_FAILURE);

    // MSG_GETCURRENT answers in the container that the script names; unknown capabilities are refused.
    capability units = scanner.capability(ICAP_UNITS);
    units.current_container = TWON_ENUMERATION;
    scanner.define(units);
    TW_CAPABILITY current{ICAP_UNITS, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(to_source(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &current), TWRC_SUCCESS);
    EXPECT_EQ(current.ConType, TWON_ENUMERATION);
    GlobalFree(current.hContainer);
    TW_CAPABILITY unknown{0x1234, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(to_source(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &unknown), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_BADCAP);
}

TEST_F(ScriptedManager, FeederPagesFollowTheTransferCountAndEndTransfersCountDown) {
    scanner.set(key::pages, 5);
    open_source();
    set_one(CAP_FEEDERENABLED, TWTY_BOOL, 1);
    set_one(CAP_XFERCOUNT, TWTY_INT16, 3);
    enable();
    ASSERT_EQ(next_event(), MSG_XFERREADY);
    for (const uint16_t left : {2, 1, 0}) {
        TW_HANDLE bitmap = nullptr;
        ASSERT_EQ(to_source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_XFERDONE);
        expect_page_bitmap(bitmap, 3 - left, 40, 30);
        GlobalFree(bitmap);
        TW_PENDINGXFERS pending{};
        to_source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        EXPECT_EQ(pending.Count, left);
    }
    EXPECT_EQ(scanner.state(), source_enabled);
    EXPECT_EQ(scanner.calls(DG_CONTROL, DAT_CAPABILITY, MSG_SET).at(1).value, 3u);
}

TEST_F(ScriptedManager, MemoryStripsFitTheBufferAndCompressedDataPassesThrough) {
    scanner.set(key::min_buffer, 4096);
    open_source();
    set_one(ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY);
    set_one(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY);
    enable();
    ASSERT_EQ(next_event(), MSG_XFERREADY);
    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(to_source(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(setup.MinBufSize, 4096u);
    EXPECT_EQ(setup.MaxBufSize, TWON_DONTCARE32);

    // A buffer shorter than a row is refused; one of 12 rows gives strips of 12, 12 and 6 rows.
    std::vector<uint8_t> buffer(12 * 40);
    TW_IMAGEMEMXFER strip{};
    strip.Memory = {TWMF_APPOWNS | TWMF_POINTER, 39, buffer.data()};
    EXPECT_EQ(to_source(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip), TWRC_FAILURE);
    std::vector<uint32_t> rows;
    uint16_t result = TWRC_SUCCESS;
    while (result == TWRC_SUCCESS) {
        strip.Memory.Length = static_cast<uint32_t>(buffer.size());
        result = to_source(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
        rows.push_back(strip.Rows);
        EXPECT_EQ(buffer[40 + 7], page_pixel(1, 8, 7, strip.YOffset + 1));
    }
    EXPECT_EQ(result, TWRC_XFERDONE);
    EXPECT_EQ(rows, (std::vector<uint32_t>{12, 12, 6}));
    TW_PENDINGXFERS pending{};
    to_source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    close_all();

    const byte_vector coded{1, 2, 3, 4, 5, 6, 7};
    scanner.page_data(-1, coded);
    open_source();
    set_one(ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY);
    set_one(ICAP_COMPRESSION, TWTY_UINT16, TWCP_GROUP4);
    enable();
    ASSERT_EQ(next_event(), MSG_XFERREADY);
    byte_vector received;
    do {
        strip.Memory.Length = 4;
        result = to_source(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
        EXPECT_EQ(strip.Compression, TWCP_GROUP4);
        received.insert(received.end(), buffer.begin(), buffer.begin() + strip.BytesWritten);
    } while (result == TWRC_SUCCESS);
    EXPECT_EQ(result, TWRC_XFERDONE);
    EXPECT_EQ(received, coded);
}

TEST_F(ScriptedManager, FileTransfersWriteTheNamedFileInTheGivenFormat) {
    const temporary_folder folder;
    for (const uint16_t format : {TWFF_BMP, TWFF_TIFF}) {
        open_source();
        set_one(ICAP_XFERMECH, TWTY_UINT16, TWSX_FILE);
        set_one(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW);
        enable();
        ASSERT_EQ(next_event(), MSG_XFERREADY);
        TW_SETUPFILEXFER setup{};
        const std::string name = folder / (format == TWFF_BMP ? "page.bmp" : "page.tif");
        std::strcpy(setup.FileName, name.c_str());
        setup.Format = format;
        ASSERT_EQ(to_source(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
        ASSERT_EQ(to_source(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
        close_all();

        image loaded;
        ASSERT_OK(QM_load_file(name.c_str(), loaded.out()));
        const pixel_grid colors = colors_of(loaded);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x)
                ASSERT_EQ(colors.at(x, y), page_pixel(1, 1, x, y) != 0 ? 0xffffffu : 0u)
                    << name << " " << x << "," << y;
    }
}

TEST_F(ScriptedManager, ScriptedFailuresJamsAndEventsHappenWhereTheScriptSays) {
    // The second MSG_OPENDS fails with the given condition, which the status then reports.
    scanner.fail({DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, 0, 2, 1, TWRC_FAILURE, TWCC_MAXCONNECTIONS});
    open_source();
    close_all();
    open_manager();
    EXPECT_EQ(to_manager(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_MAXCONNECTIONS);
    EXPECT_EQ(condition(), TWCC_SUCCESS);
    EXPECT_EQ(scanner.state(), manager_open);
    close_all();

    scanner.set(key::jam_page, 1);
    open_source();
    enable();
    ASSERT_EQ(next_event(), MSG_XFERREADY);
    TW_HANDLE bitmap = nullptr;
    EXPECT_EQ(to_source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_PAPERJAM);
    EXPECT_EQ(scanner.state(), transfer_ready);
    close_all();

    scanner.set(key::first_event, static_cast<int64_t>(event::close_request));
    open_source();
    enable();
    EXPECT_EQ(next_event(), MSG_CLOSEDSREQ);
    close_all();

    scanner.set(key::first_event, static_cast<int64_t>(event::silence));
    scanner.set(key::watchdog_ms, 20);
    open_source();
    enable();
    EXPECT_EQ(next_event(), MSG_CLOSEDSREQ);
    EXPECT_EQ(scanner.calls(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT).back().extra, 1u);
    close_all();

    scanner.set(key::first_event, static_cast<int64_t>(event::quit));
    open_source();
    enable();
    MSG message{};
    EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.wParam, 7u);
}

TEST_F(ScriptedManager, SourcesAreChosenByNameByDefaultOrByTheDialog) {
    scanner.add_source("Third scanner");
    scanner.set(key::default_source, 2);
    scanner.set(key::select_answer, 1);
    open_manager();
    std::vector<std::string> names;
    TW_IDENTITY listed{};
    for (uint16_t message = MSG_GETFIRST; to_manager(DG_CONTROL, DAT_IDENTITY, message, &listed) == TWRC_SUCCESS;
         message = MSG_GETNEXT)
        names.emplace_back(listed.ProductName);
    EXPECT_EQ(names, (std::vector<std::string>{"Scripted feeder", "Scripted flatbed", "Third scanner"}));
    EXPECT_EQ(scanner.calls().back().result, TWRC_ENDOFLIST);
    ASSERT_EQ(to_manager(DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &listed), TWRC_SUCCESS);
    EXPECT_STREQ(listed.ProductName, "Third scanner");
    ASSERT_EQ(to_manager(DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &listed), TWRC_SUCCESS);
    EXPECT_STREQ(listed.ProductName, "Scripted flatbed");
    scanner.set(key::select_answer, -1);
    EXPECT_EQ(to_manager(DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &listed), TWRC_CANCEL);
    // The choice became the default; the cancelled dialog changed nothing.
    ASSERT_EQ(to_manager(DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &listed), TWRC_SUCCESS);
    EXPECT_STREQ(listed.ProductName, "Scripted flatbed");
    scanner.set(key::default_source, 2);

    TW_IDENTITY missing{};
    std::strcpy(missing.ProductName, "Nobody");
    EXPECT_EQ(to_manager(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &missing), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_NODS);
    source = {};
    ASSERT_EQ(to_manager(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
    EXPECT_STREQ(source.ProductName, "Third scanner");

    // A call to a source that is not the open one goes nowhere.
    TW_IDENTITY other = source;
    ++other.Id;
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(scanner.entry()(&application, &other, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_BADDEST);
}

}  // namespace
}  // namespace qm::test
