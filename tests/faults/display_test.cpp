// Drawing, palettes, bitmaps for the device, printing and metafiles meet each refused allocation, thrown container and
// stop in turn: an error, the image as it was, and no system object left behind.
#include <gtest/gtest.h>

#include <array>
#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/devices.hpp"
#include "display/printer.hpp"
#include "faults/sweep.hpp"
#include "support/files.hpp"

namespace qm::test {
namespace {

constexpr int32_t width = 23, height = 17, device_size = 40;

/// How a group shows its image; each allocates in its own way on the way to the device.
struct showing {
    std::string name;
    std::function<void(HQUIL shown, HQUIL mask)> set;
};

std::ostream& operator<<(std::ostream& out, const showing& shown) { return out << shown.name; }

const std::vector<showing> every_showing = {
    {"as it is", [](HQUIL, HQUIL) {}},
    {"enlarged and turned",
     [](HQUIL shown, HQUIL) {
         QM_dspl_zoom_set(shown, 0, QM_ZOOM_BOTH, 1.7, 1.7);
         QM_dspl_orientation_set(shown, 0, 6);
     }},
    {"reduced to 1 bit",
     [](HQUIL shown, HQUIL) {
         set_stretched(shown);
         QM_dspl_dithering_set(shown, 0, QM_DISPLAY_DEPTH_1);
     }},
    {"dithered to the cube",
     [](HQUIL shown, HQUIL) { QM_dspl_dithering_set(shown, 0, QM_DISPLAY_DEPTH_8 | QM_DISPLAY_DITHER_CUBE); }},
    {"through a mask, with a key and a table",
     [](HQUIL shown, HQUIL mask) {
         const QM_point offset{1, 2};
         QM_dspl_transparency_set(shown, 0, QM_TRANSPARENT_MASK, nullptr, mask, nullptr, &offset);
         set_key(shown, black);
         set_negative(shown);
     }},
};

/// The images that the sweeps show: every form, and a mask for those that show through one.
struct shown_image {
    shown_image(form kind, const showing& how) : pixels(noise_image(width, height, kind)), kind_(kind), how_(how) {
        how.set(pixels, mask);
    }

    /// A fresh copy, for a run after a failed one.
    void renew() {
        pixels = noise_image(width, height, kind_);
        how_.set(pixels, mask);
    }

