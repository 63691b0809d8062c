#include <cstdarg>

#include "core/frame.hpp"
#include "core/modules.hpp"
#include "os/process.hpp"
#include "quillmark/extensions.h"

namespace qm {
namespace {

Status report_module(const ext_module* module, char* name, int32_t size, int32_t* found) {
    QM_TRY(write_required(found, 0));
    if (!module) return {};
    QM_TRY(require(name));
    write_text(name, size, module->name);
    *found = 1;
    return {};
}

/// The two reserved words must be given, as the first form of this call had them.
Status load_module(const char* file_name, const void* reserved1, const void* reserved2) {
    return file_name && reserved1 && reserved2 ? iQM_ext_load(file_name) : fail(QM_ERR_MODULE_MISSING);
}

/// Where a module's description goes: two texts, each into a buffer of its size, and three numbers that must have a
/// place.
struct module_info_outputs {
    char* text1 = nullptr;
    int32_t size1 = 0;
    char* text2 = nullptr;
    int32_t size2 = 0;
    int32_t* number1 = nullptr;
    int32_t* number2 = nullptr;
    int32_t* number3 = nullptr;
};

Status write_module_info(const char* file_name, const module_info_outputs& out) {
    QM_TRY(require(file_name));
    const ext_module* module = ext_module_find(file_name);
    if (!module) return fail(QM_ERR_MODULE_INVALID);
    write_text(out.text1, out.size1, module->texts[0]);
    write_text(out.text2, out.size2, module->texts[1]);
    QM_TRY(write_required(out.number1, module->numbers[0]));
    QM_TRY(write_required(out.number2, module->numbers[1]));
    return write_required(out.number3, module->numbers[2]);
}

/// The module after the one that `name` names; a name that no module has gives none.
Status report_next_module(char* name, int32_t size, int32_t* found) {
    write_optional(found, 0);
    QM_TRY(require(name));
    const ext_module* module = ext_module_find(name);
    return report_module(module ? ext_module_next(module) : nullptr, name, size, found);
}

}  // namespace

QM_API int32_t QM_CALL QM_ext_load(const char* file_name, const void* reserved1, const void* reserved2) {
    return framed([&] { return load_module(file_name, reserved1, reserved2); });
}

QM_API int32_t QM_CALL QM_ext_unload(const char* file_name) {
    return framed([&] { return iQM_ext_unload(file_name); });
}

QM_API int32_t QM_CALL QM_ext_info_get(const char* file_name, char* text1, int32_t size1, char* text2, int32_t size2,
                                       int32_t* number1, int32_t* number2, int32_t* number3) {
    const module_info_outputs out{.text1 = text1,
                                  .size1 = size1,
                                  .text2 = text2,
                                  .size2 = size2,
                                  .number1 = number1,
                                  .number2 = number2,
                                  .number3 = number3};
    return framed([&] { return write_module_info(file_name, out); });
}

QM_API int32_t QM_CALL QM_ext_find_first(char* name, int32_t size, int32_t* found) {
    return framed([&] { return report_module(ext_module_next(nullptr), name, size, found); });
}

QM_API int32_t QM_CALL QM_ext_find_next(char* name, int32_t size, int32_t* found) {
    return framed([&] { return report_next_module(name, size, found); });
}

QM_API intptr_t QM_ext_call_function(const char* file_name, int32_t feature, int32_t function, ...) {
    const ext_module* module = file_name ? ext_module_find(file_name) : nullptr;
    if (!module) return unframed([&] { return fail(file_name ? QM_ERR_MODULE_MISSING : QM_ERR_POINTER); });

    va_list arguments;
    va_start(arguments, function);
    argument_words room;
    const intptr_t result = module->call(feature, function, OS_variadic_arguments(arguments, room));
    va_end(arguments);
    return result;
}

QM_API void OS_debug_output(const char* format, ...) {
    if (require(format).failed()) return;
    va_list arguments;
    va_start(arguments, format);
    OS_debug_print(format, arguments);
    va_end(arguments);
}

QM_API int32_t QM_CALL QPb_OS_message_box(const void* /*window*/, const char* /*text*/, const char* /*title*/) {
    return 0;
}

}  // namespace qm
