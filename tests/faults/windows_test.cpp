// The ready-made windows meet each refused allocation, thrown container and stop in turn: while they are made, while
// they do what they offer and while they close. A failure gives an error and leaves the image as it was and still
// the caller's, no window half made, no subclass and no tagged memory or system object behind.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "clipboard/system_clipboard.hpp"
#include "core/error_stack.hpp"
#include "faults/global_memory.hpp"
#include "faults/sweep.hpp"
#include "gui/subclass.hpp"
#include "quillmark/gui.h"
#include "quillmark/page_window.h"
#include "quillmark/scan_window.h"
#include "quillmark/thumbnails.h"
#include "support/desktop.hpp"
#include "support/files.hpp"

namespace qm::test {
namespace {

// The menu commands of the histogram window's own menu.
constexpr WPARAM show_red = 101, save_counts = 102, show_intensity = 106, counts_to_clipboard = 107;

/// A count of thumbnails beyond any that the sweeps make: a removal takes as many as there are.
constexpr int32_t every_item = 1000;

bool is_library_window(HWND window) {
    std::array<char, 40> name{};
    GetClassNameA(window, name.data(), static_cast<int>(name.size()));
    return std::string_view(name.data()).starts_with("QUIL");
}

BOOL CALLBACK count_if_library(HWND window, LPARAM counted) {
    *reinterpret_cast<int32_t*>(counted) += is_library_window(window) ? 1 : 0;
    return TRUE;
}

BOOL CALLBACK count_with_children(HWND window, LPARAM counted) {
    count_if_library(window, counted);
    EnumChildWindows(window, count_if_library, counted);
    return TRUE;
}

/// The library's windows of this thread, children included.
int32_t library_windows() {
    int32_t count = 0;
    EnumThreadWindows(GetCurrentThreadId(), count_with_children, reinterpret_cast<LPARAM>(&count));
    return count;
}

BOOL CALLBACK collect_library_window(HWND window, LPARAM found) {
    if (is_library_window(window)) reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

/// Destroys the library's top-level windows but one, so that a window left behind fails one run alone; gives the
/// classes of those that it destroyed.
std::string destroy_library_windows_but(HWND kept) {
    std::vector<HWND> found;
    EnumThreadWindows(GetCurrentThreadId(), collect_library_window, reinterpret_cast<LPARAM>(&found));
    std::string destroyed;
    for (const HWND window : found) {
        if (window == kept) continue;
        std::array<char, 40> name{};
        GetClassNameA(window, name.data(), static_cast<int>(name.size()));
        destroyed += std::string(" ") + name.data();
        DestroyWindow(window);
    }
    desktop::pump();
    return destroyed;
}

/// A message as the window's procedure gets it, with the error count that it leaves.
int32_t delivered(HWND window, UINT message, WPARAM w = 0, LPARAM l = 0) {
    iQM_error_clear();
    SendMessageA(window, message, w, l);
    return iQM_err_error_check();
}

/// The window and its children painted at once, with the error count that the painting leaves.
int32_t painted(HWND window) {
    iQM_error_clear();
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return iQM_err_error_check();
}

/// Where the errors on the stack were pushed, for the messages of failures.
std::string stack_shown() {
    std::string shown;
    for (const stack_record& each : stack_records()) {
        shown += " " + each.file + ":" + std::to_string(each.line) + " " + std::to_string(each.code);
    }
    return shown;
}

/// One thing that a window offers; `undo` puts the window back as it was for the next run.
struct offered {
    std::string name;
    std::function<int32_t(HWND& window)> act;
    std::function<void(HWND& window)> undo = [](HWND&) {};
};

struct ready_made {
    std::string name;
    std::function<int32_t(HWND* made)> create;
    std::vector<offered> operations;
    /// A window that its count fills when it is made, and that is handed out empty, with the error, when the count is
    /// stopped.
    bool counts_when_made = false;
    /// What the window is given, without faults, before the sweeps of what it offers; such a kind repeats one made
    /// empty above it, whose making is swept already.
    std::function<void(HWND window)> fill = nullptr;
};

std::ostream& operator<<(std::ostream& out, const ready_made& shown) { return out << shown.name; }

/// What the windows show: an image window with a picture larger than its client area, so that it scrolls, and the
/// files that the strips load.
class WindowScene : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_OK(QM_GUI_window_create(photo, 0, nullptr, "faults", 20, 20, 100, 80, &image_window));
        ASSERT_OK(QM_save_file(photo, file.c_str(), QM_FORMAT_TIFF));
        bytes = read_file(file);
        desktop::pump();
    }

    void TearDown() override {
        if (IsWindow(image_window)) DestroyWindow(image_window);
        desktop::pump();
        iQM_error_clear();
    }

    /// Closes the window by the user's way, and makes it again for the next run.
    offered closing(const ready_made& kind) {
        return {"closing", [](HWND& window) { return delivered(window, WM_CLOSE); },
                [&kind](HWND& window) {
                    if (IsWindow(window)) DestroyWindow(window);
                    window = nullptr;
                    EXPECT_OK(kind.create(&window));
                }};
    }

    std::vector<ready_made> viewing_windows();
    std::vector<ready_made> reading_windows();
    std::vector<ready_made> strip_windows();
    std::vector<ready_made> filled_strip_windows();
    std::vector<ready_made> every_window();

    void fill_thumbnails(HWND window) const {
        for (int32_t item = 0; item < 2; ++item) {
            EXPECT_OK(QM_GUI_thumbnail_memory_append(window, bytes.data(), static_cast<uint32_t>(bytes.size()), 0));
        }
    }

