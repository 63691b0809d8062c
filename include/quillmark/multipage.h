/* Multi-page images: an ordered array of slots, counted from 0, each empty (null) or holding an image.
 *
 * These functions return 0 or the code of their failure, not a count of errors; a handle that is not valid gives
 * QM_ERR_MPI_HANDLE. Several threads may use one multi-page image: its operations run one after the other. The images
 * in its slots are not locked, and the error stack is still the one of the whole process. */
#ifndef QUILLMARK_MULTIPAGE_H
#define QUILLMARK_MULTIPAGE_H

#include "quillmark/types.h"

typedef struct QM_mpi_handle* HQUIL_MPI;

/* Makes a multi-page image of `page_count` empty slots, which the caller deletes with QM_mpi_delete. The output is
 * required, and null after a failure; a negative count gives QM_ERR_NO_MEMORY. */
QM_API int32_t QM_CALL QM_mpi_create(HQUIL_MPI* pages, int32_t page_count);

/* Deletes it with the images in its slots. Its callbacks get QM_MPI_FILE_CLOSING twice, then QM_MPI_DELETING. */
QM_API int32_t QM_CALL QM_mpi_delete(HQUIL_MPI pages);

/* 1 for a multi-page image, else 0. Leaves the error stack alone. */
QM_API int32_t QM_CALL QM_mpi_is_valid(HQUIL_MPI pages);

/* The number of slots. The output may be null. */
QM_API int32_t QM_CALL QM_mpi_page_count_get(HQUIL_MPI pages, int32_t* page_count);

/* Adds empty slots at the end or drops slots from it. The images of dropped slots are the caller's again, except that
 * a count of 0 deletes them all. A negative count gives QM_ERR_NO_MEMORY and changes nothing. */
QM_API int32_t QM_CALL QM_mpi_page_count_set(HQUIL_MPI pages, int32_t page_count);

/* The image in a slot, which stays there. A slot that does not exist gives null and QM_ERR_MPI_PAGE. With a null
 * output nothing is done. */
QM_API int32_t QM_CALL QM_mpi_page_get(HQUIL_MPI pages, int32_t slot, HQUIL* image);

/* Puts an image, or null, into a slot, which then owns it; the image that was there is the caller's again. A slot that
 * does not exist gives QM_ERR_MPI_PAGE. QM_MPI_SLOTS_SET is sent in either case. */
QM_API int32_t QM_CALL QM_mpi_page_set(HQUIL_MPI pages, int32_t slot, HQUIL image);

/* Deletes the images of `count` slots and closes the gap. Slots that do not exist give the warning
 * QM_WARN_PAGE_NUMBER; if `first` exists, the slots from there to the end are still deleted. */
QM_API int32_t QM_CALL QM_mpi_page_delete(HQUIL_MPI pages, int32_t first, int32_t count);

/* 1 when the slot exists and holds a valid image, else 0. Does not clear the error stack. */
QM_API int32_t QM_CALL QM_mpi_page_is_valid(HQUIL_MPI pages, int32_t slot);

/* What callbacks are told. Where a range is not named, `first` and `count` are 0. */
enum {
    QM_MPI_DELETING = 1,
    QM_MPI_FILE_ATTACHED = 2,
    QM_MPI_FILE_CLOSING = 3,          /* sent by every close, also without a file */
    QM_MPI_REGISTERED = 4,            /* sent only to the new callback */
    QM_MPI_SLOTS_ADDED = 6,           /* a range of slots */
    QM_MPI_SLOTS_SET = 7,             /* likewise; also for slots that were loaded or unloaded */
    QM_MPI_SLOTS_REMOVED = 8,         /* likewise */
    QM_MPI_FILE_PAGES_INSERTED = 257, /* a range of the attached file's pages */
    QM_MPI_FILE_PAGES_REPLACED = 258, /* likewise; also for pages that were swapped */
    QM_MPI_FILE_PAGES_DELETED = 259   /* likewise */
};

/* Runs on the thread that made the change, while other threads are kept waiting. It may itself call the functions of
 * the multi-page image. */
typedef void(QM_CALL* QM_mpi_callback)(uint32_t id, void* user, int32_t event, int32_t first, int32_t count);

/* Registers a callback under the smallest free id and sends it QM_MPI_REGISTERED. The output may be null. */
QM_API int32_t QM_CALL QM_mpi_CB_set(HQUIL_MPI pages, void* user, QM_mpi_callback callback, uint32_t* id);

/* What is registered under an id. The outputs may be null; an unknown id leaves them as they are. */
QM_API int32_t QM_CALL QM_mpi_CB_get(HQUIL_MPI pages, uint32_t id, void** user, QM_mpi_callback* callback);

