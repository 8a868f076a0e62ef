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
 * exit code 1.  No error is returned to the caller unless the statement
 * was trapped with io_trap (below).  The other exceptions: io_open with
 * a unit number out of range returns 6314, and a statement that fails
 * after rt_terminate has run writes its report and returns its error
 * number, leaving the exit code as it was.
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

/* Trapping the conditions of one statement.  io_trap applies to the
 * next statement begun (io_open, io_begin_read, io_begin_write,
 * io_close, io_rewind, io_backspace, io_endfile) and to it alone.
 * `conditions` combines io_trap_error (an error branch) and io_trap_end
 * (an end-of-file branch); both together are a status variable.
 *
 * In a trapped statement a covered condition writes no report and does
 * not end the process: the statement is abandoned, its remaining item
 * calls transfer nothing, and every later call of the statement returns
 * its status.  The status is 0 while nothing has failed, the F number
 * of an error (6103, 6422, ...), or io_status_end for the end of the
 * data in a READ (covered by io_trap_end; io_trap_error alone does not
 * cover it).  A condition that is not covered is reported and ends the
 * process as without io_trap.  Floating-point traps and math errors
 * (M numbers) belong to no statement and are never trapped.
 *
 * After a trapped condition the connection stays usable: the end of
 * the data sets the unit's end-of-file flag, so that the next READ
 * fails with 6405 until io_rewind or io_backspace; after a bad value
 * the variables stored before it keep their values and the rest of the
 * record is passed over; a failed write counts the bytes handed to the
 * system as handled and drops the statement's later records; a failed
 * io_open connects nothing.  io_trap returns 0. */
enum {
    io_trap_error = 1,  /* errors return their F number */
    io_trap_end = 2,    /* the end of the data returns io_status_end */
    io_status_end = -1  /* the status of the end of the data */
};
int4 io_trap(int4 conditions);

/* Connect statement: connect `unit` to the file named by the `name_len`
 * characters at `name` (not zero-terminated).  Returns its status. */
int4 io_open(int4 unit, const char *name, int4 name_len);

/* Close statement: writes what the unit still holds, ends an open
 * device line, closes the file and frees the unit number.  io_delete
 * removes the file instead of writing to it: only an ordinary file, and
 * only while its name still names the file the unit has open.  Any other
 * disposition keeps the file.  An unconnected unit and the console are
 * left alone (status 0). */
enum {
    io_keep = 0,   /* the file stays */
    io_delete = 1  /* the file is removed */
};
int4 io_close(int4 unit, int4 disposition);

/* File positioning.  On the console, on other devices and on a unit that
 * nothing has connected these do nothing.
 * io_rewind: writes pending output, goes to the start of the file,
 *   clears the end-of-file flag; the next output statement cuts the file
 *   at 0.
 * io_backspace: goes to the start of the record before the current
 *   position (after a READ, the last record that READ finished; after
 *   output, the last record written) and clears the end-of-file flag.
 *   After the end of the data it steps back over the end only: a READ
 *   meets the end again, and output appends after the last record.
 * io_endfile: cuts the file at the current position and sets the
 *   end-of-file flag.
 * The next output statement after any of them cuts the file where the
 * unit stands.  Each returns its status.  For io_close and these, either
 * console designator names the console, and a unit out of range is
 * error 6314 as for the begin calls. */
int4 io_rewind(int4 unit);
int4 io_backspace(int4 unit);
int4 io_endfile(int4 unit);

/* Output statement: begin, one call per item in list order, end.  Text
 * items are copied at the call; a negative length is an empty text.
 * Every call returns the statement's status. */
int4 io_begin_write(int4 unit);
int4 io_put_text(const char *text, int4 len);
int4 io_put_int4(int4 value);
int4 io_put_real4(real4 value);
int4 io_end_write(void);

/* Input statement: begin, one call per item, end.  Each item's value
 * is stored before the call returns; a null value, or an item after a
 * slash, leaves the variable unchanged, and a value that fails leaves
 * it unchanged too.  Every call returns the statement's status.
 * io_get_int4: an optional sign and decimal digits, or the radix form
 *   [base]#digits (base 2 to 36, 16 when omitted), as "-12" or "16#FF";
 *   a radix value of 2^31 or more stands for a negative int4.  Repeat
 *   counts and null values as for real items.  Errors: 6101 not an
 *   integer ("1.5", "+"), 6100 beyond the int4 range, 6302 a second
 *   "#", 6303 a base outside 2 to 36, 6504 a quoted or parenthesised
 *   value.
 * io_get_text: a value delimited by apostrophes or quotation marks (a
 *   doubled delimiter stands for one; it may continue over records, a
 *   record end adding nothing and the first character of the next record,
 *   its carriage-control column, being passed over), or undelimited up to
 *   the next blank, comma, slash or record end; stored left-justified in
 *   the `length` characters at `variable`, padded with blanks or cut (an
 *   undelimited value keeps at most its first 519 characters).  A value in
 *   parentheses fails with 6504, as a text does for a number. */
