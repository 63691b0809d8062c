/*
 * Saves small images as EPS and searches the bytes as text for exact PostScript fragments, line
 * ends included. Controls set through scoped_control choose encoding, placement and preview for
 * the saves that follow in the same scope. Refusals go through writer_errors, which skips the
 * conversions of a save. The last tests switch the preview on, read the 32-byte binary header by
 * offset and load the image back, since a load takes its pixels from the raster preview and not
 * from the program.
 */
#include "eps.hpp"

namespace qm::test {
namespace {

// Returns what lies strictly between the first match of first and the next match of last after it.
// A missing mark gives an empty string, which a caller must rule out before looking inside.
std::string between(const std::string& text, const std::string& first, const std::string& last) {
    const size_t start = text.find(first);
    if (start == std::string::npos) return {};
    const size_t end = text.find(last, start + first.size());
    return end == std::string::npos ? std::string() : text.substr(start + first.size(), end - start - first.size());
}

TEST(EpsWriter, NamesTheFiltersThatTheDataNeeds) {
    const image page = make_image(1728, 30, 1, [](int32_t x, int32_t y) { return (x + y) % 97 < 3 ? 1U : 0U; });
    const scoped_control hexadecimal(QM_CONTROL_EPS_ENCODING, 3);
    const std::string file = text_of(save_bytes(page, eps(QM_COMPRESSION_G4)));
    // The hexadecimal filter wraps the file and the fax filter reads its output, so their order
    // matters.
    EXPECT_NE(file.find("/DataSource currentfile /ASCIIHexDecode filter\n"
                        "<</Columns 1728 /Rows 30 /K -1 /EndOfBlock true>> /CCITTFaxDecode filter\n>>\nimage\n"),
              std::string::npos);
    EXPECT_NE(file.find(">\r\r\n\r\n% eject the page\r\nshowpage\r\n"), std::string::npos);

    const scoped_control binary(QM_CONTROL_EPS_ENCODING, 1);
    const std::string g3 = text_of(save_bytes(page, eps(QM_COMPRESSION_G3)));
    EXPECT_NE(g3.find("/DataSource currentfile <</Columns 1728 /Rows 30 /K 0 /EndOfBlock false>> /CCITTFaxDecode "
                      "filter\n"),
              std::string::npos);
    const std::string plain = text_of(save_bytes(page, eps()));
    EXPECT_NE(plain.find("/picstr 216 string def\r\n\r\n"), std::string::npos);
    EXPECT_NE(plain.find("/DataSource {currentfile picstr readstring pop}\n"), std::string::npos);
}

TEST(EpsWriter, PartsGroup3RowsByEolsThatEndAByte) {
    // Two white rows of 8: each is the run code 10011; an EOL that ends a byte lies between them, none after the last.
    const image white = make_image(8, 2, 1, [](int32_t, int32_t) { return 1U; });
    const scoped_control binary(QM_CONTROL_EPS_ENCODING, 1);
    const std::string file = text_of(save_bytes(white, eps(QM_COMPRESSION_G3)));
    // 10011 filled to a byte is 10011000, or 98; four zero bits and the twelve-bit EOL make 00 01;
    // the second row is 98 again. The length 21 (6 + 4 + 4 + 7 characters) is passed because the
    // 00 byte would otherwise end the literal.
    EXPECT_NE(file.find(std::string("image\n\x98\x00\x01\x98\r\n\r\n% eject", 21)), std::string::npos);
}

TEST(EpsWriter, PicksTheColourSpaceByDepthAndPalette) {
    const image gray = make_image(5, 3, 8, [](int32_t x, int32_t) { return x * 50U; });
    const std::string gray_file = text_of(save_bytes(gray, eps(QM_COMPRESSION_JPEG)));
    EXPECT_NE(gray_file.find("/DeviceGray  setcolorspace\r\n"), std::string::npos);
    EXPECT_NE(gray_file.find("/Decode [0 1]\n/BitsPerComponent 8\n"), std::string::npos);
    EXPECT_NE(gray_file.find("/DCTDecode filter\n"), std::string::npos);

    image colored = make_image(5, 3, 8, [](int32_t x, int32_t) { return x; });
    set_palette(colored, {0xFF0000, 0x00AB00});
    const std::string indexed = text_of(save_bytes(colored, eps()));
    // Only two colours are set, yet the table needs an entry for each 8-bit sample value: 256
    // entries * 3 bytes * 2 hexadecimal digits = 1536.
    const std::string table = between(indexed, "[\n/Indexed /DeviceRGB 255 \n<", ">\n]\n  setcolorspace\r\n");
    ASSERT_EQ(table.size(), 1536U);
    EXPECT_EQ(table.substr(0, 12), "ff000000ab00");
    EXPECT_NE(indexed.find("/Decode [0 255]\n/BitsPerComponent 8\n"), std::string::npos);

    // The palette of a shallow image may read as the first greys of a ramp: it is still indexed, at its own depth.
    image dark = make_image(5, 3, 4, [](int32_t x, int32_t) { return x; });
    values first_greys;
    for (uint32_t i = 0; i < 16; ++i) first_greys.push_back(i * 0x010101);
    set_palette(dark, first_greys);
    const std::string shallow = text_of(save_bytes(dark, eps()));
    EXPECT_NE(shallow.find("/Indexed /DeviceRGB 15 \n<"), std::string::npos);
    EXPECT_NE(shallow.find("/Decode [0 15]\n/BitsPerComponent 4\n"), std::string::npos);

    const std::string rgb = text_of(save_bytes(make_image(5, 3, 24, [](int32_t, int32_t) { return 0U; }), eps()));
    EXPECT_NE(rgb.find("/DeviceRGB  setcolorspace\r\n"), std::string::npos);
    // The matrix maps the unit square to 5 by 3 samples with y turned over: y = 1, the top, gives
    // -3 + 3 = 0, the first row. Each of the three components has its own 0 1 pair.
    EXPECT_NE(rgb.find("/Decode [0 1 0 1 0 1]\n/BitsPerComponent 8\n/ImageMatrix [5 0 0 -3 0 3]\n"), std::string::npos);
}

TEST(EpsWriter, RefusesWhatItCannotCodeBeforeWriting) {
    image colored = make_image(4, 4, 8, [](int32_t x, int32_t) { return x; });
    set_palette(colored, {0xFF0000});
    const image bitonal = make_image(4, 4, 1, [](int32_t x, int32_t) { return x % 2; });
    const image sixteen = make_image(4, 4, 4, [](int32_t, int32_t) { return 0U; });
    const image deep_gray = make_image(4, 4, gray16, [](int32_t, int32_t) { return 0U; });
    // The first four cases fail by depth or palette, the fifth by its coding, and the last two by
    // an encoding just outside the range 1 to 3.
    const struct {
        HQUIL source;
        int32_t compression;
        int32_t encoding;
        int32_t error;
    } cases[] = {
        {sixteen, QM_COMPRESSION_JPEG, 3, QM_ERR_WRITE_BIT_COUNT},
        {colored, QM_COMPRESSION_JPEG, 3, QM_ERR_WRITE_BIT_COUNT},
        {colored, QM_COMPRESSION_G4, 3, QM_ERR_WRITE_BIT_COUNT},
        {deep_gray, 0, 3, QM_ERR_WRITE_BIT_COUNT},
        {bitonal, QM_COMPRESSION_G3_2D, 3, QM_ERR_COMPRESSION},
        {bitonal, QM_COMPRESSION_NONE, 4, QM_ERR_COMPRESSION},
        {bitonal, QM_COMPRESSION_G4, 0, QM_ERR_COMPRESSION},
    };
    for (const auto& [source, compression, encoding, error] : cases) {
        const codes found = writer_errors(source, compression, encoding);
        EXPECT_EQ(found.empty() ? 0 : found.front(), error) << compression << " in encoding " << encoding;
    }
}

TEST(EpsWriter, PlacesTheImageOnThePage) {
    image square = make_image(1500, 1500, 1, [](int32_t, int32_t) { return 0U; });
    // 1500 pixels at 300 per inch are 5 inches, or 360 points. The box starts at 18 and hangs from
    // 774, so its right edge is 18 + 360 = 378 and its lower edge 774 - 360 = 414.
    ASSERT_OK(QM_image_resolution_set(square, 300, 1, 300, 1, QM_UNIT_INCH));
    const std::string actual = text_of(save_bytes(square, eps()));
    EXPECT_NE(actual.find("%%BoundingBox: 18.00000 414.00000 378.00000 774.00000\r\n"), std::string::npos);
    EXPECT_NE(actual.find("%% position the image on the page\r\n18.00000 414.00000 translate\r\n\r\n"),
              std::string::npos);
    EXPECT_NE(actual.find("%% size of image (on paper, in 1/72inch coords)\r\n360.00000 360.00000 scale\r\n\r\n"),
              std::string::npos);

    // Taller than the page: the image reaches below its bottom edge.
    const image tall = make_image(100, 12000, 1, [](int32_t, int32_t) { return 0U; });
    const scoped_control given(QM_CONTROL_EPS_PLACEMENT, 3);
    // With 0 here a row takes one point, so the lower edge is 774 - 12000 = -11226. Across, 100
    // pixels still take 24 points, which is 300 per inch.
    const scoped_control coarse(QM_CONTROL_EPS_Y_RESOLUTION, 0);
    const std::string tall_file = text_of(save_bytes(tall, eps()));
    EXPECT_NE(tall_file.find("%%BoundingBox: 18.00000 -11226.00000 42.00000 774.00000\r\n"), std::string::npos)
        << tall_file.substr(0, 200);

    // This placement stretches the image over the width from 18 to 594, 576 points. The height
    // follows as 576 * 100 / 800 = 72, and the box now stands at the bottom, from 18 to 90.
    const scoped_control fit(QM_CONTROL_EPS_PLACEMENT, 1);
    const image wide = make_image(800, 100, 1, [](int32_t, int32_t) { return 0U; });
    EXPECT_NE(text_of(save_bytes(wide, eps())).find("%%BoundingBox: 18.00000 18.00000 594.00000 90.00000\r\n"),
              std::string::npos);
}

TEST(EpsWriter, LetsTheCallerReplaceItsTexts) {
    tag_answers answers;
    // The answers carry a terminating zero, which must not reach the file: the line end follows
    // the title directly.
    answers.values[QM_TAG_EPS_TITLE] = bytes_of(std::string("Minutes") + '\0');
    answers.values[QM_TAG_EPS_TRANSLATE] = bytes_of(std::string("10 20 translate") + '\0');
    const std::string file = text_of(save_bytes(two_colors(0xFFFFFF, 0), eps()));
    EXPECT_NE(file.find("%%Title: Minutes\r\n%%Creator: Created by Velquist Quillmark\r\n"), std::string::npos);
    EXPECT_NE(file.find("\r\n\r\n10 20 translate\r\n\r\n%% size of image"), std::string::npos);
    EXPECT_EQ(file.find("position the image"), std::string::npos);
    // These texts get no answer: the writer must still ask exactly once for each, and then uses
    // its own.
    for (const uint32_t id : {QM_TAG_EPS_CREATOR, QM_TAG_EPS_BOUNDING_BOX, QM_TAG_EPS_SCALE}) {
        EXPECT_EQ(std::count(answers.asked.begin(), answers.asked.end(), id), 1) << id;
    }
}

TEST(EpsWriter, EndsAscii85DataAfterTheLastGroup) {
    const scoped_control ascii85(QM_CONTROL_EPS_ENCODING, 2);
    const image zeros = make_image(4, 2, 8, [](int32_t, int32_t) { return 0U; });
    EXPECT_NE(text_of(save_bytes(zeros, eps())).find("image\nzz~>\r\r\n\r\n% eject"), std::string::npos);
    // The bytes 1, 2, 3 are filled with a zero to 0x01020300 = 16909056, whose base-85 digits are
    // 0, 27, 45, 30, 6. Three bytes need only the first four, and adding 33 gives the characters
    // !<N?. A row padded to four bytes would yield five.
    const image three = make_image(3, 1, 8, [](int32_t x, int32_t) { return x + 1U; });
    EXPECT_NE(text_of(save_bytes(three, eps())).find("image\n!<N?~>\r\r\n"), std::string::npos);
}

TEST(EpsWriter, PutsATiffPreviewBehindTheProgram) {
    const image source = two_colors(0xFFFFFF, 0x000000);
    const std::string plain = text_of(save_bytes(source, eps()));
    EXPECT_EQ(plain.rfind("%!PS-Adobe-2.0 EPSF-2.0\r\n%%Title: Quillmark\r\n", 0), 0U);
    EXPECT_FALSE(load_errors(bytes_of(plain)).empty());

    const scoped_control preview(QM_CONTROL_EPS_PREVIEW, 1);
    const byte_vector file = save_bytes(source, eps(QM_COMPRESSION_G4));
    // The header gives start and length of the program at 4 and 8, and of the raster at 20 and 24.
    // The parts must join without a gap: the raster starts at 32 + text_length and ends with the
    // file.
    EXPECT_EQ(number_at(file, 0), 0xC6D3D0C5U);
    EXPECT_EQ(number_at(file, 4), 32U);
    const uint32_t text_length = number_at(file, 8), start = number_at(file, 20), length = number_at(file, 24);
    EXPECT_EQ(text_of(slice(file, 32 + text_length - 13, 13)), "%%Trailer\r\n\r\n");
    EXPECT_EQ(start, 32 + text_length);
    EXPECT_EQ(start + length, file.size());
    EXPECT_EQ(number_at(file, 28), 0xFFFFU);
    EXPECT_EQ(colors_of(load_bytes(slice(file, start))), colors_of(source));

    EXPECT_EQ(info_of(file).format, QM_FORMAT_EPS);
    EXPECT_EQ(colors_of(load_bytes(file)), colors_of(source));
    expect_short_buffers_fail(source, eps(QM_COMPRESSION_G4));
}

TEST(EpsReader, LoadsOnlyARasterPreview) {
    const scoped_control preview(QM_CONTROL_EPS_PREVIEW, 1);
    // With x below 6, x + 7 * y differs for each pixel and is at most 33, so the lowest byte
    // reaches 33 * 5 = 165 without a carry and no two pixels share a colour.
    const image source = make_image(6, 5, 24, [](int32_t x, int32_t y) { return 0x10305U * (x + 7 * y); });
    const byte_vector file = save_bytes(source, eps());

    // A metafile preview as well: the raster one is read.
    EXPECT_EQ(pixels_of(load_bytes(with_number(file, 12, 40))), pixels_of(source));

    // A raster start of 0 stands for no raster: the description then has width 0, and the load
    // fails.
    const byte_vector none = with_number(file, 20, 0);
    EXPECT_EQ(info_of(none).header.width, 0);
    EXPECT_EQ(load_errors(none), codes{QM_ERR_EPS_NO_PREVIEW});
    EXPECT_EQ(load_errors(with_number(none, 12, 40)), codes{QM_ERR_EPS_NO_PREVIEW});

    // Only a metafile: its page is described, but a load has no raster to deliver.
    const byte_vector metafile = save_bytes(source, QM_FORMAT_WMF);
    // The header takes 32 bytes and the program 5, so the metafile starts at 37. Both raster
    // fields are 0.
    byte_vector drawing =
        file_builder().u32({0xC6D3D0C5, 32, 5, 37, std::ssize(metafile), 0, 0, 0xFFFF}).text("%!PS\n");
    drawing.insert(drawing.end(), metafile.begin(), metafile.end());
    const file_info described = info_of(drawing);
    EXPECT_EQ(described.format, QM_FORMAT_EPS);
    EXPECT_EQ(described.header.width, info_of(metafile).header.width);
    EXPECT_EQ(described.header.height, info_of(metafile).header.height);
    EXPECT_EQ(load_errors(drawing), codes{QM_ERR_EPS_NO_PREVIEW});
    EXPECT_EQ(load_errors(slice(file, 0, 31)).front(), QM_ERR_HEADER_READ);
    EXPECT_EQ(load_errors(with_number(file, 20, file.size() + 10)).empty(), false);
    expect_truncation_is_noticed(file);
    // Leaves out the program and puts the raster at 32, right behind the header, so that damage
    // falls on the header and the raster instead of on PostScript text.
    byte_vector preview_only = slice(file, 0, 32);
    const byte_vector tiff = slice(file, number_at(file, 20));
    preview_only.insert(preview_only.end(), tiff.begin(), tiff.end());
    expect_damage_is_survived(with_number(preview_only, 20, 32));
}

}  // namespace
}  // namespace qm::test
