// Text files as pages: what needs no fonts.
#include "text_pages.hpp"

namespace qm::test {
namespace {

using namespace std::string_view_literals;

int32_t detected(std::string_view start) {
    // The -1 stays if the call sets nothing, and matches no format.
    int32_t format = -1;
    QM_fltr_detect_mem(start.data(), static_cast<uint32_t>(start.size()), &format);
    return format;
}

TEST(TextPages, AreDetectedAsSevenBitOrTwoByteTextOnceSwitchedOn) {
    // This has to run before detection is switched on below.
    EXPECT_NE(detected("plain words\n"), QM_FORMAT_TXT);
    const text_detection on;
    // The sv suffix keeps the length of a literal that contains a zero byte. A lead byte such as
    // 0x82 needs a fitting second byte: 0xA0 will do, 0x20 will not. A lead byte that is the very
    // last one is accepted without its partner.
    const std::pair<std::string_view, bool> starts[] = {
        {"words\0\x01\x1F and more\r\n"sv, true},
        {"pair \x82\xA0 and \x9F\x40 \xE0\xFC"sv, true},
        {"half-width \xA1\xDF"sv, true},
        {"lead at the end \x85"sv, true},
        {"\x80 then anything"sv, false},
        {"pair \x82\x20 broken"sv, false},
        {"\xFD\x40 no lead"sv, false},
    };
    // A refused start may still be taken for some other format; it just must not be text.
    for (const auto& [start, is_text] : starts) EXPECT_EQ(detected(start) == QM_FORMAT_TXT, is_text) << start;
}

TEST(TextPages, DescribeAPageFromTheOptions) {
    EXPECT_EQ(answers_of(QM_FORMAT_TXT), (format_answers{"TXT", "TXT", "*.txt", 7}));
    EXPECT_EQ(compressions_of(QM_FORMAT_TXT), codes{});

    const text_detection on;
    const byte_vector file = bytes_of("a line\n");
    int32_t format = 0;
    int32_t compression = -1;
    QM_DIB_header header{};
    // No fonts are needed, since the size follows from the options alone: 1700 by 2200 pixels at
    // 200 per inch is 8.5 by 11 inches.
    ASSERT_OK(QM_info_get_mem(file.data(), static_cast<uint32_t>(file.size()), 1, &format, &compression, &header));
    EXPECT_EQ((std::vector<int32_t>{format, compression, header.width, header.height, header.bits, header.x_resolution,
                                    header.y_resolution}),
              (std::vector<int32_t>{QM_FORMAT_TXT, 0, 1700, 2200, 1, QM_convert_DPI_to_PPM(200),
                                    QM_convert_DPI_to_PPM(200)}));

    const scoped_control x_dpi(QM_CONTROL_TEXT_X_RESOLUTION, 300);
    // Page sizes are in thousandths of an inch: 1001 at 300 per inch is 300.3, which becomes 300
    // pixels.
    const scoped_control width(QM_CONTROL_TEXT_PAGE_WIDTH, 1001);
    const scoped_control height(QM_CONTROL_TEXT_PAGE_HEIGHT, 0);
    // Page 9 of a one-line file is described without an error, because nothing counts the pages
    // here.
    ASSERT_OK(QM_info_get_mem(file.data(), static_cast<uint32_t>(file.size()), 9, &format, &compression, &header));
    EXPECT_EQ((std::vector<int32_t>{header.width, header.height, header.x_resolution}),
              (std::vector<int32_t>{300, 0, QM_convert_DPI_to_PPM(300)}));
}

TEST(TextPages, ReportFilesThatCannotBeOpenedOrMeasured) {
    const temporary_folder folder;
    const std::string missing = folder / "none.txt";
    HQUIL image = nullptr;
    int32_t width = -1;
    EXPECT_ERROR(QM_ascii_import(missing.c_str(), 1, &image), QM_ERR_FILE_OPEN);
    EXPECT_EQ(image, nullptr);
    EXPECT_ERROR(QM_ascii_page_width_get(missing.c_str(), &width), QM_ERR_FILE_OPEN);

    const text_file with_nul("one\ntw\0o\n"sv);
    EXPECT_ERROR(QM_ascii_page_width_get(with_nul.name().c_str(), &width), QM_ERR_TIFF_UNEXPECTED_DATA);
    // The failed call has set the width to 0; before it, the variable held -1.
    EXPECT_EQ(width, 0);
    EXPECT_ERROR(QM_ascii_page_width_get(nullptr, &width), QM_ERR_FILE_OPEN);
    EXPECT_ERROR(QM_ascii_page_width_get(with_nul.name().c_str(), nullptr), QM_ERR_POINTER);
}

#ifndef _WIN32
TEST(TextPages, NeedFontsToBeCountedDrawnOrMeasured) {
    const text_file file("one\ttwo\n");
    HQUIL image = nullptr;
    int32_t width = -1;
    // The import runs with text detection off, and even when it fails it must leave the flag of
    // each format as it found it.
    const auto before = detection_flags();
    EXPECT_ERROR(QM_ascii_import(file.name().c_str(), 1, &image), QM_ERR_PLATFORM);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(detection_flags(), before);
    EXPECT_ERROR(QM_ascii_page_width_get(file.name().c_str(), &width), QM_ERR_PLATFORM);

    // Counting pages goes by detection, so text has to be switched on first. Doing it earlier
    // would have changed the flags compared above.
    const text_detection on;
    int32_t count = -1;
    const byte_vector text = bytes_of("one\n");
    EXPECT_ERROR(QM_page_count_get_mem(text.data(), static_cast<uint32_t>(text.size()), &count), QM_ERR_PLATFORM);
}
#endif

}  // namespace
}  // namespace qm::test
