// Statements: the statement interface that programs call.
//
// This folder owns the statement in progress (its kind, unit, trap and
// status, the item store of list-directed output), the begin, item and
// end calls and the checks that catch calls out of order (statement.cpp),
// trapped conditions (trap.cpp), the units and their resolution to
// connections (units.h), and the statements on internal files.  It calls
// every other part of the library: connections, list-directed output and
// input, the format engine, and the frame's error reports.
#ifndef UNITIO_STATEMENT_STATEMENT_H
#define UNITIO_STATEMENT_STATEMENT_H

#include <stddef.h>
#include <stdint.h>

#include "unitio/unformatted/form.h"
#include "unitio/unitio.h"

namespace unitio::detail {

struct Connection;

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
// its length in 4 bytes and its characters.  The other kinds are their
// kind byte and their value's bytes (an int2 is stored as an int4): an
// int8 in 8, a complex8 its two real4 parts, a complex16 its two real8s.
enum ItemKind : uint8_t {
    item_text, item_int4, item_real4, item_real8, item_logical,
    item_int8, item_complex8, item_complex16
};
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
    bool unformatted;        // items are bytes (unformatted/): an unformatted,
                             // direct unformatted or stream statement
    uint8_t access;          // the access it is for: sequential, direct or stream
    unsigned char *items;    // output: the items collected so far
    Connection *streaming;   // output on a file laid out as its items come
    Connection *formatted_file;  // formatted output on a file: its connection (the
                             // records it hands over are taken back if it never ends)
    Connection *appending;   // an unformatted sequential output statement in progress
                             // whose items may go straight into this connection's
                             // transfer buffer (unformatted.h); null once it ends or
                             // is abandoned, whatever ends it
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
// An item of the other kinds: its kind byte and its `size` (at least 4)
// bytes of value.
void append_item_bytes(ItemKind kind, const void *value, size_t size);
void lay_out_stored(Connection *c);
inline Connection *laying_out() {
    Connection *c = statement.streaming;
    if (c && statement.item_bytes) [[unlikely]]
        lay_out_stored(c);
    return c;
}

// The state of a statement being begun, before anything of it is done.
inline void fresh_statement(StatementKind kind, int unit) {
    statement.kind = kind;
    statement.unit = unit;
    statement.started = false;
    statement.connection = nullptr;
    statement.formatted = false;
    statement.internal = false;
    statement.unformatted = false;
    statement.access = access_sequential;
    statement.streaming = nullptr;
    statement.formatted_file = nullptr;
    statement.appending = nullptr;
    statement.item_bytes = 0;
}

// Begins a statement of `kind` on `unit`: a fresh statement state, and
// F6314 for a unit out of range other than `own_designator`.
void begin_statement(StatementKind kind, int unit, int own_designator);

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

}  // namespace unitio::detail

#endif
