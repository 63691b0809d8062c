#include "formats/frame/built_in.hpp"
#include "formats/psd/layout.hpp"

namespace qm {
namespace {

using namespace psd;

constexpr size_t thumbnail_switch = offsetof(PSD_options, read_thumbnail);

/// The thumbnail switch holds for one attempt.
int32_t QM_CALL read_once(IO_descriptor* io, void* options, int32_t page, int32_t tile, void* context) {
    const int32_t errors = read_slot<PSD_read>(io, options, page, tile, context);
    if (options) store_le<uint32_t>(static_cast<uint8_t*>(options) + thumbnail_switch, 0);
    return errors;
}

constexpr compression_list compressions{QM_COMPRESSION_NONE, QM_COMPRESSION_PACKBITS};

// Documents are written in bitmap, indexed and RGB modes only, so no other depth is offered.
constexpr format_description description{
    .short_name = "PSD",
    .long_name = "Adobe PSD",
    .pattern = "*.psd",
    .capabilities = loadable_and_savable | QM_CAN_LOAD_PAGES,
    .compressions = compressions,
    .compressions_for = all_at_depths<compressions, 1, 8, 24>,
};

}  // namespace

constinit const filter_functions PSD_filter{
    .detect = detect_slot<PSD_detect>,
    .info = info_slot<PSD_info_get>,
    .read = read_once,
    .write = write_slot<PSD_write>,
    .page_count = page_count_slot<PSD_page_count_get>,
    .query = query_slot<description>,
    .thumbnail = thumbnail_slot<thumbnail_switch>,
};

}  // namespace qm
