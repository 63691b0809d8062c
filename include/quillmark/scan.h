/* Scanning from TWAIN sources.
 *
 * The library speaks to the system's TWAIN source manager (TWAIN_32.DLL in the Windows folder) and through it to one
 * data source at a time. Settings are stored by QM_SCAN_ code and sent to a source only when an acquisition enables it;
 * they last for the life of the process. An acquisition opens the manager and the source, enables the source with or
 * without its own user interface and runs a message loop of its own on the caller's thread until the transfers end.
 * A caller with a loop of its own hands each message to QM_scan_processTWmessage instead.
 *
 * The Windows DLLs alone have the functions that reach a source; the settings and callbacks exist in every build.
 * Only one thread may scan, and only one session may be open: a call made while a session is open (a page acquisition
 * that returned early for the caller's loop, say) fails with QM_ERR_TW_MANAGER_OPEN and changes nothing.
 *
 * Errors tell failure points of one code apart by their second value, which the failure points below name. TWAIN
 * condition codes of the manager are pushed as QM_ERR_TW_SUCCESS to QM_ERR_TW_BAD_DESTINATION. */
#ifndef QUILLMARK_SCAN_H
#define QUILLMARK_SCAN_H

#include "quillmark/handles.h"
#include "quillmark/types.h"

/* Setting codes of QM_scan_cap_set_int (int) and QM_scan_cap_set_float (float). "Sent" settings reach the source only
 * when it is enabled without its own user interface. Codes 0 to 7, 65, 66 and 69 to 79 are also capability ids of
 * QM_scan_cap_query. Any other code is ignored. */
enum {
    QM_SCAN_PIXEL_TYPE = 0,     /* int, sent: 0 black and white, 1 grey, 2 RGB, 3 palette; else from the bits */
    QM_SCAN_TRANSFER_COUNT = 1, /* int: pages of a page acquisition, -1 (default) all */
    QM_SCAN_PIXEL_FLAVOR = 2,   /* int, sent: 0 or 1; -1 (default) sends nothing */
    QM_SCAN_CONTRAST = 3,       /* int, sent: clamped to -1000..1000 when sent, and stored so; default 0 */
    QM_SCAN_BRIGHTNESS = 4,     /* int, sent: as the contrast */
    QM_SCAN_X_RESOLUTION = 5,   /* int, sent: below 1 becomes 75 when sent, and is stored so; default 300 */
    QM_SCAN_Y_RESOLUTION = 6,   /* int, sent: as the horizontal resolution */
    QM_SCAN_BITS = 7,           /* int, sent: bits per pixel, above 0 (else QM_ERR_TW_BIT_DEPTH_VALUE); default 1 */
    QM_SCAN_FRAME_LEFT = 8,     /* float, sent: in the units in force; default 0.0 */
    QM_SCAN_FRAME_RIGHT = 9,    /* float, sent: default 8.5 */
    QM_SCAN_FRAME_TOP = 10,     /* float, sent: default 0.0 */
    QM_SCAN_FRAME_BOTTOM = 11,  /* float, sent: default 11.0 */
    QM_SCAN_FEEDER_MODE = 12,   /* int: QM_SCAN_FEEDER_ mode of QM_scan_acquire; default automatic */
    QM_SCAN_APPEND = 13,        /* int: non-zero keeps an existing multi-page file and adds the pages to it */
    QM_SCAN_NO_DISPLAY = 14,    /* int: non-zero draws no page into the window */
    QM_SCAN_FILE_PER_PAGE = 15, /* int: non-zero saves every page to a file of its own, in any format */
    QM_SCAN_EARLY_RETURN = 16,  /* int: non-zero makes QM_scan_pages return once the source is enabled, when the
                                   caller pumps messages through QM_scan_processTWmessage */
    QM_SCAN_PRODUCT_NAME = 17,  /* text: the application's name towards the manager, up to 33 characters */
    QM_SCAN_TRANSFER_MECHANISM = 65, /* int: QM_SCAN_NATIVE (default), QM_SCAN_FILE or QM_SCAN_MEMORY */
    QM_SCAN_FILE_FORMAT = 66,      /* int: format of file transfers, QM_FORMAT_BMP (default), JPEG, PICT, TIFF or XBM */
    QM_SCAN_TRANSFER_FILE = 67,    /* text: file of file transfers, up to 255 characters; default "diskfile.qm7" in
                                      the temporary folder */
    QM_SCAN_BUFFER_SIZE = 68,      /* int: bytes of a memory-transfer strip, within the source's limits; -1 (default)
                                      the source's preferred size, or 64 KB when it has none */
    QM_SCAN_COMPRESSION = 69,      /* int, sent: QM_COMPRESSION_ code 0 to 6 or 8; other than -1 (default) and 0, memory
                                      transfers expect CCITT strips */
    QM_SCAN_HIGHLIGHT = 70,        /* float, sent: 0 to 255; -1000.0 (default) sends nothing */
    QM_SCAN_SHADOW = 71,           /* float, sent: as the highlight */
    QM_SCAN_FILL_ORDER = 72,       /* int: bit order of CCITT strips, for decoding only; default 1 */
    QM_SCAN_K_FACTOR = 73,         /* int, sent: 0 to 65535; -1 (default) sends nothing */
    QM_SCAN_PHOTOMETRIC = 74,      /* int, sent: CCITT photometric interpretation 0 or 1; -1 (default) nothing */
    QM_SCAN_X_SCALING = 75,        /* float, sent: above 0; -1.0 (default) sends nothing */
    QM_SCAN_Y_SCALING = 76,        /* float, sent: as the horizontal scaling */
    QM_SCAN_TILES = 77,            /* int, sent: 0 or 1; -1 (default) sends nothing */
    QM_SCAN_JPEG_PIXEL_TYPE = 78,  /* int, sent: -1 (default) sends nothing */
    QM_SCAN_UNITS = 79,            /* int, sent first: a TWAIN unit code; -1 (default) leaves the source's (inches) */
    QM_SCAN_PREFERRED_SOURCE = 80, /* text: product name of the source to use, up to 33 characters; empty (default)
                                      for the manager's default or the one chosen with QM_scan_source_select */
    QM_SCAN_DUPLEX_ON = 81,        /* int, sent: non-zero switches duplex on */
    QM_SCAN_DUPLEX_OFF = 82        /* int, sent: non-zero (with QM_SCAN_DUPLEX_ON at 0) switches duplex off */
};

