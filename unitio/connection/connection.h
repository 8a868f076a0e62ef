// Connections: what a unit is connected to.
//
// This folder owns the connection record and its life (io_open, the
// implicit connection, device names, pipes, closing), the transfer buffer
// of a file connection and what a failed write leaves in the file
// (file_output.h), the positioning statements and FLUSH (position.cpp),
// and INQUIRE.  It calls the platform seam, the units and the statement
// state, the frame's reports, and, for the console, the line end of
// list-directed output and the line reading of list-directed input (the
// file-name prompt).
#ifndef UNITIO_CONNECTION_CONNECTION_H
#define UNITIO_CONNECTION_CONNECTION_H

#include <stddef.h>
#include <stdint.h>

#include "unitio/platform/platform.h"
#include "unitio/unformatted/form.h"
#include "unitio/unitio.h"

namespace unitio::detail {

enum {
    file_buffer_size = 1024,    // transfer buffer of a file connection
    device_buffer_size = 132,   // of the console and of devices
    max_connections = 61,       // entries of the connection table
    max_name_length = 259,      // characters of a file name
    lowest_unit = -32767,
    highest_unit = 32767
};

enum ConnectionKind {
    kind_file,     // a sequential formatted file: no carriage control
    kind_device,   // the console or a named device: carriage control
    kind_internal  // an internal file: records in the program's memory
};

struct Connection {
    int unit;                       // unit number (table entries only)
    char name[max_name_length + 1]; // trimmed name, zero-terminated ("CON" for the console)
    int handle;                     // operating-system handle in use now
    int input_handle;               // console: standard input
    int output_handle;              // console: standard output
    ConnectionKind kind;            // file or device
    bool is_console;                // resolves to the console connections
    bool is_shared_console;         // one connection serving both directions
    FileAccess access;              // access actually granted
    FileAccess allowed;             // directions its statements may take (an action of io_open_with)
    bool is_scratch;                // an unnamed file, gone when closed
    bool direction_pending;         // a pipe by name, opened (in that direction)
                                    // by its first transfer: no handle until then
    bool pipe_unread;               // a named pipe opened for reading because output
                                    // (its first statement's, or the action asked for)
                                    // found no reader: output is refused, naming that cause
    bool has_identity;              // `identity` is known (files)
    FileIdentity identity;          // volume and file index of the open file

    char *buffer;                   // transfer buffer
    int capacity;                   // its size: 1024 or 132
    int next;                       // input: index of the next unread byte
    int last;                       // input: index of the last valid byte, -1 when empty
    int fill;                       // output: bytes collected in the buffer
    bool output_pending;            // the buffer holds output not yet written
    int64_t buffer_offset;          // file offset at which the buffer begins
    int64_t statement_start;        // output: file offset where the records of the
                                    // output statement in progress begin
    int64_t line_end_written;       // output: file offset after the last line end written
    int bytes_read;                 // input: bytes of the buffer that came from the source

    bool write_state;               // the last transfer was output (console: a line is open)
    bool final_line_end_written;    // closing has already ended the line
    bool end_of_file;               // a read found no more data
    bool line_open_at_end;          // input: the last chunk read did not end with LF
    bool cut_owed;                  // output: records could not be taken back (a failed
                                    // cut): the file is to be cut at buffer_offset
                                    // before anything more is done with it
    bool record_left_open;          // input: a record was left unfinished (a read failed
                                    // inside it, or while its rest was passed over); the
                                    // next READ passes over its rest first
    bool prompt_open;               // a formatted record ended by $ keeps the line open:
                                    // input reads on it, the next record has no line control
    bool separator_runs;            // input: a separator has been seen followed by more
                                    // separators (a hint for the scanner's speed only)

    // An internal file (kind_internal): records in the program's memory.
    char *records;                  // the first record
    int64_t record_length;          // characters of each record
    int32_t record_count;           // records in all
    int32_t next_record;            // index of the next record to read or write
    bool record_end_due;            // list-directed input: the record end is given next
    // Opened at the end of its data, whose last record has no line end:
    // the first output statement there writes one first.
    int line_end_owed;              // 0, 1 (LF after a CR) or 2 (CR LF)
    int64_t line_end_owed_at;       // the end of that data

    // Settings that io_open gives a connection.
    bool blanks_null;               // blanks in numeric input are ignored
    bool no_delimiters;             // character output without quotes
    bool pad_short_records;         // short input records read as extended with blanks
    bool carriage_control;          // first character of an output record is line control

    // Form and access (unformatted/form.h): formatted sequential unless
    // io_open_with or io_open_direct asked for more.
    ConnectionForm form;
};

enum Direction { direction_input, direction_output };

// Connects a unit that no io_open has connected, for the first statement
// that names it (file connection).
Connection *connect_implicitly(int unit, Direction direction);
// Opens a pipe named as a file in the direction of the first statement
// that transfers through it.
void open_pipe_for(Connection *c, Direction direction);

// Names as io_open takes them: at most `len` characters and at most 259,
// without leading and trailing blanks.  False when a zero byte lies among
// the `len` characters (an invalid name, F6412), which `to` shows as '?'.
[[nodiscard]] bool take_name(char *to, const char *from, size_t len);
bool equal_ignoring_case(const char *a, size_t a_len, const char *b);

struct DeviceName {
    const char *name;  // as compared, and as the connection is named
    const char *path;  // what it reaches here; null for CON and ERR
};
// The device a name stands for (USER already replaced by CON), or null.
const DeviceName *device_of(const char *name);
// Another unit's table connection to the device, or to the file of
// identity `id` when the name exists; null when there is none.
Connection *connection_to(const DeviceName *device, bool exists, FileIdentity id, int except_unit);
// The error number of a failed open or look-up.
int open_error_number(OpenOutcome outcome);

// Puts a file connection into write state, cutting the file at the
// position that input has consumed.
void enter_write_state(Connection *c);
// The file position just after the last byte that input has consumed.
int64_t consumed_position(const Connection *c);
// Empties a file connection's transfer buffer, which then begins at
// `position` of the file.
void empty_buffer_at(Connection *c, int64_t position);
// Closes and removes one table entry: its output written, its handle
// closed (a failed close of a file is reported once the unit is free).
void close_connection(Connection *c);
// Closes a connection's handle and forgets it, writing nothing more: a
// table entry whose closing failed, or one that could not be set up.
void drop_connection(Connection *c);

// Allocates a connection record with its buffer; reports F6700 when no
// memory is left.
Connection *new_connection(ConnectionKind kind);
void free_connection(Connection *c);

}  // namespace unitio::detail

#endif
