/*
 * Sets and reads capabilities by passing DAT_CAPABILITY records to the source through source_call.
 * A set builds its container in own_container, which lives until the source has answered; a read
 * hands the container that the source made to source_container, which locks it and later frees it.
 * container_read turns the locked block into a checked view, and current_of picks the current
 * value out of whichever of four container types arrived. Failed reads come back as a Result,
 * except from tw_bool_try_read, which turns them into an empty value.
 */
#include "scan/capabilities.hpp"

#include <windows.h>

#include "core/error_stack.hpp"
#include "scan/session.hpp"

namespace qm {
namespace {

using namespace twain;

bool is_16_bit(uint16_t type) { return type == TWTY_INT16 || type == TWTY_UINT16; }

// INT16 and UINT16 stand in for each other. Any other pair must be equal, so UINT8 for UINT16
// fails.
bool types_agree(uint16_t found, uint16_t expected) {
    return found == expected || (is_16_bit(found) && is_16_bit(expected));
}

/// A one-value container of the library's, in moveable global memory as the standard asks.
class own_container {
public:
    own_container(uint16_t item_type, uint32_t value) : handle_(GlobalAlloc(GHND, sizeof(TW_ONEVALUE))) {
        auto* block = handle_ ? static_cast<TW_ONEVALUE*>(GlobalLock(handle_)) : nullptr;
        // is_ready_ stays false when the allocation or the lock failed; after a failed lock the
        // destructor still frees the handle.
        if (!block) return;
        block->ItemType = item_type;
        block->Item = value;
        GlobalUnlock(handle_);
        is_ready_ = true;
    }
    own_container(const own_container&) = delete;
    own_container& operator=(const own_container&) = delete;
    ~own_container() {
        if (handle_) GlobalFree(handle_);
    }

    bool is_ready() const { return is_ready_; }
    void* handle() const { return handle_; }

private:
    HGLOBAL handle_;
    bool is_ready_ = false;
};

Result<uint32_t> current_of(const container_view& container, uint16_t expected) {
    if (!types_agree(container.item_type, expected)) {
        return fail(QM_ERR_TW_CAP_TYPE, container.item_type, expected);
    }
    const uint16_t type = container.item_type;
    switch (container.type) {
        case TWON_ONEVALUE:
            if (type != TWTY_INT16 && type != TWTY_UINT8 && type != TWTY_UINT16 && type != TWTY_BOOL &&
                type != TWTY_FIX32) {
                return fail(QM_ERR_TW_CONTAINER_UNSUPPORTED, type);
            }
            return one_value_item(type, container.values[0]);
        case TWON_ENUMERATION:
            if (type != TWTY_INT16 && type != TWTY_UINT16 && type != TWTY_BOOL && type != TWTY_FIX32) {
                return fail(QM_ERR_TW_CONTAINER_UNSUPPORTED, type);
            }
            // The index is the source's own number and container_read does not test it, so it must
            // be below count before an item is read: index 3 of 3 items fails.
            if (container.current_index >= container.count) {
                return fail(QM_ERR_TW_ENUMERATION_INDEX, container.current_index, container.count);
            }
            return container.signed_item(container.current_index);
        case TWON_RANGE: return one_value_item(type, container.values[4]);
        case TWON_ARRAY:
            // An array has no current index, so it has a current value only when it holds exactly
            // one item.
            if (container.count != 1) return fail(QM_ERR_TW_CURRENT_VALUE_GET, container.count, 1);
            if (type != TWTY_INT16 && type != TWTY_UINT8 && type != TWTY_UINT16 && type != TWTY_BOOL) {
                return fail(QM_ERR_TW_CONTAINER_UNSUPPORTED, type);
            }
            return container.signed_item(0);
        default: return fail(QM_ERR_TW_CONTAINER_TYPE, container.type, QM_SCAN_CONTAINER_UNKNOWN);
    }
}

}  // namespace

source_container::~source_container() {
    if (!handle_) return;
    if (locked_) GlobalUnlock(handle_);
    GlobalFree(handle_);
}

Result<const_bytes> source_container::lock() {
    // Locked once however often this is called, so that the single GlobalUnlock in the destructor
    // balances it.
    if (!locked_) locked_ = handle_ ? GlobalLock(handle_) : nullptr;
    if (!locked_) return fail(QM_ERR_TW_CONTAINER_LOCK);
    return const_bytes(static_cast<const uint8_t*>(locked_), GlobalSize(handle_));
}

// The items of a list view point into the locked block, so the view must not outlive this object.
Result<container_view> source_container::read(uint16_t type) { return container_read(type, QM_TRY(lock())); }

Result<uint16_t> TW_cap_set_onevalue(TW_state& state, uint16_t capability, uint16_t item_type, uint32_t value) {
    const own_container container(item_type, value);
    if (!container.is_ready()) return fail(QM_ERR_TW_CONTAINER_ALLOC, capability, QM_SCAN_ONE_POINT);
    TW_CAPABILITY record{capability, TWON_ONEVALUE, container.handle()};
    return source_call(state, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &record);
}

Result<uint32_t> TW_cap_get_current(TW_state& state, uint16_t capability, uint16_t item_type, uint16_t message) {
    TW_CAPABILITY record{capability, TWON_DONTCARE16, nullptr};
    const uint16_t answer = source_call(state, DG_CONTROL, DAT_CAPABILITY, message, &record);
    // The answer is tested before the container is taken over. TWRC_CHECKSTATUS, like every other
    // answer but success, fails on the next line.
    if (answer == TWRC_FAILURE) return condition_fail(state, QM_SCAN_ONE_POINT, QM_SCAN_ONE_POINT);
    if (answer != TWRC_SUCCESS) return fail(QM_ERR_TW_CAP_QUERY_FAILED, QM_SCAN_ONE_POINT, QM_SCAN_ONE_POINT);
    source_container container(record.hContainer);
    return current_of(QM_TRY(container.read(record.ConType)), item_type);
}

std::optional<bool> tw_bool_try_read(TW_state& state, uint16_t capability, uint16_t message) {
    const error_mark mark;
    const auto value = TW_cap_get_current(state, capability, TWTY_BOOL, message);
    if (value.ok()) return value.value() != 0;
    mark.drop();
    return std::nullopt;
}

}  // namespace qm
