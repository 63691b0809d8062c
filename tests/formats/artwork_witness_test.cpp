/*
 * Checks the library's coders against independent command-line tools, in both directions. Saved
 * files are piped through a tool that turns them into PNM, and files made by tools from PNM are
 * loaded back. Both ways compare colours, not palette indexes, so a tool may reorder a palette
 * freely.
 */
#include "artwork.hpp"
#include "support/tools.hpp"

namespace qm::test {
namespace {

struct exchange {
    uint32_t format;
    const char* command;
};

TEST(ArtworkWitness, OthersReadWhatIsWritten) {
    const exchange readers[] = {{QM_FORMAT_PSD, "convert psd:- -depth 8 ppm:-"},
                                {packed_PSD, "convert psd:- -depth 8 ppm:-"},
                                {QM_FORMAT_SGI, "convert sgi:- -depth 8 ppm:-"},
                                {QM_FORMAT_PICT, "convert pict:- -depth 8 ppm:-"},
                                {QM_FORMAT_IFF, "ilbmtoppm -quiet"}};
    for (const int32_t bits : {1, 8, 24}) {
        // Run-length SGI is on for 1 and 24 bits and off for 8, so both layouts reach the reader.
        const scoped_control coded(QM_CONTROL_SGI_RUN_LENGTH, bits != 8);
        const image source = artwork(301, 5, bits);
        for (const auto& [format, command] : readers) {
            if (bits == 8 && (format & 0xFFFF) == QM_FORMAT_PSD) continue;  // ImageMagick refuses indexed documents
            EXPECT_EQ(colors_of_pnm(run_tool(command, save_bytes(source, format))), colors_of(source))
                << command << bits;
        }
    }
}

TEST(ArtworkWitness, WhatOthersWriteIsRead) {
    const char* writers[] = {"convert - -depth 8 -compress RLE psd:-", "convert - -depth 8 sgi:-", "convert - pict:-",
                             "pnmtosgi -quiet", "ppmtoilbm -quiet -24if -maxplanes 8"};
    for (const int32_t bits : {4, 24}) {
        // At 24 bits the clamped sums run from 1 to 275 and give 275 colours, more than 8 planes
        // can index, so ppmtoilbm has to write a 24-bit file; the 16 colours at 4 bits fit in
        // planes.
        const image source = artwork(301, 5, bits);
        for (const char* writer : writers) {
            EXPECT_EQ(colors_of(load_bytes(run_tool(writer, to_pnm(source)))), colors_of(source)) << writer << bits;
        }
    }
    const image page = artwork(576, 720, 1);
    EXPECT_EQ(colors_of(load_bytes(with_big(run_tool("pbmtomacp -quiet", to_pnm(page)), 3, 2, 1))), colors_of(page));
}

}  // namespace
}  // namespace qm::test
