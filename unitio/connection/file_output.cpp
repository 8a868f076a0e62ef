/*
 * The transfer buffer of a file connection: collecting output in it,
 * writing it, and what a write that fails leaves behind.
 *
 * After a failed write the file holds whole records only, each once:
 *
 *   - When the failure is trapped, the program goes on.  Records of the
 *     statements that have ended stay in the buffer when they were not
 *     written yet, and go out with the next write.  The records of the
 *     statement that met the failure are all dropped, so that the
 *     statement made again writes each of them once: whatever of them
 *     had reached an ordinary file is cut off again (a pipe keeps what it
 *     was handed).
 *   - Otherwise the report ends the run (or, while the units are closed
 *     at its end, this unit's part of it): nothing more of the buffer is
 *     written, and an ordinary file is cut after its last whole line, so
 *     that nothing of a torn record is left to be read as data.
 */
#include <string.h>

#include "unitio/connection/connection.h"
#include "unitio/connection/file_output.h"
#include "unitio/frame/frame.h"
#include "unitio/platform/platform.h"
#include "unitio/statement/statement.h"
#include "unitio/unformatted/unformatted.h"

namespace unitio::detail {

void report_write_failure(const Connection *c, WriteOutcome outcome, PlatFailure failure) {
    if (outcome == write_ok)
        return;
    if (c->kind != kind_file) {
        // The console and devices: a reader that has gone, or a handle
        // that takes no output, loses only what it would have shown.
        if (outcome == write_failed)
            return;
        rt_io_error(outcome == write_device_full ? 6422 : 6421, statement.kind);
    }
    // A file loses records with every failure, so every one is reported.
    // A connection granted read access only refuses writes (EBADF).
    if (outcome == write_failed && !(c->access & access_write))
        rt_io_error(6421, statement.kind);
    int number = outcome == write_device_full ? 6422 : 6421;
    if (failure.plain)
        rt_io_error(number, statement.kind);
    rt_io_error_cause(number, statement.kind, failure.call, failure.cause);
}

void report_write_outcome(const Connection *c, WriteOutcome outcome) {
    if (outcome != write_ok)
        report_write_failure(c, outcome, plat_last_failure());
}

// Notes the end of the last line among `n` bytes written from the start
// of the buffer.
static void note_line_ends_written(Connection *c, size_t n) {
    if (c->form.unformatted) {
        // Unformatted records hold any bytes: the last whole one is known
        // by its end, once all of the buffer is written.
        if (n == static_cast<size_t>(c->fill))
            c->line_end_written = c->form.whole_end;
        return;
    }
    if (const void *lf = memrchr(c->buffer, '\n', n))
        c->line_end_written = c->buffer_offset + (static_cast<const char *>(lf) - c->buffer) + 1;
}

// Cuts an ordinary file at `position`, where output then goes on; false
// when the file cannot be cut (a pipe) or the cut failed.
static bool cut_back(Connection *c, int64_t position) {
    return plat_is_regular_file(c->handle) && plat_cut(c->handle, position) == write_ok;
}

// The buffer after a write of which `written` bytes reached the file.
static void settle_failed_write(Connection *c, size_t written) {
    note_line_ends_written(c, written);
    int64_t reached = c->buffer_offset + static_cast<int64_t>(written);
    int64_t end = c->buffer_offset + c->fill;
    c->fill = 0;
    c->output_pending = false;
    if (!error_would_be_trapped()) {
        int64_t whole = c->line_end_written;
        c->buffer_offset = whole < reached && cut_back(c, whole) ? whole : reached;
        c->statement_start = c->buffer_offset;  // nothing is left to take back
        return;
    }
    // Where the records of the output statement in progress on this
    // connection begin; the end of the buffer when there is none.
    bool in_statement = statement.state == state_output && statement.connection == c;
    int64_t own = in_statement ? c->statement_start : end;
    if (reached > own) {
        // Some of the statement's records reached the file: cut them off.
        c->buffer_offset = cut_back(c, own) ? own : reached;
        if (c->line_end_written > c->buffer_offset)
            c->line_end_written = c->buffer_offset;
        return;
    }
    // Earlier statements' bytes not yet written stay, at the start.
    size_t kept = static_cast<size_t>(own - reached);
    memmove(c->buffer, c->buffer + written, kept);
    c->buffer_offset = reached;
    c->fill = static_cast<int>(kept);
    c->output_pending = kept > 0;
}

void take_back_statement_records() {
    take_back_unformatted_record();
    Connection *c = statement.streaming;
    if (!c)
        return;
    statement.streaming = nullptr;
    int64_t own = c->statement_start;
    if (own < c->buffer_offset && cut_back(c, own)) {
        c->buffer_offset = own;
        if (c->line_end_written > own)
            c->line_end_written = own;
    }
    int64_t kept = own - c->buffer_offset;
    c->fill = kept > 0 ? static_cast<int>(kept) : 0;
    c->output_pending = c->fill > 0;
}

void flush_output(Connection *c) {
    if (!c->output_pending)
        return;
    size_t n = static_cast<size_t>(c->fill), written = 0;
    WriteOutcome outcome = plat_write(c->handle, c->buffer, n, &written);
    if (outcome == write_ok) [[likely]] {
        note_line_ends_written(c, n);
        c->buffer_offset += c->fill;
        c->fill = 0;
        c->output_pending = false;
        return;
    }
    PlatFailure failure = plat_last_failure();  // before a cut answers for itself
    settle_failed_write(c, written);
    report_write_failure(c, outcome, failure);
}

void put_file_bytes(Connection *c, const char *bytes, size_t n) {
    while (n > 0) {
        if (c->fill == c->capacity)
            flush_output(c);
        size_t room = static_cast<size_t>(c->capacity - c->fill);
        size_t take = n < room ? n : room;
        memcpy(c->buffer + c->fill, bytes, take);
        c->fill += static_cast<int>(take);
        c->output_pending = true;
        bytes += take;
        n -= take;
    }
}

}  // namespace unitio::detail
