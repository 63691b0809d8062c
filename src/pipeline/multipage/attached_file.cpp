/*
 * Loads, writes, deletes and swaps pages of a named file and keeps the page count in step with it.
 * examine() has to come first: it settles the format and, if the file is already an image, obtains
 * the count and the filter context that later operations pass along. Pages are raised by one on
 * their way to the layer below, which counts from 1.
 */
#include "pipeline/multipage/attached_file.hpp"

#include "pipeline/detect.hpp"
#include "pipeline/file_info.hpp"
#include "pipeline/load.hpp"
#include "pipeline/page_edits.hpp"
#include "pipeline/save.hpp"
#include "quillmark/multipage.h"

namespace qm {

attached_file::~attached_file() {
    if (context_) filter_cache_free(format_, context_);
}

Status attached_file::examine(int32_t new_format) {
    const error_mark mark;
    format_ = detect_format(source());
    if (format_ != QM_FORMAT_UNKNOWN) return count_pages();
    if (mode_ == QM_MPI_READ) return fail(QM_ERR_UNDETECTED);

    // The count stays 0 here; the first successful save() sets it.
    format_ = new_format;
    return mark.status();
}

Status attached_file::count_pages() {
    page_count_ = QM_TRY(iQM_page_count_get(source(), &context_));
    return {};
}

Result<owned_image> attached_file::load(int32_t page) const {
    return iQM_load(source(), {.page = page + 1, .context = context_});
}

Status attached_file::save(image_record& image, int32_t page, int32_t compression, bool replaces) {
    const filter writer = QM_TRY(require_filter(format_, name_.c_str()));
    // Replacing a page that does not exist turns into a plain insertion.
    const bool has_old_page = replaces && has_page(page);
    // A format with one image per file accepts a save when the file has no page yet, or when its
    // single page is the one replaced.
    if (!writer.appends_pages && page_count_ > (has_old_page ? 1 : 0)) return fail(QM_ERR_NOT_ALLOWED, page);
    // Replacing means inserting and then deleting, so a filter that cannot delete is refused
    // before anything is written.
    if (writer.appends_pages && has_old_page && !writer.page_delete) return fail(QM_ERR_READ_ONLY, page);

    format_ = writer.format;
    const save_request request{.format = QM_SAVE_FORMAT(format_, compression),
                               .page = page + 1,
                               .context = context_,
                               .holds_pages = page_count_ > 0};
    const Status saved = iQM_save_file(image, name_.c_str(), request);
    if (saved.failed()) {
        // The page may have been linked before the failure.
        const error_mark mark;
        if (page_count_ > 0) count_pages().ignore();
        mark.drop();
        return saved;
    }

    if (!writer.appends_pages) {
        page_count_ = 1;
        return {};
    }
    if (page_count_ == 0) return count_pages();
    ++page_count_;
    // The new page has pushed the old one up by one. Replacing page 2 of 5 gives 6 pages for a
    // moment, then page 3 is erased and 5 remain.
    return has_old_page ? erase(page + 1, 1) : Status();
}

Status attached_file::erase(int32_t first, int32_t count) {
    if (!QM_TRY(require_filter(format_, name_.c_str())).appends_pages) return fail(QM_ERR_NOT_ALLOWED, first);
    QM_TRY(iQM_fltr_pagedelete_file(name_.c_str(), format_, context_, first + 1, count));
    // Reached only if the deletion succeeded, so a failure leaves the count alone.
    page_count_ -= count;
    return {};
}

Status attached_file::swap(int32_t a, int32_t b) {
    return iQM_fltr_pageswap_file(name_.c_str(), format_, context_, a + 1, b + 1);
}

}  // namespace qm
