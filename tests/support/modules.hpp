// The test add-on module. It links the shared library, so INTERNAL programs cannot use it.
#pragma once

#include <string>

#include "support/files.hpp"
#include "support/module/description.hpp"

namespace qm::test {

/// Loads its own copy of the module, under any file name, and unloads it at the end of its scope. `built` names the
/// build of the module beside the program: the one that calls the DLL, or that of a program that holds the library.
class loaded_module {
public:
    explicit loaded_module(module_description offered, const std::string& file_name = "addon.dll",
                           const std::string& built = "test_module");
    ~loaded_module();
    loaded_module(const loaded_module&) = delete;
    loaded_module& operator=(const loaded_module&) = delete;

    module_description description;
    const temporary_folder folder;
    const std::string path;
    int32_t load_result = 0;
};

module_feature filter_feature(int32_t format_id, const std::string& extensions = "");
module_feature coder_feature(int32_t compression_id, QM_function encoder, QM_function decoder);

/// A working multi-page format with the extension SMP.
module_feature sample_feature();

/// Its presence tells the library that 16-bit grey images are supported.
module_feature gray16_feature();

}  // namespace qm::test
