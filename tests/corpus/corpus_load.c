/* Loads one page of a file and writes it as a 24-bit portable pixmap, so that the library's reading of outside files
 * can be compared with other programs': corpus_load INPUT PAGE OUTPUT.ppm
 *
 * A page of several tiles is loaded with all of them stitched together, since one load gives one tile.
 *
 * Exit status: 0 loaded and written; 2 refused by the library, whose errors go to the standard error; 3 loaded but not
 * comparable (CMYK, or a conversion refused); 4 bad arguments or output. */
#include <quillmark/quillmark.h>
#include <stdio.h>
#include <stdlib.h>

enum { LOADED = 0, REFUSED = 2, NOT_COMPARABLE = 3, BAD_USE = 4 };

static void report_errors(const char* what) {
    for (int32_t i = 0; i < QM_err_count_get(); ++i) {
        char file[128] = "", info[256] = "";
        int32_t line, code, level, first, second;
        QM_err_record_get(i, file, sizeof file, &line, &code, &level, &first, &second, info, sizeof info);
        fprintf(stderr, "%s: %s %d: %s (%d, %d) [%s:%d]\n", what, level == QM_LEVEL_ERROR ? "error" : "warning",
                (int)code, info, (int)first, (int)second, file, (int)line);
    }
}

/* Brings any depth but CMYK to 24 bits. */
static int to_24_bits(HQUIL image) {
    int32_t width, height, bits;
    QM_image_dimensions_get(image, &width, &height, &bits);
    if (bits == 32) return 0;
    if (bits == 16 && QM_IP_convert_to_gray(image) != 0) return 0;
    QM_image_dimensions_get(image, &width, &height, &bits);
    return bits == 24 || QM_IP_color_promote(image, QM_PROMOTE_TO_24) == 0;
}

static int write_pixmap(HQUIL image, const char* name) {
    int32_t width, height, bits;
    QM_image_dimensions_get(image, &width, &height, &bits);
    FILE* output = fopen(name, "wb");
    uint8_t* row = malloc((size_t)width * 3 + 4);
    int written = output && row && fprintf(output, "P6\n%d %d\n255\n", (int)width, (int)height) > 0;
    for (int32_t y = 0; written && y < height; ++y) {
        written = QM_DIB_raster_get(image, y, row, QM_PIXELS_PACKED) == 0;
        for (int32_t x = 0; written && x < width; ++x) {
            const uint8_t blue = row[3 * x];
            row[3 * x] = row[3 * x + 2];
            row[3 * x + 2] = blue;
        }
        written = written && fwrite(row, 3, (size_t)width, output) == (size_t)width;
    }
    free(row);
    if (output && fclose(output) != 0) written = 0;
    return written;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: corpus_load INPUT PAGE OUTPUT.ppm\n");
        return BAD_USE;
    }
    HQUIL image = 0;
    int32_t across = 0, down = 0;
    QM_tile_count_get(argv[1], atoi(argv[2]), &across, &down);
    const int32_t errors = across * down > 1 ? QM_load_tiles_stitch(argv[1], atoi(argv[2]), 0, &image)
                                             : QM_fltr_load_file(argv[1], atoi(argv[2]), &image);
    if (errors != 0) {
        report_errors(argv[1]);
        return REFUSED;
    }
    report_errors(argv[1]);
    int32_t width, height, bits;
    QM_image_dimensions_get(image, &width, &height, &bits);
    printf("%d %d %d\n", (int)width, (int)height, (int)bits);
    int status = LOADED;
    if (!to_24_bits(image)) {
        report_errors(argv[1]);
        status = NOT_COMPARABLE;
    } else if (!write_pixmap(image, argv[3])) {
        status = BAD_USE;
    }
    QM_image_delete(image);
    return status;
}
