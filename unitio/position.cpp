/*
 * File positioning: io_rewind, io_backspace and io_endfile; and io_flush,
 * which writes a unit's output where it stands.
 *
 * Only a file connection has a position.  The console and the other
 * devices are left alone, and so is a unit that nothing has connected.
 *
 * A connection's logical position is the byte after the last one that
 * output has written, or, in read state, after the last one that input
 * has consumed from the buffer.  Moving it empties the buffer, so that
 * input reads on from there, and leaves write state, so that the next
 * output statement cuts the file there.
 */
#include "unitio/internal.h"

namespace unitio::detail {

// A positioning statement: `body` runs on a file connection only.
template <class Body> static int4 file_statement(StatementKind kind, int unit, Body body) {
    return unit_statement(kind, unit, [&](Connection *c) {
        if (c->kind == kind_file)
            body(c);
    });
}

// The logical position; output still held is written first.
static int64_t logical_position(Connection *c) {
    if (c->write_state) {
        flush_output(c);
        return c->buffer_offset;
    }
    return consumed_position(c);
}

static void move_to(Connection *c, int64_t position) {
    // A file that cannot be positioned (a pipe named as a file) would
    // otherwise read or write in the wrong place.
    if (!plat_seek(c->handle, position))
        rt_io_error(6421, statement.kind);
    empty_buffer_at(c, position);
    c->write_state = false;
}

// Reads the `n` bytes of the file at `from` into the buffer, which holds
// nothing of the unit's input while this goes on.
static void read_back(Connection *c, int64_t from, int n) {
    int error = plat_seek(c->handle, from) ? 0 : 6421;
    for (int got = 0; !error && got < n;) {
        long k = plat_read(c->handle, c->buffer + got, static_cast<size_t>(n - got));
        if (k <= 0)
            error = 6500;  // failed, or the file has shrunk
        got += static_cast<int>(k);
    }
    if (error) {
        // The unit stays where it stood, so that after a trapped error
        // input goes on from there.
        plat_seek(c->handle, c->buffer_offset);
        rt_io_error(error, statement.kind);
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
    return file_statement(stmt_rewind, unit, [](Connection *c) {
        logical_position(c);
        move_to(c, 0);
        c->end_of_file = false;
    });
}

extern "C" UNITIO_API int4 io_backspace(int4 unit) {
    return file_statement(stmt_backspace, unit, [](Connection *c) {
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
        int64_t position = logical_position(c);
        report_write_outcome(c, plat_cut(c->handle, position));
        move_to(c, position);
        c->end_of_file = true;
    });
}

// Records wait in a file's transfer buffer until it is full; a flush
// writes them now.  The console and devices have none waiting.
extern "C" UNITIO_API int4 io_flush(int4 unit) {
    return file_statement(stmt_write, unit, [](Connection *c) { flush_output(c); });
}

}  // namespace unitio::detail
