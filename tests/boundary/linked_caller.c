/* A C program that reaches the library through its import library. */
#include <quillmark/module.h>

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
    return EXIT_SUCCESS;
}
