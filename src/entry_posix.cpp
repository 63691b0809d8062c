#include "attach.hpp"
#include "core/error_stack.hpp"

namespace {

[[gnu::constructor]] void on_load() { qm::inst_process_attach(nullptr); }

[[gnu::destructor]] void on_unload() {
    // This may be the end of the process, when whatever the caller's callbacks use is gone already.
    qm::iQM_err_callback_set({});
    qm::inst_process_detach();
}

}  // namespace
