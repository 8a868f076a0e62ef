// The library's own records: connections, the connection table, the
// statement in progress, and the error and termination entry points
// that every part of the library uses.
#ifndef UNITIO_INTERNAL_H
#define UNITIO_INTERNAL_H

#include <stddef.h>
#include <stdint.h>

#include "unitio/platform.h"
#include "unitio/unitio.h"

namespace unitio::detail {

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
    bool record_left_open;          // input: a failed read stopped the passing over of
                                    // the rest of a record; the next READ passes it over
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
};

// The console connections: one shared, or one per direction.  Both
// pointers name the same record when the console is shared.
extern Connection *console_in;
extern Connection *console_out;

// The connection table, searched in table order.
extern Connection *connection_table[max_connections];

// The table entry of a unit, or null.  Statements mostly name the unit
// of the one before, so the entry found last is looked at first; it is
// right as long as it still holds that unit (a unit has one entry at
// most).
extern int last_found_entry;
Connection *search_connections(int unit);
// The entry found last when it holds `unit`, else null.
inline Connection *entry_found_last(int unit) {
    Connection *c = connection_table[last_found_entry];
    return c && c->unit == unit ? c : nullptr;
}
inline Connection *find_connection(int unit) {
    if (Connection *c = entry_found_last(unit))
        return c;
    return search_connections(unit);
}

enum Direction { direction_input, direction_output };

// Resolves the unit of a statement that starts transferring (console
// designators, table entries, units 0, 5 and 6, and otherwise the
// implicit connection), refusing a direction that the unit's action
// forbids.  The usual case, the file connection of the entry found last
// that allows both directions, is decided here: no entry holds a
// designator, whose number lies outside the range of units.
Connection *resolve_other_unit(int unit, Direction direction);
inline Connection *resolve_unit(int unit, Direction direction) {
    if (Connection *c = entry_found_last(unit);
        c && !c->is_console && !c->direction_pending && c->allowed == access_read_write)
        return c;
    return resolve_other_unit(unit, direction);
}

// Connects a unit that no io_open has connected, for the first statement
// that names it (file connection).
Connection *connect_implicitly(int unit, Direction direction);
// Opens a pipe named as a file in the direction of the first statement
// that transfers through it.
void open_pipe_for(Connection *c, Direction direction);

// Names as io_open takes them: at most `len` characters, up to a zero
// byte and at most 259, without leading and trailing blanks.
void take_name(char *to, const char *from, size_t len);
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
// Writes a file connection's unwritten output (before input reads, and at close).
void flush_output(Connection *c);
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

/* Output records --------------------------------------------------------- */

// Appends bytes to a file connection's transfer buffer, writing the
// buffer whenever it is full.
void put_file_bytes(Connection *c, const char *bytes, size_t n);
// Marks where the records of an output statement begin on a file
// connection in write state: a failed write takes back only these.
inline void begin_statement_records(Connection *c) {
    c->statement_start = c->buffer_offset + c->fill;
}
// Ends an open console or device line with CR LF.
void end_console_line(Connection *c);
// Lays out the items of the output statement in progress on `c`: its
// first record opened (begin_layout, list_record.h), items placed in
// order (in one run or in several, with the same records), the last
// record ended.
void lay_out_items(Connection *c, const unsigned char *item, const unsigned char *end);
void end_layout(Connection *c);
// Takes back every record that the output statement laid out as its
// items came (statement.streaming), if any, has laid out: those in the
// transfer buffer are dropped, and an ordinary file is cut back to where
// they began.  For a statement that never ends, or that a trapped
// condition has abandoned.
void take_back_statement_records();
// Writes the line control that a console or device record's first
// character selects (none after a record that kept its line open) and
// returns the handle the record goes to.
int begin_device_record(Connection *c, char first);
// Reports a failed write, cut or positioning of `c` by its outcome:
// F6422 for lack of space, F6421 for a refusal and, on a file, for any
// other cause, which the console and devices let pass.
void report_write_outcome(const Connection *c, WriteOutcome outcome);
// The same with the failure noted when it happened.
void report_write_failure(const Connection *c, WriteOutcome outcome, PlatFailure failure);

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
// 5 bytes for a number: a kind byte, then the int4 or real4 value (a
// logical's 0 or 1; a real8 takes 4 bytes more); a text is its kind byte,
// its length in 4 bytes and its characters.
enum ItemKind : uint8_t { item_text, item_int4, item_real4, item_real8, item_logical };
enum { item_head_bytes = 5 };

