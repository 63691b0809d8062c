// The library's presence in a process: its module handle, and the keyed slots that it shares with add-on modules.
#pragma once

#include <cstdint>

namespace qm {

/// The keys under which modules find the library's own records. Library code reaches those records directly.
enum class slot : uint32_t {
    image_controls = 827,
    detection_flags = 832,
    settings = 835,
    modules = 837,
    error_stack = 872,
    io_template = 879,
    twain = 910,
    locks = 920,
    scalers = 1001,
};

/// False when the library is attached already.
bool inst_process_add(void* module_handle);
void inst_process_remove();

/// Only enters the lock's slot: the library's locks are members of what they guard.
void lock_table_create();

bool inst_process_exists();

void* inst_module_handle_get();

/// Enters one of the library's records at attach.
void inst_slot_claim(slot key, void* record);

/// Removes a record's slot at detach.
void inst_slot_release(slot key);

}  // namespace qm
