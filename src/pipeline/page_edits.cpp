#include "pipeline/page_edits.hpp"

#include "os/file.hpp"
#include "pipeline/registry.hpp"
#include "pipeline/target_file.hpp"
#include "quillmark/format_lists.h"

namespace qm {
namespace {

struct page_edit {
    QM_filter_page_edit filter_functions::* slot;
    int32_t first, second;
};

Status run_edit(const filter& editor, IO_descriptor& io, void* context, const page_edit& edit) {
    const QM_filter_page_edit function = editor.*edit.slot;
    if (!function) return fail(QM_ERR_READ_ONLY);

    option_copy options(editor.options());
    const error_mark mark;
    void* own_context = nullptr;
    if (!context && editor.page_count && editor.cache_free) {
        int32_t page_count = 0;
        editor.page_count(&io, options.data(), &page_count, &own_context);
        IO_seek(io, 0);
        context = own_context;
    }
    if (mark.status().ok()) function(&io, options.data(), edit.first, edit.second, context);
    if (own_context) editor.cache_free(own_context);
    return mark.status();
}

Status edit_pages(const char* name, int32_t format, void* context, const page_edit& edit) {
    QM_TRY(require(name));
    const filter editor = QM_TRY(require_filter(format, name));
    if (!editor.appends_pages) return {};
    if (!OS_file_exists(name)) return fail(QM_ERR_OPEN_FAILURE);

    IO_descriptor io = IO_template_copy();
    return edit_file(io, name, if_unwritable::refuse, [&] { return run_edit(editor, io, context, edit); });
}

}  // namespace

Status iQM_fltr_pagedelete_file(const char* name, int32_t format, void* context, int32_t first_page, int32_t count) {
    return edit_pages(name, format, context, {&filter::page_delete, first_page, count});
}

Status iQM_fltr_pageswap_file(const char* name, int32_t format, void* context, int32_t page, int32_t other_page) {
    return edit_pages(name, format, context, {&filter::page_swap, page, other_page});
}

QM_API int32_t QM_CALL QM_fltr_pagedelete_file(const char* name, int32_t format, int32_t first_page, int32_t count) {
    return framed([&] { return iQM_fltr_pagedelete_file(name, format, nullptr, first_page, count); });
}

QM_API int32_t QM_CALL QM_fltr_pageswap_file(const char* name, int32_t format, int32_t page, int32_t other_page) {
    return framed([&] { return iQM_fltr_pageswap_file(name, format, nullptr, page, other_page); });
}

}  // namespace qm
