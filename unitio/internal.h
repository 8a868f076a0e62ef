// The library's own records: connections, the connection table, the
// statement in progress, and the error and termination entry points
// that every part of the library uses.
#ifndef UNITIO_INTERNAL_H
#define UNITIO_INTERNAL_H

#include <stddef.h>
#include <stdint.h>

#include "unitio/platform.h"
#include "unitio/unitio.h"

/* Connections ------------------------------------------------------------ */

enum {
    file_buffer_size = 1024,    // transfer buffer of a file connection
    device_buffer_size = 132,   // of the console and of devices
    max_connections = 61,       // entries of the connection table
    max_name_length = 259,      // characters of a file name
    lowest_unit = -32767,
    highest_unit = 32767
};

enum ConnectionKind {
    kind_file,    // a sequential formatted file: no carriage control
    kind_device   // the console or a named device: carriage control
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
    bool has_identity;              // `identity` is known (files)
    FileIdentity identity;          // volume and file index of the open file

    char *buffer;                   // transfer buffer
    int capacity;                   // its size: 1024 or 132
    int next;                       // input: index of the next unread byte
    int last;                       // input: index of the last valid byte, -1 when empty
    int fill;                       // output: bytes collected in the buffer
    bool output_pending;            // the buffer holds output not yet written
    int64_t buffer_offset;          // file offset at which the buffer begins
    int bytes_read;                 // input: bytes of the buffer that came from the source

    bool write_state;               // the last transfer was output (console: a line is open)
    bool final_line_end_written;    // closing has already ended the line
    bool end_of_file;               // a read found no more data
    bool line_open_at_end;          // input: the last chunk read did not end with LF

    // Settings that io_open gives a connection.
    bool blanks_null;               // blanks in numeric input are ignored
    bool no_delimiters;             // character output without quotes
    bool pad_short_records;         // short input records read as extended with blanks
    bool carriage_control;          // first character of an output record is line control
};

// The console connections: one shared, or one per direction.  Both
// pointers name the same record when the console is shared.
extern Connection *console_in;
extern Connection *console_out;

// The connection table, searched in table order.
extern Connection *connection_table[max_connections];

Connection *find_connection(int unit);

enum Direction { direction_input, direction_output };

// Resolves the unit of a statement that starts transferring (console
// designators, table entries, units 0, 5 and 6, and otherwise the
// implicit connection).
Connection *resolve_unit(int unit, Direction direction);

// Connects a unit that no io_open has connected, for the first statement
// that names it (file connection).
Connection *connect_implicitly(int unit, Direction direction);

// Puts a file connection into write state, cutting the file at the
// position that input has consumed.
void enter_write_state(Connection *c);
// Writes a file connection's unwritten output (before input reads, and at close).
void flush_output(Connection *c);
// Closes and removes one table entry; close_all runs at termination.
void close_connection(Connection *c);
void close_all_connections();

// Allocates a connection record with its buffer; reports F6700 when no
// memory is left.
Connection *new_connection(ConnectionKind kind);
void free_connection(Connection *c);

/* Output records --------------------------------------------------------- */

// Appends bytes to a file connection's transfer buffer, writing the
// buffer whenever it is full.
void put_file_bytes(Connection *c, const char *bytes, size_t n);
// Ends an open console or device line with CR LF.
void end_console_line(Connection *c);
// Lays out the items of the output statement in progress on `c`.
void lay_out_statement(Connection *c);
// Reports a failed write by its outcome (F6422, F6421; others silent).
void report_write_outcome(WriteOutcome outcome);

/* The statement in progress ---------------------------------------------- */

enum StatementKind {
    stmt_unnamed = 0,
    stmt_close = 1,
    stmt_write = 2,
    stmt_endfile = 3,
    stmt_inquire = 4,
    stmt_locking = 5,
    stmt_open = 6,
    stmt_read = 7,
    stmt_rewind = 8,
    stmt_backspace = 9,
    stmt_eof = 10,
    stmt_debug = 11,
    stmt_allocate = 12,
    stmt_deallocate = 13,
    stmt_beginthread = 14,
    stmt_math = 15,
    stmt_none = 16,
    stmt_qwin = 17
};

// The items of an output statement lie one after another in one store,
// 5 bytes for a number: a kind byte, then the int4 or real4 value; a
// text is its kind byte, its length in 4 bytes and its characters.
enum ItemKind : uint8_t { item_text, item_int4, item_real4 };
enum { item_head_bytes = 5 };

struct Statement {
    StatementKind kind;      // shown in reports
    int unit;                // unit or designator given to the begin call
    bool started;            // input: the statement has begun transferring
    Connection *connection;  // the resolved connection, once resolved
    unsigned char *items;    // output: the items collected so far
    size_t item_bytes;       // bytes of the store in use
    size_t item_capacity;    // bytes of the store
};

extern Statement statement;

// Grows a buffer for the statement's item list; reports F6700 when no
// memory is left.
void *grow_storage(void *old, size_t old_bytes, size_t new_bytes);

/* Errors and termination ------------------------------------------------- */

// The name shown between the parentheses of a report, and the name
// being connected while a connection is made.
extern char error_unit_name[max_name_length + 1];

extern bool termination_in_progress;

// Raises an F error of a statement: copies the name of the statement's
// unit (kinds 0 to 10 other than OPEN), formats the message, reports.
// Never returns: the process ends, or during termination the closes are
// abandoned.
[[noreturn]] void rt_io_error(int number, StatementKind kind);

// Writes one report; ends the process with exit code 1 unless
// termination is in progress, in which case it returns.
extern "C" void rt_report_error(int number, const char *text, size_t text_length,
                                StatementKind kind);

// The message text of an F number.
const char *error_message(int number);

// Sets up the floating-point environment (traps, handler).
void fp_setup();

#endif
