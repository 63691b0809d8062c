#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "quillmark/quillmark.h"
#include "support/checks.hpp"
#include "support/desktop.hpp"
#include "support/images.hpp"

namespace qm::test {
namespace {

// The window's menu commands.
enum : WORD {
    show_red = 101,
    save_to_file = 102,
    show_green = 103,
    show_blue = 105,
    show_intensity = 106,
    save_to_clipboard = 107
};

struct histogram_window {
    HWND handle = nullptr;

    histogram_window(HQUIL image, int32_t width = 300, int32_t height = 200) {
        EXPECT_OK(QM_GUI_histogram_window_create(image, 0, nullptr, "histogram", 30, 30, width, height, &handle));
        desktop::pump();
    }
    ~histogram_window() {
        DestroyWindow(handle);
        desktop::pump();
    }
    operator HWND() const { return handle; }

    void command(WORD id) const {
        SendMessageA(handle, WM_COMMAND, id, 0);
        desktop::pump();
    }
};

std::string clipboard_text(HWND owner) {
    std::string text;
    if (!OpenClipboard(owner)) return "(not open)";
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

/// What the window must write: the counts of QM_IP_histo_tabulate, a line each.
std::string expected_text(HQUIL image, uint32_t entries, uint32_t channel) {
    std::array<uint32_t, 256> counts{};
    EXPECT_OK(QM_IP_histo_tabulate(image, counts.data(), entries, nullptr, 1, channel));
    std::string text;
    for (uint32_t i = 0; i < entries; ++i) text += std::to_string(counts[i]) + "\n";
    return text;
}

TEST(HistogramWindow, CopiesTheCountsOfTheChosenChannelToTheClipboard) {
    const image photo = noise_image(40, 30, 24, 7);
    const histogram_window window(photo);
    ASSERT_TRUE(IsWindowVisible(window));

    struct row {
        WORD command;
        uint32_t channel;
    };
    for (const row& r : {row{save_to_clipboard, QM_CHANNEL_INTENSITY}, row{show_red, QM_CHANNEL_RED},
                         row{show_green, QM_CHANNEL_GREEN}, row{show_blue, QM_CHANNEL_BLUE},
                         row{show_intensity, QM_CHANNEL_INTENSITY}}) {
        window.command(r.command);
        window.command(save_to_clipboard);
        EXPECT_EQ(clipboard_text(window), expected_text(photo, 256, r.channel)) << r.channel;
    }
    OpenClipboard(window);
    EXPECT_EQ(GetClipboardOwner(), window.handle);
    EXPECT_EQ(GlobalSize(GetClipboardData(CF_TEXT)), 256u * 20);
    CloseClipboard();
}

// The system's file dialog starts a thread of its own, and the emulator that runs the 32-bit tests stalls programs
// with threads.
#if UINTPTR_MAX > UINT32_MAX
TEST(HistogramWindow, SavesTheCountsToTheFileChosenInTheDialog) {
    const image gray = make_image(16, 16, 8, [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * y); });
    const histogram_window window(gray);
    const std::string name = (std::filesystem::temp_directory_path() / "histogram counts.dat").string();
    std::remove(name.c_str());

    // The dialog makes the file's folder the current one.
    const std::filesystem::path folder = std::filesystem::current_path();
    desktop::modal_driver driver([&](HWND dialog) {
        for (const int field : {0x47C, 0x480}) SetDlgItemTextA(dialog, field, name.c_str());
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    window.command(save_to_file);
    EXPECT_TRUE(driver.has_acted());
    EXPECT_FALSE(driver.timed_out());

    std::ifstream file(name, std::ios::binary);
    std::stringstream saved;
    saved << file.rdbuf();
    const std::string text = saved.str();
    EXPECT_EQ(text, expected_text(gray, 256, QM_CHANNEL_INTENSITY));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 256);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    file.close();
    std::remove(name.c_str());

    // A cancelled dialog writes nothing and reports nothing.
    desktop::modal_driver cancelling([](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
    window.command(save_to_file);
    EXPECT_TRUE(cancelling.has_acted());
    EXPECT_EQ(errors(), codes{});
    EXPECT_FALSE(std::filesystem::exists(name));
    std::filesystem::current_path(folder);
}
#endif

UINT menu_state(HWND window, WORD item) {
    SendMessageA(window, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(window)), 0);
    return GetMenuState(GetMenu(window), item, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED);
}

TEST(HistogramWindow, AnIndexedImageIsCountedByIntensityWithTheColourItemsGreyed) {
    const image photo = noise_image(20, 20, 24, 3);
    const image indexed = noise_image(20, 20, 4, 5);
    set_palette(indexed, {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0x808000, 0x008080, 0x800080, 0xFFFF00, 0x00FFFF,
                          0xFF00FF, 0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x0F1F2F});
    const histogram_window window(photo, 340);
    window.command(show_green);
    EXPECT_EQ(menu_state(window, show_green), UINT{MF_CHECKED});
    EXPECT_EQ(menu_state(window, show_red), 0u);

    EXPECT_OK(QM_GUI_histogram_update(indexed, 0, window));
    EXPECT_EQ(menu_state(window, show_intensity), UINT{MF_CHECKED});
    for (const WORD item : {show_red, show_green, show_blue}) EXPECT_EQ(menu_state(window, item), UINT{MF_GRAYED});
    window.command(save_to_clipboard);
    EXPECT_EQ(clipboard_text(window), expected_text(indexed, 16, QM_CHANNEL_INTENSITY));
    // The strip shows the colours of the palette, whatever the screen: the last columns are entry 15's.
    desktop::pump_for(std::chrono::milliseconds(50));
    const desktop::capture_result shot = desktop::capture(window);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(shot.at(client.right - 17, client.bottom - 10), 0x0F1F2Fu);
    EXPECT_EQ(shot.at(17, client.bottom - 10), 0xFF0000u);

    // Green again on the true-colour image, and the items come back.
    EXPECT_OK(QM_GUI_histogram_update(photo, 0, window));
    EXPECT_EQ(menu_state(window, show_red), 0u);
}

TEST(HistogramWindow, UpdateAnswersMinusOneForAnyOtherWindow) {
    const image photo = noise_image(8, 8, 24);
    const histogram_window window(photo);
    HWND palette = nullptr;
    ASSERT_OK(QM_GUI_palette_window_create(photo, 0, nullptr, "palette", 0, 0, 100, 100, &palette));
    const desktop::app_window plain(50, 50);

    EXPECT_EQ(QM_GUI_histogram_update(photo, 0, palette), -1);
    EXPECT_EQ(QM_GUI_histogram_update(photo, 0, plain), -1);
    EXPECT_EQ(QM_GUI_histogram_update(photo, 0, reinterpret_cast<HWND>(0x1234)), -1);
    EXPECT_EQ(QM_GUI_histogram_update(nullptr, 0, window), 0);
    EXPECT_EQ(errors(), codes{});

    HWND made = reinterpret_cast<HWND>(1);
    EXPECT_EQ(QM_GUI_histogram_window_create(nullptr, 0, nullptr, "", 0, 0, 50, 50, &made), 0);
    EXPECT_EQ(made, reinterpret_cast<HWND>(1)) << "an invalid image leaves everything alone";
    DestroyWindow(palette);
}

TEST(HistogramWindow, BarsStandOnTheChannelsColourStrip) {
    // A quarter of the pixels are pure red, the rest have a red of 64: two bars, the tall one at full height.
    const image photo = make_image(16, 16, 24, [](int32_t x, int32_t) { return x < 4 ? 0xFF0000U : 0x400000U; });
    const histogram_window window(photo, 340, 200);
    window.command(show_red);
    desktop::pump_for(std::chrono::milliseconds(50));
    const desktop::capture_result shot = desktop::capture(window);
    shot.save("histogram_window");

    RECT client{};
    GetClientRect(window, &client);
    const int32_t margin = 15, baseline = client.bottom - 18, full = client.bottom - 30;
    const int32_t columns = client.right - 2 * margin;
    ASSERT_GE(columns, 256);
    // Column k shows entry trunc(k × 256 / columns); take the first column of each entry.
    const auto x_of = [&](int32_t entry) {
        int32_t k = 0;
        while (static_cast<int32_t>(k * (256.0 / columns)) < entry) ++k;
        return margin + 1 + k;
    };
    const int32_t tall = x_of(64), short_bar = x_of(255), empty = x_of(128);

    EXPECT_EQ(shot.at(tall, baseline - full + 1), 0x000000u);
    EXPECT_EQ(shot.at(tall, baseline - 1), 0x000000u);
    EXPECT_EQ(shot.at(short_bar, baseline - full / 3 + 2), 0x000000u);
    EXPECT_EQ(shot.at(short_bar, baseline - full / 3 - 2), 0xC0C0C0u);
    EXPECT_EQ(shot.at(empty, baseline - 1), 0xC0C0C0u);
    // The strip is a ramp of red, whatever the bars, twelve rows high.
    for (const int32_t entry : {0, 64, 128, 255}) {
        EXPECT_EQ(shot.at(x_of(entry), baseline + 6), static_cast<uint32_t>(entry) << 16) << entry;
    }
    EXPECT_EQ(shot.at(short_bar, baseline + 1), 0xFF0000u);
    EXPECT_EQ(shot.at(short_bar, baseline + 12), 0xFF0000u);
    EXPECT_EQ(shot.at(short_bar, baseline + 13), 0xC0C0C0u);
    // The axes are white.
    EXPECT_EQ(shot.at(margin, baseline - 20), 0xFFFFFFu);
    EXPECT_EQ(shot.at(margin + 40, baseline), 0xFFFFFFu);

    // Zoomed all the way, every bar that has a count reaches the top.
    SendMessageA(window, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(GetScrollPos(window, SB_VERT), 60);
    desktop::pump_for(std::chrono::milliseconds(50));
    const desktop::capture_result zoomed = desktop::capture(window);
    EXPECT_EQ(zoomed.at(short_bar, 0), 0x000000u);
    EXPECT_EQ(zoomed.at(empty, baseline - 1), 0xC0C0C0u);
}

TEST(HistogramWindow, LeavesNothingBehind) {
    const image photo = noise_image(30, 30, 24);
    const image indexed = noise_image(30, 30, 8);
    histogram_window{photo}.command(show_red);
    const int32_t objects = desktop::gdi_object_count();
    for (int32_t i = 0; i < 20; ++i) {
        const histogram_window window(i % 2 ? photo : indexed);
        window.command(show_blue);
        EXPECT_OK(QM_GUI_histogram_update(indexed, 0, window));
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    EXPECT_EQ(desktop::gdi_object_count(), objects);
}

}  // namespace
}  // namespace qm::test
