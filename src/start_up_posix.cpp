// Without a window system there are no window classes to register.
#include "attach.hpp"

namespace qm {

std::span<const start_up_step> platform_start_up_steps() { return {}; }

}  // namespace qm
