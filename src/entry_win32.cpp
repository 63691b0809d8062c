#include <windows.h>

#include "attach.hpp"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void* process_is_ending) {
    if (reason == DLL_PROCESS_ATTACH) return qm::inst_process_attach(module);

    // When the process ends, modules and callbacks may be gone already and other threads were stopped wherever they
    // were. The system reclaims everything then.
    if (reason == DLL_PROCESS_DETACH && !process_is_ending) qm::inst_process_detach();
    return TRUE;
}
