/* What the file formats can do, and editing multi-page files.
 *
 * A list may be null, and is filled as far as its `capacity` entries reach. Each output may be null. The functions that
 * ask about formats return 0 or the code of their error: QM_ERR_IMAGE_FORMAT, QM_ERR_NO_QUERY. */
#ifndef QUILLMARK_FORMAT_LISTS_H
#define QUILLMARK_FORMAT_LISTS_H

#include "quillmark/formats.h"

/* The formats that have all of these QM_CAN_ bits, in the order of detection, and how many there are in all. */
QM_API int32_t QM_CALL QM_fltr_formatlist_get(uint32_t capabilities, int32_t* formats, int32_t capacity,
                                              int32_t* count);

/* Sorts formats by their short names. */
QM_API int32_t QM_CALL QM_fltr_formatlist_sort(int32_t* formats, int32_t count);

/* The compressions that a format, or for 0 any format, offers for images with this header, or for null any image; and
 * how many there are in all. */
QM_API int32_t QM_CALL QM_fltr_compressionlist_get(const QM_DIB_header* header, int32_t format, int32_t* compressions,
                                                   int32_t capacity, int32_t* count);

/* A format's QM_CAN_ bits, names and file-dialog pattern. A text that fills its buffer is not terminated. */
QM_API int32_t QM_CALL QM_fltr_info_get(int32_t format, uint32_t* capabilities, char* short_name,
                                        int32_t short_name_size, char* long_name, int32_t long_name_size, char* pattern,
                                        int32_t pattern_size);

/* Every QM_SAVE_FORMAT for images with this header, or for null any image, sorted by short name. `format_count` is the
 * number of formats that can be saved; `count` that of the entries written or, without a list, of all. */
QM_API int32_t QM_CALL QM_fltr_savelist_get(const QM_DIB_header* header, const void* reserved, int32_t* format_count,
                                            uint32_t* save_formats, int32_t capacity, int32_t* count);

/* Delete and swap pages, counted from 1 (0 counts as 1), in place. Format 0 is chosen by the name's extension; a format
 * of single pages is left alone. Deleting past the last page deletes to the end. After an error the file is as it was.
 * They return the error count. Errors: QM_ERR_IMAGE_FORMAT, QM_ERR_OPEN_FAILURE, QM_ERR_READ_ONLY (the format cannot
 * do it), QM_ERR_PAGE_MISSING (`first_page`, `page` or `other_page` is not in the file). */
QM_API int32_t QM_CALL QM_fltr_pagedelete_file(const char* name, int32_t format, int32_t first_page, int32_t count);
QM_API int32_t QM_CALL QM_fltr_pageswap_file(const char* name, int32_t format, int32_t page, int32_t other_page);

#endif
