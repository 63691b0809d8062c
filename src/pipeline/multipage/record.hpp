// The record behind a multi-page handle, and the frame that locks it.
#pragma once

#include <memory>
#include <mutex>

#include "core/frame.hpp"
#include "pipeline/multipage/callbacks.hpp"
#include "pipeline/multipage/slots.hpp"

namespace qm {

class attached_file;

/// A callback or an image hook may call back into the multi-page image, and even delete it. The record outlives the
/// operation all the same, but nothing read from it before a notification can be relied on afterwards.
struct mpi_record {
    enum class life { in_use, being_deleted, deleted };

    /// Sets the number of slots and tells the callbacks.
    Status resize(int32_t slot_count);

    /// Tells the callbacks and lets go of the attached file, if there is one.
    Status close_file();

    std::recursive_mutex mutex;
    life state = life::in_use;
    mpi_slots slots;
    mpi_callbacks callbacks;
    std::shared_ptr<attached_file> file;  ///< may be null
};

/// Keeps a record alive and to one thread.
class locked_mpi {
public:
    /// Waits for the record's mutex, holding no other lock.
    static Result<locked_mpi> acquire(HQUIL_MPI handle);

    mpi_record& operator*() const { return *record_; }
    mpi_record* operator->() const { return record_.get(); }

private:
    explicit locked_mpi(std::shared_ptr<mpi_record> record) : record_(std::move(record)), lock_(record_->mutex) {}

    std::shared_ptr<mpi_record> record_;
    std::unique_lock<std::recursive_mutex> lock_;
};

/// The frame of an export whose first argument is a multi-page image. The result is 0 or an error code.
template <std::invocable<mpi_record&> Body>
int32_t framed_code(HQUIL_MPI handle, Body&& body) noexcept {
    return framed_code([&]() -> Status {
        const locked_mpi pages = QM_TRY(locked_mpi::acquire(handle));
        return guarded([&] { return body(*pages); });
    });
}

/// Forgets every multi-page image at detach. Their images go with all the others.
void live_mpi_records_clear();

}  // namespace qm
