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
 * exit code 1.  The library serves one thread.  No error is returned to the caller unless the statement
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

typedef int16_t int2;   /* 16-bit two's-complement integer (INTEGER*2) */
typedef int32_t int4;   /* 32-bit two's-complement integer */
typedef int64_t int8;   /* 64-bit two's-complement integer (INTEGER*8) */
typedef float real4;    /* IEEE 754 binary32 */

/* The asterisk unit: the console, as named by each kind of statement.
 * The begin call of a READ given io_unit_star_out, or of a WRITE given
 * io_unit_star_in, is error 6314, reported with the statement's kind and
 * the designator's number ("console unit of output statements given to an
 * input statement"); CLOSE, the positioning statements, FLUSH and INQUIRE
 * take either. */
enum {
    io_unit_star_out = -34000, /* unit of an output statement */
    io_unit_star_in = -33000   /* unit of an input statement */
};

/* The program's main procedure, defined by the program.  Its result
 * becomes the exit code of a normal end. */
int4 unitio_main(void);

/* Trapping the conditions of one statement.  io_trap applies to the
 * next statement begun (io_open, io_open_with, io_begin_read,
 * io_begin_write, io_close, io_rewind, io_backspace, io_endfile,
 * io_flush, io_inquire_unit, io_inquire_file, io_namelist_create,
 * io_namelist_add, io_write_namelist, io_read_namelist and their
 * internal-file forms) and to it alone.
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
 * io_open connects nothing.  io_trap returns 0.
 *
 * When the records of a failed write cannot be taken back from an
 * ordinary file (the cut of the file, or the move to it, fails too), the
 * status is 6421 and its text names both failures ("no space left on
 * device; the records written could not be taken back: cut of the file
 * failed: input/output error").  The cut is then owed: the unit's next
 * output, input or positioning statement, or its close, makes it first, and
 * fails with 6421 ("the records of an abandoned statement could not be
 * taken back: ...") while it cannot, writing nothing, so that no record
 * is written after bytes that should be gone.  Untrapped, the report of
 * a write whose torn last record cannot be cut off says so likewise
 * ("...; the torn record could not be cut off: ..."). */
enum {
    io_trap_error = 1,  /* errors return their F number */
    io_trap_end = 2,    /* the end of the data returns io_status_end */
    io_status_end = -1  /* the status of the end of the data */
};
int4 io_trap(int4 conditions);

/* Connect statement: connect `unit` to the file named by the `name_len`
 * characters at `name` (not zero-terminated).  A zero byte among them is
 * an invalid name (6412), as it is in a name typed at the file-name
 * prompt: no file name holds one.  Returns its status.
 * io_open opens the file if it exists and creates it empty if it does
 * not, so that a missing input file reads as an empty one: ask for
 * io_status_old with io_open_with to have a missing file reported.  A
 * name that is a symbolic link to a missing file cannot be created: 6415,
 * "name is a symbolic link to a missing file".
 * Reconnecting a unit to the file it has open changes nothing; to
 * another file, the old connection is closed first. */
int4 io_open(int4 unit, const char *name, int4 name_len);

/* io_open with options: `options` joins (|) at most one status, one
 * action and one position; 0 for each is what io_open does, so that
 * io_open_with(u, n, l, 0) is io_open(u, n, l).
 *   status   io_status_old      the file must exist (6416 otherwise); nothing is created
 *            io_status_new      it must not exist (6415 otherwise); it is created
 *            io_status_replace  an existing file is cut to 0 at once, a missing one created;
 *                               a named pipe (or a pipe by path, as /dev/fd/63)
 *                               has nothing to cut and is opened
 *            io_status_scratch  an unnamed file that nobody else can reach, gone at
 *                               close and at the end of the run, whatever the
 *                               disposition; the name is ignored (reports say SCRATCH;
 *                               a folder for it, $TMPDIR or /tmp, that is missing or
 *                               no folder is 6416 with a text that names it)
 *   action   io_action_read      read only: an output statement on the unit is 6421
 *            io_action_write     write only: an input statement is 6500; on a named
 *                                pipe that nobody reads, 6416 with the cause ("open
 *                                of the file failed: named pipe has no reader")
 *            io_action_readwrite both; a refusal is 6414 (an action has no fallbacks:
 *                                without one, a refused read and write access is
 *                                tried again read-only, then write-only; new and
 *                                replace skip the read-only attempt)
 *   position io_position_append  the unit starts at the end of the data: its first
 *                                output statement appends instead of cutting, after
 *                                ending a last record that has no line end
 *            io_position_rewind  the start of the file, as io_open
 * A named pipe is opened in one direction: with io_action_readwrite, for
 * writing when it has a reader at the open, else for reading; without an
 * action, by its first transfer, the same way.  Output to one opened for
 * reading for want of a reader is refused with 6421 and that cause
 * ("write of the file failed: named pipe has no reader").
 * Two of one kind, an unknown bit, or read-only access to a file that the
 * open leaves empty (new, replace, scratch) is 6412.  A device name
 * always exists (new is 6415).  A unit reconnected to the file it has
 * open keeps its connection as it stands when the options ask for no
 * more than io_open (no status or old, no action, no position); any other
 * option makes a new connection, the old one closed first.  Every other
 * rule of io_open applies. */
