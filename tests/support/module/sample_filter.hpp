#pragma once

#include "support/module/description.hpp"

namespace qm::test {

/// Gives a feature the functions of the module's own file format.
void add_sample_filter(module_feature& feature);

}  // namespace qm::test
