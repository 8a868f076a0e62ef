// The statement calls of unformatted, direct unformatted and stream
// statements: their items as bytes in the connection's byte order, the
// array calls, the end calls and what a trapped condition leaves; and
// the reading of a connection's bytes through its transfer buffer.
#include <string.h>

#include "unitio/connection/file_output.h"
#include "unitio/edit/edit.h"
#include "unitio/format/formatted.h"
#include "unitio/frame/frame.h"
#include "unitio/input/input.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"
#include "unitio/statement/units.h"
#include "unitio/unformatted/records.h"
#include "unitio/unformatted/unformatted.h"

namespace unitio::detail {

RecordStatement record_statement;

Connection *begin_record_statement(int unit, bool output) {
    record_statement = RecordStatement{};
    Connection *c = resolve_unit(unit, output ? direction_output : direction_input);
    statement.kind = output ? stmt_write : stmt_read;
    statement.connection = c;
    // The console transfers for a unit connected to CON: the unit's own
    // connection has the form.  The console's own units are formatted.
    const Connection *entry = c;
    if (c->is_console) {
        bool designator = unit == io_unit_star_in || unit == io_unit_star_out;
        const Connection *own = designator ? nullptr : find_connection(unit);
        static const Connection formatted_console{};
        entry = own ? own : &formatted_console;
    }
    if (entry != c || !takes_record_statements(c->form))
        check_statement_form(entry);
    record_statement = RecordStatement{c, entry->form.access, reverses_bytes(entry->form)};
    return c;
}

/* Items ------------------------------------------------------------------ */

static void put_bytes(const unsigned char *bytes, size_t n) {
    Connection *c = record_statement.c;
    switch (record_statement.access) {
    case access_sequential: return sequential_put(c, bytes, n);
    case access_stream: return stream_put(c, bytes, n);
    case access_direct: return direct_put(c, bytes, n);
    }
}

static void get_bytes(unsigned char *to, size_t n, bool whole) {
    Connection *c = record_statement.c;
    switch (record_statement.access) {
    case access_sequential: return sequential_get(c, to, n, whole);
    case access_stream: return stream_get(c, to, n);
    case access_direct: return direct_get(c, to, n);
    }
}

void put_unformatted_otherwise(const void *bytes, size_t n, bool number) {
    if (number && record_statement.reversed) {
        unsigned char reversed[8];
        reverse_into(reversed, bytes, n);
        return put_bytes(reversed, n);
    }
    put_bytes(static_cast<const unsigned char *>(bytes), n);
}

static size_t size_of_item(int type) {
    switch (type) {
    case type_int2: return 2;
    case type_int8:
    case type_real8: return 8;
    case type_int4:
    case type_real4:
    case type_logical: return 4;
    default: return 0;
    }
}

void get_unformatted(int type, void *variable, int64_t length) {
    if (type == type_text) {
        get_bytes(static_cast<unsigned char *>(variable), static_cast<size_t>(length), false);
        return;
    }
    size_t n = size_of_item(type);
    unsigned char bytes[8] = {};
    get_bytes(bytes, n, true);
    if (record_statement.reversed) {
        unsigned char ordered[8];
        reverse_into(ordered, bytes, n);
        memcpy(bytes, ordered, n);
    }
    if (type == type_logical) {
        int32_t word;
        memcpy(&word, bytes, 4);
        *static_cast<int32_t *>(variable) = word != 0;
        return;
    }
    memcpy(variable, bytes, n);
}

// The array calls belong to statements of items as bytes alone.
static bool array_call_fits(int4 count, int4 size) {
    if (!statement.unformatted) {
        // A list-directed statement may not have resolved its unit yet:
        // the report names the unit's connection all the same.
        if (!statement.connection && !statement.internal)
            statement.connection = find_connection(statement.unit);
        rt_io_error(6950, statement.kind);
    }
    return count > 0 && (size == 1 || size == 2 || size == 4 || size == 8);
}

extern "C" UNITIO_API int4 io_put_array(const void *elements, int4 count, int4 size) {
    return item_call<state_output>([&] {
        if (!array_call_fits(count, size))
            return;
        size_t total = static_cast<size_t>(count) * static_cast<size_t>(size);
        const unsigned char *p = static_cast<const unsigned char *>(elements);
        if (!record_statement.reversed || size == 1)
            return put_bytes(p, total);
        unsigned char chunk[4096];
        while (total > 0) {
            size_t n = total < sizeof chunk ? total : sizeof chunk;
            for (size_t i = 0; i < n; i += static_cast<size_t>(size))
                reverse_into(chunk + i, p + i, static_cast<size_t>(size));
            put_bytes(chunk, n);
            p += n;
            total -= n;
        }
    });
}

extern "C" UNITIO_API int4 io_get_array(void *elements, int4 count, int4 size) {
    return item_call<state_input>([&] {
        if (!array_call_fits(count, size))
            return;
        size_t total = static_cast<size_t>(count) * static_cast<size_t>(size);
        unsigned char *p = static_cast<unsigned char *>(elements);
        get_bytes(p, total, false);
        if (record_statement.reversed && size > 1) {
            for (size_t i = 0; i < total; i += static_cast<size_t>(size)) {
                unsigned char ordered[8];
                reverse_into(ordered, p + i, static_cast<size_t>(size));
                memcpy(p + i, ordered, static_cast<size_t>(size));
            }
        }
    });
}

void end_unformatted_write() {
    statement.appending = nullptr;
    Connection *c = record_statement.c;
    switch (record_statement.access) {
    case access_sequential: return sequential_end_write(c);
    case access_stream: return stream_end_write(c);
    case access_direct: return direct_end_write(c);
    }
}

void end_unformatted_read() {
    Connection *c = record_statement.c;
    switch (record_statement.access) {
    case access_sequential: return sequential_end_read(c);
    case access_stream: return stream_end_read(c);
    case access_direct: return direct_end_read(c);
    }
}

void finish_abandoned_unformatted() {
    if (!record_statement.c)
        return;  // refused before it was resolved
    if (record_statement.access == access_stream)
        return stream_abandoned();
    if (statement.kind == stmt_write) {
        take_back_unformatted_record();
        return;
    }
    switch (record_statement.access) {
    case access_sequential: return sequential_abandoned(statement.status);
    case access_direct:
    case access_stream: break;
    }
}

/* Begin calls ------------------------------------------------------------ */

// The begin call of a direct or stream statement, unformatted unless
// `formatted`.
template <class Begin>
static int4 begin_positioned(StatementKind kind, int unit, AccessMode access, Begin begin,
                             bool formatted = false) {
    bool output = kind == stmt_write;
    if (int4 refused = begin_statement_call(kind, unit, output ? state_output : state_input))
        return refused;
    return statement_call([&] {
        begin_statement(kind, unit, output ? io_unit_star_out : io_unit_star_in);
        statement.unformatted = !formatted;
        statement.access = access;
        begin(begin_record_statement(unit, output));
    });
}

extern "C" UNITIO_API int4 io_begin_write_stream(int4 unit, int64_t position) {
    return begin_positioned(stmt_write, unit, access_stream,
                            [&](Connection *c) { stream_begin(c, position, true); });
}

extern "C" UNITIO_API int4 io_begin_read_stream(int4 unit, int64_t position) {
    return begin_positioned(stmt_read, unit, access_stream,
                            [&](Connection *c) { stream_begin(c, position, false); });
}

extern "C" UNITIO_API int4 io_begin_write_direct(int4 unit, int4 record) {
    return begin_positioned(stmt_write, unit, access_direct,
                            [&](Connection *c) { direct_begin(c, record, true, false); });
}

extern "C" UNITIO_API int4 io_begin_read_direct(int4 unit, int4 record) {
    return begin_positioned(stmt_read, unit, access_direct,
                            [&](Connection *c) { direct_begin(c, record, false, false); });
}

extern "C" UNITIO_API int4 io_begin_write_direct_formatted(int4 unit, int4 record,
                                                           const char *format, int4 format_len) {
    return begin_positioned(
        stmt_write, unit, access_direct,
        [&](Connection *c) {
            direct_begin(c, record, true, true);
            begin_formatted_write(c, format, format_len);
        },
        true);
}

extern "C" UNITIO_API int4 io_begin_read_direct_formatted(int4 unit, int4 record,
                                                          const char *format, int4 format_len) {
    return begin_positioned(
        stmt_read, unit, access_direct,
        [&](Connection *c) {
            direct_begin(c, record, false, true);
            begin_formatted_read(c, format, format_len);
        },
        true);
}

// Every begin of an unformatted sequential WRITE but the usual one;
// apart from io_begin_write_unformatted, whose usual path then saves no
// registers.
[[gnu::noinline]] static int4 begin_write_unformatted_otherwise(int4 unit) {
    if (int4 refused = begin_statement_call(stmt_write, unit, state_output))
        return refused;
    return statement_call([&] {
        begin_statement(stmt_write, unit, io_unit_star_out);
        statement.unformatted = true;
        sequential_begin_write(begin_record_statement(unit, true));
    });
}

extern "C" UNITIO_API int4 io_begin_write_unformatted(int4 unit) {
    // The usual case, in one step that cannot fail: nothing in progress,
    // and the entry found last a file that takes records in place (one
    // that can seek), in write state with room for the leading marker.
    // The unit then resolves to it with nothing refused or connected, as
    // resolve_unit and begin_record_statement would find (no entry holds
    // a designator or a unit out of range), and the record begins as
    // sequential_begin_write would begin it.
    Connection *c = entry_found_last(unit);
    if (statement.state != state_output && statement.state != state_input && c &&
        c->form.writes_in_place && c->write_state && c->fill <= file_buffer_size - 4) [[likely]] {
        take_trap_request();
        statement.state = state_output;
        fresh_statement(stmt_write, unit);
        statement.unformatted = true;
        statement.connection = c;
        record_statement = RecordStatement{c, access_sequential, false};
        // allow_in_place with no data yet in the subrecord, where no item
        // that fits in the buffer can overfill a subrecord of the limit's
        // usual size (a smaller one leaves the items to the general path).
        bool fits = subrecord_limit >= file_buffer_size;
        statement.appending = fits && !termination_in_progress ? c : nullptr;
        begin_record_in_place(c);
        return 0;  // take_trap_request has made it 0
    }
    return begin_write_unformatted_otherwise(unit);
}

extern "C" UNITIO_API int4 io_begin_read_unformatted(int4 unit) {
    if (int4 refused = begin_statement_call(stmt_read, unit, state_input))
        return refused;
    return statement_call([&] {
        begin_statement(stmt_read, unit, io_unit_star_in);
        statement.unformatted = true;
        sequential_begin_read(begin_record_statement(unit, false));
    });
}

void store_bytes(ByteStore *s, const unsigned char *bytes, size_t n) {
    if (s->capacity - s->count < n) {
        size_t grown = s->capacity ? s->capacity : 4096;
        while (grown - s->count < n)
            grown *= 2;
        s->bytes = static_cast<unsigned char *>(grow_storage(s->bytes, s->count, grown));
        s->capacity = grown;
    }
    memcpy(s->bytes + s->count, bytes, n);
    s->count += n;
}

void write_at(Connection *c, int64_t at, const unsigned char *bytes, size_t n, int64_t old_size,
              const unsigned char *old, size_t old_n) {
    WriteOutcome outcome = write_ok;
    size_t written = 0;
    if (!plat_seek(c->handle, at))
        outcome = write_failed;
    else
        outcome = plat_write(c->handle, reinterpret_cast<const char *>(bytes), n, &written);
    // The bytes read ahead no longer tell what the file holds.
    empty_buffer_at(c, at + static_cast<int64_t>(written));
    if (outcome == write_ok)
        return;
    PlatFailure failure = plat_last_failure();
    // The file as long as it was: a gap the write opened goes too.
    if (old_size >= 0 && at + static_cast<int64_t>(written) > old_size)
        plat_cut(c->handle, old_size);
    // And what it held where the write reached: no record is left half new.
    size_t undo = written < old_n ? written : old_n;
    if (undo > 0 && (!plat_seek(c->handle, at) ||
                     plat_write(c->handle, reinterpret_cast<const char *>(old), undo) != write_ok)) {
        empty_buffer_at(c, old_size >= 0 ? old_size : at);
        report_failed_undo(c, outcome, failure, plat_last_failure());
    }
    empty_buffer_at(c, old_size >= 0 ? old_size : at);
    report_write_failure(c, outcome, failure);
    rt_io_error(6421, statement.kind);  // a file reports every failure: not reached
}

/* Reading through the transfer buffer ----------------------------------- */

[[noreturn]] static void read_failed(StatementKind kind) {
    PlatFailure failure = plat_last_failure();
    rt_io_error_cause(6500, kind, failure.call, failure.cause);
}

size_t read_bytes(Connection *c, unsigned char *to, size_t n) {
    size_t got = 0;
    while (got < n) {
        if (c->next < c->bytes_read) {
            size_t left = static_cast<size_t>(c->bytes_read - c->next);
            size_t take = n - got < left ? n - got : left;
            memcpy(to + got, c->buffer + c->next, take);
            c->next += static_cast<int>(take);
            got += take;
            continue;
        }
        // The buffer is spent: it begins again where the data go on.
        c->buffer_offset += c->bytes_read;
        c->next = c->bytes_read = 0;
        c->last = -1;
        if (n - got >= static_cast<size_t>(c->capacity)) {
            // A large item is read straight into its variable.
            long k = plat_read(c->handle, reinterpret_cast<char *>(to + got), n - got);
            if (k < 0)
                read_failed(statement.kind);
            if (k == 0)
                break;
            c->buffer_offset += k;
            got += static_cast<size_t>(k);
            continue;
        }
        long k = plat_read(c->handle, c->buffer, static_cast<size_t>(c->capacity));
        if (k < 0)
            read_failed(statement.kind);
        if (k == 0)
            break;
        c->bytes_read = static_cast<int>(k);
        c->last = c->bytes_read - 1;
    }
    return got;
}

void move_input_to(Connection *c, int64_t position) {
    if (position >= c->buffer_offset && position <= c->buffer_offset + c->bytes_read) {
        c->next = static_cast<int>(position - c->buffer_offset);
        return;
    }
    if (!plat_seek(c->handle, position)) {
        PlatFailure failure = plat_last_failure();
        rt_io_error_cause(6421, statement.kind, failure.call, failure.cause);
    }
    empty_buffer_at(c, position);
}

void switch_to_input(Connection *c) {
    prepare_input(c);
    statement.started = true;
}

}  // namespace unitio::detail
