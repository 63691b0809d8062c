/* For add-on modules: the descriptor through which a filter reaches its bytes and its image. */
#ifndef QUILLMARK_MODULE_IO_H
#define QUILLMARK_MODULE_IO_H

#include "quillmark/io.h"
#include "quillmark/settings.h"

enum { QM_LITTLE_ENDIAN = 0, QM_BIG_ENDIAN = 1 };
enum { QM_TILES_OFF = 0, QM_TILES_BY_SIZE = 1, QM_TILES_BY_COUNT = 2 };

/* The `mode` of post-processing that turns a row of 4-bit Gray codes into numbers. */
enum { QM_POST_PROCESS_GRAY_CODE = 1 };

typedef int32_t(QM_CALL* QM_plane_set_callback)(void* user, const uint8_t* samples, int32_t y, uint32_t count,
                                                int32_t plane);
typedef int32_t(QM_CALL* QM_post_process_callback)(void* user, int32_t y, int32_t unused, int32_t mode);
typedef int32_t(QM_CALL* QM_attribute_set_callback)(void* user, int32_t code, intptr_t value);
typedef int32_t(QM_CALL* QM_attribute_get_callback)(void* user, int32_t code, void* value);

/* It owns nothing. Start with a copy of the process's template: QPb_IO_inst_lookup. */
typedef struct QM_IO_descriptor {
    /* While `tile_mode` is on, a writer sees one tile as the whole image. */
    int32_t tile_mode;
    uint32_t tile_number;
    uint32_t tiles_across, tiles_down;
    uint32_t tile_width, tile_height;
    uint32_t tile_column, tile_row;
    QM_DIB_header tiled_header;
    QM_DIB_header tiled_alpha_header;
    QM_palette_entry tiled_palette[256];

    /* The stream: memory when `memory` is not null, else a file. */
    uint32_t library_flags;
    intptr_t stream; /* the file handle, or the position in memory */
    const char* file_name;
    int32_t counts_only;
    uint32_t memory_size;
    uint8_t* memory; /* all ones while only counting */
    uint32_t high_water_mark;
    QM_file(QM_CALL* create)(const char* name);
    QM_file(QM_CALL* open)(const char* name, uint32_t access);
    int32_t(QM_CALL* close)(QM_file file);
    QM_file_seek_callback seek;
    int32_t is_seek_replaced;
    QM_file_read_callback read;
    int32_t is_read_replaced;
    QM_file_write_callback write;
    int32_t is_write_replaced;
    int32_t byte_order;

    /* The first argument of each callback. */
    void* tag_set_user;
    void* tag_get_user; /* and of user_tag_get */
    void* DIB_create_context;
    void* DIB_get_context;
    void* row_get_context; /* and of row_address_get */
    void* row_set_context; /* and of plane_set and post_process */
    void* alpha_create_context;
    void* alpha_get_context;
    void* alpha_row_get_context; /* and of alpha_row_address_get */
    void* alpha_row_set_context;
    void* attribute_set_context;
    void* attribute_get_context;

    QM_tag_set_callback tag_set;
    QM_tag_get_callback tag_get;
    QM_user_tag_callback user_tag_get;
    QM_header_set_callback DIB_create;
    QM_header_get_callback DIB_get;
    QM_row_get_callback row_get;
    QM_row_address_callback row_address_get;
    QM_row_set_callback row_set;
    QM_plane_set_callback plane_set;
    QM_post_process_callback post_process;
    QM_header_set_callback alpha_create;
    QM_header_get_callback alpha_get;
    QM_row_get_callback alpha_row_get;
    QM_row_address_callback alpha_row_address_get;
    QM_row_set_callback alpha_row_set;
    QM_attribute_set_callback attribute_set;
    QM_attribute_get_callback attribute_get;

    /* A module's own tag callbacks, beside the application's. */
    QM_tag_set_callback second_tag_set;
    QM_user_tag_callback second_user_tag_get;
    void* second_tag_set_user;
    void* second_user_tag_user; /* all ones stands for the image being saved */
} QM_IO_descriptor;

/* Copies the template into `io`. Returns 0. */
QM_API int32_t QM_CALL QPb_IO_inst_lookup(QM_IO_descriptor* io);

