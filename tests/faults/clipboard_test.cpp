// The clipboard meets each refused allocation, thrown container and stop in turn: a copy or cut that fails leaves what
// the clipboard held, a paste that fails hands out no image, and the image stays as it was. The questions of what the
// clipboard holds answer as plain ones or fail, and change nothing on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

#include "clipboard/system_clipboard.hpp"
#include "faults/global_memory.hpp"
#include "faults/sweep.hpp"

namespace qm::test {
namespace {

/// What another application left on the clipboard.
byte_vector earlier_content() {
    DIB_picture earlier(3, 2, 8);
    earlier.colors.assign(256, 0x00FF00);
    return earlier.bytes();
}

struct copied {
    std::string name;
    form kind;
    bool has_region = false;
};

std::ostream& operator<<(std::ostream& out, const copied& shown) {
    return out << shown.name << " " << shown.kind << (shown.has_region ? " under a region" : "");
}

const std::vector<copied> every_copy = {
    {"bitonal", 1}, {"runs", run_lists},       {"grey", 8},          {"colour", 24},
    {"inks", cmyk}, {"runs", run_lists, true}, {"colour", 24, true},
};

/// The image to copy; a region makes it travel with its mask.
struct source {
    explicit source(const copied& each) : pixels(noise_image(21, 13, each.kind)) {
        if (!each.has_region) return;
        const int32_t oval[] = {2, 1, 17, 11};
        EXPECT_OK(QM_IP_NR_ROI_to_HQUIL_mask(QM_SHAPE_ELLIPSE, oval, &region));
        mask = image(region.mask);
        EXPECT_OK(QM_IP_NR_ROI_mask_associate(pixels, &region, 1));
    }

    image pixels;
    QM_NRA_record region{};
    image mask;
};

/// Deletes a pasted image and the mask of the region that came with it.
void discard_paste(image& pasted) {
    intptr_t mask = 0;
    if (pasted) keeping_errors([&] { QM_IP_NR_ROI_control_get(pasted, QM_REGION_MASK, &mask); });
    const image owned_mask(reinterpret_cast<HQUIL>(mask));
    pasted = image();
}

class ClipboardMemory : public testing::Test {
protected:
    void SetUp() override { clipboard_put({{CF_DIB, earlier}}); }

