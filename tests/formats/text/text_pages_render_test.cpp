// Text files as pages, counted, drawn and measured with the system's fonts. A fixed-pitch face keeps the layout
// predictable; the glyphs themselves are not compared with anything.
#include <windows.h>

#include <algorithm>

#include "text_pages.hpp"

namespace qm::test {
namespace {

using namespace std::string_view_literals;

/// A 400 by 400 page at 200 per inch whose edges lie 50 pixels in, in the tabbed or the formatted layout.
class TextPage : public testing::Test {
protected:
    TextPage() { EXPECT_OK(QM_image_control_set(QM_CONTROL_TEXT_FACE, reinterpret_cast<intptr_t>("Liberation Mono"))); }
    ~TextPage() override { QM_image_control_set(QM_CONTROL_TEXT_FACE, reinterpret_cast<intptr_t>("")); }

    const scoped_control width_{QM_CONTROL_TEXT_PAGE_WIDTH, 2000};
    const scoped_control height_{QM_CONTROL_TEXT_PAGE_HEIGHT, 2000};
    const scoped_control left_{QM_CONTROL_TEXT_LEFT_MARGIN, 250};
    const scoped_control right_{QM_CONTROL_TEXT_RIGHT_MARGIN, 250};
    const scoped_control top_{QM_CONTROL_TEXT_TOP_MARGIN, 250};
    const scoped_control bottom_{QM_CONTROL_TEXT_BOTTOM_MARGIN, 250};
    const text_detection detection_;
};

int32_t page_count(std::string_view text) {
    int32_t count = -1;
    EXPECT_OK(QM_page_count_get_mem(text.data(), static_cast<uint32_t>(text.size()), &count));
    return count;
}

pixel_grid drawn(std::string_view text, int32_t page = 1) { return colors_of(load_bytes(bytes_of(text), page)); }

bool is_white(const pixel_grid& page) {
    return std::ranges::all_of(page.values, [](uint32_t color) { return color == 0xFFFFFF; });
}

std::string lines(int32_t count, bool is_ended = true) {
    std::string text;
    for (int32_t line = 1; line <= count; ++line) text += "line " + std::to_string(line) + "\n";
    if (!is_ended && !text.empty()) text.pop_back();
    return text;
}

/// The bounds of the ink: left, top, right, bottom, each inclusive.
std::array<int32_t, 4> ink_of(const pixel_grid& page) {
    std::array<int32_t, 4> bounds{page.width, page.height, -1, -1};
    for (int32_t y = 0; y < page.height; ++y) {
        for (int32_t x = 0; x < page.width; ++x) {
            if (page.at(x, y) == 0xFFFFFF) continue;
            bounds = {std::min(bounds[0], x), std::min(bounds[1], y), std::max(bounds[2], x), std::max(bounds[3], y)};
        }
    }
    return bounds;
}

TEST_F(TextPage, TabbedTextFlowsOverPagesOfWholeLines) {
    // Five lines of 60 pixels fill the 300 between the edges: the next line would start a page of its own.
    const scoped_control size(QM_CONTROL_TEXT_POINT_SIZE, 0);
    const scoped_control lines_per_page(QM_CONTROL_TEXT_LINES_PER_PAGE, 5);
    const std::pair<std::string, int32_t> files[] = {
        {lines(4), 1},        {lines(5), 2},  {lines(6), 2},
        {lines(6, false), 2}, {lines(11), 3}, {std::string("a\0b\0c\0d\0e\0f", 11), 2},
    };
    for (const auto& [text, pages] : files) EXPECT_EQ(page_count(text), pages) << text;

    const pixel_grid first = drawn(lines(7));
    EXPECT_EQ((std::vector<int32_t>{first.width, first.height}), (std::vector<int32_t>{400, 400}));
    EXPECT_EQ(pixels_of(load_bytes(bytes_of(lines(7)))).bits, 1);
    const auto ink = ink_of(first);
    EXPECT_GE(ink[0], 50);
    EXPECT_LE(ink[1], 50 + 30);
    EXPECT_GE(ink[3], 50 + 4 * 60);
    EXPECT_LE(ink[3], 350);
    const pixel_grid second = drawn(lines(7), 2);
    EXPECT_LT(ink_of(second)[3], 50 + 2 * 60);
    EXPECT_NE(drawn(lines(7, false), 2), drawn(lines(6), 2));  // the last line has no end, and is drawn
    EXPECT_EQ(drawn(lines(7, false), 2), second);
    EXPECT_TRUE(is_white(drawn(lines(7), 9)));
    EXPECT_EQ(errors(), codes{});
}

TEST_F(TextPage, FormattedTextCountsThePagesThatItDrawsOn) {
    // With cells of 60 pixels a line must start above 400 - 60 - 50: four fit on a page.
    const scoped_control formatted(QM_CONTROL_TEXT_FORMATTED, 1);
    const scoped_control size(QM_CONTROL_TEXT_POINT_SIZE, 60);
    const std::pair<std::string, int32_t> files[] = {
        {"one line", 1}, {lines(4), 1}, {lines(5), 2}, {lines(5, false), 2}, {lines(8), 2}, {lines(9), 3},
    };
    for (const auto& [text, pages] : files) EXPECT_EQ(page_count(text), pages) << text;

    const auto ink = ink_of(drawn(lines(6)));
    EXPECT_GE(ink[0], 50);
    EXPECT_GE(ink[3], 50 + 3 * 60);
    EXPECT_LE(ink[3], 290 + 60);
    EXPECT_EQ(drawn(lines(5, false), 2), drawn(lines(5), 2));
    EXPECT_FALSE(is_white(drawn(lines(5, false), 2)));
    EXPECT_EQ(load_errors(bytes_of(lines(5)), 3), (codes{QM_ERR_PAGE_MISSING}));
}

TEST_F(TextPage, TabsStopEveryFewCharactersAndCarriageReturnsVanish) {
    const scoped_control tab_size(QM_CONTROL_TEXT_TAB_SIZE, 4);
    for (const int32_t mode : {0, 1}) {
        const scoped_control formatted(QM_CONTROL_TEXT_FORMATTED, mode);
        // Text before a tab does not move what follows it, up to the stop.
        const auto after_tab = ink_of(drawn("\tX\n"));
        EXPECT_GT(after_tab[0], ink_of(drawn("X\n"))[0]) << mode;
        EXPECT_EQ(ink_of(drawn("ab\tX\n"))[2], after_tab[2]) << mode;
        EXPECT_EQ(drawn("a\rb\r\nc\r\r\n"), drawn("ab\nc\n")) << mode;
    }
    EXPECT_EQ(drawn("\tX\nab\tY\n"), drawn("    X\nab  Y\n"));  // the stops of a fixed-pitch face in the tabbed layout

    const scoped_control formatted(QM_CONTROL_TEXT_FORMATTED, 1);
    EXPECT_EQ(drawn("a\x01\x1B"
                    "b&c\n"),
              drawn("ab&c\n"));
    EXPECT_NE(drawn("b&c\n"), drawn("bc\n"));
}

/// The width of a line in Liberation Mono at this size and 200 per inch.
int32_t width_at(int32_t points, std::string_view line) {
    HDC context = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontA(-MulDiv(points, 200, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                             "Liberation Mono");
    HGDIOBJ previous = SelectObject(context, font);
    SIZE size{};
    GetTextExtentPoint32A(context, line.data(), static_cast<int>(line.size()), &size);
    SelectObject(context, previous);
    DeleteObject(font);
    DeleteDC(context);
    return size.cx;
}

TEST_F(TextPage, ANegativePointSizeFitsTheWidestLineBetweenTheMargins) {
    const scoped_control width(QM_CONTROL_TEXT_PAGE_WIDTH, 8500);
    const std::string widest(80, 'M');
    int32_t expected = 1;
    while (width_at(expected + 1, widest) < 1700 - 100) ++expected;
    ASSERT_GT(expected, 4);

    const std::string text = "short\n" + widest + "\nmiddling line\n";
    pixel_grid fitted;
    {
        const scoped_control size(QM_CONTROL_TEXT_POINT_SIZE, -1);
        fitted = drawn(text);
        int32_t points = 0;
        QM_image_control_get(QM_CONTROL_TEXT_POINT_SIZE, &points);
        EXPECT_EQ(points, -1);  // only the load's own copy of the options learns the size
    }
    const scoped_control size(QM_CONTROL_TEXT_POINT_SIZE, expected);
    EXPECT_EQ(fitted, drawn(text));
    const scoped_control larger(QM_CONTROL_TEXT_POINT_SIZE, expected + 1);
    EXPECT_NE(fitted, drawn(text));
}

TEST_F(TextPage, ThePageWidthIsWhatTheWidestLineNeeds) {
    const scoped_control formatted(QM_CONTROL_TEXT_FORMATTED, 1);
    const scoped_control size(QM_CONTROL_TEXT_POINT_SIZE, 40);
    const auto page_width = [](std::string_view text) {
        const text_file file(text);
        int32_t width = -1;
        EXPECT_OK(QM_ascii_page_width_get(file.name().c_str(), &width));
        return width;
    };
    const int32_t ten = page_width("0123456789\nab\n") - 500;
    EXPECT_GT(ten, 500);
    EXPECT_NEAR(page_width("abc\n" + std::string(30, 'x') + "\nabcdef") - 500, 3 * ten, 5);
    EXPECT_EQ(page_width("ab\n\t0123456\n"), page_width("0123456789\n"));  // a tab of three characters
    EXPECT_EQ(page_width(""), 500);
}

TEST_F(TextPage, TheImportReadsTextAndLeavesDetectionAsItWas) {
    const scoped_control point_size(QM_CONTROL_TEXT_POINT_SIZE, 20);
    const text_file file(lines(3));
    const pixel_grid expected = drawn(lines(3));
    for (const int32_t text_detected : {0, 1}) {
        QM_load_auto_detect_set(QM_FORMAT_TXT, text_detected);
        QM_load_auto_detect_set(QM_FORMAT_BMP, 0);
        const auto before = detection_flags();
        HQUIL handle = nullptr;
        ASSERT_OK(QM_ascii_import(file.name().c_str(), 1, &handle));
        const image imported(handle);
        EXPECT_EQ(colors_of(imported), expected);
        EXPECT_EQ(detection_flags(), before);
        QM_load_auto_detect_set(QM_FORMAT_BMP, 1);
    }
}

}  // namespace
}  // namespace qm::test