/* Register tag callbacks in the template: the application's (see io.h), and the second pair. They return 0, except
 * that the application's save callbacks return the error count. */
QM_API int32_t QM_CALL QPb_iQM_load_tag_CB_register(QM_tag_set_callback callback, void* user);
QM_API int32_t QM_CALL QPb_iQM_save_tag_CB_register(QM_tag_get_callback callback, QM_user_tag_callback user_tags,
                                                    void* user);
QM_API int32_t QM_CALL QPb_IO_tag_set_CB_register(QM_tag_set_callback callback, void* user);
QM_API int32_t QM_CALL QPb_IO_tag_get_CB_register(QM_user_tag_callback callback, void* user);

/* Makes a file the stream and returns its handle, or QM_NO_FILE. With QM_ACCESS_WRITE a missing file is created. The
 * module closes it with QPb_IO_close, which closes the stream's file and returns 1 on success, else 0. */
QM_API QM_file QM_CALL QPb_IO_open(QM_IO_descriptor* io, const char* name, uint32_t access);
QM_API int32_t QM_CALL QPb_IO_close(QM_IO_descriptor* io);

/* Gives the name that the load or save was asked for and returns 1, or returns 0 when there is none. */
QM_API int32_t QM_CALL QPb_IO_get_file_name(QM_IO_descriptor* io, const char** name);

/* Makes `size` bytes of memory the stream, of which `used` hold data, and returns 1. Without memory it returns 0, and
 * the stream only counts (when `counts_only` is set) or is no file. */
QM_API int32_t QM_CALL QPb_IO_mem_IO_set(QM_IO_descriptor* io, void* memory, uint32_t size, uint32_t used);

/* The furthest position reached in memory, which is also where QM_SEEK_END lies. */
QM_API uint32_t QM_CALL QPb_IO_mem_file_size_get(QM_IO_descriptor* io);

/* All reads and writes return the number of bytes transferred. A short write to a file pushes QM_ERR_FILE_WRITE; one to
 * memory is silent. */
QM_API int32_t QM_CALL QPb_IO_read(QM_IO_descriptor* io, void* data, int32_t count);
QM_API int32_t QM_CALL QPb_IO_write(QM_IO_descriptor* io, const void* data, int32_t count);
QM_API int32_t QM_CALL QPb_IO_byte_read(QM_IO_descriptor* io, uint8_t* value);
QM_API int32_t QM_CALL QPb_IO_byte_write(QM_IO_descriptor* io, const uint8_t* value);

/* The position, or -1. */
QM_API int32_t QM_CALL QPb_IO_seek(QM_IO_descriptor* io, int32_t offset, int32_t origin);
QM_API int32_t QM_CALL QPb_IO_tell(QM_IO_descriptor* io);

/* They return 1, or 0 for an unknown order. */
QM_API int32_t QM_CALL QPb_IO_byte_order_set(QM_IO_descriptor* io, int32_t order);
QM_API int32_t QM_CALL QPb_IO_byte_order_get(QM_IO_descriptor* io, int32_t* order);

/* Numbers in the descriptor's byte order, little-endian (ii) and big-endian (mm). */
QM_API int32_t QM_CALL QPb_IO_word_read(QM_IO_descriptor* io, uint16_t* value);
QM_API int32_t QM_CALL QPb_IO_word_write(QM_IO_descriptor* io, const uint16_t* value);
QM_API int32_t QM_CALL QPb_IO_dword_read(QM_IO_descriptor* io, uint32_t* value);
QM_API int32_t QM_CALL QPb_IO_dword_write(QM_IO_descriptor* io, const uint32_t* value);
QM_API int32_t QM_CALL QPb_IO_ii_word_read(QM_IO_descriptor* io, uint16_t* value);
QM_API int32_t QM_CALL QPb_IO_ii_word_write(QM_IO_descriptor* io, const uint16_t* value);
QM_API int32_t QM_CALL QPb_IO_ii_dword_read(QM_IO_descriptor* io, uint32_t* value);
QM_API int32_t QM_CALL QPb_IO_ii_dword_write(QM_IO_descriptor* io, const uint32_t* value);
QM_API int32_t QM_CALL QPb_IO_mm_word_read(QM_IO_descriptor* io, uint16_t* value);
QM_API int32_t QM_CALL QPb_IO_mm_word_write(QM_IO_descriptor* io, const uint16_t* value);
QM_API int32_t QM_CALL QPb_IO_mm_dword_read(QM_IO_descriptor* io, uint32_t* value);
QM_API int32_t QM_CALL QPb_IO_mm_dword_write(QM_IO_descriptor* io, const uint32_t* value);

