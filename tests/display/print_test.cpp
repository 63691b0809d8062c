// Printing on a PostScript printer context, and into memory where the pixels are to be compared.
#include "display/devices.hpp"
#include "display/printer.hpp"
#include "support/files.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

// Global because the drawing hook receives no user pointer. Tests that print repeatedly have to
// clear it between rounds.
std::vector<box> painted_areas;

int32_t QM_CALL note_area(HQUIL, HWND, uint32_t, HDC, const RECT* area) {
    // Converts edges to a position and size, the form that the expected boxes use.
    painted_areas.push_back({area->left, area->top, area->right - area->left, area->bottom - area->top});
    return 0;
}

class Print : public DisplayTest {
protected:
    void SetUp() override {
        char name[] = "Quillmark test";
        // The printer has to be installed before a context can be made for it.
        install_printer(name);
        printer = CreateDCA("WINSPOOL", name, nullptr, nullptr);
        // Skipping here still runs TearDown, which then gets a null context that both calls simply
        // reject.
        if (!printer) GTEST_SKIP() << "Wine's PostScript driver is not available";
        const DOCINFOA document{sizeof document, "test", output.c_str()};
        ASSERT_GT(StartDocA(printer, &document), 0);
        ASSERT_GT(StartPage(printer), 0);
        // Stands in for the SetUp of DisplayTest, which this one overrides.
        QM_error_clear();
        painted_areas.clear();
        set_hook(QM_HOOK_AFTER_DRAW, note_area);
    }

    void TearDown() override {
        AbortDoc(printer);
        DeleteDC(printer);
    }

    /// Ends the document and counts a PostScript comment or operator in it.
    void expect_in_output(std::string_view word, size_t expected) {
        // Wine delivers the output of 64-bit programs only.
        if constexpr (sizeof(void*) < 8) return;
        // Page and document must end before the file is complete. Nothing can be printed
        // afterwards, so this belongs at the end of a test.
        EndPage(printer);
        EndDoc(printer);
        const byte_vector bytes = read_file(output);
        const std::string text(bytes.begin(), bytes.end());
        size_t count = 0;
        // Moves past each match by its full length, so matches do not overlap.
        for (size_t at = 0; (at = text.find(word, at)) != text.npos; at += word.size()) ++count;
        EXPECT_EQ(count, expected) << word;
    }

    const temporary_folder folder;
    // Initialised from `folder`, which therefore has to be declared first.
    const std::string output = folder / "document.ps";
    HDC printer = nullptr;
    const image photo = photo_image(61, 40);
};

TEST_F(Print, InBandsOf64KilobytesOrInOnePiece) {
    // Left, top, width and height as fractions of the 612 x 792 page: 153, 396, 306 and 396.
    const double part[] = {0.25, 0.5, 0.5, 0.5};
    const progress_log log;
    EXPECT_OK(QM_dspl_page_print(photo, 0, printer, part, 0));
    // The 61 x 40 photo keeps its proportions, so 306 pixels of width need 201 rows. A row takes
    // 920 bytes at 24 bits with padding, so 64 KB hold 71 rows and the 201 rows need three bands.
    // That is the 3 in the last check, and the single piece adds 1.
    EXPECT_EQ(log.calls.size(), 201U);
    EXPECT_OK(QM_dspl_image_print(photo, 0, printer, 1));
    EXPECT_EQ(log.calls.size(), 201U + 40U);
    EXPECT_EQ(painted_areas, (std::vector<box>{{153, 396, 306, 396}, {0, 0, 612, 792}}));
    expect_in_output("/ImageType 1", 3 + 1);
}

