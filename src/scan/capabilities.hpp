// Capabilities: making and reading their containers, one value at a time, and the library's ids for them.
#pragma once

#include <optional>

#include "scan/containers.hpp"
#include "scan/state.hpp"

namespace qm {

/// A container of the source's in global memory, locked for reading while this lives, and freed with it.
class source_container {
public:
    explicit source_container(void* handle) : handle_(handle) {}
    source_container(const source_container&) = delete;
    source_container& operator=(const source_container&) = delete;
    ~source_container();

    /// The locked block; QM_ERR_TW_CONTAINER_LOCK when it cannot be locked.
    Result<const_bytes> lock();

    /// Reads the container of a capability record.
    Result<container_view> read(uint16_t type);

private:
    void* handle_;
    const void* locked_ = nullptr;
};

/// Sets a capability to one value with MSG_SET and gives the source's return code. QM_ERR_TW_CONTAINER_ALLOC when the
/// container cannot be made.
Result<uint16_t> TW_cap_set_onevalue(TW_state& state, uint16_t capability, uint16_t item_type, uint32_t value);

/// The current value of a capability as `message` (MSG_GETCURRENT or MSG_GET) gives it, checked against the expected
/// item type (INT16 and UINT16 alike).
Result<uint32_t> TW_cap_get_current(TW_state& state, uint16_t capability, uint16_t item_type,
                                    uint16_t message = twain::MSG_GETCURRENT);

/// A BOOL capability read with MSG_GETCURRENT, or nothing when it cannot be read. The failure's records are dropped:
/// the callers go on without the value.
std::optional<bool> tw_bool_try_read(TW_state& state, uint16_t capability, uint16_t message = twain::MSG_GETCURRENT);

/// The library's ids and the TWAIN capabilities. QM_ERR_TW_CAP_ID for one not in the table.
Result<uint16_t> TW_cap_id_to_twain(int32_t id);
Result<int32_t> TW_cap_id_from_twain(uint16_t capability);

}  // namespace qm
