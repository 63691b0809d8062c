// The text import: a page of a text file as an image, and the width that its longest line needs.
#include <algorithm>
#include <cstring>

#include "core/frame.hpp"
#include "formats/text/layout.hpp"
#include "pipeline/load.hpp"
#include "quillmark/load.h"

namespace qm {
namespace {

/// The unit of the text options' margins and page sides.
constexpr int64_t thousandths_per_inch = 1000;

Status iQM_ascii_page_width_get(const char* name, int32_t& width) {
    source_stream stream(named_file{name}, leaving::as_found);
    if (!stream.is_open()) return fail(QM_ERR_FILE_OPEN);
    int32_t longest = 0;
    bool has_nul = false;
    QM_TRY(TXT_lines_each(stream.io, false, [&](const_bytes text) {
        has_nul = has_nul || std::ranges::find(text, 0) != text.end();
        const auto counted = std::ranges::count_if(text, [](uint8_t byte) { return byte >= ' ' || byte == '\t'; });
        longest = std::max(longest, static_cast<int32_t>(counted));
        return true;
    }));
    IO_seek(stream.io, 0);
    // The tabbed reading ends a line at a NUL; the formatted one would skip it, so the file is looked at once more.
    auto chunk = QM_TRY(buffer<uint8_t>::create(TXT_chunk_size));
    for (size_t count = 0; !has_nul && (count = IO_read(stream.io, chunk.span())) > 0;) {
        has_nul = std::ranges::find(chunk.span().first(count), 0) != chunk.span().first(count).end();
    }
    if (has_nul) return fail(QM_ERR_TIFF_UNEXPECTED_DATA, int32_t{TXT_chunk_size}, 0);
    IO_seek(stream.io, 0);

    TXT_options options;
    const const_bytes stored = QM_TRY(require_filter(QM_FORMAT_TXT)).options();
    std::memcpy(&options, stored.data(), std::min(stored.size(), sizeof options));
    const int32_t widest = QM_TRY(TXT_widest_line(stream.io, options, longest));
    const uint32_t dpi = std::max<uint32_t>(options.x_dpi, 1);
    width = saturated<int32_t>(widest * thousandths_per_inch / dpi + options.right_margin + options.left_margin);
    return {};
}

Status iQM_ascii_import(const char* name, int32_t page, HQUIL& image) {
    source_stream stream(named_file{name}, leaving::as_found);
    if (!stream.is_open()) return fail(QM_ERR_FILE_OPEN);
    const filter text = QM_TRY(require_filter(QM_FORMAT_TXT));
    return build_image(image, stream.io, load_options::applied, [&] {
        option_copy options(text.options());
        return run_reader(text, stream.io, options, {.page = page});
    });
}

Status write_page_width(const char* name, int32_t* width) {
    QM_TRY(write_required(width, 0));
    return iQM_ascii_page_width_get(name, *width);
}

}  // namespace

QM_API int32_t QM_CALL QM_ascii_import(const char* name, int32_t page, HQUIL* image) {
    return framed_load(image, [&](HQUIL& output) { return iQM_ascii_import(name, page, output); });
}

QM_API int32_t QM_CALL QM_ascii_page_width_get(const char* name, int32_t* width) {
    return framed([&] { return write_page_width(name, width); });
}

}  // namespace qm
