// The operations between the slots of a multi-page image and its file.
#include <algorithm>

#include "pipeline/file_info.hpp"
#include "pipeline/multipage/attached_file.hpp"
#include "pipeline/multipage/record.hpp"

namespace qm {
namespace {

/// An operation holds on to the file, which a callback may close meanwhile.
using held_file = std::shared_ptr<attached_file>;

// Returns a copy of the shared pointer, which keeps the file object alive for as long as the
// caller holds it. `where` defaults to the place of the call, so a failure is recorded there and
// not in this helper.
Result<held_file> require_file(const mpi_record& pages, int32_t error,
                               std::source_location where = std::source_location::current()) {
    if (pages.file) return pages.file;
    return fail(error, 0, 0, nullptr, where);
}

Status open_file(mpi_record& pages, const char* name, int32_t format, int32_t mode) {
    // With a file attached, the mode QM_MPI_CLOSED closes it and every other mode is refused.
    // Without one, QM_MPI_CLOSED fails below like an unknown mode.
    if (pages.file) return mode == QM_MPI_CLOSED ? pages.close_file() : fail(QM_ERR_MPI_OPEN, mode);
    if (mode != QM_MPI_READ && mode != QM_MPI_READ_WRITE) return fail(QM_ERR_MPI_OPEN, mode);
    QM_TRY(require(name));

    auto file = std::make_shared<attached_file>(name, mode);
    // The file is attached only after it has been examined, so a failure up to here leaves the
    // record without a file.
    QM_TRY(file->examine(format));
    // For reading, the slots are matched to the pages, directly and without QM_MPI_SLOTS_ADDED or
    // QM_MPI_SLOTS_REMOVED. For writing, the slots stay as they are.
    if (mode == QM_MPI_READ) QM_TRY(pages.slots.resize(file->page_count()));
    pages.file = std::move(file);
    // Comes last, because a callback may already close the file again.
    pages.callbacks.notify(QM_MPI_FILE_ATTACHED);
    return {};
}

// `item` decides what `value` points to: an int32_t, a text buffer of `size` bytes, or a pointer
// to text. `size` matters for the text buffer alone.
Status tell_about_file(const attached_file* file, int32_t item, void* value, int32_t size) {
    auto* const number = static_cast<int32_t*>(value);
    switch (item) {
        case QM_MPI_INFO_IS_OPEN: return write_required(number, file != nullptr);
        case QM_MPI_INFO_MODE: return write_required(number, file ? file->mode() : int32_t{QM_MPI_CLOSED});
        case QM_MPI_INFO_NAME:
            write_text(static_cast<char*>(value), size, file ? file->name() : "");
            return require(value);
        case QM_MPI_INFO_NAME_ADDRESS:
            // The address points into the attached file's own string, so it is good only while
            // that file object lives.
            return write_required(static_cast<const char**>(value), file ? file->name().c_str() : nullptr);
        case QM_MPI_INFO_RESERVED: return write_required(number, 0);
        default: return {};
    }
}

Status load_pages(mpi_record& pages, int32_t first, int32_t count) {
    const held_file file = QM_TRY(require_file(pages, QM_ERR_MPI_OPEN));
    // `first` may equal the page count, which gives an empty range and no failure.
    if (first < 0 || first > file->page_count() || count < 0) return fail(QM_ERR_MPI_PAGE, first, count);
    // Comparing `count` with the pages that remain avoids the overflow of first + count. With 5
    // pages, first 3 and count 10, `end` is 5.
    const int32_t end = first + std::min(count, file->page_count() - first);
    // This tells the callbacks, which may close the file; `file` keeps the object usable for the
    // loop.
    if (end > pages.slots.count()) QM_TRY(pages.resize(end));

    // One bad page does not stop the others. Its slot is emptied, and the failure is returned at
    // the end.
    first_failure outcome;
    for (int32_t page = first; page < end; ++page) {
        Result<owned_image> image = file->load(page);
        outcome.add(image.status());
        // The slot is tested after the load, since hooks may have removed it meanwhile. In that
        // case the image is not released and goes away with its owner at the end of this round.
        if (pages.slots.contains(page)) pages.slots.set(page, image.ok() ? image.value().release()->handle() : nullptr);
    }
    pages.callbacks.notify(QM_MPI_SLOTS_SET, first, end - first);
    return outcome.status;
}

// Deletes the images but keeps the slots, now empty. No file is needed, as only the slots are
// touched.
Status unload_pages(mpi_record& pages, int32_t first, int32_t count) {
    if (first < 0 || first > pages.slots.count() || count < 0) return fail(QM_ERR_MPI_PAGE, first, count);
    // With 10 slots, first 8 and count 5, two slots are emptied and the callbacks hear of those
    // two.
    count = std::min(count, pages.slots.count() - first);
    pages.slots.delete_images(first, first + count);
    pages.callbacks.notify(QM_MPI_SLOTS_SET, first, count);
    return {};
}

/// Deleting or swapping a page that is not there is refused, as the file layer refuses it, before anything changes.
Status require_page(const attached_file& file, int32_t page) {
    return file.has_page(page) ? Status() : fail(QM_ERR_PAGE_MISSING, page, file.page_count());
}

Status save_pages(mpi_record& pages, int32_t first, int32_t count, int32_t compression, bool replaces) {
    const held_file file = QM_TRY(require_file(pages, QM_ERR_MPI_OPEN));
    // Writing to a file opened for reading is an error here, whereas deleting and swapping return
    // quietly without doing anything.
    if (file->mode() == QM_MPI_READ) return fail(QM_ERR_READ_ONLY);
    if (first < 0 || first - 1 > file->page_count())
        return fail(QM_WARN_PAGE_NUMBER, first, 0, "Page is out of valid range");

    const int32_t event = replaces ? QM_MPI_FILE_PAGES_REPLACED : QM_MPI_FILE_PAGES_INSERTED;
    // A slot and its page in the file share one number. The test comes anew in each round, because
    // saving may run hooks that take slots away.
    for (int32_t done = 0; done < count && pages.slots.contains(first + done); ++done) {
        image_record* image = find_image(pages.slots.get(first + done));
        // An empty slot, or a handle that no longer leads to an image, is passed over.
        const Status saved = image ? file->save(*image, first + done, compression, replaces) : Status();
        if (saved.ok()) continue;
        // Pages written before the failure stay in the file, so the callbacks are told of them: if
        // the third page fails, they hear of two.
        if (done > 0) pages.callbacks.notify(event, first, done);
        return saved;
    }
    pages.callbacks.notify(event, first, count);
    return {};
}

Status delete_pages(mpi_record& pages, int32_t first, int32_t count) {
    const held_file file = QM_TRY(require_file(pages, QM_ERR_MPI_NOT_OPEN));
    if (file->mode() == QM_MPI_READ) return {};
    QM_TRY(require_page(*file, first));

    const int32_t pages_left = file->page_count() - first;
    // Asking for too much is a warning, and the count is cut. With 5 pages, first 3 and count 4,
    // the warning names page 6 and two pages are deleted.
    if (count > pages_left)
        warn(QM_WARN_PAGE_NUMBER, int64_t{first} + count - 1, file->page_count(), page_out_of_range);
    // A negative count becomes 0.
    count = std::clamp(count, 0, pages_left);
    QM_TRY(file->erase(first, count));
    pages.callbacks.notify(QM_MPI_FILE_PAGES_DELETED, first, count);
    return {};
}

Status swap_pages(mpi_record& pages, int32_t a, int32_t b) {
    const held_file file = QM_TRY(require_file(pages, QM_ERR_MPI_OPEN));
    if (file->mode() == QM_MPI_READ) return {};
    // Both pages are tested before the swap, so a bad second number changes nothing.
    QM_TRY(require_page(*file, a));
    QM_TRY(require_page(*file, b));
    const Status swapped = file->swap(a, b);
    // A swap is announced as two replaced pages. Its result is kept aside until both announcements
    // are out.
    for (const int32_t page : {a, b}) pages.callbacks.notify(QM_MPI_FILE_PAGES_REPLACED, page, 1);
    return swapped;
}

// Runs `body` on the file if the page exists. The held pointer spans the call, so the reference
// stays good; the error for a missing file is a parameter because the exports differ in it.
Status on_page(const mpi_record& pages, int32_t error_without_file, int32_t page, auto& body) {
    const held_file file = QM_TRY(require_file(pages, error_without_file));
    return file->has_page(page) ? body(*file) : fail(QM_ERR_MPI_PAGE, page, file->page_count());
}

/// The frame of the exports that ask the file about one of its pages.
int32_t framed_page(HQUIL_MPI handle, int32_t error_without_file, int32_t page, auto body) {
    return framed_code(handle, [&](const mpi_record& pages) { return on_page(pages, error_without_file, page, body); });
}

Status write_open_page_count(const mpi_record& pages, int32_t* page_count) {
    // A null `page_count` is accepted, but a missing file fails all the same.
    write_optional(page_count, QM_TRY(require_file(pages, QM_ERR_MPI_NOT_OPEN))->page_count());
    return {};
}

/// The output is cleared before the handle is tested.
Status write_file_format(HQUIL_MPI handle, int32_t* format) {
    write_optional(format, QM_FORMAT_UNKNOWN);
    const locked_mpi pages = QM_TRY(locked_mpi::acquire(handle));
    return write_required(format, QM_TRY(require_file(*pages, QM_ERR_MPI_NOT_OPEN))->format());
}

/// The outputs are cleared when the file has no answer.
Status write_page_summary(const attached_file& file, int32_t page, int32_t* compression, bitmap_header* header) {
    const Result<page_summary> found = iQM_info_get(file.source(), page + 1, file.context());
    // A default summary stands in after a failure, so both outputs are written either way while
    // the status still tells of the failure.
    const page_summary summary = found.ok() ? found.value() : page_summary();
    write_optional(compression, summary.compression);
    write_optional(header, summary.header);
    return found.status();
}

Status write_tile_counts(const attached_file& file, int32_t page, int32_t* across, int32_t* down) {
    const tile_counts tiles = QM_TRY(iQM_tile_count_get(file.source(), page + 1, file.context()));
    // `across` is written before `down` is tested, so a null `down` fails with the first output
    // already filled.
    QM_TRY(write_required(across, tiles.across));
    return write_required(down, tiles.down);
}

/// The output is cleared before the handle is tested.
Status load_file_page(HQUIL_MPI handle, int32_t page, HQUIL* image) {
    write_optional(image, nullptr);
    const locked_mpi pages = QM_TRY(locked_mpi::acquire(handle));
    const auto load = [&](const attached_file& file) -> Status {
        // Tested before the load, so that no image is created without a place to put it. After
        // release() the image belongs to whoever receives the handle.
        QM_TRY(require(image));
        *image = QM_TRY(file.load(page)).release()->handle();
        return {};
    };
    return on_page(*pages, QM_ERR_MPI_OPEN, page, load);
}

}  // namespace

QM_API int32_t QM_CALL QM_mpi_file_open(const char* name, HQUIL_MPI pages, int32_t format, int32_t mode) {
    return framed_code(pages, [&](mpi_record& record) { return open_file(record, name, format, mode); });
}

// Closing when no file is attached succeeds and still sends QM_MPI_FILE_CLOSING.
QM_API int32_t QM_CALL QM_mpi_close(HQUIL_MPI pages) {
    return framed_code(pages, [](mpi_record& record) { return record.close_file(); });
}

QM_API int32_t QM_CALL QM_mpi_info_get(HQUIL_MPI pages, int32_t item, void* value, int32_t size) {
    // A bare pointer is enough here: the record stays locked, and no callback runs that could
    // close the file.
    return framed_code(pages,
                       [&](const mpi_record& record) { return tell_about_file(record.file.get(), item, value, size); });
}

QM_API int32_t QM_CALL QM_mpf_page_count_get(HQUIL_MPI pages, int32_t* page_count) {
    return framed_code(pages, [&](const mpi_record& record) { return write_open_page_count(record, page_count); });
}

QM_API int32_t QM_CALL QM_mpf_info_get(HQUIL_MPI pages, int32_t* format) {
    // This frame takes no handle. The one that does would fail on a bad handle before the body
    // could clear the output.
    return framed_code([&] { return write_file_format(pages, format); });
}

QM_API int32_t QM_CALL QM_mpf_page_info_get(HQUIL_MPI pages, int32_t page, int32_t* compression,
                                            QM_DIB_header* header) {
    return framed_page(pages, QM_ERR_MPI_NOT_OPEN, page,
                       [&](const attached_file& file) { return write_page_summary(file, page, compression, header); });
}

QM_API int32_t QM_CALL QM_mpf_tile_count_get(HQUIL_MPI pages, int32_t page, int32_t* across, int32_t* down) {
    return framed_page(pages, QM_ERR_MPI_NOT_OPEN, page,
                       [&](const attached_file& file) { return write_tile_counts(file, page, across, down); });
}

QM_API int32_t QM_CALL QM_mpf_page_get(HQUIL_MPI pages, int32_t page, HQUIL* image) {
    return framed_code([&] { return load_file_page(pages, page, image); });
}

QM_API int32_t QM_CALL QM_mpf_page_load(HQUIL_MPI pages, int32_t first, int32_t count) {
    return framed_code(pages, [&](mpi_record& record) { return load_pages(record, first, count); });
}

QM_API int32_t QM_CALL QM_mpf_page_unload(HQUIL_MPI pages, int32_t first, int32_t count) {
    return framed_code(pages, [&](mpi_record& record) { return unload_pages(record, first, count); });
}

QM_API int32_t QM_CALL QM_mpf_page_save(HQUIL_MPI pages, int32_t first, int32_t count, int32_t compression,
                                        int32_t replace) {
    // Only the value 1 replaces; any other, such as 2, inserts.
    return framed_code(pages,
                       [&](mpi_record& record) { return save_pages(record, first, count, compression, replace == 1); });
}

QM_API int32_t QM_CALL QM_mpf_page_delete(HQUIL_MPI pages, int32_t first, int32_t count) {
    return framed_code(pages, [&](mpi_record& record) { return delete_pages(record, first, count); });
}

QM_API int32_t QM_CALL QM_mpf_page_swap(HQUIL_MPI pages, int32_t a, int32_t b) {
    return framed_code(pages, [&](mpi_record& record) { return swap_pages(record, a, b); });
}

}  // namespace qm
