/*
 * Runs the command-line tools of libtiff and netpbm on temporary files, to code a page as fax data
 * or to decode such data to a page. Pages travel as PNM through the standard input and output of
 * the tools, while the TIFF and fax files stay in the temporary folder.
 */
#include "libtiff.hpp"

#include "support/tools.hpp"

namespace qm::test {

byte_vector coded_by_libtiff(const page& rows, const std::string& options) {
    const temporary_folder folder;
    const std::string plain = folder / "plain.tif";
    const std::string coded = folder / "coded.tif";
    // tiffcp is asked for more rows per strip than any page here has, so the data is one piece.
    // Only tiffdump writes to the output, which says where the strip lies.
    const byte_vector dump = run_tool("pamtotiff -miniswhite > " + plain + " && tiffcp -r 1000000 " + options + " " +
                                          plain + " " + coded + " && tiffdump " + coded,
                                      to_pnm(image_of(rows)));
    const std::string text(dump.begin(), dump.end());
    // Takes the number after the first '<' that follows the tag name.
    const auto value_of = [&](const char* tag) { return std::stol(text.substr(text.find('<', text.find(tag)) + 1)); };
    const byte_vector file = read_file(coded);
    const auto strip = file.begin() + value_of("StripOffsets");
    return {strip, strip + value_of("StripByteCounts")};
}

page decoded_by_libtiff(const byte_vector& data, int32_t width, int32_t height, const std::string& options) {
    const temporary_folder folder;
    const std::string fax = folder / "page.fax";
    const std::string tiff = folder / "page.tif";
    write_file(fax, data);

    // It takes the end marks for further rows.
    return page_of(image_of_pnm(run_tool("fax2tiff -u -X " + std::to_string(width) + " " + options + " -o " + tiff +
                                         " " + fax + " 2> /dev/null && tifftopnm -quiet " + tiff +
                                         " | pamcut -height " + std::to_string(height))));
}

}  // namespace qm::test
