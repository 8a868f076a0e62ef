// The statement interface: begin and end calls of output statements and
// the store of their items (the item calls are in output.cpp), the begin
// call of input statements (their item and end calls are in input.cpp), the unit checks, the resolution of a unit to
// its connection, and the record of the statement in progress that
// catches calls out of order.
#include <string.h>

#include <bit>

#include "unitio/connection/connection.h"
#include "unitio/connection/file_output.h"
#include "unitio/format/formatted.h"
#include "unitio/frame/frame.h"
#include "unitio/number/number_text.h"
#include "unitio/output/list_record.h"
#include "unitio/output/output.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"
#include "unitio/statement/units.h"
#include "unitio/unformatted/unformatted.h"

namespace unitio::detail {

Statement statement;
Connection *console_in;
Connection *console_out;
Connection *connection_table[max_connections];

int last_found_entry;

Connection *search_connections(int unit) {
    for (int i = 0; i < max_connections; ++i)
        if (Connection *c = connection_table[i]; c && c->unit == unit) {
            last_found_entry = i;
            return c;
        }
    return nullptr;
}

static bool unit_in_range(int unit) { return unit >= lowest_unit && unit <= highest_unit; }

// A console connection for a statement of the given direction.  The
// shared connection switches to the handle of the statement's direction,
// whichever unit named it; a connection of its own keeps its handle.
static Connection *console_for(Connection *c, Direction direction) {
    if (c->is_shared_console)
        c->handle = direction == direction_input ? c->input_handle : c->output_handle;
    return c;
}

static Connection *console_for(Direction direction) {
    return console_for(direction == direction_input ? console_in : console_out, direction);
}

// A unit connected with an action refuses statements of the other
// direction before anything is transferred: an input statement as a
// failed read, an output statement as a refused write.
[[noreturn]] static void refuse_direction(Connection *c, Direction direction) {
    statement.connection = c;
    if (direction == direction_input)
        rt_io_error(6500, stmt_read);
    rt_io_error(6421, stmt_write);
}

Connection *resolve_other_unit(int unit, Direction direction) {
    if (unit == io_unit_star_out || unit == io_unit_star_in)
        return console_for(direction);
    Connection *c = find_connection(unit);
    if (c && !(c->allowed & (direction == direction_input ? access_read : access_write)))
        refuse_direction(c, direction);
    if (c && takes_record_statements(c->form))
        check_statement_form(c);
    if (!c) {
        switch (unit) {
        case 0:
            return console_for(direction);
        case 5:
            return console_for(console_in, direction);
        case 6:
            return console_for(console_out, direction);
        default:
            c = connect_implicitly(unit, direction);
            break;
        }
    }
    if (c->direction_pending)
        open_pipe_for(c, direction);
    return c->is_console ? console_for(direction) : c;
}

void *grow_storage(void *old, size_t old_bytes, size_t new_bytes) {
    void *p = plat_alloc(new_bytes);
    if (!p)
        rt_io_error(6700, stmt_none);
    if (old_bytes)
        memcpy(p, old, old_bytes);
    plat_release(old);
    return p;
}

/* Statements in progress ------------------------------------------------ */

void name_unit_for_report(int unit) {
    if (unit == unit_named_already)
        return;
    const Connection *c = nullptr;
    bool designator = unit == io_unit_star_out || unit == io_unit_star_in;
    if (!designator && unit_in_range(unit))
        c = find_connection(unit);
    if (c) {
        strcpy(error_unit_name, c->name);
    } else if (designator || unit == 0 || unit == 5 || unit == 6) {
        strcpy(error_unit_name, "CON");
    } else {
        int n = int4_text(unit, error_unit_name);
        error_unit_name[n] = '\0';
    }
}

int4 begin_statement_call(StatementKind kind, int unit, StatementState progress) {
    if (statement.state == state_output || statement.state == state_input) [[unlikely]] {
        name_unit_for_report(unit);
        return report_misuse(6930, kind, for_any);
    }
    take_trap_request();
    statement.state = progress;
    return 0;
}

int4 call_outside_statement(StatementState expected, bool ends) {
    if (statement_abandoned()) {
        if (ends)
            statement.state = state_none;
        return statement.status;
    }
    MessageFor variant = for_any;
    if (statement.state == state_output || statement.state == state_input)
        variant = expected == state_output ? for_output_call : for_input_call;
    return report_misuse(6931, stmt_none, variant);
}

/* Beginning a statement ------------------------------------------------- */

// The console designator of the other direction (io_unit_star_out for
// an input statement, io_unit_star_in for an output one): no unit out of
// range, but the wrong one of the two, reported with the statement's kind
// and the designator's number.
[[noreturn]] static void refuse_other_designator(StatementKind kind, int unit) {
    Connection shown{};
    shown.name[int4_text(unit, shown.name)] = '\0';
    statement.connection = &shown;
    try {
        rt_io_error_for(6314, kind, kind == stmt_read ? for_output_designator : for_input_designator);
    } catch (...) {
        statement.connection = nullptr;
        throw;
    }
}

void begin_statement(StatementKind kind, int unit, int own_designator) {
    fresh_statement(kind, unit);
    if (unit != own_designator && !unit_in_range(unit)) {
        if (unit == io_unit_star_in || unit == io_unit_star_out)
            refuse_other_designator(kind, unit);
        rt_io_error(6314, stmt_none);
    }
}

Connection *begin_unit_statement(StatementKind kind, int unit) {
    bool console = unit == io_unit_star_in || unit == io_unit_star_out;
    begin_statement(kind, unit, console ? unit : io_unit_star_out);
    Connection *c = console ? nullptr : find_connection(unit);
    if (!c || c->is_console)
        return nullptr;
    statement.connection = c;
    return c;
}

/* Output statements ------------------------------------------------------ */

enum { streaming_items = 4096 };  // bytes of items collected before they are laid out

// A statement on a file connection is laid out as its items come, so
// that it needs no item store: from its begin call when the unit is in
// write state already, else once its items have filled the store (the
// cut then comes with its first records, not at its end call).  Nothing
// is connected earlier than the end call would have done it, and the
// file gets the same writes in the same order, only the full transfer
// buffers sooner; a statement that never ends has its records taken back
// (an ordinary file is cut back to where they began).  The console and
// devices keep their records until the end call.
static bool lays_out_as_items_come(const Connection *c, bool cut_allowed) {
    // A pipe by name opens its end only when the end call resolves it.
    return c->kind == kind_file && (c->allowed & access_write) && !c->direction_pending &&
           (c->write_state || cut_allowed) && !termination_in_progress &&
           !takes_record_statements(c->form);
}

static Connection *file_to_lay_out_on(bool cut_allowed) {
    if (statement.internal || statement.unit == io_unit_star_out ||
        statement.unit == io_unit_star_in)
        return nullptr;
    Connection *c = find_connection(statement.unit);
    return c && lays_out_as_items_come(c, cut_allowed) ? c : nullptr;
}

static void start_laying_out(Connection *c) {
    statement.connection = c;
    if (!c->write_state)
        enter_write_state(c);
    begin_statement_records(c);
    begin_layout(c);
    statement.streaming = c;
}

// Makes the item store hold at least `n` more bytes than it holds now.
// A statement on a file connection lays out what it has collected instead,
// so that a statement of any number of items needs no more memory than
// this and the transfer buffer.  Apart from item_room, which then stays a
// few instructions in every item call.
[[gnu::noinline]] static void grow_items(size_t n) {
    if (statement.item_bytes >= streaming_items) {
        if (Connection *c = file_to_lay_out_on(true)) {
            start_laying_out(c);
            lay_out_items(c, statement.items, statement.items + statement.item_bytes);
            statement.item_bytes = 0;
            if (statement.item_capacity >= n)
                return;
        }
    }
    size_t grown = statement.item_capacity ? statement.item_capacity : 256;
    while (grown - statement.item_bytes < n)
        grown *= 2;
    statement.items = static_cast<unsigned char *>(
        grow_storage(statement.items, statement.item_bytes, grown));
    statement.item_capacity = grown;
}

// Room for `n` more bytes of items; gives the first.
static unsigned char *item_room(size_t n) {
    if (statement.item_capacity - statement.item_bytes < n) [[unlikely]]
        grow_items(n);
    unsigned char *at = statement.items + statement.item_bytes;
    statement.item_bytes += n;
    return at;
}

void append_item(ItemKind kind, uint32_t word) {
    unsigned char *at = item_room(item_head_bytes);
    at[0] = kind;
    memcpy(at + 1, &word, sizeof word);
}

// Every begin of a list-directed WRITE but the usual one; apart from
// io_begin_write, whose usual path then saves no registers.
[[gnu::noinline]] static int4 begin_write_otherwise(int4 unit) {
    if (int4 refused = begin_statement_call(stmt_write, unit, state_output))
        return refused;
    return statement_call([&] {
        begin_statement(stmt_write, unit, io_unit_star_out);
        if (Connection *c = file_to_lay_out_on(false))
            start_laying_out(c);
    });
}

extern "C" UNITIO_API int4 io_begin_write(int4 unit) {
    // The usual case, no statement in progress and a file of the entry
    // found last already in write state, in one step that cannot fail:
    // begin_statement_call with nothing to refuse, and then no entry holds
    // a designator or a unit out of range, and nothing is connected or cut.
    Connection *c = entry_found_last(unit);
    if (statement.state != state_output && statement.state != state_input && c &&
        lays_out_as_items_come(c, false)) [[likely]] {
        take_trap_request();
        statement.state = state_output;
        fresh_statement(stmt_write, unit);
        start_laying_out(c);
        return statement.status;
    }
    return begin_write_otherwise(unit);
}

void append_text(const char *text, int4 len) {
    uint32_t n = len > 0 ? static_cast<uint32_t>(len) : 0;
    unsigned char *at = item_room(item_head_bytes + size_t(n));
    at[0] = item_text;
    memcpy(at + 1, &n, sizeof n);
    if (n)
        memcpy(at + item_head_bytes, text, n);
}

void append_real8(uint64_t bits) {
    unsigned char *at = item_room(item_head_bytes + 4);
    at[0] = item_real8;
    memcpy(at + 1, &bits, sizeof bits);
}

void append_item_bytes(ItemKind kind, const void *value, size_t size) {
    unsigned char *at = item_room(1 + size);
    at[0] = kind;
    memcpy(at + 1, value, size);
}

void put_formatted(ItemType type, int32_t integer, uint64_t real_bits, const char *text,
                   int4 len) {
    formatted_put(OutputValue{type, integer, real_bits, text, len > 0 ? len : 0});
}

void lay_out_stored(Connection *c) {
    lay_out_items(c, statement.items, statement.items + statement.item_bytes);
    statement.item_bytes = 0;
}

static void end_write() {
    if (statement.unformatted) {
        end_unformatted_write();
        return;
    }
    if (statement.formatted) {
        end_formatted_write();
        return;
    }
    Connection *c = statement.streaming;
    if (!c) {
        c = statement.internal ? &internal_file : resolve_unit(statement.unit, direction_output);
        statement.kind = stmt_write;
        statement.connection = c;
        if (c->kind == kind_file) {
            if (!c->write_state)
                enter_write_state(c);
            begin_statement_records(c);
        }
        begin_layout(c);
    }
    if (statement.item_bytes)
        lay_out_items(c, statement.items, statement.items + statement.item_bytes);
    end_layout(c);
    statement.streaming = nullptr;
    // Once termination has run, no close will come to write the buffer.
    if (termination_in_progress && c->kind == kind_file)
        flush_output(c);
    c->final_line_end_written = false;
    statement.item_bytes = 0;
}

// Every end of a list-directed WRITE but the usual one; apart from
// io_end_write, whose usual path then saves no registers.
[[gnu::noinline]] static int4 end_write_otherwise() {
    // The usual formatted one, whose end cannot fail either.
    if (statement.state == state_output && statement.formatted && end_formatted_write_at_once()) {
        statement.state = state_none;
        return statement.status;
    }
    return end_call<state_output>(end_write);
}

extern "C" UNITIO_API int4 io_end_write(void) {
    // The usual end of an unformatted sequential record (unformatted.h).
    if (Connection *r = statement.appending; r && end_unformatted_record_in_place(r)) [[likely]] {
        statement.state = state_none;
        return 0;
    }
    // The usual case, a statement laid out as its items came whose last
    // record owes no blanks and goes into the transfer buffer without a
    // write.
    Connection *c = statement.streaming;
    if (statement.state == state_output && c && !statement.item_bytes &&
        !list_record.pending_blanks && !termination_in_progress &&
        end_record_without_writing(c)) [[likely]] {
        statement.streaming = nullptr;
        c->final_line_end_written = false;
        statement.state = state_none;
        return statement.status;
    }
    return end_write_otherwise();
}

// The begin call of a formatted statement on a unit: the unit is
// resolved at once, so that the format's errors name it.
template <StatementKind kind, class Begin>
static int4 begin_formatted_call(int unit, const char *format, int4 format_len, Begin begin) {
    constexpr bool output = kind == stmt_write;
    if (int4 refused = begin_statement_call(kind, unit, output ? state_output : state_input))
        return refused;
    return statement_call([&] {
        begin_statement(kind, unit, output ? io_unit_star_out : io_unit_star_in);
        Connection *c = resolve_unit(unit, output ? direction_output : direction_input);
        statement.kind = kind;
        begin(c, format, format_len);
    });
}

// Every begin of a formatted WRITE but the usual one; apart from
// io_begin_write_formatted, whose usual path then saves no registers.
[[gnu::noinline]] static int4 begin_write_formatted_otherwise(int4 unit, const char *format,
                                                              int4 format_len) {
    return begin_formatted_call<stmt_write>(unit, format, format_len, begin_formatted_write);
}

extern "C" UNITIO_API int4 io_begin_write_formatted(int4 unit, const char *format, int4 format_len) {
    // The usual case, as io_begin_write's: no statement in progress, the
    // file of the entry found last in write state, resolved as it stands,
    // and the format parsed last.  Nothing is refused, connected, cut or
    // parsed, and nothing can fail.
    Connection *c = entry_found_last(unit);
    if (statement.state != state_output && statement.state != state_input && c &&
        c->kind == kind_file && c->write_state && resolves_at_once(c)) [[likely]] {
        if (const ParsedFormat *f = format_parsed_last(format, format_len)) [[likely]] {
            take_trap_request();
            statement.state = state_output;
            fresh_statement(stmt_write, unit);
            begin_formatted_write_on_file(c, f);
            return statement.status;
        }
    }
    return begin_write_formatted_otherwise(unit, format, format_len);
}

/* Input statements ------------------------------------------------------- */

extern "C" UNITIO_API int4 io_begin_read(int4 unit) {
    if (int4 refused = begin_statement_call(stmt_read, unit, state_input))
        return refused;
    return statement_call([&] { begin_statement(stmt_read, unit, io_unit_star_in); });
}

extern "C" UNITIO_API int4 io_begin_read_formatted(int4 unit, const char *format, int4 format_len) {
    return begin_formatted_call<stmt_read>(unit, format, format_len, begin_formatted_read);
}

}  // namespace unitio::detail
