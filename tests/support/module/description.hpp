// What the test add-on module offers. A test fills this in, and the module finds it in a per-process slot.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "quillmark/module.h"

namespace qm::test {

inline constexpr uint32_t module_description_slot = 5000;

/// The module's own file format, which holds pages with alpha, and the tag that it reports.
inline constexpr int32_t sample_format = 60;
inline constexpr uint32_t sample_width_tag = 6000;

/// For the function items of a feature. `function` must be QM_CALL.
template <class Function>
QM_function as_function(Function* function) {
    return reinterpret_cast<QM_function>(reinterpret_cast<void (*)()>(function));
}

struct module_feature {
    int32_t kind = QM_FEATURE_FUNCTIONS;
    std::map<int32_t, int32_t> numbers;        ///< by QM_ITEM_: format or compression id, multi-page flag, order
    std::map<int32_t, QM_function> functions;  ///< by QM_ITEM_
    std::vector<QM_module_function> function_table;
    std::string extensions;

    /// The option block is one word per control, with these codes and defaults. Negative values are refused.
    std::map<int32_t, int32_t> controls;

    bool is_sample_filter = false;  ///< the module adds the functions of its own file format

    const void* coder_parameters = nullptr;  ///< the last that the library handed over
};

struct module_description {
    std::vector<module_feature> features;
    std::array<std::string, 2> texts;
    std::array<int32_t, 3> numbers{};
    bool refuses_attach = false;

    std::vector<int32_t> reasons;  ///< of the calls of the entry procedure so far
};

}  // namespace qm::test