enum {
    io_status_old = 0x1,
    io_status_new = 0x2,
    io_status_replace = 0x4,
    io_status_scratch = 0x8,
    io_action_read = 0x10,
    io_action_write = 0x20,
    io_action_readwrite = 0x40,
    io_position_rewind = 0x100,
    io_position_append = 0x200,
    /* form and access (below), in the same enumeration, so that C++ joins
     * them with the others without a cast */
    io_form_unformatted = 0x1000,
    io_access_direct = 0x2000,
    io_access_stream = 0x4000,
    io_convert_big_endian = 0x8000,
    io_line_end_lf = 0x10000
};
int4 io_open_with(int4 unit, const char *name, int4 name_len, int4 options);

/* Form and access.  Every connection is formatted or unformatted, and
 * sequential, direct or stream; io_open gives formatted sequential, and
 * these options of io_open_with (and io_open_direct) choose otherwise,
 * for as long as the unit stays connected:
 *   io_form_unformatted    records of the items' bytes: io_begin_write_unformatted
 *                          and io_begin_read_unformatted, or the direct and stream
 *                          statements below
 *   io_access_stream       bytes by position (with io_form_unformatted)
 *   io_convert_big_endian  unformatted: numbers and record markers big-endian
 *   io_line_end_lf         formatted file records end with LF alone, not CR LF, in
 *                          list-directed and formatted output, sequential and direct
 *                          (input takes both anyway; the console and devices keep
 *                          CR LF, and so do internal files their own rules)
 * io_access_direct is given by io_open_direct, which is io_open_with with
 * it implied and the record length: bytes for an unformatted file,
 * characters without the line end for a formatted one.  6412 for
 * io_access_direct given to io_open_with, a record length below 1,
 * direct with stream, stream without unformatted, big-endian without
 * unformatted, LF line ends with unformatted, and append on a direct
 * file.  The console, devices and pipes take sequential access only:
 * direct or stream access to what cannot seek is 6951 at the open.  A
 * unit reconnected to its own file with any of these options, or
 * connected with them before, gets a new connection (the old one closed
 * first).  A unit connected implicitly is formatted sequential.
 *
 * A statement of another form or access than its unit's connection is
 * 6950 ("statement does not fit the file's form or access"): a
 * list-directed or formatted statement on an unformatted or direct unit,
 * an unformatted one on a formatted unit, a sequential one on a direct or
 * stream unit, and so on. */
int4 io_open_direct(int4 unit, const char *name, int4 name_len, int4 options,
                    int4 record_length);

/* Close statement: writes what the unit still holds, ends an open
 * device line, closes the file and frees the unit number.  io_delete
 * removes the file instead of writing to it: only an ordinary file, and
 * only while its name is, itself, the file the unit has open (not a
 * symbolic link to it, nor a file that has taken the name since; those
 * are left alone and the file is kept with its output).  When the
 * removal fails (6414) the file stays with its output and the unit is
 * freed all the same.  The name is taken away before the check; when what
 * was taken cannot be given the name back (yet another file has taken it
 * meanwhile), it stays under the private name beside it, and the status is
 * 6414 with a text that gives that name ("... the file found under it is
 * kept as dir/.unitio-removing-...").  A failed write of what the unit holds (6421,
 * 6422) keeps the unit connected, its output still held; a failed close
 * of the file's handle (6421, "close of the file failed: ...") frees it.
 * Any other disposition keeps the file.  An unconnected unit and the
 * console are left alone (status 0).  At the end of the run every unit
 * is closed so, in table order, even after one of them failed; a failure
 * there makes a run that would end with exit code 0 end with 1. */
enum {
    io_keep = 0,   /* the file stays */
    io_delete = 1  /* the file is removed */
};
int4 io_close(int4 unit, int4 disposition);

