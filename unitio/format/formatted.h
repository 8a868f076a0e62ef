// Formatted statements: output (formatted_write.cpp) and input
// (formatted_read.cpp), with what they share (formatted_statement.cpp),
// laid out or taken apart by a format, on a unit or on an internal file
// (internal_file.cpp).
#ifndef UNITIO_FORMATTED_H
#define UNITIO_FORMATTED_H

#include <stddef.h>
#include <stdint.h>

#include "unitio/edit/edit.h"
#include "unitio/format/format.h"
#include "unitio/connection/connection.h"
#include "unitio/statement/statement.h"
#include "unitio/format/output_record.h"

namespace unitio::detail {

// The formatted statement in progress (at most one, as every statement).
struct FormattedStatement {
    FormatState format;
    int64_t position;       // the record position of the next character (from 0)
    // Output.
    OutputRecord record;    // the record being made
    // Input: what is held of the current record.  A record that lies in
    // the transfer buffer is used where it lies; one that spans fills of
    // the buffer is gathered in in_copy, whole up to record_reach_back
    // characters; a longer one is a window that moves along the record as
    // format control reaches further, keeping at least the last
    // record_reach_back characters taken (formatted_read.cpp).
    const char *in_record;  // the record held whole (a window's: empty)
    int64_t in_length;      // its count of characters
    int64_t in_start;       // a window: the position of in_copy[0]
    int64_t win_length;     // and the count of characters it holds there
    bool in_window;         // the record is a window, not held whole
    bool in_open;           // the record's end has not been read yet
    bool in_cr_held;        // a CR after the held characters waits for the byte after
                            // it: before an LF it is no part of the record
    char *in_copy;          // a record that spanned buffer fills, gathered
    int64_t in_copy_capacity;
};

// How far back T and TL reach in a record longer than this (io_record_reach_back
// in unitio.h): a formatted record of any length is read and written in
// bounded memory, holding at least this many characters before the
// farthest position the statement has reached in it.  Records of this
// length or less are held whole.
constexpr int64_t record_reach_back = io_record_reach_back;

extern FormattedStatement formatted;

// F6901 with what was expected and the column where it was not found.
[[noreturn]] void report_bad_format(const FormatError &error);

// Parses the statement's format (or finds it parsed), raising F6901 when
// it cannot be, and starts format control on connection `c`.
inline void start_formatted_parsed(Connection *c, const ParsedFormat *f) {
    start_format(&formatted.format, f, !c->blanks_null);
    formatted.position = 0;
    statement.formatted = true;
}
inline void start_formatted(Connection *c, const char *text, int32_t length) {
    statement.connection = c;
    if (!text)
        length = 0;  // no format at all: "expected (" at column 1
    FormatError error;
    const ParsedFormat *f = format_for(text, length, &error);
    if (!f)
        report_bad_format(error);
    start_formatted_parsed(c, f);
}

// The format of a statement's text when it is the one parsed last, else
// null: the begin call's usual case, in which nothing is parsed.
inline const ParsedFormat *format_parsed_last(const char *text, int32_t length) {
    if (text && length > 0 && format_cache.length == length &&
        same_text(format_cache.text, text, length))
        return &format_cache.parsed;
    return nullptr;
}

// The record position moves of X, T and TL, the same for output and
// input (formatted_statement.cpp).
int64_t saturated_position(int64_t position);
void move_position_right(int64_t n);
void move_position_to(int64_t column);
void move_position_left(int64_t n);

// The statement calls once the begin call has resolved the connection.
void begin_formatted_write(Connection *c, const char *format, int32_t length);
// The usual begin: on a file connection in write state, for sequential
// access, with its format parsed already.  Nothing of it can fail.
void begin_formatted_write_on_file(Connection *c, const ParsedFormat *f);
void formatted_put(const OutputValue &value);
// formatted_put of a value given by its parts (an output item call's
// slow path, apart from the call).
[[gnu::noinline]] void put_formatted(ItemType type, int32_t integer, uint64_t real_bits,
                                     const char *text, int32_t len);
// The numbers, which have paths of their own for the usual fields.
void formatted_put_real(ItemType type, uint64_t bits);
void formatted_put_integer(int32_t value);
// The elements of an array, each as its item call would put it.
void formatted_put_real4_array(const float *values, int32_t count);
void formatted_put_real8_array(const double *values, int32_t count);
void formatted_put_int4_array(const int32_t *values, int32_t count);
void end_formatted_write();
// The usual end, which cannot fail: a short record for a file's transfer
// buffer, with nothing of the format left to go through.  False, having
// done nothing, for every other end.
bool end_formatted_write_at_once();

// What an input item stores into.
struct InputTarget {
    ItemType type;
    void *variable;
    int64_t length;  // text: characters of the variable
};
void begin_formatted_read(Connection *c, const char *format, int32_t length);
void formatted_get(const InputTarget &target);
// Real items, which have a path of their own for the usual fields.
void formatted_get_real(ItemType type, void *variable);
void end_formatted_read();
// Makes the next record of the formatted input statement in progress its
// current record (formatted.in_record, in_length), from its start; at the
// end of the data, F6501.  For statements that take records whole, as a
// namelist READ does.
void formatted_next_input_record();
// The bytes that may be read from the current input record's first on:
// its own, and the valid bytes after it when it lies in the connection's
// buffer or in an internal file; so that a scanner may load a fixed
// number of bytes at once near the record's end.
int64_t formatted_input_readable();

// Edits the field of `target` under `descriptor` from the current input
// record at the statement's position (edit_input.cpp).
void edit_input(const FormatItem &descriptor, const InputTarget &target, const FormatState &state,
                const char *record, int64_t length, int64_t position);
// The same for a field of width `w` at `position` wider than what a long
// record keeps (record_reach_back): its characters are edited in pieces
// as they are read.
void edit_input_streamed(const FormatItem &descriptor, const InputTarget &target,
                         const FormatState &state, int64_t position, int64_t w);

// The pieces of a streamed field, in order (formatted_read.cpp): the
// characters of its positions inside the record, as the record is read
// on; `beyond` is then the count of its positions past the record's end.
// F6907 when the field begins before what the record keeps.
struct FieldPieces {
    int64_t from, end;  // the positions still to come
    int64_t beyond;
};
FieldPieces start_field_pieces(int64_t position, int64_t w);
bool next_field_piece(FieldPieces *pieces, const char **chars, int64_t *n);

// Releases the storage of a long record once its statement is over, so
// that what a statement needed does not stay (formatted_read.cpp,
// formatted_write.cpp).
void release_input_record();
void release_output_record();

// After a trapped condition ended a formatted statement: its unfinished
// output record is dropped, and a typed line too long for the buffer is
// read to its end.
void finish_abandoned_formatted(int status);

/* Internal files --------------------------------------------------------- */

// The connection that an internal-file statement works on: no unit, no
// table entry, named "internal" in reports.
extern Connection internal_file;

// Stores one record of `n` characters (at most the internal file's record
// length) in the next record of the internal file, padded with blanks;
// F6909 when it is too long or no record is left.
void store_internal_record(Connection *c, const char *chars, int64_t n);
// The same for a formatted record.
void store_internal_output_record(Connection *c, const OutputRecord *record);
// The next record of an internal file for input: false when none is left.
bool next_internal_record(Connection *c, const char **chars, int64_t *n);
// A list-directed read's next chunk of an internal file: the next
// record, then its record end.
int fill_internal_buffer(Connection *c);

}  // namespace unitio::detail

#endif