    const byte_vector earlier = earlier_content();
    const QM_rect area{2, 3, 16, 11};
};

class Clipboard : public ClipboardMemory, public testing::WithParamInterface<fault> {};

TEST_P(Clipboard, AFailedCopyOrCutLeavesTheClipboardAndTheImage) {
    const fault kind = GetParam();
    if (kind == fault::progress) GTEST_SKIP() << "a copy reports no progress";
    for (const copied& each : every_copy) {
        for (const bool is_cut : {false, true}) {
            SCOPED_TRACE(testing::Message() << each << (is_cut ? ", cut" : ", copy"));
            source target(each);
            const pixel_grid before = pixels_of(target.pixels);
            sweep(
                kind,
                [&] {
                    return is_cut ? QM_clipboard_cut(target.pixels, &area, 0) : QM_clipboard_copy(target.pixels, &area);
                },
                [&](const outcome& run) {
                    if (run.has_failed) {
                        EXPECT_EQ(pixels_of(target.pixels), before) << "the failed call changed its image";
                        // A cut puts its copy there before it clears the pixels, and may fail after that.
                        if (!is_cut) {
                            EXPECT_EQ(clipboard_get(CF_DIB), earlier) << "a failed copy lost the clipboard";
                        }
                    } else {
                        EXPECT_NE(clipboard_get(CF_DIB), earlier);
                    }
                    clipboard_put({{CF_DIB, earlier}});
                    target = source(each);
                });
            if (HasFatalFailure()) return;
        }
    }
}

TEST_F(ClipboardMemory, ACopyWithoutGlobalMemoryLeavesTheClipboardAndTheImage) {
    for (const copied& each : every_copy) {
        for (const bool is_cut : {false, true}) {
            SCOPED_TRACE(testing::Message() << each << (is_cut ? ", cut" : ", copy"));
            for (int32_t refused = 1;; ++refused) {
                SCOPED_TRACE(testing::Message() << "global allocation " << refused << " fails");
                const source target(each);
                const pixel_grid before = pixels_of(target.pixels);
                refuse_global_allocation(refused);
                const int32_t result =
                    is_cut ? QM_clipboard_cut(target.pixels, &area, 0) : QM_clipboard_copy(target.pixels, &area);
                const int32_t asked = global_allocation_count();
                refuse_global_allocation(0);
                if (asked < refused) {
                    EXPECT_OK(result);
                    break;
                }
                EXPECT_ERROR(result, QM_ERR_NO_MEMORY);
                EXPECT_EQ(pixels_of(target.pixels), before) << "the failed call changed its image";
                EXPECT_EQ(clipboard_get(CF_DIB), earlier) << "a failed copy lost the clipboard";
                ASSERT_LT(refused, 10) << "the copy still meets the failure";
            }
            clipboard_put({{CF_DIB, earlier}});
        }
    }
}

TEST_P(Clipboard, AFailedPasteHandsOutNothingAndLeavesTheClipboard) {
    const fault kind = GetParam();
    for (const copied& each : every_copy) {
        SCOPED_TRACE(testing::Message() << each);
        const source original(each);
        ASSERT_OK(QM_clipboard_copy(original.pixels, nullptr));
        const byte_vector content = clipboard_get(CF_DIB);
        image expected;
        ASSERT_OK(QM_clipboard_paste(expected.out()));
        const pixel_grid pasted_pixels = pixels_of(expected);
        discard_paste(expected);

        image pasted;
        sweep(
            kind, [&] { return QM_clipboard_paste(pasted.out()); },
            [&](const outcome& run) {
                if (run.result != 0) {
                    EXPECT_EQ(pasted, nullptr) << "a failed paste handed out an image";
                } else {
                    EXPECT_EQ(pixels_of(pasted), pasted_pixels);
                }
                EXPECT_EQ(clipboard_get(CF_DIB), content);
                discard_paste(pasted);
            });
        if (HasFatalFailure()) return;
    }
}

TEST_P(Clipboard, AFailedMergeLeavesTheImage) {
    const fault kind = GetParam();
    for (const copied& each : every_copy) {
        SCOPED_TRACE(testing::Message() << each);
        const source pasted(each);
        ASSERT_OK(QM_clipboard_copy(pasted.pixels, nullptr));
        for (const form target_kind : {form(1), run_lists, form(8), form(24)}) {
            SCOPED_TRACE(testing::Message() << "into " << target_kind);
            for (const bool with_region : {false, true}) {
                const auto merge = [&](HQUIL target) {
                    return with_region ? QM_clipboard_paste_merge_ex(target, 3, 2)
                                       : QM_clipboard_paste_merge(target, 3, 2);
                };
                image target = noise_image(19, 15, target_kind, 5);
                if (merge(target) != 0) continue;  // depths that a merge refuses
                target = noise_image(19, 15, target_kind, 5);
                const pixel_grid before = pixels_of(target);
                sweep(
                    kind, [&] { return merge(target); },
                    [&](const outcome& run) {
                        // A merge is made in place: a stop keeps the rows that it finished, as other merges do.
                        if (run.has_failed && kind != fault::progress) {
                            EXPECT_EQ(pixels_of(target), before) << "the failed merge changed the image";
                        }
                        target = noise_image(19, 15, target_kind, 5);
                    });
                if (HasFatalFailure()) return;
            }
        }
    }
}

/// A question about the clipboard: its error count, then what it wrote into outputs that start at -7. A fixed array,
/// since a sweep of thrown containers reaches the test's own too.
using answer = std::array<int32_t, 4>;
struct question {
    const char* name;
    answer (*ask)();
};

const question questions[] = {
    {"paste available",
     [] {
         int32_t available = -7;
         const int32_t result = QM_clipboard_paste_available(&available);
         return answer{result, available, -7, -7};
     }},
    {"paste available with its kind",
     [] {
         int32_t available = -7;
         int32_t kind = -7;
         const int32_t result = QM_clipboard_paste_available_ex(&available, &kind);
         return answer{result, available, kind, -7};
     }},
    {"dimensions",
     [] {
         int32_t width = -7;
         int32_t height = -7;
         int32_t bits = -7;
         const int32_t result = QM_clipboard_dimensions(&width, &height, &bits);
         return answer{result, width, height, bits};
     }},
};

TEST_P(Clipboard, AQuestionAboutTheClipboardFailsOrAnswersRightAndLeavesIt) {
    const fault kind = GetParam();
    // Empty, what another application left, and each kind of copy.
    std::vector<std::pair<std::string, std::function<void()>>> contents = {
        {"nothing", [] { clipboard_clear(); }},
        {"another application's bitmap", [&] { clipboard_put({{CF_DIB, earlier}}); }},
    };
    for (const copied& each : every_copy) {
        contents.emplace_back(testing::PrintToString(each), [each] {
            const source original(each);
            EXPECT_OK(QM_clipboard_copy(original.pixels, nullptr));
        });
    }
    for (const auto& [content_name, put] : contents) {
        put();
        const byte_vector content = clipboard_get(CF_DIB);
        for (const question& each : questions) {
            SCOPED_TRACE(testing::Message() << each.name << " of " << content_name);
            const answer plain = each.ask();
            // A sweep ends at a run that succeeds: the dimensions of an empty clipboard are an error in every run.
            if (plain.front() != 0) continue;
            answer got{};
            sweep(
                kind,
                [&] {
                    got = each.ask();
                    return got.front();
                },
                [&](const outcome& run) {
                    if (run.result == 0) {
                        EXPECT_EQ(got, plain) << "a question that met a failure answered wrong";
                    } else {
                        EXPECT_TRUE(
                            std::ranges::all_of(got | std::views::drop(1), [](int32_t out) { return out == -7; }))
                            << "a failed question wrote " << testing::PrintToString(got);
                    }
                    EXPECT_EQ(clipboard_get(CF_DIB), content) << "a question changed the clipboard";
                });
            if (HasFatalFailure()) return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, Clipboard, testing::ValuesIn(memory_and_progress_faults),
                         [](const testing::TestParamInfo<fault>& info) { return testing::PrintToString(info.param); });

}  // namespace
}  // namespace qm::test
