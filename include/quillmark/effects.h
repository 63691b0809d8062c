/* Special effects, and the scrambling of an area.
 *
 * Every QM_FX_ function is region-aware (see region.h). Emboss, stitch, noise, spotlight and texture then work on the
 * mask's rectangle as if it were the whole image, black outside the mask; the others see the real image.
 *
 * Unless its description says otherwise, an effect takes 8-bit grey and 24-bit images. Errors: QM_ERR_NOT_GRAY (other
 * 8-bit images), QM_ERR_BIT_COUNT_UNSUPPORTED (1, 4 and 16 bits), QM_ERR_BIT_COUNT (32 bits). A stop by the progress
 * callback (QM_ERR_INTERRUPTED) keeps the rows already done; a refused argument changes nothing. */
#ifndef QUILLMARK_EFFECTS_H
#define QUILLMARK_EFFECTS_H

#include "quillmark/types.h"

/* Eight directions, an eighth of a turn apart, named for where motion takes its pixels from. Any other gives
 * QM_ERR_OUT_OF_LIMITS. */
enum {
    QM_DIRECTION_FROM_BELOW = 1,
    QM_DIRECTION_FROM_LOWER_LEFT = 2,
    QM_DIRECTION_FROM_LEFT = 3,
    QM_DIRECTION_FROM_UPPER_LEFT = 4,
    QM_DIRECTION_FROM_ABOVE = 5,
    QM_DIRECTION_FROM_UPPER_RIGHT = 6,
    QM_DIRECTION_FROM_RIGHT = 7,
    QM_DIRECTION_FROM_LOWER_RIGHT = 8
};

/* A relief: 127 plus `factor` times the difference of two neighbours along the direction. */
QM_API int32_t QM_CALL QM_FX_emboss(HQUIL image, const QM_rect* area, double factor, int32_t direction);

/* A relief of the image's edges. */
QM_API int32_t QM_CALL QM_FX_stitch(HQUIL image, const QM_rect* area, int32_t direction, double factor);

enum { QM_BLUR_LIGHT = 1, QM_BLUR_STRONG = 2 };

/* Smooths. Any other level does nothing. */
QM_API int32_t QM_CALL QM_FX_blur(HQUIL image, const QM_rect* area, int32_t level);

/* Replaces each pixel by the mean of `length` / 2 neighbours in a line. The length is 2 to 15, or 3 to 22 on a
 * diagonal; else QM_ERR_MOTION_EXTENT. */
QM_API int32_t QM_CALL QM_FX_motion(HQUIL image, const QM_rect* area, int32_t length, int32_t direction);

/* Leaves so many levels, at least 2. At 24 bits `channels` is a sum of QM_CHANNEL_RED, _GREEN and _BLUE. */
QM_API int32_t QM_CALL QM_FX_posterize(HQUIL image, const QM_rect* area, int32_t levels, int32_t channels);

/* The colour of a cell; any other mode gives black. */
enum { QM_CELL_MEAN = 0, QM_CELL_MINIMUM = 1, QM_CELL_MAXIMUM = 2, QM_CELL_CENTER = 3 };

/* Its shape; any other does nothing. */
enum { QM_CELL_SQUARE = 0, QM_CELL_DISC = 1 };

/* Paints each cell in one colour. A disc has the given radius, and lies on `background` (a pixel value) or, for null,
 * on the old pixels. Errors: QM_ERR_OUT_OF_LIMITS for a cell size below 1; 32 bits give QM_ERR_BIT_COUNT_UNSUPPORTED.
 */
QM_API int32_t QM_CALL QM_FX_pixelate(HQUIL image, const QM_rect* area, int32_t cell_width, int32_t cell_height,
                                      int32_t color_mode, int32_t shape, int32_t radius, const QM_color* background);

/* Darkens what lies beyond `radius`, by a share of `darkening` (0 to 255) that grows to all of it over `fade_width`
 * pixels. A width below 1 does nothing. */
QM_API int32_t QM_CALL QM_FX_spotlight(HQUIL image, const QM_rect* area, int32_t center_x, int32_t center_y,
                                       int32_t radius, int32_t fade_width, int32_t darkening);

