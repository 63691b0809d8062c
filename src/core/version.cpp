#include "core/version.hpp"

#include <cstdio>

#include "core/frame.hpp"
#include "quillmark/settings.h"

namespace qm {
namespace {

/// Every output is required, and those before a missing one are written.
Status iQM_version_numbers(int32_t* major, int32_t* minor, int32_t* update) {
    QM_TRY(write_required(major, version_major));
    QM_TRY(write_required(minor, version_minor));
    return write_required(update, version_update);
}

}  // namespace

QM_API int32_t QM_CALL QM_util_version_get(char* text) {
    if (!text) return 0;
    return std::snprintf(text, QM_VERSION_TEXT_SIZE, "Quillmark %s %s version:%d.%02d.%03d, %s", "DLL-32", "Release",
                         version_major, version_minor, version_update, "NEW_DSPL_API");
}

QM_API int32_t QM_CALL QM_version_numbers(int32_t* major, int32_t* minor, int32_t* update) {
    return framed([&] { return iQM_version_numbers(major, minor, update); });
}

QM_API const char* QM_CALL QM_version_compile_date() {
    iQM_error_clear();
    return "Jul 26 2000";
}

}  // namespace qm