/* Values of QM_SCAN_FEEDER_MODE for QM_scan_acquire. */
enum {
    QM_SCAN_FEEDER_AUTO = 0,          /* the feeder when it holds paper, else the flatbed */
    QM_SCAN_FEEDER_DISABLE = 1,       /* switched off when on (QM_ERR_TW_FEEDER_DISABLE when it cannot be) */
    QM_SCAN_FEEDER_ENABLE = 2,        /* switched on (QM_ERR_TW_FEEDER_ENABLE when it cannot be read or set) */
    QM_SCAN_FEEDER_DISABLE_QUIET = 3, /* switched off without asking or checking */
    QM_SCAN_FEEDER_ENABLE_QUIET = 4   /* switched on without asking or checking */
};

/* Values of QM_SCAN_TRANSFER_MECHANISM. */
enum {
    QM_SCAN_NATIVE = 1, /* the source hands over a bitmap */
    QM_SCAN_FILE = 2,   /* the source writes the file itself; the library makes no image */
    QM_SCAN_MEMORY = 3  /* the source fills the library's buffer strip by strip */
};

/* Types of QM_scan_CB_register. */
enum {
    QM_SCAN_CB_LAYOUT = 1,      /* QM_scan_layout_callback */
    QM_SCAN_CB_PAGE = 2,        /* QM_scan_page_callback; extra value QM_SCAN_PAGE_FILES or QM_SCAN_PAGE_NO_FILES */
    QM_SCAN_CB_END = 3,         /* QM_scan_end_callback */
    QM_SCAN_CB_CAPABILITIES = 4 /* QM_scan_capability_callback; extra value the capacity of its value buffer */
};

/* Extra values of QM_SCAN_CB_PAGE. With QM_SCAN_PAGE_NO_FILES (and a mechanism other than file) the library neither
 * draws, saves nor deletes the pages: each image is the callback's to delete. */
enum { QM_SCAN_PAGE_FILES = 1, QM_SCAN_PAGE_NO_FILES = 2 };

/* Before each page of QM_scan_pages is transferred, with the frame that the source reports. 0 cancels the page
 * (QM_ERR_TW_CALLBACK_CANCELED); anything else lets it come. */
