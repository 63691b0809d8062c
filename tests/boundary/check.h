/*
 * Gives the C caller programs a check that prints the place and text of a failed condition, then
 * ends the process with a failure status.
 */
#ifndef CHECK_H
#define CHECK_H

#include <stdio.h>
#include <stdlib.h>

/* The do-while makes the macro a single statement, so it also fits an unbraced if with an else. */
#define CHECK(condition)                                                   \
    do {                                                                   \
        if (!(condition)) {                                                \
            printf("%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
            exit(EXIT_FAILURE);                                            \
        }                                                                  \
    } while (0)

#endif
