#include "formats/rasters.hpp"

namespace qm::test {
namespace {

/// One row, without colours, behind a window name.
struct dump {
    int32_t format = 2, depth = 24, bits = 32, width = 1;
    int32_t byte_order = 1, bit_order = 1, unit = 32, visual_class = 4;
    int64_t red = 0xFF0000, green = 0xFF00, blue = 0xFF;

    byte_vector with(file_builder::numbers data) const {
        const auto line = static_cast<int64_t>(data.size()) / (format == 1 ? depth : 1);
        file_builder file(QM_BIG_ENDIAN);
        file.u32({104, 7, format, depth, width, 1, 0, byte_order, unit, bit_order, unit, bits, line, visual_class});
        return file.u32({red, green, blue}).zeros(32).text("name").u8(data);
    }
};

TEST(Xwd, ReadsEveryLayout) {
    const std::pair<byte_vector, values> files[] = {
        {dump{}.with({0, 1, 2, 3}), {0x010203}},
        {dump{.visual_class = 5}.with({0, 1, 2, 3}), {0x010203}},
        {dump{.byte_order = 0, .bit_order = 0}.with({3, 2, 1, 0}), {0x010203}},
        {dump{.bits = 24}.with({1, 2, 3}), {0x010203}},
        {dump{.depth = 30, .red = 0x3FF00000, .green = 0xFFC00, .blue = 0x3FF}.with({0x3F, 0xF0, 0x02, 0}), {0xFF0080}},
        {dump{.depth = 16, .bits = 16, .red = 0xF800, .green = 0x7E0, .blue = 0x1F}.with({0xFF, 0xFF}), {0xF8FCF8}},
        {dump{.depth = 4, .bits = 4, .width = 2, .byte_order = 0, .bit_order = 0}.with({0x21}), {0x111111, 0x222222}},
        {dump{.depth = 4, .bits = 8, .width = 2}.with({1, 2}), {0x111111, 0x222222}},
        {dump{.format = 1, .depth = 2, .width = 2, .unit = 8}.with({0x80, 0x40}), {0xAAAAAA, 0x555555}},
        {dump{.format = 0, .depth = 1, .width = 2, .byte_order = 0}.with({0, 0, 0, 0x80}), {0xFFFFFF, 0}},
        {dump{.format = 0, .depth = 1, .width = 2, .byte_order = 0, .bit_order = 0}.with({1, 0, 0, 0}), {0xFFFFFF, 0}},
        {dump{.depth = 1, .bits = 1, .width = 2, .bit_order = 0}.with({0, 0, 0, 1}), {0xFFFFFF, 0}},
    };
    for (const auto& [file, colors] : files) EXPECT_EQ(colors_of(load_bytes(file)).values, colors);
}

TEST(Xwd, RefusesWhatItCannotRead) {
    EXPECT_EQ(load_errors(with_number(dump{}.with({0, 0, 0, 0}), 7, 6, 1)), codes{QM_ERR_FILE_TYPE});
    for (const dump& bad : {dump{.format = 3}, dump{.format = 1}, dump{.bits = 12}, dump{.visual_class = 3}}) {
        EXPECT_EQ(load_errors(bad.with({0, 0, 0, 0})), codes{QM_ERR_FILE_FORMAT});
    }
    EXPECT_EQ(load_errors(dump{.width = 2}.with({0, 0, 0, 0})), codes{QM_ERR_HEADER_INVALID});
}

TEST(Xwd, WritesTrueColorAndExchangesTags) {
    const image source = make_image(1, 1, 24, values{0x010203});
    const byte_vector file = save_bytes(source, QM_FORMAT_XWD);
    EXPECT_EQ(file, byte_vector(file_builder(QM_BIG_ENDIAN)
                                    .u32({100, 7, 2, 24, 1, 1, 0, 1, 32, 1, 32, 32, 4, 4, 0xFF0000, 0xFF00, 0xFF, 8})
                                    .u32({256, 0, 1, 1, 0, 0, 0, 0x010203})));

    const tag_log log;
    load_bytes(file);
    EXPECT_EQ(log.ids(), (values{1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6}));
    const tag_answers answers({{QM_TAG_XWD_WIDTH, 200}});
    EXPECT_EQ(number_at(save_bytes(source, QM_FORMAT_XWD), 52, 4, QM_BIG_ENDIAN), 200U);
}

TEST(Xwd, WritesPlanes) {
    const scoped_control planes(QM_CONTROL_XWD_PIXMAP_KIND, 1);
    const byte_vector file = save_bytes(make_image(8, 1, 8, values{0, 1, 2, 3, 4, 5, 6, 7}), QM_FORMAT_XWD);
    EXPECT_EQ(slice(file, 100 + 12 * 256), (byte_vector{0, 0, 0, 0, 0, 0x0F, 0x33, 0x55}));
    const image source = sample(13, 3, 4);
    EXPECT_EQ(pixels_of(load_bytes(save_bytes(source, QM_FORMAT_XWD))), pixels_of(source));
    expect_truncation_is_noticed(save_bytes(source, QM_FORMAT_XWD));
    EXPECT_EQ(save_errors(sample(1, 1, 24), QM_FORMAT_XWD), codes{QM_ERR_FORMAT_BIT_COUNT});

    const scoped_control unknown(QM_CONTROL_XWD_PIXMAP_KIND, 3);
    EXPECT_EQ(save_errors(source, QM_FORMAT_XWD), codes{QM_ERR_OPTION});
}

}  // namespace
}  // namespace qm::test