typedef int32_t(QM_CALL* QM_scan_layout_callback)(int32_t page, double left, double top, double right, double bottom,
                                                  void* user);

/* After each page of QM_scan_pages has arrived, before it is drawn and saved. `image` is null for file transfers,
 * `pending` the number of transfers the source still has, `file_name` the name the page is saved under (empty with
 * QM_SCAN_PAGE_NO_FILES). 0 stops after this page. */
typedef int32_t(QM_CALL* QM_scan_page_callback)(int32_t page, HQUIL image, int32_t pending, const char* file_name,
                                                void* user);

/* Once when the pages of QM_scan_pages end, also after a failed transfer. `feeder` is 1 when it still holds paper, 0
 * when empty, -1 when unknown. The result is ignored. */
typedef int32_t(QM_CALL* QM_scan_end_callback)(int32_t pages, int32_t feeder, void* user);

/* When a source is enabled, after the library's own settings. It is called until it ends the list, with the TWAIN
 * return code of the previous setting (0 on the first call). To set a capability it writes the TWAIN capability,
 * item type (TWTY_) and container type (TWON_) and the value into `values[0]` (of `capacity` values), and returns 0;
 * only one-value containers are set. 2 cancels the scan (QM_ERR_TW_CALLBACK_CANCELED); anything else ends the list.
 * `further` is not read. */
typedef int32_t(QM_CALL* QM_scan_capability_callback)(int32_t previous, int32_t* capability, int32_t* item_type,
                                                      int32_t* container, int32_t* values, int32_t capacity,
                                                      int32_t* further, void* user);

/* Capability ids of QM_scan_cap_query beyond the setting codes, one for each further TWAIN capability. The list of
 * supported capabilities (QM_SCAN_CAP_SUPPORTED_CAPS) comes in these ids and the setting codes; -1 stands for one that
 * the library does not name. */
enum {
    QM_SCAN_CAP_AUTHOR = 112,
    QM_SCAN_CAP_CAPTION = 113,
    QM_SCAN_CAP_FEEDER_ENABLED = 114,
    QM_SCAN_CAP_FEEDER_LOADED = 115,
    QM_SCAN_CAP_TIME_DATE = 116,
    QM_SCAN_CAP_SUPPORTED_CAPS = 117,
    QM_SCAN_CAP_EXTENDED_CAPS = 118,
    QM_SCAN_CAP_AUTO_FEED = 119,
    QM_SCAN_CAP_CLEAR_PAGE = 120,
    QM_SCAN_CAP_FEED_PAGE = 121,
    QM_SCAN_CAP_REWIND_PAGE = 122,
    QM_SCAN_CAP_INDICATORS = 123,
    QM_SCAN_CAP_SUPPORTED_CAPS_EXT = 124,
    QM_SCAN_CAP_PAPER_DETECTABLE = 125,
    QM_SCAN_CAP_UI_CONTROLLABLE = 126,
    QM_SCAN_CAP_DEVICE_ONLINE = 127,
    QM_SCAN_CAP_AUTO_SCAN = 128,
    QM_SCAN_CAP_AUTO_BRIGHT = 129,
    QM_SCAN_CAP_CUSTOM_HALFTONE = 130,
    QM_SCAN_CAP_EXPOSURE_TIME = 131,
    QM_SCAN_CAP_FILTER = 132,
    QM_SCAN_CAP_FLASH_USED = 133,
    QM_SCAN_CAP_GAMMA = 134,
    QM_SCAN_CAP_HALFTONES = 135,
    QM_SCAN_CAP_LAMP_STATE = 136,
    QM_SCAN_CAP_LIGHT_SOURCE = 137,
    QM_SCAN_CAP_ORIENTATION = 138,
    QM_SCAN_CAP_PHYSICAL_WIDTH = 139,
    QM_SCAN_CAP_PHYSICAL_HEIGHT = 140,
    QM_SCAN_CAP_FRAMES = 141,
    QM_SCAN_CAP_X_NATIVE_RESOLUTION = 142,
    QM_SCAN_CAP_Y_NATIVE_RESOLUTION = 143,
    QM_SCAN_CAP_MAX_FRAMES = 144,
    QM_SCAN_CAP_BIT_ORDER = 145,
    QM_SCAN_CAP_LIGHT_PATH = 146,
    QM_SCAN_CAP_PLANAR_CHUNKY = 147,
    QM_SCAN_CAP_ROTATION = 148,
    QM_SCAN_CAP_SUPPORTED_SIZES = 149,
    QM_SCAN_CAP_THRESHOLD = 150,
    QM_SCAN_CAP_TIME_FILL = 151,
    QM_SCAN_CAP_BIT_DEPTH_REDUCTION = 152,
    QM_SCAN_CAP_UNDEFINED_IMAGE_SIZE = 153,
    QM_SCAN_CAP_CUSTOM_BASE = 1024 /* the first capability of a source's own */
};

