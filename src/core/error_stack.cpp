/*
 * Keeps one list of error and warning records for the whole process, behind a mutex. A push fills
 * in a missing text, hides passwords, stores the record under the next serial number and then
 * tells the push callback. Serials are never reset, not even by a clear, and that is what lets an
 * error_mark find the records pushed after it. Callbacks are copied under the lock and called
 * after it is released, so they may call back into the stack.
 */
#include "core/error_stack.hpp"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "core/error_texts.hpp"
#include "core/instance.hpp"
#include "core/per_process.hpp"
#include "core/settings.hpp"
#include "core/text.hpp"

namespace qm {
namespace {

// Places kept from attach on, so that running out of memory can still be recorded.
constexpr size_t reserved_records = 32;

struct err_stack {
    std::mutex mutex;  // never held while a callback runs
    std::vector<err_record> records;
    uint64_t next_serial = 0;
    int32_t error_count = 0;  // includes the errors that found no room
    std::optional<uint64_t> last_unstored_error;
    err_callbacks callbacks;

    // Binary search, which works because records are appended in serial order. With serials 5, 6
    // and 9 stored and a mark at 7, it gives the record with 9. The caller holds the mutex.
    auto first_since(uint64_t serial) { return std::ranges::lower_bound(records, serial, {}, &err_record::serial); }

    void erase_from(std::vector<err_record>::iterator first) {
        // Counted before the erase, which invalidates `first`. Only stored errors are subtracted.
        error_count -=
            static_cast<int32_t>(std::ranges::count(first, records.end(), QM_LEVEL_ERROR, &err_record::level));
        records.erase(first, records.end());
    }

