// The scanner window: its record, its procedure and the workers of its exports. The record lives in the window's
// property from the end of creation to WM_DESTROY; menu commands run modal loops (the source's, the dialogs') in which
// the window may be destroyed, so every step after one looks the record up again.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/memory.hpp"
#include "core/status.hpp"
#include "gui/scanner_settings.hpp"

namespace qm {

struct scanner_window_record {
    explicit scanner_window_record(mem_tag owner) : tag(owner) {}

    const mem_tag tag;
    uint32_t group = 0;
    HWND parent = nullptr;
    HWND window = nullptr;
    HWND page_window = nullptr;
    scanner_settings settings;
};

LRESULT CALLBACK scanner_window_procedure(HWND window, UINT message, WPARAM w, LPARAM l);

/// The record of a scanner window; null for any other window.
scanner_window_record* find_scanner_record(HWND window);

/// The menu commands, which the attributes can run too.
enum scanner_command : WORD {
    command_select_source = 108,
    command_acquire_one = 109,
    command_parameters = 112,
    command_acquire_pages = 113,
    command_transfer = 114,
    command_use_interface = 115,
};

/// @name Workers of the exports
/// @{
Result<HWND> scanner_window_create(HWND parent, uint32_t group, DWORD style, const char* title, int32_t x, int32_t y,
                                   int32_t width, int32_t height);
Status scanner_attribute_set(HWND window, scanner_window_record& record, int32_t code, intptr_t value);
Status scanner_attribute_get(const scanner_window_record& record, int32_t code, void* value);
/// @}

/// Runs a menu command; the window may be gone afterwards.
void scanner_command_run(HWND window, WORD command);

/// Runs one of the settings dialogs, which store what OK finds into the record; true after OK.
bool scanner_dialog_run(HWND window, WORD dialog);

}  // namespace qm