/* Convert between the processor's byte order and the one named. */
QM_API uint16_t QM_CALL QPb_ii_word_swap(uint16_t value);
QM_API uint16_t QM_CALL QPb_mm_word_swap(uint16_t value);
QM_API uint32_t QM_CALL QPb_ii_dword_swap(uint32_t value);
QM_API uint32_t QM_CALL QPb_mm_dword_swap(uint32_t value);

/* 1 when there is a callback of the kind. */
QM_API int32_t QM_CALL QPb_IO_tag_set_exists(QM_IO_descriptor* io);
QM_API int32_t QM_CALL QPb_IO_tag_get_exists(QM_IO_descriptor* io);
QM_API int32_t QM_CALL QPb_IO_tag_user_get_exists(QM_IO_descriptor* io);

/* Report a tag to both load-tag callbacks; `value` is passed on as it is. The result is the second callback's, or 0. */
QM_API int32_t QM_CALL QPb_IO_tag_set(QM_IO_descriptor* io, uint32_t id, uint32_t type, const void* value,
                                      uint32_t size);
QM_API void QM_CALL QPb_IO_tag_byte_set(QM_IO_descriptor* io, uint32_t id, const void* value);
QM_API void QM_CALL QPb_IO_tag_word_set(QM_IO_descriptor* io, uint32_t id, const void* value);
QM_API void QM_CALL QPb_IO_tag_dword_set(QM_IO_descriptor* io, uint32_t id, const void* value);

/* Offer a value to the save-tag callback and return its result. Without one the type and the result are 0. */
QM_API int32_t QM_CALL QPb_IO_tag_get(QM_IO_descriptor* io, uint32_t id, uint32_t* type, void* value, uint32_t size);
QM_API int32_t QM_CALL QPb_IO_tag_byte_get(QM_IO_descriptor* io, uint32_t id, uint8_t* value);
QM_API int32_t QM_CALL QPb_IO_tag_word_get(QM_IO_descriptor* io, uint32_t id, uint16_t* value);
QM_API int32_t QM_CALL QPb_IO_tag_dword_get(QM_IO_descriptor* io, uint32_t id, uint32_t* value);

/* Asks the second user-tag callback, then the application's, for the next private tag; 0 when there is none. */
QM_API int32_t QM_CALL QPb_IO_tag_user_get(QM_IO_descriptor* io, uint32_t* id, uint32_t* type, const void** value,
                                           uint32_t* size);

/* A reader hands over the header, then attributes and rows. Any result but 0 must stop it. When the header's storage is
 * QM_STORAGE_RUNS, each row is a run record (see QPb_image_run_row_get). */
QM_API int32_t QM_CALL QPb_IO_DIB_create(QM_IO_descriptor* io, const QM_DIB_header* header,
                                         const QM_palette_entry* palette);
QM_API int32_t QM_CALL QPb_IO_raster_set(QM_IO_descriptor* io, const uint8_t* row, int32_t y, uint32_t size);
QM_API int32_t QM_CALL QPb_IO_alpha_create(QM_IO_descriptor* io, const QM_DIB_header* header,
                                           const QM_palette_entry* palette);
QM_API int32_t QM_CALL QPb_IO_alpha_raster_set(QM_IO_descriptor* io, const uint8_t* row, int32_t y, uint32_t size);

/* Store one bit (4-bit images) or one byte (16 and 24 bits) of each of `count` pixels, and rework a stored row. Only a
 * load that builds an image without load options can; any other gives QM_ERR_NOT_IMPLEMENTED. */
QM_API int32_t QM_CALL QPb_IO_raster_plane_set(QM_IO_descriptor* io, const uint8_t* samples, int32_t y, uint32_t count,
                                               int32_t plane);