// Where the statement in progress stands.  The item and end calls each
// compare it with the one value they accept, so that a call outside its
// statement costs them no more than the test they make anyway.
enum StatementState : uint8_t {
    state_none,       // no statement in progress
    state_output,     // an output statement: between its begin and end calls
    state_input,      // an input statement: likewise
    state_one_call,   // a statement of one call (OPEN, CLOSE, INQUIRE, ...) is running
    state_abandoned   // a trapped condition has ended its transfers: its calls
                      // return its status, and its end call (or the next begin) ends it
};

struct Statement {
    StatementKind kind;      // shown in reports
    int unit;                // unit or designator given to the begin call
    bool started;            // input: the statement has begun transferring
    int trap;                // conditions it traps: io_trap_error, io_trap_end
    int status;              // 0, or the status of the trapped condition that ended it
    StatementState state;    // in progress, and of which kind, or abandoned
    Connection *connection;  // the resolved connection, once resolved
    bool formatted;          // items are edited by a format as they come
    bool internal;           // on an internal file, not a unit
    unsigned char *items;    // output: the items collected so far
    Connection *streaming;   // output on a file laid out as its items come
    size_t item_bytes;       // bytes of the store in use
    size_t item_capacity;    // bytes of the store
};

extern Statement statement;

// The item calls of list-directed output (output.cpp) lay an item out at
// once when its statement is laid out as it comes (statement.streaming),
// else collect it in the item store (these, statement.cpp).  The item
// whose store filled up goes on the store still: laying_out() lays the
// store out before the next.
void append_item(ItemKind kind, uint32_t word);  // an int4, real4 or logical
void append_text(const char *text, int4 len);
void append_real8(uint64_t bits);
void lay_out_stored(Connection *c);
inline Connection *laying_out() {
    Connection *c = statement.streaming;
    if (c && statement.item_bytes) [[unlikely]]
        lay_out_stored(c);
    return c;
}

// Begins a statement of `kind` on `unit`: a fresh statement state, and
// F6314 for a unit out of range other than `own_designator`.
void begin_statement(StatementKind kind, int unit, int own_designator);

// The start of every input statement on its connection: F6405 after the
// end of the data, and the switch from output (a file writes what it
// holds; a console line still open is ended, unless a prompt keeps it).
void prepare_input(Connection *c);
inline bool statement_abandoned() { return statement.state == state_abandoned; }

// Begins a statement that acts on a unit's connection as it stands (CLOSE
// and the positioning statements): the unit's table connection, or null
// for an unconnected unit and for the console, which they leave alone.
Connection *begin_unit_statement(StatementKind kind, int unit);

// Grows a buffer for the statement's item list; reports F6700 when no
// memory is left.
void *grow_storage(void *old, size_t old_bytes, size_t new_bytes);

/* Trapped statements ----------------------------------------------------- */

// Thrown when a trapped condition abandons the statement in progress;
// every entry point of a statement catches it (statement_call).
struct StatementAbandoned {};

// The conditions asked for by io_trap, for the next statement begun.
extern int trap_request;

// Marks the statement being begun with the conditions io_trap asked for
// (and clears the request), and resets its status.  Inline: every
// statement begins with it (through begin_statement_call).
inline void take_trap_request() {
    statement.trap = trap_request;
    statement.status = 0;
    trap_request = 0;
}

// Called by rt_io_error before anything is reported.  Returns when the
// statement in progress does not trap the condition; otherwise records
// the status and throws StatementAbandoned.
void trap_condition(int number, StatementKind kind);

// Puts the statement's transfer state in order after it was abandoned.
void finish_abandoned_statement();

// Runs the body of a statement's call; a trapped condition that
// abandons the statement ends it here, with its status recorded.
template <class Body> void run_call_body(Body &&body) {
    try {
        body();
    } catch (const StatementAbandoned &) {
        finish_abandoned_statement();
    }
}

