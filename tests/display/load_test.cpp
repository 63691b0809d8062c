// The ways into the library that start from a window or a device.
#include "display/devices.hpp"
#include "support/files.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

using DisplayLoad = DisplayTest;

// Shared by the load callback and the window procedures, which run while the load call has not yet
// returned.
HQUIL loading = nullptr;
int32_t paint_count = 0;

// The tests pass the address of `loading` as the user pointer, so the window can draw the image
// before the loader hands it back.
void QM_CALL note_loading(void* user, HQUIL made) { *static_cast<HQUIL*>(user) = made; }

LRESULT CALLBACK paint_loading(HWND target, UINT message, WPARAM first, LPARAM second) {
    if (message != WM_PAINT) return DefWindowProcA(target, message, first, second);
    PAINTSTRUCT paint;
    // BeginPaint also marks the window as up to date. Without it, WM_PAINT would keep coming and
    // the count would mean nothing.
    QM_dspl_image_draw(loading, 0, target, BeginPaint(target, &paint), nullptr);
    EndPaint(target, &paint);
    ++paint_count;
    return 0;
}

TEST_F(DisplayLoad, WindowShowsTheRowsAsTheyArrive) {
    const temporary_folder folder;
    const std::string name = folder / "tall.bmp";
    for (const form kind : {form(24), form(1)}) {
        const image stored = noise_image(20, 803, kind);
        ASSERT_OK(QM_save_file(stored, name.c_str(), QM_FORMAT_BMP));
        // The window is as large as the image, so the result can be compared pixel by pixel.
        const window target(20, 803);
        SetWindowLongPtrA(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(paint_loading));
        // Reset after the window exists, so that neither its creation nor the previous form adds
        // to the count.
        paint_count = 0;

        image loaded;
        ASSERT_OK(QM_load_file_display(name.c_str(), 0, target, 1, note_loading, &loading, loaded.out()));
        EXPECT_EQ(loading, loaded);
        EXPECT_EQ(pixels_of(loaded), pixels_of(stored));
        // A hundredth of the height is 8.03 rows. Painting every seven rows makes 114 paints for
        // 798 rows and leaves five over.
        EXPECT_EQ(paint_count, 803 / 7) << "seven rows and their margins are the first to pass a hundredth";

        // The last five rows are only marked.
        UpdateWindow(target);
        EXPECT_EQ(paint_count, 803 / 7 + 1);
        EXPECT_PICTURE(target.shown(), shown_colors(stored));
    }
}

TEST_F(DisplayLoad, ApplicationMayDeleteTheImage) {
    const temporary_folder folder;
    const std::string name = folder / "row.bmp";
    ASSERT_OK(QM_save_file(noise_image(20, 1, 24), name.c_str(), QM_FORMAT_BMP));

    // The window deletes it after the last row, when no further callback would notice.
    const window target(20, 1);
    const WNDPROC deletes_on_paint = [](HWND handle, UINT message, WPARAM first, LPARAM second) CALLBACK {
        if (message == WM_PAINT) QM_image_delete(loading);
        // The default procedure validates the window, so this paint is not requested again for
        // ever.
        return DefWindowProcA(handle, message, first, second);
    };
    SetWindowLongPtrA(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(deletes_on_paint));
    const QM_load_display_callback deletes = [](void*, HQUIL made) QM_CALL { QM_image_delete(made); };
    // The image goes away at two different moments: inside the creation callback, or later while
    // its row is painted. Either way the loader must report an error and hand out no handle.
    for (const QM_load_display_callback on_created : {deletes, &note_loading}) {
        image loaded;
        EXPECT_ERROR(QM_load_file_display(name.c_str(), 0, target, 1, on_created, &loading, loaded.out()),
                     QM_ERR_HEADER_INVALID);
        EXPECT_EQ(HQUIL{loaded}, nullptr);
    }
}

TEST_F(DisplayLoad, DeviceBitmapGivesItsPixelsBack) {
    for (const form kind : every_form) {
        const image source = noise_image(13, 9, kind);
        // Only images stored as runs ask for a monochrome bitmap, hence the 1 bit expected for
        // them and 24 bits for the others.
        QM_display_option_set(source, QM_DISPLAY_OPTION_MONOCHROME_DDB, kind.storage == QM_STORAGE_RUNS, 0);
        HBITMAP bitmap = nullptr;
        HPALETTE palette = nullptr;
        ASSERT_OK(QM_dspl_DDB_create(source, 0, nullptr, 13, 9, 0, &bitmap, &palette));
        image imported;
        ASSERT_OK(QM_dspl_DDB_import(nullptr, bitmap, palette, imported.out()));
        EXPECT_EQ(imported.bits(), kind.storage == QM_STORAGE_RUNS ? 1 : 24);
        // The import holds displayed colours, not the stored values, so both sides go through the
        // display model.
        EXPECT_PICTURE(shown_colors(imported), shown_colors(source)) << kind;
        // Bitmap and palette belong to the caller. Where no palette was made, DeleteObject merely
        // fails on the null handle.
        DeleteObject(bitmap);
        DeleteObject(palette);
    }
}

TEST_F(DisplayLoad, ImportGoesOnAfterEarlierErrors) {
    // Without initial bits the contents are undefined, so the test checks that an image was made
    // but not its pixels.
    const HBITMAP bitmap = CreateBitmap(5, 3, 1, 32, nullptr);
    image imported;
    QM_dspl_grp_reset(nullptr, 0);
    EXPECT_EQ(QM_dspl_DDB_import(nullptr, bitmap, nullptr, imported.out()), 1);
    EXPECT_TRUE(QM_image_is_valid(imported));
    DeleteObject(bitmap);
}

TEST_F(DisplayLoad, FailedImportIsReported) {
    const HBITMAP bitmap = CreateBitmap(64, 64, 1, 32, nullptr);
    // Starts as something other than null, so that the check further down proves that the failing
    // call cleared it.
    HQUIL imported = reinterpret_cast<HQUIL>(1);
    {
        // Lives in its own block, so that memory is available again for the next failure.
        const counting_allocator refusing(1);
        EXPECT_DISPLAY_ERROR(QM_dspl_DDB_import(nullptr, bitmap, nullptr, &imported), QM_ERR_NO_MEMORY);
    }
    EXPECT_EQ(imported, nullptr);
    {
        // The device must exist before the handles run out. Destruction in reverse order then
        // frees the handles first.
        const canvas device(1, 1);
        const all_gdi_handles exhausted;
        EXPECT_DISPLAY_ERROR(QM_dspl_DDB_import(device, bitmap, nullptr, &imported), QM_ERR_DDB_DATA);
    }
    DeleteObject(bitmap);
    // The handle is stale after DeleteObject, so not even the size of the bitmap can be read.
    EXPECT_DISPLAY_ERROR(QM_dspl_DDB_import(nullptr, bitmap, nullptr, &imported), QM_ERR_DDB_DIMENSIONS);
}

}  // namespace
}  // namespace qm::test