    image mask = noise_image(width, height, 1, 3);
    image pixels;

private:
    form kind_;
    const showing& how_;
};

/// The display's functions leave earlier records on the stack, so each run starts from an empty one. A template, as
/// a function object made within the run could meet a container fault of its own.
template <std::invocable Call>
int32_t from_a_clear_stack(Call&& call) {
    QM_error_clear();
    return call();
}

/// Sweeps each form as each showing shows it. `call` gets the image; `after` judges each run.
void sweep_showings(fault kind, const std::function<int32_t(HQUIL)>& call,
                    const std::function<void(const outcome&, HQUIL)>& after) {
    // Taking every system object to count them is slow, so they are counted around all the sweeps, after a first use:
    // the system keeps some objects from then on.
    {
        const shown_image first(every_form.front(), every_showing.front());
        after(outcome{from_a_clear_stack([&] { return call(first.pixels); })}, first.pixels);
    }
    const size_t system_objects = all_gdi_handles().count();
    for (const showing& how : every_showing) {
        for (const form each : swept_forms()) {
            SCOPED_TRACE(testing::Message() << each << ", " << how);
            shown_image shown(each, how);
            const outcome trial{from_a_clear_stack([&] { return call(shown.pixels); })};
            after(trial, shown.pixels);
            if (trial.result != 0) continue;  // what the device does not take
            const pixel_grid before = pixels_of(shown.pixels);
            sweep(
                kind, [&] { return from_a_clear_stack([&] { return call(shown.pixels); }); },
                [&](const outcome& run) {
                    if (run.has_failed) {
                        EXPECT_EQ(pixels_of(shown.pixels), before) << "a failed display changed its image";
                    }
                    after(run, shown.pixels);
                    shown.renew();
                });
            if (testing::Test::HasFatalFailure()) return;
        }
    }
    EXPECT_EQ(all_gdi_handles().count(), system_objects) << "failed calls left system objects behind";
}

class Display : public testing::TestWithParam<fault> {};

TEST_P(Display, AFailedDrawLeavesTheDeviceToTheNext) {
    const canvas target(device_size, device_size);
    sweep_showings(
        GetParam(), [&](HQUIL shown) { return QM_dspl_image_draw(shown, 0, nullptr, target, nullptr); },
        [&](const outcome& run, HQUIL shown) {
            if (!run.has_failed) {
                // The picture of a successful draw is that of a draw without any failure before it.
                EXPECT_PICTURE(target.shown(), canvas(device_size, device_size).draw(shown));
            }
            clear(target);
        });
}

TEST_P(Display, AFailedPaletteOrDeviceBitmapLeavesNothingBehind) {
    const canvas target(device_size, device_size);
    HPALETTE palette = nullptr;
    HBITMAP bitmap = nullptr;
    // A device bitmap is handed out even when drawing into it failed, with the error: the caller deletes what it got.
    const auto deleted = [&](const outcome&, HQUIL) {
        if (palette) DeleteObject(std::exchange(palette, nullptr));
        if (bitmap) DeleteObject(std::exchange(bitmap, nullptr));
    };
    sweep_showings(
        GetParam(), [&](HQUIL shown) { return QM_dspl_palette_create(shown, 0, nullptr, target, &palette); },
        [&](const outcome& run, HQUIL shown) {
            if (run.result != 0) {
                EXPECT_EQ(palette, nullptr) << "a failed call handed out a palette";
            }
            deleted(run, shown);
        });
    sweep_showings(
        GetParam(),
        [&](HQUIL shown) {
            return QM_dspl_DDB_create(shown, 0, target, device_size, device_size, 0, &bitmap, &palette);
        },
        deleted);
}

TEST_P(Display, AFailedImportHandsOutNoImage) {
    const fault kind = GetParam();
    for (const form each : {form(1), form(4), form(8), form(24)}) {
        SCOPED_TRACE(testing::Message() << each);
        const image source = noise_image(width, height, each);
        HBITMAP bitmap = nullptr;
        HPALETTE palette = nullptr;
        ASSERT_OK(QM_dspl_DDB_create(source, 0, nullptr, width, height, 0, &bitmap, &palette));
        image imported;
        ASSERT_OK(QM_dspl_DDB_import(nullptr, bitmap, palette, imported.out()));
        const pixel_grid expected = colors_of(imported);
        sweep(
            kind,
            [&] {
                return from_a_clear_stack([&] { return QM_dspl_DDB_import(nullptr, bitmap, palette, imported.out()); });
            },
            [&](const outcome& run) {
                if (run.result != 0) {
                    EXPECT_EQ(imported, nullptr) << "a failed import handed out an image";
                } else {
                    EXPECT_EQ(colors_of(imported), expected);
                }
                imported = image();
            });
        DeleteObject(bitmap);
        if (palette) DeleteObject(palette);
        if (HasFatalFailure()) return;
    }
}

/// Printing into memory takes the printer's own path, band by band or in one piece, without a printer.
TEST_P(Display, AFailedPrintStopsCleanly) {
    const canvas target(device_size, device_size);
    for (const int32_t in_one_piece : {0, 1}) {
        SCOPED_TRACE(in_one_piece ? "in one piece" : "in bands");
        sweep_showings(
            GetParam(), [&](HQUIL shown) { return QM_dspl_image_print(shown, 0, target, in_one_piece); },
            [&](const outcome&, HQUIL) { clear(target); });
    }
}

/// A page of a PostScript printer, which the test abandons.
class printer_page {
public:
    printer_page() {
        char name[] = "Quillmark faults";
        install_printer(name);
        context_ = CreateDCA("WINSPOOL", name, nullptr, nullptr);
        if (!context_) return;
        const DOCINFOA document{sizeof document, "faults", output_.c_str()};
        if (StartDocA(context_, &document) <= 0 || StartPage(context_) <= 0) {
            DeleteDC(std::exchange(context_, nullptr));
        }
    }
    printer_page(const printer_page&) = delete;
    printer_page& operator=(const printer_page&) = delete;
    ~printer_page() {
        if (!context_) return;
        AbortDoc(context_);
        DeleteDC(context_);
    }