// One call of a statement: returns the statement's status.  A call of a
// statement already abandoned transfers nothing.
template <class Body> int4 statement_call(Body &&body) {
    if (statement_abandoned())
        return statement.status;
    run_call_body(body);
    return statement.status;
}

/* Statements in progress ------------------------------------------------- *
 *
 * Every entry point of a statement passes through one of these, so that
 * calls out of order are reported instead of transferring from the wrong
 * unit or losing records:
 *
 *   - a begin call, and every statement of one call, first calls
 *     begin_statement_call (one_call_statement does it for the latter);
 *   - an item call runs its body through item_call<state>, an end call
 *     through end_call<state>, with the state of its statement kind:
 *     state_output for WRITE, state_input for READ.
 *
 * The three misuses, each reported (never trapped) with its own number:
 * F6930 a statement begun while another is in progress, F6931 an item or
 * end call with no statement of its kind in progress, F6932 (at
 * termination) a statement still in progress when the run ends.
 *
 * A begin call, an item call and an end call are therefore written as
 *
 *     int4 io_begin_write(int4 unit) {
 *         if (int4 refused = begin_statement_call(stmt_write, unit, state_output))
 *             return refused;
 *         return statement_call([&] { ... });
 *     }
 *     int4 io_put_real4(real4 value) { return item_call<state_output>([&] { ... }); }
 *     int4 io_end_write(void) { return end_call<state_output>(end_write); }
 *
 * and any other output statement (another form, another kind of unit)
 * the same way, with stmt_write and state_output; an input statement
 * with stmt_read and state_input.
 */

// Refuses a statement begun while another is in progress (F6930, shown
// with `kind` and `unit`: the unit's connection name, CON, or its
// number), takes the trap request, and puts the statement in `progress`:
// state_output or state_input for a begin call, state_one_call for a
// statement of one call.  Returns 0, or 6930 once termination has run
// (the report is written and the program goes on).  An abandoned
// statement whose end call never came is given up here without a report.
int4 begin_statement_call(StatementKind kind, int unit, StatementState progress);
// The unit given to begin_statement_call by a statement that names no
// unit (INQUIRE by file): its report shows what error_unit_name holds.
enum { unit_named_already = INT32_MIN };

// An item or end call that found the statement not in the state it
// accepts: the status of an abandoned statement (an end call then ends
// it), or F6931 for a call outside a statement of its kind.  Apart from
// the calls, whose usual path is then one comparison.
[[gnu::cold, gnu::noinline]] int4 call_outside_statement(StatementState expected, bool ends);

// One item call of a statement in `expected` (state_output or state_input).
template <StatementState expected, class Body> int4 item_call(Body &&body) {
    if (statement.state != expected) [[unlikely]]
        return call_outside_statement(expected, false);
    run_call_body(body);
    return statement.status;
}

// The end call of a statement in `expected`: after it no statement is in
// progress, whatever its body met.
template <StatementState expected, class Body> int4 end_call(Body &&body) {
    if (statement.state != expected) [[unlikely]]
        return call_outside_statement(expected, true);
    run_call_body(body);
    statement.state = state_none;
    return statement.status;
}

// A statement of one call (OPEN, CLOSE, INQUIRE, FLUSH, ...): begins it,
// runs `body` and ends it.
template <class Body> int4 one_call_statement(StatementKind kind, int unit, Body body) {
    if (int4 refused = begin_statement_call(kind, unit, state_one_call))
        return refused;
    int4 status = statement_call(body);
    statement.state = state_none;
    return status;
}

// A statement on a unit's connection as it stands (CLOSE, FLUSH and the
// positioning statements): runs `body` with the unit's table connection;
// an unconnected unit and the console are left alone.
template <class Body> int4 unit_statement(StatementKind kind, int unit, Body body) {
    return one_call_statement(kind, unit, [&] {
        if (Connection *c = begin_unit_statement(kind, unit))
            body(c);
    });
}

// Writes into error_unit_name the name that a report shows for `unit`
// before it is resolved: its table connection's name, CON for the
// console, or else its number (unit_named_already: leaves it).
void name_unit_for_report(int unit);

/* Errors and termination ------------------------------------------------- */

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
    for_open_options   // the options of io_open_with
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

// Sets up the floating-point environment (traps, handler).
void fp_setup();

}  // namespace unitio::detail

#endif
