#pragma once

#include <span>

namespace qm {

/// A step fails by pushing an error or running out of memory. Its undoing must cope with a step that failed.
struct start_up_step {
    void (*run)();
    void (*undo)();
};

/// The steps that only this platform has, run after the common ones and undone before them.
std::span<const start_up_step> platform_start_up_steps();

/// Sets the library up for this process. False when that failed, and nothing is then left behind.
bool inst_process_attach(void* module_handle);

/// Undoes the attach and frees everything. Harmless when the library is not attached.
void inst_process_detach();

}  // namespace qm
