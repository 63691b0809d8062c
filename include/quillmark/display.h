/* Showing and printing images.
 *
 * All that decides how an image is shown is kept per image and display group, a number that the caller chooses. So one
 * image can be in several windows, each with its own zoom. A group comes into being with its first use.
 *
 * The QM_dspl_ functions do not clear the error stack, so earlier errors count in their result. An invalid image gives
 * QM_ERR_DISPLAY_IMAGE. Outputs may be null. */
#ifndef QUILLMARK_DISPLAY_H
#define QUILLMARK_DISPLAY_H

#include "quillmark/handles.h"
#include "quillmark/types.h"

/* Starts with QM_ANTIALIAS_GRAY and without a background. */
#define QM_GROUP_ANTIALIASED 0xFFFFFFFEu

/* Always reads as the defaults; every write goes to a new group. */
#define QM_GROUP_THREAD 0xFFFFFFFFu

typedef struct QM_point {
    int32_t x, y;
} QM_point;

typedef struct QM_point_d {
    double x, y;
} QM_point_d;

/* In device pixels. The position is subtracted from the image's place; minimum <= 0 <= maximum. */
typedef struct QM_scroll_axis {
    int32_t minimum, maximum, position, page;
} QM_scroll_axis;

typedef struct QM_scroll_state {
    QM_scroll_axis horizontal, vertical;
} QM_scroll_state;

/* How the image rectangle is fitted into the device rectangle. */
enum { QM_FIT_WHOLE = 0, QM_FIT_WIDTH = 1, QM_FIT_HEIGHT = 2, QM_FIT_ACTUAL_SIZE = 3 };

/* An alignment is one horizontal value plus one vertical. */
enum {
    QM_ALIGN_LEFT = 0x00,
    QM_ALIGN_CENTER = 0x10,
    QM_ALIGN_RIGHT = 0x20,
    QM_ALIGN_TOP = 0x00,
    QM_ALIGN_MIDDLE = 0x01,
    QM_ALIGN_BOTTOM = 0x02
};

/* The axes whose zoom factor applies. */
enum { QM_ZOOM_NONE = 0, QM_ZOOM_VERTICAL = 0x01, QM_ZOOM_HORIZONTAL = 0x10, QM_ZOOM_BOTH = 0x11 };

/* Scroll-bar flags. Without any, a bar is shown when there is something to scroll. */
enum {
    QM_SCROLL_HORIZONTAL_ALWAYS = 0x0001, /* shown even with nothing to scroll */
    QM_SCROLL_HORIZONTAL_MANUAL = 0x0002, /* the application shows the bar and moves its thumb */
    QM_SCROLL_VERTICAL_ALWAYS = 0x0100,
    QM_SCROLL_VERTICAL_MANUAL = 0x0200,
    QM_SCROLL_DEFAULT = 0x8080
};

/* Dithering: the depth that is drawn, plus flags. */
enum {
    QM_DISPLAY_DEPTH_DEVICE = 0,
    QM_DISPLAY_DEPTH_8 = 1,
    QM_DISPLAY_DEPTH_4 = 2,
    QM_DISPLAY_DEPTH_1 = 3,
    QM_DISPLAY_DEPTH_IMAGE = 4,
    QM_DISPLAY_DITHER_ALWAYS = 0x100, /* up to 8 bits, use the library's palette even where the image's would do */
    QM_DISPLAY_DITHER_CUBE = 0x200    /* at 8 bits, that palette is the cube of 216 colours */
};

/* How the display palette is selected into a device context. */
enum { QM_PALETTE_FOREGROUND = 0, QM_PALETTE_BACKGROUND = 1, QM_PALETTE_UNSELECTED = 2 };

/* Antialiasing of 1-bit images that are not enlarged: a method, plus a flag. */
enum {
    QM_ANTIALIAS_NONE = 0,
    QM_ANTIALIAS_GRAY = 1,         /* 16 shades between the two colours */
    QM_ANTIALIAS_KEEP_ONES = 2,    /* 1 where at least the threshold's percentage of the source pixels is 1 */
    QM_ANTIALIAS_KEEP_ZEROS = 3,   /* 0 where at least that percentage is 0 */
    QM_ANTIALIAS_FIRST_ROW = 0x100 /* look at one source row per row drawn */
};

/* Transparency flags. */
enum {
    QM_TRANSPARENT_COLOR = 0x01, /* pixels of the transparent colour are not drawn */
    QM_TRANSPARENT_MASK = 0x10,  /* nor are those under black pixels of the mask image */
    QM_MASK_ZOOMED = 0x20,       /* with QM_MASK_ON_IMAGE, the mask's offset and size follow the zoom */
    QM_MASK_ON_IMAGE = 0x100,    /* the offset counts from the image's corner, and the mask turns with the image */
    QM_MASK_ON_DRAWING = 0x200,  /* it counts from the drawing rectangle's corner */
    QM_MASK_ON_DEVICE = 0x300,   /* it is a device position */
    QM_MASK_PLACEMENT = 0xF00    /* the bits of those three; any other value counts as QM_MASK_ON_IMAGE */
};

/* Where the background is painted. */
enum { QM_BACKGROUND_NONE = 0, QM_BACKGROUND_UNDER = 1, QM_BACKGROUND_AROUND = 2 };

/* The type of QM_HOOK_BEFORE_DRAW and QM_HOOK_AFTER_DRAW. `context` is what is drawn into, and `area` the part of it
 * that is painted. The result is ignored. */
typedef int32_t(QM_CALL* QM_draw_hook)(HQUIL image, QM_HWND window, uint32_t group, QM_HDC context,
                                       const QM_WINDOWS_RECT* area);

#endif
