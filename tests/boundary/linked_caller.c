/* A C program that reaches the library through its import library. */
#include <quillmark/module.h>
#include <quillmark/page_window.h>

#include "check.h"

int main(void) {
    HQUIL image = NULL;
    int32_t width = 0, height = 0, bits = 0, code = 0;

    CHECK(QM_image_create_DIB(30, 20, 24, NULL, &image) == 0);
    CHECK(QM_image_dimensions_get(image, &width, &height, &bits) == 0);
    CHECK(width == 30 && height == 20 && bits == 24);

    CHECK(QM_image_orientation_set(image, 9) == 1);
    CHECK(QPb_VF_error_check() == 1);
    CHECK(QM_error_get(0, NULL, 0, NULL, &code, NULL, NULL) == 1 && code == QM_ERR_OPTION);
    CHECK(QM_ext_call_function("absent.dll", 0, 0, image) == 2);

    CHECK(QM_image_delete(image) == 0);

#ifdef _WIN32
    {
        /* Exported under its decorated name alone, which the import library must reach. */
        const QM_point point = {1, 1};
        int32_t page = -1;
        CHECK(QM_GUI_page_hit_test(NULL, &point, &page) == 0 && page == 0);
        CHECK(QM_GUI_page_title_set(NULL, 1, "title") == 0);
    }
#endif
    return EXIT_SUCCESS;
}
