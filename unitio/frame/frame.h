// The frame: run-time error reports and the life of the process.
//
// This folder owns the report of every run-time error in its fixed frame
// and the message texts of the numbers (errors.cpp), start-up before the
// program's main procedure and termination as the exit routine, which
// closes every unit (frame.cpp), and the `main` a program may take from
// the library (frame_main.cpp).  Every other part reports through it; it
// calls the statement state (to decide whether a condition is trapped),
// the connections (to close them) and the platform seam.
#ifndef UNITIO_FRAME_FRAME_H
#define UNITIO_FRAME_FRAME_H

#include <stddef.h>
#include <stdint.h>

#include "unitio/connection/connection.h"
#include "unitio/statement/statement.h"

namespace unitio::detail {

// The name shown between the parentheses of a report, and the name
// being connected while a connection is made.
extern char error_unit_name[max_name_length + 1];

extern bool termination_in_progress;

// Whether an error raised now would be returned to the program (the
// statement in progress traps it), so that the program goes on.
inline bool error_would_be_trapped() {
    return !termination_in_progress &&
           (statement_abandoned() || (statement.trap & io_trap_error) != 0);
}

// Raises an F error of a statement: copies the name of the statement's
// unit (kinds 0 to 10 other than OPEN), formats the message, reports.
// Never returns: the process ends, during termination the closes are
// abandoned, and a condition that the statement traps unwinds to the
// entry point the program called.
[[noreturn]] void rt_io_error(int number, StatementKind kind);
// The same with a message that names the failed operation and its cause
// in place of the number's text: "write of the file failed: input/output
// error".
[[noreturn]] void rt_io_error_cause(int number, StatementKind kind, const char *operation,
                                    const char *cause);

// The same with a message of the statement's own making.
[[noreturn]] void rt_io_error_text(int number, StatementKind kind, const char *text,
                                   size_t length);

// Writes one report; ends the process with exit code 1 unless
// termination is in progress, in which case it returns.
void rt_report_error(int number, const char *text, size_t text_length,
                     StatementKind kind);

// The message text of an F number.  A few numbers have a text of their
// own where an item of another kind raised them.
enum MessageFor : uint8_t {
    for_any,           // the number's usual text
    for_integer_item,  // raised by an int4 input item (not a repeat count)
    for_text_item,     // raised by a character input item
    for_output_call,   // an output item or end call amid an input statement
    for_input_call,    // an input item or end call amid an output statement
    for_open_options,  // the options of io_open_with
    for_output_designator,  // io_unit_star_out given to an input statement
    for_input_designator,   // io_unit_star_in given to an output statement
    for_dangling_link,      // a name to be created that is a symbolic link to nothing
    for_int2_item,          // a value beyond the range of an int2 input item
    for_int8_item,          // a value beyond the range of an int8 input item
    for_complex_item        // a value for a complex input item
};
const char *error_message(int number);
const char *error_message(int number, MessageFor variant);

// rt_io_error with the text that the number has for `variant`.
[[noreturn]] void rt_io_error_for(int number, StatementKind kind, MessageFor variant);

// Reports a misuse of the statement calls (F6930, F6931, F6932), which no
// trap covers, with `kind` and the name now in error_unit_name.  Ends
// the process unless termination is in progress; then it returns the
// number for the entry point to return.
int4 report_misuse(int number, StatementKind kind, MessageFor variant);

/* Termination ------------------------------------------------------------ */

// The recovery point of termination: an error reported while the units
// are closed at the end of the run abandons the remaining closes.
// After a report while termination is in progress: unwinds to
// rt_terminate while it closes the units, which then returns; once it
// has finished, abandons the failing statement, whose entry point then
// returns the error number (statement_call).
[[noreturn]] void abandon_closes(int number);

// Command-line words, taken in order as names for blank file names.
// Returns null when no word is left; otherwise advances the cursor.
const char *next_command_line_word();
// The whole command line as the frame holds it: its word count (the
// program name included) and word n, null beyond the last.
int command_line_word_count();
const char *command_line_word(int n);

}  // namespace unitio::detail

#endif
