/*
 * Builds the two filters through which IOCA images are reached, one for bare segments and one for
 * MO:DCA documents. Both share the functions for info, reading, pages and tiles, since the parser
 * tells the two forms apart by the first byte. They differ in detection, writing and description.
 */
#include "formats/frame/built_in.hpp"
#include "formats/ioca/parser.hpp"
#include "formats/ioca/reader.hpp"
#include "formats/ioca/writer.hpp"

namespace qm {
namespace {

using namespace ioca;

/// A segment may have a name of four bytes.
bool ioca_detect(const_bytes start) {
    // The second byte is the length of the name, so a value other than 0 or 4 cannot begin a
    // segment.
    return start.size() >= 2 && start[0] == begin_segment && (start[1] == 0 || start[1] == 4);
}

bool modca_detect(const_bytes start) {
    byte_reader in(start, std::endian::big);
    in.skip(1);
    return can_start_file(in.read<uint32_t>() & 0xFFFFFF);
}

constexpr compression_list compressions{QM_COMPRESSION_G3, QM_COMPRESSION_G4, QM_COMPRESSION_IBM_MMR};

// The compressions on offer are for bitonal images; other depths get an empty list.
compression_list compressions_for(const bitmap_header& header) {
    return header.bits == 1 ? compressions : compression_list{};
}

// Both formats share the file name patterns, so a name alone does not tell them apart.
constexpr format_description description_for(std::string_view short_name, std::string_view long_name) {
    return {short_name,   long_name,       "*.ica;*.mod", loadable_and_savable | QM_CAN_LOAD_PAGES,
            compressions, compressions_for};
}

constexpr format_description ioca_description = description_for("IOCA", "IBM IOCA");
constexpr format_description modca_description = description_for("MO:DCA", "IBM MO:DCA");

constexpr filter_functions filter_with(QM_filter_detect detect, QM_filter_write write, QM_filter_query query) {
    return {.detect = detect,
            .info = info_slot<ioca_info_get>,
            .read = read_slot<ioca_read>,
            .write = write,
            .page_count = page_count_slot<ioca_page_count_get>,
            .tile_count = tile_count_slot<ioca_tile_count_get>,
            .query = query};
}

}  // namespace

constinit const filter_functions IOCA_filter =
    filter_with(detect_slot<ioca_detect>, write_slot<ioca_write>, query_slot<ioca_description>);

constinit const filter_functions MODCA_filter =
    filter_with(detect_slot<modca_detect>, write_slot<modca_write>, query_slot<modca_description>);

}  // namespace qm
