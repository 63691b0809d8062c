/*
 * Answers questions about a file (its header, its pages, its tiles) by calling the matching
 * function of one format's filter. Each question goes through ask_filter(), which opens the
 * source, picks the filter, lends it a copy of its options and turns errors pushed meanwhile into
 * a failed result. The exports differ only in the kind of source; they share one helper per
 * question, which returns the error count and hands out an answer only if the whole call pushed no
 * error.
 */
#include "pipeline/file_info.hpp"

#include "core/error_stack.hpp"
#include "pipeline/detect.hpp"
#include "quillmark/load.h"

namespace qm {
namespace {

/// Runs `ask(filter, descriptor, options, answer)`, which calls the filter's function if it has one, on the filter that
/// detects the file, or on `format` whatever the file is.
template <class Answer>
Result<Answer> ask_filter(const load_source& source, leaving position, auto ask, const filter* format = nullptr) {
    source_stream stream(source, position);
    stream.io.attribute_set = nullptr;
    const filter found = format ? *format : QM_TRY(require_detected(stream));

    // Set after detection on purpose: an error pushed while looking for the filter does not spoil
    // the answer of the one found. Only errors that the filter's own function pushes make this
    // result fail.
    const error_mark mark;
    Answer answer{};
    // The copy of the options is a temporary that lives until ask() returns, so the pointer is
    // good for this call only.
    ask(found, &stream.io, option_copy(found.options()).data(), answer);
    QM_TRY(mark.status());
    return answer;
}

// A filter without a page count leaves the count at its initial 0, which is then a successful
// answer. The lambda holds the pointer by value, so it may outlive this function.
auto count_pages(void** context) {
    return [context](const filter& found, IO_descriptor* io, void* options, int32_t& count) {
        if (found.page_count) found.page_count(io, options, &count, context);
    };
}

int32_t info_export(const load_source& source, int32_t page, int32_t* format, int32_t* compression,
                    bitmap_header* header) {
    // Detection goes on past a failure of its own, so an answer may be found after an error of the call.
    const error_mark mark;
    page_summary summary;
    const int32_t errors = framed([&]() -> Status {
        summary = QM_TRY(iQM_info_get(source, page));
        return {};
    });
    // This mark also covers detection, unlike the one in ask_filter(). After any error the
    // defaults are written, so the caller sees QM_FORMAT_UNKNOWN and an empty header, not a
    // half-filled one.
    if (mark.status().failed()) summary = {};
    write_optional(format, summary.format);
    write_optional(compression, summary.compression);
    write_optional(header, summary.header);
    return errors;
}

int32_t page_count_export(const load_source& source, int32_t* count) {
    const error_mark mark;
    int32_t found = 0;
    const int32_t errors = framed([&]() -> Status {
        QM_TRY(write_required(count, 0));
        found = QM_TRY(iQM_page_count_get(source));
        return {};
    });
    // A null count has already failed in write_required(), and that failure shows in the mark, so
    // the pointer is not followed here. After other errors the count stays 0.
    if (mark.status().ok()) *count = found;
    return errors;
}

int32_t tile_count_export(const load_source& source, int32_t page, int32_t* across, int32_t* down) {
    const error_mark mark;
    tile_counts tiles{};
    const int32_t errors = framed([&]() -> Status {
        QM_TRY(write_required(across, 0));
        QM_TRY(write_required(down, 0));
        tiles = QM_TRY(iQM_tile_count_get(source, page));
        return {};
    });
    // Either output being null ends here too. With only `down` missing, `across` has already been
    // set to 0.
    if (mark.status().failed()) return errors;
    *across = tiles.across;
    *down = tiles.down;
    return errors;
}

}  // namespace

Result<page_summary> iQM_info_get(const load_source& source, int32_t page, void* context) {
    const auto ask = [&](const filter& found, IO_descriptor* io, void* options, page_summary& summary) {
        palette_table palette{};
        int32_t compression = QM_COMPRESSION_NONE;
        // A nonzero return means that the filter has no answer. The format then stays
        // QM_FORMAT_UNKNOWN, and the result can still be a success if no error was pushed, so
        // callers must look at the format. The palette is read only because the filter's function
        // takes one.
        if (!found.info || found.info(io, &summary.header, palette.data(), &compression, options, page, context))
            return;
        summary.format = found.format;
        summary.compression = compression;
    };
    return ask_filter<page_summary>(source, leaving::at_file_start, ask);
}

Result<int32_t> iQM_page_count_get(const load_source& source, void** context) {
    return ask_filter<int32_t>(source, leaving::as_found, count_pages(context));
}

// Passing the filter skips detection, so the auto-detection flags and the refusal of system files
// play no part.
Result<int32_t> page_count_as(const filter& format, const load_source& source) {
    return ask_filter<int32_t>(source, leaving::as_found, count_pages(nullptr), &format);
}

Result<tile_counts> iQM_tile_count_get(const load_source& source, int32_t page, void* context) {
    const auto ask = [&](const filter& found, IO_descriptor* io, void* options, tile_counts& tiles) {
        if (found.tile_count) found.tile_count(io, options, page, &tiles.across, &tiles.down, context);
    };
    return ask_filter<tile_counts>(source, leaving::as_found, ask);
}

QM_API int32_t QM_CALL QM_info_get(const char* name, int32_t* format, int32_t* compression, QM_DIB_header* header) {
    return info_export(named_file{name}, 1, format, compression, header);
}

QM_API int32_t QM_CALL QM_fltr_pageinfo_get(const char* name, int32_t page, int32_t* format, int32_t* compression,
                                            QM_DIB_header* header) {
    return info_export(named_file{name}, page, format, compression, header);
}

// The descriptor and memory forms return the error count just as the named form does; they do not
// turn a refusal into success as the detection exports do.
QM_API int32_t QM_CALL QM_info_get_FD(QM_file file, int32_t offset, int32_t page, int32_t* format, int32_t* compression,
                                      QM_DIB_header* header) {
    return info_export(file_at{file, offset}, page, format, compression, header);
}

QM_API int32_t QM_CALL QM_info_get_mem(const void* data, uint32_t size, int32_t page, int32_t* format,
                                       int32_t* compression, QM_DIB_header* header) {
    return info_export(memory_source(data, size), page, format, compression, header);
}

QM_API int32_t QM_CALL QM_page_count_get(const char* name, int32_t* count) {
    return page_count_export(named_file{name}, count);
}

QM_API int32_t QM_CALL QM_page_count_get_FD(QM_file file, int32_t offset, int32_t* count) {
    return page_count_export(file_at{file, offset}, count);
}

QM_API int32_t QM_CALL QM_page_count_get_mem(const void* data, uint32_t size, int32_t* count) {
    return page_count_export(memory_source(data, size), count);
}

QM_API int32_t QM_CALL QM_tile_count_get(const char* name, int32_t page, int32_t* across, int32_t* down) {
    return tile_count_export(named_file{name}, page, across, down);
}

QM_API int32_t QM_CALL QM_tile_count_get_FD(QM_file file, int32_t offset, int32_t page, int32_t* across,
                                            int32_t* down) {
    return tile_count_export(file_at{file, offset}, page, across, down);
}

QM_API int32_t QM_CALL QM_tile_count_get_mem(const void* data, uint32_t size, int32_t page, int32_t* across,
                                             int32_t* down) {
    return tile_count_export(memory_source(data, size), page, across, down);
}

}  // namespace qm
