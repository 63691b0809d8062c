/* The Windows handle types, by their structure tags: the same types as HWND, HDC, HBITMAP, HPALETTE and RECT, whether
 * or not <windows.h> is included. */
#ifndef QUILLMARK_HANDLES_H
#define QUILLMARK_HANDLES_H

typedef struct HWND__* QM_HWND;
typedef struct HDC__* QM_HDC;
typedef struct HBITMAP__* QM_HBITMAP;
typedef struct HPALETTE__* QM_HPALETTE;
typedef struct tagRECT QM_WINDOWS_RECT;

#endif
