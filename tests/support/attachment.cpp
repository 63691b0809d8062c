// Attaches the library in programs that hold its code themselves, and so have no entry point to do it.
#include "attach.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
void* program_handle() { return GetModuleHandleA(nullptr); }
#else
void* program_handle() { return nullptr; }
#endif

[[maybe_unused]] const bool attached = qm::inst_process_attach(program_handle());

}  // namespace