    void fill_pages(HWND window) const {
        EXPECT_OK(QM_GUI_page_insert(window, photo, 1));
        EXPECT_OK(QM_GUI_page_insert(window, indexed, 2));
    }

    /// Checks what every run must leave, failed or not.
    void expect_intact(const pixel_grid& photo_before, const pixel_grid& indexed_before) {
        EXPECT_EQ(pixels_of(photo), photo_before) << "the image that the window shows changed or went";
        EXPECT_EQ(pixels_of(indexed), indexed_before) << "the image that the window shows changed or went";
        EXPECT_EQ(subclass_chain_count(), 0) << "a subclass was left on a window";
        EXPECT_EQ(GetCapture(), nullptr) << "the mouse is still captured";
    }

    const image photo = noise_image(160, 120, 24);
    const image indexed = noise_image(40, 30, 8, 2);
    const temporary_folder folder;
    const std::string file = folder / "page.tif";
    byte_vector bytes;
    HWND image_window = nullptr;
};

class ReadyMadeWindows : public WindowScene, public testing::WithParamInterface<fault> {};

/// The image window and the windows that follow what it shows.
std::vector<ready_made> WindowScene::viewing_windows() {
    return {
        {"image window",
         [this](HWND* made) { return QM_GUI_window_create(photo, 0, nullptr, "image", 40, 40, 90, 70, made); },
         {
             {"painting", [](HWND& window) { return painted(window); }},
             {"zooming", [](HWND& window) { return delivered(window, WM_CHAR, '+'); },
              [](HWND& window) { SendMessageA(window, WM_CHAR, '-', 0); }},
             {"scrolling",
              [](HWND& window) {
                  const int32_t across = delivered(window, WM_HSCROLL, SB_PAGEDOWN);
                  return across != 0 ? across : delivered(window, WM_VSCROLL, SB_LINEDOWN);
              }},
             {"taking another image", [this](HWND& window) { return QM_GUI_window_associate(indexed, 3, window, 1); },
              [this](HWND& window) { QM_GUI_window_associate(photo, 0, window, 1); }},
             {"adding a frame",
              [this](HWND& window) {
                  return QM_GUI_window_attribute_set(window, QM_GUI_WINDOW_FRAME_ADD, 9,
                                                     reinterpret_cast<intptr_t>(static_cast<HQUIL>(indexed)));
              },
              [this](HWND& window) {
                  QM_GUI_window_attribute_set(window, QM_GUI_WINDOW_FRAME_REMOVE, 0,
                                              reinterpret_cast<intptr_t>(static_cast<HQUIL>(indexed)));
              }},
         }},
        {"pan window",
         [this](HWND* made) { return QM_GUI_pan_window_create(photo, 0, image_window, "pan", 200, 20, 80, 60, made); },
         {
             {"painting", [](HWND& window) { return painted(window); }},
             {"following the view", [this](HWND& window) { return QM_GUI_pan_update(photo, 0, window, 0); }},
             {"taking another image", [this](HWND& window) { return QM_GUI_pan_update(indexed, 0, window, 1); },
              [this](HWND& window) { QM_GUI_pan_update(photo, 0, window, 1); }},
             {"a click that scrolls",
              [](HWND& window) {
                  iQM_error_clear();
                  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 25));
                  SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(30, 25));
                  return iQM_err_error_check();
              }},
         }},
        {"magnifier window",
         [this](HWND* made) {
             return QM_GUI_magnify_window_create(photo, 0, image_window, "magnifier", 200, 100, 90, 70, made);
         },
         {
             {"painting", [](HWND& window) { return painted(window); }},
             {"taking the image again", [this](HWND& window) { return QM_GUI_magnify_update(photo, 0, window); }},
             {"changing the magnification", [](HWND& window) { return delivered(window, WM_VSCROLL, SB_LINEDOWN); },
              [](HWND& window) { SendMessageA(window, WM_VSCROLL, SB_LINEUP, 0); }},
         }},
    };
}

