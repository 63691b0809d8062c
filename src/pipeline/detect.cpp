#include "pipeline/detect.hpp"

#include "formats/frame/conventions.hpp"
#include "quillmark/load.h"

namespace qm {
namespace {

using namespace std::string_view_literals;

constexpr size_t probe_size = 256;
constexpr size_t least_refused_size = 5;

struct refusal {
    std::string_view signature;
    int32_t error;
};

constexpr refusal refusals[] = {
    {"MZ", QM_ERR_EXECUTABLE_FILE},
    {"PK", QM_ERR_ZIP_FILE},
    {"\x3F\x5F\x03\x00"sv, QM_ERR_HELP_FILE},
};

Status refuse_system_files(const_bytes start) {
    for (const auto& [signature, error] : refusals) {
        if (start.size() < least_refused_size || !starts_with(start, signature)) continue;
        fail(error).ignore();
        return fail(QM_ERR_SYSTEM_FILE);
    }
    return {};
}

std::optional<filter> first_accepting(IO_descriptor& io, const_bytes start) {
    const int32_t after_start = IO_tell(io);
    for (const filter& candidate : filters_in_order()) {
        if (!candidate.detect || !candidate.detection_flag()) continue;
        if (candidate.detect(&io, start.data(), static_cast<int32_t>(start.size()))) return candidate;

        // The position is all that tells the next filter where the file begins.
        if (!candidate.is_built_in()) IO_seek(io, after_start);
    }
    return std::nullopt;
}

Result<int32_t*> detection_flag_of(int32_t format) {
    const std::vector<filter> filters = filters_in_order();
    const auto found = std::ranges::find(filters, format, &filter::format);
    if (found == filters.end()) return fail(QM_ERR_IMAGE_FORMAT);
    return &found->detection_flag();
}

/// A filter that finds no room for its look at the file declines it, so the stack tells whether the answer is sound.
bool has_run_out_of_memory() {
    for (int32_t index = 0;; ++index) {
        const std::optional<err_record> record = iQM_err_record_get(QM_LEVEL_ERROR, index);
        if (!record) return false;
        if (record->code == QM_ERR_NO_MEMORY || record->code == QM_ERR_ALLOC_FAILED) return true;
    }
}

/// The handle and memory forms count the refusals of system files as no error; a detection that ran out of memory has
/// answered nothing, and every form says so.
int32_t detect_export(const load_source& source, int32_t* format, bool counts_refusals) {
    write_optional(format, QM_FORMAT_UNKNOWN);
    bool has_answered = false;
    const int32_t count = framed([&] {
        write_optional(format, detect_format(source));
        has_answered = !has_run_out_of_memory();
    });
    return counts_refusals || !has_answered ? count : QM_SUCCESS;
}

}  // namespace

std::optional<filter> iQM_fltr_detect(IO_descriptor& io) {
    const int32_t position = IO_tell(io);
    std::array<uint8_t, probe_size> probe{};
    const const_bytes start(probe.data(), IO_read(io, probe));

    const bool is_offered = !start.empty() && refuse_system_files(start).ok();
    const std::optional<filter> found = is_offered ? first_accepting(io, start) : std::nullopt;
    IO_seek(io, int64_t{position} - IO_tell(io), QM_SEEK_CURRENT);
    return found;
}

Result<filter> require_detected(source_stream& stream) {
    QM_TRY(stream.require_open());
    if (const auto found = iQM_fltr_detect(stream.io)) return *found;
    return fail(QM_ERR_UNDETECTED, 0, QM_UNDETECTED_NO_FORMAT);
}

int32_t detect_format(const load_source& source) {
    source_stream stream(source, leaving::at_file_start);
    const auto found = stream.is_open() ? iQM_fltr_detect(stream.io) : std::nullopt;
    return found ? found->format : QM_FORMAT_UNKNOWN;
}

std::optional<bool> filter_accepts(const filter& candidate, const load_source& source) {
    source_stream stream(source, leaving::at_file_start);
    if (!stream.is_open() || !candidate.detect) return std::nullopt;

    // Only bytes that were there to be read tell: a read or a seek that fails, or an empty file, tells nothing.
    const int32_t start_position = IO_tell(stream.io);
    const int32_t end = IO_seek(stream.io, 0, QM_SEEK_END);
    if (start_position < 0 || end <= start_position || IO_seek(stream.io, start_position) < 0) return std::nullopt;
    std::array<uint8_t, probe_size> probe{};
    const const_bytes start(probe.data(), IO_read(stream.io, probe));
    if (start.size() < std::min<size_t>(probe_size, end - start_position)) return std::nullopt;

    // As in a detection, the filter is given the first bytes and a stream that stands after them.
    return candidate.detect(&stream.io, start.data(), static_cast<int32_t>(start.size())) != 0;
}

Status iQM_load_auto_detect_set(int32_t format, int32_t enabled) {
    *QM_TRY(detection_flag_of(format == QM_FORMAT_UNKNOWN ? filters_in_order().front().format : format)) = enabled;
    return {};
}

Result<int32_t> iQM_load_auto_detect_get(int32_t format) { return *QM_TRY(detection_flag_of(format)); }

QM_API int32_t QM_CALL QM_fltr_detect_file(const char* name, int32_t* format) {
    return detect_export(named_file{name}, format, true);
}

QM_API int32_t QM_CALL QM_fltr_detect_FD(QM_file file, int32_t offset, int32_t* format) {
    return detect_export(file_at{file, offset}, format, false);
}

QM_API int32_t QM_CALL QM_fltr_detect_mem(const void* data, uint32_t size, int32_t* format) {
    return detect_export(memory_source(data, size), format, false);
}

namespace {

/// An index of -1 stands for a stream that no filter recognises.
Status detect_filter_index(IO_descriptor* io, int32_t* index) {
    QM_TRY(write_required(index, -1));
    QM_TRY(require(io));
    if (const auto found = iQM_fltr_detect(*io)) *index = found->index;
    return {};
}

Status write_auto_detect(int32_t format, int32_t* enabled) {
    return write_required(enabled, QM_TRY(iQM_load_auto_detect_get(format)));
}

}  // namespace

QM_API int32_t QM_CALL QPb_QPr_filter_detect(QM_IO_descriptor* io, int32_t* index) {
    return guarded([&] { return detect_filter_index(io, index); }).code();
}

QM_API int32_t QM_CALL QM_load_auto_detect_set(int32_t format, int32_t enabled) {
    return framed([&] { return iQM_load_auto_detect_set(format, enabled); });
}

QM_API int32_t QM_CALL QM_load_auto_detect_get(int32_t format, int32_t* enabled) {
    return framed([&] { return write_auto_detect(format, enabled); });
}

}  // namespace qm
