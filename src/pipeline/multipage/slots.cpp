/*
 * Holds the image handles of a multi-page image in an array that has room to spare, and exports
 * the operations on its slots. Places from count_ up to the end of the array are kept null, so
 * growing within the room exposes empty slots. A stored handle may outlive its image, hence
 * find_image() before an image is used. Deleting an image may run hooks that call back in here, so
 * the loops go by slot number and hold no pointers into the array.
 */
#include "pipeline/multipage/slots.hpp"

#include "image/image.hpp"
#include "pipeline/multipage/record.hpp"

namespace qm {
namespace {

// Growing to 5 slots makes room for 25, so the next 20 additions need no allocation.
constexpr int64_t spare_slots = 20;

/// The second integer of a memory failure.
constexpr int32_t while_growing = 1;
constexpr int32_t while_shrinking = 2;

Status mpi_page_delete(mpi_record& pages, int32_t first, int32_t count) {
    const int32_t slot_count = pages.slots.count();
    if (!pages.slots.contains(first)) {
        warn(QM_WARN_PAGE_NUMBER, first, slot_count, page_out_of_range);
        return {};
    }
    const int64_t asked_end = int64_t{first} + count;
    // The sum is formed in 64 bits so that it cannot overflow. With 10 slots, first 8 and count 5,
    // `asked_end` is 13, the warning names slot 12 and two slots go. A negative count is clamped
    // to an empty range.
    const auto end = static_cast<int32_t>(std::clamp<int64_t>(asked_end, first, slot_count));
    if (end != asked_end) warn(QM_WARN_PAGE_NUMBER, asked_end - 1, slot_count, page_out_of_range);
    if (end == first) return {};

    const Status erased = pages.slots.erase(first, end);
    // Sent even if erase() failed, because giving back memory can fail after the slots are already
    // gone.
    pages.callbacks.notify(QM_MPI_SLOTS_REMOVED, first, end - first);
    return erased;
}

/// Without a place for the image nothing is looked at; a slot out of range reads as empty, and fails.
Status write_slot_image(const mpi_record& pages, int32_t slot, HQUIL* image) {
    if (!image) return {};
    *image = pages.slots.get(slot);
    return pages.slots.contains(slot) ? Status() : fail(QM_ERR_MPI_PAGE);
}

/// A slot out of range drops the change and fails; the callbacks are told either way.
Status set_slot_image(mpi_record& pages, int32_t slot, HQUIL image) {
    const bool exists = pages.slots.contains(slot);
    pages.slots.set(slot, image);
    pages.callbacks.notify(QM_MPI_SLOTS_SET, slot, 1);
    return exists ? Status() : fail(QM_ERR_MPI_PAGE);
}

}  // namespace

Status mpi_slots::resize(int32_t count) {
    if (count < 0) return fail(QM_ERR_NO_MEMORY, count, while_growing);
    // Only a resize to 0 deletes images. Any other shrinking just forgets the handles, and the
    // images live on.
    if (count == 0) delete_images(0, count_);
    if (count > std::ssize(handles_)) QM_TRY(reallocate(count + spare_slots, while_growing));
    for (int32_t slot = count; slot < count_; ++slot) handles_[slot] = nullptr;
    // Must precede the shrinking, as reallocate() copies count_ handles and the smaller array has
    // no room for the old number.
    count_ = count;
    // Memory is given back only when much of it is idle: with 100 places, 30 slots shrink the
    // array to 30, while 40 slots leave it alone.
    return std::ssize(handles_) > 2 * int64_t{count} + spare_slots ? reallocate(count, while_shrinking) : Status();
}

// `capacity` must be at least count_. A capacity of 0 releases the array without a new one, and a
// failed allocation leaves the old array in use.
Status mpi_slots::reallocate(int64_t capacity, int32_t step) {
    std::span<HQUIL> replacement;
    if (capacity > 0) {
        const uint64_t size = static_cast<uint64_t>(capacity) * sizeof(HQUIL);
        void* block = mem_alloc(tag_.get(), size, fill::zeros);
        if (!block) return fail(QM_ERR_NO_MEMORY, size, step);
        replacement = {static_cast<HQUIL*>(block), static_cast<size_t>(capacity)};
    }
    std::ranges::copy(handles_.first(count_), replacement.begin());
    mem_free(tag_.get(), std::exchange(handles_, replacement).data());
    return {};
}

void mpi_slots::delete_images(int32_t first, int32_t end) {
    for (int32_t slot = first; slot < end; ++slot) {
        // The slot is emptied before its image is deleted, so a hook that looks at it does not
        // find an image on its way out.
        image_record* image = find_image(get(slot));
        set(slot, nullptr);
        if (image) iQM_image_delete(*image);
    }
}

Status mpi_slots::erase(int32_t first, int32_t end) {
    delete_images(first, end);
    // An image hook may have taken slots away meanwhile.
    end = std::min(end, count_);
    if (end <= first) return {};
    // Erasing slots 2 and 3 of 6 moves 4 and 5 down; resize(4) then clears the two places they
    // came from.
    std::shift_left(handles_.begin() + first, handles_.begin() + count_, end - first);
    return resize(count_ - (end - first));
}

QM_API int32_t QM_CALL QM_mpi_page_count_get(HQUIL_MPI pages, int32_t* page_count) {
    return framed_code(pages, [&](mpi_record& record) { write_optional(page_count, record.slots.count()); });
}

QM_API int32_t QM_CALL QM_mpi_page_count_set(HQUIL_MPI pages, int32_t page_count) {
    // Goes through the record's resize(), not that of the slots, so that the callbacks are told.
    return framed_code(pages, [&](mpi_record& record) { return record.resize(page_count); });
}

QM_API int32_t QM_CALL QM_mpi_page_get(HQUIL_MPI pages, int32_t slot, HQUIL* image) {
    return framed_code(pages, [&](mpi_record& record) { return write_slot_image(record, slot, image); });
}

QM_API int32_t QM_CALL QM_mpi_page_set(HQUIL_MPI pages, int32_t slot, HQUIL image) {
    return framed_code(pages, [&](mpi_record& record) { return set_slot_image(record, slot, image); });
}

QM_API int32_t QM_CALL QM_mpi_page_delete(HQUIL_MPI pages, int32_t first, int32_t count) {
    return framed_code(pages, [&](mpi_record& record) { return mpi_page_delete(record, first, count); });
}

namespace {

/// A bad handle leaves its record on the stack, for this test clears nothing.
int32_t slot_holds_image(HQUIL_MPI pages, int32_t slot) {
    const Result<locked_mpi> locked = locked_mpi::acquire(pages);
    // A slot whose image has been deleted elsewhere counts as empty, as does one out of range.
    return locked.ok() && find_image(locked.value()->slots.get(slot));
}

}  // namespace

QM_API int32_t QM_CALL QM_mpi_page_is_valid(HQUIL_MPI pages, int32_t slot) {
    return guarded(0, [&] { return slot_holds_image(pages, slot); });
}

}  // namespace qm
