/* Shows a picture in an image window, with windows beside it for its pages, for the pictures of its folder, for
 * panning and for its histogram: viewer FILE [SECONDS]
 *
 * Choosing a page shows it; choosing a picture of the folder opens that file. A drag over the image or a click in the
 * pan window scrolls it, and so do the arrow, page, Home and End keys; '+' and '-' zoom. Closing the image window ends
 * the viewer; with SECONDS it closes itself that long after it first painted the picture. */
#include <quillmark/quillmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

/* Prints the errors and warnings of the last call and clears them, since the thumbnail window paints nothing while
 * an error is on the stack, and passes the call's result on. */
static int32_t reported(int32_t result, const char* name) {
    for (int32_t i = 0; i < QM_err_count_get(); ++i) {
        char file[128] = "", info[256] = "";
        int32_t line, code, level, first, second;
        QM_err_record_get(i, file, sizeof file, &line, &code, &level, &first, &second, info, sizeof info);
        fprintf(stderr, "%s: %s %d: %s (%d, %d) [%s:%d]\n", name, level == QM_LEVEL_ERROR ? "error" : "warning",
                (int)code, info, (int)first, (int)second, file, (int)line);
    }
    QM_error_clear();
    return result;
}

/* The image window and the page window show the pages under display groups of their own, so that each keeps its own
 * zoom. The pan window takes a group of its own by itself. */
enum { view_group = 1, page_group = 2 };

enum { close_timer = 1, gap = 8 };

struct viewer {
    HWND view, pages, folder, pan, histogram;
    HQUIL shown;         /* a page of the page window, which owns it */
    char file[MAX_PATH]; /* of the pages */
    UINT paint_message;  /* sent to the image window's procedure after each paint */
    int close_after;     /* milliseconds, or -1 */
};

static const char* base_name(const char* name) {
    const char* base = name;
    for (const char* c = name; *c; ++c) {
        if (*c == '\\' || *c == '/' || *c == ':') base = c + 1;
    }
    return base;
}

/* The part of a file name before its base name; "." for a bare name. The separator goes, unless it stands for the
 * root of a drive or of the current one. */
static void folder_of(const char* name, char* folder, size_t size) {
    size_t length = (size_t)(base_name(name) - name);
    if (length == 0) {
        snprintf(folder, size, ".");
        return;
    }
    if (length > 1 && name[length - 1] != ':' && name[length - 2] != ':') --length;
    snprintf(folder, size, "%.*s", (int)length, name);
}

/* A name in a folder, in lower case, as the thumbnail window keeps the names of its pictures. */
static void name_in_folder(const char* folder, const char* base, char* name, size_t size) {
    const char last = folder[strlen(folder) - 1];
    snprintf(name, size, "%s%s%s", folder, last == '\\' || last == '/' || last == ':' ? "" : "\\", base);
    CharLowerBuffA(name, (DWORD)strlen(name));
}

static int is_open_file(const struct viewer* viewer, const char* picture) {
    char folder[MAX_PATH], open[2 * MAX_PATH];
    folder_of(viewer->file, folder, sizeof folder);
    name_in_folder(folder, base_name(viewer->file), open, sizeof open);
    return strcmp(open, picture) == 0;
}

/* Selects the picture of the folder that shows the open file, and gives the number of pictures. */
static int32_t select_open_file(const struct viewer* viewer) {
    if (!viewer->folder) return 0;
    int32_t count = 0;
    char picture[260];
    while (QM_GUI_thumbnail_data_get(viewer->folder, count, QM_THUMBNAIL_FILE_NAME, picture) == 0) {
        if (is_open_file(viewer, picture)) QM_GUI_thumbnail_attribute_set(viewer->folder, QM_THUMBNAIL_CURRENT, count);
        ++count;
    }
    QM_error_clear(); /* of the index past the last picture */
    return count;
}

/* Shows a page in the image window at its actual size, from its top left corner, and tells the pan and histogram
 * windows. A page smaller than the window stands in the middle. */
static void show_page(struct viewer* viewer, HQUIL page, int32_t number) {
    if (reported(QM_GUI_window_associate(page, view_group, viewer->view, 1), viewer->file) != 0) return;
    viewer->shown = page;
    QM_dspl_layout_set(page, view_group, QM_LAYOUT_FIT | QM_LAYOUT_ALIGNMENT, NULL, NULL, NULL, QM_FIT_ACTUAL_SIZE,
                       QM_ALIGN_CENTER | QM_ALIGN_MIDDLE, 0, 0.0);
    QM_scroll_state scroll;
    QM_dspl_scroll_get(page, view_group, viewer->view, NULL, &scroll);
    QM_dspl_scroll_to(page, view_group, viewer->view, scroll.horizontal.minimum, scroll.vertical.minimum, NULL);
    InvalidateRect(viewer->view, NULL, FALSE);

    int32_t count = 0;
    QM_GUI_page_count_get(viewer->pages, &count);
    char title[MAX_PATH + 32];
    snprintf(title, sizeof title, "%s - page %d of %d", base_name(viewer->file), (int)number, (int)count);
    SetWindowTextA(viewer->view, title);

    if (viewer->pan) QM_GUI_pan_update(page, view_group, viewer->pan, 1);
    if (IsWindow(viewer->histogram)) QM_GUI_histogram_update(page, view_group, viewer->histogram);
}

