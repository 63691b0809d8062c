// The rule that an error the caller has still to read holds the library's windows back.
#pragma once

#include "core/error_stack.hpp"

namespace qm {

/// Whether an error waits on the stack for the caller, who may keep errors there with the clear-on setting 0. While
/// one does, the windows paint no items, advance no animation frame, start no mouse track and hand out no new image
/// window, so that what the caller has to read is neither buried under new records nor hidden behind a picture that
/// looks right. This is that rule, not a way to learn whether a step failed: a step says so in its Status.
inline bool error_waits_for_caller() { return error_stack_holds_error(); }

}  // namespace qm
