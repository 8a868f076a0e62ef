/*
 * File positioning: io_rewind, io_backspace and io_endfile; and io_flush,
 * which writes a unit's output where it stands.
 *
 * Only a file connection has a position.  The other devices are left
 * alone, and so is a unit that nothing has connected; on the console
 * REWIND and BACKSPACE forget the end of the data and do nothing else.
 *
 * A connection's logical position is the byte after the last one that
 * output has written, or, in read state, after the last one that input
 * has consumed from the buffer.  Moving it empties the buffer, so that
 * input reads on from there, and leaves write state, so that the next
 * output statement cuts the file there.
 */
#include "unitio/connection/connection.h"
#include "unitio/connection/file_output.h"
#include "unitio/frame/frame.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"
#include "unitio/statement/units.h"
#include "unitio/unformatted/unformatted.h"

namespace unitio::detail {

// A positioning statement: `body` runs on a file connection only.
template <class Body> static int4 file_statement(StatementKind kind, int unit, Body body) {
    return unit_statement(kind, unit, [&](Connection *c) {
        if (c->kind == kind_file)
            body(c);
    });
}

// The console connection that a READ of `unit` would read, or null for a
// unit that is not the console: the designators, units 0 and 5, a unit
// connected to CON, and unit 6, which reads where it writes, while no
// io_open has connected it.
static Connection *console_read_by(int unit) {
    if (unit == io_unit_star_in || unit == io_unit_star_out)
        return console_in;
    if (const Connection *c = find_connection(unit))
        return c->is_console ? console_in : nullptr;
    if (unit == 0 || unit == 5)
        return console_in;
    return unit == 6 ? console_out : nullptr;
}

// REWIND and BACKSPACE: `body` on a file connection, as file_statement.
// On the console they only forget the end of the data, for a user at a
// terminal may type more after it.
template <class Body> static int4 rewinding_statement(StatementKind kind, int unit, Body body) {
    return one_call_statement(kind, unit, [&] {
        if (Connection *c = begin_unit_statement(kind, unit)) {
            if (c->kind == kind_file)
                body(c);
        } else if (Connection *console = console_read_by(unit)) {
            console->end_of_file = false;
        }
    });
}

// The logical position; output still held is written first, and
// records that a failed cut could not take back are cut off now, so that
// no READ after the move finds them.
static int64_t logical_position(Connection *c) {
    settle_owed_cut(c);
    if (c->write_state) {
        flush_output(c);
        return c->buffer_offset;
    }
    return consumed_position(c);
}

// A positioning that failed, reported with its cause ("positioning of
// the file failed: illegal seek" for a pipe or a terminal named as a
// file): nothing was written, so it is no refused write.
[[noreturn]] static void positioning_failed() {
    PlatFailure failure = plat_last_failure();
    rt_io_error_cause(6421, statement.kind, failure.call, failure.cause);
}

static void move_to(Connection *c, int64_t position) {
    // A file that cannot be positioned (a pipe named as a file) would
    // otherwise read or write in the wrong place.  A pipe that no transfer
    // has opened yet has no position either.
    if (c->direction_pending) {
        plat_note_pipe_positioning();
        positioning_failed();
    }
    if (!plat_seek(c->handle, position))
        positioning_failed();
    empty_buffer_at(c, position);
    c->write_state = false;
}

// Reads the `n` bytes of the file at `from` into the buffer, which holds
// nothing of the unit's input while this goes on.
static void read_back(Connection *c, int64_t from, int n) {
    int error = plat_seek(c->handle, from) ? 0 : 6421;
    bool shrunk = false;  // the file ends before `from + n`: no call failed
    for (int got = 0; !error && got < n;) {
        long k = plat_read(c->handle, c->buffer + got, static_cast<size_t>(n - got));
        if (k <= 0) {
            error = 6500;
            shrunk = k == 0;
        }
        got += static_cast<int>(k);
    }
    if (error) {
        // The cause is taken before the move back, which may fail too.
        PlatFailure failure = plat_last_failure();
        // The unit stays where it stood, so that after a trapped error
        // input goes on from there.
        plat_seek(c->handle, c->buffer_offset);
        if (shrunk)
            rt_io_error(error, statement.kind);
        rt_io_error_cause(error, statement.kind, failure.call, failure.cause);
    }
}

// The start of the record that ends at `position`: just after the LF
// before that record's own line end, or 0.  A last record without a
// line end is a record all the same.
static int64_t start_of_record_before(Connection *c, int64_t position) {
    int64_t end = position;
    while (end > 0) {
        int n = end < c->capacity ? static_cast<int>(end) : c->capacity;
        int64_t from = end - n;
        read_back(c, from, n);
        for (int i = n - 1; i >= 0; --i)
            if (c->buffer[i] == '\n' && from + i != position - 1)
                return from + i + 1;
        end = from;
    }
    return 0;
}

extern "C" UNITIO_API int4 io_rewind(int4 unit) {
    return rewinding_statement(stmt_rewind, unit, [](Connection *c) {
        if (takes_record_statements(c->form) && rewind_by_form(c))
            return;
        logical_position(c);
        move_to(c, 0);
        c->end_of_file = false;
    });
}

extern "C" UNITIO_API int4 io_backspace(int4 unit) {
    return rewinding_statement(stmt_backspace, unit, [](Connection *c) {
        if (takes_record_statements(c->form) && backspace_by_form(c))
            return;
        if (c->end_of_file && !c->write_state) {
            // Past the end of the data the record before the position is the
            // end itself: only that is stepped back over, so that a READ
            // meets the end again and output appends after the last record.
            c->end_of_file = false;
            return;
        }
        int64_t position = logical_position(c);
        move_to(c, position);  // the buffer is free for reading back
        move_to(c, start_of_record_before(c, position));
        c->end_of_file = false;
    });
}

extern "C" UNITIO_API int4 io_endfile(int4 unit) {
    return file_statement(stmt_endfile, unit, [](Connection *c) {
        if (takes_record_statements(c->form) && endfile_by_form(c))
            return;
        int64_t position = logical_position(c);
        // Moved first: a pipe or a terminal named as a file fails for want
        // of a position, which is what keeps it from being cut.
        move_to(c, position);
        report_write_outcome(c, plat_cut(c->handle, position));
        c->end_of_file = true;
    });
}

// Records wait in a file's transfer buffer until it is full; a flush
// writes them now.  The console and devices have none waiting.
extern "C" UNITIO_API int4 io_flush(int4 unit) {
    return file_statement(stmt_write, unit, [](Connection *c) { flush_output(c); });
}

}  // namespace unitio::detail