/// The windows that read the pixels, counts and palette of an image.
std::vector<ready_made> WindowScene::reading_windows() {
    return {
        {"pixel-dump window",
         [this](HWND* made) {
             return QM_GUI_pixdump_window_create(photo, 0, nullptr, image_window, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                                 "pixels", 200, 200, 120, 90, made);
         },
         {
             {"painting", [](HWND& window) { return painted(window); }},
             {"taking another image", [this](HWND& window) { return QM_GUI_pixdump_update(indexed, 0, window); },
              [this](HWND& window) { QM_GUI_pixdump_update(photo, 0, window); }},
             {"showing hexadecimal",
              [](HWND& window) {
                  const int32_t set = QM_GUI_pixdump_attribute_set(window, QM_PIXDUMP_FORMAT, QM_PIXDUMP_HEXADECIMAL);
                  return set != 0 ? set : painted(window);
              },
              [](HWND& window) { QM_GUI_pixdump_attribute_set(window, QM_PIXDUMP_FORMAT, 0); }},
         }},
        {"line-profile window",
         [this](HWND* made) {
             return QM_GUI_color_profile_window_create(
                 photo, 0, nullptr, image_window, WS_OVERLAPPEDWINDOW | WS_VISIBLE, "profile", 300, 200, 120, 90, made);
         },
         {
             {"painting", [](HWND& window) { return painted(window); }},
             {"taking another image", [this](HWND& window) { return QM_GUI_color_profile_update(indexed, 0, window); },
              [this](HWND& window) { QM_GUI_color_profile_update(photo, 0, window); }},
             {"plotting in bands",
              [](HWND& window) {
                  const int32_t set = QM_GUI_color_profile_attribute_set(window, QM_PROFILE_STYLE, QM_PROFILE_BANDS);
                  return set != 0 ? set : painted(window);
              },
              [](HWND& window) { QM_GUI_color_profile_attribute_set(window, QM_PROFILE_STYLE, 0x302); }},
         }},
        {"histogram window",
         [this](HWND* made) {
             return QM_GUI_histogram_window_create(photo, 0, nullptr, "histogram", 300, 20, 120, 90, made);
         },
         {
             {"painting", [](HWND& window) { return painted(window); }},
             {"counting another image", [this](HWND& window) { return QM_GUI_histogram_update(indexed, 0, window); },
              [this](HWND& window) { QM_GUI_histogram_update(photo, 0, window); }},
             {"showing another channel", [](HWND& window) { return delivered(window, WM_COMMAND, show_red); },
              [](HWND& window) { SendMessageA(window, WM_COMMAND, show_intensity, 0); }},
             {"copying the counts", [](HWND& window) { return delivered(window, WM_COMMAND, counts_to_clipboard); }},
         },
         true},
        {"palette window",
         [this](HWND* made) {
             return QM_GUI_palette_window_create(indexed, 0, nullptr, "palette", 400, 20, 100, 100, made);
         },
         {
             {"painting", [](HWND& window) { return painted(window); }},
             {"taking another image", [this](HWND& window) { return QM_GUI_palette_update(photo, 0, window); },
              [this](HWND& window) { QM_GUI_palette_update(indexed, 0, window); }},
         }},
    };
}

