/*
 * Gives C callers the error stack: counts and single records to read, records to push, and the
 * callbacks to set or ask for. The readers share one worker, which takes a level or none and a set
 * of output places that may be null; the other functions hand straight on to the stack. Counting
 * and reading leave the records in place, so a caller can ask for a count first and then fetch by
 * index from 0.
 */
#include "core/frame.hpp"
#include "quillmark/errors.h"

namespace qm {
namespace {

/// A caller's places for the fields of a record.
struct record_outputs {
    char* file;
    int32_t file_size;
    int32_t* line;
    int32_t* code;
    int32_t* level;
    int32_t* first;
    int32_t* second;
    char* info;
    int32_t info_size;
};

// Returns 1 when the record exists and 0 when it does not. If copying the record runs out of
// memory, `guarded` pushes QM_ERR_NO_MEMORY and the result is 0 as well.
int32_t read_record(std::optional<int32_t> level, int32_t index, const record_outputs& out) {
    return guarded(0, [&]() -> int32_t {
        const auto found = iQM_err_record_get(level, index);
        // With no such record, the outputs get zeros and empty texts instead of keeping what the
        // caller's variables held before.
        const err_record record = found.value_or(err_record{.file = "", .info = ""});
        write_optional(out.line, record.line);
        write_optional(out.code, record.code);
        write_optional(out.level, record.level);
        write_optional(out.first, record.first);
        write_optional(out.second, record.second);
        // A record pushed without a file name leaves the caller's buffer as it was.
        if (record.file) write_text(out.file, out.file_size, *record.file);
        // A missing text leaves the buffer alone when a level was given, but empties it when the
        // query spans all levels.
        if (record.info || !level) write_text(out.info, out.info_size, record.info.value_or(""));
        return found.has_value();
    });
}

}  // namespace

QM_API int32_t QM_CALL QM_error_check() { return iQM_err_error_check(QM_LEVEL_ERROR); }

QM_API int32_t QM_CALL QM_warning_check() { return iQM_err_error_check(QM_LEVEL_WARNING); }

QM_API int32_t QM_CALL QM_err_error_check(int32_t level) { return iQM_err_error_check(level); }

QM_API int32_t QM_CALL QM_err_count_get() { return iQM_err_error_check(std::nullopt); }

QM_API int32_t QM_CALL QM_error_get(int32_t index, char* file, int32_t file_size, int32_t* line, int32_t* code,
                                    int32_t* value1, int32_t* value2) {
    // The nulls stand for the level, which the caller has chosen by calling this function, and for
    // the info text, which it does not offer.
    return read_record(QM_LEVEL_ERROR, index, {file, file_size, line, code, nullptr, value1, value2, nullptr, 0});
}

QM_API int32_t QM_CALL QM_warning_get(int32_t index, char* file, int32_t file_size, int32_t* line, int32_t* code,
                                      int32_t* value1, int32_t* value2, char* info, int32_t info_size) {
    return read_record(QM_LEVEL_WARNING, index,
                       {file, file_size, line, code, nullptr, value1, value2, info, info_size});
}

QM_API int32_t QM_CALL QM_err_error_get(int32_t level, int32_t index, char* file, int32_t file_size, int32_t* line,
                                        int32_t* code, int32_t* value1, int32_t* value2, char* info,
                                        int32_t info_size) {
    return read_record(level, index, {file, file_size, line, code, nullptr, value1, value2, info, info_size});
}

QM_API int32_t QM_CALL QM_err_record_get(int32_t index, char* file, int32_t file_size, int32_t* line, int32_t* code,
                                         int32_t* level, int32_t* value1, int32_t* value2, char* info,
                                         int32_t info_size) {
    return read_record(std::nullopt, index, {file, file_size, line, code, level, value1, value2, info, info_size});
}

// Returns `code`, or QM_ERR_NO_MEMORY when the record could not be stored whole. The null info
// makes the stack look up the text for the code.
QM_API int32_t QM_CALL QM_error_set(const char* file, int32_t line, int32_t code, int32_t value1, int32_t value2) {
    return iQM_err_error_set(file, line, code, QM_LEVEL_ERROR, value1, value2, nullptr);
}

QM_API int32_t QM_CALL QM_warning_set(const char* file, int32_t line, int32_t code, int32_t value1, int32_t value2,
                                      const char* info) {
    return iQM_err_error_set(file, line, code, QM_LEVEL_WARNING, value1, value2, info);
}

QM_API int32_t QM_CALL QM_err_error_set(const char* file, int32_t line, int32_t code, int32_t level, int32_t value1,
                                        int32_t value2, const char* info) {
    return iQM_err_error_set(file, line, code, level, value1, value2, info);
}

QM_API int32_t QM_CALL QM_error_clear() {
    iQM_error_clear();
    return 0;
}

// Differs from QM_error_clear in its result alone: it too clears only while the clear-on setting
// is 1.
QM_API int32_t QM_CALL QM_err_stack_clear() {
    iQM_error_clear();
    return 1;
}

QM_API int32_t QM_CALL QM_err_callback_set(void* user, QM_error_push_callback on_push,
                                           QM_error_clear_callback on_clear) {
    iQM_err_callback_set({user, on_push, on_clear});
    return 0;
}

QM_API int32_t QM_CALL QM_err_callback_get(void** user, QM_error_push_callback* on_push,
                                           QM_error_clear_callback* on_clear) {
    // One copy taken under the lock, so the three outputs belong together even if another thread
    // sets new callbacks meanwhile.
    const err_callbacks callbacks = iQM_err_callback_get();
    write_optional(user, callbacks.user);
    write_optional(on_push, callbacks.on_push);
    write_optional(on_clear, callbacks.on_clear);
    return 0;
}

}  // namespace qm