/* Remove one callback, or all. An unknown id is no error. */
QM_API int32_t QM_CALL QM_mpi_CB_reset(HQUIL_MPI pages, uint32_t id);
QM_API int32_t QM_CALL QM_mpi_CB_reset_all(HQUIL_MPI pages);

/* A multi-page image may have a file attached, whose pages also count from 0. The file is neither held open nor locked
 * between calls. Without a file, the functions that only ask and QM_mpf_page_delete give QM_ERR_MPI_NOT_OPEN, and the
 * others QM_ERR_MPI_OPEN. */

enum { QM_MPI_CLOSED = 0, QM_MPI_READ = 1, QM_MPI_READ_WRITE = 2 };

/* Attaches a file, or with QM_MPI_CLOSED detaches the present one. QM_MPI_READ makes a slot for each page and needs an
 * image file (else QM_ERR_UNDETECTED). QM_MPI_READ_WRITE leaves the slots alone; a file that is missing or no image has
 * no pages and will be written as `format`. With a file attached already the error is QM_ERR_MPI_OPEN. A file whose
 * pages cannot all be counted is not attached, and the slots stay as they were. */
QM_API int32_t QM_CALL QM_mpi_file_open(const char* name, HQUIL_MPI pages, int32_t format, int32_t mode);

/* Detaches the file. The slots keep their images. */
QM_API int32_t QM_CALL QM_mpi_close(HQUIL_MPI pages);

enum {
    QM_MPI_INFO_IS_OPEN = 0,      /* int32_t */
    QM_MPI_INFO_MODE = 1,         /* int32_t */
    QM_MPI_INFO_NAME = 2,         /* a text, cut to size - 1 characters */
    QM_MPI_INFO_NAME_ADDRESS = 3, /* const char*, good while the file is attached */
    QM_MPI_INFO_RESERVED = 4      /* int32_t, always 0 */
};

/* Tells about the attached file, or that there is none. Any other item writes nothing. */
QM_API int32_t QM_CALL QM_mpi_info_get(HQUIL_MPI pages, int32_t item, void* value, int32_t size);

/* The file's number of pages (the output may be null) and its QM_FORMAT_. */
QM_API int32_t QM_CALL QM_mpf_page_count_get(HQUIL_MPI pages, int32_t* page_count);
QM_API int32_t QM_CALL QM_mpf_info_get(HQUIL_MPI pages, int32_t* format);

/* A page's QM_COMPRESSION_ and header (both may be null), its tiles, or its image, which is the caller's to delete. A
 * page that the file does not have gives QM_ERR_MPI_PAGE. */
QM_API int32_t QM_CALL QM_mpf_page_info_get(HQUIL_MPI pages, int32_t page, int32_t* compression, QM_DIB_header* header);
QM_API int32_t QM_CALL QM_mpf_tile_count_get(HQUIL_MPI pages, int32_t page, int32_t* across, int32_t* down);
QM_API int32_t QM_CALL QM_mpf_page_get(HQUIL_MPI pages, int32_t page, HQUIL* image);

/* Loads pages into the slots of the same numbers, which are added as needed. Images that were in those slots are the
 * caller's again. A page that fails leaves its slot empty, and the result is the first failure. */
QM_API int32_t QM_CALL QM_mpf_page_load(HQUIL_MPI pages, int32_t first, int32_t count);

/* Deletes the images of slots and keeps the slots. It needs no file. */
QM_API int32_t QM_CALL QM_mpf_page_unload(HQUIL_MPI pages, int32_t first, int32_t count);

/* Saves the images of slots as the pages of the same numbers: before the pages that are there, or with `replace` 1 in
 * their place. Empty slots are passed over, an old page goes only once its replacement is written, and a failure stops
 * the rest. Errors: QM_ERR_READ_ONLY (QM_MPI_READ, or a format that cannot replace), QM_ERR_NOT_ALLOWED (a second page
 * for a format of one), and QM_WARN_PAGE_NUMBER as an error when `first` is more than one past the end. */
QM_API int32_t QM_CALL QM_mpf_page_save(HQUIL_MPI pages, int32_t first, int32_t count, int32_t compression,
                                        int32_t replace);

/* Delete and exchange pages of the file; the slots stay as they are. With QM_MPI_READ they do nothing. A page that the
 * file does not have, as `first`, `a` or `b`, gives QM_ERR_PAGE_MISSING and changes nothing; deleting past the last
 * page deletes to the end with the warning QM_WARN_PAGE_NUMBER. In a format of one page delete gives
 * QM_ERR_NOT_ALLOWED. */
QM_API int32_t QM_CALL QM_mpf_page_delete(HQUIL_MPI pages, int32_t first, int32_t count);
QM_API int32_t QM_CALL QM_mpf_page_swap(HQUIL_MPI pages, int32_t a, int32_t b);

#endif
