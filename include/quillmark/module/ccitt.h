/* For add-on modules: the fax encoders (ITU-T T.4 and T.6). */
#ifndef QUILLMARK_MODULE_CCITT_H
#define QUILLMARK_MODULE_CCITT_H

#include "quillmark/module/io.h"

/* A coding with the marks around its rows. EOL is the end-of-line code, and RTC the six EOLs that end a page. */
enum {
    QM_CCITT_1D_PLAIN = 2,    /* one-dimensional; no EOLs, but each row starts a byte */
    QM_CCITT_1D = 3,          /* an EOL after each row */
    QM_CCITT_1D_ALIGNED = 4,  /* each of these EOLs ends a byte */
    QM_CCITT_2D = 10,         /* two-dimensional; an EOL and a tag bit before each row */
    QM_CCITT_2D_ALIGNED = 11, /* each of these EOLs ends a byte */
    QM_CCITT_G4 = 12,         /* T.6, ended by an EOFB */

    /* A whole IOCA image segment, with its numbers in the descriptor's byte order. */
    QM_CCITT_IOCA_1D = 100,
    QM_CCITT_IOCA_G4 = 101,
    QM_CCITT_IOCA_MMR = 102,

    /* The same, cut into the Image Picture Data fields of MO:DCA. */
    QM_CCITT_MODCA_1D = 110,
    QM_CCITT_MODCA_G4 = 111,
    QM_CCITT_MODCA_MMR = 112
};

/* Both encoders fetch `rows` rows from `first_row` on through the descriptor's save callbacks, write the coded bytes to
 * its stream and return the error count. `header` describes the whole image. `fill_order` is a QM_FILL_. With
 * `white_is_one` 0, the 0-bits of the rows are coded as white. Nothing is left allocated under `tag`.
 *
 * When a fetch fails, the rows so far and the end marks are still written; if it has pushed no error,
 * QM_ERR_INTERRUPTED is pushed.
 *
 * Errors: QM_ERR_OUT_OF_LIMITS (another variant; an IOCA image of more than 65,535 pixels a side),
 * QM_ERR_BIT_COUNT_UNSUPPORTED (not 1 bit), QM_ERR_PIXELS_WRITE, QM_ERR_HEADER_WRITE. */

/* For the QM_CCITT_..._1D variants. `eol_at_start` puts an EOL before the first row, `no_last_eol` leaves out the one
 * after the last row of QM_CCITT_1D_ALIGNED, and `end_marks` adds the RTC where there are EOLs. */
QM_API int32_t QM_CALL WriteG3_1D(QM_IO_descriptor* io, uint32_t tag, const QM_DIB_header* header, int32_t fill_order,
                                  int32_t variant, int32_t white_is_one, int32_t rows, int32_t first_row,
                                  int32_t eol_at_start, int32_t no_last_eol, int32_t end_marks);

/* For the QM_CCITT_..._G4 variants. */
QM_API int32_t QM_CALL WriteG4(QM_IO_descriptor* io, uint32_t tag, const QM_DIB_header* header, int32_t fill_order,
                               int32_t variant, int32_t white_is_one, int32_t rows, int32_t first_row);

#endif
