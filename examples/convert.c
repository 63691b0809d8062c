/* Converts a picture to the format that the output's extension names: convert INPUT OUTPUT [COMPRESSION] */
#include <quillmark/quillmark.h>
#include <stdio.h>
#include <stdlib.h>

/* Prints the errors and warnings of the last call, and passes its result on. */
static int32_t reported(int32_t result, const char* name) {
    for (int32_t i = 0; i < QM_err_count_get(); ++i) {
        char file[128] = "", info[256] = "";
        int32_t line, code, level, first, second;
        QM_err_record_get(i, file, sizeof file, &line, &code, &level, &first, &second, info, sizeof info);
        fprintf(stderr, "%s: %s %d: %s (%d, %d) [%s:%d]\n", name, level == QM_LEVEL_ERROR ? "error" : "warning",
                (int)code, info, (int)first, (int)second, file, (int)line);
    }
    return result;
}

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        fprintf(stderr, "usage: convert INPUT OUTPUT [COMPRESSION]\nA compression is a number of formats.h.\n");
        return EXIT_FAILURE;
    }
    const char* input = argv[1];
    const char* output = argv[2];
    const uint32_t format = QM_SAVE_FORMAT(QM_FORMAT_UNKNOWN, argc == 4 ? atoi(argv[3]) : QM_COMPRESSION_NONE);

    HQUIL image;
    if (reported(QM_load_file(input, &image), input) != 0) return EXIT_FAILURE;

    /* QM_save_file would add a page to an existing TIFF file. */
    const int32_t page = 0, overwrite = 1;
    const int32_t errors = reported(QM_fltr_save_file(image, output, format, page, overwrite), output);
    if (errors == 0) {
        int32_t width, height, bits;
        QM_image_dimensions_get(image, &width, &height, &bits);
        printf("%s: %d x %d pixels of %d bits\n", output, (int)width, (int)height, (int)bits);
    }
    QM_image_delete(image);
    return errors == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
