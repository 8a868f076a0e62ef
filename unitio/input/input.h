// List-directed input.
//
// This folder owns the reading of list-directed input: the record layer
// (buffer fills, record ends, the end of the data), the value scanner
// (separators, repeat counts, null values, quoted texts) and the item and
// end calls of an input statement, which hand the items of a formatted
// statement to the format engine.  Formatted input reads its records
// through the record layer too.  It calls the number conversions, the
// connections, the statement state and the frame's error reports.
//
// List-directed input: the record layer, the value scanner and the item
// calls of an input statement.
#ifndef UNITIO_INPUT_INPUT_H
#define UNITIO_INPUT_INPUT_H

#include <stddef.h>

#include "unitio/connection/connection.h"
#include "unitio/frame/frame.h"
#include "unitio/number/decode.h"

namespace unitio::detail {

// The start of every input statement on its connection: F6405 after the
// end of the data, and the switch from output (a file writes what it
// holds; a console line still open is ended, unless a prompt keeps it).
void prepare_input(Connection *c);

// Whether standard input is an interactive console; fixed at start-up.
extern bool stdin_interactive;

// After a trapped condition with `status` ended the statement: a bad
// value passes over the rest of its record, so that the next READ starts
// with the next record; the scanning state is dropped.
void recover_list_input(Connection *c, int status);

// The record layer.
int next_input_char(Connection *c);  // the next byte, refilling the buffer
int fill_input_buffer(Connection *c);
void finish_input_record(Connection *c);
// After a typed line too long for the buffer: its remaining pieces are
// read and dropped, up to the line end.
void drop_rest_of_typed_line(Connection *c);
// Reads one line from a device connection for the file-name prompt:
// the characters before its line end, at most `capacity`.
size_t read_console_line(Connection *c, char *line, size_t capacity);

// The value of the next item of a list-directed input statement, for the
// item calls of the other kinds (item_kinds.cpp): the statement started at
// its first item, a repeat or a new value taken, by the rules of every
// list-directed item.
struct ListValue {
    bool taken;  // false: a null value, or an item after a slash (the variable keeps its value)
    enum Form { plain, parenthesised, quoted } form;
    const char *chars;  // the value's characters: of a parenthesised value, those
    size_t length;      // inside the parentheses, blanks and record ends left out
    bool streamed;      // a plain value longer than the scanner holds: `chars` is its
                        // start, `count` has taken all of it
    bool closed;        // a parenthesised value ended by its ")" (not by a "/")
    const Int32Decoder *count;
};
ListValue next_list_value();
// Whether a list-directed READ is in progress (neither formatted nor
// unformatted), so that an array of its items may be read at once.
bool list_input_in_progress();
// `count` (at least 1) real8 items of the list-directed READ in
// progress, read as their item calls read them, in one call: the status
// of the first that fails, which ends the array there, or 0.
int4 get_list_real8_array(double *variables, int4 count);
// An error of a value for an input item, in the words of its kind.
[[noreturn]] void list_item_error(int number, MessageFor item);

}  // namespace unitio::detail

#endif