/* The next two add the values of an 8- or 24-bit image, less 127, to a 24-bit image. Other pairs give
 * QM_ERR_INCOMPATIBLE; a bad second handle gives QM_ERR_HANDLE or QM_ERR_HEADER_INVALID. */

/* The texture is repeated from the image's top left corner; an empty one gives QM_ERR_DIMENSIONS. Progress counts
 * tiles. */
QM_API int32_t QM_CALL QM_FX_texture(HQUIL image, const QM_rect* area, HQUIL texture);

/* The watermark has the image's size, and its top left corner goes to that of the rectangle. */
QM_API int32_t QM_CALL QM_FX_watermark(HQUIL image, const QM_rect* area, HQUIL watermark);

/* Replaces the pixels whose hue lies within `range` degrees of `hue`, and whose intensity is at least `threshold`, by
 * those of `second`. `smoothing` softens the ends of the range, in 255ths of a turn. Other pixels that reach the
 * threshold lose a level or two. Both images must be 24-bit and of one size (QM_ERR_INCOMPATIBLE), and both handles
 * valid. */
QM_API int32_t QM_CALL QM_FX_chroma_key(HQUIL image, const QM_rect* area, HQUIL second, double hue, double range,
                                        int32_t smoothing, int32_t threshold);

/* Any other kind does nothing. */
enum {
    QM_NOISE_UNIFORM = 0, /* adds -amplitude to amplitude */
    QM_NOISE_BELL = 1     /* adds up to amplitude, the more often the smaller the spread; a spread of 0 does nothing */
};

/* Not the order of the QM_CHANNEL_ codes. */
enum { QM_NOISE_BLUE = 1, QM_NOISE_GREEN = 2, QM_NOISE_RED = 4 };

/* Adds noise to one value in `density`, at 24 bits in the chosen channels only. Also takes 1-bit images, whose chosen
 * pixels become random bits. */
QM_API int32_t QM_CALL QM_FX_noise(HQUIL image, const QM_rect* area, int32_t kind, double amplitude, int32_t density,
                                   double spread, int32_t channels);

/* Any other mode leaves the cells as they are. */
enum {
    QM_TWIST_RISING_DIAGONAL = 1, /* mirrored in the diagonal from the bottom left corner */
    QM_TWIST_LEFT_RIGHT = 2,
    QM_TWIST_FALLING_DIAGONAL = 3, /* mirrored in the diagonal from the top left corner */
    QM_TWIST_RANDOM = 4            /* one of these or none, cell by cell */
};

/* Mirrors each whole square cell of the rectangle. Takes every depth but 16 bits.
 * Errors: QM_ERR_OUT_OF_LIMITS for a size below 1; QM_ERR_CLIP_RECTANGLE when no cell fits. */
QM_API int32_t QM_CALL QM_FX_twist(HQUIL image, const QM_rect* area, int32_t mode, int32_t size);

enum { QM_DIFFUSE_MAX_AMOUNT = 16 };

/* Shuffles the pixels within overlapping squares of `amount` pixels a side.
 * Errors: QM_ERR_OUT_OF_LIMITS for an amount outside 0 to QM_DIFFUSE_MAX_AMOUNT, or when no square fits. */
QM_API int32_t QM_CALL QM_FX_diffuse(HQUIL image, const QM_rect* area, int32_t amount);

enum { QM_ENCRYPT_SHUFFLE = 0 };

/* Scramble a rectangle under a password, and restore it given the same rectangle and password.
 *
 * THIS IS NOT SECURITY. It keeps a passer-by from reading the area and nothing more: a flat area gives the password
 * away. Use a real cipher on the file for anything that must stay secret.
 *
 * The region is not used. Any error, and a stop by the progress callback, leaves the pixels as they were.
 * Errors: QM_ERR_BIT_COUNT_UNSUPPORTED (16 and 32 bits); QM_ERR_PASSWORD_LENGTH (empty); QM_ERR_ENCRYPTION_MODE for a
 * method other than QM_ENCRYPT_SHUFFLE. */
QM_API int32_t QM_CALL QM_IP_encrypt(HQUIL image, const QM_rect* area, int32_t method, const char* password);
QM_API int32_t QM_CALL QM_IP_decrypt(HQUIL image, const QM_rect* area, int32_t method, const char* password);

#endif
