// Start-up and shut-down. On Windows both run under the loader lock.
#include "attach.hpp"

#include <algorithm>
#include <iterator>

#include "core/controls.hpp"
#include "core/error_stack.hpp"
#include "core/frame.hpp"
#include "core/instance.hpp"
#include "core/memory.hpp"
#include "core/modules.hpp"
#include "core/settings.hpp"
#include "display/scalers/registry.hpp"
#include "image/image.hpp"
#include "io/descriptor.hpp"
#include "pipeline/multipage/record.hpp"
#include "pipeline/registry.hpp"
#include "scan/state.hpp"

namespace qm {
namespace {

// clang-format off
constexpr start_up_step steps[] = {
    {lock_table_create, nullptr},
    {iQM_err_stack_create, iQM_err_stack_destroy},
    {IO_template_init, nullptr},
    {iQM_image_control_block_create, nullptr},
    {detect_flags_init, nullptr},
    {settings_record_create, nullptr},
    {FM_registry_create, nullptr},
    {ext_list_create, ext_list_destroy},
    {TW_state_create, TW_state_free},
};
// clang-format on

}  // namespace

bool inst_process_attach(void* module_handle) {
    if (!inst_process_add(module_handle)) return false;
    // The steps report only by pushing errors, so their outcome is what the stack gained while they ran.
    const error_mark start;
    for (const start_up_step& step : steps) guarded(step.run).ignore();
    for (const start_up_step& step : platform_start_up_steps()) guarded(step.run).ignore();
    if (start.status().ok()) return true;

    inst_process_detach();
    return false;
}

void inst_process_detach() {
    if (!inst_process_exists()) return;
    const auto undo = [](const start_up_step& step) {
        if (step.undo) guarded(step.undo).ignore();
    };
    const std::span<const start_up_step> platform_steps = platform_start_up_steps();
    std::for_each(platform_steps.rbegin(), platform_steps.rend(), undo);
    std::for_each(std::rbegin(steps), std::rend(steps), undo);
    inst_process_remove();
    live_mpi_records_clear();
    live_images_clear();
    mem_free_every_tag();
}

}  // namespace qm