/* Kinds of container of QM_scan_cap_query. */
enum { QM_SCAN_ONE_VALUE = 1, QM_SCAN_ENUMERATION = 2, QM_SCAN_RANGE = 3, QM_SCAN_ARRAY = 4 };

/* Value types of QM_scan_cap_query, and the bytes that the value getters write for them. */
enum {
    QM_SCAN_VALUE_OTHER = 0,  /* not delivered */
    QM_SCAN_VALUE_BOOL = 1,   /* int32_t */
    QM_SCAN_VALUE_UINT16 = 2, /* uint16_t */
    QM_SCAN_VALUE_UINT8 = 3,  /* uint8_t */
    QM_SCAN_VALUE_INT16 = 4,  /* int16_t */
    QM_SCAN_VALUE_FIX32 = 5   /* double */
};

/* Room for a source's product name, terminator included. */
enum { QM_SCAN_NAME_SIZE = 34 };

/* Failure points. Where one error code arises at several points, the second value of its record tells which; the
 * names below give those values. A record that concerns one transfer mechanism carries QM_SCAN_NATIVE, QM_SCAN_FILE
 * or QM_SCAN_MEMORY: as its second value QM_ERR_TW_TRANSFER, QM_ERR_TW_TRANSFER_MODE_UNSUPPORTED,
 * QM_ERR_TW_TRANSFER_MODE_SET, QM_ERR_TW_TRANSFER_SETUP_SET and QM_ERR_TW_FILE_TRANSFER; as its first value
 * QM_ERR_TW_FILE_FORMAT_UNSUPPORTED and QM_ERR_TW_TRANSFER_SETUP_GET. The QM_ERR_TW_CALLBACK_CANCELED of the layout
 * callback numbers the mechanisms in another order, given below. */

/* A value, first or second, that only marks the one point at which its code arises. */
enum { QM_SCAN_ONE_POINT = 1 };

/* QM_ERR_TW_MANAGER_OPEN. A call that fails at the open adds a record of its own after the one of the cause. */
enum {
    QM_SCAN_MANAGER_BUSY = 1,                        /* a session is open already */
    QM_SCAN_MANAGER_NO_ENTRY = QM_SCAN_MANAGER_BUSY, /* the manager library has no entry point */
    QM_SCAN_MANAGER_UNLOADABLE = 3,                  /* the manager library would not load */
    QM_SCAN_MANAGER_MISSING = 4,                     /* there is no manager library in the Windows folder */
    QM_SCAN_MANAGER_FOR_ACQUIRE = 5,                 /* the record that QM_scan_acquire adds */
    QM_SCAN_MANAGER_FOR_REQUEST = 6 /* the record that QM_scan_pages, the source lists and the query add */
};

/* The steps of a session: QM_ERR_TW_SOURCE_OPEN, QM_ERR_TW_SOURCE_ENABLE, QM_ERR_TW_SOURCE_DISABLE,
 * QM_ERR_TW_SOURCE_CLOSE and QM_ERR_TW_MANAGER_CLOSE. A refusal to open or close carries the TWAIN return code as
 * its first value. */
enum {
    QM_SCAN_STEP_NOT_READY = 0,   /* the state that the step needs is not reached: no open manager, no open or
                                     enabled source; QM_scan_source_select also says so when the manager would not
                                     open */
    QM_SCAN_STEP_WRONG_STATE = 1, /* the source is open or enabled already, or still open when the manager closes */
    QM_SCAN_STEP_REFUSED = 2,     /* the manager or the source answered with failure */
    QM_SCAN_STEP_OTHER_ANSWER = 3 /* opening the source: neither success nor failure */
};