    /// False when the record or one of its texts found no room.
    bool append(err_record record, const char* file, const char* info) {
        // The serial is used up even if storing fails, so an unstored error can still be placed
        // before or after a mark.
        const uint64_t serial = record.serial = next_serial++;
        const bool is_error = record.level == QM_LEVEL_ERROR;
        error_count += is_error;

        const size_t count = records.size();
        try {
            err_record& stored = records.emplace_back(std::move(record));
            if (file) stored.file = file;
            if (info) stored.info = info;
            return true;
        } catch (const std::bad_alloc&) {
            // An unchanged size means that the record itself found no room. If only a text failed,
            // the record stays, without that text, and a mark finds it in the list.
            if (is_error && records.size() == count) last_unstored_error = serial;
            return false;
        }
    }
};

err_stack& the_stack() { return per_process<err_stack>(); }

void err_stack_clear() {
    err_stack& stack = the_stack();
    std::unique_lock lock(stack.mutex);
    // Counts stored records only, and the callback is called even when there were none.
    const auto count = static_cast<int32_t>(stack.records.size());
    stack.records.clear();
    stack.error_count = 0;
    stack.last_unstored_error.reset();
    const err_callbacks callbacks = stack.callbacks;
    lock.unlock();

    if (callbacks.on_clear) callbacks.on_clear(callbacks.user, count);
}

/// The text as a record may hold it, each URL in it without its password; `fallback` where no memory is left to hide
/// it.
const char* without_secrets(const char* text, std::string& room, const char* fallback) {
    // The result may point into `room`, so `room` has to outlive every use of it.
    if (!text || !may_hold_credentials(text)) return text;
    try {
        room = without_credentials(text);
        return room.c_str();
    } catch (const std::bad_alloc&) {
        return fallback;
    }
}

}  // namespace

void iQM_err_stack_create() {
    the_stack().records.reserve(reserved_records);
    inst_slot_claim(slot::error_stack, &the_stack());
}

void iQM_err_stack_destroy() {
    // Goes first, while the callbacks are still set, so the application hears of this last clear.
    err_stack_clear();
    the_stack().records.shrink_to_fit();
    the_stack().callbacks = {};
}

int32_t iQM_err_error_set(const char* file, int32_t line, int32_t code, int32_t level, int32_t first, int32_t second,
                          const char* info) {
    // May still be null, when the code has no text at this level.
    if (!info) info = iQM_err_message_lookup(code, level);
    // A text, and the file name that a caller or a module gives, may quote a URL as the caller wrote it. Its password
    // reaches neither the stack nor the callbacks, and so no application's log.
    std::string shown_file, shown_info;
    file = without_secrets(file, shown_file, nullptr);
    info = without_secrets(info, shown_info, iQM_err_message_lookup(code, level));

    err_stack& stack = the_stack();
    std::unique_lock lock(stack.mutex);
    if (!stack.append({.line = line, .code = code, .level = level, .first = first, .second = second}, file, info)) {
        // The push callback is not called, even if the record was stored and only a text is
        // missing.
        return QM_ERR_NO_MEMORY;
    }
    // The place among records of all levels: the third record gets 2. It is read under the lock,
    // before another thread can push.
    const auto index = static_cast<int32_t>(stack.records.size()) - 1;
    const err_callbacks callbacks = stack.callbacks;
    lock.unlock();

    // The texts may point into the local strings above, so a callback that keeps them must copy
    // them.
    if (callbacks.on_push) callbacks.on_push(callbacks.user, index, line, code, level, first, second, file, info);
    return code;
}

Status fail(int32_t code, error_value first, error_value second, const char* info, std::source_location where) {
    // The Status carries what the push returned, so it becomes QM_ERR_NO_MEMORY when the record
    // could not be stored whole.
    const auto line = static_cast<int32_t>(where.line());
    return Status::from_code(
        iQM_err_error_set(where.file_name(), line, code, QM_LEVEL_ERROR, first.bits, second.bits, info));
}

void warn(int32_t code, error_value first, error_value second, const char* info, std::source_location where) {
    const auto line = static_cast<int32_t>(where.line());
    iQM_err_error_set(where.file_name(), line, code, QM_LEVEL_WARNING, first.bits, second.bits, info);
}

void iQM_error_clear() {
    if (settings.error_clear_on == 1) err_stack_clear();
}

int32_t iQM_err_error_check(std::optional<int32_t> level) {
    err_stack& stack = the_stack();
    const std::scoped_lock lock(stack.mutex);
    if (!level) return static_cast<int32_t>(stack.records.size());
    // Includes errors that found no room. After one such error on an empty stack, this level gives
    // 1 while the count of all levels gives 0.
    if (*level == QM_LEVEL_ERROR) return stack.error_count;
    return static_cast<int32_t>(std::ranges::count(stack.records, *level, &err_record::level));
}

bool error_stack_holds_error() { return iQM_err_error_check() > 0; }

std::optional<err_record> iQM_err_record_get(std::optional<int32_t> level, int32_t index) {
    err_stack& stack = the_stack();
    const std::scoped_lock lock(stack.mutex);
    for (const err_record& record : stack.records) {
        // Without a level, each record is compared with its own level and so matches.
        if (record.level != level.value_or(record.level)) continue;
        // `index` counts down over the matches. With a warning and then two errors stored, level
        // error and index 1 pass over the first error and return the second. A negative index
        // finds nothing.
        if (index <= 0) return index == 0 ? std::optional(record) : std::nullopt;
        --index;
    }
    return std::nullopt;
}

err_callbacks iQM_err_callback_get() {
    const std::scoped_lock lock(the_stack().mutex);
    return the_stack().callbacks;
}

void iQM_err_callback_set(const err_callbacks& callbacks) {
    const std::scoped_lock lock(the_stack().mutex);
    the_stack().callbacks = callbacks;
}

error_mark::error_mark() {
    const std::scoped_lock lock(the_stack().mutex);
    // The serial that the next push will get, so the mark covers that push and all later ones,
    // from any thread.
    serial_ = the_stack().next_serial;
}

Status error_mark::status() const {
    err_stack& stack = the_stack();
    const std::scoped_lock lock(stack.mutex);
    const auto error =
        std::ranges::find(stack.first_since(serial_), stack.records.end(), QM_LEVEL_ERROR, &err_record::level);
    if (error != stack.records.end())
        return Status::from_code(error->code == QM_SUCCESS ? QM_ERR_FAILURE : error->code);
    // An empty optional compares less than any number, so no unstored error means success. The
    // latest one is enough to know: if it came before the mark, so did all others.
    return stack.last_unstored_error >= serial_ ? Status::from_code(QM_ERR_NO_MEMORY) : Status();
}

void error_mark::drop() const {
    err_stack& stack = the_stack();
    const std::scoped_lock lock(stack.mutex);
    stack.erase_from(stack.first_since(serial_));
}

}  // namespace qm