QM_API int32_t QM_CALL QPb_IO_raster_post_process(QM_IO_descriptor* io, int32_t y, int32_t unused, int32_t mode);

/* A writer fetches the header, the palette (room for 256 entries) and packed rows. Any result but 0 must stop it. An
 * image without alpha has an alpha header of zeros. */
QM_API int32_t QM_CALL QPb_IO_DIB_get(QM_IO_descriptor* io, QM_DIB_header* header, QM_palette_entry* palette);
QM_API int32_t QM_CALL QPb_IO_raster_get(QM_IO_descriptor* io, uint8_t* row, int32_t y, uint32_t size);
QM_API int32_t QM_CALL QPb_IO_alpha_get(QM_IO_descriptor* io, QM_DIB_header* header, QM_palette_entry* palette);
QM_API int32_t QM_CALL QPb_IO_alpha_raster_get(QM_IO_descriptor* io, uint8_t* row, int32_t y, uint32_t size);

/* Tell and ask a QM_ATTRIBUTE_. The result is 1 when one of the codes 1 to 9 was applied or supplied, else 0. */
QM_API int32_t QM_CALL QPb_IO_attribute_set(QM_IO_descriptor* io, int32_t code, intptr_t value);
QM_API int32_t QM_CALL QPb_IO_attribute_get(QM_IO_descriptor* io, int32_t code, void* value);

enum { QM_IOB_READ = 1, QM_IOB_WRITE = 2 };

/* A buffer in front of a descriptor, for reading or for writing. */
typedef struct QM_IOb {
    QM_IO_descriptor* io;
    int32_t byte_order;
    uint16_t mode;
    int32_t is_held;
    uint32_t tag;
    int32_t buffer_size;
    int32_t position; /* reading: of the next byte */
    int32_t index;    /* of the next byte in the buffer */
    int32_t count;    /* from there on: bytes to read, or room to write */
    int32_t stream_size;
    uint8_t* buffer;
} QM_IOb;

/* Start with a buffer in a memory tag, and end: a reader puts the stream after the last byte consumed, a writer writes
 * what is left. They return the error count; an unknown mode is QM_ERR_NO_MEMORY. */
QM_API int32_t QM_CALL QPb_IOb_init(QM_IO_descriptor* io, uint32_t tag, QM_IOb* buffered, int32_t size, uint16_t mode);
QM_API int32_t QM_CALL QPb_IOb_done(QM_IOb* buffered);

/* They return 1 when all bytes were transferred, else 0. One write cannot be larger than the buffer. */
QM_API int32_t QM_CALL QPb_IOb_read(QM_IOb* buffered, void* data, int32_t count);
QM_API int32_t QM_CALL QPb_IOb_write(QM_IOb* buffered, const void* data, int32_t count);
QM_API int32_t QM_CALL QPb_IOb_byte_read(QM_IOb* buffered, uint8_t* value);
QM_API int32_t QM_CALL QPb_IOb_byte_write(QM_IOb* buffered, uint8_t value);

/* Only a reader can seek (else QM_ERR_NOT_IMPLEMENTED). QM_SEEK_END counts back from the last byte, and neither it nor
 * QM_SEEK_START goes past that byte. They return the position. */
QM_API int32_t QM_CALL QPb_IOb_seek(QM_IOb* buffered, int32_t offset, int32_t origin);
QM_API int32_t QM_CALL QPb_IOb_tell(QM_IOb* buffered);

/* What the load callbacks keep about the image, or its alpha image. */
typedef struct QM_load_half {
    void* progress_user;
    QM_progress_callback progress;
    int32_t color_reduction;
    void* work;
    intptr_t reserved1[9];
    QM_rect_xywh rect;
    int32_t has_rect;
    int32_t width, height;
    int32_t has_size;
    int32_t rows_are_records;
    void* display;
    intptr_t reserved2[13];
} QM_load_half;

/* The context of the default load callbacks; see QPb_QPr_load_CB_data_init. */
typedef struct QM_load_CB_data {
    HQUIL* image;
    HQUIL* alpha;
    QM_load_half alpha_half;
    QM_load_half main_half;
} QM_load_CB_data;

#endif