/* QM_ERR_TW_SOURCE_NOT_FOUND (the preferred source) and QM_ERR_TW_SOURCE_ENUMERATION: walking the manager's list. */
enum {
    QM_SCAN_LIST_FIRST = 1,  /* the manager gave no first source */
    QM_SCAN_LIST_NEXT = 2,   /* the list ended without the preferred name, or ended with a failure (first value: the
                                TWAIN return code) */
    QM_SCAN_LIST_ENDLESS = 3 /* the list did not end within 65,535 names (first value: the count) */
};

/* QM_ERR_TW_FILE_VERSION: reading the manager library's version. */
enum {
    QM_SCAN_VERSION_SIZE = 1,        /* the file has no version resource */
    QM_SCAN_VERSION_BLOCK = 2,       /* the resource cannot be read */
    QM_SCAN_VERSION_TRANSLATION = 3, /* it names no language and code page */
    QM_SCAN_VERSION_TEXT = 4,        /* it has no version text for them */
    QM_SCAN_VERSION_MAJOR = 5,       /* the text begins with no number */
    QM_SCAN_VERSION_MINOR = 6        /* the text has no second number */
};

/* QM_ERR_TW_PARAMETERS_SET: the settings sent to a source enabled without its own user interface. The records of the
 * settings themselves come before it. */
enum { QM_SCAN_SETTINGS_CORE = 0, QM_SCAN_SETTINGS_FURTHER = 1 };

/* QM_ERR_TW_SCAN_CANCELED. */
enum {
    QM_SCAN_CANCELED_BY_SOURCE = 0, /* the source asked to be closed */
    QM_SCAN_CANCELED_BY_QUIT = 1    /* the quit message arrived; it is posted again */
};

/* QM_ERR_TW_CALLBACK_CANCELED (first value QM_SCAN_ONE_POINT): the capability callback canceled the scan, or the
 * layout callback vetoed a page that was to come by the transfer named. */
enum {
    QM_SCAN_CANCELED_IN_NATIVE_TRANSFER = 1,
    QM_SCAN_CANCELED_IN_MEMORY_TRANSFER = 2,
    QM_SCAN_CANCELED_IN_FILE_TRANSFER = 3,
    QM_SCAN_CANCELED_BY_CAPABILITIES = 10
};

/* QM_ERR_TW_CAP_QUERY (first value: the capability id): switching the feeder on for a question about its paper. */
enum {
    QM_SCAN_QUERY_FEEDER_UNREAD = 1, /* whether the feeder is on could not be read */
    QM_SCAN_QUERY_FEEDER_UNSET = 2   /* it could not be switched on (after QM_ERR_TW_FEEDER_SET) */
};

/* QM_ERR_TW_FEEDER_ENABLE (QM_SCAN_FEEDER_ENABLE). */
enum {
    QM_SCAN_FEEDER_UNREAD = 2, /* whether the feeder is on could not be read */
    QM_SCAN_FEEDER_REFUSED = 3 /* the source refused to switch it on */
};

/* QM_ERR_TW_TRANSFER_MODES_GET and QM_ERR_TW_FILE_FORMATS_GET: the list of what the source offers. Without a value
 * the source refused the question. */
enum {
    QM_SCAN_OFFER_LOCK = 2,       /* its container cannot be locked */
    QM_SCAN_OFFER_CONTAINER = 345 /* its container is of a kind not read there (first value: its type) */
};

/* QM_ERR_TW_TRANSFER_SETUP_GET (first value QM_SCAN_MEMORY): the limits of a memory transfer's strips. */
enum {
    QM_SCAN_SETUP_REFUSED = 0,     /* the source answered with failure */
    QM_SCAN_SETUP_OTHER_ANSWER = 1 /* neither success nor failure */
};

/* QM_ERR_TW_TRANSFER beyond the mechanisms: the memory transfer gave up on a source that sent 1,000 strips in a row
 * without rows (first value: their number). */
enum { QM_SCAN_TRANSFER_EMPTY_STRIPS = 4 };

/* QM_ERR_TW_COMPRESSION_UNSUPPORTED (first value QM_SCAN_ONE_POINT) in memory transfers with QM_SCAN_COMPRESSION.
 * Without a value a strip came compressed in a way that cannot be decoded. */