int4 io_begin_read(int4 unit);
int4 io_get_real4(real4 *variable);
int4 io_get_int4(int4 *variable);
int4 io_get_text(char *variable, int4 length);
int4 io_end_read(void);

/* Double-precision and logical items, in list-directed and formatted
 * statements alike.
 * io_put_real8: list-directed, a field of 24 columns: 16 significant
 *   digits, in fixed form with 15 fraction digits for magnitudes that round
 *   to [1, 10^7), else as 1.000000000000000E+000 (at least three exponent
 *   digits).  The exact value is rounded to 17 digits first, then shown by
 *   the 17th alone; halves round away from zero.
 * io_put_logical: 0 is false, anything else true; list-directed "T" or
 *   "F", a field of 1 column that counts as a number for the blank
 *   between numbers.
 * io_get_real8: the syntax of a real4 value, correctly rounded to binary64;
 *   6102 beyond its range.
 * io_get_logical: an optional ".", then T or F in either case, then any
 *   characters up to the separator (".TRUE.", "t"); stores 1 or 0; 6908
 *   for anything else. */
int4 io_put_real8(double value);
int4 io_put_logical(int4 value);
int4 io_get_real8(double *variable);
int4 io_get_logical(int4 *variable);

/* Formatted statements: the records are laid out, or taken apart, by a
 * format, the parenthesised list of edit descriptors of `format_len`
 * characters at `format` (not zero-terminated), as "(1X, 'E=', F10.4, I6)".
 * The item calls and the end call are those of list-directed statements
 * (io_put_text, io_put_int4, io_put_real4, io_put_real8, io_put_logical,
 * io_end_write; io_get_real4, io_get_int4, io_get_text, io_get_real8,
 * io_get_logical, io_end_read), and so are units, traps and statuses.
 * Each item is edited by the next data edit descriptor as its call comes.
 *
 * Edit descriptors: Iw[.m] Bw[.m] Ow[.m] Zw[.m] Fw.d Ew.d[Ee] ESw.d[Ee]
 * ENw.d[Ee] Dw.d Gw.d[Ee] Lw A Aw (each with an optional repeat count),
 * nX Tn TLn TRn r/ : kP S SP SS BN BZ $ 'text' "text" nHtext, and groups
 * r( ... ).  Commas may be left out where the next item starts
 * unambiguously.  When the format's end is reached with items left, the
 * record ends and format control goes back to the last group at the
 * outermost level (or to the start).  Output: a record is exactly the
 * characters placed (no leading blank); a file record is followed by CR
 * LF, a console or device record's first character is its line control;
 * "$" keeps the last record's line open (a prompt).  Input: each
 * statement begins with a new record; positions past a record's end read
 * as blanks.
 *
 * Errors: 6901 not a valid format (at the begin call, the message names
 * the column), 6902 an item that does not fit its descriptor, 6903 no data
 * edit descriptor for an item, 6904 a scale factor that E or D cannot
 * show, 6905 a character string in an input format, 6906 a record longer
 * than 2147483647 characters, 6908 not a logical value, 6909 an internal
 * file too small for the records written.  Each is trapped by
 * io_trap_error. */
int4 io_begin_write_formatted(int4 unit, const char *format, int4 format_len);
int4 io_begin_read_formatted(int4 unit, const char *format, int4 format_len);

/* Internal files: a statement on `record_count` records of `record_len`
 * characters that lie one after another at `records`.  A null `format`
 * makes it list-directed.  Output stores each record in the next one,
 * padded with blanks, and leaves the records it does not reach as they
 * are; a record longer than record_len, or more records than there are, is
 * 6909.  Input reads the records as a file's; past the last, the end of the
 * data (6501, io_status_end when trapped).  Reports name the unit
 * "internal". */
int4 io_begin_write_internal(char *records, int4 record_len, int4 record_count,
                             const char *format, int4 format_len);
int4 io_begin_read_internal(const char *records, int4 record_len, int4 record_count,
                            const char *format, int4 format_len);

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
