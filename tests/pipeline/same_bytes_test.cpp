// Every build must give the same bytes: chains of loading, processing and saving end in files whose hashes are fixed
// here. A build that differs points at floating point, bytes left uninitialised or a size that depends on the word.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/formats.hpp"

namespace qm::test {
namespace {

// Folds in one byte at a time, so the order of the bytes counts as well as their values. The
// product wraps at 64 bits, which is well defined for unsigned numbers; an empty file gives the
// starting value.
uint64_t hash_of(const byte_vector& bytes) {
    uint64_t hash = 0xCBF29CE484222325;  // 64-bit FNV-1a
    for (const uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001B3;
    return hash;
}

std::string hex(uint64_t hash) {
    char text[24];
    // Pads to 16 digits, because the hashes are compared as text and some begin with 0. The cast
    // fits the argument to the format on platforms where uint64_t is another type.
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(hash));
    return text;
}

/// Mixes the bits of a position into a grain that every compiler computes alike.
uint32_t grain(int32_t x, int32_t y) {
    // The casts come before the products, so that they wrap as unsigned numbers instead of
    // overflowing as signed ones.
    uint32_t mixed = static_cast<uint32_t>(x) * 0x9E3779B1U ^ static_cast<uint32_t>(y) * 0x85EBCA77U;
    mixed ^= mixed >> 15;
    // The shift applies to the product and keeps its top 3 bits, a grain of 0 to 7.
    return mixed * 0xC2B2AE3DU >> 29;
}

/// Diagonal colour ramps with grain, of odd sizes so that rows are padded.
image picture() {
    // A row of 61 pixels takes 183 bytes, which a format with rows aligned to 4 bytes pads to 184;
    // stray padding bytes would show up in the hash.
    return make_image(61, 47, 24, [](int32_t x, int32_t y) {
        // Passes 255 near the lower right corner and wraps: 40 + 180 + 46 with a grain of 7 is
        // 273, which becomes 17. This puts a hard edge into the ramp.
        const uint32_t red = (40 + 3 * x + y + grain(x, y)) % 256;
        // Stays between 108 and 237 and does not wrap. The swapped coordinates give green a grain
        // that differs from that of red.
        const uint32_t green = (200 - 2 * y + x / 2 + grain(y, x)) % 256;
        // Integer division makes blue rise in steps; the largest sum, 90 + 345 = 435, wraps to
        // 179.
        const uint32_t blue = (90 + x * y / 8) % 256;
        return red << 16 | green << 8 | blue;
    });
}

/// A page of text-like blocks and rules, for the bitonal codings.
image page() {
    // 157 pixels fill 19 bytes and 5 bits of a twentieth, so the unused bits at the end of a row
    // are part of what the hashes guard.
    return make_image(157, 83, 1, [](int32_t x, int32_t y) {
        // Rules lie on rows 3, 23, 43 and 63.
        const bool rule = y % 20 == 3;
        // A letter is 6 columns wide in a cell of 9 and covers rows 7 to 15 of each band of 20.
        // One cell in five stays blank, and the gap moves with the band: cells 0, 5, 10 in the
        // first, cells 4, 9, 14 in the second.
        const bool letter = y % 20 > 6 && y % 20 < 16 && x % 9 < 6 && (x / 9 + y / 20) % 5 != 0;
        // Ink is 0 and the background 1, hence the negation.
        return static_cast<uint32_t>(!(rule || letter));
    });
}

image gray_picture() {
    image gray = picture();
    // EXPECT rather than ASSERT, since an ASSERT can only return from a function without a result.
    EXPECT_OK(QM_IP_convert_to_gray(gray));
    return gray;
}

// Sends the image through a writer and the matching reader, so a difference in either one changes
// the final hash.
image loaded(const image& source, uint32_t format) { return load_bytes(save_bytes(source, format)); }

/// The date that a TIFF writer would take from the clock.
class fixed_date {
public:
    // Tag 306 is the date in TIFF. Its text is 19 characters and a terminator, which is added by
    // hand because std::string drops the one of the literal. Without a fixed date, the hashes of
    // TIFF files would change with the clock.
    fixed_date() { answers_.values[10000 + 306] = bytes_of(std::string("2000:01:01 00:00:00") + '\0'); }

private:
    // Holds the answer for as long as the object lives, so a test creates it before the first save
    // and keeps it to the end.
    tag_answers answers_;
};

// `make` builds the image, `format` is the coding of the final save, and `hash` is the expected
// result as 16 hex digits.
struct chain {
    const char* name;
    std::function<image()> make;
    uint32_t format;
    const char* hash;
};

/// A chain that makes a source and runs one step on it.
template <class Step>
std::function<image()> from(image (*source)(), Step step) {
    // Captures by value, because the returned function runs after from() has ended. The step works
    // on the image in place through its handle and returns nothing.
    return [source, step] {
        image result = source();
        step(result);
        return result;
    };
}

// A save format packs the file format into the low 16 bits and the compression above them.
constexpr uint32_t jpeg = QM_SAVE_FORMAT(QM_FORMAT_JPEG, QM_COMPRESSION_JPEG);
constexpr uint32_t g4_tiff = QM_SAVE_FORMAT(QM_FORMAT_TIFF, QM_COMPRESSION_G4);

// Chains that decode a file before processing it, or that resize and turn the picture. The hash of
// gray_jpeg stands a second time in the list for the grey picture, as the JPEG entry there; a
// change to the JPEG writer has to update both.
std::vector<chain> loading_and_geometry_chains() {
    return {
        {"jpeg_loaded_and_rotated",
         [] {
             image result = loaded(picture(), jpeg);
             EXPECT_OK(QM_IP_rotate_any_angle(result, 17.5, QM_ROTATE_GROW));
             return result;
         },
         QM_FORMAT_BMP, "88CCB28A985D3258"},
        {"progressive_jpeg_loaded",
         [] { return loaded(picture(), QM_SAVE_FORMAT(QM_FORMAT_JPEG, QM_COMPRESSION_PROGRESSIVE_JPEG)); },
         QM_FORMAT_BMP, "5993CF0AD1D45DF6"},
        {"gray_jpeg", gray_picture, jpeg, "4AACF43092071604"},
        {"png_loaded_and_enlarged_bicubic",
         [] {
             image result = loaded(picture(), QM_FORMAT_PNG);
             EXPECT_OK(QM_IP_resize(result, 83, 59, QM_RESIZE_BICUBIC));
             return result;
         },
         QM_FORMAT_PNG, "42FB583D40D5192F"},
        {"shrunk_by_area", from(picture, [](HQUIL x) { EXPECT_OK(QM_IP_resize(x, 40, 30, QM_RESIZE_AREA_AVERAGE)); }),
         QM_FORMAT_TIFF, "E8B88472384CE93A"},
        {"turned_right", from(picture, [](HQUIL x) { EXPECT_OK(QM_IP_rotate_multiple_90(x, QM_TURN_RIGHT)); }),
         QM_FORMAT_BMP, "BC3D70A630DD5AD9"},
        {"rotated_keeping_size",
         from(gray_picture, [](HQUIL x) { EXPECT_OK(QM_IP_rotate_any_angle(x, -33.3, QM_ROTATE_KEEP_SIZE)); }),
         QM_FORMAT_PCX, "6804DEC4DB3373C6"},
    };
}

// Chains of filters and effects on the colour picture, saved in different formats so that several
// writers are covered along the way. The noise must come from a repeatable sequence, or its hash
// could not be fixed.
std::vector<chain> tone_and_effect_chains() {
    return {
        {"gamma", from(picture, [](HQUIL x) { EXPECT_OK(QM_IP_contrast_gamma(x, nullptr, QM_CONTRAST_PIXELS, 1.7)); }),
         QM_FORMAT_TGA, "0FFD7E0F5980B1C8"},
        {"contrast",
         from(picture, [](HQUIL x) { EXPECT_OK(QM_IP_contrast_adjust(x, nullptr, QM_CONTRAST_PIXELS, 1.3, -20.5)); }),
         QM_FORMAT_RAS, "1F7328F199A3F1E0"},
        {"convolved",
         from(picture,
              [](HQUIL x) {
                  const int32_t kernel[] = {1, 2, 1, 2, -3, 2, 1, 2, 1};
                  EXPECT_OK(
                      QM_IP_convolve_matrix(x, nullptr, kernel, 3, 3, 6.5, QM_CHANNEL_RGB, QM_CONVOLVE_OFFSET, 0));
              }),
         QM_FORMAT_BMP, "074BB4DBC6BB5A3F"},
        {"sharpened_and_edges",
         from(picture,
              [](HQUIL x) {
                  // The order matters: the edge map works on the sharpened pixels, so its hash
                  // depends on both steps.
                  EXPECT_OK(QM_IP_sharpen(x, nullptr, 3));
                  EXPECT_OK(QM_IP_edge_map(x, nullptr, QM_EDGE_SOBEL));
              }),
         QM_FORMAT_SGI, "247615BB66008F05"},
        {"median", from(picture, [](HQUIL x) { EXPECT_OK(QM_IP_median(x, nullptr, 7, 7)); }), QM_FORMAT_BMP,
         "86BD899D94345F4E"},
        {"embossed",
         from(picture, [](HQUIL x) { EXPECT_OK(QM_FX_emboss(x, nullptr, 1.5, QM_DIRECTION_FROM_UPPER_LEFT)); }),
         QM_FORMAT_PSD, "8544AC84FC9182A8"},
        {"noise",
         from(picture,
              [](HQUIL x) {
                  EXPECT_OK(QM_FX_noise(x, nullptr, QM_NOISE_BELL, 40.0, 30, 0.5, QM_NOISE_RED | QM_NOISE_BLUE));
              }),
         QM_FORMAT_BMP, "5F43CD695C470A8F"},
        {"spotlight", from(picture, [](HQUIL x) { EXPECT_OK(QM_FX_spotlight(x, nullptr, 20, 25, 15, 9, 60)); }),
         QM_FORMAT_BMP, "9BA632476F8C1B4B"},
        {"blended",
         from(picture,
              [](HQUIL x) {
                  // The second picture has the same size and is flipped, so the blend mixes
                  // different pixels at nearly every position. It is released when the step ends.
                  const image second = picture();
                  EXPECT_OK(QM_IP_flip(second, QM_FLIP_VERTICAL));
                  EXPECT_OK(QM_IP_blend_percent(x, second, 37.5, QM_CHANNEL_RGB, nullptr));
              }),
         QM_FORMAT_BMP, "D4690AE16BFA6746"},
    };
}

// Chains that reduce colours or start from the bitonal page. Since Group 4 loses nothing,
// page_loaded_from_g4 ends in the same hash as the uncompressed PBM entry in the list for the
// page; if only one of them changes, the Group 4 coding is at fault and not the PBM writer.
std::vector<chain> reduction_and_page_chains() {
    constexpr uint32_t g3_tiff = QM_SAVE_FORMAT(QM_FORMAT_TIFF, QM_COMPRESSION_G3);
    constexpr uint32_t packed_tiff = QM_SAVE_FORMAT(QM_FORMAT_TIFF, QM_COMPRESSION_PACKBITS);
    return {
        {"error_diffusion", from(picture, [](HQUIL x) { EXPECT_OK(QM_IP_color_reduce_diffuse(x, 4, 0, nullptr)); }),
         QM_FORMAT_BMP, "A461896F5745CA9B"},
        {"median_cut", from(picture, [](HQUIL x) { EXPECT_OK(QM_IP_color_reduce_median_cut(x, 0, 64)); }),
         QM_FORMAT_PNG, "E9B591E2F9D98EC9"},
        {"octree", from(picture, [](HQUIL x) { EXPECT_OK(QM_IP_color_reduce_octree(x, 0, 100, 0, nullptr)); }),
         packed_tiff, "5F646E70E0F2B523"},
        {"ordered_dither", from(picture, [](HQUIL x) { EXPECT_OK(QM_IP_color_reduce_bayer(x, 4, nullptr)); }),
         QM_FORMAT_PCX, "4ED75D1F1DB15047"},
        {"threshold_to_g4",
         from(picture,
              [](HQUIL x) { EXPECT_OK(QM_IP_color_reduce_to_bitonal(x, QM_THRESHOLD_WEIGHTED, 128, 30, 59, 11)); }),
         g4_tiff, "4278040FEFE6821C"},
        {"page_rotated_to_g3", from(page, [](HQUIL x) { EXPECT_OK(QM_IP_rotate_any_angle(x, 30.0, QM_ROTATE_GROW)); }),
         g3_tiff, "D76EB6640858C543"},
        {"page_shrunk_to_gray", from(page, [](HQUIL x) { EXPECT_OK(QM_IP_resize(x, 61, 33, QM_RESIZE_TO_GRAY)); }),
         QM_FORMAT_PNG, "EB9FFF76A3DC867E"},
        {"page_loaded_from_g4", [] { return loaded(page(), g4_tiff); }, QM_FORMAT_PBM, "3C8687CD9F6F6DC4"},
    };
}

TEST(SameBytes, InEveryChainOfLoadProcessAndSave) {
    // Must outlive the loop, as several chains end in a TIFF file.
    const fixed_date date;
    std::string table;
    std::vector<chain> chains = loading_and_geometry_chains();
    std::ranges::move(tone_and_effect_chains(), std::back_inserter(chains));
    std::ranges::move(reduction_and_page_chains(), std::back_inserter(chains));
    for (const chain& each : chains) {
        // Names the chain in every failure inside the loop, including those reported by the steps
        // that make the image.
        SCOPED_TRACE(each.name);
        const image result = each.make();
        const std::string hash = hex(hash_of(save_bytes(result, each.format)));
        EXPECT_EQ(hash, each.hash);
        // Collects the actual hash of every chain, not just of those that differ, in order to show
        // them together.
        table += std::string("        ") + each.name + " " + hash + "\n";
    }
    // Printed only after a failure, which may also come from a step that did not succeed; a
    // passing run stays quiet.
    if (HasFailure()) std::printf("%s", table.c_str());
}

/// A QM_SAVE_FORMAT, and the hash of what it writes or the error with which it refuses.
struct saved_file {
    int32_t format;
    int32_t compression;
    // Either 16 hex digits or "error " and a number, the two forms that outcome_of() returns.
    const char* outcome;

