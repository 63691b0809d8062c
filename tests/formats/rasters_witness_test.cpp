// netpbm and ImageMagick read what we write, and we read what they write.
#include "rasters.hpp"
#include "support/tools.hpp"

namespace qm::test {
namespace {

TEST(RasterWitnesses, ReadOurFiles) {
    // Each command takes our file on its standard input and must answer with a portable image. One
    // of them is a pipeline, so run_tool has to hand commands to a shell.
    const std::tuple<uint32_t, std::string, codes> readers[] = {
        {QM_FORMAT_PCX, "pcxtoppm", {1, 4, 8, 24}},
        {QM_FORMAT_DCX, "convert dcx:- -depth 8 ppm:-", {8, 24}},
        {QM_FORMAT_RAS, "rasttopnm", {1, 8, 24}},
        {QM_FORMAT_RAS, "convert sun:- -depth 8 ppm:-", {8}},  // it takes coded 24-bit pixels as red first
        {QM_FORMAT_TGA, "tgatoppm", {1, 4, 8, 24}},
        {QM_FORMAT_PBM, "pamtopnm", {1, 24}},
        {raw_PBM, "pamtopnm", {1, 24}},
        {QM_FORMAT_XPM, "convert xpm:- -depth 8 ppm:-", {1, 4, 8}},
        {QM_FORMAT_XBM, "xbmtopbm", {1}},
        {QM_FORMAT_XWD, "xwdtopnm | pamdepth 255", {24}},
        {QM_FORMAT_XWD, "convert xwd:- -depth 8 ppm:-", {24}},
    };
    for (const auto& [format, command, depths] : readers) {
        for (const int32_t bits : depths) {
            const image source = sample(38, 7, bits);
            EXPECT_EQ(colors_of_pnm(run_tool(command, save_bytes(source, format))), colors_of(source))
                << command << " at " << bits;
        }
    }
}

// The length field of coded rows counts the bytes that they take, which netpbm reads to the last.
TEST(RasterWitnesses, NetpbmReadsEveryCodedSunRaster) {
    // The ones form a diagonal of ten blocks, 64 by 48 pixels each, so an 80-byte row holds 8
    // bytes of ones among 72 of zeros and codes into long runs.
    const image page = make_image(640, 480, 1, [](int32_t x, int32_t y) { return x / 64 == y / 48 ? 1U : 0U; });
    // Their rows take 13 and 15 bytes, both odd, so each row needs a padding byte that the length
    // must count as well.
    const image narrow = sample(13, 7, 8), small = sample(5, 3, 24);
    // The list holds bare handles; the images above own them and must outlive the loop.
    for (const HQUIL source : {HQUIL{page}, HQUIL{narrow}, HQUIL{small}}) {
        const byte_vector file = save_bytes(source, QM_FORMAT_RAS);
        EXPECT_EQ(colors_of_pnm(run_tool("rasttopnm", file)), colors_of(source)) << file.size() << " bytes";
    }
}

TEST(RasterWitnesses, WriteFilesThatWeRead) {
    // The depths are those of the sample that is fed to the command.
    const std::pair<std::string, codes> writers[] = {
        {"ppmtopcx -planes=4", {4}},   {"ppmtopcx -8bit", {8}}, {"convert - dcx:-", {24}}, {"pnmtorast -rle", {8, 24}},
        {"convert - sun:-", {1, 24}},  {"pamtotga -cmap", {8}}, {"pamtotga -rgb", {24}},   {"pamtopnm -plain", {1, 24}},
        {"ppmtoxpm -hexonly", {4, 8}}, {"pbmtoxbm", {1}},       {"pbmtoxbm -x10", {1}},    {"pnmtoxwd", {1, 8}},
        {"convert - xwd:-", {24}},
    };
    for (const auto& [command, depths] : writers) {
        for (const int32_t bits : depths) {
            const image source = sample(37, 13, bits);
            // load_bytes is told no format, so this also shows that files from other programs are
            // detected by their contents.
            EXPECT_EQ(colors_of(load_bytes(run_tool(command, to_pnm(source)))), colors_of(source))
                << command << " at " << bits;
        }
    }
}

}  // namespace
}  // namespace qm::test
