// The window classes are registered last at attach, and unregistered first at detach.
#include "attach.hpp"
#include "gui/classes.hpp"

namespace qm {
namespace {

constexpr start_up_step window_steps[] = {
    {[] { GUI_classes_register().ignore(); }, [] { GUI_classes_unregister().ignore(); }},
};

}  // namespace

std::span<const start_up_step> platform_start_up_steps() { return window_steps; }

}  // namespace qm
