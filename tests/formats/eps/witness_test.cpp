// Ghostscript draws what we write, in every coding.
#include "eps.hpp"
#include "support/tools.hpp"

namespace qm::test {
namespace {

/// One point for each pixel, and one device pixel for each point.
pixel_grid drawn(const byte_vector& file) {
    // EPSCrop makes the page as large as the bounding box, so the grid holds the image alone. The
    // status of Ghostscript is kept before rm runs, whose own status would otherwise hide a failed
    // drawing.
    return colors_of_pnm(
        run_tool("f=$(mktemp) && cat > \"$f\" && gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop "
                 "-sDEVICE=ppmraw -r72 -sOutputFile=- \"$f\"; status=$?; rm -f \"$f\"; exit $status",
                 file));
}

TEST(EpsWitnesses, GhostscriptDrawsEveryCoding) {
    // Placed by the two resolutions at 72 per inch, a pixel takes one point, so the drawn grid has
    // the size of the source and can be compared pixel by pixel.
    const scoped_control given(QM_CONTROL_EPS_PLACEMENT, 3);
    const scoped_control across(QM_CONTROL_EPS_X_RESOLUTION, 72);
    const scoped_control down(QM_CONTROL_EPS_Y_RESOLUTION, 72);

    image colored = make_image(37, 11, 8, [](int32_t x, int32_t y) { return (x * 7 + y * 13) % 256U; });
    values colors;
    // The low byte moves by 7 modulo 256, an odd step, so the 256 entries all differ and a wrong
    // index shows as a wrong colour.
    for (uint32_t i = 0; i < 256; ++i) colors.push_back((i * 0x0B3507 + 0x102030) & 0xFFFFFF);
    set_palette(colored, colors);
    const image gray = make_image(37, 11, 8, [](int32_t x, int32_t y) { return (x * 7 + y * 13) % 256U; });
    const image sixteen = noise_image(35, 9, 4, 3);
    const image photo = photo_image(48, 32);
    // A row of 203 pixels ends 3 bits into its 26th byte, so wrong row padding would shift the
    // rows after it.
    const image page = make_image(203, 40, 1, [](int32_t x, int32_t y) { return (x / 7 + y / 3) % 5 == 0 ? 1U : 0U; });
    // The same pixels under swapped palettes: a writer that ignored the order of the entries would
    // draw one of the two as a negative.
    const image white_first = two_colors(0xFFFFFF, 0x000000), black_first = two_colors(0x000000, 0xFFFFFF);
    const struct {
        HQUIL source;
        std::vector<int32_t> compressions;
        int32_t tolerance;
    } cases[] = {
        {page, {QM_COMPRESSION_NONE, QM_COMPRESSION_G3, QM_COMPRESSION_G4}, 0},
        {white_first, {QM_COMPRESSION_NONE, QM_COMPRESSION_G3, QM_COMPRESSION_G4}, 0},
        {black_first, {QM_COMPRESSION_NONE, QM_COMPRESSION_G3, QM_COMPRESSION_G4}, 0},
        {sixteen, {QM_COMPRESSION_NONE}, 0},
        {colored, {QM_COMPRESSION_NONE}, 0},
        {gray, {QM_COMPRESSION_NONE}, 0},
        {gray, {QM_COMPRESSION_JPEG}, 3},
        {photo, {QM_COMPRESSION_NONE}, 0},
        {photo, {QM_COMPRESSION_JPEG}, 10},  // the two readers bring chroma up to size differently
    };
    for (const int32_t encoding : {1, 2, 3}) {
        const scoped_control chosen(QM_CONTROL_EPS_ENCODING, encoding);
        for (const auto& [source, compressions, tolerance] : cases) {
            for (const int32_t compression : compressions) {
                // Coded data are held to what our own reader makes of the same JPEG stream.
                const pixel_grid expected = compression == QM_COMPRESSION_JPEG
                                                ? colors_of(load_bytes(save_bytes(source, QM_FORMAT_JPEG)))
                                                : colors_of(source);
                // A tolerance of 0 demands equal colours; only the JPEG cases allow more.
                EXPECT_LE(largest_difference(drawn(save_bytes(source, eps(compression))), expected), tolerance)
                    << QPb_DIB_pointer_get(source)->bits << " bits, compression " << compression << ", encoding "
                    << encoding;
            }
        }
    }
}

}  // namespace
}  // namespace qm::test