/* File positioning.  On other devices and on a unit that nothing has
 * connected these do nothing.  On the console io_rewind and io_backspace
 * clear the end-of-file flag (a user at a terminal may type more after
 * Ctrl-D) and do nothing else; io_endfile does nothing there.  A pipe, a
 * FIFO or a terminal named as a file has no position: each of the three
 * fails there with 6421 and the cause ("positioning of the file failed:
 * illegal seek").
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

/* io_flush: writes what the unit's transfer buffer holds now, so that
 * the records written so far are in the file even if the process is
 * killed; errors as for an output statement (kind WRITE).  The console
 * and devices write each record at once: there, and on a unit that
 * nothing has connected, it does nothing.  A unit out of range is 6314.
 * Returns its status. */
int4 io_flush(int4 unit);

/* INQUIRE: what a unit or a file name is connected to.  Each fills
 * `answer` (when not null) and returns its status; each is a statement
 * (io_trap applies, and it may not come between the calls of another).
 * The answer is cleared first: after a failed INQUIRE it is all zero.
 *   opened    1 when connected: the unit to something; the file to a unit
 *   exists    by unit: 1 for every unit in -32767 to 32767 and the console
 *             designators (0 for others: the rest of the answer is empty);
 *             by file: 1 when the file exists (a device: when present)
 *   unit      by unit: the unit asked about; by file: the unit connected to
 *             it, the first in the order of connection (the console that no
 *             unit names: io_unit_star_out); 0 when none
 *   at_end    1 when the unit's end-of-file flag is set (a READ would fail
 *             with 6405 until io_rewind or io_backspace)
 *   action    io_action_read, io_action_write or io_action_readwrite: what
 *             statements the connection takes (its action, or the access
 *             the open was granted); 0 when not connected
 *   device    1 for a device: CON, ERR, NUL, PRN, ... (units 0, 5 and 6 are
 *             the console until connected)
 *   scratch   1 for a scratch file (io_status_scratch), which has no name
 *   name      the name of the connection, zero-terminated, name_len
 *             characters (0 for a scratch file); by file, when it is not
 *             connected, the name as asked, trimmed (a device: its name)
 * io_inquire_file takes the name as io_open does (a blank name answers
 * that nothing exists; a zero byte in it is 6412); another path to a
 * connected file finds its unit.
 * A name that cannot be looked up for another reason than its absence
 * (a loop of symbolic links, a directory that may not be searched) is an
 * error of the INQUIRE: 6412, 6414. */
typedef struct {
    int4 opened;
    int4 exists;
    int4 unit;
    int4 at_end;
    int4 action;
    int4 device;
    int4 scratch;
    int4 name_len;
    char name[260];
    /* Fields added with unformatted, direct and stream files: a program
     * built against the structure without them passes one 36 bytes
     * shorter, and must be built again. */
    int4 form;           /* io_form_unformatted, or 0 for formatted (and when not connected) */
    int4 access;         /* 0 sequential, io_access_direct or io_access_stream */
    int4 record_length;  /* direct: the record length; 0 otherwise */
    int4 next_record;    /* direct: the record after the last read or written (1 at
                          * first); 0 otherwise */
    int64_t position;    /* stream: the next byte, from 1; 0 otherwise */
    int64_t size;        /* bytes of the file, for every file connection that can tell
                          * (its output not yet written counted); -1 when it cannot */
} io_inquiry;
int4 io_inquire_unit(int4 unit, io_inquiry *answer);
int4 io_inquire_file(const char *name, int4 name_len, io_inquiry *answer);

/* Statements follow one another: a statement begun while another is in
 * progress (between its begin and end calls) is error 6930; an item or
 * end call with no statement of its kind in progress is 6931; a statement
 * still in progress when the run ends is 6932, reported before the units
 * are closed (its items are not written; the run then ends with exit
 * code 1, and exit routines registered before rt_startup do not run).
 * None of these is trapped.  A trapped statement that has
 * returned a status may be left without its end call. */

/* Output statement: begin, one call per item in list order, end.  Text
 * items are copied at the call; a negative length is an empty text.
 * Every call returns the statement's status.  On a file the records are
 * laid out as the items come, full transfer buffers written on the way,
 * so that a statement of any number of items needs constant memory; a
 * write that fails is then met by an item call.  A statement that never
 * reaches its end call has its records taken back, formatted statements
 * (below) too: one still in progress when the run ends (6932), cut off by
 * a statement begun inside it (6930) or by any report that ends the run.  After a trapped
 * failed write, the records of every statement that returned 0 reach the
 * file once, in order, and the failed statement's are taken back, so
 * that making it again writes each of them once. */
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
 *   undelimited value keeps at most its first 519 characters; a
 *   delimited one as many as the variable holds, and never fewer than
 *   519, the rest of it being passed over, so that a long or unclosed
 *   value needs no more memory than that; with a repeat count the later
 *   items take the characters the first one kept).  A value in
 *   parentheses fails with 6504, as a text does for a number. */
