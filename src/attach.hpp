#pragma once

namespace qm {

/// Sets the library up for this process. False when that failed, and nothing is then left behind.
bool inst_process_attach(void* module_handle);

/// Undoes the attach and frees everything. Harmless when the library is not attached.
void inst_process_detach();

}  // namespace qm
