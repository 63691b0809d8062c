/*
 * Puts Photoshop files together byte by byte and checks how the merged picture, the layers, the
 * tags and the resources are loaded, and how the resolution is saved. The parts nest: resource and
 * layers build sections, psd wraps them in a file, and sized puts the big-endian length before
 * each. Tests then change single bytes by offset, so they depend on the exact layout that psd
 * writes.
 */
#include "formats/artwork.hpp"

namespace qm::test {
namespace {

byte_vector sized(const byte_vector& data) { return big().u32({length(data)}).append(data); }

// The name "ab" with its length byte gets a zero to make it even, and so does data of odd size.
// The length counts the data without that zero: a resource of one byte says 1 and takes 2.
byte_vector resource(int32_t id, const byte_vector& data) {
    return big().text("8BIM").u16({id}).u8({2}).text("ab").zeros(1).append(sized(data)).zeros(data.size() % 2);
}

/// Of 2 by 1 pixels.
byte_vector psd(int32_t mode, int32_t channels, const byte_vector& merged, const byte_vector& resources = {},
                const byte_vector& layers = {}) {
    // The height stands before the width. The depth is at offset 22, which ColourModes relies on
    // to change it. The merged data must begin with its two-byte compression code.
    return big()
        .text("8BPS")
        .u16({1, 0, 0, 0, channels})
        .u32({1, 2})
        .u16({8, mode})
        .u32({0})
        .append(sized(resources))
        .append(sized(layers))
        .append(merged);
}

/// Two layers. The second has coded grey, transparency, and a mask of one pixel.
byte_vector layers() {
    const byte_vector mask = big().u32({0, 0, 1, 1}).u8({255, 2, 0, 0});
    // The count of layers is negative, and its absolute value is what counts: two layers. In
    // Photoshop files the sign says that the merged picture's first alpha channel holds its
    // transparency.
    file_builder info = big().u16({-2});
    info.u32({0, 0, 1, 1}).u16({1, 0}).u32({3}).text("8BIMnorm").zeros(4).append(sized(byte_vector(12)));
    // The rectangle is top 4, left 5, bottom 5, right 7, so 2 by 1 pixels. Each channel gives its
    // id and its length including the compression code: -1 is transparency, 0 grey and -2 the
    // mask.
    info.u32({4, 5, 5, 7})
        .u16({3, -1})
        .u32({4})
        .u16({0})
        .u32({6})
        .u16({-2})
        .u32({3})
        .text("8BIMmul ")
        .u8({200, 0, 0, 0});
    info.append(
        sized(big().append(sized(mask)).u32({8, 0, 0}).u8({5}).text("shade").zeros(2).text("8BIMlyid").u32({4, 1})));
    // The channels in the order of their records. Lengths 3, 4, 6 and 3 make up these 16 bytes. In
    // the coded grey, 0, 2 is the size of the packed row, and 0xFF, 100 repeats 100 twice.
    info.u8({0, 0, 11, 0, 0, 255, 51, 0, 1, 0, 2, 0xFF, 100, 0, 0, 77});
    return big().append(sized(info)).append(sized({1, 2}));
}

TEST(Psd, ColourModes) {
    // Raw data, two bytes a plane. RGB takes the fourth plane as alpha and ignores the fifth; CMYK
    // takes the fifth.
    const byte_vector planes{0, 0, 255, 0, 254, 255, 253, 255, 252, 255, 9, 8};
    const image rgb = load_bytes(psd(3, 5, planes));
    EXPECT_EQ(pixels_of(rgb).values, (values{0xFFFEFD, 0x00FFFF}));
    EXPECT_EQ(alpha_of(rgb), (values{252, 255}));

    const image inks = load_bytes(psd(4, 5, planes));
    EXPECT_EQ(inks.storage(), uint32_t{QM_STORAGE_CMYK});
    // Inks are stored inverted in the file: 255, 254, 253, 252 become 0, 1, 2, 3, with cyan in the
    // lowest byte.
    EXPECT_EQ(pixels_of(inks).values, (values{0x03020100, 0xFF}));
    EXPECT_EQ(alpha_of(inks), (values{9, 8}));
    QM_color_space_level_set(QM_COLOR_SPACE_CMYK, QM_COLOR_LEVEL_CONVERTED);
    EXPECT_EQ(loaded_values(psd(4, 5, planes))[1], 0x00FFFFU);
    // The level is global and has to be put back for the tests that follow.
    QM_color_space_level_set(QM_COLOR_SPACE_CMYK, QM_COLOR_LEVEL_STORED);

    // The packed sizes of both channels, 3 and 2, come before all the data. The second channel is
    // not shown in the pixels.
    EXPECT_EQ(loaded_values(psd(1, 2, big().u16({1, 3, 2}).u8({1, 5, 6, 0xFF, 9}))), (values{5, 6}));
    EXPECT_EQ(load_errors(psd(5, 3, planes)), codes{QM_ERR_HEADER_INVALID});
    EXPECT_EQ(load_errors(with_big(psd(3, 3, planes), 22, 16, 2)), codes{QM_ERR_FORMAT_BIT_COUNT});
    EXPECT_EQ(load_errors(psd(3, 3, with_big(planes, 0, 2, 2))), codes{QM_ERR_COMPRESSION_UNSUPPORTED});
}

TEST(Psd, LayersArePages) {
    const byte_vector merged{0, 0, 1, 2}, file = psd(1, 1, merged, {}, layers());
    EXPECT_EQ(info_of(file).page_count, 3);
    // A layer section of length 0 has no layers, even if the bytes after it could be read as a
    // count of 5.
    EXPECT_EQ(info_of(psd(1, 1, merged, {}, big().u32({0, 0x50000}))).page_count, 1);
    // Page 1 is the merged picture and the layers follow it. Page 0 gives the first layer, and a
    // page past the last gives the merged picture.
    EXPECT_EQ(loaded_values(file, 0), values{0x0B0B0B});
    EXPECT_EQ(loaded_values(file, 4), (values{1, 2}));
    EXPECT_EQ(info_of(file, 3).compression, QM_COMPRESSION_RLE);
    const image layer = load_bytes(file, 3);
    // Transparency darkens the grey: 100 * 51 / 255 = 20, or 0x14. In mode 8, below, the grey
    // stays 100.
    EXPECT_EQ(pixels_of(layer).values, (values{0x646464, 0x141414}));
    EXPECT_EQ(alpha_of(layer), (values{255, 51}));
    EXPECT_EQ(loaded_values(psd(8, 1, merged, {}, layers()), 3), (values{100, 100}));
    expect_every_load_form_agrees(file, 3);

    const scoped_control masks(QM_CONTROL_PSD_LAYER_MASK, 1);
    EXPECT_EQ(loaded_values(file, 3), values{77});
}

TEST(Psd, DamagedLayersDoNoHarm) {
    const byte_vector file = psd(1, 1, {0, 0, 1, 2}, resource(7, {1}), layers());
    for (size_t offset = 0; offset < file.size(); ++offset) {
        // Each byte in turn becomes 0, 255 and one more than it was.
        for (const int32_t value : {0, 0xFF, file[offset] + 1}) {
            const byte_vector damaged = with_big(file, offset, value, 1);
            const auto size = static_cast<uint32_t>(damaged.size());
            QM_DIB_header header{};
            QM_info_get_mem(damaged.data(), size, 3, nullptr, nullptr, &header);
            // Damaged sizes can ask for huge images, which would only cost time and memory. If the
            // information fails, the header stays zero and the load is still tried.
            if (std::max(header.width, header.height) > 1000) continue;
            image layer;
            const int32_t errors = QM_load_mem(damaged.data(), size, 3, 1, layer.out());
            // An image must be returned exactly when no error is.
            ASSERT_EQ(errors == 0, layer != nullptr) << value << " at " << offset;
        }
    }
}

TEST(Psd, LayersReportTheirTags) {
    const tag_log log;
    load_bytes(psd(1, 1, {0, 0, 1, 2}, resource(7, {1}), layers()), 2);
    EXPECT_EQ(log.ids(),
              (values{2100, 2101, 2102, 2103, 2104, 2105, 2106, 2110, 2123, 2121, 2111, 2113, 2114, 2115, 2116,
                      2117, 2118, 2121, 2121, 2121, 2111, 2113, 2114, 2115, 2116, 2117, 2118, 2119, 2120, 2112}));
    EXPECT_EQ(log.at(QM_TAG_PSD_RESOURCE).value, resource(7, {1}));
    // The values begin with the number of the layer, here 1 and below 2 for the mask, which only
    // the second layer has. The name has it as text.
    EXPECT_EQ(log.at(QM_TAG_PSD_LAYER_BOUNDS).value, file_builder().u32({1, 0, 1, 0, 1}).contents);
    EXPECT_EQ(log.at(QM_TAG_PSD_LAYER_MASK).value, file_builder().u8({2}).u32({0, 0, 1, 1}).u8({255, 2}).contents);
    EXPECT_EQ(log.at(QM_TAG_PSD_LAYER_NAME).value, big().text("2 shade").zeros(8).contents);
}

TEST(Psd, ResolutionAndThumbnailAreResources) {
    const auto with = [](const byte_vector& resources) { return psd(1, 1, {0, 0, 1, 2}, resources); };
    const QM_resolution mixed = resolution_of(load_bytes(with(resource(1005, big().u16({72, 0, 1, 1, 28, 0, 2, 1})))));
    // The second resolution is 28 per centimetre, and 28 * 2.54 gives 71 per inch.
    EXPECT_EQ((values{mixed.x_numerator, mixed.y_numerator}), (values{72, 71}));

    const byte_vector jpeg = save_bytes(photo_image(8, 8), QM_SAVE_FORMAT(QM_FORMAT_JPEG, QM_COMPRESSION_JPEG));
    image small;
    const auto load = [&](int32_t id, int32_t format) {
        // The format is the first word of a 28-byte header before the JPEG. Id 1036 counts as no
        // thumbnail, while 1033 with format 0 is found but cannot be read.
        const byte_vector file = with(resource(id, big().u32({format}).zeros(24).append(jpeg)));
        return QM_load_thumbnail_mem(file.data(), static_cast<uint32_t>(file.size()), small.out());
    };
    EXPECT_ERROR(load(1036, 1), QM_ERR_NO_THUMBNAIL);
    EXPECT_ERROR(load(1033, 0), QM_ERR_THUMBNAIL_READ);
    ASSERT_OK(load(1033, 1));
    EXPECT_EQ(pixels_of(small).values, loaded_values(jpeg));
}

TEST(Psd, TheResolutionIsWrittenPerInchWhateverTheUnitOfHeaders) {
    for (const int32_t unit : {QM_UNIT_INCH, QM_UNIT_METER}) {
        QM_DIB_resolution_units_set(unit);
        const image source = artwork(1, 1, 24);
        QM_image_resolution_set(source, 72, 1, 300, 1, QM_UNIT_INCH);
        // The offset is 26 bytes of file header, two empty or leading lengths of 4, and 12 bytes
        // before the data of the first resource.
        EXPECT_EQ(slice(save_bytes(source, QM_FORMAT_PSD), 46, 16), big().u16({72, 0, 1, 2, 300, 0, 1, 2}).contents);
    }
}

}  // namespace
}  // namespace qm::test