int4 io_begin_read(int4 unit);
int4 io_get_real4(real4 *variable);
int4 io_get_int4(int4 *variable);
int4 io_get_text(char *variable, int4 length);
int4 io_end_read(void);

/* Double-precision and logical items, in list-directed and formatted
 * statements alike.
 * io_put_real8: list-directed, a field of 25 columns: 17 significant
 *   digits that read back as the value written, in fixed form with E
 *   integer and 17 - E fraction digits for magnitudes that round to
 *   [1, 10^7), else as 1.0000000000000000E+000 (at least three exponent
 *   digits).  The digits are the exact value rounded to 16 (halves away
 *   from zero) and a 0 where those read back as the same value, else the
 *   exact value rounded to 17: 0.1 is 1.0000000000000000E-001, 0.1 + 0.2
 *   3.0000000000000004E-001.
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

/* The other integer kinds, in list-directed and formatted statements
 * alike, internal files included.
 * io_put_int2: list-directed, exactly an int4 item (11 columns, 12 after
 *   a number).
 * io_put_int8: list-directed, a field of 20 columns (21 after a number),
 *   as wide as "-9223372036854775808", laid out by the rules of int4
 *   fields.
 * io_get_int2, io_get_int8: the syntax of an int4 value, repeat counts and
 *   null values as for int4, with the kind's own range: 6100 beyond
 *   -32768 to 32767, or beyond -9223372036854775808 to
 *   9223372036854775807; a radix value is a pattern of the kind's size
 *   (16 or 64 bits, 6100 beyond), one with its top bit set negative
 *   (16#FFFF is -1 for an int2).
 * Formatted: I, B, O, Z and G take every integer kind; B, O and Z show
 *   the two's-complement bits of the item's own size for a negative value
 *   (Z of int2 -1 is FFFF) and read as many. */
int4 io_put_int2(int2 value);
int4 io_put_int8(int8 value);
int4 io_get_int2(int2 *variable);
int4 io_get_int8(int8 *variable);

/* Complex items (COMPLEX and COMPLEX*16): a real part and an imaginary
 * part of one kind; an input item stores into 2 elements, re_im[0] the
 * real part and re_im[1] the imaginary part.
 * io_put_complex8, io_put_complex16: list-directed, one field "(re,im)"
 *   with one blank before it, each part the list-directed text of its
 *   kind without its leading blanks (" (1.000000,-2.500000)"); it counts
 *   as a number for the blank between numbers (one more after a number)
 *   and is never split across records.
 * io_get_complex8, io_get_complex16: list-directed, "(re, im)" with
 *   optional blanks, a record end allowed before or after each part;
 *   each part is read as a real of the item's kind; "r*(re,im)" repeats
 *   it and a null value leaves both parts unchanged.  A value that is no
 *   such pair (a number, a text, "(1)", "(1,2,3)", a "/" before the ")")
 *   is 6504; a bad part is the part's own error (6103, 6102, 6104), and
 *   neither part is stored.  A pair longer than 519 characters inside its
 *   parentheses is 6103.
 * Formatted: a complex item takes two real data edit descriptors, the
 *   real part then the imaginary part; control descriptors between them
 *   act as usual.  A part that fails leaves the parts edited before it
 *   as they are (on input, the real part stored). */
int4 io_put_complex8(real4 re, real4 im);
int4 io_put_complex16(double re, double im);
int4 io_get_complex8(real4 *re_im);
int4 io_get_complex16(double *re_im);

/* Arrays: one call for `count` elements of one kind, in list-directed
 * and formatted statements alike.  Each is exactly `count` item calls of
 * its kind in order (every rule of the statement holds element by
 * element: fields, records, repeat counts, null values, a slash); the
 * first element that meets an error (trapped) ends it there, the later
 * elements neither written nor read, and it returns the status.  A count
 * of 0 or below is no item.  A complex array holds 2 * count parts, each
 * element's real part first; a logical array holds int4 values. */
