/*
 * Recognises standard, placeable and enhanced metafiles by their first bytes and ties the metafile
 * reader and writer to the slots of a filter.
 */
#include "formats/frame/built_in.hpp"
#include "formats/metafile/layout.hpp"

namespace qm {
namespace {

bool WMF_detect(const_bytes start) {
    if (start.size() < 4) return false;
    const uint32_t first = load_le<uint32_t>(start.data());
    // Read as little-endian, the low half is the header's type, 1 or 2, and the high half its size
    // of 9 words.
    constexpr uint32_t standard_in_memory = 0x00090001, standard_on_disk = 0x00090002;
    if (first == placeable_key || first == standard_in_memory || first == standard_on_disk) return true;
    // A type of 1 says little by itself, so the signature must stand at its offset too.
    return start.size() > enhanced_signature_at && starts_with(start.subspan(enhanced_signature_at), " EMF") &&
           load_le<uint16_t>(start.data()) == enhanced_type;
}

constexpr format_description description{
    .short_name = "WMF",
    .long_name = "Windows MetaFile",
    .pattern = "*.wmf",
    .capabilities = loadable_and_savable,
    .compressions = {QM_COMPRESSION_NONE, QM_COMPRESSION_RLE},
    .compressions_for = wmf_compressions_for,
};

}  // namespace

constinit const filter_functions WMF_filter{
    .detect = detect_slot<WMF_detect>,
    .info = info_slot<WMF_info_get>,
    .read = read_slot<WMF_read>,
    .write = write_slot<WMF_write>,
    .page_count = filter_page_count_one,
    .query = query_slot<description>,
};

}  // namespace qm
