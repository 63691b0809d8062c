/* Builds a Group 4 TIFF document of three pages or more and edits it in place: pages OUTPUT PICTURE...
 * The pictures have one bit per pixel. */
#include <quillmark/quillmark.h>
#include <stdio.h>
#include <stdlib.h>

/* Prints the errors and warnings of the last call, and tells whether it succeeded. The multi-page functions return 0
 * or an error code, the others their count of errors. */
static int succeeded(int32_t result, const char* step) {
    for (int32_t i = 0; i < QM_err_count_get(); ++i) {
        char file[128] = "", info[256] = "";
        int32_t line, code, level, first, second;
        QM_err_record_get(i, file, sizeof file, &line, &code, &level, &first, &second, info, sizeof info);
        fprintf(stderr, "%s: %s %d: %s (%d, %d) [%s:%d]\n", step, level == QM_LEVEL_ERROR ? "error" : "warning",
                (int)code, info, (int)first, (int)second, file, (int)line);
    }
    return result == 0;
}

/* Lists the document's pages as the file has them now. */
static void list_pages(HQUIL_MPI pages, const char* after) {
    int32_t count = 0;
    QM_mpf_page_count_get(pages, &count);
    printf("after %s: %d pages\n", after, (int)count);
    for (int32_t page = 0; page < count; ++page) {
        int32_t compression = 0;
        QM_DIB_header header;
        if (!succeeded(QM_mpf_page_info_get(pages, page, &compression, &header), "page information")) continue;
        printf("  page %d: %d x %d, compression %d\n", (int)page, (int)header.width, (int)header.height,
               (int)compression);
    }
}

/* Puts a picture of one bit per pixel into a slot. */
static int load_page(HQUIL_MPI pages, int32_t slot, const char* name) {
    HQUIL image;
    if (!succeeded(QM_load_file(name, &image), name)) return 0;
    int32_t width, height, bits;
    QM_image_dimensions_get(image, &width, &height, &bits);
    if (bits != 1) {
        fprintf(stderr, "%s: %d bits per pixel, where a fax page has 1\n", name, (int)bits);
        QM_image_delete(image);
        return 0;
    }
    return succeeded(QM_mpi_page_set(pages, slot, image), name);
}

/* Moves the image of one slot into another, deleting the one that was there. */
static void move_image(HQUIL_MPI pages, int32_t from, int32_t to) {
    HQUIL moved, displaced;
    QM_mpi_page_get(pages, from, &moved);
    QM_mpi_page_get(pages, to, &displaced);
    QM_mpi_page_set(pages, from, NULL);
    QM_mpi_page_set(pages, to, moved);
    QM_image_delete(displaced);
}

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: pages OUTPUT PICTURE PICTURE PICTURE...\n");
        return EXIT_FAILURE;
    }
    const char* output = argv[1];
    const int32_t count = argc - 2;
    remove(output); /* a save adds pages to a document that is there */

    HQUIL_MPI pages;
    if (!succeeded(QM_mpi_create(&pages, count), "create")) return EXIT_FAILURE;
    int ok = 1;
    for (int32_t slot = 0; ok && slot < count; ++slot) ok = load_page(pages, slot, argv[slot + 2]);

    const int32_t insert = 0, replace = 1;
    ok = ok && succeeded(QM_mpi_file_open(output, pages, QM_FORMAT_TIFF, QM_MPI_READ_WRITE), "attach");
    ok = ok && succeeded(QM_mpf_page_save(pages, 0, count, QM_COMPRESSION_G4, insert), "save");
    if (ok) list_pages(pages, "saving every slot");

    /* The last page moves to the front, the second page goes, and the second picture takes the place of the
     * last page. Each edit rewrites only the links between the pages. */
    ok = ok && succeeded(QM_mpf_page_swap(pages, 0, count - 1), "swap");
    if (ok) list_pages(pages, "swapping the first and the last page");
    ok = ok && succeeded(QM_mpf_page_delete(pages, 1, 1), "delete");
    if (ok) list_pages(pages, "deleting the second page");
    if (ok) move_image(pages, 1, count - 2);
    ok = ok && succeeded(QM_mpf_page_save(pages, count - 2, 1, QM_COMPRESSION_G4, replace), "replace");
    if (ok) list_pages(pages, "replacing the last page by the second picture");

    QM_mpi_delete(pages);
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