int4 io_put_int2_array(const int2 *values, int4 count);
int4 io_put_int4_array(const int4 *values, int4 count);
int4 io_put_int8_array(const int8 *values, int4 count);
int4 io_put_real4_array(const real4 *values, int4 count);
int4 io_put_real8_array(const double *values, int4 count);
int4 io_put_logical_array(const int4 *values, int4 count);
int4 io_put_complex8_array(const real4 *values, int4 count);
int4 io_put_complex16_array(const double *values, int4 count);
int4 io_get_int2_array(int2 *variables, int4 count);
int4 io_get_int4_array(int4 *variables, int4 count);
int4 io_get_int8_array(int8 *variables, int4 count);
int4 io_get_real4_array(real4 *variables, int4 count);
int4 io_get_real8_array(double *variables, int4 count);
int4 io_get_logical_array(int4 *variables, int4 count);
int4 io_get_complex8_array(real4 *variables, int4 count);
int4 io_get_complex16_array(double *variables, int4 count);

/* Namelist groups (NAMELIST): named variables written to and read from
 * input decks of assignments.
 * io_namelist_create: a group named by `group_len` characters at `group`
 *   (letters, digits and underscores, beginning with a letter, at most 63;
 *   compared without regard to case); null after a trapped 6412.
 * io_namelist_add: a variable of `kind`, `count` elements (1 for a
 *   scalar) from `variable`, each text element `text_length` characters;
 *   its name as the group's.  A bad name, a name given twice, an unknown
 *   kind, a count below 1, a null variable or a text length below 1 is
 *   6412.  Both are statements of one call for io_trap.
 * io_write_namelist: a WRITE (a formatted one, on a unit) of the records
 *   " &GROUP", " NAME = values," for each variable in the order added (each
 *   value its list-directed text without blanks, separated by commas, a
 *   text in apostrophes with an apostrophe inside doubled; the values of a
 *   long array go on in records of at most 80 characters that begin with
 *   a blank, a value never split), and " /".  Names in upper case.
 * io_read_namelist: a READ.  Records are passed over until one begins
 *   (after blanks) with "&group" in any case; then assignments "name =
 *   values" or "name(i) = values" (i from 1: the values go to element i
 *   and the ones after it), separated by commas or blanks, in any order,
 *   any of them; the values are list-directed values: repeat counts, null
 *   values that leave elements unchanged, quoted texts, complex pairs.  A
 *   "!" outside a quoted text begins a comment to the end of its record.
 *   The group ends with "/" or "&end"; the rest of that record is passed
 *   over.  At the end of the data before the group ends, the end of the
 *   data (6501; io_status_end when trapped).  Errors: 6960 a name not in
 *   the group (the message names it), 6961 a subscript out of range, 6962
 *   invalid namelist input (no "=" after a name, a value where a name
 *   belongs, more values than the variable has elements after the one
 *   assigned first), and each value's own errors (6103, 6100, 6908, 6504,
 *   ...).  The variable being assigned when an error comes keeps the
 *   elements stored before it; the others keep their values.
 * io_write_namelist_internal, io_read_namelist_internal: the same
 *   statements on an internal file, `record_count` records of
 *   `record_len` characters at `records` (one character variable: a count
 *   of 1), as io_begin_write_internal and io_begin_read_internal take
 *   them.  Output lays the records out as on a unit (at most 80
 *   characters, unless one value alone is longer; the internal records'
 *   length does not shorten them) and stores each in the next internal
 *   record, padded with blanks: a record longer than record_len, or more
 *   records than there are, is 6909, the records stored before it kept
 *   and the rest left as they were.  Input reads the records from the
 *   first, each record_len characters: records before the group are
 *   passed over, the group may span records (a quoted text that goes on
 *   in the next takes the blanks that end this one), and a group that is
 *   not found or not ended by the end of the last record is the end of
 *   the data (6501; io_status_end when trapped).  Each statement starts
 *   at the first record.  Reports name the unit "internal".
 * io_namelist_free: frees the group (null: nothing). */
enum {
    io_kind_int2 = 1,
    io_kind_int4,
    io_kind_int8,
    io_kind_real4,
    io_kind_real8,
    io_kind_logical,  /* int4 elements */
    io_kind_complex8, /* two real4 parts an element */
    io_kind_complex16,
    io_kind_text
};
typedef struct io_namelist io_namelist;
io_namelist *io_namelist_create(const char *group, int4 group_len);
int4 io_namelist_add(io_namelist *g, const char *name, int4 name_len, int4 kind, void *variable,
                     int4 count, int4 text_length);
int4 io_write_namelist(int4 unit, const io_namelist *g);
int4 io_read_namelist(int4 unit, const io_namelist *g);
int4 io_write_namelist_internal(char *records, int4 record_len, int4 record_count,
                                const io_namelist *g);
int4 io_read_namelist_internal(const char *records, int4 record_len, int4 record_count,
                               const io_namelist *g);