/// The windows of small pictures while they load them.
std::vector<ready_made> WindowScene::strip_windows() {
    return {
        {"thumbnail window",
         [](HWND* made) { return QM_GUI_thumbnail_window_create(nullptr, "thumbnails", 400, 200, 240, 160, made); },
         {
             {"loading from memory",
              [this](HWND& window) {
                  return QM_GUI_thumbnail_memory_append(window, bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
              },
              [](HWND& window) { QM_GUI_thumbnail_remove(window, 0, every_item); }},
             {"loading a file", [this](HWND& window) { return QM_GUI_thumbnail_file_append(window, file.c_str()); },
              [](HWND& window) { QM_GUI_thumbnail_remove(window, 0, every_item); }},
             {"loading a folder",
              [this](HWND& window) { return QM_GUI_thumbnail_dir_append(window, folder.path().c_str(), "*.tif"); },
              [](HWND& window) { QM_GUI_thumbnail_remove(window, 0, every_item); }},
         }},
        {"page window",
         [](HWND* made) { return QM_GUI_page_window_create(nullptr, 5, "pages", 20, 300, 240, 200, made); },
         {
             {"inserting a page", [this](HWND& window) { return QM_GUI_page_insert(window, photo, 1); },
              [](HWND& window) {
                  int32_t count = 0;
                  QM_GUI_page_count_get(window, &count);
                  while (count-- > 0) QM_GUI_page_remove(window, 1);
              }},
             {"loading a file", [this](HWND& window) { return QM_GUI_page_file_append(window, file.c_str()); },
              [](HWND& window) {
                  HQUIL loaded = nullptr;
                  QM_GUI_page_handle_get(window, 1, &loaded);
                  QM_GUI_page_remove(window, 1);
                  const image owned(loaded);
              }},
         }},
    };
}

/// The same windows once they hold pictures, and the scanner window, which holds one of them.
std::vector<ready_made> WindowScene::filled_strip_windows() {
    return {
        {"thumbnail window with pictures",
         [](HWND* made) { return QM_GUI_thumbnail_window_create(nullptr, "thumbnails", 400, 200, 240, 160, made); },
         {
             {"painting", [](HWND& window) { return painted(window); }},
             {"sorting", [](HWND& window) { return QM_GUI_thumbnail_sort(window, nullptr, nullptr); }},
             {"making the pictures larger",
              [](HWND& window) { return QM_GUI_thumbnail_attribute_set(window, QM_THUMBNAIL_WIDTH, 90); },
              [](HWND& window) { QM_GUI_thumbnail_attribute_set(window, QM_THUMBNAIL_WIDTH, 64); }},
             {"selecting another",
              [](HWND& window) { return QM_GUI_thumbnail_attribute_set(window, QM_THUMBNAIL_CURRENT, 1); },
              [](HWND& window) { QM_GUI_thumbnail_attribute_set(window, QM_THUMBNAIL_CURRENT, 0); }},
             {"giving a title",
              [](HWND& window) {
                  return QM_GUI_thumbnail_data_set(window, 1, QM_THUMBNAIL_TITLE, reinterpret_cast<intptr_t>("second"));
              }},
             {"removing one", [](HWND& window) { return QM_GUI_thumbnail_remove(window, 0, 1); },
              [this](HWND& window) {
                  QM_GUI_thumbnail_remove(window, 0, every_item);
                  fill_thumbnails(window);
              }},
         },
         false,
         [this](HWND window) { fill_thumbnails(window); }},
        {"page window with pages",
         [](HWND* made) { return QM_GUI_page_window_create(nullptr, 5, "pages", 20, 300, 240, 200, made); },
         {
             {"painting", [](HWND& window) { return painted(window); }},
             {"making another page active", [](HWND& window) { return QM_GUI_page_active_set(window, 2); },
              [](HWND& window) { QM_GUI_page_active_set(window, 1); }},
             {"changing the size of the pictures",
              [](HWND& window) { return QM_GUI_page_thumbnail_size_set(window, 60, 80); },
              [](HWND& window) { QM_GUI_page_thumbnail_size_set(window, 85, 110); }},
             {"drawing the pages again", [](HWND& window) { return QM_GUI_page_document_update(window, 5); }},
             {"drawing one page again", [](HWND& window) { return QM_GUI_page_document_refresh(window, 2); }},
             {"removing a page", [](HWND& window) { return QM_GUI_page_remove(window, 1); },
              [this](HWND& window) {
                  int32_t count = 0;
                  QM_GUI_page_count_get(window, &count);
                  while (count-- > 0) QM_GUI_page_remove(window, 1);
                  fill_pages(window);
              }},
         },
         false,
         [this](HWND window) { fill_pages(window); }},
        {"scanner window",
         [](HWND* made) {
             return QM_GUI_scan_window_create(nullptr, 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, "scanner", 300, 300, 200,
                                              160, made);
         },
         {
             {"painting", [](HWND& window) { return painted(window); }},
         }},
    };
}

std::vector<ready_made> WindowScene::every_window() {
    std::vector<ready_made> kinds = viewing_windows();
    for (auto&& more : {reading_windows(), strip_windows(), filled_strip_windows()}) {
        kinds.insert(kinds.end(), more.begin(), more.end());
    }
    return kinds;
}

/// Each window, made while one thing after another fails, is either made and handed out or not made at all.
TEST_P(ReadyMadeWindows, AWindowThatCannotBeMadeLeavesNothing) {
    const pixel_grid photo_before = pixels_of(photo), indexed_before = pixels_of(indexed);
    const int32_t windows_before = library_windows();
    std::vector<ready_made> kinds = every_window();
    std::erase_if(kinds, [](const ready_made& kind) { return kind.fill != nullptr; });
    for (const ready_made& kind : kinds) {
        HWND first = nullptr;
        ASSERT_OK(kind.create(&first)) << kind;
        DestroyWindow(first);
    }
    desktop::pump();
    const int32_t objects = desktop::gdi_object_count();
    for (const ready_made& kind : kinds) {
        SCOPED_TRACE(kind.name);
        HWND made = nullptr;
        sweep(
            GetParam(),
            [&] {
                made = nullptr;
                return kind.create(&made);
            },
            [&](const outcome& run) {
                const std::string failures = stack_shown();
                const bool is_kept_empty = kind.counts_when_made && GetParam() == fault::progress;
                if (run.result != 0 && !is_kept_empty) {
                    EXPECT_EQ(made, nullptr) << "a window that failed was handed out:" << failures;
                } else {
                    EXPECT_TRUE(IsWindow(made));
                }
                if (IsWindow(made)) DestroyWindow(made);
                desktop::pump();
                const int32_t windows = library_windows();
                const std::string left = destroy_library_windows_but(image_window);
                EXPECT_EQ(windows, windows_before) << "windows were left behind:" << left << "; errors:" << failures;
                expect_intact(photo_before, indexed_before);
            });
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(desktop::gdi_object_count(), objects) << "the failed windows left system objects behind";
}

/// What a window offers fails cleanly, and leaves the window working and its image the caller's.
TEST_P(ReadyMadeWindows, WhatAWindowOffersFailsCleanly) {
    const pixel_grid photo_before = pixels_of(photo), indexed_before = pixels_of(indexed);
    const int32_t windows_before = library_windows();
    std::vector<ready_made> kinds = every_window();
    for (ready_made& kind : kinds) kind.operations.push_back(closing(kind));
    // A first round makes what stays: the display groups' records, the system's caches.
    for (const ready_made& kind : kinds) {
        HWND window = nullptr;
        ASSERT_OK(kind.create(&window)) << kind;
        if (kind.fill) kind.fill(window);
        for (const offered& each : kind.operations) {
            EXPECT_OK(each.act(window)) << kind << ", " << each.name;
            each.undo(window);
        }
        DestroyWindow(window);
    }
    desktop::pump();
    const int32_t objects = desktop::gdi_object_count();
    for (const ready_made& kind : kinds) {
        HWND window = nullptr;
        ASSERT_OK(kind.create(&window)) << kind;
        if (kind.fill) kind.fill(window);
        for (const offered& each : kind.operations) {
            SCOPED_TRACE(testing::Message() << kind << ", " << each.name);
            sweep(
                GetParam(), [&] { return each.act(window); },
                [&](const outcome&) {
                    desktop::pump();
                    expect_intact(photo_before, indexed_before);
                    each.undo(window);
                    EXPECT_TRUE(IsWindow(window)) << "the window went";
                });
            if (HasFatalFailure()) return;
        }
        DestroyWindow(window);
        desktop::pump();
        EXPECT_EQ(library_windows(), windows_before) << kind << " left a window behind";
    }
    EXPECT_EQ(desktop::gdi_object_count(), objects) << "the failed operations left system objects behind";
}

/// A track that follows the mouse over the image window from a press to the release of its button.
struct track {
    std::string name;
    std::function<int32_t(HWND tool, POINT at)> start;
    std::function<int32_t(HWND* tool)> tool = [](HWND* tool) {
        *tool = nullptr;
        return 0;
    };
};

/// A track that cannot start leaves the image window as it was: no subclass, capture or cursor of its own, and the
/// next track starts.
TEST_P(ReadyMadeWindows, ATrackThatCannotStartLeavesTheImageWindow) {
    const pixel_grid photo_before = pixels_of(photo), indexed_before = pixels_of(indexed);
    const std::vector<track> tracks = {
        {"selection",
         [this](HWND, POINT at) {
             return QM_GUI_select_track_mouse(photo, 0, image_window, at.x, at.y, nullptr, nullptr);
         }},
        {"pan", [this](HWND, POINT at) { return QM_GUI_pan_track_mouse(photo, 0, image_window, at.x, at.y); }},
        {"magnifier popup",
         [this](HWND, POINT at) { return QM_GUI_magnify_track_mouse(photo, 0, image_window, at.x, at.y); }},
        {"magnifier lens",
         [this](HWND tool, POINT at) { return QM_GUI_magnify_track_mouse(photo, 0, tool, at.x, at.y); },
         [this](HWND* tool) {
             return QM_GUI_magnify_window_create(photo, 0, image_window, "magnifier", 200, 100, 90, 70, tool);
         }},
        {"pixel dump", [this](HWND tool, POINT at) { return QM_GUI_pixdump_track_mouse(photo, 0, tool, at.x, at.y); },
         [this](HWND* tool) {
             return QM_GUI_pixdump_window_create(photo, 0, nullptr, image_window, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                                 "pixels", 200, 200, 120, 90, tool);
         }},
        {"line profile",
         [this](HWND tool, POINT at) { return QM_GUI_color_profile_track_mouse(photo, 0, tool, at.x, at.y); },
         [this](HWND* tool) {
             return QM_GUI_color_profile_window_create(
                 photo, 0, nullptr, image_window, WS_OVERLAPPEDWINDOW | WS_VISIBLE, "profile", 300, 200, 120, 90, tool);
         }},
    };
    constexpr POINT at{30, 25};
    const auto press = [&] {
        desktop::move_mouse(image_window, at);
        desktop::press(desktop::button::left);
        desktop::pump_for(std::chrono::milliseconds(20));
    };
    const auto release = [] {
        desktop::release(desktop::button::left);
        desktop::pump_for(std::chrono::milliseconds(20));
    };
    for (const track& each : tracks) {
        SCOPED_TRACE(each.name);
        HWND tool = nullptr;
        ASSERT_OK(each.tool(&tool));
        press();
        ASSERT_OK(each.start(tool, at));
        release();
        const int32_t objects = desktop::gdi_object_count();
        press();
        sweep(
            GetParam(), [&] { return each.start(tool, at); },
            [&](const outcome&) {
                release();
                expect_intact(photo_before, indexed_before);
                press();
            });
        release();
        EXPECT_EQ(desktop::gdi_object_count(), objects) << "the failed tracks left system objects behind";
        if (tool) DestroyWindow(tool);
        if (HasFatalFailure()) return;
    }
}

/// An application's window bound as an image window takes the library's handler in front of its procedure: a binding
/// that fails leaves the window's own procedure and no record.
TEST_P(ReadyMadeWindows, ABindingThatFailsLeavesTheApplicationWindow) {
    const pixel_grid photo_before = pixels_of(photo), indexed_before = pixels_of(indexed);
    const desktop::app_window application(120, 90);
    const auto own_procedure = reinterpret_cast<LONG_PTR>(desktop::app_window::class_procedure(application));
    sweep(
        GetParam(), [&] { return QM_GUI_window_associate(photo, 0, application, 1); },
        [&](const outcome& run) {
            int32_t painting = 0;
            if (run.result != 0) {
                EXPECT_EQ(GetWindowLongPtrA(application, GWLP_WNDPROC), own_procedure);
                EXPECT_ERROR(QM_GUI_window_attribute_get(application, QM_GUI_WINDOW_PAINTING, &painting),
                             QM_ERR_WINDOW_NOT_ASSOCIATED);
            } else {
                EXPECT_OK(painted(application));
                EXPECT_OK(QM_GUI_window_associate(photo, 0, application, 0));
                EXPECT_EQ(GetWindowLongPtrA(application, GWLP_WNDPROC), own_procedure);
            }
            expect_intact(photo_before, indexed_before);
        });
}

/// A dialog that a window runs: the test answers it and presses OK.
struct dialog_run {
    std::string name;
    std::function<int32_t(HWND* made)> create;
    std::function<int32_t(HWND window)> open;
    std::function<void(HWND dialog)> answer;
    /// Judges what a run left, failed or not, and puts the window back as it was for the next.
    std::function<void(HWND window, const outcome& run)> settle;
};

BOOL CALLBACK find_shown_dialog(HWND window, LPARAM found) {
    std::array<char, 16> name{};
    GetClassNameA(window, name.data(), static_cast<int>(name.size()));
    if (std::string_view(name.data()) == "#32770" && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

bool is_dialog_shown() {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), find_shown_dialog, reinterpret_cast<LPARAM>(&dialog));
    return dialog != nullptr;
}

void press_button(HWND dialog, int button) { SendMessageA(GetDlgItem(dialog, button), BM_CLICK, 0, 0); }

int32_t scanner_setting(HWND window, int32_t code) {
    int32_t value = 0;
    EXPECT_OK(QM_GUI_scan_attribute_get(window, code, &value));
    return value;
}

/// The system's colour chooser, file dialog and the scanner window's own dialogs, run while one thing after another
/// fails: a run that fails changes neither the image nor the settings, and leaves no dialog open.
TEST_P(ReadyMadeWindows, ADialogThatFailsLeavesItsWindowAndImage) {
    const image tinted = noise_image(16, 16, 8, 7);
    const pixel_grid tinted_before = pixels_of(tinted);
    std::array<QM_palette_entry, 256> tints{};
    ASSERT_OK(QM_palette_get(tinted, tints.data()));
    constexpr COLORREF chosen = RGB(10, 200, 30);
    constexpr LPARAM fifth_cell = MAKELPARAM(43, 12);
    constexpr int red_field = 706, green_field = 707, blue_field = 708;
    constexpr int x_resolution_field = 1008, memory_button = 1035;

    std::vector<dialog_run> runs = {
        {"colour chooser",
         [&](HWND* made) {
             return QM_GUI_palette_window_create(tinted, 0, nullptr, "palette", 400, 20, 100, 100, made);
         },
         [](HWND window) { return delivered(window, WM_LBUTTONDOWN, MK_LBUTTON, fifth_cell); },
         [](HWND dialog) {
             SetDlgItemInt(dialog, red_field, GetRValue(chosen), FALSE);
             SetDlgItemInt(dialog, green_field, GetGValue(chosen), FALSE);
             SetDlgItemInt(dialog, blue_field, GetBValue(chosen), FALSE);
             PostMessageA(dialog, WM_COMMAND, IDOK, 0);
         },
         [&](HWND, const outcome& run) {
             if (run.result != 0) {
                 EXPECT_EQ(pixels_of(tinted), tinted_before) << "a failed edit changed the palette";
             } else {
                 QM_color taken{};
                 EXPECT_OK(QM_palette_entry_get(tinted, &taken, 5));
                 EXPECT_EQ(RGB(taken.red, taken.green, taken.blue), chosen);
             }
             EXPECT_OK(QM_palette_set(tinted, tints.data()));
         }},
        {"scan parameters",
         [](HWND* made) {
             return QM_GUI_scan_window_create(nullptr, 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, "scanner", 300, 300, 200,
                                              160, made);
         },
         [](HWND window) { return QM_GUI_scan_attribute_set(window, QM_SCAN_WINDOW_PARAMETERS, 0); },
         [](HWND dialog) {
             SetDlgItemTextA(dialog, x_resolution_field, "600");
             press_button(dialog, IDOK);
         },
         [](HWND window, const outcome& run) {
             EXPECT_EQ(scanner_setting(window, QM_SCAN_X_RESOLUTION), run.result != 0 ? 75 : 600);
             QM_GUI_scan_attribute_set(window, QM_SCAN_X_RESOLUTION, 75);
         }},
        {"scan transfer",
         [](HWND* made) {
             return QM_GUI_scan_window_create(nullptr, 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, "scanner", 300, 300, 200,
                                              160, made);
         },
         [](HWND window) { return QM_GUI_scan_attribute_set(window, QM_SCAN_WINDOW_TRANSFER, 0); },
         [](HWND dialog) {
             press_button(dialog, memory_button);
             press_button(dialog, IDOK);
         },
         [](HWND window, const outcome& run) {
             EXPECT_EQ(scanner_setting(window, QM_SCAN_TRANSFER_MECHANISM),
                       run.result != 0 ? QM_SCAN_NATIVE : QM_SCAN_MEMORY);
             QM_GUI_scan_attribute_set(window, QM_SCAN_TRANSFER_MECHANISM, QM_SCAN_NATIVE);
         }},
    };
    // The system's file dialog starts a thread of its own, and the emulator that runs the 32-bit tests stalls programs
    // with threads.
#if UINTPTR_MAX > UINT32_MAX
    const std::string counts = folder / "counts.dat";
    const std::filesystem::path working_folder = std::filesystem::current_path();
    byte_vector whole_counts;  // as the first save, without faults, writes them
    runs.push_back({"saving the histogram",
                    [this](HWND* made) {
                        return QM_GUI_histogram_window_create(photo, 0, nullptr, "histogram", 300, 20, 120, 90, made);
                    },
                    [](HWND window) { return delivered(window, WM_COMMAND, save_counts); },
                    [&](HWND dialog) {
                        for (const int field : {0x47C, 0x480}) SetDlgItemTextA(dialog, field, counts.c_str());
                        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                    },
                    [&](HWND, const outcome& run) {
                        // The dialog makes the file's folder the current one.
                        std::filesystem::current_path(working_folder);
                        if (run.result != 0) {
                            EXPECT_FALSE(file_exists(counts)) << "a failed save left a file";
                        } else if (whole_counts.empty()) {
                            whole_counts = read_file(counts);
                        } else {
                            EXPECT_EQ(read_file(counts), whole_counts);
                        }
                        std::filesystem::remove(counts);
                    }});
#endif

    const pixel_grid photo_before = pixels_of(photo), indexed_before = pixels_of(indexed);
    const int32_t windows_before = library_windows();
    const auto run_dialog = [](const dialog_run& each, HWND window) {
        const desktop::modal_driver driver(each.answer);
        const int32_t result = each.open(window);
        EXPECT_FALSE(driver.timed_out()) << "the dialog did not close";
        return result;
    };
    // A first round makes what stays: the system's dialog classes and caches.
    for (const dialog_run& each : runs) {
        HWND window = nullptr;
        ASSERT_OK(each.create(&window)) << each.name;
        EXPECT_OK(run_dialog(each, window)) << each.name;
        each.settle(window, {});
        DestroyWindow(window);
    }
    desktop::pump();
    const int32_t objects = desktop::gdi_object_count();
    for (const dialog_run& each : runs) {
        SCOPED_TRACE(each.name);
        HWND window = nullptr;
        ASSERT_OK(each.create(&window));
        sweep(
            GetParam(), [&] { return run_dialog(each, window); },
            [&](const outcome& run) {
                desktop::pump();
                EXPECT_FALSE(is_dialog_shown()) << "a dialog was left open";
                each.settle(window, run);
                expect_intact(photo_before, indexed_before);
                EXPECT_TRUE(IsWindow(window)) << "the window went";
            });
        DestroyWindow(window);
        desktop::pump();
        EXPECT_EQ(library_windows(), windows_before) << each.name << " left a window behind";
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(desktop::gdi_object_count(), objects) << "the failed dialogs left system objects behind";
}

/// A file of three pages, of three forms, alone in a folder of its own: the strip windows load it page by page.
class StripLoads : public WindowScene, public testing::WithParamInterface<fault> {
protected:
    void SetUp() override {
        WindowScene::SetUp();
        for (const image& page : pages) {
            ASSERT_OK(QM_fltr_save_file(page, document.c_str(), QM_FORMAT_TIFF, 0, 0));
            pages_before.push_back(pixels_of(page));
        }
        document_bytes = read_file(document);
    }

    const std::array<image, 3> pages = {noise_image(30, 20, 24, 4), noise_image(20, 30, 8, 5),
                                        noise_image(25, 25, 1, 6)};
    std::vector<pixel_grid> pages_before;
    const temporary_folder own_folder;
    const std::string document = own_folder / "document.tif";
    byte_vector document_bytes;
};

/// Drops the file on the window as the shell does, and gives the error count that the drop leaves.
int32_t dropped(HWND window, const std::string& name) {
    // The names follow the header, each ended by a zero, and an empty name ends the list.
    const HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + name.size() + 2);
    auto* files = static_cast<DROPFILES*>(GlobalLock(block));
    files->pFiles = sizeof(DROPFILES);
    std::memcpy(files + 1, name.c_str(), name.size());
    GlobalUnlock(block);
    return delivered(window, WM_DROPFILES, reinterpret_cast<WPARAM>(block));
}

int32_t thumbnail_count(HWND window) {
    int32_t count = 0;
    for (int32_t page = 1; count < every_item; ++count) {
        if (QM_GUI_thumbnail_data_get(window, count, QM_THUMBNAIL_PAGE, &page) != 0) break;
    }
    iQM_error_clear();
    return count;
}

/// One of the thumbnail window's loads, and whether it makes an item of every page.
struct thumbnail_load {
    std::string name;
    std::function<int32_t()> load;
    int32_t takes_all_pages = 1;
};

/// A load by name, from a folder or dropped that fails keeps the items before it and the pages that it read, in order,
/// and says so when a page is missing. A folder scan passes over what it cannot load: each page starts afresh, as a
/// caller's load would, so only the last page's failure is told, and the scan takes a single page here.
TEST_P(StripLoads, AFailedThumbnailLoadKeepsWhatItRead) {
    // A window of its own for each run, as its list of items grows only once in the window's life.
    HWND window = nullptr;
    const auto make_window = [&] {
        EXPECT_OK(QM_GUI_thumbnail_window_create(nullptr, "thumbnails", 400, 200, 240, 160, &window));
        fill_thumbnails(window);
    };
    std::vector<thumbnail_load> loads = {
        {"by name", [&] { return QM_GUI_thumbnail_file_append(window, document.c_str()); }},
        {"from a folder", [&] { return QM_GUI_thumbnail_dir_append(window, own_folder.path().c_str(), "*.tif"); }, 0},
        {"dropped", [&] { return dropped(window, document); }},
    };
    // The others come to the same loader, which the 64-bit build sweeps from each.
    if (runs_emulated) loads.resize(1);
    make_window();
    for (const thumbnail_load& each : loads) {
        ASSERT_OK(QM_GUI_thumbnail_attribute_set(window, QM_THUMBNAIL_ALL_PAGES, each.takes_all_pages));
        ASSERT_OK(each.load());
        ASSERT_EQ(thumbnail_count(window), each.takes_all_pages ? 5 : 3) << each.name;
        QM_GUI_thumbnail_remove(window, 2, every_item);
    }
    DestroyWindow(window);
    desktop::pump();
    const int32_t objects = desktop::gdi_object_count();
    for (const thumbnail_load& each : loads) {
        SCOPED_TRACE(each.name);
        make_window();
        ASSERT_OK(QM_GUI_thumbnail_attribute_set(window, QM_THUMBNAIL_ALL_PAGES, each.takes_all_pages));
        const int32_t whole = each.takes_all_pages ? 5 : 3;
        sweep(GetParam(), each.load, [&](const outcome& run) {
            desktop::pump();
            const int32_t count = thumbnail_count(window);
            ASSERT_GE(count, 2) << "an earlier item went";
            // A page that failed is passed over; those after it still come, in order.
            int32_t previous = 0;
            for (int32_t item = 0; item < count; ++item) {
                int32_t page = 0;
                EXPECT_OK(QM_GUI_thumbnail_data_get(window, item, QM_THUMBNAIL_PAGE, &page));
                if (item < 2) {
                    EXPECT_EQ(page, 1) << "item " << item;
                } else {
                    EXPECT_GT(page, std::exchange(previous, page)) << "item " << item;
                }
            }
            if (count < whole) {
                EXPECT_NE(run.result, 0) << "pages went missing without an error";
            }
            EXPECT_EQ(read_file(document), document_bytes);
            DestroyWindow(window);
            make_window();
            ASSERT_OK(QM_GUI_thumbnail_attribute_set(window, QM_THUMBNAIL_ALL_PAGES, each.takes_all_pages));
        });
        DestroyWindow(window);
        if (HasFatalFailure()) return;
    }
    desktop::pump();
    EXPECT_EQ(desktop::gdi_object_count(), objects) << "the failed loads left system objects behind";
}

/// The page window hands what it loaded to the caller, who deletes it: a load by name or dropped that fails appends
/// the pages that it read, whole, after the earlier pages, and says so when a page is missing.
TEST_P(StripLoads, AFailedPageLoadKeepsWhatItRead) {
    // A window of its own for each run, as its list of pages grows only once in the window's life.
    HWND window = nullptr;
    const auto make_window = [&] {
        EXPECT_OK(QM_GUI_page_window_create(nullptr, 5, "pages", 20, 300, 240, 200, &window));
        fill_pages(window);
    };
    const auto page_count = [&] {
        int32_t count = 0;
        EXPECT_OK(QM_GUI_page_count_get(window, &count));
        return count;
    };
    const auto remove_loaded = [&] {
        for (int32_t count = page_count(); count > 2; --count) {
            HQUIL loaded = nullptr;
            EXPECT_OK(QM_GUI_page_handle_get(window, count, &loaded));
            EXPECT_OK(QM_GUI_page_remove(window, count));
            const image owned(loaded);
        }
    };
    std::vector<std::pair<std::string, std::function<int32_t()>>> loads = {
        {"by name", [&] { return QM_GUI_page_file_append(window, document.c_str()); }},
        {"dropped", [&] { return dropped(window, document); }},
    };
    if (runs_emulated) loads.resize(1);
    make_window();
    for (const auto& [name, load] : loads) {
        ASSERT_OK(load());
        ASSERT_EQ(page_count(), 5) << name;
        remove_loaded();
    }
    DestroyWindow(window);
    desktop::pump();
    const int32_t objects = desktop::gdi_object_count();
    const HQUIL earlier[] = {photo, indexed};
    for (const auto& [name, load] : loads) {
        SCOPED_TRACE(name);
        make_window();
        sweep(GetParam(), load, [&](const outcome& run) {
            // A reader that lost its reads may keep the rows before, with a warning.
            const bool is_cut = !warnings().empty();
            desktop::pump();
            const int32_t count = page_count();
            ASSERT_GE(count, 2) << "an earlier page went";
            // A page that failed is passed over; those after it still come, in order. Each has a size of its own.
            auto next = pages_before.begin();
            for (int32_t page = 1; page <= count; ++page) {
                HQUIL shown = nullptr;
                EXPECT_OK(QM_GUI_page_handle_get(window, page, &shown));
                if (page <= 2) {
                    EXPECT_EQ(shown, earlier[page - 1]) << "page " << page;
                    continue;
                }
                const pixel_grid pixels = pixels_of(shown);
                next = std::find_if(next, pages_before.end(), [&](const pixel_grid& source) {
                    return source.width == pixels.width && source.height == pixels.height;
                });
                ASSERT_NE(next, pages_before.end()) << "page " << page << " is not one of the file's, or out of order";
                if (!is_cut) {
                    EXPECT_EQ(pixels, *next) << "page " << page;
                }
                ++next;
            }
            if (count < 5) {
                EXPECT_NE(run.result, 0) << "pages went missing without an error";
            }
            remove_loaded();
            EXPECT_EQ(read_file(document), document_bytes);
            DestroyWindow(window);
            make_window();
        });
        DestroyWindow(window);
        if (HasFatalFailure()) return;
    }
    desktop::pump();
    EXPECT_EQ(desktop::gdi_object_count(), objects) << "the failed loads left system objects behind";
}

/// The histogram's counts go to the clipboard as text, in the system's global memory: a copy for which it runs out
/// leaves what the clipboard held.
TEST_F(WindowScene, CountsCopiedWithoutGlobalMemoryLeaveTheClipboard) {
    HWND histogram = nullptr;
    ASSERT_OK(QM_GUI_histogram_window_create(photo, 0, nullptr, "histogram", 300, 20, 120, 90, &histogram));
    // Text on the clipboard ends in a zero, which the system writes when it finds none.
    byte_vector earlier = bytes_of("held before");
    earlier.push_back(0);
    for (int32_t refused = 1;; ++refused) {
        SCOPED_TRACE(testing::Message() << "global allocation " << refused << " fails");
        clipboard_put({{CF_TEXT, earlier}});
        refuse_global_allocation(refused);
        const int32_t result = delivered(histogram, WM_COMMAND, counts_to_clipboard);
        const int32_t asked = global_allocation_count();
        refuse_global_allocation(0);
        if (asked < refused) {
            EXPECT_OK(result);
            EXPECT_NE(clipboard_get(CF_TEXT), earlier);
            break;
        }
        EXPECT_ERROR(result, QM_ERR_NO_MEMORY);
        EXPECT_EQ(clipboard_get(CF_TEXT), earlier) << "a failed copy lost the clipboard";
        ASSERT_LT(refused, 10) << "the copy still meets the failure";
    }
    DestroyWindow(histogram);
}

INSTANTIATE_TEST_SUITE_P(Faults, ReadyMadeWindows, testing::ValuesIn(memory_and_progress_faults),
                         [](const testing::TestParamInfo<fault>& info) { return testing::PrintToString(info.param); });
INSTANTIATE_TEST_SUITE_P(Faults, StripLoads, testing::ValuesIn(reading_faults),
                         [](const testing::TestParamInfo<fault>& info) { return testing::PrintToString(info.param); });

}  // namespace
}  // namespace qm::test
