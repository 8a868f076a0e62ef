/*
 * unitio: list-directed text input/output on numbered units.
 *
 * This header is the whole public surface of the library.  A program
 * written against it consists of one procedure, `unitio_main`, that
 * issues statements through the entry points below; the library
 * supplies `main`, which prepares the process (rt_startup), calls
 * `unitio_main`, and passes its result to exit, where rt_terminate
 * closes every unit.
 *
 * Every entry point either succeeds and returns 0, or writes a
 * run-time error report to standard error and ends the process with
 * exit code 1.  No error is ever returned to the caller (the one
 * exception: io_open with a unit number out of range returns 6314).
 */
#ifndef UNITIO_UNITIO_H
#define UNITIO_UNITIO_H

#include <stdint.h>

/* The version of the library (major.minor.patch).  A change of the major
 * version breaks programs built against an earlier one. */
#define UNITIO_VERSION_MAJOR 1
#define UNITIO_VERSION_MINOR 0
#define UNITIO_VERSION_PATCH 0

#ifdef __cplusplus
extern "C" {
#endif

/* The library is built with hidden visibility: the declarations below
 * are the names it exports, from a shared library too.  UNITIO_API marks
 * their definitions as well (a C-linkage function defined inside a
 * namespace would otherwise take the namespace's visibility). */
#if defined(__GNUC__)
#define UNITIO_API __attribute__((visibility("default")))
#pragma GCC visibility push(default)
#else
#define UNITIO_API
#endif

typedef int32_t int4;   /* 32-bit two's-complement integer */
typedef float real4;    /* IEEE 754 binary32 */

/* The asterisk unit: the console, as named by each kind of statement. */
enum {
    io_unit_star_out = -34000, /* unit of an output statement */
    io_unit_star_in = -33000   /* unit of an input statement */
};

/* The program's main procedure, defined by the program.  Its result
 * becomes the exit code of a normal end. */
int4 unitio_main(void);

/* Connect statement: connect `unit` to the file named by the `name_len`
 * characters at `name` (not zero-terminated). */
int4 io_open(int4 unit, const char *name, int4 name_len);

/* Output statement: begin, one call per item in list order, end.  Text
 * items are copied at the call; a negative length is an empty text. */
int4 io_begin_write(int4 unit);
int4 io_put_text(const char *text, int4 len);
int4 io_put_int4(int4 value);
int4 io_put_real4(real4 value);
int4 io_end_write(void);

/* Input statement: begin, one call per item, end.  Each item's value
 * is stored before the call returns. */
int4 io_begin_read(int4 unit);
int4 io_get_real4(real4 *variable);
int4 io_end_read(void);

/* Intrinsic functions.  Arguments and results are binary64 so that an
 * expression's intermediate results keep their precision; assigning a
 * result to a real4 variable rounds it once. */
double math_sqrt(double x);
double math_sin(double x);
double math_cos(double x);
double math_pow(double x, double y);
int4 math_trunc_int4(double v);

/* Process frame.  The library's own `main` calls these; a program that
 * brings its own `main` calls unitio_set_command_line and rt_startup
 * first, and ends with exit(). */
void unitio_set_command_line(int argc, char **argv);
void rt_startup(void);
void rt_terminate(void);

#if defined(__GNUC__)
#pragma GCC visibility pop
#endif

#ifdef __cplusplus
}
#endif

#endif