void io_namelist_free(io_namelist *g);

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
 * Long records: a formatted record of any length is read and written in
 * memory that does not grow with it, and so is a field of any width.  A
 * record of up to io_record_reach_back (1,048,576) characters is held
 * whole; of a longer one, the statement keeps at least the last
 * io_record_reach_back characters before the farthest position it has
 * read or written in the record, and that is as far back as T and TL
 * reach there.  A field that begins before what is kept (input), or a
 * character placed there (output), is error 6907.  Output hands the
 * first characters of such a record to its file, device or internal
 * file before the record ends: when a trapped error then drops the
 * unfinished record, a file is cut back to where it began, while the
 * console has shown that part and an internal record holds it.  An
 * input record longer than 2147483647 characters is 6906,
 * as on output (reading /dev/zero ends so); the next READ passes over
 * what is left of it.  What a statement needed for a long record is
 * released when the statement ends.
 *
 * Characters in numeric items: under A or Aw an int2, int4, int8, real4
 * or real8 item is taken as the characters of its bytes in memory order
 * (2, 4 or 8 of them), as legacy programs keep text in numeric variables:
 * output writes them as a text of that length, input stores characters
 * into the variable's bytes by the rules of A for a text of its size.  A
 * logical item under A is 6902.
 *
 * Errors: 6901 not a valid format (at the begin call, the message names
 * the column), 6902 an item that does not fit its descriptor, 6903 no data
 * edit descriptor for an item, 6904 a scale factor that E or D cannot
 * show, 6905 a character string in an input format, 6906 a record longer
 * than 2147483647 characters, 6907 a position before what a long record
 * keeps, 6908 not a logical value, 6909 an internal file too small for
 * the records written.  Each is trapped by io_trap_error. */
enum { io_record_reach_back = 1048576 };
int4 io_begin_write_formatted(int4 unit, const char *format, int4 format_len);
int4 io_begin_read_formatted(int4 unit, const char *format, int4 format_len);

/* Internal files: a statement on `record_count` records of `record_len`
 * characters that lie one after another at `records`.  A null `format`
 * makes it list-directed.  Output stores each record in the next one,
 * padded with blanks, and leaves the records it does not reach as they
 * are; a record longer than record_len, or more records than there are, is
 * 6909.  Records of length 0 are records: input reads each as blanks, and
 * each record that output ends, empty, takes one; `records` may then be
 * null.  Input reads the records as a file's; past the last, the end of the
 * data (6501, io_status_end when trapped).  Reports name the unit
 * "internal". */
int4 io_begin_write_internal(char *records, int4 record_len, int4 record_count,
                             const char *format, int4 format_len);
int4 io_begin_read_internal(const char *records, int4 record_len, int4 record_count,
                            const char *format, int4 format_len);

/* Unformatted sequential statements: one statement is one record, its
 * items, in call order, each as its bytes: io_put_int4 and
 * io_put_logical 4 bytes (a logical as 1 or 0), io_put_real4 the 4 bytes
 * of binary32, io_put_real8 the 8 of binary64, io_put_text its characters
 * (as many as its length); io_put_int2 2 bytes, io_put_int8 8, a complex
 * item its real part's bytes then its imaginary part's; an array call
 * of any kind (io_put_real8_array, ...) the bytes of its item calls, an
 * output array in one copy; io_put_array `count` numbers of `size` bytes
 * (1, 2, 4 or 8) whatever their kind, as one call.  Little-endian, unless the connection has
 * io_convert_big_endian: then every number's bytes are reversed, and a
 * text's are not.  The item calls of input take the same bytes
 * (io_get_logical stores 1 for any bytes but zeros, 0 for zeros;
 * io_get_text fills its `length` characters; io_get_array as
 * io_put_array).  The end calls are io_end_write and io_end_read.
 *
 * On the file a record is a 4-byte marker holding its length L as a
 * signed integer (in the connection's byte order), the L bytes, and the
 * same marker again; a record without items is the two markers.  A
 * record longer than 2147483639 bytes (2^31 - 9) is written as subrecords
 * of at most that many bytes, each between markers of its own: the
 * leading marker of every subrecord but the last holds its length
 * negated (more follows), and the trailing marker of every one but the
 * first holds it negated (more came before).  This is the layout of most
 * runtimes on Linux, so that the files interchange.  On a file that can
 * seek the record goes out as it comes, its leading marker written when
 * it ends, so that a record of any size needs constant memory; on a pipe
 * or a device it is held until its end call and written whole.  A
 * statement that fails or is abandoned is taken back: the file is cut
 * back to where its record began, and never holds half a record.
 *
 * READ takes the next record: 6952 ("input record too short") for an
 * item for which fewer bytes are left than it needs, storing nothing of
 * it; what the items leave of the record is passed over at io_end_read.
 * At the end of the file, the end of the data (6501, io_status_end when
 * trapped).  6953 ("invalid unformatted record") for markers that
 * disagree, a length beyond what the file holds or a file that ends
 * inside a record: nothing of that item is stored and the unit stays at
 * the start of the record.  An item of io_get_array that runs past the end
 * of a record of subrecords keeps the elements stored before it (only
 * there is the record's length not known ahead).
 * io_rewind as for formatted files; io_backspace goes back over one
 * whole record by its trailing markers (it never reads from the start);
 * io_endfile cuts the file where the unit stands.  A WRITE after a
 * REWIND, BACKSPACE or READ cuts the file after the record it writes. */
