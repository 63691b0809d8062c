/*
 * Keeps the listeners of a multi-page image in a property store, one record each, and calls them
 * when something changes. add() hands out the id by which a listener is later found or removed;
 * notify() walks over the ids and leaves each call to send().
 */
#include "pipeline/multipage/callbacks.hpp"

#include "pipeline/multipage/record.hpp"

namespace qm {

uint32_t mpi_callbacks::add(listener added) {
    const uint32_t id = store_.record_new(0);
    store_.item_set(id, listener_key, added);
    // The listener must be stored by now, since send() looks it up by id. Only the new one hears
    // of this event.
    send(id, QM_MPI_REGISTERED, 0, 0);
    return id;
}

void mpi_callbacks::notify(int32_t event, int32_t first, int32_t count) const {
    for (const uint32_t id : store_.record_ids()) send(id, event, first, count);
}

void mpi_callbacks::send(uint32_t id, int32_t event, int32_t first, int32_t count) const {
    // The lookup yields a copy, so a callback may remove its own record while it runs.
    const std::optional<listener> target = find(id);
    if (target && target->function) target->function(id, target->user, event, first, count);
}

QM_API int32_t QM_CALL QM_mpi_CB_set(HQUIL_MPI pages, void* user, QM_mpi_callback callback, uint32_t* id) {
    // `id` is written after QM_MPI_REGISTERED has been sent; during that call the callback knows
    // its id from its first argument.
    return framed_code(pages, [&](mpi_record& record) { write_optional(id, record.callbacks.add({user, callback})); });
}

namespace {

/// An unknown id leaves the outputs as they were.
void write_listener(const mpi_callbacks& callbacks, uint32_t id, void** user, QM_mpi_callback* callback) {
    if (const auto found = callbacks.find(id)) {
        write_optional(user, found->user);
        write_optional(callback, found->function);
    }
}

}  // namespace

QM_API int32_t QM_CALL QM_mpi_CB_get(HQUIL_MPI pages, uint32_t id, void** user, QM_mpi_callback* callback) {
    return framed_code(pages, [&](const mpi_record& record) { write_listener(record.callbacks, id, user, callback); });
}

QM_API int32_t QM_CALL QM_mpi_CB_reset(HQUIL_MPI pages, uint32_t id) {
    // Removal is silent: no event goes to the listener.
    return framed_code(pages, [&](mpi_record& record) { record.callbacks.remove(id); });
}

QM_API int32_t QM_CALL QM_mpi_CB_reset_all(HQUIL_MPI pages) {
    return framed_code(pages, [](mpi_record& record) { record.callbacks.remove_all(); });
}

}  // namespace qm
