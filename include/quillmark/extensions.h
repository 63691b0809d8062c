/* Loading add-on modules, which bring file formats, coders and functions of their own. A module is known by the base
 * name of its file, whatever its case. Do not load or unload one while another thread is inside the library. */
#ifndef QUILLMARK_EXTENSIONS_H
#define QUILLMARK_EXTENSIONS_H

#include "quillmark/types.h"

/* Loads the file as named, unless a module of that base name is loaded. The last two arguments are not used, but must
 * not be null (else QM_ERR_MODULE_MISSING). A module stays loaded until QM_ext_unload or the library's unloading.
 * Errors: QM_ERR_MODULE_MISSING, QM_ERR_MODULE_INVALID, QM_ERR_MODULE_INIT. */
QM_API int32_t QM_CALL QM_ext_load(const char* file_name, const void* reserved1, const void* reserved2);

/* Error: QM_ERR_MODULE_MISSING. */
QM_API int32_t QM_CALL QM_ext_unload(const char* file_name);

/* The two texts and three numbers with which a module describes itself. The texts may be null, and are cut to size - 1
 * characters; the numbers are required. Error: QM_ERR_MODULE_INVALID when it is not loaded. */
QM_API int32_t QM_CALL QM_ext_info_get(const char* file_name, char* text1, int32_t size1, char* text2, int32_t size2,
                                       int32_t* number1, int32_t* number2, int32_t* number3);

/* List the loaded modules, newest first. `found` is required: 1 when a base name was written into `name` (cut to
 * size - 1 characters), 0 after the last. QM_ext_find_next replaces the name in the buffer by the one after it; a name
 * that is not loaded gives 0. */
QM_API int32_t QM_CALL QM_ext_find_first(char* name, int32_t size, int32_t* found);
QM_API int32_t QM_CALL QM_ext_find_next(char* name, int32_t size, int32_t* found);

/* Calls an entry of the function table of a module's feature with the address of the further arguments, which are
 * pointer-sized words (on Linux at most 16 integers or pointers), and returns its result. `function` must lie within
 * the table. The result is -1 when there is no such feature or table, and the error count after QM_ERR_MODULE_MISSING.
 * This function leaves earlier errors on the stack and, being variadic, has the C calling convention. */
QM_API intptr_t QM_ext_call_function(const char* file_name, int32_t feature, int32_t function, ...);

#endif
