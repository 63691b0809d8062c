// A printer that Wine's PostScript driver runs, for printing tests.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "support/files.hpp"

// clang-format off
#include <winspool.h>
// clang-format on

namespace qm::test {

// The format line has to be the very first text, so it follows the opening parenthesis directly.
// At 72 dpi a device pixel equals a PostScript point, which is why the printing tests can expect a
// page of 612 x 792 pixels.
inline constexpr std::string_view printer_description = R"(*PPD-Adobe: "4.3"
*NickName: "Quillmark test"
*LanguageLevel: "2"
*ColorDevice: True
*DefaultResolution: 72dpi
*OpenUI *PageSize: PickOne
*DefaultPageSize: Letter
*PageSize Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*ImageableArea Letter/Letter: "0 0 612 792"
*PaperDimension Letter/Letter: "612 792"
)";

/// Adds a PostScript printer of that name, which prints into the file that StartDoc names.
inline void install_printer(char* name) {
    // Removed when this function returns, so the driver call has to copy the description elsewhere
    // before that.
    const temporary_folder folder;
    std::string description = folder / "quillmark.ppd";
    std::ranges::replace(description, '/', '\\');
    write_file(description, bytes_of(printer_description));
    // The structures take pointers to writable text, so these are arrays and not literals.
    char driver[] = "wineps.drv", port[] = "FILE:", processor[] = "WinPrint", raw[] = "RAW";
    DRIVER_INFO_3A files{.cVersion = 3,
                         .pName = name,
                         .pDriverPath = driver,
                         .pDataFile = description.data(),
                         .pConfigFile = driver,
                         .pDefaultDataType = raw};
    // The driver must be known before the printer that refers to it by name. The flag for copying
    // from the directory makes the full paths above count.
    AddPrinterDriverExA(nullptr, 3, reinterpret_cast<BYTE*>(&files), APD_COPY_NEW_FILES | APD_COPY_FROM_DIRECTORY);
    PRINTER_INFO_2A printer{
        .pPrinterName = name, .pPortName = port, .pDriverName = name, .pPrintProcessor = processor, .pDatatype = raw};
    // If the printer exists already, this returns null and there is no handle to close. Other
    // failures show up when the caller cannot create a context.
    if (const HANDLE added = AddPrinterA(nullptr, 2, reinterpret_cast<BYTE*>(&printer))) ClosePrinter(added);
}

}  // namespace qm::test
