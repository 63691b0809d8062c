/* For add-on modules: the functions of a file-format filter, and the registry of all filters. */
#ifndef QUILLMARK_MODULE_FILTERS_H
#define QUILLMARK_MODULE_FILTERS_H

#include "quillmark/module/io.h"

/* A filter finds the stream at the start of its file, which need not be the start of the stream. `options` is its own
 * copy of its option block. Pages and tiles count from 1. `context` is null, or what the page count made for a file
 * that stays open. Unless stated otherwise the result is 0 on success. */

/* Non-zero when the file is of this format. The stream stands after the `count` bytes (up to 256) of `start`. */
typedef int32_t(QM_CALL* QM_filter_detect)(QM_IO_descriptor* io, const uint8_t* start, int32_t count);

/* `palette` has room for 256 entries. */
typedef int32_t(QM_CALL* QM_filter_info)(QM_IO_descriptor* io, QM_DIB_header* header, QM_palette_entry* palette,
                                         int32_t* compression, void* options, int32_t page, void* context);

typedef int32_t(QM_CALL* QM_filter_read)(QM_IO_descriptor* io, void* options, int32_t page, int32_t tile,
                                         void* context);

/* It checks the compression and the depth itself. */
typedef int32_t(QM_CALL* QM_filter_write)(QM_IO_descriptor* io, void* options, int32_t page, int32_t tile,
                                          int32_t compression, void* context);

/* Where `context` is not null, the filter may store a context there, which its QM_filter_cache_free frees. */
typedef int32_t(QM_CALL* QM_filter_page_count)(QM_IO_descriptor* io, void* options, int32_t* count, void** context);
typedef int32_t(QM_CALL* QM_filter_cache_free)(void* context);

typedef int32_t(QM_CALL* QM_filter_tile_count)(QM_IO_descriptor* io, void* options, int32_t page, int32_t* across,
                                               int32_t* down, void* context);

/* Deletes `second` pages from page `first` on, or swaps the two pages. */
typedef int32_t(QM_CALL* QM_filter_page_edit)(QM_IO_descriptor* io, void* options, int32_t first, int32_t second,
                                              void* context);

/* Changes the options so that a read delivers the file's thumbnail. The result is ignored. */
typedef int32_t(QM_CALL* QM_filter_thumbnail)(void* options);

enum {
    QM_QUERY_SHORT_NAME = 1,
    QM_QUERY_LONG_NAME = 2,
    QM_QUERY_PATTERN = 3,           /* as "*.bmp;*.dib" */
    QM_QUERY_COMPRESSIONS = 4,      /* 32-bit codes that the writer accepts */
    QM_QUERY_COMPRESSION_COUNT = 5, /* 32 bits */
    QM_QUERY_COMPRESSIONS_FOR = 6,  /* the same two for an image with `header` */
    QM_QUERY_COMPRESSION_COUNT_FOR = 7,
    QM_QUERY_CAPABILITIES = 8 /* 32 bits of QM_CAN_ */
};

/* Writes at most `size` bytes of a QM_QUERY_ item. `header_size` is 40, or 0 without a header. */
typedef int32_t(QM_CALL* QM_filter_query)(int32_t format, int32_t item, const QM_DIB_header* header,
                                          uint32_t header_size, void* answer, uint32_t size);

/* The registry knows a filter by its index: 0 to 46 for those built in, and for a module's its format plus this. */
enum { QM_MODULE_FILTER_INDEX = 4096 };

/* The index of a format's filter, modules first, or QM_ERR_IMAGE_FORMAT, which is not pushed. */
QM_API int32_t QM_CALL QPb_QPr_filter_search(int32_t format);

/* The same among modules only, or -1. */
QM_API int32_t QM_CALL QPb_QPr_ext_filter_search(int32_t format);

/* Walk the filters in the order of detection; -1 follows the last. */
QM_API int32_t QM_CALL QPb_QPr_filter_first(void);
QM_API int32_t QM_CALL QPb_QPr_filter_next(int32_t index);
QM_API int32_t QM_CALL QPb_QPr_filter_count(void);

/* They return 1, or 0 with an output of 0 when there is no such filter. A function that a filter lacks is null. */
QM_API int32_t QM_CALL QPb_QPr_filter_type_get(int32_t index, int32_t* format);
QM_API int32_t QM_CALL QPb_QPr_filter_read_func_get(int32_t index, QM_filter_read* read);
QM_API int32_t QM_CALL QPb_QPr_filter_write_func_get(int32_t index, QM_filter_write* write);

/* Copies a filter's option block, of at most 352 bytes for those built in. Returns 1, or 0 without such a filter. */
QM_API int32_t QM_CALL QPb_QPr_filter_image_flags_get(int32_t index, void* options);

/* The library's own copy of the option block of a module's filter, and its size; or null. */
QM_API void* QM_CALL QPb_QPr_ext_filter_image_control_get(int32_t index, uint32_t* size);

/* Whether a save adds a page to an existing file. Returns 1, or 0 for any format but the built-in ones. */
QM_API int32_t QM_CALL QPb_filter_format_is_multipage(int32_t format, int32_t* is_multipage);

/* Finds the filter for the file at the stream's position, or -1. The position stays. Returns 0. */
QM_API int32_t QM_CALL QPb_QPr_filter_detect(QM_IO_descriptor* io, int32_t* index);

/* Prepares a load of the module's own into `*image`, with the present progress callback and load options. The module
 * then makes `block` the descriptor's contexts for creating and setting, and `image` that for attributes. */
QM_API void QM_CALL QPb_QPr_load_CB_data_init(HQUIL* image, QM_IO_descriptor* io, QM_load_CB_data* block);

#endif