enum {
    QM_SCAN_STRIP_NOT_FAX = 50,     /* a compressed strip not in CCITT Group 3 or 4; the decoding fails after it */
    QM_SCAN_STRIP_UNCOMPRESSED = 51 /* an uncompressed strip, where compressed ones were asked for */
};

/* QM_ERR_TW_DIB_HANDLE: the native bitmap. Without a value the source gave none. */
enum { QM_SCAN_BITMAP_LOCK = 1 /* its memory cannot be locked */ };

/* QM_ERR_TW_CONTAINER_LOCK: without a value a container cannot be locked. */
enum { QM_SCAN_CONTAINER_SHORT = 3 /* it is shorter than its items (first value: its size or item type) */ };

/* QM_ERR_TW_CONTAINER_TYPE (first value: the TWON_ type). */
enum { QM_SCAN_CONTAINER_UNKNOWN = 5 /* a container of a kind that the step does not read */ };

/* Settings that the source refuses or that hold wrong values, where one code stands for both. Other settings' codes
 * tell the two apart, and carry QM_SCAN_ONE_POINT. */
enum {
    QM_SCAN_COMPRESSION_REFUSED = 1, /* QM_ERR_TW_COMPRESSION_SET: the source refused it */
    QM_SCAN_COMPRESSION_UNKNOWN = 2, /* QM_ERR_TW_COMPRESSION_SET: no TWAIN compression stands for it; none sent */
    QM_SCAN_TILES_WRONG = 1,         /* QM_ERR_TW_TILES_SET: neither 0 nor 1; not sent */
    QM_SCAN_TILES_REFUSED = 2,       /* QM_ERR_TW_TILES_SET: the source refused it */
    QM_SCAN_DUPLEX_REFUSED = 2       /* QM_ERR_TW_DUPLEX_SET: the source refused to switch duplex on */
};

/* Stores one integer setting, or the address of a text for QM_SCAN_PRODUCT_NAME, QM_SCAN_TRANSFER_FILE and
 * QM_SCAN_PREFERRED_SOURCE (copied, cut to its room; a null address is ignored). Other codes use the low 32 bits.
 * Error: QM_ERR_TW_BIT_DEPTH_VALUE (the old value stays). */
QM_API int32_t QM_CALL QM_scan_cap_set_int(int32_t code, intptr_t value);

/* Stores one double setting: the frame, highlight, shadow and scaling. Other codes are ignored. */
QM_API int32_t QM_CALL QM_scan_cap_set_float(int32_t code, double value);

/* Stores the bits per pixel (only when above 0, else QM_ERR_TW_BIT_DEPTH_VALUE), the frame (left, top, right,
 * bottom; null leaves it), resolutions, brightness and contrast at once. The caller reads the error stack. */
QM_API void QM_CALL QM_scan_capabilities_set(int32_t bits, const double* frame, int32_t x_resolution,
                                             int32_t y_resolution, int32_t brightness, int32_t contrast);

/* Registers the callback of a QM_SCAN_CB_ type with its user data; a null callback removes it. For QM_SCAN_CB_PAGE
 * and QM_SCAN_CB_CAPABILITIES `extra[0]` becomes the extra value when `extra_count` is above 0 and `extra` is given.
 * `ignored` is not read. Error: QM_ERR_TW_CALLBACK_TYPE. */
QM_API int32_t QM_CALL QM_scan_CB_register(QM_function callback, int32_t type, int32_t ignored, const int32_t* extra,
                                           int32_t extra_count, void* user);

/* Shows the manager's dialog; the source chosen there is used by the following acquisitions while no preferred
 * source is set. `window` also becomes the window into which pages are drawn. Errors: QM_ERR_TW_SELECTION_CANCELED,
 * QM_ERR_TW_SOURCE_LOAD. */
QM_API int32_t QM_CALL QM_scan_source_select(QM_HWND window);

/* Acquires one image into `*image` (null after a failure). A valid image already in `*image` is deleted first. The
 * source shows its own user interface when `show_interface` is non-zero; other transfers it offers are dropped. A
 * file transfer leaves `*image` null and the file under QM_SCAN_TRANSFER_FILE.
 * Errors: QM_ERR_TW_MANAGER_OPEN, QM_ERR_TW_SOURCE_LOAD, QM_ERR_TW_SOURCE_START, QM_ERR_TW_DELIVERY,
 * QM_ERR_TW_SCAN_CANCELED (also when the quit message arrives: it is posted again), and those of the steps. */
