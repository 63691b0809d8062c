// The process's error stack. Library code pushes with fail() and warn(), and learns of failure from a Status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/status.hpp"
#include "quillmark/errors.h"

namespace qm {

struct err_record {
    uint64_t serial = 0;  ///< counts every push of the process
    int32_t line = 0;
    int32_t code = 0;
    int32_t level = 0;
    int32_t first = 0;
    int32_t second = 0;
    std::optional<std::string> file;
    std::optional<std::string> info;
};

struct err_callbacks {
    void* user = nullptr;
    QM_error_push_callback on_push = nullptr;
    QM_error_clear_callback on_clear = nullptr;
};

/// Tells the records pushed since it was made from those that were there before. It is for steps that run foreign code,
/// whose failures show only on the stack, and for operations that go on after a failure. It stays right when the stack
/// is cleared in between.
class error_mark {
public:
    error_mark();

    /// The first error pushed since the mark, or success.
    Status status() const;

    /// Takes all records since the mark off the stack, without calling the clear callback.
    void drop() const;

private:
    uint64_t serial_;
};

void iQM_err_stack_create();
void iQM_err_stack_destroy();

/// Pushes a record and calls the push callback. Returns the code, or QM_ERR_NO_MEMORY.
int32_t iQM_err_error_set(const char* file, int32_t line, int32_t code, int32_t level, int32_t first, int32_t second,
                          const char* info);

/// Clears the stack, if the clear-on setting allows it.
void iQM_error_clear();

/// The number of records of a level, or of all levels.
int32_t iQM_err_error_check(std::optional<int32_t> level = QM_LEVEL_ERROR);

/// Whether the stack holds an error, whoever pushed it. Some windows start nothing and paint nothing while it does, so
/// that an error the caller has still to read is not buried. A step learns of its own failure from its Status.
bool error_stack_holds_error();

/// The index-th record of a level, or of all levels.
std::optional<err_record> iQM_err_record_get(std::optional<int32_t> level, int32_t index);

err_callbacks iQM_err_callback_get();
void iQM_err_callback_set(const err_callbacks& callbacks);

}  // namespace qm