TEST_F(Print, DocumentFillsItsGridPageAfterPage) {
    // The null entry keeps its cell: the callback still hears of number 3, but nothing is painted
    // there.
    const HQUIL images[] = {photo, photo, nullptr, photo, photo, photo};
    std::vector<std::pair<int32_t, int32_t>> calls;
    const auto note = [](void* user, int32_t number, int32_t cell) QM_CALL -> int32_t {
        static_cast<decltype(calls)*>(user)->emplace_back(number, cell);
        // Returns 0 for the fifth image, which is still printed. The sixth is not.
        return number < 5;
    };
    QM_dspl_grp_reset(nullptr, 0);
    EXPECT_EQ(QM_dspl_document_print(images, 6, 0, printer, 2, 2, 0.1, 0.05, 1, note, &calls), 1)
        << "the earlier error";
    EXPECT_EQ(calls, (decltype(calls){{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 0}}));
    // The gaps are 0.1 of 612 and 0.05 of 792, about 61 and 40 pixels. That leaves cells of 275 x
    // 376, and the second column and row start at 336 and 416. The fifth image opens a new page in
    // the first cell.
    EXPECT_EQ(painted_areas,
              (std::vector<box>{{0, 0, 275, 376}, {336, 0, 275, 376}, {336, 416, 275, 376}, {0, 0, 275, 376}}));
    expect_in_output("%%Page: ", 2);
}

TEST_F(Print, StoppingEndsTheDocumentAndReleasesEverything) {
    const HQUIL images[] = {photo, photo};
    set_key(photo, white);
    expect_no_gdi_leak([&] {
        for (const int32_t in_one_piece : {0, 1}) {
            // Interrupts at the fifth progress call, while the first image is being printed. The
            // single painted area shows that the second image was not begun.
            const progress_log log(5);
            painted_areas.clear();
            EXPECT_DISPLAY_ERROR(
                QM_dspl_document_print(images, 2, 0, printer, 2, 1, 0, 0, in_one_piece, nullptr, nullptr),
                QM_ERR_INTERRUPTED);
            EXPECT_EQ(log.calls.size(), 5U);
            EXPECT_EQ(painted_areas.size(), 1U);
        }
    });
    expect_in_output("/ImageType 1", 0);
}

using PrintToMemory = DisplayTest;

TEST_F(PrintToMemory, OnePieceEqualsBands) {
    const image shown = noise_image(30, 26, 4);
    const image mask = noise_image(12, 30, 1);
    const QM_point offset{-2, 5};
    // Twice the size, and larger than the drawing rectangle.
    set_rects(shown, {6, 2, 20, 20}, {0, 0, 40, 40}, {4, 6, 30, 40});
    // Part of the drawing rectangle stays free of the image, so the background is compared as
    // well.
    QM_dspl_background_set(shown, 0, QM_BACKGROUND_AROUND, nullptr, nullptr);
    for (const uint32_t flags : {0x000, 0x001, 0x031, 0x210, 0x311}) {
        QM_dspl_transparency_set(shown, 0, flags, nullptr, mask, nullptr, &offset);
        for (const int32_t orientation : {1, 2, 6}) {
            QM_dspl_orientation_set(shown, 0, orientation);
            // A new canvas for each combination, so that pixels left by an earlier one cannot hide
            // a difference.
            const canvas target(50, 50);
            EXPECT_OK(QM_dspl_image_print(shown, 0, target, 1));
            // The expected picture comes from ordinary drawing on a second canvas with the same
            // settings, so the two ways of output check each other.
            EXPECT_PICTURE(target.shown(), canvas(50, 50).draw(shown)) << std::hex << flags << ' ' << orientation;
        }
    }
}

TEST_F(PrintToMemory, Failures) {
    const image shown = noise_image(4, 4, 8);
    const HQUIL images[] = {shown, shown};
    const canvas target(8, 8);
    // A grid without columns is refused as a setting.
    EXPECT_DISPLAY_ERROR(QM_dspl_document_print(images, 2, 0, target, 0, 1, 0, 0, 0, nullptr, nullptr),
                         QM_ERR_DISPLAY_SETTING);

    // Without a context, EndPage fails with 0 or less.
    EXPECT_DISPLAY_ERROR(QM_dspl_document_print(images, 2, 0, nullptr, 1, 1, 0, 0, 0, nullptr, nullptr),
                         QM_ERR_FAILURE);
}

}  // namespace
}  // namespace qm::test
