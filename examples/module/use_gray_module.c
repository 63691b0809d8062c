/* Loads the grey module, saves a picture in its format, and loads the file back: use_gray_module MODULE_FILE */
#include <quillmark/quillmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Builds a small grey ramp, writes it to a memory buffer in the format that the loaded module
   adds, then detects, loads and compares it. The module is loaded before GRAY_FORMAT is first used
   and unloaded after the images are deleted. Results are chained through ok, so after a failure
   the later checks are skipped but the cleanup at the end still runs. */
enum { GRAY_FORMAT = 1000, WIDTH = 5, HEIGHT = 3 };

static int check(int holds, const char* what) {
    if (!holds) fprintf(stderr, "use_gray_module: %s\n", what);
    return holds;
}

/* Returns NULL if the image cannot be created; otherwise the caller must delete it. */
static HQUIL make_picture(void) {
    HQUIL image = NULL;
    QM_palette_entry palette[QM_PALETTE_MAX_ENTRIES];
    if (QM_image_create_DIB(WIDTH, HEIGHT, 8, NULL, &image) != 0) return NULL;
    /* Entry i is grey level i, so a pixel's index is also its brightness. */
    for (int i = 0; i < QM_PALETTE_MAX_ENTRIES; ++i) {
        palette[i].blue = palette[i].green = palette[i].red = (uint8_t)i;
        palette[i].reserved = 0;
    }
    QM_palette_set(image, palette);
    for (uint32_t y = 0; y < HEIGHT; ++y) {
        for (uint32_t x = 0; x < WIDTH; ++x) {
            /* No two pixels are equal, so a swapped row or column shows; the largest, 4 * 50 + 2 =
               202, fits a byte. */
            const uint8_t level = (uint8_t)(x * 50 + y);
            QM_DIB_pixel_set(image, x, y, &level);
        }
    }
    return image;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: use_gray_module MODULE_FILE\n");
        return EXIT_FAILURE;
    }
    if (!check(QM_ext_load(argv[1], "", "") == 0, "the module did not load")) return EXIT_FAILURE;

    HQUIL picture = make_picture();
    if (!check(picture != NULL, "no picture")) return EXIT_FAILURE;
    uint8_t file[64];
    uint32_t size = 0;
    /* The expected file is 12 + 15 = 27 bytes, so rows of 5 carry no padding; x = 3, y = 2 lies at
       offset 25 and holds 152. */
    int ok = check(QM_save_mem(picture, file, 0, sizeof file, 0, 1, GRAY_FORMAT, &size) == 0, "the save failed") &&
             check(size == 12 + WIDTH * HEIGHT && memcmp(file, "GRAY", 4) == 0, "the file is not as expected") &&
             check(file[12 + WIDTH * 2 + 3] == 3 * 50 + 2, "a pixel was saved wrongly");

    int32_t format = 0;
    HQUIL loaded = NULL;
    ok = ok && check(QM_fltr_detect_mem(file, size, &format) == 0 && format == GRAY_FORMAT, "not detected") &&
         check(QM_load_mem(file, size, 1, 1, &loaded) == 0, "the load failed");
    if (ok) {
        int32_t width = 0, height = 0, bits = 0;
        uint8_t level = 0;
        QM_image_dimensions_get(loaded, &width, &height, &bits);
        QM_DIB_pixel_get(loaded, 4, 1, &level);
        ok = check(width == WIDTH && height == HEIGHT && bits == 8 && level == 4 * 50 + 1, "loaded wrongly");
        QM_image_delete(loaded);
    }

    /* The module's own errors reach the caller like the library's. */
    HQUIL colour = NULL;
    QM_image_create_DIB(WIDTH, HEIGHT, 24, NULL, &colour);
    int32_t code = 0;
    /* This save must fail with exactly one error, which is read before another library call. */
    ok = ok && check(QM_save_mem(colour, file, 0, sizeof file, 0, 1, GRAY_FORMAT, &size) == 1, "24 bits were saved") &&
         check(QM_error_get(0, NULL, 0, NULL, &code, NULL, NULL) == 1 && code == QM_ERR_WRITE_BIT_COUNT, "wrong error");
    QM_image_delete(colour);
    QM_image_delete(picture);
    QM_ext_unload(argv[1]);
    if (ok) printf("use_gray_module: saved and loaded a picture through the module\n");
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