    // Packs the pair as the library does, so an entry can be looked up by the number that the save
    // list hands out.
    uint32_t save_format() const { return QM_SAVE_FORMAT(format, compression); }
};

// The list depends on the header of the image, so it is asked for each source anew: the grey
// picture is offered run-length BMP and the colour one is not.
std::vector<uint32_t> save_formats_for(HQUIL source) {
    int32_t format_count = 0, count = 0;
    // Asks for the count alone; the second call fills a buffer of exactly that size.
    EXPECT_OK(QM_fltr_savelist_get(QPb_DIB_pointer_get(source), nullptr, &format_count, nullptr, 0, &count));
    std::vector<uint32_t> formats(static_cast<size_t>(count));
    EXPECT_OK(QM_fltr_savelist_get(QPb_DIB_pointer_get(source), nullptr, &format_count, formats.data(), count, &count));
    return formats;
}

std::string outcome_of(HQUIL source, uint32_t format) {
    // A fresh target for each save, so that no bytes of an earlier file get into the hash.
    open_file target;
    // A refusal is a result too: the first error code becomes the text, and whatever was written
    // by then is not looked at.
    if (QM_save_FD(source, target, 0, 1, format) != 0) return "error " + std::to_string(errors().at(0));
    return hex(hash_of(target.contents()));
}

/// Every format and compression that the library offers for the image.
void expect_every_format_gives(const image& source, const std::vector<saved_file>& expected) {
    const fixed_date date;
    size_t found = 0;
    std::string table;
    for (const uint32_t format : save_formats_for(source)) {
        // Skipped before it is counted, so the expected lists must not contain it either.
        if ((format & 0xFFFF) == QM_FORMAT_EPS) continue;  // it writes the clock into its comments
        const std::string outcome = outcome_of(source, format);
        table += "        format " + std::to_string(format & 0xFFFF) + ", compression " + std::to_string(format >> 16) +
                 ": " + outcome + "\n";

        // Searches by the packed number, so the order of the entries in a list does not matter.
        const auto known = std::ranges::find(expected, format, &saved_file::save_format);
        // A format that the list does not know is reported and the loop goes on, which brings all
        // differences into one run.
        if (known == expected.end()) {
            ADD_FAILURE() << "nothing expected of format 0x" << std::hex << format;
        } else {
            EXPECT_EQ(outcome, known->outcome) << "format 0x" << std::hex << format;
        }
        ++found;
    }
    // Catches an entry that the library no longer offers, which the loop cannot notice. If one
    // format vanishes while another appears, the totals agree, but the new one has already failed
    // above.
    EXPECT_EQ(found, expected.size());
    // Spelled out in full because this is a free function and not the body of a test.
    if (testing::Test::HasFailure()) std::printf("%s", table.c_str());
}

/// The list is the promise a caller plans by: what it offers for an image, the save of that image does.
TEST(SaveList, EverySaveThatTheListOffersIsDone) {
    // Gathers all refusals and compares once at the end, so that a failure shows every format
    // concerned and not just the first.
    std::string refused;
    for (const form& kind : every_form) {
        const image source = noise_image(5, 3, kind);
        for (const uint32_t format : save_formats_for(source)) {
            // Sequential JPEG holds 8 or 12 bits; which a grey image has is told by its significant bits, not its
            // header, and this one has all 16.
            if (kind.bits == 16 && format >> 16 == QM_COMPRESSION_JPEG) continue;
            open_file target;
            // Only the return value counts here; the bytes are the business of the SameBytes
            // tests.
            if (QM_save_FD(source, target, 0, 1, format) == 0) continue;
            refused += "format " + std::to_string(format & 0xFFFF) + ", compression " + std::to_string(format >> 16) +
                       ", " + testing::PrintToString(kind) + ": error " + std::to_string(errors().at(0)) + "\n";
        }
    }
    EXPECT_EQ(refused, "");
}

// The 24-bit source is offered neither the fax codings nor ICO and XPM, so those are absent here.
// TIFF appears three times, once for each compression offered.
TEST(SameBytes, InEveryFormatFromAColourPicture) {
    const std::vector<saved_file> expected{
        {QM_FORMAT_BMP, QM_COMPRESSION_NONE, "125FF5DEAD3F98D1"},
        {QM_FORMAT_CLP, QM_COMPRESSION_NONE, "E486AFAFB590925B"},
        {QM_FORMAT_DCX, QM_COMPRESSION_RLE, "A260AE3A8E964AA7"},
        {QM_FORMAT_IFF, QM_COMPRESSION_NONE, "3156A075CE81334E"},
        {QM_FORMAT_JPEG, QM_COMPRESSION_JPEG, "1153C06875A1FE23"},
        {QM_FORMAT_PBM, QM_COMPRESSION_NONE, "3933BE44CE25167F"},
        {QM_FORMAT_PBM, QM_COMPRESSION_PACKBITS, "F9E3EFEDC5CEB6DD"},
        {QM_FORMAT_PCX, QM_COMPRESSION_RLE, "0F37D86B804028FC"},
        {QM_FORMAT_PICT, QM_COMPRESSION_NONE, "ADAA6FD0863A4108"},
        {QM_FORMAT_PNG, QM_COMPRESSION_DEFLATE, "EC5BDF7B2BE01AAC"},
        {QM_FORMAT_PSD, QM_COMPRESSION_NONE, "CBCE34D575565A1F"},
        {QM_FORMAT_PSD, QM_COMPRESSION_PACKBITS, "23EBDA21F2CFAFE3"},
        {QM_FORMAT_RAS, QM_COMPRESSION_NONE, "22F1E12CBE527005"},
        {QM_FORMAT_SGI, QM_COMPRESSION_NONE, "58633D302F4B01F2"},
        {QM_FORMAT_TGA, QM_COMPRESSION_NONE, "A0B487E4BB21AD7B"},
        {QM_FORMAT_TIFF, QM_COMPRESSION_NONE, "17BE07F239B862BE"},
        {QM_FORMAT_TIFF, QM_COMPRESSION_PACKBITS, "3F43F179C90B51F3"},
        {QM_FORMAT_TIFF, QM_COMPRESSION_JPEG, "F7AE7427891D8460"},
        {QM_FORMAT_WMF, QM_COMPRESSION_NONE, "147FC154A551E9DC"},
        {QM_FORMAT_XWD, QM_COMPRESSION_NONE, "876B7B184A7CB5E2"},
    };
    expect_every_format_gives(picture(), expected);
}

// Has the 20 pairs of the colour picture and five more: ICO, XPM and the run-length forms of BMP,
// CLP and WMF.
TEST(SameBytes, InEveryFormatFromAGrayPicture) {
    const std::vector<saved_file> expected{
        {QM_FORMAT_BMP, QM_COMPRESSION_NONE, "7DDD343A80D26795"},
        {QM_FORMAT_BMP, QM_COMPRESSION_RLE, "25B81CA2B9BDAAFE"},
        {QM_FORMAT_CLP, QM_COMPRESSION_NONE, "B9D803D16E2B4A7B"},
        {QM_FORMAT_CLP, QM_COMPRESSION_RLE, "3D46AED23C520532"},
        {QM_FORMAT_DCX, QM_COMPRESSION_RLE, "409ECD55127DDB24"},
        {QM_FORMAT_ICO, QM_COMPRESSION_NONE, "245E2C601B3A6ACD"},
        {QM_FORMAT_IFF, QM_COMPRESSION_NONE, "4AFE800F979606E6"},
        {QM_FORMAT_JPEG, QM_COMPRESSION_JPEG, "4AACF43092071604"},
        {QM_FORMAT_PBM, QM_COMPRESSION_NONE, "A6E4645046A75D55"},
        {QM_FORMAT_PBM, QM_COMPRESSION_PACKBITS, "7A223E478F7B2EE6"},
        {QM_FORMAT_PCX, QM_COMPRESSION_RLE, "B967BA4F44AF3EC1"},
        {QM_FORMAT_PICT, QM_COMPRESSION_NONE, "E55BCAE626605DAF"},
        {QM_FORMAT_PNG, QM_COMPRESSION_DEFLATE, "A8597710935BDB0A"},
        {QM_FORMAT_PSD, QM_COMPRESSION_NONE, "EEAD103F2E144AC3"},
        {QM_FORMAT_PSD, QM_COMPRESSION_PACKBITS, "381B7490296F3DBB"},
        {QM_FORMAT_RAS, QM_COMPRESSION_NONE, "522170519CCF8806"},
        {QM_FORMAT_SGI, QM_COMPRESSION_NONE, "5DDBE98DD3D7004F"},
        {QM_FORMAT_TGA, QM_COMPRESSION_NONE, "4E925226DC3AD62F"},
        {QM_FORMAT_TIFF, QM_COMPRESSION_NONE, "805796EA70C38128"},
        {QM_FORMAT_TIFF, QM_COMPRESSION_PACKBITS, "914EAD677165F652"},
        {QM_FORMAT_TIFF, QM_COMPRESSION_JPEG, "59A82CAACAB3D769"},
        {QM_FORMAT_WMF, QM_COMPRESSION_NONE, "42211F1EA145E505"},
        {QM_FORMAT_WMF, QM_COMPRESSION_RLE, "4327057BEA0C286B"},
        {QM_FORMAT_XPM, QM_COMPRESSION_NONE, "E1E495C0C4F0E289"},
        {QM_FORMAT_XWD, QM_COMPRESSION_NONE, "735F511289EB3911"},
    };
    expect_every_format_gives(gray_picture(), expected);
}

// The bitonal page brings in the fax codings and the formats built on them, while JPEG drops out,
// both as a file format and inside TIFF.
TEST(SameBytes, InEveryFormatFromAPage) {
    const std::vector<saved_file> expected{
        {QM_FORMAT_BMP, QM_COMPRESSION_NONE, "1D141C84FAAD538C"},
        {QM_FORMAT_BTR, QM_COMPRESSION_G3, "6074407D4D5ED186"},
        {QM_FORMAT_BTR, QM_COMPRESSION_G3_2D, "8CD339A17EA8F2FC"},
        {QM_FORMAT_CALS, QM_COMPRESSION_G4, "5C338371E6E17D35"},
        {QM_FORMAT_CLP, QM_COMPRESSION_NONE, "90F2FA27DCF6FD6C"},
        {QM_FORMAT_DCX, QM_COMPRESSION_RLE, "35DD30892FE66AFE"},
        {QM_FORMAT_ICO, QM_COMPRESSION_NONE, "3F189CCB09199065"},
        {QM_FORMAT_IFF, QM_COMPRESSION_NONE, "85DD9190B2851923"},
        {QM_FORMAT_IOCA, QM_COMPRESSION_G3, "18C627FDD5E5A213"},
        {QM_FORMAT_IOCA, QM_COMPRESSION_G4, "77C7D91FCA46A334"},
        {QM_FORMAT_IOCA, QM_COMPRESSION_IBM_MMR, "12A4B96F0286C69B"},
        {QM_FORMAT_MODCA, QM_COMPRESSION_G3, "CA10E7403178CB8F"},
        {QM_FORMAT_MODCA, QM_COMPRESSION_G4, "9F5979B369BCB529"},
        {QM_FORMAT_MODCA, QM_COMPRESSION_IBM_MMR, "FB12D1EB83D70D36"},
        {QM_FORMAT_NCR, QM_COMPRESSION_G4, "E7801ABF392CD68B"},
        {QM_FORMAT_PBM, QM_COMPRESSION_NONE, "3C8687CD9F6F6DC4"},
        {QM_FORMAT_PBM, QM_COMPRESSION_PACKBITS, "D6C212DCFBA0555A"},
        {QM_FORMAT_PCX, QM_COMPRESSION_RLE, "93863704ED17A955"},
        {QM_FORMAT_PICT, QM_COMPRESSION_NONE, "1D754DC59EBCC7CC"},
        {QM_FORMAT_PNG, QM_COMPRESSION_DEFLATE, "CFB496915EE9F3D9"},
        {QM_FORMAT_PSD, QM_COMPRESSION_NONE, "BC4F1866E14EB2E8"},
        {QM_FORMAT_PSD, QM_COMPRESSION_PACKBITS, "2EEF5E6C9382B40F"},
        {QM_FORMAT_RAS, QM_COMPRESSION_NONE, "2D5ABD18D17A40AD"},
        {QM_FORMAT_G4, QM_COMPRESSION_G4, "29C6F9C9D6D7B601"},
        {QM_FORMAT_G3_2D, QM_COMPRESSION_G3_2D, "6A3A0EBDEAAFF31D"},
        {QM_FORMAT_G3, QM_COMPRESSION_G3, "8FF934EDD4E15CE3"},
        {QM_FORMAT_SGI, QM_COMPRESSION_NONE, "03D5545D807DD7A2"},
        {QM_FORMAT_TGA, QM_COMPRESSION_NONE, "FA5186B027EB5A24"},
        {QM_FORMAT_TIFF, QM_COMPRESSION_NONE, "662EF5E60511D9C7"},
        {QM_FORMAT_TIFF, QM_COMPRESSION_PACKBITS, "E199F3075379AE06"},
        {QM_FORMAT_TIFF, QM_COMPRESSION_HUFFMAN, "B0925153B1BEF47B"},
        {QM_FORMAT_TIFF, QM_COMPRESSION_G3, "D2854094C60C0DF4"},
        {QM_FORMAT_TIFF, QM_COMPRESSION_G4, "F7AAF5D20FFA129D"},
        {QM_FORMAT_TIFF, QM_COMPRESSION_G3_2D, "44BACB49BFD0F015"},
        {QM_FORMAT_WMF, QM_COMPRESSION_NONE, "F619B35AB71BD57C"},
        {QM_FORMAT_XBM, QM_COMPRESSION_NONE, "829723B3DA039A78"},
        {QM_FORMAT_XPM, QM_COMPRESSION_NONE, "E5AC83D87048E0A4"},
        {QM_FORMAT_XWD, QM_COMPRESSION_NONE, "D8598EB71ACCA5C5"},
    };
    expect_every_format_gives(page(), expected);
}

}  // namespace
}  // namespace qm::test
