#pragma once

#include "core/property_store.hpp"
#include "quillmark/multipage.h"

namespace qm {

/// Those who are told of the changes to a multi-page image.
class mpi_callbacks {
public:
    struct listener {
        void* user;
        QM_mpi_callback function;  ///< may be null
    };

    uint32_t add(listener added);
    std::optional<listener> find(uint32_t id) const { return store_.item_get<listener>(id, listener_key); }
    void remove(uint32_t id) { store_.record_delete(id); }
    void remove_all() { store_.clear(); }

    /// Sends a QM_MPI_ event to all who are registered now, unless they are removed before their turn.
    void notify(int32_t event, int32_t first = 0, int32_t count = 0) const;

private:
    static constexpr uint16_t listener_key = 0;

    void send(uint32_t id, int32_t event, int32_t first, int32_t count) const;

    tsmp_store store_;
};

}  // namespace qm
