/*
 * Registers and unregisters the window classes from one table and tells whether a window belongs
 * to one of them. Each row holds what the system needs for a class, along with how a refusal is
 * treated and whether the class is a companion of the one before it. The rows stand in the order
 * of gui_class, which a compile-time check enforces, so the other functions find a row by
 * indexing. Both passes over the table go on after a failure and return the first one.
 */
#include "gui/classes.hpp"

#include <array>
#include <string_view>

#include "core/error_stack.hpp"
#include "core/frame.hpp"
#include "core/instance.hpp"
#include "core/status.hpp"
#include "gui/histogram_window.hpp"
#include "gui/image_window.hpp"
#include "gui/line_profile.hpp"
#include "gui/magnifier.hpp"
#include "gui/page_window.hpp"
#include "gui/palette_window.hpp"
#include "gui/pan_window.hpp"
#include "gui/pixel_dump.hpp"
#include "gui/resources.hpp"
#include "gui/scanner_window.hpp"
#include "gui/thumbnail_window.hpp"

namespace qm {
namespace {

// With silent, a refused registration counts as success and leaves no error behind; with reported,
// it fails with QM_ERR_CLASS_REGISTER.
enum class refusal { reported, silent };

struct class_row {
    gui_class id;
    const char* name;
    UINT style;
    int32_t words;  ///< pointer-sized window words
    WORD icon;      ///< resource, or 0
    int brush;      ///< stock object, or -1 for none
    WORD menu;      ///< resource, or 0
    WNDPROC procedure;
    refusal on_refusal = refusal::reported;
    /// Registered in the same step, and like the main class skipped when the main class exists already.
    bool is_companion = false;
};

// Repaints the whole client area when its width or height changes, for windows whose content
// depends on their size.
constexpr UINT redraw = CS_HREDRAW | CS_VREDRAW;

/// The system cannot unwind through its own frames: a container that throws while a message is handled ends as an
/// error of memory on the stack, and the message is answered 0.
template <WNDPROC Procedure>
LRESULT CALLBACK guarded_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // The procedure is a template argument, so every class gets a wrapper of its own with the
    // plain WNDPROC signature, and no lookup is needed to find the procedure to call.
    return guarded(LRESULT{0}, [&] { return Procedure(window, message, w, l); });
}

// Each window's row names its procedure, declared in the window's header.

// clang-format off
constexpr auto class_table = std::to_array<class_row>({
    {gui_class::image,           "QUILWindowClass",               CS_BYTEALIGNWINDOW,                   0, 0,                   WHITE_BRUSH,  0,                   guarded_procedure<image_window_procedure>},
    {gui_class::pan,             "QUILPanWindowClass",            CS_BYTEALIGNWINDOW | redraw,          1, 0,                   WHITE_BRUSH,  0,                   guarded_procedure<pan_window_procedure>},
    {gui_class::magnifier,       "QUILMagnifyWindowClass",        CS_BYTEALIGNWINDOW | redraw,          1, 0,                   WHITE_BRUSH,  0,                   guarded_procedure<magnifier_window_procedure>},
    {gui_class::magnifier_popup, "QUILMagnifyPopupWindowClass",   CS_BYTEALIGNWINDOW | redraw,          1, 0,                   WHITE_BRUSH,  0,                   guarded_procedure<magnifier_popup_procedure>, refusal::reported, true},
    {gui_class::palette,         "QUILPaletteWindowClass",        CS_GLOBALCLASS | CS_BYTEALIGNCLIENT | redraw, 1, 0,           LTGRAY_BRUSH, 0,                   guarded_procedure<palette_window_procedure>},
    {gui_class::thumbnail,       "QUILThumbnailWindowClass",      CS_BYTEALIGNWINDOW,                   1, thumbnail_icon,      LTGRAY_BRUSH, 0,                   guarded_procedure<thumbnail_procedure>, refusal::silent},
    {gui_class::thumbnail_popup, "QUILThumbnailPopupWindowClass", CS_BYTEALIGNWINDOW,                   2, thumbnail_icon,      WHITE_BRUSH,  0,                   guarded_procedure<thumbnail_popup_procedure>, refusal::silent, true},
    {gui_class::page,            "QUILPageWindowClass",           CS_BYTEALIGNWINDOW | CS_DBLCLKS,      1, page_icon,           LTGRAY_BRUSH, 0,                   guarded_procedure<page_window_procedure>, refusal::silent},
    {gui_class::pixel_dump,      "QUILPixelDumpWindowClass",      redraw,                               1, 0,                   LTGRAY_BRUSH, 0,                   guarded_procedure<pixel_dump_procedure>},
    {gui_class::histogram,       "QUILHistoWindowClass",          redraw,                               1, 0,                   -1,           histogram_menu,      guarded_procedure<histogram_window_procedure>},
    {gui_class::line_profile,    "QUILLineProfileWindowClass",    redraw,                               1, 0,                   LTGRAY_BRUSH, 0,                   guarded_procedure<line_profile_procedure>},
    {gui_class::scanner,         "QUILScannerWindowClass",        redraw,                               1, 0,                   LTGRAY_BRUSH, scanner_menu,        guarded_procedure<scanner_window_procedure>},
});
// clang-format on

/// Row i describes class i, so a class finds its row by its number.
constexpr bool is_in_class_order() {
    for (size_t i = 0; i < class_table.size(); ++i) {
        if (static_cast<size_t>(class_table[i].id) != i) return false;
    }
    // The loop alone would accept a table whose last rows are absent. The count rules that out, so
    // row_of stays in range for every enumerator.
    return class_table.size() == gui_class_count;
}
static_assert(is_in_class_order());

HINSTANCE library_module() { return static_cast<HINSTANCE>(inst_module_handle_get()); }

// The index is not checked here: the assertion above vouches for the enumerators, but a number
// cast to gui_class from outside that range would read past the table.
const class_row& row_of(gui_class id) { return class_table[static_cast<size_t>(id)]; }

// Asks just whether the name is known for the library's module; the description filled in is not
// compared with the row.
bool class_exists(const class_row& row) {
    WNDCLASSA existing{};
    return GetClassInfoA(library_module(), row.name, &existing) != 0;
}

Status register_class(const class_row& row) {
    const HINSTANCE module = library_module();
    // The extra bytes hold whole pointers: the 2 words of the thumbnail popup make 16 bytes in a
    // 64-bit process and 8 in a 32-bit one. A class with 0 words has no room for window_word_set.
    // With brush -1 the background is null, and the system erases nothing before the window
    // paints.
    const WNDCLASSA description{
        .style = row.style,
        .lpfnWndProc = row.procedure,
        .cbClsExtra = 0,
        .cbWndExtra = row.words * int32_t{sizeof(LONG_PTR)},
        .hInstance = module,
        .hIcon = row.icon ? LoadIconA(module, MAKEINTRESOURCEA(row.icon)) : nullptr,
        .hCursor = LoadCursorA(nullptr, IDC_ARROW),
        .hbrBackground = row.brush >= 0 ? static_cast<HBRUSH>(GetStockObject(row.brush)) : nullptr,
        .lpszMenuName = row.menu ? MAKEINTRESOURCEA(row.menu) : nullptr,
        .lpszClassName = row.name,
    };
    if (RegisterClassA(&description) == 0 && row.on_refusal == refusal::reported) {
        return fail(QM_ERR_CLASS_REGISTER, module);
    }
    return {};
}

}  // namespace