int4 io_begin_write_unformatted(int4 unit);
int4 io_begin_read_unformatted(int4 unit);
int4 io_put_array(const void *elements, int4 count, int4 size);
int4 io_get_array(void *elements, int4 count, int4 size);

/* Stream statements, on a unit connected io_form_unformatted |
 * io_access_stream: the file is a sequence of bytes numbered from 1,
 * without markers or records.  A statement starts at byte `position`, or,
 * given 0, where the statement before it ended (at 1 at first and after
 * io_rewind); a position below 0 is 6954.  Items are bytes as in
 * unformatted records.  Output is written at the end call (a statement
 * larger than a MiB in pieces of one); writing past the end extends the
 * file, and a gap reads as zero bytes.  An input item that meets the end
 * of the file is the end of the data (6501, io_status_end when trapped)
 * and stores nothing; the next statement at 0 starts where that item
 * did.  A WRITE that fails or is abandoned leaves the file no longer than
 * it was (bytes it overwrote within the file stay overwritten), and the
 * position where it began.  io_rewind goes to byte 1,
 * io_endfile cuts the file at the position, io_backspace is 6950.
 * INQUIRE answers the position (the next byte) and the size. */
int4 io_begin_write_stream(int4 unit, int64_t position);
int4 io_begin_read_stream(int4 unit, int64_t position);

/* Direct statements, on a unit connected by io_open_direct: records of
 * the record length RECL, numbered from 1, each statement on the record
 * `record` (below 1: 6954).  An unformatted record r is the RECL bytes
 * from (r - 1) * RECL, without markers; a formatted one is RECL
 * characters and the line end (CR LF, or LF with io_line_end_lf), from
 * (r - 1) * (RECL + the line end's length), so that the file is also a
 * sequential text file.  The unformatted statements take the item calls
 * of unformatted records; the formatted ones a format, as
 * io_begin_write_formatted does, "/" going on with record r + 1.
 * Output: a record shorter than RECL is padded with zero bytes
 * (unformatted) or blanks (formatted); items beyond RECL are 6955, and
 * nothing of that record is written.  Writing beyond the file's end
 * extends it, the records passed over filled likewise (zero bytes;
 * blanks and line ends), so that it stays a whole number of records.
 * Input: a record at or beyond the file's end is 6956 (an error, not the
 * end of the data); an unformatted item beyond RECL is 6952; a formatted
 * READ sees a record of RECL characters; a last record that the file
 * holds only in part reads as padded.  io_backspace and io_endfile are
 * 6950, io_rewind does nothing; INQUIRE answers the record length and
 * the next record (the one after the last read or written; 1 at first). */
int4 io_begin_write_direct(int4 unit, int4 record);
int4 io_begin_read_direct(int4 unit, int4 record);
int4 io_begin_write_direct_formatted(int4 unit, int4 record, const char *format, int4 format_len);
int4 io_begin_read_direct_formatted(int4 unit, int4 record, const char *format, int4 format_len);

/* The status of a statement as text: stores the message of the F number
 * `status` (its report's text; for io_status_end, that of 6501, the end
 * of the data) in the `length` characters at `buffer`, padded with
 * blanks, and returns the number of its characters stored.  A number
 * whose text depends on what raised it (an integer item, a failed write
 * and its cause) gives the text of its last occurrence in the run.  0,
 * and numbers the library does not raise, give no text (0).  Not a
 * statement: it may be called at any time. */
int4 io_status_text(int4 status, char *buffer, int4 length);

/* The F numbers that a statement may return (with io_trap, or after
 * termination), by what they mean.  Reports write them as F6103 and so
 * on. */