    HDC context() const { return context_; }

private:
    temporary_folder folder_;
    std::string output_ = folder_ / "document.ps";
    HDC context_ = nullptr;
};

TEST_P(Display, AFailedPrintOnAPrinterStopsCleanly) {
    const fault kind = GetParam();
    const printer_page page;
    if (!page.context()) GTEST_SKIP() << "Wine's PostScript driver is not available";
    const image photo = noise_image(width, height, 24), text = noise_image(width, height, run_lists);
    const HQUIL images[] = {photo, text, photo};
    const double part[] = {0.25, 0.25, 0.5, 0.5};
    for (const int32_t in_one_piece : {0, 1}) {
        SCOPED_TRACE(in_one_piece ? "in one piece" : "in bands");
        const std::vector<std::pair<std::string, std::function<int32_t()>>> prints = {
            {"image", [&] { return QM_dspl_image_print(text, 0, page.context(), in_one_piece); }},
            {"part of the page", [&] { return QM_dspl_page_print(photo, 0, page.context(), part, in_one_piece); }},
            {"document",
             [&] {
                 return QM_dspl_document_print(images, 3, 0, page.context(), 2, 1, 0.1, 0, in_one_piece, nullptr,
                                               nullptr);
             }},
        };
        for (const auto& [name, print] : prints) {
            SCOPED_TRACE(name);
            ASSERT_OK(from_a_clear_stack(print));
            const size_t system_objects = all_gdi_handles().count();
            sweep(kind, [&] { return from_a_clear_stack(print); }, [](const outcome&) {});
            EXPECT_EQ(all_gdi_handles().count(), system_objects) << "the failed prints left system objects behind";
            if (HasFatalFailure()) return;
        }
    }
}

TEST_P(Display, AFailedWipeLeavesNothingBehind) {
    const fault kind = GetParam();
    const window target(width, height);
    const image old_image = noise_image(width, height, 24), new_image = noise_image(width, height, 8, 2);
    const auto wipe = [&](uint32_t style) {
        return from_a_clear_stack([&] { return QM_dspl_image_wipe(old_image, 0, new_image, 0, target, style, 7, 0); });
    };
    ASSERT_OK(wipe(0));
    const size_t system_objects = all_gdi_handles().count();
    for (uint32_t style = 0; style < QM_WIPE_STYLE_COUNT; ++style) {
        SCOPED_TRACE(testing::Message() << "style " << style);
        sweep(kind, [&] { return wipe(style); }, [](const outcome&) {});
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(all_gdi_handles().count(), system_objects) << "failed wipes left system objects behind";
}

/// A polygon's region is drawn by the system, which only the Windows builds have.
TEST_P(Display, AFailedPolygonRegionLeavesTheRecord) {
    const int32_t star[] = {5, 0, 10, 0, 16, 19, 0, 7, 20, 7, 4, 19};
    const QM_NRA_record untouched{3, 4, nullptr};
    QM_NRA_record region = untouched;
    ASSERT_OK(QM_IP_NR_ROI_to_HQUIL_mask(QM_SHAPE_POLYGON, star, &region));
    image mask(region.mask);
    const pixel_grid expected = pixels_of(mask);
    const size_t system_objects = all_gdi_handles().count();
    sweep(
        GetParam(),
        [&] {
            region = untouched;
            return QM_IP_NR_ROI_to_HQUIL_mask(QM_SHAPE_POLYGON, star, &region);
        },
        [&](const outcome& run) {
            mask = image(region.mask);
            if (run.result != 0) {
                EXPECT_EQ(region.mask, nullptr) << "a failed region handed out a mask";
                EXPECT_EQ(region.x, untouched.x);
            } else {
                EXPECT_EQ(pixels_of(mask), expected);
            }
            mask = image();
        });
    EXPECT_EQ(all_gdi_handles().count(), system_objects) << "failed regions left system objects behind";
}

/// Loads that reach the device, which meet failing reads as well.
class DisplayLoads : public testing::TestWithParam<fault> {};

/// Told of the new image before its rows arrive: the caller may keep the handle, which a failed load must not leave
/// behind.
void QM_CALL remember_created(void* user, HQUIL created) { *static_cast<HQUIL*>(user) = created; }

/// The rows arrive bottom up and top down, in bands of blocks and all at the end of a progressive image.
TEST_P(DisplayLoads, AFailedLoadIntoAWindowHandsOutNoImage) {
    const fault kind = GetParam();
    const window target(width, height);
    const temporary_folder folder;
    const std::string name = folder / "shown";
    const auto load = [&](HQUIL* image, HQUIL* created) {
        *created = nullptr;
        return QM_load_file_display(name.c_str(), 0, target, 1, remember_created, created, image);
    };
    for (const coding& each :
         {coding{QM_FORMAT_TIFF, QM_COMPRESSION_G4, 1}, coding{QM_FORMAT_BMP, QM_COMPRESSION_RLE, 8},
          coding{QM_FORMAT_JPEG, QM_COMPRESSION_NONE, 24}, coding{QM_FORMAT_JPEG, QM_COMPRESSION_PROGRESSIVE_JPEG, 24},
          coding{QM_FORMAT_PNG, QM_COMPRESSION_NONE, 8}, coding{QM_FORMAT_PCX, QM_COMPRESSION_NONE, 24}}) {
        SCOPED_TRACE(each);
        ASSERT_OK(QM_save_file(noise_image(width, height, each.kind), name.c_str(), each.save_code()));
        image loaded;
        ASSERT_OK(QM_load_file(name.c_str(), loaded.out()));
        const pixel_grid expected = pixels_of(loaded);
        // A first load without faults makes what the system keeps from then on.
        HQUIL created = nullptr;
        ASSERT_OK(load(loaded.out(), &created));
        EXPECT_EQ(created, static_cast<HQUIL>(loaded));
        const size_t system_objects = all_gdi_handles().count();
        sweep(
            kind, [&] { return load(loaded.out(), &created); },
            [&](const outcome& run) {
                if (run.result != 0) {
                    EXPECT_EQ(loaded, nullptr) << "a failed load handed out an image";
                    EXPECT_FALSE(created && QM_image_is_valid(created)) << "the image told of was left behind";
                } else {
                    EXPECT_EQ(created, static_cast<HQUIL>(loaded)) << "the caller was told of another image";
                    if (!run.has_failed || warnings().empty()) {
                        EXPECT_EQ(pixels_of(loaded), expected);
                    }
                }
                loaded = image();
                ValidateRect(target, nullptr);
            });
        EXPECT_EQ(all_gdi_handles().count(), system_objects) << "the failed loads left system objects behind";
        if (HasFatalFailure()) return;
    }
}

/// A metafile is played into a page of the system's; a failure must give that page back.
TEST_P(DisplayLoads, AFailedMetafileLoadGivesBackItsPage) {
    const fault kind = GetParam();
    const temporary_folder folder;
    const std::string name = folder / "drawing.wmf";
    ASSERT_OK(QM_save_file(noise_image(width, height, 24), name.c_str(), QM_FORMAT_WMF));
    image loaded;
    ASSERT_OK(QM_load_file(name.c_str(), loaded.out()));
    const pixel_grid expected = pixels_of(loaded);
    const size_t system_objects = all_gdi_handles().count();
    sweep(
        kind, [&] { return QM_load_file(name.c_str(), loaded.out()); },
        [&](const outcome& run) {
            if (run.result != 0) {
                EXPECT_EQ(loaded, nullptr) << "a failed load handed out an image";
            } else if (!run.has_failed || warnings().empty()) {
                EXPECT_EQ(pixels_of(loaded), expected);
            }
            loaded = image();
        });
    EXPECT_EQ(all_gdi_handles().count(), system_objects) << "the failed loads left system objects behind";
}

/// A setting of a group that stores a table or a record, given the window that it scrolls or repaints.
struct setting {
    std::string name;
    std::function<int32_t(HQUIL image, HWND window)> run;
};

std::ostream& operator<<(std::ostream& out, const setting& shown) { return out << shown.name; }

constexpr uint32_t set_group = 2;

template <class T>
void append_bytes(std::vector<uint8_t>& bytes, const T& value) {
    const auto* first = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), first, first + sizeof value);
}

/// Everything that the settings below reach, the window's scroll thumbs included, as bytes.
std::vector<uint8_t> group_state_of(HQUIL shown, HWND target) {
    QM_error_clear();
    std::vector<uint8_t> state;
    QM_rect_xywh rects[5] = {};
    uint32_t values[4] = {};
    double aspect = 0;
    EXPECT_OK(QM_dspl_layout_get(shown, set_group, &rects[0], &rects[1], &rects[2], &values[0], &values[1], &values[2],
                                 &aspect));
    int32_t mode = 0;
    EXPECT_OK(QM_dspl_mapmode_get(shown, set_group, &mode, &rects[3], &rects[4]));
    QM_scroll_state scrolled{};
    EXPECT_OK(QM_dspl_scroll_get(shown, set_group, target, &values[3], &scrolled));
    std::array<std::array<uint8_t, 256>, 3> tables{};
    EXPECT_OK(QM_dspl_LUT_get(shown, set_group, tables[0].data(), tables[1].data(), tables[2].data()));
    uint32_t palette_mode = 0;
    HPALETTE palette = nullptr;
    EXPECT_OK(QM_dspl_palette_get(shown, set_group, &palette_mode, &palette));
    const int32_t thumbs[] = {GetScrollPos(target, SB_HORZ), GetScrollPos(target, SB_VERT)};
    append_bytes(state, rects);
    append_bytes(state, values);
    append_bytes(state, thumbs);
    append_bytes(state, aspect);
    append_bytes(state, mode);
    append_bytes(state, palette_mode);
    append_bytes(state, scrolled);
    append_bytes(state, tables);
    append_bytes(state, reinterpret_cast<uintptr_t>(palette));
    return state;
}

const std::array<uint8_t, 256> halved = [] {
    std::array<uint8_t, 256> table{};
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i / 2);
    return table;
}();