const char* gui_class_name(gui_class id) { return row_of(id).name; }

// Classes that exist already are left as they are, so a repeated call registers just those that
// are absent.
Status GUI_classes_register() {
    first_failure outcome;
    bool skips_companion = false;
    for (const class_row& row : class_table) {
        // The flag holds the answer for the last row that was looked at, so a companion has to
        // stand directly below its main class. If the magnifier class exists, its popup row is
        // skipped unseen, and the palette row sets the flag afresh. If the magnifier class was
        // absent, the popup is checked and registered on its own account.
        if (row.is_companion && skips_companion) continue;
        skips_companion = class_exists(row);
        if (!skips_companion) outcome.add(register_class(row));
    }
    return outcome.status;
}

Status GUI_classes_unregister() {
    const HINSTANCE module = library_module();
    first_failure outcome;
    for (const class_row& row : class_table) {
        // The system refuses a class that still has windows, so these must be destroyed before. A
        // class that is not registered is refused as well and counts as a failure here.
        if (!UnregisterClassA(row.name, module)) outcome.add(fail(QM_ERR_CLASS_UNREGISTER, module));
    }
    return outcome.status;
}

bool is_window_of(HWND window, gui_class id) {
    // The longest name is 29 characters; a longer one cannot be ours.
    std::array<char, 40> name{};
    // IsWindow comes first, so a null or stale handle is answered with false before its class is
    // asked for.
    if (!IsWindow(window) || GetClassNameA(window, name.data(), static_cast<int>(name.size())) == 0) return false;
    // Window class names do not depend on case in the system, and the comparison follows that.
    if (lstrcmpiA(name.data(), row_of(id).name) != 0) return false;
    // Another module can register a class of the same name, so the class must also come from this
    // library's module before its window words may be read as our records.
    return reinterpret_cast<HINSTANCE>(GetClassLongPtrA(window, GCLP_HMODULE)) == library_module();
}

}  // namespace qm