enum {
    io_error_integer_overflow = 6100,     /* a repeat count or int4 value out of range */
    io_error_invalid_integer = 6101,      /* a repeat count or int4 value not a whole number */
    io_error_real_beyond_double = 6102,   /* a real value beyond double precision */
    io_error_invalid_real = 6103,         /* a real value that is no number */
    io_error_real_beyond_real4 = 6104,    /* a real value beyond the largest real4 */
    io_error_second_radix_mark = 6302,    /* a second # in a radix value */
    io_error_radix_out_of_range = 6303,   /* a radix outside 2 to 36 */
    io_error_unit_out_of_range = 6314,    /* a unit outside -32767 to 32767 */
    io_error_read_after_end = 6405,       /* a READ after the end of the data */
    io_error_line_too_long = 6407,        /* a typed line over 130 characters */
    io_error_invalid_name = 6412,         /* an invalid name, or options of io_open_with */
    io_error_connected_elsewhere = 6413,  /* the file is connected to another unit */
    io_error_access_denied = 6414,        /* the file may not be opened */
    io_error_file_exists = 6415,          /* the file to be created exists */
    io_error_file_not_found = 6416,       /* the file or its directory does not exist */
    io_error_too_many_files = 6417,       /* no more file handles */
    io_error_too_many_units = 6418,       /* 61 units connected already */
    io_error_write_refused = 6421,        /* a write or cut refused, or failed */
    io_error_no_space = 6422,             /* no space left on the device */
    io_error_read_failed = 6500,          /* a read failed */
    io_error_end_of_file = 6501,          /* no more data (a READ returns io_status_end) */
    io_error_zero_repeat = 6502,          /* a repeat count of 0 */
    io_error_second_repeat = 6503,        /* a second repeat count */
    io_error_wrong_value_kind = 6504,     /* a text or complex value for a number, ... */
    io_error_number_too_wide = 6602,      /* a number wider than a record */
    io_error_no_memory = 6700,            /* no memory left */
    io_error_invalid_format = 6901,       /* a format text that is no valid format */
    io_error_item_does_not_fit = 6902,    /* an item that does not fit its edit descriptor */
    io_error_no_data_descriptor = 6903,   /* an item for a format with no data descriptor */
    io_error_scale_factor = 6904,         /* a scale factor that E or D cannot show */
    io_error_text_in_input_format = 6905, /* a character string in an input format */
    io_error_record_too_long = 6906,      /* a formatted record over 2147483647 characters */
    io_error_position_not_kept = 6907,    /* T or TL back beyond io_record_reach_back */
    io_error_invalid_logical = 6908,      /* an input value that is no logical value */
    io_error_internal_file_full = 6909,   /* an internal file too small for the output */
    io_error_namelist_name = 6960,        /* a name not in the namelist group */
    io_error_namelist_subscript = 6961,   /* a subscript out of range in namelist input */
    io_error_namelist_input = 6962,       /* invalid namelist input */
    io_error_statement_in_progress = 6930, /* a statement begun inside another */
    io_error_no_statement = 6931,         /* an item or end call outside its statement */
    io_error_statement_not_ended = 6932,  /* a statement left open at the end of the run */
    io_error_wrong_form = 6950,           /* a statement not of its unit's form or access */
    io_error_cannot_seek = 6951,          /* direct or stream access to what cannot seek */
    io_error_record_too_short = 6952,     /* an unformatted item beyond its record's end */
    io_error_invalid_record = 6953,       /* an unformatted record whose markers lie */
    io_error_record_number = 6954,        /* a record number below 1, a stream position below 0 */
    io_error_record_overflow = 6955,      /* direct output beyond the record length */
    io_error_no_such_record = 6956        /* direct input at or beyond the file's end */
};

/* Intrinsic functions.  Arguments and results are binary64 so that an
 * expression's intermediate results keep their precision; assigning a
 * result to a real4 variable rounds it once. */
double math_sqrt(double x);
double math_sin(double x);
double math_cos(double x);
double math_pow(double x, double y);
int4 math_trunc_int4(double v);

/* Command-line arguments (GETARG, GET_COMMAND_ARGUMENT).  These read
 * what the process frame holds (unitio_set_command_line, which the
 * library's own `main` calls); they are not statements, may be called at
 * any time and raise nothing.  Every word stays an argument, also when a
 * unit used without io_open took it as its file name.
 * io_argument_count: the arguments after the program name.
 * io_argument: copies argument n (0 is the program name, 1 the first
 *   argument) into the `length` characters at `buffer`, padded with
 *   blanks or cut, and returns the argument's full length; -1 when there
 *   is no argument n, the buffer then all blanks. */
int4 io_argument_count(void);
int4 io_argument(int4 n, char *buffer, int4 length);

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