/// An image of the group shown four times its size, so that it scrolls, with earlier settings of every kind below.
image set_image(HWND target) {
    image shown = noise_image(width, height, 8, 6);
    QM_dspl_zoom_set(shown, set_group, QM_ZOOM_BOTH, 4, 4);
    QM_dspl_LUT_set(shown, set_group, QM_DISPLAY_LUT_GREEN, nullptr, halved.data(), nullptr);
    const QM_rect_xywh device{2, 3, 30, 30};
    QM_dspl_layout_set(shown, set_group, QM_LAYOUT_DEVICE_RECT | QM_LAYOUT_ALIGNMENT, nullptr, &device, nullptr, 0,
                       QM_ALIGN_CENTER | QM_ALIGN_MIDDLE, 0, 0);
    QM_dspl_scroll_set(shown, set_group, target, QM_SCROLL_VERTICAL_ALWAYS, 4, 4, nullptr);
    QM_dspl_scroll_to(shown, set_group, target, 5, 6, nullptr);
    // Drawn once, so that its scroll ranges and bars are those of the window: any call that lays the image out in the
    // window brings them up to date, as a draw does.
    QM_dspl_image_draw(shown, set_group, target, nullptr, nullptr);
    return shown;
}

std::vector<setting> group_settings(HPALETTE palette) {
    return {
        {"tables",
         [](HQUIL i, HWND) {
             return QM_dspl_LUT_set(i, set_group, QM_DISPLAY_LUT_ALL, halved.data(), halved.data(), nullptr);
         }},
        {"a gamma correction",
         [](HQUIL i, HWND) { return QM_dspl_gamma_correction_set(i, set_group, QM_DISPLAY_LUT_RED, 1, 4, 0.5); }},
        {"a palette", [palette](HQUIL i, HWND) { return QM_dspl_palette_set(i, set_group, 1, palette); }},
        {"a realised palette",
         [](HQUIL i, HWND w) {
             uint32_t changed = 0;
             return QM_dspl_palette_handle(i, set_group, w, nullptr, QM_PALETTE_BACKGROUND, &changed);
         }},
        {"a layout",
         [](HQUIL i, HWND) {
             const QM_rect_xywh part{1, 1, 12, 9}, drawing{0, 0, 35, 33};
             return QM_dspl_layout_set(
                 i, set_group,
                 QM_LAYOUT_IMAGE_RECT | QM_LAYOUT_DRAWING_RECT | QM_LAYOUT_FIT | QM_LAYOUT_STRETCH | QM_LAYOUT_ASPECT,
                 &part, nullptr, &drawing, QM_FIT_WIDTH, 0, 1, 1.5);
         }},
        {"a map mode",
         [](HQUIL i, HWND) {
             const QM_rect_xywh viewport{0, 0, 20, 20}, logical{0, 0, 40, 40};
             return QM_dspl_mapmode_set(i, set_group, MM_ANISOTROPIC, &viewport, &logical);
         }},
        {"scroll flags and steps",
         [](HQUIL i, HWND w) { return QM_dspl_scroll_set(i, set_group, w, QM_SCROLL_DEFAULT, 3, 5, nullptr); }},
        {"a scroll message",
         [](HQUIL i, HWND w) {
             return QM_dspl_scroll_handle(i, set_group, w, QM_SCROLL_BAR_VERTICAL, SB_PAGEDOWN, 0, nullptr);
         }},
        {"a scroll position", [](HQUIL i, HWND w) { return QM_dspl_scroll_to(i, set_group, w, 20, 30, nullptr); }},
    };
}

