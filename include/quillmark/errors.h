/* The error stack: one per process, holding a record for each error and warning of the latest call.
 *
 * None of these functions clears the stack on entry. Texts are copied into the caller's buffers cut to size - 1
 * characters and terminated. Any buffer and any output may be null. */
#ifndef QUILLMARK_ERRORS_H
#define QUILLMARK_ERRORS_H

#include "quillmark/error_codes.h"
#include "quillmark/types.h"

enum { QM_LEVEL_ERROR = 0, QM_LEVEL_WARNING = 1 };

/* Called after each push with the new record and its position. `file` and `info` may be null. */
typedef void(QM_CALL* QM_error_push_callback)(void* user, int32_t index, int32_t line, int32_t code, int32_t level,
                                              int32_t value1, int32_t value2, const char* file, const char* info);

/* Called after each clear with the number of records removed, which may be 0. */
typedef void(QM_CALL* QM_error_clear_callback)(void* user, int32_t count);

/* The number of errors, of warnings, of records of one level, and of all records. */
QM_API int32_t QM_CALL QM_error_check(void);
QM_API int32_t QM_CALL QM_warning_check(void);
QM_API int32_t QM_CALL QM_err_error_check(int32_t level);
QM_API int32_t QM_CALL QM_err_count_get(void);

/* Read the index-th error, warning or record of a level, counted from 0, oldest first. They return 1, or 0 with the
 * outputs zeroed when there is no such record. A text that the record lacks leaves its buffer as it was. */
QM_API int32_t QM_CALL QM_error_get(int32_t index, char* file, int32_t file_size, int32_t* line, int32_t* code,
                                    int32_t* value1, int32_t* value2);
QM_API int32_t QM_CALL QM_warning_get(int32_t index, char* file, int32_t file_size, int32_t* line, int32_t* code,
                                      int32_t* value1, int32_t* value2, char* info, int32_t info_size);
QM_API int32_t QM_CALL QM_err_error_get(int32_t level, int32_t index, char* file, int32_t file_size, int32_t* line,
                                        int32_t* code, int32_t* value1, int32_t* value2, char* info, int32_t info_size);

/* Reads the record at a position among all levels, as above, except that a missing info text reads as empty. */
QM_API int32_t QM_CALL QM_err_record_get(int32_t index, char* file, int32_t file_size, int32_t* line, int32_t* code,
                                         int32_t* level, int32_t* value1, int32_t* value2, char* info,
                                         int32_t info_size);

/* Push an error, a warning or a record of any level; the texts are copied, each URL in `file` and `info` with *** in
 * place of its password. Without `info` the record gets the library's text for the code. They return the code, or
 * QM_ERR_NO_MEMORY when the record could not be stored whole. */
QM_API int32_t QM_CALL QM_error_set(const char* file, int32_t line, int32_t code, int32_t value1, int32_t value2);
QM_API int32_t QM_CALL QM_warning_set(const char* file, int32_t line, int32_t code, int32_t value1, int32_t value2,
                                      const char* info);
QM_API int32_t QM_CALL QM_err_error_set(const char* file, int32_t line, int32_t code, int32_t level, int32_t value1,
                                        int32_t value2, const char* info);

/* Remove all records of all levels, unless clearing is switched off (QPb_error_clear_on_set). The first two return 0,
 * QM_err_stack_clear returns 1. */
QM_API int32_t QM_CALL QM_error_clear(void);
QM_API int32_t QM_CALL QM_warning_clear(void) QM_ALIAS_OF(QM_error_clear);
QM_API int32_t QM_CALL QM_err_stack_clear(void);

/* Set and read the two callbacks, either of which may be null (none at first). `user` is kept and passed back as the
 * first argument. They return 0. */
QM_API int32_t QM_CALL QM_err_callback_set(void* user, QM_error_push_callback on_push,
                                           QM_error_clear_callback on_clear);
QM_API int32_t QM_CALL QM_err_callback_get(void** user, QM_error_push_callback* on_push,
                                           QM_error_clear_callback* on_clear);

#endif
