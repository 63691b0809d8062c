/*
 * Keeps the multi-page records in a table for the whole process and creates, locks and deletes
 * them. A handle is the key to a shared pointer: acquire() copies that pointer under the table's
 * lock and then waits for the record's own mutex. Deletion first marks the record and then takes
 * it out of the table, so a thread that was waiting can tell from the state that it came too late.
 */
#include "pipeline/multipage/record.hpp"

#include <map>

#include "core/per_process.hpp"

namespace qm {
namespace {

/// Handles are looked up here and never followed, so any value can be tested.
class live_records {
public:
    HQUIL_MPI add(std::shared_ptr<mpi_record> record) {
        // Taken before the move, which leaves `record` empty.
        const auto handle = reinterpret_cast<HQUIL_MPI>(record.get());
        const std::scoped_lock lock(mutex_);
        records_.emplace(handle, std::move(record));
        return handle;
    }

    // The caller gets its own share, so the record survives a removal by another thread.
    std::shared_ptr<mpi_record> find(HQUIL_MPI handle) {
        const std::scoped_lock lock(mutex_);
        const auto entry = records_.find(handle);
        return entry == records_.end() ? nullptr : entry->second;
    }

    void remove(HQUIL_MPI handle) {
        const std::scoped_lock lock(mutex_);
        records_.erase(handle);
    }

    void clear() {
        const std::scoped_lock lock(mutex_);
        records_.clear();
    }

private:
    std::mutex mutex_;
    std::map<HQUIL_MPI, std::shared_ptr<mpi_record>> records_;
};

live_records& live() { return per_process<live_records>(); }

Status mpi_delete(HQUIL_MPI handle, mpi_record& pages) {
    // The mutex is recursive, so a callback on this thread can get here again; the state stops the
    // second deletion.
    if (pages.state == mpi_record::life::being_deleted) return fail(QM_ERR_MPI_HANDLE);
    pages.state = mpi_record::life::being_deleted;

    const Status closed = guarded([&] {
        pages.callbacks.notify(QM_MPI_FILE_CLOSING);
        const Status outcome = pages.close_file();
        pages.callbacks.notify(QM_MPI_DELETING);
        return outcome;
    });
    // The images go whether or not the closing succeeded. After a failure the handle remains
    // usable, with emptied slots.
    pages.slots.delete_images(0, pages.slots.count());
    if (closed.failed()) {
        pages.state = mpi_record::life::in_use;
        return closed;
    }
    pages.state = mpi_record::life::deleted;
    pages.callbacks.remove_all();
    // The frame around this call still holds a share, so `pages` and its locked mutex outlive the
    // removal.
    live().remove(handle);
    return {};
}

}  // namespace

// The callbacks are told what the counts show, not what was asked for, since a failed resize may
// still have lowered the count. Going from 3 to 5 reports slots from 3 on, two of them; going back
// reports the same range as removed.
Status mpi_record::resize(int32_t slot_count) {
    const int32_t before = slots.count();
    const Status resized = slots.resize(slot_count);
    const int32_t after = slots.count();
    if (after > before) callbacks.notify(QM_MPI_SLOTS_ADDED, before, after - before);
    if (after < before) callbacks.notify(QM_MPI_SLOTS_REMOVED, after, before - after);
    return resized;
}

Status mpi_record::close_file() {
    // Sent while the file is still attached, so listeners can still query it.
    callbacks.notify(QM_MPI_FILE_CLOSING);
    file.reset();
    return {};
}

Result<locked_mpi> locked_mpi::acquire(HQUIL_MPI handle) {
    // find() gives up the table's lock before the record's mutex is awaited. Holding both could
    // deadlock with mpi_delete(), which takes them in the opposite order.
    if (auto record = live().find(handle)) {
        locked_mpi locked(std::move(record));
        // The thread that held it may have deleted it.
        if (locked->state != mpi_record::life::deleted) return locked;
    }
    return fail(QM_ERR_MPI_HANDLE);
}

void live_mpi_records_clear() { live().clear(); }

namespace {

Status create_record(HQUIL_MPI* pages, int32_t page_count) {
    // The output is tested and cleared first; it receives the handle only once the record is
    // complete.
    QM_TRY(write_required(pages, nullptr));
    auto record = std::make_shared<mpi_record>();
    QM_TRY(record->slots.resize(page_count));
    *pages = live().add(std::move(record));
    return {};
}

}  // namespace

QM_API int32_t QM_CALL QM_mpi_create(HQUIL_MPI* pages, int32_t page_count) {
    return framed_code([&] { return create_record(pages, page_count); });
}

QM_API int32_t QM_CALL QM_mpi_delete(HQUIL_MPI pages) {
    return framed_code(pages, [&](mpi_record& record) { return mpi_delete(pages, record); });
}

// Looks at the table alone and does not wait for a thread that is using the record.
QM_API int32_t QM_CALL QM_mpi_is_valid(HQUIL_MPI pages) { return live().find(pages) != nullptr; }

}  // namespace qm