static void QM_CALL on_page_chosen(void* user, QM_HWND window, HQUIL page, int32_t number) {
    (void)window;
    show_page(user, page, number);
}

/* The page window gives its pages back as it lets them go: the viewer loaded them, so it deletes them. */
static void QM_CALL on_page_removed(void* user, QM_HWND window, HQUIL page, int32_t number, int32_t is_destroying) {
    (void)user, (void)window, (void)number, (void)is_destroying;
    QM_image_delete(page);
}

/* Puts the pages of a file in place of those shown; a file without a page that loads changes nothing. */
static int open_file(struct viewer* viewer, const char* name) {
    int32_t before = 0, after = 0;
    QM_GUI_page_count_get(viewer->pages, &before);
    reported(QM_GUI_page_file_append(viewer->pages, name), name);
    QM_GUI_page_count_get(viewer->pages, &after);
    if (after == before) {
        fprintf(stderr, "%s: no page to show\n", name);
        return 0;
    }
    snprintf(viewer->file, sizeof viewer->file, "%s", name);
    /* The old pages go, deleted by the callback, before the first new one is shown: nothing paints in between. */
    for (int32_t page = 0; page < before; ++page) QM_GUI_page_remove(viewer->pages, 1);
    QM_GUI_page_focus_set(viewer->pages, 1, 1);
    QM_GUI_page_active_set(viewer->pages, 1);
    return 1;
}

static void QM_CALL on_picture_chosen(void* user, QM_HWND window, const char* name, const QM_DIB_header* source,
                                      int32_t page) {
    struct viewer* viewer = user;
    (void)window, (void)source;
    if (is_open_file(viewer, name)) {
        QM_GUI_page_active_set(viewer->pages, page);
    } else if (open_file(viewer, name)) {
        select_open_file(viewer);
    }
}

/* Appends the pictures of a folder one file at a time, so that a file that is not a picture is reported by name. */
static void show_folder(struct viewer* viewer, const char* folder) {
    static const char* const masks[] = {"*.tif", "*.tiff", "*.jpg", "*.jpeg", "*.png", "*.bmp", "*.pcx", "*.tga"};
    for (size_t i = 0; i < sizeof masks / sizeof masks[0]; ++i) {
        char pattern[2 * MAX_PATH], name[2 * MAX_PATH];
        name_in_folder(folder, masks[i], pattern, sizeof pattern);
        WIN32_FIND_DATAA found;
        const HANDLE search = FindFirstFileA(pattern, &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        do {
            /* A name that the window holds already is passed over. */
            name_in_folder(folder, found.cFileName, name, sizeof name);
            reported(QM_GUI_thumbnail_file_append(viewer->folder, name), name);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
}

/* The image window is the viewer's own window, bound to the page shown, so that it hears of every paint and can keep
 * the pan window's mark on what it shows. */
static LRESULT CALLBACK viewer_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    struct viewer* viewer = (struct viewer*)GetWindowLongPtrA(window, GWLP_USERDATA);
    if (message == WM_NCCREATE) {
        viewer = ((const CREATESTRUCTA*)l)->lpCreateParams;
        SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)viewer);
        viewer->paint_message = RegisterWindowMessageA("QUILPaintEventMsg");
    }
    if (!viewer) return DefWindowProcA(window, message, w, l);

    if (message == viewer->paint_message) {
        if (viewer->pan) QM_GUI_pan_update(viewer->shown, view_group, viewer->pan, 0);
        if (viewer->close_after >= 0) {
            SetTimer(window, close_timer, (UINT)viewer->close_after, NULL);
            viewer->close_after = -1;
        }
        return 0;
    }
    switch (message) {
        case WM_LBUTTONDOWN:
            QM_GUI_pan_track_mouse(viewer->shown, view_group, window, (short)LOWORD(l), (short)HIWORD(l));
            return 0;
        case WM_NOTIFY: {
            /* The pan and thumbnail windows ask before they close; the viewer lets them, and forgets them. */
            const NMHDR* header = (const NMHDR*)l;
            if (header->code == QM_GUI_CLOSE_REQUEST) {
                if (header->hwndFrom == viewer->pan) viewer->pan = NULL;
                if (header->hwndFrom == viewer->folder) viewer->folder = NULL;
            }
            return 0;
        }
        case WM_TIMER:
            if (w != close_timer) break;
            KillTimer(window, close_timer);
            PostMessageA(window, WM_CLOSE, 0, 0);
            return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: break;
    }
    return DefWindowProcA(window, message, w, l);
}

