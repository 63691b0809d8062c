// Lays any bytes out as lines of text pages, in both layouts. Drawing the lines needs the window system's fonts, so
// the loads of the other fuzzer stop before this part on other systems.
#include <cstdlib>

#include "attach.hpp"
#include "formats/text/layout.hpp"
#include "io/stream.hpp"

namespace {

/// Every line lies on the page after the one before it, or on the same page below it, and the last page is its page.
void lay_out(const uint8_t* data, size_t length, bool is_formatted, const qm::TXT_flow& flow) {
    qm::IO_descriptor io = qm::IO_template_copy();
    qm::IO_read_from_memory(io, qm::const_bytes(data, length));
    qm::TXT_placed_line last{};
    bool has_lines = false;
    const auto end = qm::TXT_flow_each(io, is_formatted, flow, [&](const qm::TXT_placed_line& line) {
        const bool follows = line.page > last.page || (line.page == last.page && line.y >= last.y);
        if (has_lines && !follows) std::abort();
        last = line;
        has_lines = true;
        return true;
    });
    if (end.failed()) return;
    if (end.value().last_page != (has_lines ? last.page : 0)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    if (!qm::inst_process_attach(nullptr)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t length) {
    // The size picks the page, so that every sample stays a plain text.
    const auto pitch = static_cast<int32_t>(length % 40);
    const qm::TXT_flow flow{.top = 200, .last = 200 + static_cast<int32_t>(length % 500), .pitch = pitch};
    lay_out(data, length, false, flow);
    lay_out(data, length, true, flow);
    return 0;
}