// The settings live in a store of records that grows as they are added; the image has none of this group's until it
// is first asked or set. A failure must keep what was set before, and leave the window scrolled where it was.
TEST(DisplaySettings, AFailureKeepsTheEarlierSetting) {
    const image palette_source = noise_image(width, height, 8, 7);
    HPALETTE palette = nullptr;
    ASSERT_OK(QM_dspl_palette_create(palette_source, 0, nullptr, nullptr, &palette));
    for (const fault kind : memory_faults) {
        for (const setting& each : group_settings(palette)) {
            SCOPED_TRACE(testing::Message() << each << " under " << kind);
            const window plain_window(device_size, device_size);
            image plain = set_image(plain_window);
            const std::vector<uint8_t> unchanged = group_state_of(plain, plain_window);
            ASSERT_OK(from_a_clear_stack([&] { return each.run(plain, plain_window); }));
            const std::vector<uint8_t> expected = group_state_of(plain, plain_window);
            EXPECT_NE(expected, unchanged) << "the setting changes nothing that the test sees";

            // Each run takes a new window, as its scroll bars outlive the image.
            auto target = std::make_unique<window>(device_size, device_size);
            image shown = set_image(*target);
            ASSERT_EQ(group_state_of(shown, *target), unchanged);
            sweep(
                kind, [&] { return from_a_clear_stack([&] { return each.run(shown, *target); }); },
                [&](const outcome& run) {
                    EXPECT_EQ(group_state_of(shown, *target), run.has_failed ? unchanged : expected);
                    target = std::make_unique<window>(device_size, device_size);
                    shown = set_image(*target);
                });
            if (HasFatalFailure()) break;
        }
    }
    DeleteObject(palette);
}

INSTANTIATE_TEST_SUITE_P(Faults, Display, testing::ValuesIn(memory_and_progress_faults),
                         [](const testing::TestParamInfo<fault>& info) { return testing::PrintToString(info.param); });
INSTANTIATE_TEST_SUITE_P(Faults, DisplayLoads, testing::ValuesIn(every_fault),
                         [](const testing::TestParamInfo<fault>& info) { return testing::PrintToString(info.param); });

}  // namespace
}  // namespace qm::test
