/*
 * Checks that the icons, cursors, menus and dialogs built into quillmark.dll can be found and have
 * the expected contents. Menus and dialogs are looked up by number and language, then loaded from
 * their templates, so both the English and the Japanese version are tested whatever the system's
 * language. Dialogs are really opened, inspected from within their modal loop and closed again.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "support/desktop.hpp"

namespace {

// Finds the DLL only if it is already loaded in this process. The call takes no reference, so
// there is nothing to free.
HINSTANCE module() { return GetModuleHandleA("quillmark.dll"); }

// The library's resource numbers.
constexpr WORD hand_cursor = 100, lens_cursor = 101, thumbnail_icon = 102, page_icon = 103, histogram_menu = 104,
               scanner_menu = 105;

TEST(Resources, TheIconsAndCursorsAreThere) {
    for (const WORD icon : {thumbnail_icon, page_icon}) {
        const HICON loaded = LoadIconA(module(), MAKEINTRESOURCEA(icon));
        ASSERT_NE(loaded, nullptr) << icon;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(loaded, &info));
        EXPECT_TRUE(info.fIcon);
        // GetIconInfo makes new bitmaps that the caller must delete. The icon itself comes from
        // LoadIconA, is shared and must not be destroyed.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    for (const WORD cursor : {hand_cursor, lens_cursor}) {
        const HCURSOR loaded = LoadCursorA(module(), MAKEINTRESOURCEA(cursor));
        ASSERT_NE(loaded, nullptr) << cursor;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(loaded, &info));
        EXPECT_FALSE(info.fIcon);
        // The hot spot is the pixel that does the pointing, so a shift would make clicks land
        // beside the visible tip or lens.
        EXPECT_EQ(info.xHotspot, cursor == hand_cursor ? 15u : 11u);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
}

TEST(Resources, TheArtworkIsDrawnTwiceAsLargeForLooking) {
    // Four pictures of 64 pixels sit 68 apart from x = 4, so the last begins at 208 and ends at
    // 272, the width of the sheet.
    const qm::test::desktop::capture_result sheet = qm::test::desktop::capture_drawing(272, 72, [](HDC context) {
        const RECT all{0, 0, 272, 72};
        FillRect(context, &all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
        int32_t x = 4;
        for (const WORD icon : {thumbnail_icon, page_icon}) {
            DrawIconEx(context, x, 4, LoadIconA(module(), MAKEINTRESOURCEA(icon)), 64, 64, 0, nullptr, DI_NORMAL);
            x += 68;
        }
        for (const WORD cursor : {hand_cursor, lens_cursor}) {
            DrawIconEx(context, x, 4, LoadCursorA(module(), MAKEINTRESOURCEA(cursor)), 64, 64, 0, nullptr, DI_NORMAL);
            x += 68;
        }
    });
    sheet.save("artwork");
    // Offset 10 in the doubled drawing is pixel 5 of the icon; the sheet's corner at (0, 0) is
    // plain background.
    EXPECT_NE(sheet.at(4 + 10, 4 + 10), sheet.at(0, 0)) << "the thumbnail icon covers its corner";
}

/// The texts of a menu's items, top level first, each popup's items after it.
std::wstring menu_texts(HMENU menu) {
    std::wstring texts;
    for (int item = 0; item < GetMenuItemCount(menu); ++item) {
        // The buffer starts out empty, so a separator, which has no text, adds only its bar. That
        // is why "Select Source||&Single Page Acquire" has two bars in a row.
        wchar_t text[80] = {};
        GetMenuStringW(menu, item, text, 80, MF_BYPOSITION);
        texts += text;
        texts += L'|';
        if (HMENU popup = GetSubMenu(menu, item)) texts += L'[' + menu_texts(popup) + L']';
    }
    return texts;
}

// Goes through FindResourceExW because LoadMenu has no language parameter. Type 4 is RT_MENU. The
// caller owns the returned menu and must destroy it; null means that the resource was not found.
HMENU menu_in(WORD id, WORD language) {
    const HRSRC found = FindResourceExW(module(), MAKEINTRESOURCEW(4), MAKEINTRESOURCEW(id), language);
    if (!found) return nullptr;
    return LoadMenuIndirectW(LockResource(LoadResource(module(), found)));
}

TEST(Resources, EachMenuIsThereInEnglishAndInJapanese) {
    const WORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    const WORD japanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
    struct expectation {
        WORD id, language;
        const wchar_t* texts;
    };
    const expectation menus[] = {
        {histogram_menu, english, L"&File|[Save to &File|Save to &Clipboard|]&View|[&Red|&Green|&Blue|&Intensity|]"},
        {histogram_menu, japanese,
         L"ファイル(&F)|[ファイルに保存(&F)|クリップボードに保存(&C)|]表示(&V)|[赤(&R)|緑(&G)|青(&B)|輝度(&I)|]"},
        {scanner_menu, english,
         L"Scanning|[Select Source||&Single Page Acquire|&Multi Page Acquire|]Settings|[Use  &UI|"
         L"Set Scan &Parameters ...|&Non Native Transfer...|]"},
        {scanner_menu, japanese,
         L"スキャン|[ソースの選択||1 ページ取り込み(&S)|複数ページ取り込み(&M)|]設定|[UI を使用(&U)|"
         L"スキャン パラメータの設定(&P)...|非ネイティブ転送(&N)...|]"},
    };
    for (const expectation& menu : menus) {
        const HMENU loaded = menu_in(menu.id, menu.language);
        ASSERT_NE(loaded, nullptr) << menu.id;
        EXPECT_EQ(menu_texts(loaded), menu.texts);
        // Command numbers must not depend on the language, so the first item of the first popup is
        // checked in each version.
        EXPECT_EQ(GetMenuItemID(GetSubMenu(loaded, 0), 0), menu.id == histogram_menu ? 102u : 108u);
        DestroyMenu(loaded);
    }
}

INT_PTR CALLBACK closing_dialog(HWND dialog, UINT message, WPARAM w, LPARAM) {
    if (message == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
        // The button's number becomes the result of the modal call, which lets the test see that
        // the dialog was closed by IDOK.
        EndDialog(dialog, LOWORD(w));
        return TRUE;
    }
    // TRUE for WM_INITDIALOG lets the system set the default focus; FALSE for the rest leaves
    // those messages to the default dialog handling.
    return message == WM_INITDIALOG;
}

TEST(Resources, TheScannerDialogsHaveTheirControlsInBothLanguages) {
    struct expectation {
        WORD id;
        const char* caption;
        std::vector<int> controls;
    };
    const expectation dialogs[] = {
        {106, "Scanner CAP Settings", {1,    2,    1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015,
                                       1016, 1017, 1018, 1021, 1022, 1023, 1024, 1025, 1026, 1027}},
        {107, "Scanner Transfer Settings", {1, 2, 1033, 1035, 1037, 1044}},
    };
    for (const WORD language :
         {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT)}) {
        for (const expectation& dialog : dialogs) {
            SCOPED_TRACE(dialog.id);
            const HRSRC found = FindResourceExW(module(), MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(dialog.id), language);
            ASSERT_NE(found, nullptr);
            std::vector<int> missing;
            std::string caption;
            // DialogBoxIndirectParamA does not return until the dialog closes, so the checks have
            // to run from this callback, set up beforehand. It only gathers results, and the
            // expectations follow after the dialog has gone.
            qm::test::desktop::modal_driver driver([&](HWND shown) {
                for (const int control : dialog.controls) {
                    if (!GetDlgItem(shown, control)) missing.push_back(control);
                }
                char text[80] = {};
                GetWindowTextA(shown, text, sizeof(text));
                caption = text;
                // Posted, not sent, so the dialog handles the command after this callback has
                // returned.
                PostMessageA(shown, WM_COMMAND, IDOK, 0);
            });
            const auto* layout = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(module(), found)));
            EXPECT_EQ(DialogBoxIndirectParamA(module(), layout, nullptr, closing_dialog, 0), IDOK);
            EXPECT_FALSE(driver.timed_out());
            EXPECT_TRUE(missing.empty());
            // The table holds English captions only; for Japanese the controls alone are compared.
            if (PRIMARYLANGID(language) == LANG_ENGLISH) {
                EXPECT_EQ(caption, dialog.caption);
            }
        }
    }
}

}  // namespace
