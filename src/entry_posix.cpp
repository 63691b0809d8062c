#include "attach.hpp"

namespace {

[[gnu::constructor]] void on_load() { qm::inst_process_attach(nullptr); }

[[gnu::destructor]] void on_unload() { qm::inst_process_detach(); }

}  // namespace
