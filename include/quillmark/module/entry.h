/* For add-on modules: the three functions that a module exports, and the items that the library exchanges with them. */
#ifndef QUILLMARK_MODULE_ENTRY_H
#define QUILLMARK_MODULE_ENTRY_H

#include "quillmark/types.h"

enum { QM_MODULE_ATTACH = 1, QM_MODULE_DETACH = 2 };

/* Exported as QuilExtEntryProc. Answering 0 to QM_MODULE_ATTACH refuses the load. */
typedef int32_t(QM_CALL* QM_module_entry_proc)(void* library_instance, int32_t reason, void* process);

/* Exported as QuilExtInfoGet: writes a 32-bit number, an address, or the bytes of a text or block. */
typedef int32_t(QM_CALL* QM_module_info_get)(int32_t item, void* value);

/* Exported as QuilExtInfoSet. */
typedef int32_t(QM_CALL* QM_module_info_set)(int32_t item, intptr_t value);

/* An entry of a feature's function table (see QM_ext_call_function). */
typedef intptr_t(QM_CALL* QM_module_function)(void* arguments);

enum { QM_FEATURE_FILTER = 1, QM_FEATURE_CODER = 2, QM_FEATURE_FUNCTIONS = 3 };

/* Items are read unless they say "set". One that a module leaves unwritten counts as 0. */
enum {
    /* The module. A text's size is the number of bytes that the library is to provide for it. */
    QM_ITEM_FEATURE_COUNT = 10,
    QM_ITEM_NUMBER_1 = 15,
    QM_ITEM_NUMBER_2 = 16,
    QM_ITEM_NUMBER_3 = 17,
    QM_ITEM_TEXT_1_SIZE = 18,
    QM_ITEM_TEXT_1 = 19,
    QM_ITEM_TEXT_2_SIZE = 21,
    QM_ITEM_TEXT_2 = 22,

    /* Any feature. */
    QM_ITEM_SELECT_FEATURE = 11, /* set: the feature, from 0, that the following items are about */
    QM_ITEM_FEATURE_KIND = 12,   /* QM_FEATURE_ */
    QM_ITEM_FUNCTION_TABLE = 25, /* the address of an array of QM_module_function */

    /* A filter. */
    QM_ITEM_FORMAT_ID = 0,
    QM_ITEM_PAGE_INFO_FUNCTION = 1,
    QM_ITEM_READ_FUNCTION = 2,
    QM_ITEM_DETECT_FUNCTION = 3,
    QM_ITEM_PAGE_COUNT_FUNCTION = 4,
    QM_ITEM_TILE_COUNT_FUNCTION = 5,
    QM_ITEM_THUMBNAIL_FUNCTION = 6,
    QM_ITEM_WRITE_FUNCTION = 7,
    QM_ITEM_CACHE_FREE_FUNCTION = 41,
    QM_ITEM_PAGE_DELETE_FUNCTION = 42,
    QM_ITEM_PAGE_SWAP_FUNCTION = 43,
    QM_ITEM_QUERY_FUNCTION = 44,
    QM_ITEM_OPTION_BLOCK_SIZE = 8,
    QM_ITEM_OPTION_BLOCK = 9,   /* get: its defaults; set: the library's copy, which the next two items work on */
    QM_ITEM_CONTROL_CODE = 23,  /* set: answer non-zero if the filter has this image control */
    QM_ITEM_CONTROL_VALUE = 24, /* set and get: that control's value; answer non-zero to accept */
    QM_ITEM_IS_MULTIPAGE = 28,
    QM_ITEM_EXTENSIONS_SIZE = 29,
    QM_ITEM_EXTENSIONS = 30, /* upper case, each followed by a bar: "TIF|TIFF|" */
    QM_ITEM_ORDER = 45,      /* 1: detect before TIFF and JPEG; 0: after them */

    /* A coder. */
    QM_ITEM_ENCODER = 13,
    QM_ITEM_DECODER = 14,
    QM_ITEM_COMPRESSION_ID = 20,
    QM_ITEM_CODER_PARAMETERS = 38 /* set: the address of the parameters for the next call of the encoder */
};

/* Formats up to 1,023 characters as the Windows wsprintf does, and sends them to the debugger; on Linux, to standard
 * error. Being variadic, it has the C calling convention. */
QM_API void OS_debug_output(const char* format, ...);

/* Does nothing and returns 0: the library shows no messages. */
QM_API int32_t QM_CALL QPb_OS_message_box(const void* window, const char* text, const char* title);

#endif