/* Makes the image window, hidden, with a client area of the size given. */
static HWND make_view(struct viewer* viewer, int32_t width, int32_t height) {
    WNDCLASSA type = {0};
    type.lpfnWndProc = viewer_procedure;
    type.hInstance = GetModuleHandleA(NULL);
    type.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
    type.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
    type.lpszClassName = "QuillmarkViewer";
    if (!RegisterClassA(&type)) return NULL;
    RECT frame = {0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    return CreateWindowA(type.lpszClassName, "", WS_OVERLAPPEDWINDOW, gap, gap, frame.right - frame.left,
                         frame.bottom - frame.top, NULL, NULL, type.hInstance, viewer);
}

static RECT placement_of(HWND window) {
    RECT frame = {0, 0, 0, 0};
    GetWindowRect(window, &frame);
    return frame;
}

/* Seconds as a timer's milliseconds, from 0 to the largest that a timer takes. */
static int milliseconds_of(const char* seconds) {
    const double value = atof(seconds) * 1000;
    return value > 0 ? (value < 0x7FFFFFFF ? (int)value : 0x7FFFFFFF) : 0;
}

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: viewer FILE [SECONDS]\n");
        return EXIT_FAILURE;
    }
    static struct viewer viewer;
    viewer.close_after = argc == 3 ? milliseconds_of(argv[2]) : -1;

    viewer.view = make_view(&viewer, 640, 480);
    if (!viewer.view) {
        fprintf(stderr, "viewer: the image window cannot be made\n");
        return EXIT_FAILURE;
    }
    const RECT view = placement_of(viewer.view);

    /* The page window holds the pages, so it has no close box of its own: it goes with the image window, which owns
     * it. Its placement is that of the whole window. */
    const uint32_t strip = WS_CAPTION | WS_THICKFRAME | WS_HSCROLL | WS_VSCROLL;
    if (reported(QM_GUI_page_window_create_ex(viewer.view, page_group, strip, "Pages", view.left, view.bottom + gap,
                                              view.right - view.left, 200, &viewer.pages),
                 argv[1]) != 0) {
        DestroyWindow(viewer.view);
        return EXIT_FAILURE;
    }
    QM_GUI_page_delete_CB_register(viewer.pages, on_page_removed, NULL);
    QM_GUI_page_select_CB_register(viewer.pages, on_page_chosen, &viewer);
    if (!open_file(&viewer, argv[1])) {
        DestroyWindow(viewer.view);
        return EXIT_FAILURE;
    }
    /* Bound while hidden, the window starts with painting off. */
    QM_GUI_window_attribute_set(viewer.view, QM_GUI_WINDOW_PAINTING, 0, 1);
    ShowWindow(viewer.view, SW_SHOW);

    /* Beside the image window, one below the other: the pan window, the histogram and the folder. */
    const int32_t side = view.right + gap;
    reported(
        QM_GUI_pan_window_create(viewer.shown, view_group, viewer.view, "Pan", side, view.top, 320, 240, &viewer.pan),
        argv[1]);
    const RECT pan = placement_of(viewer.pan);
    reported(QM_GUI_histogram_window_create(viewer.shown, view_group, viewer.view, "Histogram", side, pan.bottom + gap,
                                            320, 150, &viewer.histogram),
             argv[1]);
    const RECT histogram = placement_of(viewer.histogram);
    const RECT pages = placement_of(viewer.pages);
    if (reported(QM_GUI_thumbnail_window_create(viewer.view, "Folder", side, histogram.bottom + gap,
                                                histogram.right - histogram.left, pages.bottom - histogram.bottom - gap,
                                                &viewer.folder),
                 argv[1]) == 0) {
        QM_GUI_thumbnail_CB_register(viewer.folder, on_picture_chosen, &viewer);
        char folder[MAX_PATH];
        folder_of(argv[1], folder, sizeof folder);
        show_folder(&viewer, folder);
    }

    int32_t page_count = 0;
    QM_GUI_page_count_get(viewer.pages, &page_count);
    printf("%s: %d pages, %d pictures in its folder\n", argv[1], (int)page_count, (int)select_open_file(&viewer));
    fflush(stdout);

    SetForegroundWindow(viewer.view);
    SetFocus(viewer.view);
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return EXIT_SUCCESS;
}