QM_API int32_t QM_CALL QM_scan_acquire(QM_HWND window, int32_t show_interface, HQUIL* image);

/* Acquires every page that the source offers into files named after `pattern`, saved in `format` (a format id in
 * the low 16 bits, a compression in the high ones), and draws each into `window`.
 *   - "name.ext" in a multi-page format: all pages go into that file, which is replaced unless QM_SCAN_APPEND is set;
 *   - "name.ext" otherwise: the name is counted on for each page: scan0009.tif, scan0010.tif; page.bmp, pag0.bmp;
 *   - a folder ("C:\scans" or "C:\scans\"): 00000001.ext, 00000002.ext and on, in it.
 * A file is replaced only once its page has arrived (for file transfers, it is moved aside while the source writes
 * the page, and put back when the transfer fails).
 * Errors: QM_ERR_FILE_NAME (no ".", "\", "/" or ":" in the pattern, or a name too long for its room),
 * QM_ERR_IMAGE_FORMAT, QM_ERR_TW_SCAN_PAGES, QM_ERR_SAVE_FAILURE, QM_ERR_TW_SCAN_CANCELED, and those of
 * QM_scan_acquire. */
QM_API int32_t QM_CALL QM_scan_pages(QM_HWND window, const char* pattern, int32_t format, int32_t show_interface);

/* For a caller that runs its own message loop: `message` is the address of the loop's Windows MSG. Returns 1 when
 * the enabled source took the message (do not dispatch it), else 0. It serves QM_scan_pages with QM_SCAN_EARLY_RETURN
 * and drives its pages. It neither clears the error stack nor returns an error count. */
QM_API int32_t QM_CALL QM_scan_processTWmessage(void* message, int32_t ignored);

/* The product name of the manager's default source, into `name` (QM_SCAN_NAME_SIZE bytes); empty after a failure.
 * Error: QM_ERR_TW_DEFAULT_SOURCE_GET. */
QM_API int32_t QM_CALL QM_scan_get_default_DS(QM_HWND window, char* name);

/* Lists the installed sources and gives the first product name, or an empty one. Error: QM_ERR_TW_SOURCE_ENUMERATION.
 */
QM_API int32_t QM_CALL QM_scan_get_first_DS(QM_HWND window, char* name);

/* The next product name of that list; empty after the last. Error: QM_ERR_TW_NO_SOURCE_LIST before the first call. */
QM_API int32_t QM_CALL QM_scan_get_next_DS(QM_HWND window, char* name);

/* The first two numbers of the source manager's file version. Errors: QM_ERR_TW_LIBRARY_MISSING (both 0),
 * QM_ERR_TW_FILE_VERSION. */
QM_API int32_t QM_CALL QM_scan_driver_info_get(int32_t* major, int32_t* minor);

/* Opens the chosen source, asks it for one capability (an id of the QM_SCAN_ settings table or of the further TWAIN
 * capabilities that the library names) and keeps the answer for the value getters; closes the source again. Writes
 * the QM_SCAN_ kind of container, the QM_SCAN_VALUE_ type and the number of values. For the feeder's loaded and
 * automatic-feed capabilities the feeder is switched on for the question.
 * Errors: QM_ERR_TW_CAP_ID, QM_ERR_TW_CAP_QUERY_FAILED, QM_ERR_TW_CONTAINER_UNSUPPORTED, QM_ERR_TW_CAP_QUERY. */
QM_API int32_t QM_CALL QM_scan_cap_query(QM_HWND window, int32_t capability, int32_t* container, int32_t* value_type,
                                         int32_t* count);

/* The values of the last query, each written in the width of its QM_SCAN_VALUE_ type: the next of its list
 * (QM_ERR_TW_NO_MORE_VALUES after the last), its default and its current value (QM_ERR_TW_NO_DEFAULT_VALUE,
 * QM_ERR_TW_NO_CURRENT_VALUE when the source gave none). */
QM_API int32_t QM_CALL QM_scan_cap_get_next_value(QM_HWND window, void* value);
QM_API int32_t QM_CALL QM_scan_cap_get_default_value(QM_HWND window, void* value);
QM_API int32_t QM_CALL QM_scan_cap_get_current_value(QM_HWND window, void* value);

#endif
